/*
 * Keeps GPU copies by texture address and wrap mode, so a texture used both repeated and clamped
 * is uploaded twice. Get uploads again when the revision differs. Collect erases entries whose
 * owner has died, and pointers Get returned for them end there.
 */
#include "client/texture_cache.hpp"

namespace client {

const GlTexture* TextureCache::Upload(Entry& e, const engine::Texture& t, bool repeat) {
  // Four bytes a pixel, multiplied as size_t so large sides do not overflow int.
  const std::size_t need = static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4;
  if (t.width <= 0 || t.height <= 0 || t.pixels.size() < need) return nullptr;
  if (!e.gl) e.gl = std::make_unique<GlTexture>();
  // Mipmaps keep textures on distant floors calm.
  e.gl->Upload(t.width, t.height, t.pixels.data(), true, repeat, repeat);
  e.revision = t.revision;
  return e.gl.get();
}

const GlTexture* TextureCache::Get(const std::shared_ptr<engine::Texture>& texture, bool repeat) {
  if (!texture) return nullptr;
  auto& entries = entries_[repeat ? 1 : 0];
  auto it = entries.find(texture.get());
  if (it != entries.end() && it->second.owner.expired()) {
    entries.erase(it);  // a new texture at the address of a dead one
    it = entries.end();
  }
  if (it == entries.end()) {
    Entry e;
    e.owner = texture;
    // The entry goes in before the upload, so a texture without pixels is counted too and tried
    // again on the next Get.
    it = entries.emplace(texture.get(), std::move(e)).first;
    return Upload(it->second, *texture, repeat);
  }
  Entry& e = it->second;
  if (!e.gl || e.revision != texture->revision) return Upload(e, *texture, repeat);
  return e.gl.get();
}

void TextureCache::Collect() {
  for (auto& entries : entries_)
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->second.owner.expired()) it = entries.erase(it);
      else ++it;
    }
}

const GlTexture& TextureCache::White() {
  if (!white_) {
    white_ = std::make_unique<GlTexture>();
    const unsigned char px[4] = {255, 255, 255, 255};
    white_->Upload(1, 1, px, false, false);
  }
  return *white_;
}

}  // namespace client
