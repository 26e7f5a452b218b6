// Models in content: every one loads with the parts its objects draw; a missing or damaged file is
// one error naming it, and its object keeps its primitive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/model.hpp"
#include "engine/scene/scene.hpp"

namespace {
using namespace engine;
namespace fs = std::filesystem;

// The first test runs on this directory itself, while the second only copies chip.glb out of it
// and points Resources at a temporary directory.
const fs::path kContent = JP_CONTENT_DIR;

// A file that cannot be opened yields an empty vector rather than an exception, so a caller that
// indexes into the result has to check its size first.
std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
  // Binary mode keeps the bytes free of newline translation, and the temporary stream closes at
  // the end of the statement, so the file is complete on return.
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Every renderer in a content file that names a model: (model path, node).
void CollectModelRefs(const Json& j, std::set<std::pair<std::string, std::string>>& out) {
  if (j.is_object()) {
    auto t = j.find("type");
    auto m = j.find("model");
    if (t != j.end() && *t == "MeshRenderer" && m != j.end() && m->is_string()) {
      auto n = j.find("modelNode");
      // A missing or non-string modelNode is recorded as an empty node, which the node check later
      // skips. The set folds repeated uses of one pair into one entry.
      out.insert({m->get<std::string>(), n != j.end() && n->is_string() ? n->get<std::string>() : ""});
    }
    // The walk goes on below a matching object too, so renderers are found at whatever depth
    // children nest.
    for (const auto& [k, v] : j.items()) CollectModelRefs(v, out);
  } else if (j.is_array()) {
    for (const auto& v : j) CollectModelRefs(v, out);
  }
}

// Takes the content directory at construction, so it must be declared before SetContentDir is
// called. The destructor also runs when an ASSERT leaves the test early, and clearing the cache
// keeps models loaded here from reaching later tests.
struct ContentGuard {
  std::string dir = Resources::ContentDir();
  ~ContentGuard() {
    Resources::ClearCache();
    Resources::SetContentDir(dir);
  }
};

TEST(ModelTest, EveryModelInContentLoadsWithThePartsItsObjectsDraw) {
  ContentGuard guard;
  Resources::SetContentDir(kContent.string());
  std::set<std::pair<std::string, std::string>> refs;
  for (const auto& e : fs::recursive_directory_iterator(kContent))
    if (e.is_regular_file() && e.path().extension() == ".json") {
      std::ifstream in(e.path());
      // With exceptions off, malformed JSON parses to a discarded value, neither object nor array,
      // so such a file adds no references.
      CollectModelRefs(Json::parse(in, nullptr, false), refs);
    }
  std::set<std::string> referenced;
  for (const auto& [path, node] : refs) referenced.insert(path);
  // Every file in content/models is used, and every use names a file there.
  std::set<std::string> files;
  // Only the top level of models is listed, so a reference to a .glb in a subfolder would make the
  // two sets differ.
  for (const auto& e : fs::directory_iterator(kContent / "models"))
    if (e.path().extension() == ".glb") files.insert("models/" + e.path().filename().string());
  EXPECT_EQ(referenced, files);

  // What each model must hold: the nodes its objects draw or the game moves, its largest size
  // (authored in metres: the lawn and the covers of areas are the only things bigger than a
  // house), and whether its vertex colours carry baked shading.
  struct Expected {
    std::vector<std::string> nodes;
    float maxSize = 6.0f;
    bool shaded = true;
  };
  const std::vector<std::string> machineNodes = {"Cabinet", "Reel0", "Reel1", "Reel2", "LeverStick", "LeverKnob"};
  // Omitted fields keep their defaults: {{}} asks for no particular node, a largest side under 6
  // and baked shading.
  const std::map<std::string, Expected> expected = {
      {"models/slot_machine.glb", {machineNodes}},
      {"models/card_machine.glb", {machineNodes}},
      {"models/factory.glb", {{"Body", "Press", "Gear", "Chimney"}}},
      {"models/box_supply.glb", {{}}},
      {"models/trash_bin.glb", {{"Can", "Lid"}}},
      {"models/lamp_post.glb", {{}}},
      {"models/planter.glb", {{"Tub", "Bush"}}},
      {"models/box.glb", {{}, 6.0f, false}},
      {"models/chip.glb", {{}, 6.0f, false}},
      {"models/card.glb", {{}, 6.0f, false}},
      {"models/money_bill.glb", {{}, 6.0f, false}},
      {"models/pad.glb",
       {{"StationFrame", "StationInner", "EmployeeFrame", "EmployeeInner", "IconStation", "IconUpgrade", "IconEmployee"}}},
      {"models/fence.glb", {{"Post", "Rail"}}},
      {"models/gate.glb", {{"Pillar", "Arch"}}},
      {"models/bench.glb", {{"Bench"}}},
      {"models/palm_tree.glb", {{"Palm"}}},
      {"models/ground.glb", {{"Grass", "LawnArea1", "LawnArea2", "RoadX", "RoadZ"}, 81.0f, false}},
      {"models/area_cover.glb", {{"Cover14x12", "Cover20x16_4"}, 21.0f}},
  };
  std::set<std::string> listed;
  for (const auto& [path, e] : expected) listed.insert(path);
  EXPECT_EQ(listed, files) << "every model in content has its expectations here";
  // Capturing starts before the first load and lasts to the end of the test, so the final count
  // covers both loops.
  LogCapture log;
  for (const std::string& path : files) {
    std::string err;
    auto model = Resources::Load<Model>(path, &err);
    ASSERT_TRUE(model) << err;
    const ModelData* data = model->data();
    ASSERT_TRUE(data) << model->error();
    EXPECT_FALSE(data->meshes.empty()) << path;
    auto it = expected.find(path);
    // A file without an entry has already failed the comparison of listed and files; there is
    // nothing further to hold it to.
    if (it == expected.end()) continue;
    // Only the longest side is bounded, between 0.05 and maxSize, so a flat model such as a card
    // passes however thin it is.
    const Vec3 size = data->max - data->min;
    EXPECT_LT(std::max({size.x, size.y, size.z}), it->second.maxSize) << path;
    EXPECT_GT(std::max({size.x, size.y, size.z}), 0.05f) << path;
    for (const std::string& node : it->second.nodes) EXPECT_GE(data->FindNode(node), 0) << path << " has no " << node;
    // Shading darkens corners and leaves open faces lit: both ends show up.
    float darkest = 1.0f, brightest = 0.0f;
    // Red alone stands for brightness. The extremes start reversed, so the first vertex replaces
    // them.
    for (const ModelMesh& mesh : data->meshes)
      for (const ModelPrimitive& prim : mesh.primitives)
        for (const ModelVertex& v : prim.vertices) {
          darkest = std::min(darkest, v.color.r);
          brightest = std::max(brightest, v.color.r);
        }
    // Both ends are needed: a model coloured 0.7 throughout passes the first check but fails the
    // second.
    if (it->second.shaded) {
      EXPECT_LT(darkest, 0.8f) << path << " has no baked shading";
      EXPECT_GT(brightest, 0.95f) << path << " is shaded all over";
    }
    EXPECT_GT(darkest, 0.0f) << path << " has black vertices";
  }
  // Checks the nodes that content really names, including ones the table above does not list.
  for (const auto& [path, node] : refs) {
    if (node.empty()) continue;
    auto model = Resources::Load<Model>(path);
    ASSERT_TRUE(model && model->data()) << path;
    EXPECT_GE(model->data()->FindNode(node), 0) << path << " has no node " << node;
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST(ModelTest, AMissingOrDamagedFileIsOneErrorAndTheObjectKeepsItsShape) {
  ContentGuard guard;
  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("jp_models_" + std::to_string(::getpid()));
  fs::create_directories(dir / "models");
  const std::vector<std::uint8_t> good = ReadBytes(kContent / "models" / "chip.glb");
  ASSERT_GT(good.size(), 100u);
  // A header and chunk table that hold, around a description that is not JSON.
  std::vector<std::uint8_t> garbled = good;
  // In a binary glTF the first chunk's length is little-endian at byte 12 and its data starts at
  // byte 20. Bytes 23 01 (hex) give 0x23 + 0x100 = 291, which the loop caps at 40, overwriting
  // bytes 20 to 59. The size stays the same, so the length fields still hold.
  const std::size_t jsonBytes = garbled[12] | (garbled[13] << 8);
  for (std::size_t i = 20; i < 20 + std::min<std::size_t>(jsonBytes, 40); ++i) garbled[i] = '#';
  struct Case {
    const char* file;
    std::vector<std::uint8_t> bytes;
    bool write;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"missing.glb", {}, false, "no such file"},
      {"text.glb", {'h', 'e', 'l', 'l', 'o'}, true, "not a glTF binary"},
      {"cut.glb", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), true, "cut short"},
      {"garbled.glb", garbled, true, "not a readable glTF model"},
  };
  for (const Case& c : cases)
    if (c.write) WriteBytes(dir / "models" / c.file, c.bytes);
  WriteBytes(dir / "models" / "good.glb", good);
  Resources::SetContentDir(dir.string());

  for (const Case& c : cases) {
    const std::string name = std::string("t_") + c.file + ".json";
    // The stream is a temporary, closed at the end of this statement, so the template is fully on
    // disk before LoadTemplate reads it.
    std::ofstream(dir / name) << R"({"name": "Thing", "children": [{"name": "Shape", "components": [)"
                              << R"({"type": "MeshRenderer", "mesh": 1, "model": "models/)" << c.file << R"("}]}]})";
    // A capture for each case keeps the expected count of one error to this file alone.
    LogCapture log;
    std::string err;
    SceneObject* root = Resources::LoadTemplate(name, &err);
    ASSERT_TRUE(root) << c.file << ": the template must still load: " << err;
    auto* mr = root->transform().Find("Shape")->sceneObject()->GetComponent<MeshRenderer>();
    ASSERT_TRUE(mr);
    EXPECT_EQ(mr->mesh, PrimitiveMesh::Cylinder);
    // What the file holds is read when something first draws it; asking twice logs once.
    if (mr->model) {
      EXPECT_FALSE(mr->model->data());
      EXPECT_FALSE(mr->model->data());
    }
    // This has to be fatal, because back() below needs at least one entry. The error must also be
    // the last thing logged, since back() takes the newest entry of whatever level.
    ASSERT_EQ(log.Count(LogLevel::Error), 1u) << c.file;
    const std::string& text = log.Entries().back().text;
    EXPECT_NE(text.find(std::string("models/") + c.file), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
  }
  // The good file reads, and headless loading alone does not read its meshes.
  auto model = Resources::Load<Model>("models/good.glb");
  ASSERT_TRUE(model);
  // parsed() has to be asked before data(), as data() is what triggers the reading.
  EXPECT_FALSE(model->parsed());
  EXPECT_TRUE(model->data());
  fs::remove_all(dir);
}

}  // namespace
