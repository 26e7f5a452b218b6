#pragma once
#include <span>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

struct ModelData;
struct ModelAnimation;
struct ModelPrimitive;

// The local place of one node of a model.
struct NodePose {
  Vec3 translation{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
};

// One clip's share of a blended pose: `animation` indexes ModelData::animations, `time` is in
// seconds (wrapped into the clip), `weight` its share.
struct ClipSample {
  int animation = -1;
  float time = 0;
  float weight = 0;
};

// Every node as the file places it.
void RestPose(const ModelData& model, std::vector<NodePose>& pose);
// Overwrites the nodes `clip` moves with their values at `time`, which wraps into the clip
// (a clip whose keys all sit at one moment holds that pose).
void SampleClip(const ModelAnimation& clip, float time, std::vector<NodePose>& pose);
// The rest pose with the clips mixed in by weight (weights are scaled to sum to one; clips
// outside the model or of no weight are skipped). Rotations mix along the shorter way.
void BlendClips(const ModelData& model, std::span<const ClipSample> clips, std::vector<NodePose>& pose,
                std::vector<NodePose>& scratch);
// Model-space matrices of every node in `pose` (parents come before children).
void NodeWorlds(const ModelData& model, const std::vector<NodePose>& pose, std::vector<Mat4>& worlds);
// For each joint of `skin`: the matrix that takes a bind-pose vertex to where the pose puts it.
void JointMatrices(const ModelData& model, int skin, const std::vector<Mat4>& worlds, std::vector<Mat4>& joints);
// Bends `prim` by `joints` (as JointMatrices gives them) into `positions` and unit `normals`.
void SkinPrimitive(const ModelPrimitive& prim, const std::vector<Mat4>& joints, std::vector<Vec3>& positions,
                   std::vector<Vec3>& normals);

}  // namespace engine
