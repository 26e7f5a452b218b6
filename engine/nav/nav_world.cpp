#include "engine/nav/nav_world.hpp"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/nav/nav_region.hpp"
#include "engine/nav/nav_settings.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

namespace {

// An agent this close to the end of its path steps onto it.
constexpr float kSnapDistance = 0.1f;
// Within this of the end (or the stopping distance, or the width of two agents, if larger), an
// agent that stops gaining ground for kStallSeconds counts as arrived: another agent stands on
// its destination.
constexpr float kBlockedReach = 1.0f;
constexpr float kStallSeconds = 0.5f;
// Agents this much further apart than their radii still touch.
constexpr float kContactMargin = 0.05f;
// Within this of the end of its path an agent makes its final approach.
constexpr float kFinalApproach = 3.0f;
// How often an agent looks again at the next corners of its path.
constexpr float kSteerRefresh = 0.25f;
// A walker that gets no nearer than this in kNoProgressSeconds plans its path again from where it
// stands; one whose path cannot be followed (its corners cannot be found) plans again at once, up
// to kMaxReplans times in a row before its path counts as failed.
constexpr float kProgressStep = 0.25f;
constexpr float kNoProgressSeconds = 2.0f;
constexpr int kMaxReplans = 3;
// Paths planned per frame; more requests wait for the next frames.
constexpr int kPathsPerFrame = 8;
constexpr int kMaxAgentPath = 512;  // polygons
static_assert(sizeof(dtPolyRef) == sizeof(std::uint32_t), "polygon refs are 32-bit");
// Speeds below this do not turn the object.
constexpr float kTurnMinSpeed = 0.1f;
// A facing within this of the heading wanted is not turned.
constexpr float kTurnedDegrees = 0.01f;

// Whether the headings of the two ground directions are surely less than kTurnedDegrees apart
// as Turn works them out. The float headings (atan2f in degrees, then their difference) are off
// the exact angle by about 1e-4 degrees at most, so an exact angle under nine tenths of the
// limit cannot come out at or above it. In double, the products of floats are exact and the
// rest is far finer than that. Directions that are not finite are never sure.
bool SurelyAligned(const Vec2& a, const Vec2& b) {
  constexpr double kSure = 0.9 * kTurnedDegrees * 3.14159265358979323846 / 180.0;  // radians
  const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
  const double dot = ax * bx + ay * by;
  const double cross = ax * by - ay * bx;
  // sin of the angle = cross / (|a| |b|), and sin x < x, so this bounds the angle itself.
  return dot > 0 && cross * cross < kSure * kSure * ((ax * ax + ay * ay) * (bx * bx + by * by));
}

Vec3 ToVec(const float* p) { return Vec3(p[0], p[1], p[2]); }

std::string PointText(const Vec3& p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return buf;
}

bool IsOffMesh(const Vec3& requested, const Vec3& nearest, const NavMeshSettings& s) {
  float horizontal = glm::distance(Vec2(requested.x, requested.z), Vec2(nearest.x, nearest.z));
  float vertical = std::fabs(requested.y - nearest.y);
  return horizontal > 0.05f || vertical > std::max(s.agentHeight * 0.5f, s.maxClimb + s.cellHeight);
}

// Ground outline of a circle (spheres, capsule ends) as a polygon around it.
void AddCircle(std::vector<Vec2>& pts, const Vec3& c, float r) {
  for (int i = 0; i < 12; ++i) {
    float a = static_cast<float>(i) * (6.2831853f / 12.0f);
    // The polygon's edges stay outside the circle.
    float rr = r / std::cos(3.14159265f / 12.0f);
    pts.push_back(Vec2(c.x + rr * std::cos(a), c.z + rr * std::sin(a)));
  }
}

NavFootprint RoundFootprint(const std::vector<Vec3>& centres, float r) {
  NavFootprint f;
  f.minY = FLT_MAX;
  f.maxY = -FLT_MAX;
  std::vector<Vec2> pts;
  for (const Vec3& c : centres) {
    AddCircle(pts, c, r);
    f.minY = std::min(f.minY, c.y - r);
    f.maxY = std::max(f.maxY, c.y + r);
  }
  f.points = ConvexHull2D(std::move(pts));
  return f;
}

float MaxAbs(const Vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// The face of a box whose outside looks most upward, as two triangles.
void AddTopFace(NavBuildInput& in, const Mat4& m, const Vec3& center, const Vec3& size) {
  Vec3 h = size * 0.5f;
  Vec3 worldCenter = Vec3(m * Vec4(center, 1));
  int bestAxis = 1;
  float bestSign = 1, bestUp = -2;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      Vec3 local(0);
      local[axis] = sign * h[axis];
      Vec3 offset = Vec3(m * Vec4(center + local, 1)) - worldCenter;
      float len = Magnitude(offset);
      if (!(len > 1e-6f)) continue;
      float up = offset.y / len;
      if (up > bestUp) {
        bestUp = up;
        bestAxis = axis;
        bestSign = sign;
      }
    }
  }
  int a = (bestAxis + 1) % 3, b = (bestAxis + 2) % 3;
  int base = static_cast<int>(in.vertices.size());
  const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    Vec3 local = center;
    local[bestAxis] += bestSign * h[bestAxis];
    local[a] += su[i] * h[a];
    local[b] += sv[i] * h[b];
    in.vertices.push_back(Vec3(m * Vec4(local, 1)));
  }
  for (int i : {0, 1, 2, 0, 2, 3}) in.triangles.push_back(base + i);
}

}  // namespace

NavWorld::NavWorld() = default;

NavWorld::~NavWorld() {
  TearDown();
  for (auto& r : agents_)
    if (NavAgent* a = r.Get()) {
      a->world_ = nullptr;
      a->worldStamp_ = nullptr;
    }
  for (auto& e : obstacles_)
    if (NavObstacle* o = e.ref.Get()) o->world_ = nullptr;
  for (auto& e : regions_)
    if (NavRegion* r = e.Get()) r->world_ = nullptr;
}

// ---- building --------------------------------------------------------------------------------

void NavWorld::TearDown() {
  for (auto& r : agents_)
    if (NavAgent* a = r.Get()) {
      a->crowdIndex_ = -1;
      a->crowdAgent_ = nullptr;
      ClearPathState(*a);
    }
  if (crowd_) dtFreeCrowd(crowd_);
  crowd_ = nullptr;
  byIndex_.clear();
  paths_.clear();
  for (auto& e : obstacles_) {
    e.handles.clear();
    e.applied = false;
  }
  areaByName_.clear();
  mesh_.Clear();
  for (int area = 0; area < 64; ++area) mesh_.SetAreaClosed(area, false);
  stamp_++;
}

