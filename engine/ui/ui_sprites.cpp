/*
 * Finds sprites by name, decoding PNG files and reading their optional border insets on the way. A
 * first lookup goes from Find through LoadPngSprite and LoadPngTexture to DecodePngTexture, then
 * to ReadSpriteData, and the result, found or not, goes into one cache shared by the whole
 * process. Later lookups are answered from that cache until Register replaces the entry or Clear
 * empties it. The loading functions report failure through a null or false result plus an error
 * text; logging is left to the UiSprites side.
 */
#include "engine/ui/ui_sprites.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/json.hpp"
#include "engine/reflect/json_text.hpp"

// The decoder is compiled into this file only and kept internal to it, so no other library
// that carries stb_image can clash with it.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
// A 16k x 16k RGBA picture is 1 GiB: anything larger is a broken or hostile file.
constexpr int kMaxSide = 16384;

// The three containers must change together: a null in byName has its reason in missing, and
// logged holds the names already warned about.
struct SpriteCache {
  std::map<std::string, std::shared_ptr<Sprite>> byName;  // null: known to be missing
  std::map<std::string, std::string> missing;  // why a name was not found
  std::set<std::string> logged;
};
SpriteCache& Cache() {
  static SpriteCache c;
  return c;
}

// Guards the step where a name is joined into a disk path. Find looks in the cache first, so a
// name given to Register is found without passing this test.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

// The initialiser runs for its side effect of registering the loader. This route calls
// LoadPngSprite alone, so unlike Find it reads no insets from a .json file.
const bool kPngLoaderRegistered = [] {
  Resources::RegisterExtensionLoader(".png", [](const std::string& fullPath, std::string& error) -> std::shared_ptr<Asset> {
    return LoadPngSprite(fullPath, error);
  });
  return true;
}();
}  // namespace

