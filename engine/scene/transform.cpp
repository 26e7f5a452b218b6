/*
 * Keeps a tree of local poses and works out world poses on demand. The local fields are the source
 * of truth; the setters pass through Write, which marks the transform and its subtree dirty, and
 * World() rebuilds matrices from the topmost dirty ancestor down at the next read. World rotation
 * and scale are multiplied up the parent chain apart from the matrix and kept only while it is
 * clean. SetParent relinks the tree and refits the local pose.
 */
#include "engine/scene/transform.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

void Transform::MarkDirty() {
  if (dirty_) return;  // children of a dirty transform are dirty already (and keep nothing)
  dirty_ = true;
  rotationKept_ = scaleKept_ = false;
  ++worldVersion_;
  for (Transform* c : children_) c->MarkDirty();
}

// Unlike MarkDirty this walks the whole subtree without stopping at dirty transforms, and leaves
// the matrices and their dirty flags alone.
void Transform::ForgetKeptWorldPose() {
  rotationKept_ = scaleKept_ = false;
  ++worldVersion_;
  for (Transform* c : children_) c->ForgetKeptWorldPose();
}

// Runs after SetLocalPosition and SetPosition even when the value was the same; rotating, scaling,
// reparenting or moving a parent does not reach it.
void Transform::NotifyPosition() {
  if (!notifyPosition_ || !sceneObject()) return;
  for (auto& c : sceneObject()->components())
    if (c->IsAlive() && c.get() != this) c->OnPositionWritten();
}

const Mat4& Transform::World() const {
  if (dirty_) {
    Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1), localScale_);
    // The parent's matrix is made clean first, so a clean transform never sits under a dirty one;
    // MarkDirty relies on that to stop early. A child at local x 1 under an unrotated parent at x
    // 10 with scale 2 lands at 12.
    world_ = parent_ ? parent_->World() * local : local;
    dirty_ = false;
  }
  return world_;
}

Mat4 Transform::localToWorld() const { return World(); }

Mat4 Transform::worldToLocal() const { return glm::inverse(World()); }

template <class V>
void Transform::Write(V& field, const V& value) {
  // Compares bits, not numbers: 0 and -0 count as a change, while a NaN with the same bits does
  // not.
  if (std::memcmp(&field, &value, sizeof(V)) == 0) return;
  field = value;
  MarkDirtyForce();
}

void Transform::SetLocalPosition(const Vec3& p) {
  Write(localPosition_, p);
  NotifyPosition();
}

// Clearing the flag first gets past MarkDirty's early return, so a second write before any read
// still raises this transform's worldVersion_.
void Transform::MarkDirtyForce() {
  dirty_ = false;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) { Write(localRotation_, glm::normalize(q)); }

void Transform::SetLocalScale(const Vec3& s) { Write(localScale_, s); }

Vec3 Transform::position() const {
  // A root answers from its local position and leaves a dirty matrix waiting.
  if (!parent_) return localPosition_;
  return Vec3(World()[3]);
}

void Transform::SetPositionQuiet(const Vec3& p) { Write(localPosition_, parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1)) : p); }

void Transform::SetPosition(const Vec3& p) {
  SetPositionQuiet(p);
  NotifyPosition();
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  if (rotationKept_) return worldRotation_;
  Quat r = glm::normalize(parent_->rotation() * localRotation_);
  // While dirty, a later change above would stop at the dirty flag and never clear the kept value,
  // so the result is returned but not stored.
  if (!dirty_) {
    worldRotation_ = r;
    rotationKept_ = true;
  }
  return r;
}

void Transform::SetRotation(const Quat& q) {
  // Solves world = parent * local for the local part: under a parent turned 30 degrees about y, a
  // wanted 90 about y stores 60.
  Write(localRotation_, parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q));
}

// A per-axis product that ignores rotation: under a parent scaled (2, 1, 1), a child of scale 1
// reports (2, 1, 1) however it is turned.
Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  if (scaleKept_) return worldScale_;
  Vec3 s = parent_->lossyScale() * localScale_;
  if (!dirty_) {
    worldScale_ = s;
    scaleKept_ = true;
  }
  return s;
}

Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }

void Transform::SetForward(const Vec3& dir) {
  if (SqrMagnitude(dir) < 1e-12f) return;
  SetRotation(QuatLookRotation(dir));
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 dir = target - position();
  if (SqrMagnitude(dir) < 1e-12f) return;
  SetRotation(QuatLookRotation(dir, worldUp));
}

void Transform::Rotate(const Vec3& euler, bool worldSpace) {
  Quat q = QuatFromEuler(euler);
  // Multiplying on the left turns about the world axes, on the right about the transform's own.
  if (worldSpace) SetRotation(q * rotation());
  else SetLocalRotation(localRotation_ * q);
}