void NavWorld::OnSceneLoaded(Scene& scene) {
  TearDown();
  agents_.erase(std::remove_if(agents_.begin(), agents_.end(), [](const Ref<NavAgent>& r) { return !r; }), agents_.end());

  NavMeshSettings settings;
  int maxAgents = 256;
  if (NavSettings* ns = scene.FindObjectOfType<NavSettings>()) {
    settings = ns->ToMeshSettings();
    maxAgents = ns->maxAgents;
  }

  NavBuildInput input;
  for (BoxCollider* bc : scene.FindObjectsOfType<BoxCollider>()) {
    if (!bc->enabled() || (!bc->navWalkable && !bc->navObstacle)) continue;
    Mat4 m = bc->transform()->localToWorld();
    if (bc->navObstacle) input.obstacles.push_back(BoxFootprint(m, bc->center, bc->size));
    else AddTopFace(input, m, bc->center, bc->size);
  }
  for (SphereCollider* sc : scene.FindObjectsOfType<SphereCollider>()) {
    if (!sc->enabled() || !sc->navObstacle) continue;
    Transform* t = sc->transform();
    input.obstacles.push_back(RoundFootprint({t->TransformPoint(sc->center)}, sc->radius * MaxAbs(t->lossyScale())));
  }
  for (CapsuleCollider* cc : scene.FindObjectsOfType<CapsuleCollider>()) {
    if (!cc->enabled() || !cc->navObstacle) continue;
    Transform* t = cc->transform();
    float r = cc->radius * MaxAbs(t->lossyScale());
    Vec3 axis(0);
    axis[std::clamp(cc->direction, 0, 2)] = std::max(0.0f, cc->height * 0.5f - cc->radius);
    input.obstacles.push_back(RoundFootprint({t->TransformPoint(cc->center - axis), t->TransformPoint(cc->center + axis)}, r));
  }
  // Footprints shut the floor from an agent height below them to just above their top.
  for (auto& o : input.obstacles) {
    o.minY -= settings.agentHeight;
    o.maxY += 2 * settings.cellHeight;
  }

  // One area per region name, in the order the regions woke.
  regions_.erase(std::remove_if(regions_.begin(), regions_.end(), [](const Ref<NavRegion>& e) { return !e; }), regions_.end());
  int nextArea = NavMesh::kFirstRegionArea;
  for (auto& e : regions_) {
    NavRegion* r = e.Get();
    const std::string& name = r->Name();
    auto it = areaByName_.find(name);
    if (it == areaByName_.end()) {
      if (nextArea > NavMesh::kLastRegionArea) {
        Log::Error("Navigation: too many region names (at most 62); '" + name + "' is ignored");
        continue;
      }
      it = areaByName_.emplace(name, nextArea++).first;
    }
    NavBuildInput::Region region;
    region.footprint = BoxFootprint(r->transform()->localToWorld(), r->center, r->size);
    float pad = std::max(settings.maxClimb, 2 * settings.cellHeight);
    region.footprint.minY -= pad;
    region.footprint.maxY += pad;
    region.area = static_cast<std::uint8_t>(it->second);
    input.regions.push_back(std::move(region));
    if (!r->open) mesh_.SetAreaClosed(it->second, true);
  }

  std::string err;
  if (!mesh_.Build(input, settings, &err)) {
    if (input.triangles.empty()) Log::Info("Navigation: the scene has no walkable floor; agents stay off the mesh");
    else Log::Error("Navigation: could not build the walkable mesh: " + err);
    return;
  }
  CreateCrowd(maxAgents);
  for (auto& e : obstacles_)
    if (e.ref) ApplyObstacle(e);
  mesh_.Flush();
  lastMeshVersion_ = mesh_.version();
  for (auto& r : agents_)
    if (NavAgent* a = r.Get())
      if (a->isActiveAndEnabled()) JoinCrowd(*a, a->transform()->position());
  stamp_++;
}

void NavWorld::CreateCrowd(int maxAgents) {
  maxAgents = std::clamp(maxAgents, 1, 4096);
  maxAgentRadius_ = std::max(1.0f, 2 * mesh_.settings().agentRadius);
  crowd_ = dtAllocCrowd();
  if (!crowd_ || !crowd_->init(maxAgents, maxAgentRadius_, mesh_.detour())) {
    Log::Error("Navigation: could not set up the crowd");
    if (crowd_) dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    return;
  }
  if (!step_.Init(maxAgents)) {
    Log::Error("Navigation: could not set up the crowd's step");
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    return;
  }
  byIndex_.assign(static_cast<std::size_t>(maxAgents), nullptr);
  paths_.clear();
  paths_.resize(static_cast<std::size_t>(maxAgents));
}

void NavWorld::OnSceneUnloading(Scene&) { TearDown(); }

// ---- obstacles and regions -------------------------------------------------------------------

bool NavWorld::ObstaclePose(const NavObstacle& o, Vec3& center, Vec3& half, float& yaw) const {
  const Transform* t = o.transform();
  if (!t) return false;
  center = t->TransformPoint(o.center);
  half = glm::abs(o.size * t->lossyScale()) * 0.5f;
  Vec3 f = t->forward();
  yaw = (std::fabs(f.x) + std::fabs(f.z) > 1e-6f) ? std::atan2(f.x, f.z) : 0.0f;
  return Finite(center) && Finite(half) && std::isfinite(yaw);
}

void NavWorld::ApplyObstacle(ObstacleEntry& e) {
  const NavObstacle* o = e.ref.Get();
  if (!o || !mesh_.valid()) return;
  if (!ObstaclePose(*o, e.center, e.half, e.yaw)) {
    Log::Warning("NavObstacle on '" + o->sceneObject()->name + "' has no finite footprint; ignored");
    return;
  }
  e.handles = mesh_.AddBox(e.center, e.half, e.yaw);
  e.applied = true;
}

void NavWorld::UnapplyObstacle(ObstacleEntry& e) {
  if (e.applied) mesh_.Remove(e.handles);
  e.handles.clear();
  e.applied = false;
}

void NavWorld::AddObstacle(NavObstacle& o) {
  o.world_ = this;
  for (auto& e : obstacles_)
    if (e.ref && e.ref.Raw() == &o) return;
  ObstacleEntry e;
  e.ref = Ref<NavObstacle>(&o);
  obstacles_.push_back(std::move(e));
  ApplyObstacle(obstacles_.back());
}

void NavWorld::RemoveObstacle(NavObstacle& o) {
  o.world_ = nullptr;
  for (auto it = obstacles_.begin(); it != obstacles_.end(); ++it)
    if (it->ref.Raw() == &o) {
      UnapplyObstacle(*it);
      obstacles_.erase(it);
      return;
    }
}

