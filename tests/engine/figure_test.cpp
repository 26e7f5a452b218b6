// Skinned figures: skins and clips read from glTF, clips sampled and blended by the movers'
// parameters, and a damaged skin as one error that leaves the character to its primitive rig.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <numeric>

#include "engine/anim/animation_controller.hpp"
#include "engine/anim/skeleton_pose.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/engine.hpp"
#include "engine/reflect/json.hpp"
#include "engine/render/character_rig.hpp"
#include "engine/render/model.hpp"

namespace {
using namespace engine;
namespace fs = std::filesystem;

// A two-joint arm as a glTF binary: "Root" at the origin, "Arm" one unit along +x under it, a
// triangle with one corner on the root and two on the arm, and the clip "Swing": the arm turns
// 90 degrees about +z over one second (linear), the root steps 2 up at half a second.
struct ArmFixture {
  Json gltf;
  std::vector<std::uint8_t> bin;

  template <typename T>
  std::size_t Put(std::initializer_list<T> values) {
    const std::size_t at = bin.size();
    for (T v : values) {
      std::uint8_t b[sizeof(T)];
      std::memcpy(b, &v, sizeof(T));
      bin.insert(bin.end(), b, b + sizeof(T));
    }
    return at;
  }
  void Accessor(std::size_t offset, std::size_t bytes, int componentType, const char* type, int count) {
    gltf["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
    gltf["accessors"].push_back({{"bufferView", gltf["bufferViews"].size() - 1},
                                 {"componentType", componentType},
                                 {"type", type},
                                 {"count", count}});
  }

  ArmFixture() {
    const float h = std::sqrt(0.5f);
    Accessor(Put<float>({0, 0, 0, 2, 0, 0, 2, 1, 0}), 36, 5126, "VEC3", 3);                    // 0 positions
    Accessor(Put<std::uint8_t>({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), 12, 5121, "VEC4", 3);   // 1 joints
    Accessor(Put<float>({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), 48, 5126, "VEC4", 3);          // 2 weights
    Accessor(Put<float>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,                        // 3 inverse binds
                         1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1}),
             128, 5126, "MAT4", 2);
    Accessor(Put<float>({0, 1}), 8, 5126, "SCALAR", 2);                                         // 4 times
    Accessor(Put<float>({0, 0, 0, 1, 0, 0, h, h}), 32, 5126, "VEC4", 2);                        // 5 rotations
    Accessor(Put<float>({0, 0.5f}), 8, 5126, "SCALAR", 2);                                      // 6 step times
    Accessor(Put<float>({0, 0, 0, 0, 2, 0}), 24, 5126, "VEC3", 2);                              // 7 translations
    gltf["asset"] = {{"version", "2.0"}};
    gltf["buffers"] = Json::array({{{"byteLength", bin.size()}}});
    gltf["scene"] = 0;
    gltf["scenes"] = Json::array({{{"nodes", {0, 2}}}});
    gltf["nodes"] = Json::array({{{"name", "Root"}, {"children", {1}}},
                                 {{"name", "Arm"}, {"translation", {1, 0, 0}}},
                                 {{"name", "Mesh"}, {"mesh", 0}, {"skin", 0}}});
    gltf["meshes"] = Json::array(
        {{{"name", "Arm"}, {"primitives", {{{"attributes", {{"POSITION", 0}, {"JOINTS_0", 1}, {"WEIGHTS_0", 2}}}}}}}});
    gltf["skins"] = Json::array({{{"name", "Skeleton"}, {"joints", {0, 1}}, {"inverseBindMatrices", 3}}});
    gltf["animations"] = Json::array(
        {{{"name", "Swing"},
          {"samplers", {{{"input", 4}, {"output", 5}, {"interpolation", "LINEAR"}}, {{"input", 6}, {"output", 7}, {"interpolation", "STEP"}}}},
          {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}},
                        {{"sampler", 1}, {"target", {{"node", 0}, {"path", "translation"}}}}}}}});
  }

  std::vector<std::uint8_t> Glb() const {
    std::string json = gltf.dump();
    while (json.size() % 4) json += ' ';
    std::vector<std::uint8_t> b = bin;
    while (b.size() % 4) b.push_back(0);
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    u32(0x46546C67);
    u32(2);
    u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + b.size()));
    u32(static_cast<std::uint32_t>(json.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    u32(static_cast<std::uint32_t>(b.size()));
    u32(0x004E4942);
    out.insert(out.end(), b.begin(), b.end());
    return out;
  }
};