void Transform::Rotate(const Vec3& axis, float degrees, bool worldSpace) {
  Quat q = QuatAngleAxis(degrees, axis);
  if (worldSpace) SetRotation(q * rotation());
  else SetLocalRotation(localRotation_ * q);
}

// A local offset is rotated but not scaled, so its length stays the same in world units.
void Transform::Translate(const Vec3& offset, bool worldSpace) {
  SetPosition(position() + (worldSpace ? offset : TransformDirection(offset)));
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(World() * Vec4(p, 1)); }
Vec3 Transform::TransformPointFromPose(const Vec3& p) const {
  if (!dirty_ || parent_) return TransformPoint(p);
  // A root's matrix is translate * rotate * scale: each of its entries is the pose's own product
  // plus terms that are zeros, and so is every sum the point is made of. A zero added to a sum
  // changes it only when the sum is zero as well (its sign), and a product of a zero with an
  // infinite value is NaN where the matrix has it: a point with a zero or non-finite coordinate
  // takes the matrix after all. A pose that is not finite always gives such a coordinate here:
  // every scale and rotation term reaches every coordinate, multiplied, and the position its own.
  return TransformPointFromPose(p, PoseTurnOf(p));
}

// `turn` must come from PoseTurnOf with the same p and the current rotation and scale; only the
// position may have changed since.
Vec3 Transform::TransformPointFromPose(const Vec3& p, const PoseTurn& turn) const {
  if (!dirty_ || parent_) return TransformPoint(p);
  Vec3 out;
  if (PoseMove(turn, localPosition_, out)) return out;
  return TransformPoint(p);
}

Transform::PoseTurn Transform::PoseTurnOf(const Vec3& p) const {
  const Vec3& s = localScale_;
  const glm::mat3 r = glm::mat3_cast(localRotation_);
  PoseTurn turn;
  for (int i = 0; i < 3; ++i) {
    turn.first[i] = r[0][i] * s.x * p.x + r[1][i] * s.y * p.y;
    turn.last[i] = r[2][i] * s.z * p.z;
  }
  return turn;
}

bool Transform::PoseMove(const PoseTurn& turn, const Vec3& t, Vec3& out) {
  // The grouping matters: float addition rounds by order, and this follows the matrix product, the
  // first two columns summed, then the last two.
  for (int i = 0; i < 3; ++i) out[i] = turn.first[i] + (turn.last[i] + t[i]);
  // One test of the sum is enough, as an infinity or NaN in any coordinate survives the addition.
  // `out` is written even when the answer is false.
  return out.x != 0 && out.y != 0 && out.z != 0 && std::isfinite(out.x + out.y + out.z);
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
Vec3 Transform::TransformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

// Takes the first living child of each name and never backtracks: with two children "A", "A/B"
// searches only the first. An empty path gives null, and "A/" gives A.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->sceneObject() && c->sceneObject()->IsAlive() && c->sceneObject()->name == part) {
        next = c;
        break;
      }
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& c = parent_->children_;
  return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& c = parent_->children_;
  c.erase(std::find(c.begin(), c.end(), this));
  // Clamped after the removal, so the index counts the other siblings: moving A in [A, B, C] to 5
  // becomes 2 and gives [B, C, A].
  index = std::clamp(index, 0, static_cast<int>(c.size()));
  c.insert(c.begin() + index, this);
  if (const SceneObject* obj = sceneObject()) MarkTreeChanged(*obj);
}

// A transform counts as its own child here, which lets SetParent refuse itself as parent too.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("Transform.SetParent: cannot parent an object under its own child");
    return;
  }
  // The world pose has to be read while the old parent chain is still in place.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  const SceneObject* obj = sceneObject();
  // The old tree is marked before unlinking, since afterwards its topmost object can no longer be
  // reached from this one.
  if (parent_) {
    if (obj) MarkTreeChanged(*obj);  // the tree it leaves
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  parent_ = newParent;
  ++parentChanges_;
  if (parent_) parent_->children_.push_back(this);
  if (obj) MarkTreeChanged(*obj);  // the tree it joins (or starts)
  if (worldPositionStays) {
    localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * Vec4(wp, 1)) : wp;
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * wr) : wr;
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
    // World scale 3 under a parent scale of 2 stores 1.5; an axis where the parent's scale is 0
    // cannot be divided and takes the world scale as it is.
    for (int i = 0; i < 3; ++i) localScale_[i] = ps[i] != 0 ? ws[i] / ps[i] : ws[i];
  }
  // Forced even if the local values came out the same, because everything kept in this subtree was
  // worked out through the old parent.
  MarkDirtyForce();
  // Told last, when links, pose and dirty flags already describe the new place.
  if (SceneObject* obj = sceneObject()) obj->ParentChanged();
}

}  // namespace engine