void NavWorld::SyncObstacles() {
  auto same = [](const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (auto& e : obstacles_) {
    if (!e.ref || !e.applied) continue;
    const NavObstacle& o = *e.ref;
    const Transform* t = o.transform();
    if (t && e.seenVersion != 0 && t->WorldVersion() == e.seenVersion && same(o.center, e.seenCenter) &&
        same(o.size, e.seenSize))
      continue;
    Vec3 c, h;
    float yaw;
    const bool posed = ObstaclePose(o, c, h, yaw);
    // Working the pose out read the world matrix, so the version is current now.
    e.seenVersion = t ? t->WorldVersion() : 0;
    e.seenCenter = o.center;
    e.seenSize = o.size;
    if (!posed) continue;
    float dyaw = std::fabs(std::remainder(yaw - e.yaw, 6.2831853f));
    if (glm::distance(c, e.center) < 0.02f && MaxAbs(h - e.half) < 0.02f && dyaw < 0.01f) continue;
    UnapplyObstacle(e);
    ApplyObstacle(e);
  }
}

void NavWorld::AddRegion(NavRegion& r) {
  r.world_ = this;
  for (auto& e : regions_)
    if (e && e.Raw() == &r) return;
  regions_.push_back(Ref<NavRegion>(&r));
  if (mesh_.valid() && !areaByName_.count(r.Name()))
    Log::Warning("NavRegion '" + r.Name() + "' appeared after the walkable mesh was built; it takes effect at the next build");
}

void NavWorld::RemoveRegion(NavRegion& r) {
  r.world_ = nullptr;
  regions_.erase(std::remove_if(regions_.begin(), regions_.end(), [&](const Ref<NavRegion>& e) { return e.Raw() == &r; }),
                 regions_.end());
}

bool NavWorld::SetRegionOpen(const std::string& name, bool open) {
  bool found = false;
  for (auto& e : regions_)
    if (NavRegion* r = e.Get())
      if (r->Name() == name) {
        r->open = open;
        found = true;
      }
  auto it = areaByName_.find(name);
  if (it != areaByName_.end()) {
    found = true;
    if (mesh_.IsAreaClosed(it->second) != !open) {
      mesh_.SetAreaClosed(it->second, !open);
      AfterMeshChange();
    }
  }
  if (!found) Log::Warning("Navigation: no region named '" + name + "'");
  return found;
}

bool NavWorld::IsRegionOpen(const std::string& name) const {
  auto it = areaByName_.find(name);
  if (it != areaByName_.end()) return !mesh_.IsAreaClosed(it->second);
  for (auto& e : regions_)
    if (const NavRegion* r = e.Get())
      if (r->Name() == name) return r->open;
  return false;
}

// ---- queries ---------------------------------------------------------------------------------

void NavWorld::Refresh() {
  if (!mesh_.valid()) return;
  if (mesh_.HasPendingChanges()) mesh_.Flush();
  if (mesh_.version() != lastMeshVersion_) AfterMeshChange();
}

bool NavWorld::SamplePosition(const Vec3& point, float maxDistance, Vec3& out) {
  Refresh();
  return mesh_.SamplePosition(point, maxDistance, out);
}

bool NavWorld::Raycast(const Vec3& from, const Vec3& to, Vec3* hit) {
  Refresh();
  if (!mesh_.valid()) {
    if (hit) *hit = from;
    return true;
  }
  return mesh_.Raycast(from, to, hit);
}

NavPathStatus NavWorld::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) {
  Refresh();
  corners.clear();
  if (!mesh_.valid() || !Finite(from) || !Finite(to)) return NavPathStatus::Invalid;
  return mesh_.CalculatePath(from, to, corners);
}

const NavTriangulation& NavWorld::Triangulation() {
  Refresh();
  return mesh_.Triangulation();
}

// ---- agents ----------------------------------------------------------------------------------

dtCrowdAgent* NavWorld::CrowdAgent(const NavAgent& a) const {
  dtCrowdAgent* ag = a.crowdAgent_;
  return ag && ag->active ? ag : nullptr;
}

NavWorld::AgentPath& NavWorld::PathOf(const NavAgent& a) const { return paths_[static_cast<std::size_t>(a.crowdIndex_)]; }

void NavWorld::ResetPath(AgentPath& p, std::uint32_t ref, const Vec3& pos) const {
  p.polys.resize(kMaxAgentPath);
  p.polys[0] = ref;
  p.count = 1;
  p.pos = pos;
  p.target = pos;
}

bool NavWorld::FollowPath(AgentPath& p, const Vec3& pos, std::uint32_t ref) const {
  if (p.count <= 0) return false;
  // Mostly the agent still stands on one of the first polygons of its path.
  for (int k = 0; k < std::min(p.count, 8); ++k)
    if (p.polys[static_cast<std::size_t>(k)] == ref) {
      if (k > 0) {
        std::memmove(p.polys.data(), p.polys.data() + k, static_cast<std::size_t>(p.count - k) * sizeof(std::uint32_t));
        p.count -= k;
        p.memo.DropFront(k);
      }
      p.pos = pos;
      return true;
    }
  // Pushed off it: walk the surface from the old spot and splice in the polygons crossed.
  dtPolyRef visited[16];
  int nvisited = 0;
  float result[3];
  if (dtStatusSucceed(mesh_.query()->moveAlongSurface(p.polys[0], &p.pos.x, &pos.x, mesh_.filter(), result, visited,
                                                       &nvisited, 16)))
    p.count = dtMergeCorridorStartMoved(p.polys.data(), p.count, kMaxAgentPath, visited, nvisited);
  p.pos = pos;
  return p.count > 0 && p.polys[0] == ref;
}

void NavWorld::ShortcutPath(AgentPath& p, const float* next, float range) const {
  float dist = dtVdist2D(&p.pos.x, next);
  if (dist < 0.01f) return;
  // Overshoots a little, which helps across open floor split into tiles.
  dist = std::min(dist + 0.01f, range);
  float delta[3], goal[3];
  dtVsub(delta, next, &p.pos.x);
  dtVmad(goal, &p.pos.x, delta, range / dist);
  dtPolyRef res[32];
  int nres = 0;
  float t = 0, normal[3];
  mesh_.query()->raycast(p.polys[0], &p.pos.x, goal, mesh_.filter(), &t, normal, res, &nres, 32);
  if (nres > 1 && t > 0.99f) p.count = dtMergeCorridorStartShortcut(p.polys.data(), p.count, kMaxAgentPath, res, nres);
}

NavWorld::Limits NavWorld::LimitsOf(const NavAgent& a) const {
  auto sane = [](float v, float lo, float hi, float def) { return std::isfinite(v) ? std::clamp(v, lo, hi) : def; };
  Limits l;
  l.radius = sane(a.radius, 0.05f, maxAgentRadius_, 0.5f);
  l.height = sane(a.height, 0.1f, 20.0f, 2.0f);
  l.maxSpeed = sane(a.speed, 0.0f, 1000.0f, 0.0f);
  l.maxAcceleration = sane(a.acceleration, 0.0f, 10000.0f, 8.0f);
  l.updateFlags = UpdateFlags(a, l.maxSpeed, l.radius);
  return l;
}

unsigned char NavWorld::UpdateFlags(const NavAgent& a, float maxSpeed, float radius) {
  // The crowd only turns wanted velocities into motion (avoidance, acceleration, collisions);
  // paths are followed here. Near the end of its path an agent heads straight for it, since
  // avoidance would hold it off the walls that the end lies against; one that stands or may not
  // move has nothing to avoid.
  bool avoid = a.walking_ && !a.isStopped && maxSpeed > 0 && a.toEnd_ >= std::max(kFinalApproach, 4 * radius);
  return avoid ? DT_CROWD_OBSTACLE_AVOIDANCE : 0;
}

void NavWorld::KeepApplied(NavAgent& a, const dtCrowdAgentParams& p) {
  a.appliedSpeed_ = p.maxSpeed;
  a.appliedAccel_ = p.maxAcceleration;
  a.appliedRadius_ = p.radius;
  a.appliedHeight_ = p.height;
  a.appliedFlags_ = p.updateFlags;
  const float from[4] = {a.radius, a.height, a.speed, a.acceleration};
  std::memcpy(a.appliedFrom_, from, sizeof from);
}

