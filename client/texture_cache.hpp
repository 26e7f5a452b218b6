#pragma once
#include <memory>
#include <unordered_map>

#include "client/gl.hpp"
#include "engine/render/texture.hpp"

namespace client {

// GPU copies of the engine's textures, uploaded on first use and again when their pixels change
// (Texture::revision). Textures that died are released.
class TextureCache {
 public:
  // Null for a missing texture or one without pixels. Surfaces repeat their textures (offsets
  // scroll them); pictures on canvases and sprites clamp, so their edges never bleed.
  const GlTexture* Get(const std::shared_ptr<engine::Texture>& texture, bool repeat);
  // Drops the copies of textures nobody holds any more (once a frame is plenty).
  void Collect();
  std::size_t size() const { return entries_[0].size() + entries_[1].size(); }
  // A 1x1 white picture, for solid colours in the same shader as pictures.
  const GlTexture& White();

 private:
  struct Entry {
    std::weak_ptr<engine::Texture> owner;
    std::uint64_t revision = 0;
    std::unique_ptr<GlTexture> gl;
  };
  const GlTexture* Upload(Entry& e, const engine::Texture& t, bool repeat);
  std::unordered_map<const engine::Texture*, Entry> entries_[2];
  std::unique_ptr<GlTexture> white_;
};

}  // namespace client
