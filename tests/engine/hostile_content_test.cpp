// Content written by hand can be wrong in any way. Through the app's own scene loading, with the
// engine's real components, templates and assets: a bad file is refused with one logged line
// that names it, the scene stays empty and keeps running, and the next good file still loads.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/sound_clip.hpp"
#include "engine/engine.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

const char* const kGoodScene = R"({"objects": [
  {"name": "Floor", "components": [{"type": "BoxCollider", "size": [10, 0.1, 10], "navWalkable": true}]},
  {"template": "templates/crate.json", "name": "Crate", "position": [1, 0.5, 1]}]})";

// Files every case shares; a case adds its own and names the scene to load.
const std::map<std::string, std::string>& SharedFiles() {
  // The crate template names assets/red.json, which makes a load of the good scene reach an asset
  // through a template; assets/arc.json is valid but no Material and serves the case that puts it
  // in a materials list.
  static const std::map<std::string, std::string> files = {
      {"templates/crate.json", R"({"name": "Crate", "components": [
          {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true}, {"type": "Body", "isKinematic": true},
          {"type": "MeshRenderer", "materials": ["assets/red.json"]}]})"},
      {"assets/red.json", R"({"type": "Material", "color": [1, 0, 0, 1]})"},
      {"assets/arc.json", R"({"type": "EasingCurveAsset", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]})"},
      {"scenes/good.scene.json", kGoodScene},
  };
  return files;
}

// A button whose action argument nests 100000 arrays deep.
std::string DeepArgumentScene() {
  // About 200 times the 512 levels that the expected message allows, enough that code recursing
  // once per bracket would need a hundred thousand stack frames.
  const int depth = 100000;
  // The tail closes the call, the onClick list, the button, the component list, the object, the
  // object list and the scene, in that order. The text is therefore valid JSON, and depth is what
  // the load has to refuse.
  return R"({"objects": [{"name": "B", "components": [{"type": "Button", "onClick": [{"target": "B", "action": "SetActive", "arg": )" +
         std::string(depth, '[') + std::string(depth, ']') + "}]}]}]}";
}

struct Case {
  const char* name;
  // Must not reuse a path from SharedFiles(): that file would be deleted with the case's own and
  // be absent for the cases after it.
  std::map<std::string, std::string> files;  // written before the load; "scenes/bad.scene.json" is loaded
  // Compared in full, parser wording, line and column included, so a change to any of these texts
  // has to be made here too.
  std::string error;                         // the logged line, whole
};