void NavWorld::FillParams(const NavAgent& a, dtCrowdAgentParams& p) const {
  const Limits l = LimitsOf(a);
  p = dtCrowdAgentParams{};
  p.radius = l.radius;
  p.height = l.height;
  p.maxSpeed = l.maxSpeed;
  p.maxAcceleration = l.maxAcceleration;
  p.collisionQueryRange = p.radius * 6.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = l.updateFlags;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
}

void NavWorld::ApplyParams(NavAgent& a) {
  // The same fields give the same limits; then only whether it avoids others can have changed.
  const float from[4] = {a.radius, a.height, a.speed, a.acceleration};
  if (std::memcmp(from, a.appliedFrom_, sizeof from) == 0) {
    if (UpdateFlags(a, a.appliedSpeed_, a.appliedRadius_) == a.appliedFlags_) return;
  } else {
    const Limits l = LimitsOf(a);
    if (l.maxSpeed == a.appliedSpeed_ && l.maxAcceleration == a.appliedAccel_ && l.radius == a.appliedRadius_ &&
        l.height == a.appliedHeight_ && l.updateFlags == a.appliedFlags_) {
      std::memcpy(a.appliedFrom_, from, sizeof from);
      return;
    }
  }
  dtCrowdAgentParams p;
  FillParams(a, p);
  crowd_->updateAgentParameters(a.crowdIndex_, &p);
  KeepApplied(a, p);
}

void NavWorld::WarnOffMesh(NavAgent& a, const char* what) {
  if (a.warnedOffMesh_) return;
  a.warnedOffMesh_ = true;
  std::string who = a.sceneObject() ? a.sceneObject()->name : std::string("?");
  Log::Warning("NavAgent on '" + who + "' is not on the walkable mesh" + (what ? std::string(": ") + what : std::string()) +
               "; it ignores moves until it is warped onto the mesh");
}

void NavWorld::PlaceObject(NavAgent& a, const Vec3& p) {
  Transform* t = a.transform();
  if (t && t->position() != p) t->SetPositionQuiet(p);
}

void NavWorld::ClearPathState(NavAgent& a) {
  a.phase_ = NavAgent::Phase::Idle;
  a.phaseBeforeRequest_ = NavAgent::Phase::Idle;
  a.walking_ = false;
  a.hasDestination_ = false;
  a.targetRef_ = 0;
  a.targetOffMesh_ = false;
  a.unreachable_ = false;
  a.status_ = NavPathStatus::Complete;
  a.arrivedInPlace_ = false;
  a.bestRemaining_ = FLT_MAX;
  a.stallTime_ = 0;
  a.progressTime_ = 0;
  a.steerFailed_ = false;
  a.replans_ = 0;
  a.movedDirectly_ = false;
  a.steerCount_ = 0;
  a.steerStale_ = true;
  a.toEnd_ = FLT_MAX;
  stamp_++;
}

// The agent stops walking: the crowd no longer pushes it anywhere.
void NavWorld::Halt(NavAgent& a, bool keepVelocity) {
  dtCrowdAgent* ag = CrowdAgent(a);
  if (!ag) return;
  crowd_->resetMoveTarget(a.crowdIndex_);
  if (!keepVelocity) {
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
  }
  a.walking_ = false;
  a.toEnd_ = FLT_MAX;
}

bool NavWorld::JoinCrowd(NavAgent& a, const Vec3& position) {
  if (!crowd_) return false;
  if (a.crowdIndex_ >= 0) LeaveCrowd(a);
  ClearPathState(a);
  std::uint32_t ref = 0;
  Vec3 nearest;
  if (!Finite(position) || !mesh_.FindNearest(position, mesh_.PlacementExtents(a.radius, a.height), &ref, &nearest)) {
    WarnOffMesh(a, Finite(position) ? ("no mesh near " + PointText(position)).c_str() : "its position is not finite");
    return false;
  }
  dtCrowdAgentParams p;
  FillParams(a, p);
  int idx = crowd_->addAgent(&nearest.x, &p);
  if (idx < 0 || static_cast<std::size_t>(idx) >= byIndex_.size()) {
    if (idx >= 0) crowd_->removeAgent(idx);
    WarnOffMesh(a, "the crowd is full (raise NavSettings.maxAgents)");
    return false;
  }
  a.crowdIndex_ = idx;
  a.crowdAgent_ = crowd_->getEditableAgent(idx);
  byIndex_[static_cast<std::size_t>(idx)] = &a;
  ResetPath(paths_[static_cast<std::size_t>(idx)], ref, nearest);
  KeepApplied(a, p);
  a.warnedOffMesh_ = false;
  PlaceObject(a, nearest);
  stamp_++;
  return true;
}

void NavWorld::LeaveCrowd(NavAgent& a) {
  if (crowd_ && a.crowdIndex_ >= 0) {
    crowd_->removeAgent(a.crowdIndex_);
    if (static_cast<std::size_t>(a.crowdIndex_) < byIndex_.size()) byIndex_[static_cast<std::size_t>(a.crowdIndex_)] = nullptr;
    step_.Forget(a.crowdIndex_);
  }
  a.crowdIndex_ = -1;
  a.crowdAgent_ = nullptr;
  a.walking_ = false;
  stamp_++;
}

void NavWorld::AddAgent(NavAgent& a) {
  a.world_ = this;
  a.worldStamp_ = &stamp_;
  bool known = false;
  for (auto& r : agents_)
    if (r.Raw() == &a && r) known = true;
  if (!known) agents_.push_back(Ref<NavAgent>(&a));
  ClearPathState(a);
  if (crowd_) JoinCrowd(a, a.transform()->position());
}

void NavWorld::RemoveAgent(NavAgent& a) {
  LeaveCrowd(a);
  ClearPathState(a);
  agents_.erase(std::remove_if(agents_.begin(), agents_.end(), [&](const Ref<NavAgent>& r) { return r.Raw() == &a; }),
                agents_.end());
  a.world_ = nullptr;
  a.worldStamp_ = nullptr;
}

// Queues a path to `requested_`: it is planned at the next step of the crowd (or a later one when
// many ask at once); meanwhile the agent keeps following the path it has.
void NavWorld::Request(NavAgent& a) {
  if (a.phase_ != NavAgent::Phase::Pending) a.phaseBeforeRequest_ = a.phase_;
  a.phase_ = NavAgent::Phase::Pending;
  a.arrivedInPlace_ = false;
  a.bestRemaining_ = FLT_MAX;
  a.stallTime_ = 0;
  stamp_++;
}

void NavWorld::FailPath(NavAgent& a) {
  Halt(a, true);
  a.phase_ = NavAgent::Phase::Failed;
  a.status_ = NavPathStatus::Invalid;
  stamp_++;
}

