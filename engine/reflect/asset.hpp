#pragma once
#include <memory>
#include <string>

#include "engine/reflect/fields.hpp"

namespace engine {

// A data asset loaded from content/ (catalogues, clips, sprites, curves...). Shared by every
// field that names it; Instantiate copies the pointer, never the asset.
class Asset : public Object {
 public:
  virtual const char* TypeName() const = 0;
  virtual void Describe(Fields&) {}
  // Called once its fields are loaded; a false return fails the load with `err`.
  virtual bool OnLoaded(std::string& /*err*/) { return true; }
  // The asset this one wraps, if any (a sprite's picture), so that a field of the wrapped kind
  // may name the wrapper's file: a material's texture given as "sprites/chip.png".
  virtual std::shared_ptr<Asset> Wrapped() const { return nullptr; }
  // The content path it came from ("" for inline or code-made assets).
  std::string path;
  std::string name;
};

#define JP_ASSET(T)                                          \
 public:                                                     \
  static constexpr const char* StaticTypeName = #T;          \
  const char* TypeName() const override { return #T; }

}  // namespace engine
