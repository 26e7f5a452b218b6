#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Services of the machine the game runs on: opening an address in the user's browser or store,
// runtime permissions and the application identifier. One per process.
class Platform {
 public:
  // Headless runs (tests, autopilot, the default until the client says otherwise) open nothing:
  // accepted addresses are only recorded.
  static void SetHeadless(bool headless);
  static bool IsHeadless();

  // Only "http://", "https://" (with a host) and the store's "market://" addresses, made of
  // URI characters alone (no whitespace, no control characters, no quotes or backslashes).
  static bool IsAllowedUrl(std::string_view address, std::string* reason = nullptr);
  // Opens an allowed address with xdg-open, started directly (never through a shell) with the
  // address as its single argument. "market://" has no desktop handler and is only logged.
  // False for a refused address or a failed start.
  static bool OpenUrl(const std::string& address);
  // Every accepted address, in order.
  static const std::vector<std::string>& OpenedUrls();
  static void ClearOpenedUrls();

  // The desktop grants every request and remembers it for the rest of the run.
  static bool HasPermission(const std::string& permission);
  static bool RequestPermission(const std::string& permission);
  // Every request made, in order (whether or not it was already granted).
  static const std::vector<std::string>& PermissionRequests();
  // Sets the answer as if the user had given it earlier.
  static void SetPermission(const std::string& permission, bool granted);

  // From the content setting AppSettings ("settings/app.json").
  static std::string ApplicationId();

  // Back to a fresh headless state: nothing opened, no permission granted or requested.
  static void Reset();
};

}  // namespace engine