void NavWorld::PlanPath(NavAgent& a) {
  dtCrowdAgent* ag = CrowdAgent(a);
  if (!ag) return;
  std::uint32_t ref = 0;
  Vec3 goal;
  dtPolyRef start = ag->corridor.getFirstPoly();
  if (!mesh_.IsPassable(start) || !mesh_.FindNearestAnywhere(a.requested_, &ref, &goal)) return FailPath(a);
  std::vector<std::uint32_t>& polys = pathBuffer_;
  polys.resize(kMaxAgentPath);
  int n = 0;
  dtStatus st = mesh_.query()->findPath(start, ref, ag->npos, &goal.x, mesh_.filter(), polys.data(), &n, kMaxAgentPath);
  if (dtStatusFailed(st) || n <= 0) return FailPath(a);
  Vec3 end = goal;
  bool unreachable = polys[static_cast<std::size_t>(n - 1)] != ref;
  if (unreachable) {
    float closest[3];
    if (dtStatusSucceed(mesh_.query()->closestPointOnPoly(polys[static_cast<std::size_t>(n - 1)], &goal.x, closest, nullptr)))
      end = ToVec(closest);
  }
  AgentPath& path = PathOf(a);
  path.polys.assign(polys.begin(), polys.begin() + n);
  path.polys.resize(kMaxAgentPath);
  path.count = n;
  path.pos = ToVec(ag->npos);
  path.target = end;
  a.target_ = goal;
  a.targetRef_ = ref;
  a.targetOffMesh_ = IsOffMesh(a.requested_, goal, mesh_.settings());
  a.unreachable_ = unreachable;
  a.status_ = (unreachable || a.targetOffMesh_) ? NavPathStatus::Partial : NavPathStatus::Complete;
  a.phase_ = NavAgent::Phase::Moving;
  a.walking_ = true;
  a.steerStale_ = true;
  a.steerCount_ = 0;
  a.toEnd_ = FLT_MAX;
  stamp_++;
}

bool NavWorld::AgentSetDestination(NavAgent& a, const Vec3& target) {
  if (!Finite(target)) {
    Log::Warning("NavAgent.SetDestination: ignored a point that is not finite");
    return false;
  }
  Refresh();
  dtCrowdAgent* ag = CrowdAgent(a);
  if (!ag) {
    WarnOffMesh(a, nullptr);
    return false;
  }
  using Phase = NavAgent::Phase;
  // Asking again for the same point keeps the path that is already there.
  if (a.hasDestination_ && glm::distance(a.requested_, target) < 1e-3f) {
    if (a.phase_ == Phase::Pending || a.phase_ == Phase::Moving) return true;
    if (a.phase_ == Phase::Arrived &&
        glm::distance(ToVec(ag->npos), a.arrivalEnd_) <= std::max(a.stoppingDistance, kBlockedReach))
      return true;
  }
  a.requested_ = target;
  a.hasDestination_ = true;
  std::uint32_t ref = 0;
  Vec3 goal;
  if (!mesh_.FindNearestAnywhere(target, &ref, &goal)) {
    FailPath(a);
    return false;
  }
  a.target_ = goal;
  a.targetRef_ = ref;
  a.targetOffMesh_ = IsOffMesh(target, goal, mesh_.settings());
  Request(a);
  return true;
}

void NavWorld::AgentResetPath(NavAgent& a) {
  if (dtCrowdAgent* ag = CrowdAgent(a)) {
    Halt(a, true);
    ResetPath(PathOf(a), ag->corridor.getFirstPoly(), ToVec(ag->npos));
  }
  ClearPathState(a);
}

void NavWorld::AgentMove(NavAgent& a, const Vec3& offset) {
  if (!Finite(offset)) {
    Log::Warning("NavAgent.Move: ignored an offset that is not finite");
    return;
  }
  Refresh();
  dtCrowdAgent* ag = CrowdAgent(a);
  if (!ag) {
    WarnOffMesh(a, nullptr);
    return;
  }
  Vec3 want = ToVec(ag->npos) + Vec3(offset.x, 0, offset.z);
  if (!ag->corridor.movePosition(&want.x, mesh_.query(), mesh_.filter())) return;
  ag->corridor.reset(ag->corridor.getFirstPoly(), ag->corridor.getPos());
  dtVcopy(ag->npos, ag->corridor.getPos());
  if (a.walking_) {
    if (!FollowPath(PathOf(a), ToVec(ag->npos), ag->corridor.getFirstPoly())) Request(a);
    a.steerStale_ = true;
  }
  a.movedDirectly_ = true;
  PlaceObject(a, ToVec(ag->npos));
  stamp_++;
}

bool NavWorld::AgentWarp(NavAgent& a, const Vec3& position) {
  if (!Finite(position)) {
    Log::Warning("NavAgent.Warp: ignored a point that is not finite");
    return false;
  }
  if (Transform* t = a.transform()) t->SetPositionQuiet(position);
  if (!a.isActiveAndEnabled() || !crowd_) return false;
  Refresh();
  LeaveCrowd(a);
  a.warnedOffMesh_ = false;
  return JoinCrowd(a, position);
}

Vec3 NavWorld::AgentPosition(const NavAgent& a) const {
  if (const dtCrowdAgent* ag = CrowdAgent(a)) return ToVec(ag->npos);
  return a.transform() ? a.transform()->position() : Vec3(0);
}

Vec3 NavWorld::AgentVelocity(const NavAgent& a) const {
  if (const dtCrowdAgent* ag = CrowdAgent(a)) return ToVec(ag->vel);
  return Vec3(0);
}

bool NavWorld::AgentPending(const NavAgent& a) const { return CrowdAgent(a) && a.phase_ == NavAgent::Phase::Pending; }

