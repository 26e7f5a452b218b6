/*
 * Checks the application's identifier and store location, builds store addresses from them and
 * holds the settings in use. Current() fills one shared slot on first use, from content or from
 * the built-in values, and SetCurrent() replaces or clears it. The address builders join the
 * strings without escaping, so they depend on Validate() having limited the characters.
 */
#include "engine/platform/app_settings.hpp"

#include <cctype>

#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"

namespace engine {

JP_REGISTER_ASSET(AppSettings);

namespace {
// Null means nothing is loaded yet, which makes Current() load.
std::shared_ptr<const AppSettings>& Slot() {
  static std::shared_ptr<const AppSettings> current;
  return current;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// "com.example.game": at least two parts, each starting with a letter.
bool IsApplicationId(const std::string& id) {
  if (id.empty() || id.size() > 255) return false;
  // True while the next character must open a part: "a..b" fails at the second dot, "a.1b" at the
  // digit.
  bool partStart = true;
  int parts = 1;
  for (char c : id) {
    if (c == '.') {
      if (partStart) return false;
      partStart = true;
      ++parts;
      continue;
    }
    if (partStart && !std::isalpha(static_cast<unsigned char>(c))) return false;
    if (!IsWordChar(c)) return false;
    partStart = false;
  }
  // A trailing dot leaves partStart set, and "game" alone ends with parts at 1; both are refused.
  return !partStart && parts >= 2;
}

bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253 || host.front() == '.' || host.back() == '.' || host.front() == '-') return false;
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  return true;
}

// Refusing '?', '#' and '%' keeps the "?id=" that StoreWebAddress() appends the start of the
// query.
bool IsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  for (char c : path)
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view("/-._~").find(c) == std::string_view::npos)
      return false;
  return true;
}
}  // namespace

std::string AppSettings::StoreWebAddress() const {
  return "https://" + storeWebHost + storeWebPath + "?id=" + applicationId;
}

std::string AppSettings::StoreAppAddress() const { return "market://details?id=" + applicationId; }

// Stops at the first bad field; error is written only on failure, and productName is not checked.
bool AppSettings::Validate(const AppSettings& s, std::string& error) {
  if (!IsApplicationId(s.applicationId)) {
    error = "applicationId \"" + s.applicationId + "\" is not a dotted identifier such as com.example.game";
    return false;
  }
  if (!IsHostName(s.storeWebHost)) {
    error = "storeWebHost \"" + s.storeWebHost + "\" is not a host name";
    return false;
  }
  if (!IsPath(s.storeWebPath)) {
    error = "storeWebPath \"" + s.storeWebPath + "\" must be a plain path starting with '/'";
    return false;
  }
  return true;
}

std::shared_ptr<const AppSettings> AppSettings::Current() {
  auto& slot = Slot();
  if (!slot) {
    std::string err;
    std::shared_ptr<const AppSettings> loaded = Resources::Load<AppSettings>(kPath, &err);
    if (!loaded) {
      Log::Error("App settings: " + (err.empty() ? std::string(kPath) + " is not an AppSettings asset" : err) +
                 "; using the built-in values");
      loaded = std::make_shared<AppSettings>();
    }
    // The fallback is stored too, so a failed load is not retried until SetCurrent(nullptr)
    // empties the slot.
    slot = std::move(loaded);
  }
  return slot;
}

void AppSettings::SetCurrent(std::shared_ptr<const AppSettings> settings) { Slot() = std::move(settings); }

}  // namespace engine
