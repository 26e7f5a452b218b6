#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/texture.hpp"

namespace engine {

// Offset and scale of one texture property of a material, by its property name ("_MainTex").
struct TextureTransform {
  std::string property;
  Vec2 offset{0, 0};
  Vec2 scale{1, 1};
  void Describe(Fields& f) {
    f("property", property);
    f("offset", offset);
    f("scale", scale);
  }
};

// A simple surface: a colour, an optional main texture, optional emission, and per-property
// texture offsets and scales. Shared by every renderer that names it; a renderer that changes
// its material works on a copy of its own (MeshRenderer::material()).
class Material : public Asset {
  JP_ASSET(Material)
 public:
  static constexpr const char* kMainTexture = "_MainTex";

  Color color{1, 1, 1, 1};
  std::shared_ptr<Texture> mainTexture;
  std::vector<TextureTransform> textureTransforms;
  bool emission = false;
  Color emissionColor{0, 0, 0, 1};
  // Drawn after the opaque pass, blended by alpha.
  bool transparent = false;

  void SetTextureOffset(std::string_view property, const Vec2& offset);
  // (0, 0) for a property that was never given one.
  Vec2 GetTextureOffset(std::string_view property) const;
  void SetTextureScale(std::string_view property, const Vec2& scale);
  // (1, 1) for a property that was never given one.
  Vec2 GetTextureScale(std::string_view property) const;
  Vec2 mainTextureOffset() const { return GetTextureOffset(kMainTexture); }
  Vec2 mainTextureScale() const { return GetTextureScale(kMainTexture); }

  // An independent copy (textures stay shared: they are assets); not tied to a content file.
  std::shared_ptr<Material> Clone() const;

  void Describe(Fields& f) override {
    f("color", color);
    f("mainTexture", mainTexture);
    f("textureTransforms", textureTransforms);
    f("emission", emission);
    f("emissionColor", emissionColor);
    f("transparent", transparent);
  }

 private:
  const TextureTransform* Find(std::string_view property) const;
  TextureTransform& Slot(std::string_view property);
};

}  // namespace engine