// Messages run from the outside in: scene file, object, component, field, then the template or
// asset file with its own place and reason. The missing asset gives object 'P',
// templates/broken.json, object 'B', element [0] of 'materials', assets/none.json. Some values are
// chosen with care: layer 4294967296 is 2^32, which would become a valid 0 if cut to 32 bits
// unchecked, and the binary file has an explicit length of 11 because a plain C string would stop
// at its first zero byte.
const Case kCases[] = {
    {"scene that is not JSON", {{"scenes/bad.scene.json", "{\"objects\": [{\"name\": \"A\",}]}"}},
     "scenes/bad.scene.json: not valid JSON: parse error at line 1, column 27: syntax error while parsing object key - "
     "unexpected '}'; expected string literal"},
    {"scene cut short", {{"scenes/bad.scene.json", std::string(kGoodScene).substr(0, 60)}},
     "scenes/bad.scene.json: not valid JSON: parse error at line 2, column 47: syntax error while parsing value - "
     "invalid string: missing closing quote; last read: '\"B'"},
    {"empty scene file", {{"scenes/bad.scene.json", ""}},
     "scenes/bad.scene.json: not valid JSON: parse error at line 1, column 1: syntax error while parsing value - "
     "unexpected end of input; expected '[', '{', or a literal"},
    {"binary scene file", {{"scenes/bad.scene.json", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)}},
     "scenes/bad.scene.json: not valid JSON: parse error at line 1, column 1: syntax error while parsing value - "
     "invalid literal; last read: '\x89'"},
    {"component field of the wrong type",
     {{"scenes/bad.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "size": "big"}]}]})"}},
     "scenes/bad.scene.json: object 'A', component 'BoxCollider', field 'size': expected an array of 3 numbers"},
    {"enabled flag of the wrong type",
     {{"scenes/bad.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "Body", "enabled": 1}]}]})"}},
     "scenes/bad.scene.json: object 'A', component 'Body', field 'enabled': expected a boolean, got number"},
    {"rotation of the wrong length", {{"scenes/bad.scene.json", R"({"objects": [{"name": "A", "rotation": [1, 2]}]})"}},
     "scenes/bad.scene.json: object 'A', field 'rotation': expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]"},
    {"layer out of range", {{"scenes/bad.scene.json", R"({"objects": [{"name": "A", "layer": 4294967296}]})"}},
     "scenes/bad.scene.json: object 'A', field 'layer': integer out of range"},
    {"dangling reference to a component",
     {{"scenes/bad.scene.json",
       R"({"objects": [{"name": "Ui", "components": [{"type": "Slider", "fillRect": "Ui/Fill"}], "children": [{"name": "Fil"}]}]})"}},
     "scenes/bad.scene.json: object 'Ui', component 'Slider', field 'fillRect': no object 'Ui/Fill' in the scene"},
    {"template that is not JSON",
     {{"templates/broken.json", "{\"name\": \"Broken\" \"components\": []}"},
      {"scenes/bad.scene.json", R"({"objects": [{"template": "templates/broken.json"}]})"}},
     "scenes/bad.scene.json: object 'Object', field 'template': templates/broken.json: not valid JSON: parse error at "
     "line 1, column 30: syntax error while parsing object - unexpected string literal; expected '}'"},
    {"template with a dangling reference",
     {{"templates/broken.json", R"({"name": "B", "components": [{"type": "Slider", "handleRect": "Handle"}]})"},
      {"scenes/bad.scene.json", R"({"objects": [{"template": "templates/broken.json", "name": "P"}]})"}},
     "scenes/bad.scene.json: object 'P', field 'template': templates/broken.json: object 'B', component 'Slider', field "
     "'handleRect': no object 'Handle' in the template (paths start below the template root; \".\" is the root)"},
    {"template that names a missing asset",
     {{"templates/broken.json", R"({"name": "B", "components": [{"type": "MeshRenderer", "materials": ["assets/none.json"]}]})"},
      {"scenes/bad.scene.json", R"({"objects": [{"template": "templates/broken.json", "name": "P"}]})"}},
     "scenes/bad.scene.json: object 'P', field 'template': templates/broken.json: object 'B', component 'MeshRenderer', "
     "field 'materials': [0]: assets/none.json: no such file"},
    {"asset that is not JSON",
     {{"assets/bad.json", "{\"type\": \"Material\", \"color\": [1, 0, 0"},
      {"scenes/bad.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "materials": ["assets/bad.json"]}]}]})"}},
     "scenes/bad.scene.json: object 'A', component 'MeshRenderer', field 'materials': [0]: assets/bad.json: not valid "
     "JSON: parse error at line 1, column 39: syntax error while parsing array - unexpected end of input; expected ']'"},
    {"asset field of the wrong type",
     {{"assets/bad.json", R"({"type": "Material", "color": "crimson"})"},
      {"scenes/bad.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "materials": ["assets/bad.json"]}]}]})"}},
     "scenes/bad.scene.json: object 'A', component 'MeshRenderer', field 'materials': [0]: assets/bad.json: field "
     "'color': expected a colour \"#rrggbb\" or \"#rrggbbaa\""},
    {"asset of another type than the field's",
     {{"scenes/bad.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "materials": ["assets/arc.json"]}]}]})"}},
     "scenes/bad.scene.json: object 'A', component 'MeshRenderer', field 'materials': [0]: asset is a EasingCurveAsset, not of the field's type"},
    {"asset that names itself",
     {{"assets/bad.json", R"({"type": "Material", "mainTexture": "assets/bad.json"})"},
      {"scenes/bad.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "materials": ["assets/bad.json"]}]}]})"}},
     "scenes/bad.scene.json: object 'A', component 'MeshRenderer', field 'materials': [0]: assets/bad.json: field "
     "'mainTexture': assets/bad.json: the asset refers back to itself"},
    {"action argument nested without limit", {{"scenes/bad.scene.json", DeepArgumentScene()}},
     "scenes/bad.scene.json: nested deeper than 512 arrays and objects"},
    {"first member nested without limit",
     {{"scenes/bad.scene.json", "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"objects\": []}"}},
     "scenes/bad.scene.json: nested deeper than 512 arrays and objects"},
    {"template nested without limit",
     {{"templates/broken.json", "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"name\": \"B\"}"},
      {"scenes/bad.scene.json", R"({"objects": [{"template": "templates/broken.json", "name": "P"}]})"}},
     "scenes/bad.scene.json: object 'P', field 'template': templates/broken.json: nested deeper than 512 arrays and objects"},
    {"unknown field in a fields block",
     {{"scenes/bad.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "Camera", "fields": {"nope": 1}}]}]})"}},
     "scenes/bad.scene.json: object 'A', component 'Camera', field 'nope': unknown field"},
};

