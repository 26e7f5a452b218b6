// The park's content files against the descriptions of the types they name: a typo in a field,
// a wrong kind of value or a missing station resource shows up here, not at the first start.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/reflect/json.hpp"
#include "game/core/factory_resource.hpp"
#include "game/core/machine_resource.hpp"
#include "game/core/settings.hpp"
#include "game/core/game_manager.hpp"
#include "park_fixture.hpp"

using namespace park;

namespace {

engine::Json ReadContent(const std::string& path) {
  std::ifstream in(engine::Resources::Resolve(path));
  std::stringstream text;
  text << in.rdbuf();
  engine::Json j = engine::Json::parse(text.str(), nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << path << " is not valid JSON";
  return j;
}

// Loads fields through the descriptions. References are checked for form only; inline assets
// are made through the type registry.
class CheckContext : public engine::LoadContext {
 public:
  int deferred = 0;
  void Defer(std::function<bool(LoadContext&, std::string&)>) override { deferred++; }
  engine::SceneObject* ResolvePath(const std::string& path, std::string& err) override {
    err = "not resolved here: " + path;
    return nullptr;
  }
  std::shared_ptr<engine::Asset> LoadAsset(const std::string& path, std::string& err) override {
    return MakeInlineAsset(ReadContent(path), err);
  }
  std::shared_ptr<engine::Asset> MakeInlineAsset(const engine::Json& value, std::string& err) override {
    if (!value.is_object() || !value.contains("type") || !value["type"].is_string()) {
      err = "an asset needs a \"type\"";
      return nullptr;
    }
    auto asset = engine::TypeRegistry::CreateAsset(value["type"].get<std::string>());
    if (!asset) {
      err = "unknown asset type " + value["type"].get<std::string>();
      return nullptr;
    }
    engine::Json fields = value;
    fields.erase("type");
    engine::FieldsLoader loader(fields, *this);
    asset->Describe(loader);
    if (!loader.Finish(err)) return nullptr;
    return asset;
  }
};

TEST(ContentTest, CatalogueMatchesItsDescriptionAndCoversEveryDefaultSlot) {
  CheckContext ctx;
  std::string err;
  auto asset = ctx.LoadAsset(GameResource::kPath, err);
  ASSERT_TRUE(asset) << err;
  auto catalogue = std::dynamic_pointer_cast<GameResource>(asset);
  ASSERT_TRUE(catalogue);
  const GameData& base = catalogue->gameDataBase;
  EXPECT_EQ(base.SlotCount(), 12);
  EXPECT_EQ(base.BotCount(), 4);
  EXPECT_GT(base.money.Value(), 0);
  for (const SlotData& s : base.slotDatas) {
    auto resource = catalogue->SlotResourceWithType(s.type);
    ASSERT_TRUE(resource) << "no resource for station type " << static_cast<int>(s.type);
    EXPECT_GE(resource->LevelCount(), 2);
    EXPECT_LT(s.level, resource->LevelCount());
    EXPECT_GT(s.cost.Round().Value(), 0) << "a slot's unlock price";
    const bool factory = s.type == SlotData::Type::ChipFactory || s.type == SlotData::Type::CardFactory;
    EXPECT_EQ(factory, std::dynamic_pointer_cast<FactoryResource>(resource) != nullptr);
  }
  for (const BotData& b : base.botDatas) EXPECT_TRUE(catalogue->BotResource(b.type)) << static_cast<int>(b.type);
  // Every level but the top one has a price for the next upgrade.
  for (const auto& r : catalogue->slotResources) {
    if (auto f = std::dynamic_pointer_cast<FactoryResource>(r)) {
      for (std::size_t l = 1; l + 1 < f->levelDatas.size(); ++l) EXPECT_GT(f->levelDatas[l].cost.Value(), 0);
    }
    if (auto m = std::dynamic_pointer_cast<MachineResource>(r)) {
      for (std::size_t l = 1; l < m->levelDatas.size(); ++l) {
        EXPECT_FALSE(m->levelDatas[l].ingredientDatas.empty());
        EXPECT_GT(m->levelDatas[l].bonus.Value(), 0);
        if (l + 1 < m->levelDatas.size()) {
          EXPECT_GT(m->levelDatas[l].cost.Value(), 0);
        }
      }
    }
  }
}

// The park scene goes through the real loader: every type, field, reference, template and asset
// it names must resolve, and the boot order must put the frame first.
TEST(ContentTest, ParkSceneLoadsAndStatesItsBootOrder) {
  const engine::Json scene = ReadContent("scenes/park.scene.json");
  const auto& order = scene["executionOrder"];
  for (auto& [type, value] : order.items()) EXPECT_TRUE(engine::TypeRegistry::HasComponent(type)) << type;
  EXPECT_LT(order["GameManager"].get<int>(), order["Game"].get<int>());
  EXPECT_LT(order["Game"].get<int>(), 0);
  engine::App app;
  std::string err;
  ASSERT_TRUE(app.LoadScene("scenes/park.scene.json", &err)) << err;
  auto* frame = app.scene().FindObjectOfType<GameManager>();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->managers.size(), 4u);
  for (auto& m : frame->managers) EXPECT_TRUE(m) << "a manager of the frame names no object";
}

struct DefaultParkTest : park_test::CoreTest {};

TEST_F(DefaultParkTest, FirstStartWithTheShippedCatalogueStoresItsRecord) {
  CheckContext ctx;
  std::string err;
  GameResource::SetInstance(std::dynamic_pointer_cast<GameResource>(ctx.LoadAsset(GameResource::kPath, err)));
  auto park = park_test::BuildPark(scene);
  EXPECT_EQ(park.game->gameData.SlotCount(), 12);
  EXPECT_EQ(Settings::GameData()->BotCount(), 4);
  EXPECT_EQ(park.game->gameData.slotDatas[0].cost.Value(), 50);
}

}  // namespace