void NavWorld::AgentCorners(const NavAgent& a) const {
  if (a.cornersStamp_ == stamp_) return;
  a.cornersStamp_ = stamp_;
  using Phase = NavAgent::Phase;
  const dtCrowdAgent* ag = CrowdAgent(a);
  if (ag && !a.walking_) {
    // A standing agent's corners follow from where it stands and, when it shows the way back to
    // the end it reached, where that end is; mostly neither changed since they were laid out.
    const Vec3 pos = ToVec(ag->npos);
    const Phase shown = a.phase_ == Phase::Pending ? a.phaseBeforeRequest_ : a.phase_;
    const bool back = shown == Phase::Arrived && !a.arrivedInPlace_;
    auto same = [](const Vec3& x, const Vec3& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    if (a.standingKnown_ && a.standingBack_ == back && same(pos, a.standingPos_) && (!back || same(a.arrivalEnd_, a.standingEnd_)))
      return;
    a.standingKnown_ = true;
    a.standingBack_ = back;
    a.standingPos_ = pos;
    a.standingEnd_ = a.arrivalEnd_;
  } else {
    a.standingKnown_ = false;
  }
  std::vector<Vec3>& out = a.corners_;
  out.clear();
  a.cornersFailed_ = false;
  if (ag) {
    Vec3 pos = ToVec(ag->npos);
    Phase shown = a.phase_ == Phase::Pending ? a.phaseBeforeRequest_ : a.phase_;
    if (a.walking_) {
      AgentPath& p = PathOf(a);
      // A path whose corners cannot be found is not reported as one: the agent plans again.
      a.cornersFailed_ = !mesh_.StraightPath(pos, p.target, p.polys.data(), p.count, out, &p.memo) || out.empty();
      if (a.cornersFailed_)
        out.assign({pos});
      else
        out.front() = pos;
    } else {
      out.push_back(pos);
      if (shown == Phase::Arrived && !a.arrivedInPlace_ && glm::distance(pos, a.arrivalEnd_) > 1e-4f)
        out.push_back(a.arrivalEnd_);
    }
  }
  float len = 0;
  for (std::size_t i = 1; i < out.size(); ++i) len += glm::distance(out[i - 1], out[i]);
  a.cornersLength_ = len;
}

float NavWorld::AgentRemainingAtLeast(const NavAgent& a) const {
  if (a.cornersStamp_ == stamp_) return a.cornersLength_;
  if (a.atLeastStamp_ == stamp_) return a.atLeast_;
  a.atLeastStamp_ = stamp_;
  a.atLeast_ = 0;
  const dtCrowdAgent* ag = CrowdAgent(a);
  if (!ag || !a.walking_) return 0;
  AgentPath& p = PathOf(a);
  const Vec3 pos = ToVec(ag->npos);
  Vec3 start, end;
  if (!mesh_.StraightPathEnds(pos, p.target, p.polys.data(), p.count, start, end, &p.memo)) return 0;
  // The corners run from the agent to the end (or to within the 1e-4 by which StraightPath
  // merges corners); when they all merge into the first, the end lies by the path's start. So
  // the sum of the legs is at least the direct distance to the end less the agent's distance
  // from the start. The margin covers the rounding of both sums.
  const float bound = glm::distance(pos, end) - glm::distance(pos, start);
  a.atLeast_ = std::max(0.0f, bound * (1 - 1e-4f) - 1e-3f);
  return a.atLeast_;
}

bool NavWorld::AgentNextCorner(const NavAgent& a, Vec3& next) const {
  if (a.cornersStamp_ == stamp_ || !a.walking_) return false;
  const dtCrowdAgent* ag = CrowdAgent(a);
  if (!ag) return false;
  AgentPath& p = PathOf(a);
  return mesh_.StraightPathNext(ToVec(ag->npos), p.target, p.polys.data(), p.count, next, &p.memo);
}

// ---- the frame -------------------------------------------------------------------------------

void NavWorld::AfterMeshChange() {
  lastMeshVersion_ = mesh_.version();
  stamp_++;
  if (!crowd_) return;
  using Phase = NavAgent::Phase;
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    NavAgent* a = agents_[i].Get();
    if (!a) continue;
    dtCrowdAgent* ag = CrowdAgent(*a);
    if (!ag) {
      if (a->isActiveAndEnabled()) JoinCrowd(*a, a->transform()->position());
      continue;
    }
    // Ground that vanished under an agent (an obstacle appeared, a region closed): it steps to
    // the nearest open spot.
    bool moved = false;
    if (ag->state != DT_CROWDAGENT_STATE_WALKING || !mesh_.IsPassable(ag->corridor.getFirstPoly())) {
      std::uint32_t ref = 0;
      Vec3 p, ext = mesh_.PlacementExtents(a->radius, a->height);
      bool found = false;
      for (int k = 0; k < 4 && !found; ++k, ext *= Vec3(2, 1, 2)) found = mesh_.FindNearest(ToVec(ag->npos), ext, &ref, &p);
      if (!found) {
        LeaveCrowd(*a);
        ClearPathState(*a);
        WarnOffMesh(*a, "the ground under it was closed");
        continue;
      }
      ag->corridor.reset(ref, &p.x);
      dtVcopy(ag->npos, &p.x);
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
      ag->boundary.reset();
      ag->state = DT_CROWDAGENT_STATE_WALKING;
      ResetPath(PathOf(*a), ref, p);
      PlaceObject(*a, p);
      moved = true;
      if (a->phase_ == Phase::Arrived) a->arrivedInPlace_ = true;
    }
    bool pathBroken = moved;
    if (a->walking_) {
      const AgentPath& p = PathOf(*a);
      for (int k = 0; k < p.count && !pathBroken; ++k) pathBroken = !mesh_.IsPassable(p.polys[static_cast<std::size_t>(k)]);
      if (pathBroken) Halt(*a, true);
      a->steerStale_ = true;
    }
    if (!a->hasDestination_) continue;
    bool repath = false;
    if (a->phase_ == Phase::Pending) {
      repath = false;  // planned on the new mesh anyway
    } else if (a->phase_ == Phase::Moving) {
      repath = pathBroken || a->unreachable_ || !mesh_.IsPassable(a->targetRef_);
    } else if (a->phase_ == Phase::Failed || (a->phase_ == Phase::Arrived && a->unreachable_)) {
      // One that waited at the edge of what it could reach goes on when the way opens.
      repath = true;
    } else if (a->phase_ == Phase::Arrived && a->targetOffMesh_) {
      std::uint32_t ref = 0;
      Vec3 p;
      repath = mesh_.FindNearestAnywhere(a->requested_, &ref, &p) && glm::distance(p, a->target_) > 0.05f;
    }
    if (repath) Request(*a);
  }
}

void NavWorld::RefreshCorners(NavAgent& a, dtCrowdAgent& ag) {
  AgentPath& p = PathOf(a);
  // One corner more than kept, since corners the agent already stands on are dropped.
  float verts[5 * 3];
  unsigned char flags[5];
  int n = 0;
  a.steerFailed_ = p.count <= 0 || !mesh_.StraightPathPoints(&p.pos.x, &p.target.x, p.polys.data(), p.count, verts, flags, 5, n, &p.memo) ||
                   n <= 0;
  if (a.steerFailed_) n = 0;
  int first = 0;
  while (first < n && !(flags[first] & DT_STRAIGHTPATH_END) && dtVdist2DSqr(&verts[first * 3], &p.pos.x) < 1e-4f) first++;
  if (first < n && (flags[first] & DT_STRAIGHTPATH_END) && dtVdist2DSqr(&verts[first * 3], &p.pos.x) < 1e-4f) n = first;
  a.steerCount_ = std::min(n - first, 4);
  if (a.steerCount_ < 0) a.steerCount_ = 0;
  std::memcpy(a.steerCorners_, &verts[first * 3], static_cast<std::size_t>(a.steerCount_) * 3 * sizeof(float));
  std::memcpy(a.steerFlags_, &flags[first], static_cast<std::size_t>(a.steerCount_));
  // Shortcut towards the corner after next when it is in sight: walking round other agents may
  // have bent the path.
  if (a.steerCount_ > 0) ShortcutPath(p, &a.steerCorners_[std::min(1, a.steerCount_ - 1) * 3], ag.params.pathOptimizationRange);
  a.steerAge_ = 0;
  a.steerStale_ = false;
}

float NavWorld::DistanceToEnd(const NavAgent& a, const float* pos) const {
  if (a.steerCount_ == 0) return dtVdist(pos, &PathOf(a).target.x);
  if (!(a.steerFlags_[a.steerCount_ - 1] & DT_STRAIGHTPATH_END)) return FLT_MAX;
  float d = dtVdist(pos, &a.steerCorners_[0]);
  for (int i = 1; i < a.steerCount_; ++i) d += dtVdist(&a.steerCorners_[(i - 1) * 3], &a.steerCorners_[i * 3]);
  return d;
}