TEST(FigureTest, AClipSampledAtATimeGivesTheJointsPlaceAndBendsTheMeshWithIt) {
  ArmFixture arm;
  ModelData data;
  std::string error;
  ASSERT_TRUE(Model::Parse(arm.Glb(), "arm.glb", data, error)) << error;
  ASSERT_EQ(data.skins.size(), 1u);
  ASSERT_EQ(data.skins[0].joints.size(), 2u);
  ASSERT_EQ(data.animations.size(), 1u);
  EXPECT_FLOAT_EQ(data.animations[0].duration, 1.0f);
  const int armNode = data.FindNode("Arm");
  ASSERT_GE(armNode, 0);

  // Half-way: the arm has turned 45 degrees (linear), the root has stepped up (step keys hold
  // from their own time on). The glTF point (2, 0, 0) on the arm's end lands at
  // (1 + cos 45, 2 + sin 45, 0), which the scene (x mirrored) sees at x = -(1 + cos 45).
  struct Case {
    float time;
    Vec3 tip;
  };
  const float c = std::sqrt(0.5f);
  const Case cases[] = {
      {0.0f, {-2, 0, 0}},
      {0.5f, {-(1 + c), 2 + c, 0}},
      {0.25f, {-(1 + std::cos(glm::radians(22.5f))), std::sin(glm::radians(22.5f)), 0}},
      {1.5f, {-(1 + c), 2 + c, 0}},  // wraps into the clip
  };
  std::vector<NodePose> pose, scratch;
  std::vector<Mat4> worlds, joints;
  std::vector<Vec3> positions, normals;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.time);
    const ClipSample sample{0, k.time, 1};
    BlendClips(data, std::span<const ClipSample>(&sample, 1), pose, scratch);
    NodeWorlds(data, pose, worlds);
    const Vec3 tip = Vec3(worlds[static_cast<std::size_t>(armNode)] * Vec4(-1, 0, 0, 1));
    EXPECT_NEAR(glm::distance(tip, k.tip), 0, 1e-4f) << tip.x << " " << tip.y;
    JointMatrices(data, 0, worlds, joints);
    ASSERT_EQ(joints.size(), 2u);
    const ModelPrimitive& prim = data.meshes[0].primitives[0];
    SkinPrimitive(prim, joints, positions, normals);
    // The vertex on the arm's end follows it; the one on the root only steps.
    for (std::size_t i = 0; i < prim.vertices.size(); ++i) {
      if (prim.vertices[i].position == Vec3(-2, 0, 0)) {
        EXPECT_NEAR(glm::distance(positions[i], k.tip), 0, 1e-4f);
      } else if (prim.vertices[i].position == Vec3(0)) {
        EXPECT_NEAR(positions[i].y, std::fmod(k.time, 1.0f) >= 0.5f ? 2.0f : 0.0f, 1e-5f);
      }
    }
  }
  // Two clips at equal weight land half-way between their poses.
  const ClipSample mix[] = {{0, 0.0f, 0.5f}, {0, 0.99999f, 0.5f}};
  BlendClips(data, mix, pose, scratch);
  const Quat q = pose[static_cast<std::size_t>(armNode)].rotation;
  EXPECT_NEAR(glm::degrees(glm::angle(q)), 45, 0.1);
}