// Gives a test its own content folder holding the shared files, which Options() hands to the App.
// The folder name can use current_test_info() in a member initializer because GoogleTest sets the
// running test before it constructs the fixture.
struct HostileContentTest : ::testing::Test {
  // One folder per test: ctest runs the tests of this file side by side.
  fs::path root = fs::path(::testing::TempDir()) /
                  (std::string("jp_hostile_content_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(root);
    for (auto& [path, text] : SharedFiles()) Write(path, text);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The stream is a temporary and closes at the end of its statement, so the file is fully written
  // when the caller goes on to load it.
  void Write(const std::string& rel, const std::string& text) {
    fs::path p = root / rel;
    fs::create_directories(p.parent_path());
    // Binary mode keeps line breaks and zero bytes as given, which the binary scene and the WAV
    // files depend on; truncation replaces the text of an earlier case at the same path.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  }
  AppOptions Options() const {
    AppOptions o;
    o.contentDir = root.string();
    return o;
  }
};

// Takes each case through four steps in one App: the refused load, frames on the empty scene, a
// good load, frames on that scene. Damage that shows up later is thus caught in the case that
// caused it.
TEST_F(HostileContentTest, BadFilesAreRefusedWithOneLoggedLineAndTheAppRunsOn) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (auto& [path, text] : c.files) Write(path, text);
    App app(Options());
    LogCapture log;
    std::string error;
    EXPECT_FALSE(app.LoadScene("scenes/bad.scene.json", &error));
    EXPECT_EQ(error, c.error);
    // Together with the count below this means the expected text is the whole error output: a
    // second report, say from the template or asset level, would make the count 2.
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(app.scene().ObjectCount(), 0u);
    app.RunFrames(3);
    // Nothing of the bad load lingers: a good file loads and runs in the same app.
    ASSERT_TRUE(app.LoadScene("scenes/good.scene.json", &error)) << error;
    app.RunFrames(3);
    ASSERT_NE(app.scene().Find("Crate"), nullptr);
    // Exact comparison is fine here: 1 and 0.5 have exact float values, and the crate has no
    // parent whose pose could change them.
    EXPECT_TRUE(app.scene().Find("Crate")->transform().position() == Vec3(1, 0.5f, 1));
    for (auto& [path, text] : c.files) fs::remove(root / path);
  }
}

// Unlike a broken JSON asset, a broken sound does not refuse the scene. The cut file is reached
// from an object and from a template instance, yet must be reported once.
TEST_F(HostileContentTest, ADamagedSoundIsSilentAndNamedOnceAndTheSceneLoads) {
  SoundClip tone;
  tone.sampleRate = 8000;
  tone.channels = 1;
  tone.samples = {0, 1000, -1000, 0};
  const std::vector<std::uint8_t> wav = tone.ToWav();
  Write("sounds/good.wav", std::string(wav.begin(), wav.end()));
  // With a 44-byte header and 16-bit samples the full file would be 52 bytes: 44 plus 4 times 2.
  // Its first 50 keep a header that promises 8 data bytes when 6 are left.
  Write("sounds/cut.wav", std::string(wav.begin(), wav.begin() + 50));  // its data chunk cut short
  Write("templates/speaker.json", R"({"name": "Speaker", "components": [{"type": "AudioPlayer", "clip": "sounds/cut.wav"}]})");
  Write("scenes/sounds.scene.json", R"({"objects": [
      {"name": "Good", "components": [{"type": "AudioPlayer", "clip": "sounds/good.wav"}]},
      {"name": "Cut", "components": [{"type": "AudioPlayer", "clip": "sounds/cut.wav"}]},
      {"template": "templates/speaker.json", "name": "Copy"}]})");
  App app(Options());
  LogCapture log;
  std::string error;
  ASSERT_TRUE(app.LoadScene("scenes/sounds.scene.json", &error)) << error;
  app.RunFrames(3);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "A damaged sound is switched off: "));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cut.wav: not a playable WAV file: chunk 'data' runs past the end of the file"));
  auto* good = app.scene().Find("Good")->GetComponent<AudioPlayer>();
  auto* cut = app.scene().Find("Cut")->GetComponent<AudioPlayer>();
  // A damaged file gives a clip with no samples and length 0, not a null pointer.
  ASSERT_TRUE(good->clip && cut->clip);
  EXPECT_EQ(good->clip->samples, tone.samples);
  EXPECT_TRUE(cut->clip->samples.empty());
  EXPECT_DOUBLE_EQ(cut->clip->length(), 0.0);
  ASSERT_NE(app.scene().Find("Copy"), nullptr);
  cut->Play();  // plays nothing, harms nothing
  good->Play();
  app.RunFrames(3);
}

// The settings file is optional: the tests above write none and still count a single error line. A
// bad one costs a log line while LoadScene() succeeds, in contrast to a bad scene.
TEST_F(HostileContentTest, BadPhysicsSettingsAreLoggedAndTheSceneStillLoads) {
  // Each pair is the settings text and a piece of the log line to look for. Valid JSON with a bad
  // index, an unknown layer name or the wrong asset type is reported as well as text that does not
  // parse.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"type\": \"PhysicsSettings\", ", "physics settings: settings/physics.json: not valid JSON"},
      {R"({"type": "PhysicsSettings", "layers": [{"index": 40, "name": "Far"}]})", "index 40 is outside 0..31"},
      {R"({"type": "PhysicsSettings", "nonMeetingPairs": [{"a": "Player", "b": "Ghost"}]})", "no layer is named \"Player\""},
      {R"({"type": "Material"})", "the asset is a Material, not PhysicsSettings"},
  };
  for (auto& [text, line] : cases) {
    SCOPED_TRACE(text);
    Write("settings/physics.json", text);
    App app(Options());
    LogCapture log;
    std::string error;
    EXPECT_TRUE(app.LoadScene("scenes/good.scene.json", &error)) << error;
    EXPECT_TRUE(log.Contains(LogLevel::Error, line)) << "no log line with: " << line;
    app.RunFrames(3);
    EXPECT_NE(app.scene().Find("Crate"), nullptr);
  }
}

}  // namespace
}  // namespace engine
