#pragma once
#include <memory>
#include <string>

#include "engine/render/sprite.hpp"

namespace engine {

// Sprites by name, for inline sprite tags and images that name their picture: registered from
// code, or read from content/sprites/<name>.png on first use. A miss is remembered (and logged
// once) so a label that names a missing sprite does not read the disk every frame. Names are
// names, not paths: one with a path separator or a leading dot is refused.
class UiSprites {
 public:
  static std::shared_ptr<Sprite> Find(const std::string& name, bool logMissing = true);
  static void Register(const std::string& name, std::shared_ptr<Sprite> sprite);
  // Forgets every sprite and miss (after the content folder changes).
  static void Clear();
};

// Checks a sprite's insets against its pixel size: each a number, none negative, left + right no
// wider and bottom + top no taller than the picture. False with `error` saying which is wrong.
bool CheckSpriteBorder(const Vec4& border, Vec2 pixelSize, std::string& error);
// Applies a picture's content data (sprites/<name>.json beside the PNG: {"border": [left,
// bottom, right, top]} in pixels). False with `error` set, and the sprite untouched, when the
// text is not such an object or the insets do not fit the picture.
bool ApplySpriteData(const std::string& jsonText, Sprite& sprite, std::string& error);

// PNG decoding (stb_image) into RGBA8 rows from the top. Null with `error` set on failure.
std::shared_ptr<Texture> LoadPngTexture(const std::string& fullPath, std::string& error);
// The same from bytes in memory (a picture inside another file); `label` names it in errors.
std::shared_ptr<Texture> DecodePngTexture(const unsigned char* bytes, std::size_t size, const std::string& label,
                                          std::string& error);
// The whole texture as one sprite named after the file.
std::shared_ptr<Sprite> LoadPngSprite(const std::string& fullPath, std::string& error);

}  // namespace engine