void NavWorld::Steer(NavAgent& a, float dt) {
  dtCrowdAgent* ag = CrowdAgent(a);
  if (!ag) return;
  float speed = std::isfinite(a.speed) ? std::clamp(a.speed, 0.0f, 1000.0f) : 0.0f;
  a.steerAge_ += dt;
  bool due = a.steerStale_ || a.steerAge_ >= kSteerRefresh;
  // Due early when the next corner is about to be passed.
  if (!due && a.steerCount_ > 0 && !(a.steerFlags_[0] & DT_STRAIGHTPATH_END))
    due = dtVdist2D(ag->npos, &a.steerCorners_[0]) < 3 * speed * dt + 0.1f;
  if (due) RefreshCorners(a, *ag);
  if (a.steerFailed_ && a.phase_ == NavAgent::Phase::Moving) {
    // Standing still behind a path it cannot follow would hide the failure: plan again, and give
    // up on the destination (a failed path) after a few tries.
    if (++a.replans_ > kMaxReplans) {
      a.replans_ = 0;
      FailPath(a);
    } else {
      Halt(a, false);
      Request(a);
    }
    return;
  }
  if (due && !a.steerFailed_) a.replans_ = 0;
  a.toEnd_ = DistanceToEnd(a, ag->npos);

  float vel[3] = {0, 0, 0};
  if (!a.isStopped && speed > 0 && a.steerCount_ > 0) {
    // Aim at the next corner, leaning towards the one after it as the first comes near.
    const float* p1 = &a.steerCorners_[std::min(1, a.steerCount_ - 1) * 3];
    float aim[3];
    dtVcopy(aim, &a.steerCorners_[0]);
    if (ag->nneis > 0 && !(a.steerFlags_[0] & DT_STRAIGHTPATH_END)) AimPastStander(a, *ag, p1, aim);
    const float* p0 = aim;
    float d0[3] = {p0[0] - ag->npos[0], 0, p0[2] - ag->npos[2]};
    float d1[3] = {p1[0] - ag->npos[0], 0, p1[2] - ag->npos[2]};
    float len0 = dtVlen(d0), len1 = dtVlen(d1);
    if (len1 > 0.001f) dtVscale(d1, d1, 1.0f / len1);
    float dir[3] = {d0[0] - d1[0] * len0 * 0.5f, 0, d0[2] - d1[2] * len0 * 0.5f};
    float len = dtVlen(dir);
    if (len > 1e-5f) {
      float v = speed;
      float accel = std::isfinite(a.acceleration) ? a.acceleration : 0.0f;
      // Brakes so that it comes to rest on the end.
      if (a.toEnd_ < FLT_MAX && accel > 0) v = std::min(v, std::sqrt(2 * accel * a.toEnd_));
      dtVscale(vel, dir, v / len);
    }
  }
  crowd_->requestMoveVelocity(a.crowdIndex_, vel);
}

void NavWorld::Arrive(NavAgent& a, bool snapToEnd, bool inPlace) {
  dtCrowdAgent* ag = CrowdAgent(a);
  if (!ag) return;
  Vec3 end = PathOf(a).target;
  if (snapToEnd && ag->corridor.movePosition(&end.x, mesh_.query(), mesh_.filter())) {
    ag->corridor.reset(ag->corridor.getFirstPoly(), ag->corridor.getPos());
    dtVcopy(ag->npos, ag->corridor.getPos());
    PlaceObject(a, ToVec(ag->npos));
  }
  Halt(a, false);
  a.arrivalEnd_ = snapToEnd ? ToVec(ag->npos) : end;
  a.arrivedInPlace_ = inPlace;
  a.phase_ = NavAgent::Phase::Arrived;
  stamp_++;
}

void NavWorld::Turn(NavAgent& a, const dtCrowdAgent& ag, float dt) {
  if (!a.updateRotation || !(a.angularSpeed > 0)) return;
  Vec2 v(ag.vel[0], ag.vel[2]);
  if (!(glm::length(v) > kTurnMinSpeed)) return;
  Transform* t = a.transform();
  // Mostly the facing is the one of the last frame: its direction and heading are kept.
  const Quat rotation = t->rotation();
  if (!a.facingKnown_ || std::memcmp(&rotation, &a.facingSeen_, sizeof rotation) != 0) {
    a.facingKnown_ = true;
    a.facingSeen_ = rotation;
    a.facingDir_ = rotation * Vec3(0, 0, 1);  // as Transform::forward() has it
    a.facingYawKnown_ = false;
  }
  const Vec3 f = a.facingDir_;
  // A facing with no heading is taken to be the wanted one.
  if (!(std::fabs(f.x) + std::fabs(f.z) > 1e-6f)) return;
  // Mostly a walker already faces its way: no headings need working out then.
  if (SurelyAligned(v, Vec2(f.x, f.z))) return;
  float want = std::atan2(v.x, v.y) * kRad2Deg;
  if (!a.facingYawKnown_) {
    a.facingYawKnown_ = true;
    a.facingYaw_ = std::atan2(f.x, f.z) * kRad2Deg;
  }
  float current = a.facingYaw_;
  float delta = std::remainder(want - current, 360.0f);
  if (std::fabs(delta) < kTurnedDegrees) return;
  float step = std::min(a.angularSpeed, 1e6f) * dt;
  float yaw = std::fabs(delta) <= step ? want : current + (delta > 0 ? step : -step);
  t->SetRotation(QuatAngleAxis(yaw, Vec3(0, 1, 0)));
}

void NavWorld::AfterUpdate(NavAgent& a, float dt) {
  dtCrowdAgent* ag = CrowdAgent(a);
  if (!ag) return;
  if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
    LeaveCrowd(a);
    ClearPathState(a);
    WarnOffMesh(a, "it lost the ground under it");
    return;
  }
  // The crowd's own corridor only needs to know where the agent stands.
  ResetCorridor(ag->corridor, ag->corridor.getFirstPoly(), ag->npos);
  PlaceObject(a, ToVec(ag->npos));
  Turn(a, *ag, dt);
  // Shoved away from the end it had reached (by a more important walker, say): it still reports
  // the way back as its path, so it walks it.
  if (!a.walking_ && a.phase_ == NavAgent::Phase::Arrived && a.hasDestination_ && !a.arrivedInPlace_ &&
      glm::distance(ToVec(ag->npos), a.arrivalEnd_) > std::max(a.stoppingDistance, kBlockedReach))
    Request(a);
  if (!a.walking_) return;
  AgentPath& path = PathOf(a);
  if (!FollowPath(path, ToVec(ag->npos), ag->corridor.getFirstPoly())) {
    Halt(a, true);
    Request(a);  // it was pushed where its path does not lead: plan again from there
    return;
  }
  // The crowd's step mostly found the agent inside its polygon already: the questions about its
  // path this frame start from there without looking at the polygon again.
  if (step_.FoundInside(a.crowdIndex_, path.polys[0], mesh_.version(), ag->npos))
    mesh_.NoteStartInside(path.memo, path.polys[0], ag->npos);
  if (a.phase_ != NavAgent::Phase::Moving) return;

  float d = DistanceToEnd(a, ag->npos);
  float stopAt = std::isfinite(a.stoppingDistance) ? std::max(a.stoppingDistance, 0.0f) : 0.0f;
  if (d <= stopAt) {
    Arrive(a, false, false);
  } else if (d <= kSnapDistance) {
    Arrive(a, true, false);
  } else if (!a.isStopped && (d < std::max({stopAt, kBlockedReach, 2 * a.appliedRadius_ + 0.1f}) || EndTakenByContact(a, *ag, d))) {
    if (d < a.bestRemaining_ - std::max(0.005f, 0.05f * a.bestRemaining_)) {
      a.bestRemaining_ = d;
      a.stallTime_ = 0;
    } else {
      a.stallTime_ += dt;
      if (a.stallTime_ >= kStallSeconds) Arrive(a, false, true);
    }
  } else {
    a.bestRemaining_ = d;
    a.stallTime_ = 0;
  }
  if (a.phase_ != NavAgent::Phase::Moving || a.isStopped || !(a.appliedSpeed_ > 0)) {
    a.progressTime_ = 0;
    a.progressFrom_ = ToVec(ag->npos);
  } else if (glm::distance(ToVec(ag->npos), a.progressFrom_) >= kProgressStep) {
    a.progressTime_ = 0;
    a.progressFrom_ = ToVec(ag->npos);
  } else if ((a.progressTime_ += dt) >= kNoProgressSeconds) {
    // Held in place far from the end (a corner it cannot round, a path that no longer fits the
    // ground): a fresh path from where it stands.
    a.progressTime_ = 0;
    Request(a);
  }
}

