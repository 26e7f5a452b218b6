/*
 * Turns animation clips into bent vertices in stages. BlendClips starts from the rest pose and
 * mixes in what SampleClip reads for each clip, NodeWorlds chains the local poses down the node
 * tree, JointMatrices joins those with the inverse bind matrices, and SkinPrimitive applies the
 * result to positions and normals. Each stage fills vectors the caller owns, so they can be kept
 * between calls. Indices taken from the model are checked before use, and a bad one is skipped or
 * replaced by a neutral value.
 */
#include "engine/anim/skeleton_pose.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/model.hpp"

namespace engine {

namespace {

// Rotation keys carry w last, while the quaternion constructor takes it first.
Quat AsQuat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }

// Index of the last key at or before `t` (keys rise; `t` is inside the clip).
std::size_t KeyBefore(const std::vector<float>& times, float t) {
  // upper_bound finds the first key after `t`, so the one before it is wanted: with keys 0, 0.5
  // and 1, t = 0.5 finds index 2 and returns 1. A `t` ahead of the first key returns 0.
  auto it = std::upper_bound(times.begin(), times.end(), t);
  return it == times.begin() ? 0 : static_cast<std::size_t>(it - times.begin()) - 1;
}

}  // namespace

void RestPose(const ModelData& model, std::vector<NodePose>& pose) {
  pose.resize(model.nodes.size());
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    const ModelNode& n = model.nodes[i];
    pose[i] = NodePose{n.translation, n.rotation, n.scale};
  }
}

void SampleClip(const ModelAnimation& clip, float time, std::vector<NodePose>& pose) {
  // A NaN or infinite time would pass through fmod as NaN and spoil the key search.
  if (!std::isfinite(time)) time = 0;
  // The inner fmod keeps the sign of `time`, so the duration is added and the sum wrapped again:
  // with duration 1, -0.25 becomes 0.75 and 1.25 becomes 0.25. A time equal to the duration reads
  // as 0.
  const float t = clip.duration > 0 ? std::fmod(std::fmod(time, clip.duration) + clip.duration, clip.duration) : 0.0f;
  for (const ModelChannel& c : clip.channels) {
    if (c.node < 0 || static_cast<std::size_t>(c.node) >= pose.size() || c.times.empty() || c.values.size() != c.times.size())
      continue;
    const std::size_t k = KeyBefore(c.times, t);
    Vec4 v = c.values[k];
    // Without a later key, or ahead of the first one, the value of key `k` holds; so it does for
    // channels that are not linear.
    if (c.interpolation == ModelInterpolation::Linear && k + 1 < c.times.size() && t > c.times[k]) {
      const float span = c.times[k + 1] - c.times[k];
      // Two keys at nearly the same moment would divide by almost zero, so the earlier one is
      // used.
      const float f = span > 1e-9f ? std::clamp((t - c.times[k]) / span, 0.0f, 1.0f) : 0.0f;
      const Vec4 b = c.values[k + 1];
      if (c.path == ModelChannelPath::Rotation) {
        const Quat q = glm::slerp(AsQuat(v), AsQuat(b), f);
        v = Vec4(q.x, q.y, q.z, q.w);
      } else {
        v = glm::mix(v, b, f);
      }
    }
    NodePose& p = pose[static_cast<std::size_t>(c.node)];
    switch (c.path) {
      case ModelChannelPath::Translation: p.translation = Vec3(v); break;
      case ModelChannelPath::Scale: p.scale = Vec3(v); break;
      case ModelChannelPath::Rotation: {
        const Quat q = AsQuat(v);
        const float len = glm::length(q);
        // Stored or mixed keys need not have unit length. One too short or not finite to normalize
        // leaves the node's rotation as it was.
        if (len > 1e-6f && std::isfinite(len)) p.rotation = q / len;
        break;
      }
    }
  }
}

