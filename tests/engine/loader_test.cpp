/*
 * Turns content files into live objects through the engine's loader and checks both outcomes: what
 * gets built from good files, and the message and absence of side effects for bad ones. The asset
 * and component types defined here are registered by name, so JSON can use them like the engine's
 * own. One fixture reads files from the source tree, the other writes its content to a temporary
 * folder. Both clear the shared Journal before a test, since tests judge waking, enabling and
 * destroying by its entries, and both hold a guard that restores process-wide settings afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/loader.hpp"
#include "engine/engine.hpp"
#include "engine/reflect/json.hpp"
#include "support/test_components.hpp"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

class LoaderTable : public Asset {
  JP_ASSET(LoaderTable)
 public:
  std::string title;
  std::vector<float> values;
  // Content must write this as "template:path"; a plain scene path such as "Park" is refused with
  // a message.
  Ref<SceneObject> prefab;
  // Left out of Describe(), so content cannot set it and only OnLoaded() turns it on.
  bool loaded = false;
  void Describe(Fields& f) override {
    f("title", title);
    f("values", values);
    f("prefab", prefab);
  }
  // Runs after the fields are filled, for file and inline assets alike. Returning false makes the
  // load fail with err as the reason, which the caller prefixes with the place: data/reject.json
  // gives "data/reject.json: title 'reject' is refused".
  bool OnLoaded(std::string& err) override {
    if (title == "reject") {
      err = "title 'reject' is refused";
      return false;
    }
    loaded = true;
    return true;
  }
};

// Made by the extension loader the tests register for ".note" files.
class LoaderNote : public Asset {
  JP_ASSET(LoaderNote)
 public:
  std::string text;
};

// A plain record, neither component nor asset: Describe() alone lets the loader read it as a list
// element. An error in one of its references names the list field, 'levels', not the member.
struct LoaderLevel {
  int cost = 0;
  Ref<SceneObject> where;
  void Describe(Fields& f) {
    f("cost", cost);
    f("where", where);
  }
};

class LoaderProbe : public Component {
  JP_COMPONENT(LoaderProbe)
 public:
  float price = 0;
  int kind = 0;
  std::shared_ptr<LoaderTable> table;
  std::shared_ptr<LoaderTable> inlineTable;
  // The same type as target; a "template:" prefix in the content makes it point into the template
  // store, a plain path at an object in the scene.
  Ref<SceneObject> spawn;
  Ref<SceneObject> target;
  Ref<Recorder> recorder;
  std::vector<LoaderLevel> levels;
  Event onHit;
  void Describe(Fields& f) override {
    f("price", price);
    // The name clashes with the "type" that selects the component, so content has to put this
    // value in the entry's "fields" block, and a dump writes it there too.
    f("type", kind);
    f("table", table);
    f("inlineTable", inlineTable);
    f("spawn", spawn);
    f("target", target);
    f("recorder", recorder);
    f("levels", levels);
    f("onHit", onHit);
  }
  // References are resolved before anything wakes.
  void OnWake() override { Journal().push_back("probe.wake:" + std::string(target ? target->name : "-")); }
  // Lets the reload test show that a reload is not treated as quitting.
  void OnQuit() override { Journal().push_back("probe.quit"); }
};

// The Recorder behaviour under another type name, as with LateRecorder below, because execution
// order is set per type name.
class EarlyRecorder : public Recorder {
  JP_COMPONENT(EarlyRecorder)
};
class LateRecorder : public Recorder {
  JP_COMPONENT(LateRecorder)
};

JP_REGISTER_ASSET(LoaderTable);
JP_REGISTER_ASSET(LoaderNote);
JP_REGISTER_COMPONENT(LoaderProbe);
JP_REGISTER_COMPONENT(EarlyRecorder);
JP_REGISTER_COMPONENT(LateRecorder);

// From the source tree's absolute path: __FILE__ is relative when ccache rewrites paths under its
// base folder, and the tests run from the source tree, not the build folder.
std::filesystem::path FixtureDir() {
  // parent_path() drops the last component, so JP_CONTENT_DIR must not end in a slash:
  // "/src/content" gives "/src", but "/src/content/" gives "/src/content".
  return std::filesystem::path(JP_CONTENT_DIR).parent_path() / "tests" / "engine" / "fixtures" / "loader";
}

// The content folder and execution orders are process-wide: every test leaves them as found.
struct GlobalsGuard {
  // Read when the guard is built, so the guard has to exist before an App switches the content
  // folder.
  std::string contentDir = Resources::ContentDir();
  std::vector<std::pair<std::string, int>> orders;
  GlobalsGuard() {
    // "Recorder" stays first: tests read its saved order as orders[0].
    for (const char* t : {"Recorder", "LoaderProbe", "EarlyRecorder", "LateRecorder"})
      orders.push_back({t, TypeRegistry::ExecutionOrder(t)});
  }
  ~GlobalsGuard() {
    // Cached assets and templates are looked up by path, and the next test may have other content
    // under the same path.
    Resources::ClearCache();
    Resources::SetContentDir(contentDir);
    for (auto& [t, o] : orders) TypeRegistry::SetExecutionOrder(t, o);
  }
};

AppOptions WithContent(const std::filesystem::path& dir) {
  AppOptions o;
  o.contentDir = dir.string();
  return o;
}

bool Has(const std::string& entry) {
  return std::find(Journal().begin(), Journal().end(), entry) != Journal().end();
}

// The order of the members matters: guard saves the settings before app changes the content folder
// and, being destroyed last, restores them after app is gone. scene is a reference into app.
struct FixtureTest : ::testing::Test {
  GlobalsGuard guard;
  App app{WithContent(FixtureDir())};
  Scene& scene = app.scene();
  void SetUp() override { Journal().clear(); }
};

TEST_F(FixtureTest, BuildsComponentsReferencesAssetsAndTemplateInstances) {
  std::string err;
  ASSERT_TRUE(app.LoadScene("scenes/park.scene.json", &err)) << err;

  SceneObject* park = scene.FindByPath("Park");
  ASSERT_NE(park, nullptr);
  EXPECT_EQ(park->tag, "Ground");
  EXPECT_EQ(park->layer, 2);
  auto* probe = park->GetComponent<LoaderProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_FLOAT_EQ(probe->price, 12.5f);
  EXPECT_EQ(probe->kind, 3);  // a field named "type", given in the "fields" block
  EXPECT_EQ(probe->ExecutionOrder(), 10);

  SceneObject* button = scene.FindByPath("Park/Button");
  SceneObject* lamp = scene.FindByPath("Park/Lamp");
  ASSERT_TRUE(button && lamp);
  EXPECT_EQ(probe->target.Get(), button);
  EXPECT_EQ(probe->recorder.Get(), button->GetComponent<Recorder>());
  ASSERT_EQ(probe->levels.size(), 1u);
  EXPECT_EQ(probe->levels[0].cost, 5);
  EXPECT_EQ(probe->levels[0].where.Get(), lamp);
  EXPECT_TRUE(Has("probe.wake:Button"));

  // Poses are local to the parent: Park stands at (1,0,0) turned 90 degrees about Y.
  Vec3 bp = button->transform().position();
  EXPECT_NEAR(bp.x, 1, 1e-5);
  EXPECT_NEAR(bp.y, 1, 1e-5);
  SceneObject* pad = scene.FindByPath("Park/Pad1");
  ASSERT_NE(pad, nullptr);
  Vec3 pp = pad->transform().position();
  EXPECT_NEAR(pp.x, 1, 1e-4);
  // The quarter turn about Y carries the local X axis to -Z, so an offset of 5 along Park's X ends
  // at z = 0 - 5 while x keeps Park's own 1.
  EXPECT_NEAR(pp.z, -5, 1e-4);

  // Assets: the file asset is the shared cached one, the inline one is its own.
  ASSERT_TRUE(probe->table && probe->inlineTable);
  // Comparing the pointers shows that the field and a later Load() share one object.
  EXPECT_EQ(probe->table, Resources::Load<LoaderTable>("data/prices.json"));
  EXPECT_EQ(probe->table->values, (std::vector<float>{1, 2.5f, 4}));
  EXPECT_TRUE(probe->table->loaded);
  EXPECT_EQ(probe->inlineTable->title, "Inline");
  EXPECT_TRUE(probe->inlineTable->loaded);
  // An inline asset has no file behind it. The dump test relies on the same difference: a file
  // asset is written as its path, an inline one in full.
  EXPECT_TRUE(probe->inlineTable->path.empty());

  // template: references name the root in the store, which never wakes.
  SceneObject* coin = Resources::LoadTemplate("templates/coin.json");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(probe->spawn.Get(), coin);
  EXPECT_EQ(probe->table->prefab.Get(), coin);
  EXPECT_EQ(coin->scene(), &Resources::TemplateStore());
  // Has to be checked before the Instantiate() call, whose copy writes the same entry.
  EXPECT_FALSE(Has("coin.wake"));
  SceneObject* spawned = scene.Instantiate(*probe->spawn, Vec3(0), QuatIdentity());
  EXPECT_EQ(spawned->name, "Coin(Clone)");
  EXPECT_TRUE(Has("coin.wake"));

  // The instance: listed fields override the template's, the rest stay; inner refs follow the copy.
  EXPECT_EQ(pad->tag, "Pad");
  auto* padRec = pad->GetComponent<Recorder>();
  ASSERT_NE(padRec, nullptr);
  // Listing a component the template already has changes that component instead of adding a
  // second.
  EXPECT_EQ(pad->GetComponents<Recorder>().size(), 1u);
  EXPECT_EQ(padRec->label, "pad1");
  EXPECT_EQ(padRec->numbers, (std::vector<int>{1, 2}));
  // The template's reference to its own root now points at the copy's root; a plain field copy
  // would still name the object in the store.
  EXPECT_EQ(padRec->other.Get(), pad);
  SceneObject* body = scene.FindByPath("Park/Pad1/Body");
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->activeSelf());
  auto* bodyRec = body->GetComponent<Recorder>();
  EXPECT_EQ(padRec->peer.Get(), bodyRec);
  EXPECT_EQ(bodyRec->numbers, (std::vector<int>{7, 8}));
  EXPECT_EQ(bodyRec->label, "body");
  EXPECT_EQ(bodyRec->other.Get(), pad);
  ASSERT_NE(pad->GetComponent<LoaderProbe>(), nullptr);
  EXPECT_FLOAT_EQ(pad->GetComponent<LoaderProbe>()->price, 3);
  EXPECT_NE(scene.FindByPath("Park/Pad1/Extra"), nullptr);
  EXPECT_EQ(button->GetComponent<Recorder>()->peer.Get(), padRec);
  EXPECT_TRUE(Has("pad1.wake"));
  EXPECT_FALSE(Has("pad.wake"));   // the template root in the store
  EXPECT_FALSE(Has("body.wake"));  // the copy's body was switched off
  EXPECT_EQ(Resources::LoadTemplate("templates/pad.json"), Resources::LoadTemplate("templates/pad.json"));

  // Disabled in content: woken, not enabled.
  EXPECT_TRUE(Has("lamp.wake"));
  EXPECT_FALSE(Has("lamp.enabled"));

  // The event list calls the wired actions with their constant arguments.
  auto* buttonRec = button->GetComponent<Recorder>();
  int before = buttonRec->frames;
  // No frame runs between the two readings, so the 5 comes from the event's argument alone and not
  // from Recorder's own frame counting.
  probe->onHit.Invoke();
  EXPECT_EQ(buttonRec->frames, before + 5);
  EXPECT_FALSE(lamp->activeSelf());
}

// The early type comes first and the late one last; components of equal order follow the scene.
// Each is enabled right after its own wake, before the next one wakes, and start comes with the
// first frame.
TEST_F(FixtureTest, WakesInExecutionOrderFromTheFileThenSceneOrder) {
  std::string err;
  ASSERT_TRUE(app.LoadScene("scenes/order.scene.json", &err)) << err;
  EXPECT_EQ(Journal(), (std::vector<std::string>{"b-early.wake", "b-early.enabled", "e-early.wake", "e-early.enabled",
                                                 "a.wake", "a.enabled", "c.wake", "c.enabled", "coin.wake",
                                                 "coin.enabled", "a-late.wake", "a-late.enabled"}));
  app.Frame();
  EXPECT_EQ(Journal().back(), "a-late.start");
}

// Never returns by itself: it ends when its owner is destroyed. It keeps a reference to the
// counter, which must therefore outlive the last frame run.
Routine CountFrames(int& frames) {
  for (;;) {
    ++frames;
    co_await NextFrame();
  }
}

// Keeper survives the reload, World is destroyed and built again from the file; a routine on each
// shows whether pending work goes along.
TEST_F(FixtureTest, ReloadKeepsSurvivorsAndRebuildsTheRest) {
  ASSERT_TRUE(app.LoadScene("scenes/reload.scene.json"));
  app.RunFrames(2);
  // A Ref turns false once its object is destroyed, so it can still be tested after the reload,
  // where a raw pointer would dangle.
  Ref<SceneObject> keeper(scene.Find("Keeper"));
  Ref<SceneObject> world(scene.Find("World"));
  Ref<Recorder> keeperRec(keeper->GetComponent<Recorder>());
  ASSERT_TRUE(keeper && world);
  // The survivor's routine and its timed destroy outlive the reload; the world's routine ends
  // with the world.
  int keeperCounted = 0, worldCounted = 0;
  keeperRec->StartRoutine(CountFrames(keeperCounted));
  world->GetComponent<Recorder>()->StartRoutine(CountFrames(worldCounted));
  scene.Destroy(keeper.Get(), 0.5);
  Journal().clear();

  // This merely asks for the reload; the next frame carries it out, and the Journal then holds its
  // whole trace.
  app.RequestReload();
  app.Frame();
  // The old world is disabled and destroyed before anything new wakes.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"world.disabled", "world.destroyed", "keep.wake", "keep.enabled",
                                                 "probe.wake:-", "world.wake", "world.enabled", "probe.wake:-"}));
  EXPECT_FALSE(Has("probe.quit"));
  EXPECT_TRUE(keeper);  // the survivor itself, untouched
  EXPECT_TRUE(keeperRec);
  EXPECT_FALSE(world);
  SceneObject* rebuilt = scene.Find("World");
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt->GetComponent<Recorder>()->HasWoken(), false);
  int frames = keeperRec->frames;
  const int counted = keeperCounted, worldBefore = worldCounted;
  app.Frame();
  // Exactly one more: the survivor is updated once per frame, not twice.
  EXPECT_EQ(keeperRec->frames, frames + 1);
  EXPECT_EQ(keeperCounted, counted + 1);
  EXPECT_EQ(worldCounted, worldBefore);
  // At 60 frames a second 30 frames are exactly 0.5 s; the two single frames above take the total
  // to 32, about 0.53 s.
  app.RunFrames(30);  // past the half second
  EXPECT_FALSE(keeper);
}

// A dump has to be valid loader input: the result is loaded into a second scene and dumped again,
// and the two dumps must match.
TEST_F(FixtureTest, DumpWritesTheEntryFormatAndLoadsBackTheSame) {
  ASSERT_TRUE(app.LoadScene("scenes/park.scene.json"));
  SceneObject* park = scene.FindByPath("Park");
  Json dump = DumpObject(*park);
  const Json& probe = dump["components"][0];
  EXPECT_EQ(probe["type"], "LoaderProbe");
  EXPECT_EQ(probe["enabled"], true);
  EXPECT_EQ(probe["fields"], (Json{{"type", 3}}));
  EXPECT_EQ(probe["target"], "Park/Button");
  // Names the component type too, as the path alone identifies just the object.
  EXPECT_EQ(probe["recorder"], (Json{{"path", "Park/Button"}, {"component", "Recorder"}}));
  EXPECT_EQ(probe["spawn"], "template:templates/coin.json");
  EXPECT_EQ(probe["table"], "data/prices.json");
  EXPECT_EQ(probe["inlineTable"]["type"], "LoaderTable");
  EXPECT_EQ(probe["inlineTable"]["title"], "Inline");
  EXPECT_EQ(probe["onHit"][1], (Json{{"target", "Park/Lamp"}, {"action", "SetActive"}, {"arg", false}}));
  EXPECT_EQ(dump["children"][2]["name"], "Pad1");
  EXPECT_EQ(dump["children"][2]["children"][0]["active"], false);

  Scene other(true);
  std::string err;
  // The dump's paths start at Park, so they resolve here because Park is again a root object.
  ASSERT_TRUE(LoadSceneJson(other, Json{{"objects", Json::array({dump})}}, "dump", err)) << err;
  EXPECT_EQ(DumpObject(*other.FindByPath("Park")), dump);
}

TEST_F(FixtureTest, AssetsAreCachedByPathAndNamedAfterTheirFile) {
  std::string err;
  auto table = Resources::Load<LoaderTable>("data/prices.json", &err);
  ASSERT_TRUE(table) << err;
  EXPECT_EQ(table->path, "data/prices.json");
  EXPECT_EQ(table->name, "prices");
  EXPECT_EQ(table->title, "Prices");
  // The path is normalised before the cache lookup: "." and "data/.." fall away, leaving
  // data/prices.json.
  EXPECT_EQ(Resources::Load<LoaderTable>("./data/../data/prices.json"), table);
  // The program may use absolute paths; content may not (see the bad-content table).
  EXPECT_EQ(Resources::Load<LoaderTable>((FixtureDir() / "data/prices.json").string()).get() != nullptr, true);
  // The file is fine and already cached; asking for it as another type gives null and a message
  // instead of a wrongly cast pointer.
  EXPECT_EQ(Resources::Load<LoaderNote>("data/prices.json", &err), nullptr);
  EXPECT_EQ(err, "data/prices.json: the asset is a LoaderTable, not of the requested type");
}

// ---- content written to a temporary folder -------------------------------------------------

struct TempContentTest : ::testing::Test {
  GlobalsGuard guard;
  // Process id and test name keep tests that run at the same time out of each other's folders.
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("jp_loader_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // One level below root, so "../secret.json" names a file that exists. Loading it must then fail
  // because of the path check and not for lack of a file.
  std::filesystem::path content = root / "content";
  void Write(const std::string& rel, const std::string& text) {
    std::filesystem::path p = content / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // Writes a usable template, a note and several files with a fault of their own, around which the
  // tests build their scenes. It runs before a test makes its App.
  TempContentTest() {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(content);
    std::ofstream(root / "secret.json") << R"({"type": "LoaderTable", "title": "outside"})";
    Write("templates/ok.json", R"({"name": "Ok", "components": [{"type": "Recorder", "label": "ok"}], "children": [{"name": "Inner"}]})");
    Write("templates/broken.json", R"({"name": "Broken", "components": [{"type": "Recorder", "label": 5}]})");
    // An object of the template is an instance of the same template, so building it would never
    // end without a check.
    Write("templates/loop.json", R"({"name": "Loop", "children": [{"template": "templates/loop.json"}]})");
    Write("data/bad_table.json", R"({"type": "LoaderTable", "values": ["x"]})");
    Write("data/reject.json", R"({"type": "LoaderTable", "title": "reject"})");
    // Nine characters, the last a space, so the expected error is at column 10.
    Write("data/notjson.json", "{\"type\": ");
    Write("data/notype.json", R"({"title": "x"})");
    Write("data/unknown.json", R"({"type": "Nope"})");
    Write("data/scene_ref.json", R"({"type": "LoaderTable", "prefab": "Park"})");
    Write("notes/hello.note", "hi there");
    Write("sounds/x.xyz", "?");
  }
  ~TempContentTest() override {
    std::error_code ec;
    // A destructor is noexcept, so a throwing remove_all() would end the whole test program.
    std::filesystem::remove_all(root, ec);
  }
  void SetUp() override { Journal().clear(); }
};

// message is compared whole. Objects are named by their path from the scene root, as 'Park/Pad1';
// an entry whose name cannot be used appears by its index, so the second root object with the name
// 7 is '[1]', and an entry without a name is 'Object'. List elements carry an index as well:
// numbers [1, "2"] fails at [1].
struct BadCase {
  const char* what;
  const char* scene;
  const char* message;
};

// Every file here is wrong in one way; each gives one message naming the place and the reason.
const BadCase kBadScenes[] = {
    {"not JSON", R"({"objects": [)",
     "scenes/bad.json: not valid JSON: parse error at line 1, column 14: syntax error while parsing value - "
     "unexpected end of input; expected '[', '{', or a literal"},
    {"not an object", "[]", "scenes/bad.json: expected an object with \"objects\", got array"},
    {"unknown top-level member", R"({"object": []})",
     "scenes/bad.json: unknown member 'object' (a scene has \"executionOrder\" and \"objects\")"},
    {"objects not a list", R"({"objects": {}})", "scenes/bad.json: 'objects': expected an array of objects, got object"},
    {"execution order of an unknown type", R"({"executionOrder": {"Nope": 1}, "objects": []})",
     "scenes/bad.json: executionOrder: unknown component type 'Nope'"},
    {"execution order not a number", R"({"executionOrder": {"Recorder": "first"}})",
     "scenes/bad.json: executionOrder: 'Recorder': expected an integer, got string"},
    {"unknown component type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
     "scenes/bad.json: object 'A', component 'Nope': unknown component type"},
    {"component without a type", R"({"objects": [{"name": "A", "components": [5]}]})",
     "scenes/bad.json: object 'A', component [0]: expected an object with a \"type\" member naming the component type"},
    {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "lable": "x"}]}]})",
     "scenes/bad.json: object 'A', component 'Recorder', field 'lable': unknown field"},
    {"wrong value type",
     R"({"objects": [{"name": "Park", "children": [{"name": "Pad1", "components": [{"type": "LoaderProbe", "price": "cheap"}]}]}]})",
     "scenes/bad.json: object 'Park/Pad1', component 'LoaderProbe', field 'price': expected a number, got string"},
    {"wrong value in a list", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "numbers": [1, "2"]}]}]})",
     "scenes/bad.json: object 'A', component 'Recorder', field 'numbers': [1]: expected an integer, got string"},
    {"unknown object member", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
     "scenes/bad.json: object 'A', field 'positon': unknown field"},
    {"bad position", R"({"objects": [{"name": "A", "position": [0, 0]}]})",
     "scenes/bad.json: object 'A', field 'position': expected an array of 3 numbers"},
    {"name not a string", R"({"objects": [{"name": "A"}, {"name": 7}]})",
     "scenes/bad.json: object '[1]', field 'name': expected a string, got number"},
    {"child not an object", R"({"objects": [{"name": "P", "children": [{"name": "A"}, 3]}]})",
     "scenes/bad.json: object 'P/[1]': expected an object entry, got number"},
    {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "other": "A/Missing"}]}]})",
     "scenes/bad.json: object 'A', component 'Recorder', field 'other': no object 'A/Missing' in the scene"},
    {"reference to an object without the component",
     R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "peer": "B"}]}, {"name": "B"}]})",
     "scenes/bad.json: object 'A', component 'Recorder', field 'peer': 'B' has no component of the field's type"},
    {"dangling reference in a record",
     R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "levels": [{"where": "Nowhere"}]}]}]})",
     "scenes/bad.json: object 'A', component 'LoaderProbe', field 'levels': no object 'Nowhere' in the scene"},
    {"unknown action in an event",
     R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "onHit": [{"target": "A", "action": "Fly"}]}]}]})",
     "scenes/bad.json: object 'A', component 'LoaderProbe', field 'onHit': call [0]: 'A' has no action 'Fly'"},
    {"missing template", R"({"objects": [{"template": "templates/nope.json", "name": "Pad1"}]})",
     "scenes/bad.json: object 'Pad1', field 'template': templates/nope.json: no such file"},
    {"missing template in a reference",
     R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "spawn": "template:templates/nope.json"}]}]})",
     "scenes/bad.json: object 'A', component 'LoaderProbe', field 'spawn': templates/nope.json: no such file"},
    {"broken template", R"({"objects": [{"template": "templates/broken.json", "name": "Pad1"}]})",
     "scenes/bad.json: object 'Pad1', field 'template': templates/broken.json: object 'Broken', component 'Recorder', "
     "field 'label': expected a string, got number"},
    {"template that contains itself", R"({"objects": [{"template": "templates/loop.json"}]})",
     "scenes/bad.json: object 'Object', field 'template': templates/loop.json: object 'Loop/Object', field 'template': "
     "templates/loop.json: the template contains itself"},
    {"override of a missing descendant",
     R"({"objects": [{"template": "templates/ok.json", "name": "P", "overrides": {"Nope": {"active": false}}}]})",
     "scenes/bad.json: object 'P', field 'overrides': no object 'Nope' in the template"},
    {"bad override member",
     R"({"objects": [{"template": "templates/ok.json", "name": "P", "overrides": {"Inner": {"name": "X"}}}]})",
     "scenes/bad.json: object 'P/Inner', field 'name': unknown field"},
    {"overrides without a template", R"({"objects": [{"name": "A", "overrides": {}}]})",
     "scenes/bad.json: object 'A', field 'overrides': only an entry with a \"template\" has overrides"},
    {"asset path escaping the content folder",
     R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "table": "../secret.json"}]}]})",
     "scenes/bad.json: object 'A', component 'LoaderProbe', field 'table': path '../secret.json' leaves the content folder"},
    {"asset path escaping through a folder",
     R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "table": "data/../../secret.json"}]}]})",
     "scenes/bad.json: object 'A', component 'LoaderProbe', field 'table': path 'data/../../secret.json' leaves the "
     "content folder"},
    {"template path escaping the content folder", R"({"objects": [{"template": "../secret.json", "name": "A"}]})",
     "scenes/bad.json: object 'A', field 'template': path '../secret.json' leaves the content folder"},
    {"absolute path in content",
     R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "table": "/etc/hostname"}]}]})",
     "scenes/bad.json: object 'A', component 'LoaderProbe', field 'table': absolute path '/etc/hostname' is not "
     "allowed in content"},
    {"missing asset", R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "table": "data/none.json"}]}]})",
     "scenes/bad.json: object 'A', component 'LoaderProbe', field 'table': data/none.json: no such file"},
    {"bad asset file",
     R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "table": "data/bad_table.json"}]}]})",
     "scenes/bad.json: object 'A', component 'LoaderProbe', field 'table': data/bad_table.json: field 'values': [0]: "
     "expected a number, got string"},
    {"asset refusing its values",
     R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "table": "data/reject.json"}]}]})",
     "scenes/bad.json: object 'A', component 'LoaderProbe', field 'table': data/reject.json: title 'reject' is refused"},
    {"inline asset of an unknown type",
     R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "inlineTable": {"type": "Nope"}}]}]})",
     "scenes/bad.json: object 'A', component 'LoaderProbe', field 'inlineTable': unknown asset type 'Nope'"},
    {"inline asset with an unknown field",
     R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "inlineTable": {"type": "LoaderTable", "titel": "x"}}]}]})",
     "scenes/bad.json: object 'A', component 'LoaderProbe', field 'inlineTable.titel': unknown field"},
    {"field given twice",
     R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "price": 1, "fields": {"price": 2}}]}]})",
     "scenes/bad.json: object 'A', component 'LoaderProbe', field 'price': given twice (directly and in \"fields\")"},
};

// Calls LoadSceneFile() on a scene that already has an object, where a failed load must change
// nothing: no object added or lost, nothing woken, the building state ended and the execution
// order as before. One App serves the whole table, so damage from one case could also show in the
// next.
TEST_F(TempContentTest, BadScenesFailWithOneMessageAndLeaveTheSceneAsItWas) {
  App app(WithContent(content));
  Scene& scene = app.scene();
  scene.CreateObject("Existing")->AddComponent<Recorder>()->label = "existing";
  // Lets the object wake now; its entries are then cleared, and an entry found later must come
  // from a load.
  app.Frame();
  Journal().clear();
  const std::size_t objects = scene.ObjectCount();
  for (const BadCase& c : kBadScenes) {
    SCOPED_TRACE(c.what);
    Write("scenes/bad.json", c.scene);
    std::string err;
    EXPECT_FALSE(LoadSceneFile(scene, "scenes/bad.json", err));
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(scene.ObjectCount(), objects);
    EXPECT_EQ(scene.Find("A", true), nullptr);
    EXPECT_TRUE(Journal().empty()) << Journal().front();
    EXPECT_FALSE(scene.building());
    // Cases with an "executionOrder" block might leave a changed order behind; the guard holds the
    // value from before the App.
    EXPECT_EQ(TypeRegistry::ExecutionOrder("Recorder"), guard.orders[0].second);
  }
}

// The file sets an execution order, an object with a child and a template copy before the faulty
// reference in its last entry; all of it has to be taken back.
TEST_F(TempContentTest, FailureLateInTheFileUndoesEverythingBuiltBefore) {
  App app(WithContent(content));
  Write("scenes/late.json", R"({"executionOrder": {"Recorder": 7}, "objects": [
      {"name": "First", "components": [{"type": "Recorder", "label": "first"}], "children": [{"name": "Kid"}]},
      {"template": "templates/ok.json", "name": "Copy"},
      {"name": "Last", "components": [{"type": "Recorder", "other": "Nowhere"}]}]})");
  std::string err;
  EXPECT_FALSE(app.LoadScene("scenes/late.json", &err));
  EXPECT_EQ(err, "scenes/late.json: object 'Last', component 'Recorder', field 'other': no object 'Nowhere' in the scene");
  EXPECT_EQ(app.scene().ObjectCount(), 0u);
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(TypeRegistry::ExecutionOrder("Recorder"), guard.orders[0].second);
  app.RunFrames(2);  // the destroyed objects are freed with the frame
  EXPECT_TRUE(Journal().empty());
  // The template it loaded is whole and stays cached.
  EXPECT_NE(Resources::LoadTemplate("templates/ok.json"), nullptr);
}

TEST_F(TempContentTest, DeepNestingIsRefusedWithoutCrashing) {
  App app(WithContent(content));
  // Each level adds two JSON levels, an object and its children array: 200 times 2 plus the outer
  // object and list is 402, below the parser's 512. With 200 objects inside one another, the
  // scene's own limit of 128 is what stops the load.
  std::string text = R"({"objects": [)";
  // Within what JSON text may nest, past what a scene's objects may.
  for (int i = 0; i < 200; ++i) text += R"({"name": "n", "children": [)";
  for (int i = 0; i < 200; ++i) text += "]}";
  text += "]}";
  Write("scenes/deep.json", text);
  std::string err;
  EXPECT_FALSE(app.LoadScene("scenes/deep.json", &err));
  EXPECT_NE(err.find("objects are nested more than 128 levels deep"), std::string::npos) << err;
  EXPECT_EQ(app.scene().ObjectCount(), 0u);
}

TEST_F(TempContentTest, AssetFilesReportTheirFaults) {
  App app(WithContent(content));
  // A folder with a file's name exists, so an existence test alone would let it through.
  std::filesystem::create_directories(content / "data/folder.json");
  const std::pair<const char*, const char*> cases[] = {
      {"data/notjson.json",
       "data/notjson.json: not valid JSON: parse error at line 1, column 10: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal"},
      {"data/notype.json", "data/notype.json: expected an object with a \"type\" member naming the asset type"},
      {"data/unknown.json", "data/unknown.json: unknown asset type 'Nope'"},
      {"data/scene_ref.json",
       "data/scene_ref.json: field 'prefab': an asset can only refer to templates (\"template:path\"), not to 'Park'"},
      {"data/none.json", "data/none.json: no such file"},
      {"data/folder.json", "data/folder.json: a folder, not a file"},
      {"sounds/x.xyz", "sounds/x.xyz: no loader for '.xyz' files"},
      {"../secret.json", "path '../secret.json' leaves the content folder"},
  };
  for (auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    std::string err;
    EXPECT_EQ(Resources::LoadAsset(path, &err), nullptr);
    EXPECT_EQ(err, message);
  }
}

TEST_F(TempContentTest, ExtensionLoadersBuildNonJsonAssets) {
  App app(WithContent(content));
  int calls = 0;
  // Registered in upper case and without the dot, yet used for ".note" files. The loader gets a
  // path it can open and fills just the text; name and path are set by Resources afterwards.
  Resources::RegisterExtensionLoader("NOTE", [&calls](const std::string& full, std::string& err) -> std::shared_ptr<Asset> {
    calls++;
    std::ifstream in(full);
    if (!in) {
      err = "unreadable";
      return nullptr;
    }
    auto note = std::make_shared<LoaderNote>();
    std::getline(in, note->text);
    return note;
  });
  std::string err;
  auto note = Resources::Load<LoaderNote>("notes/hello.note", &err);
  ASSERT_TRUE(note) << err;
  EXPECT_EQ(note->text, "hi there");
  EXPECT_EQ(note->name, "hello");
  EXPECT_EQ(note->path, "notes/hello.note");
  EXPECT_EQ(Resources::Load<LoaderNote>("notes/hello.note"), note);
  EXPECT_EQ(calls, 1);
  // A missing file is reported without asking the loader, so calls does not change here either.
  EXPECT_EQ(Resources::LoadAsset("notes/missing.note", &err), nullptr);
  EXPECT_EQ(err, "notes/missing.note: no such file");
  EXPECT_EQ(calls, 1);
}

// References between templates may form a circle because they merely point at the other root; a
// template placed inside itself, as in templates/loop.json, is refused.
TEST_F(TempContentTest, TemplatesMayNameEachOtherAndAFailedOneTakesItsDependantsAlong) {
  App app(WithContent(content));
  Write("templates/a.json", R"({"name": "A", "components": [{"type": "LoaderProbe", "spawn": "template:templates/b.json"}],
      "children": [{"template": "templates/ok.json", "name": "Nested"}]})");
  Write("templates/b.json", R"({"name": "B", "components": [{"type": "LoaderProbe", "spawn": "template:templates/a.json"}]})");
  std::string err;
  SceneObject* a = Resources::LoadTemplate("templates/a.json", &err);
  ASSERT_NE(a, nullptr) << err;
  SceneObject* b = Resources::LoadTemplate("templates/b.json");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetComponent<LoaderProbe>()->spawn.Get(), b);
  EXPECT_EQ(b->GetComponent<LoaderProbe>()->spawn.Get(), a);
  EXPECT_NE(a->transform().Find("Nested/Inner"), nullptr);
  EXPECT_EQ(Resources::TemplatePathOf(a), "templates/a.json");

  // C hands itself to D while resolving, then fails: D must not stay cached pointing at nothing.
  Write("templates/c.json", R"({"name": "C", "components": [
      {"type": "LoaderProbe", "spawn": "template:templates/d.json"}, {"type": "Recorder", "other": "Nowhere"}]})");
  Write("templates/d.json", R"({"name": "D", "components": [{"type": "LoaderProbe", "spawn": "template:templates/c.json"}]})");
  // Taken after a, b and ok are stored, so that a leftover of c or d would raise the number.
  const std::size_t stored = Resources::TemplateStore().ObjectCount();
  // c starts loading and pulls in d, whose reference leads back to the unfinished c. When c then
  // fails on 'Nowhere', d has to be dropped with it.
  EXPECT_EQ(Resources::LoadTemplate("templates/c.json", &err), nullptr);
  EXPECT_EQ(err, "templates/c.json: object 'C', component 'Recorder', field 'other': no object 'Nowhere' in the template "
                 "(paths start below the template root; \".\" is the root)");
  EXPECT_EQ(Resources::TemplateStore().ObjectCount(), stored);
  // d is loaded afresh, which tries c again; the message therefore passes on c's failure.
  EXPECT_EQ(Resources::LoadTemplate("templates/d.json", &err), nullptr);
  EXPECT_EQ(err.rfind("templates/d.json: object 'D', component 'LoaderProbe', field 'spawn': templates/c.json: ", 0), 0u)
      << err;
}

TEST_F(TempContentTest, ProgramMayLoadScenesByAbsolutePath) {
  App app(WithContent(content));
  // The entry has no name, so the object takes the template's, "Ok". Its template path is still
  // looked up in the content folder although the scene is opened by absolute path.
  Write("scenes/abs.json", R"({"objects": [{"template": "templates/ok.json"}]})");
  std::string err;
  ASSERT_TRUE(app.LoadScene((content / "scenes/abs.json").string(), &err)) << err;
  SceneObject* ok = app.scene().Find("Ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_NE(ok->transform().Find("Inner"), nullptr);
  // The stored template stays silent: only the copy in the scene writes entries.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"ok.wake", "ok.enabled"}));
}

}  // namespace