// The agent a crowd slot holds; null for a slot outside the crowd or an empty one (a neighbour
// entry names a slot).
const NavAgent* NavWorld::AgentInSlot(int slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= byIndex_.size()) return nullptr;
  return byIndex_[static_cast<std::size_t>(slot)];
}

// An agent standing on the corner a walker steers by, one the walker may not shove, leaves it no
// room between itself and the wall the path bends round: the walker aims past its outer side.
void NavWorld::AimPastStander(const NavAgent& a, const dtCrowdAgent& ag, const float* next, float* corner) const {
  for (int j = 0; j < ag.nneis; ++j) {
    const int idx = ag.neis[j].idx;
    const NavAgent* found = AgentInSlot(idx);
    if (!found) continue;
    const NavAgent& other = *found;
    if (Walker(other) || other.priority > a.priority) continue;
    const dtCrowdAgent* og = crowd_->getAgent(idx);
    const float reach = ag.params.radius + og->params.radius + kContactMargin;
    if (!(dtVdist2DSqr(corner, og->npos) < reach * reach)) continue;
    // The wall lies inside the bend, so its outer side is the way round.
    float in[3] = {corner[0] - ag.npos[0], 0, corner[2] - ag.npos[2]};
    float out[3] = {next[0] - corner[0], 0, next[2] - corner[2]};
    const float lin = dtVlen(in), lout = dtVlen(out);
    if (!(lin > 1e-3f)) return;
    dtVscale(in, in, 1.0f / lin);
    if (lout > 1e-3f) dtVscale(out, out, 1.0f / lout);
    else dtVcopy(out, in);
    float side[3];
    dtVsub(side, in, out);
    float len = dtVlen(side);
    if (!(len > 1e-3f)) {
      // No bend: past whichever side the walker already leans to.
      const float lean = (ag.npos[0] - og->npos[0]) * -in[2] + (ag.npos[2] - og->npos[2]) * in[0];
      dtVset(side, lean < 0 ? in[2] : -in[2], 0, lean < 0 ? -in[0] : in[0]);
      len = 1;
    }
    corner[0] = og->npos[0] + side[0] * (reach / len);
    corner[2] = og->npos[2] + side[2] * (reach / len);
    return;
  }
}

// Whether the agent touches one that stands on the end of its path (the end lies where the two
// would overlap): it can come no nearer than that one's width, however far that leaves it.
bool NavWorld::EndTakenByContact(const NavAgent& a, const dtCrowdAgent& ag, float toEnd) const {
  if (!(toEnd < 2 * (ag.params.radius + maxAgentRadius_) + kContactMargin)) return false;
  const Vec3& end = PathOf(a).target;
  for (int j = 0; j < ag.nneis; ++j) {
    const int idx = ag.neis[j].idx;
    const NavAgent* other = AgentInSlot(idx);
    if (!other || Walker(*other)) continue;
    const dtCrowdAgent* og = crowd_->getAgent(idx);
    const float reach = ag.params.radius + og->params.radius + kContactMargin;
    if (dtVdist2DSqr(ag.npos, og->npos) <= reach * reach && dtVdist2DSqr(&end.x, og->npos) < reach * reach) return true;
  }
  return false;
}

bool NavWorld::Walker(const NavAgent& a) { return (a.walking_ && !a.isStopped) || a.movedDirectly_; }

// A standing agent keeps its spot against less important agents and against walkers of its own
// importance.
void NavWorld::KeepStandingAgents() {
  for (const Hold& h : holds_) {
    NavAgent& a = *h.agent;
    dtCrowdAgent* ag = CrowdAgent(a);
    if (!ag || dtVdist2DSqr(ag->npos, &h.position.x) < 1e-12f) continue;
    bool pushed = false, yield = false;
    for (int j = 0; j < ag->nneis; ++j) {
      int idx = ag->neis[j].idx;
      const NavAgent* found = AgentInSlot(idx);
      if (!found) continue;
      const NavAgent& other = *found;
      const dtCrowdAgent* og = crowd_->getAgent(idx);
      float contact = ag->params.radius + og->params.radius + kContactMargin;
      if (dtVdist2DSqr(ag->npos, og->npos) > contact * contact) continue;
      pushed = true;
      // More important agents push it; equals at rest part as the crowd parts them.
      if (other.priority < a.priority || (other.priority == a.priority && !Walker(other))) yield = true;
    }
    if (pushed && !yield && ag->corridor.movePosition(&h.position.x, mesh_.query(), mesh_.filter())) {
      dtVcopy(ag->npos, ag->corridor.getPos());
      dtVset(ag->vel, 0, 0, 0);
    }
  }
}

void NavWorld::Tick(Scene&, float dt) {
  agents_.erase(std::remove_if(agents_.begin(), agents_.end(), [](const Ref<NavAgent>& r) { return !r; }), agents_.end());
  if (!crowd_) return;
  SyncObstacles();
  Refresh();
  if (!(dt > 0) || !std::isfinite(dt)) return;
  dt = std::min(dt, 0.25f);
  using Phase = NavAgent::Phase;
  // Paths asked for since the last step, a bounded number per frame; the search starts where the
  // last one stopped, so agents that ask every frame cannot starve the others.
  int budget = kPathsPerFrame;
  const std::size_t n = agents_.size(), first = nextToPlan_;
  for (std::size_t k = 0; k < n && budget > 0; ++k) {
    std::size_t i = (first + k) % n;
    NavAgent* a = agents_[i].Get();
    if (!a || a->phase_ != Phase::Pending || !CrowdAgent(*a)) continue;
    PlanPath(*a);
    budget--;
    nextToPlan_ = i + 1;
  }
  holds_.clear();
  crowdNow_.clear();
  // Steering never takes an agent out of the crowd, so the crowd the step finds is known here.
  for (auto& r : agents_) {
    NavAgent* a = r.Get();
    dtCrowdAgent* ag = a ? CrowdAgent(*a) : nullptr;
    if (!ag) continue;
    if (a->walking_) Steer(*a, dt);
    ApplyParams(*a);
    if (!Walker(*a)) holds_.push_back({a, ToVec(ag->npos)});
    crowdNow_.push_back({a->crowdIndex_, ag});
  }
  step_.Run(crowdNow_, dt, mesh_.query(), mesh_.filter(), mesh_.version());
  KeepStandingAgents();
  stamp_++;
  for (std::size_t i = 0; i < agents_.size(); ++i)
    if (NavAgent* a = agents_[i].Get()) {
      AfterUpdate(*a, dt);
      a->movedDirectly_ = false;
    }
}

}  // namespace engine
