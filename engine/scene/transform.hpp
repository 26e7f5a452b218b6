#pragma once
#include <string_view>
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {

// Every scene object has exactly one, always its first component.
class Transform final : public Component {
  JP_COMPONENT(Transform)
 public:
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p);
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s);

  Vec3 position() const;
  void SetPosition(const Vec3& p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  Vec3 lossyScale() const;

  Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(QuatFromEuler(e)); }
  Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(QuatFromEuler(e)); }

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
  // Turns to face along `dir`; a zero vector leaves the rotation as it is.
  void SetForward(const Vec3& dir);
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));
  void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void Rotate(const Vec3& axis, float degrees, bool worldSpace = false);
  void Translate(const Vec3& offset, bool worldSpace = true);

  Vec3 TransformPoint(const Vec3& p) const;
  // TransformPoint to the bit, but a root whose world matrix waits to be worked out again answers
  // from its local pose and leaves the matrix waiting (WorldVersion() stays 0): for a point read
  // once after every move, as a walker's collider does.
  Vec3 TransformPointFromPose(const Vec3& p) const;
  // A root's pose-made point in two steps, for a point asked again while only the position
  // moves: `PoseTurn` is the part of it the rotation and scale give, `PoseMove` adds a position
  // to that. PoseMove answers false where TransformPointFromPose would take the matrix instead.
  struct PoseTurn {
    Vec3 first{0}, last{0};
  };
  PoseTurn PoseTurnOf(const Vec3& p) const;
  static bool PoseMove(const PoseTurn& turn, const Vec3& position, Vec3& out);
  // TransformPointFromPose(p) given PoseTurnOf(p), for a caller that keeps the turn as well.
  Vec3 TransformPointFromPose(const Vec3& p, const PoseTurn& turn) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const;
  Vec3 InverseTransformDirection(const Vec3& d) const;
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;

  Transform* parent() const { return parent_; }
  // With worldPositionStays the world pose is kept; otherwise the local pose is.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform* other) const;
  Transform* root();
  // Grows whenever any transform of any scene gets another parent (or loses its own): what was
  // found by walking up a chain of parents holds while it stays the same.
  static std::uint64_t ParentChanges() { return parentChanges_; }

  // A number that changes whenever the world pose may have changed (this transform's or one
  // above it), for values worked out from it; 0 while the world matrix waits to be worked out
  // again (read it after position() or localToWorld()).
  std::uint64_t WorldVersion() const { return dirty_ ? 0 : worldVersion_; }
  // Changes with every write to the pose of this transform or one above it, whether or not the
  // world matrix has been worked out since (never 0): a value worked out from a root's local pose
  // holds while it stays the same.
  std::uint64_t PoseVersion() const { return worldVersion_; }

  // Writes without telling the object's position watchers (agents move themselves with it).
  void SetPositionQuiet(const Vec3& p);
  void SetWatchesPosition(bool on) { notifyPosition_ = on; }

 private:
  friend class Scene;
  // The world matrix, worked out first when dirty; the reference holds until the pose changes.
  const Mat4& World() const;
  void MarkDirty();
  void MarkDirtyForce();
  // Stores a local value; only a value that differs (bit for bit) makes the subtree's world
  // matrices dirty: a still character or a settled UI writes the same values every frame.
  template <class V>
  void Write(V& field, const V& value);
  // Drops what is kept from the world pose of this subtree (its chain of parents changed).
  void ForgetKeptWorldPose();
  void NotifyPosition();
  inline static std::uint64_t parentChanges_ = 0;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Mat4 world_{1};
  mutable bool dirty_ = true;
  // The world rotation and scale, kept while nothing above changes: stations, stacks and the
  // items on them ask for them many times a frame. Valid only while the matrix is clean.
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1};
  mutable bool rotationKept_ = false;
  mutable bool scaleKept_ = false;
  std::uint64_t worldVersion_ = 1;
  bool notifyPosition_ = false;
};

}  // namespace engine