void BlendClips(const ModelData& model, std::span<const ClipSample> clips, std::vector<NodePose>& pose,
                std::vector<NodePose>& scratch) {
  RestPose(model, pose);
  float total = 0;
  for (const ClipSample& c : clips)
    if (c.weight > 0 && c.animation >= 0 && static_cast<std::size_t>(c.animation) < model.animations.size()) total += c.weight;
  // With no usable weight the rest pose written above stands, and the division by `total` below is
  // avoided.
  if (!(total > 1e-6f)) return;
  std::vector<Vec3> t(pose.size(), Vec3(0)), s(pose.size(), Vec3(0));
  // Sums start at zero, so the first clip's dot product is 0 and its rotation is taken with its
  // own sign; later clips are turned to match the sum.
  std::vector<Quat> r(pose.size(), Quat(0, 0, 0, 0));
  for (const ClipSample& c : clips) {
    if (!(c.weight > 0) || c.animation < 0 || static_cast<std::size_t>(c.animation) >= model.animations.size()) continue;
    // Weights 1 and 3 become shares of 0.25 and 0.75.
    const float w = c.weight / total;
    // Resetting for each clip makes nodes it does not move count with their rest values; otherwise
    // the previous clip's values would leak into its share.
    RestPose(model, scratch);
    SampleClip(model.animations[static_cast<std::size_t>(c.animation)], c.time, scratch);
    for (std::size_t i = 0; i < pose.size(); ++i) {
      t[i] += scratch[i].translation * w;
      s[i] += scratch[i].scale * w;
      // q and -q are the same turn: add each on the side of what is there already.
      const Quat q = glm::dot(r[i], scratch[i].rotation) < 0 ? -scratch[i].rotation : scratch[i].rotation;
      r[i] = Quat(r[i].w + q.w * w, r[i].x + q.x * w, r[i].y + q.y * w, r[i].z + q.z * w);
    }
  }
  for (std::size_t i = 0; i < pose.size(); ++i) {
    pose[i].translation = t[i];
    pose[i].scale = s[i];
    const float len = glm::length(r[i]);
    // Rotations that cancel out leave no direction to normalize, so the rest rotation stays.
    if (len > 1e-6f) pose[i].rotation = r[i] / len;
  }
}

void NodeWorlds(const ModelData& model, const std::vector<NodePose>& pose, std::vector<Mat4>& worlds) {
  worlds.resize(model.nodes.size());
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    const NodePose& p = i < pose.size() ? pose[i] : NodePose{};
    // Read from the right: scale first, then turn, then move, so the translation is not affected
    // by the node's own scale or rotation.
    const Mat4 local =
        glm::translate(Mat4(1), p.translation) * glm::mat4_cast(p.rotation) * glm::scale(Mat4(1), p.scale);
    const int parent = model.nodes[i].parent;
    // One pass is enough because a parent's matrix is ready before its children ask for it. A
    // parent index at or after the node itself has no matrix yet, so that node is placed as a
    // root.
    worlds[i] = parent >= 0 && static_cast<std::size_t>(parent) < i ? worlds[static_cast<std::size_t>(parent)] * local : local;
  }
}

void JointMatrices(const ModelData& model, int skin, const std::vector<Mat4>& worlds, std::vector<Mat4>& joints) {
  joints.clear();
  if (skin < 0 || static_cast<std::size_t>(skin) >= model.skins.size()) return;
  const ModelSkin& s = model.skins[static_cast<std::size_t>(skin)];
  // Joints start as identity, which is what one with a bad node index or no inverse bind matrix
  // keeps.
  joints.resize(s.joints.size(), Mat4(1));
  for (std::size_t j = 0; j < s.joints.size(); ++j) {
    const int node = s.joints[j];
    if (node >= 0 && static_cast<std::size_t>(node) < worlds.size() && j < s.inverseBind.size())
      joints[j] = worlds[static_cast<std::size_t>(node)] * s.inverseBind[j];
  }
}

void SkinPrimitive(const ModelPrimitive& prim, const std::vector<Mat4>& joints, std::vector<Vec3>& positions,
                   std::vector<Vec3>& normals) {
  const std::size_t n = prim.vertices.size();
  positions.resize(n);
  normals.resize(n);
  // Joints and weights must match the vertices one to one; otherwise the primitive is copied
  // unbent.
  const bool skinned = prim.joints.size() == n && prim.weights.size() == n;
  for (std::size_t i = 0; i < n; ++i) {
    const ModelVertex& v = prim.vertices[i];
    if (!skinned) {
      positions[i] = v.position;
      normals[i] = v.normal;
      continue;
    }
    Mat4 m(0);
    const std::uint16_t first = prim.joints[i][0];
    // Skips the weighted sum when the first weight is practically the whole influence.
    if (prim.weights[i].x >= 0.9999f && first < joints.size()) {
      m = joints[first];  // a rigid part follows one joint
    } else {
      // Up to four joints are summed by weight: 0.75 of A and 0.25 of B gives 0.75 A + 0.25 B.
      for (std::size_t k = 0; k < 4; ++k) {
        const float w = prim.weights[i][static_cast<int>(k)];
        const std::uint16_t j = prim.joints[i][k];
        if (w > 0 && j < joints.size()) m += joints[j] * w;
      }
    }
    positions[i] = Vec3(m * Vec4(v.position, 1));
    // Joints of a figure turn and move but do not squash, so the 3x3 part turns normals too.
    const Vec3 nn = glm::mat3(m) * v.normal;
    const float len = glm::length(nn);
    // A normal that collapses to nothing keeps its bind-pose direction instead of dividing by
    // zero.
    normals[i] = len > 1e-12f ? nn / len : v.normal;
  }
}

}  // namespace engine