TEST(FigureTest, ADamagedSkinOrClipIsOneErrorNamingTheFile) {
  struct Case {
    const char* name;
    std::function<void(ArmFixture&)> damage;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"joint index past the skin", [](ArmFixture& a) { a.bin[36 + 4] = 7; }, "names joint 7, its skin has 2"},
      {"skin joint names no node", [](ArmFixture& a) { a.gltf["skins"][0]["joints"][1] = 40; }, "not in the model's scene"},
      {"inverse binds past the file", [](ArmFixture& a) { a.gltf["skins"][0]["inverseBindMatrices"] = 99; }, "accessor index is out of range"},
      {"too few inverse binds", [](ArmFixture& a) { a.gltf["accessors"][3]["count"] = 1; }, "one float 4x4 matrix per joint"},
      {"weights without joints", [](ArmFixture& a) { a.gltf["meshes"][0]["primitives"][0]["attributes"].erase("JOINTS_0"); },
       "weights without joints"},
      {"channel on no node", [](ArmFixture& a) { a.gltf["animations"][0]["channels"][0]["target"]["node"] = 12; }, "which is not in"},
      {"channel names no sampler", [](ArmFixture& a) { a.gltf["animations"][0]["channels"][1]["sampler"] = 5; }, "names sampler 5"},
      {"keys and values apart", [](ArmFixture& a) { a.gltf["accessors"][5]["count"] = 1; }, "do not match"},
      {"times backwards", [](ArmFixture& a) { std::memcpy(&a.bin[224], "\0\0\0\x40", 4); }, "go backwards"},
  };
  const fs::path dir = fs::temp_directory_path() / ("jp_figures_" + std::to_string(::getpid()));
  fs::create_directories(dir / "models");
  const std::string before = Resources::ContentDir();
  Resources::SetContentDir(dir.string());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ArmFixture arm;
    cases[i].damage(arm);
    const std::string file = "models/arm" + std::to_string(i) + ".glb";
    const std::vector<std::uint8_t> bytes = arm.Glb();
    std::ofstream(dir / file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    LogCapture log;
    auto model = Resources::Load<Model>(file);
    ASSERT_TRUE(model) << "the header is sound, so the asset loads and is read when first drawn";
    EXPECT_FALSE(model->data());
    EXPECT_FALSE(model->data());
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    const std::string& text = log.Entries().back().text;
    EXPECT_NE(text.find(file), std::string::npos) << text;
    EXPECT_NE(text.find(cases[i].reason), std::string::npos) << text;
  }
  // The sound fixture reads, but is no character figure: the rig says why and the character
  // keeps its primitives.
  ModelData data;
  std::string error;
  ASSERT_TRUE(Model::Parse(ArmFixture().Glb(), "arm.glb", data, error)) << error;
  FigureRig rig;
  EXPECT_FALSE(FindFigureRig(data, rig, error));
  EXPECT_NE(error.find("no clip \"Idle\""), std::string::npos) << error;
  Resources::ClearCache();
  Resources::SetContentDir(before);
  fs::remove_all(dir);
}

float WeightSum(const std::array<float, kFigureClipCount>& w) { return std::accumulate(w.begin(), w.end(), 0.0f); }

int Strongest(const std::array<float, kFigureClipCount>& w) {
  return static_cast<int>(std::max_element(w.begin(), w.end()) - w.begin());
}

