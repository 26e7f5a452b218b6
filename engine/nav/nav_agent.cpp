/*
 * Hands an agent's requests to the world it is enabled in; while world_ is null, requests are
 * refused or ignored and questions are answered from the transform or with plain defaults. Path
 * status and distance both go through PathCorners, which brings the cached corners up to date
 * before they are read.
 */
#include "engine/nav/nav_agent.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

void NavAgent::OnWake() { transform()->SetWatchesPosition(true); }

void NavAgent::OnEnabled() { App::Current().nav().AddAgent(*this); }

void NavAgent::OnDisabled() {
  if (world_) world_->RemoveAgent(*this);
}

void NavAgent::OnPositionWritten() {
  if (world_ && isActiveAndEnabled()) world_->AgentWarp(*this, transform()->position());
}

bool NavAgent::SetDestination(const Vec3& target) {
  if (!world_) {
    // The flag is not cleared here, so an agent that keeps asking while disabled logs one warning.
    if (!warnedOffMesh_) {
      warnedOffMesh_ = true;
      Log::Warning("NavAgent.SetDestination on '" + (sceneObject() ? sceneObject()->name : std::string("?")) +
                   "': the agent is not enabled in a running scene; ignored");
    }
    return false;
  }
  return world_->AgentSetDestination(*this, target);
}

Vec3 NavAgent::destination() const {
  // hasDestination_ can still be set after the path failed, so the phase is checked too.
  if (hasDestination_ && phase_ != Phase::Failed) return target_;
  return world_ ? world_->AgentPosition(*this) : (transform() ? transform()->position() : Vec3(0));
}

bool NavAgent::isOnNavMesh() const { return world_ && world_->CrowdAgent(*this) != nullptr; }

bool NavAgent::pathPending() const { return world_ && world_->AgentPending(*this); }

NavPathStatus NavAgent::pathStatus() const {
  if (!isOnNavMesh()) return NavPathStatus::Invalid;
  // Called for its effect on the cache: cornersFailed_ must be read after the corners are brought
  // up to date.
  PathCorners();
  return cornersFailed_ ? NavPathStatus::Invalid : status_;
}

const std::vector<Vec3>& NavAgent::PathCorners() const {
  if (world_) {
    world_->AgentCorners(*this);
  } else {
    corners_.clear();
    cornersLength_ = 0;
    // A stamp of all ones marks the cache as stale, so a world joined later lays the corners out
    // again.
    cornersStamp_ = ~0ull;
    standingKnown_ = false;
  }
  return corners_;
}

float NavAgent::remainingDistance() const {
  PathCorners();
  return cornersLength_;
}

float NavAgent::FreshRemainingAtLeast() const { return world_ ? world_->AgentRemainingAtLeast(*this) : 0.0f; }

Vec3 NavAgent::steeringTarget() const {
  Vec3 next;
  if (world_ && world_->AgentNextCorner(*this, next)) return next;
  // Corner 0 is the agent's own position, so the next one to walk to is corner 1.
  const std::vector<Vec3>& c = PathCorners();
  if (c.size() > 1) return c[1];
  if (!c.empty()) return c[0];
  return transform() ? transform()->position() : Vec3(0);
}

Vec3 NavAgent::velocity() const { return world_ ? world_->AgentVelocity(*this) : Vec3(0); }

void NavAgent::Move(const Vec3& offset) {
  if (world_) world_->AgentMove(*this, offset);
}

bool NavAgent::Warp(const Vec3& position) {
  if (world_) return world_->AgentWarp(*this, position);
  if (transform() && std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
    transform()->SetPositionQuiet(position);
  // False even when the object was moved: without a world it stands on no mesh.
  return false;
}

void NavAgent::ResetPath() {
  if (world_) world_->AgentResetPath(*this);
}

JP_REGISTER_COMPONENT(NavAgent);

}  // namespace engine
