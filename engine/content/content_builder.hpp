#pragma once
// Internal to engine/content: the load context shared by scene, template and asset files.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/fields.hpp"

namespace engine {

class Scene;
class SceneObject;
class Transform;
class Component;

namespace content {

// Reads and parses a JSON file; errors start with `display` (the path as the caller wrote it).
bool ReadJsonFile(const std::string& display, const std::string& fullPath, Json& out, std::string& err);
// Why `fullPath` cannot be read as a file: "no such file", "a folder, not a file", ...
std::string NotAFileReason(const std::string& fullPath);

// Loads for paths written inside content files: never absolute, never outside the folder.
SceneObject* TemplateFromContent(const std::string& path, std::string& err);
std::shared_ptr<Asset> AssetFromContent(const std::string& path, std::string& err);

// Deeper object trees are refused rather than risking the stack on a hostile file.
inline constexpr int kMaxObjectDepth = 128;

// Builds the objects of one file (or loads one asset file) and resolves its references.
// Every error is reported once, with the place it was found: file, object path, component,
// field and reason. The first error wins; later steps see failed() and stop.
class Builder : public LoadContext {
 public:
  enum class Kind { Scene, Template, Asset };
  Builder(Kind kind, std::string file, Scene* scene);

  // One object entry and its subtree under `parent` (null: a root); `index` is its place in
  // its list (-1: the only one). Null on failure.
  SceneObject* BuildObject(const Json& entry, Transform* parent, const std::string& parentPath, int depth,
                           int index = -1);
  // The members of `entry` (but the `reserved` ones, and with those of a "fields" block) into
  // the fields `describe` declares. Unknown members are an error.
  bool LoadMembers(const std::function<void(Fields&)>& describe, const Json& entry,
                   std::initializer_list<std::string_view> reserved);
  // Runs the deferred reference fixups, in the order they were registered.
  bool RunFixups();
  // Destroys every object this build created; they never woke, so no callback runs.
  void Rollback();

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Records `reason` at the current place (no-op once something failed).
  bool Fail(const std::string& reason);
  void SetTemplateRoot(SceneObject* root) { templateRoot_ = Ref<SceneObject>(root); }

  // LoadContext
  void Defer(std::function<bool(LoadContext&, std::string& err)> fixup) override;
  SceneObject* ResolvePath(const std::string& path, std::string& err) override;
  std::shared_ptr<Asset> LoadAsset(const std::string& path, std::string& err) override;
  std::shared_ptr<Asset> MakeInlineAsset(const Json& value, std::string& err) override;

  // The place an error is reported at.
  struct Where {
    Ref<SceneObject> object;
    std::string objectPath;  // while the object does not exist yet
    std::string component;   // "'Type'" or "[index]"
    std::string field;       // nested fields joined with '.'
  };
  Where& where() { return where_; }

 private:
  struct Fixup {
    Where where;
    std::function<bool(LoadContext&, std::string&)> fn;
  };
  bool ApplyObjectMembers(SceneObject& obj, const Json& entry);
  bool ApplyComponents(SceneObject& obj, const Json& list, bool matchExisting);
  bool ApplyOverrides(SceneObject& copy, const Json& overrides, int depth);
  bool BuildChildren(SceneObject& obj, const Json& list, int depth);
  bool CheckMembers(const Json& entry, std::initializer_list<std::string_view> allowed);
  SceneObject* FindInLoad(const std::string& path) const;

  Kind kind_;
  std::string file_;
  Scene* scene_;
  Ref<SceneObject> templateRoot_;
  std::vector<Ref<SceneObject>> roots_;
  std::vector<Fixup> fixups_;
  Where where_;
  std::string error_;
};

}  // namespace content
}  // namespace engine