TEST(FigureTest, ClipWeightsSumToOneAndFollowTheMoversParameters) {
  // What the movers and Character write: "State" 0 walking / 1 standing, the blends 1 while
  // carrying; after a moment of frames the pose is that clip's.
  struct Case {
    int state;
    float blend;
    bool cheer;
    FigureClip expected;
  };
  const Case cases[] = {
      {1, 0, false, FigureClip::Idle},
      {0, 0, false, FigureClip::Walk},
      {1, 1, false, FigureClip::CarryIdle},
      {0, 1, false, FigureClip::CarryWalk},
      {0, 1, true, FigureClip::Cheer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kFigureClipNames[static_cast<std::size_t>(c.expected)]);
    App app;
    auto* anim = app.scene().CreateObject("Model")->AddComponent<AnimationController>();
    anim->SetInteger("State", c.state);
    anim->SetFloat("Idle_Blend", c.blend);
    anim->SetFloat("Move_Blend", c.blend);
    if (c.cheer) anim->SetTrigger("Cheer");
    RigState s;
    for (int frame = 0; frame < 30; ++frame) {
      AdvanceRig(s, ReadRigInputs(anim), 1.0f / 60, 1.6f);
      EXPECT_NEAR(WeightSum(FigureClipWeights(s)), 1.0f, 1e-5f);
    }
    const auto w = FigureClipWeights(s);
    EXPECT_EQ(Strongest(w), static_cast<int>(c.expected));
    EXPECT_GT(w[static_cast<std::size_t>(c.expected)], 0.9f);
    EXPECT_FALSE(anim->IsTriggerSet("Cheer")) << "the rig takes the cheer off the controller";
  }
  // A cheer ends by itself, back to the pose the parameters ask for.
  RigState s;
  AdvanceRig(s, RigInputs{0, 0, 1, 1, true}, 1.0f / 60, 1.6f);
  for (int frame = 0; frame < 90; ++frame) AdvanceRig(s, RigInputs{0, 0, 1, 1}, 1.0f / 60, 1.6f);
  EXPECT_EQ(Strongest(FigureClipWeights(s)), static_cast<int>(FigureClip::CarryWalk));
  // Mid-blend and out-of-range states still sum to one.
  for (RigState odd : {RigState{0.3f, 0.5f, 0.25f, 0, 0.4f}, RigState{0, 2.0f, -1.0f, 0, NAN}})
    EXPECT_NEAR(WeightSum(FigureClipWeights(odd)), 1.0f, 1e-5f);
}

TEST(FigureTest, TheCharacterModelHasItsJointsAndClipsAndWalksWithItsFeetApart) {
  const std::string before = Resources::ContentDir();
  Resources::SetContentDir(JP_CONTENT_DIR);
  auto model = Resources::Load<Model>("models/character.glb");
  ASSERT_TRUE(model);
  const ModelData* data = model->data();
  ASSERT_TRUE(data) << model->error();
  FigureRig rig;
  std::string error;
  ASSERT_TRUE(FindFigureRig(*data, rig, error)) << error;
  const ModelSkin& skin = data->skins[static_cast<std::size_t>(rig.skin)];
  std::vector<std::string> joints;
  for (int j : skin.joints) joints.push_back(data->nodes[static_cast<std::size_t>(j)].name);
  for (const char* bone : {"Hips", "Spine", "Head", "UpperArm.L", "LowerArm.L", "UpperArm.R", "LowerArm.R", "UpperLeg.L",
                           "LowerLeg.L", "UpperLeg.R", "LowerLeg.R"})
    EXPECT_NE(std::find(joints.begin(), joints.end(), bone), joints.end()) << bone;
  // Sized as the primitive rig: feet on the floor, about 1.9 m to the top of the head.
  EXPECT_NEAR(data->min.y, 0, 0.02f);
  EXPECT_NEAR(data->max.y, 1.88f, 0.06f);

  auto place = [&](const char* bone, const RigState& s) {
    FigurePose pose;
    PoseFigure(*data, rig, s, pose);
    return Vec3(pose.worlds[static_cast<std::size_t>(data->FindNode(bone))][3]);
  };
  RigState standing;
  RigState stride;
  stride.walk = 1;
  stride.phase = 0.25f;
  RigState carrying = stride;
  carrying.carry = 1;
  // Ankles: together when standing, a stride apart mid-step.
  EXPECT_LT(std::fabs(place("LowerLeg.L", standing).z - place("LowerLeg.R", standing).z), 0.05f);
  EXPECT_GT(std::fabs(place("LowerLeg.L", stride).z - place("LowerLeg.R", stride).z), 0.2f);
  // Carrying, the forearms reach forward (+z) to hold the stack.
  EXPECT_GT(place("LowerArm.L", carrying).z, 0.2f);
  EXPECT_LT(std::fabs(place("LowerArm.L", standing).z), 0.1f);
  // At rest the head frame is the primitive rig's, so hats sit on either.
  FigurePose rest;
  PoseFigure(*data, rig, standing, rest);
  EXPECT_NEAR(glm::distance(Vec3(rest.head[3]), Vec3(RigHeadFrame(standing)[3])), 0, 0.01f);
  Resources::ClearCache();
  Resources::SetContentDir(before);
}

}  // namespace