std::shared_ptr<Texture> LoadPngTexture(const std::string& fullPath, std::string& error) {
  std::ifstream in(fullPath, std::ios::binary);
  if (!in) {
    error = fullPath + ": cannot open the file";
    return nullptr;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto tex = DecodePngTexture(bytes.data(), bytes.size(), fullPath, error);
  // The stem drops folder and extension: sprites/coin.png is named "coin".
  if (tex) tex->name = std::filesystem::path(fullPath).stem().string();
  return tex;
}

std::shared_ptr<Texture> DecodePngTexture(const unsigned char* bytes, std::size_t size, const std::string& label,
                                          std::string& error) {
  // stb_image takes the length as an int, so a larger size has to stop before the casts below.
  if (!bytes || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
    error = label + ": empty or oversized file";
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  // Reads only the picture's header, so its size can be refused before memory for the pixels is
  // allocated.
  if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) {
    error = label + ": not a PNG picture (" + stbi_failure_reason() + ")";
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    error = label + ": picture size " + std::to_string(w) + " x " + std::to_string(h) + " is out of range";
    return nullptr;
  }
  // The last argument asks for four channels whatever the file holds, while channels receives the
  // file's own count. The copy below must therefore multiply by 4, not by channels.
  unsigned char* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
  if (!data) {
    error = label + ": cannot decode (" + stbi_failure_reason() + ")";
    return nullptr;
  }
  auto tex = std::make_shared<Texture>();
  tex->width = w;
  tex->height = h;
  tex->pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  tex->revision = 1;
  // The texture holds its own copy by now, and the decoder's buffer belongs to this function until
  // freed.
  stbi_image_free(data);
  return tex;
}

std::shared_ptr<Sprite> LoadPngSprite(const std::string& fullPath, std::string& error) {
  auto tex = LoadPngTexture(fullPath, error);
  if (!tex) return nullptr;
  auto sp = std::make_shared<Sprite>();
  sp->texture = tex;
  sp->name = tex->name;
  return sp;
}

bool CheckSpriteBorder(const Vec4& border, Vec2 pixelSize, std::string& error) {
  static const char* kSide[4] = {"left", "bottom", "right", "top"};
  for (int i = 0; i < 4; ++i) {
    // Has to come before the sums: comparisons with NaN are false, so a NaN inset would pass both
    // size checks below.
    if (!std::isfinite(border[i]) || border[i] < 0) {
      error = std::string("the ") + kSide[i] + " inset must be a number of pixels, 0 or more";
      return false;
    }
  }
  // Streams print 12 where std::to_string would print 12.000000.
  auto fmt = [](float v) {
    std::ostringstream o;
    o << v;
    return o.str();
  };
  // A sum equal to the size passes: insets 10 and 6 fit a picture 16 wide, with no middle left
  // over.
  if (border.x + border.z > pixelSize.x) {
    error = "left + right insets (" + fmt(border.x + border.z) + ") are wider than the picture (" + fmt(pixelSize.x) + " px)";
    return false;
  }
  if (border.y + border.w > pixelSize.y) {
    error = "bottom + top insets (" + fmt(border.y + border.w) + ") are taller than the picture (" + fmt(pixelSize.y) + " px)";
    return false;
  }
  return true;
}

bool ApplySpriteData(const std::string& jsonText, Sprite& sprite, std::string& error) {
  Json j;
  if (!ParseJson(jsonText, j, error, 64 * 1024)) return false;
  if (!j.is_object()) {
    error = "expected an object such as {\"border\": [left, bottom, right, top]}";
    return false;
  }
  auto it = j.find("border");
  // Data without a border is valid and leaves the sprite's current border in place.
  if (it == j.end()) return true;
  if (!it->is_array() || it->size() != 4) {
    error = "\"border\" must be four numbers: left, bottom, right, top";
    return false;
  }
  // Gathered in a local and stored only after the check, so a failure at the third number has not
  // changed the sprite.
  Vec4 b(0);
  for (int i = 0; i < 4; ++i) {
    const Json& v = (*it)[static_cast<std::size_t>(i)];
    if (!v.is_number()) {
      error = "\"border\" must be four numbers: left, bottom, right, top";
      return false;
    }
    b[i] = v.get<float>();
  }
  if (!CheckSpriteBorder(b, sprite.PixelSize(), error)) return false;
  sprite.border = b;
  return true;
}

namespace {
// A sprite's content data, when the picture has any; a bad file is logged and the picture is
// drawn whole.
void ReadSpriteData(Sprite& sprite, const std::string& name) {
  std::string path = "sprites/" + name + ".json";
  std::ifstream in(Resources::Resolve(path), std::ios::binary);
  // Having no data file is the normal case, so nothing is logged.
  if (!in) return;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string err;
  if (!ApplySpriteData(text, sprite, err)) Log::Error("UiSprites: " + path + ": " + err + "; the picture is drawn unsliced");
}
}  // namespace

std::shared_ptr<Sprite> UiSprites::Find(const std::string& name, bool logMissing) {
  (void)kPngLoaderRegistered;
  SpriteCache& c = Cache();
  auto it = c.byName.find(name);
  if (it == c.byName.end()) {
    std::shared_ptr<Sprite> sp;
    std::string err;
    if (!IsPlainName(name)) {
      err = "'" + name + "' is not a sprite name";
    } else {
      std::string path = "sprites/" + name + ".png";
      sp = LoadPngSprite(Resources::Resolve(path), err);
      if (sp) {
        sp->path = path;
        ReadSpriteData(*sp, name);
      }
    }
    // The reason is kept even when this call is silent, so a later call with logMissing can still
    // report it.
    if (!sp) c.missing[name] = err;
    // A null is stored too; that entry is what spares later calls the disk.
    it = c.byName.emplace(name, sp).first;
  }
  // insert gives true only the first time a name goes in, which limits the warning to one per
  // name.
  if (!it->second && logMissing && c.logged.insert(name).second) Log::Warning("UiSprites: " + c.missing[name]);
  return it->second;
}

void UiSprites::Register(const std::string& name, std::shared_ptr<Sprite> sprite) {
  SpriteCache& c = Cache();
  if (!sprite) {
    Log::Warning("UiSprites: ignored an empty sprite for '" + name + "'");
    return;
  }
  // Replaces a loaded sprite or a remembered miss. Holders of the earlier pointer keep the old
  // sprite, and the two erasures let a future miss be logged again.
  c.byName[name] = std::move(sprite);
  c.missing.erase(name);
  c.logged.erase(name);
}

void UiSprites::Clear() {
  SpriteCache& c = Cache();
  // Sprites still held elsewhere live on through their shared_ptr. Those added with Register are
  // dropped as well and must be registered again, or Find will look for a file.
  c.byName.clear();
  c.missing.clear();
  c.logged.clear();
}

}  // namespace engine
