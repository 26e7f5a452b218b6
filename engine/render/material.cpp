/*
 * Stores texture offsets and scales as a short list searched by property name, where reads fall
 * back to defaults and writes add the entry they need.
 */
#include "engine/render/material.hpp"

#include "engine/reflect/registry.hpp"

namespace engine {

JP_REGISTER_ASSET(Material);

const TextureTransform* Material::Find(std::string_view property) const {
  for (const auto& t : textureTransforms)
    if (t.property == property) return &t;
  return nullptr;
}

// The reference may dangle once another property is added, because the vector can reallocate, so
// use it at once.
TextureTransform& Material::Slot(std::string_view property) {
  for (auto& t : textureTransforms)
    if (t.property == property) return t;
  // Setting only an offset leaves the new entry's scale at (1, 1), and the reverse leaves the
  // offset at (0, 0).
  textureTransforms.push_back(TextureTransform{std::string(property)});
  return textureTransforms.back();
}

void Material::SetTextureOffset(std::string_view property, const Vec2& offset) { Slot(property).offset = offset; }

Vec2 Material::GetTextureOffset(std::string_view property) const {
  const auto* t = Find(property);
  return t ? t->offset : Vec2(0, 0);
}

void Material::SetTextureScale(std::string_view property, const Vec2& scale) { Slot(property).scale = scale; }

Vec2 Material::GetTextureScale(std::string_view property) const {
  const auto* t = Find(property);
  return t ? t->scale : Vec2(1, 1);
}

std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>(*this);
  // The member-wise copy brings the path along, so it is cleared to detach the clone from the
  // content file.
  copy->path.clear();
  return copy;
}

}  // namespace engine
