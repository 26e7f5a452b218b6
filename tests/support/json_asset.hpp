#pragma once
// Fills a described asset from JSON without the content loader: for assets whose fields are
// plain values (no scene references, no nested asset paths).
#include <string>

#include "engine/engine.hpp"
#include "engine/reflect/json.hpp"

namespace testing_support {

class PlainLoadContext : public engine::LoadContext {
 public:
  void Defer(std::function<bool(engine::LoadContext&, std::string& err)>) override {}
  engine::SceneObject* ResolvePath(const std::string&, std::string& err) override {
    err = "no scene here";
    return nullptr;
  }
  std::shared_ptr<engine::Asset> LoadAsset(const std::string&, std::string& err) override {
    err = "no asset loading here";
    return nullptr;
  }
  std::shared_ptr<engine::Asset> MakeInlineAsset(const engine::Json&, std::string& err) override {
    err = "no inline assets here";
    return nullptr;
  }
};

// Reads the asset's fields from `json` (its "type" member, if any, must name the asset's type)
// and runs its OnLoaded check.
inline bool LoadAssetFromJson(engine::Asset& asset, engine::Json json, std::string& err) {
  if (json.is_object() && json.contains("type")) {
    if (json["type"] != asset.TypeName()) {
      err = "type mismatch";
      return false;
    }
    json.erase("type");
  }
  PlainLoadContext ctx;
  if (!engine::detail::LoadDescribed([&](engine::Fields& f) { asset.Describe(f); }, json, ctx, err)) return false;
  return asset.OnLoaded(err);
}

}  // namespace testing_support
