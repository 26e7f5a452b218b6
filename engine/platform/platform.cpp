#include "engine/platform/platform.hpp"

#include <spawn.h>
#include <fcntl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/platform/app_settings.hpp"

extern char** environ;

namespace engine {
namespace {

struct PlatformState {
  bool headless = true;
  std::vector<std::string> openedUrls;
  std::map<std::string, bool> permissions;
  std::vector<std::string> permissionRequests;
};

PlatformState& PlatformStateOf() {
  static PlatformState s;
  return s;
}

constexpr std::size_t kMaxUrlLength = 2048;

bool Refuse(std::string* reason, const char* why) {
  if (reason) *reason = why;
  return false;
}

// RFC 3986: unreserved, reserved and the percent sign; everything else must be percent-encoded.
bool IsUriChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

// For the log: the address with anything unprintable shown as \xNN, cut short.
std::string Printable(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size() && i < 200; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  if (s.size() > 200) out += "...";
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The exit status of the last opener that failed (0: none since it was last reported). Written
// by the thread that waits for the opener, read on the main thread.
std::atomic<int> lastOpenerFailure{0};

#ifdef __EMSCRIPTEN__
// The page opens the address in a new tab; the address goes over as a string, never as script.
bool Spawn(const std::string& address) {
  // With "noopener" the browser returns no window even when the tab opens, so there is nothing
  // to check.
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, address.c_str());
  return true;
}
#else
bool Spawn(const std::string& address) {
  // argv is handed to the program as it is: no shell ever parses the address.
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(address.c_str()), nullptr};
  // What the opener and the browser it starts print is theirs, not the game's log.
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &io, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&io);
  if (rc != 0) {
    Log::Error("OpenUrl: could not start xdg-open: " + std::string(std::strerror(rc)));
    return false;
  }
  // Reap it whenever it ends so no zombie stays behind; this thread touches nothing else.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) lastOpenerFailure.store(WEXITSTATUS(status));
  }).detach();
  return true;
}
#endif

// A failed opener is told once, on the main thread, at the next address opened.
void ReportOpenerFailure() {
  if (int code = lastOpenerFailure.exchange(0); code != 0)
    Log::Warning("OpenUrl: the last address did not open (xdg-open ended with status " + std::to_string(code) + ")");
}

}  // namespace

void Platform::SetHeadless(bool headless) { PlatformStateOf().headless = headless; }
bool Platform::IsHeadless() { return PlatformStateOf().headless; }

bool Platform::IsAllowedUrl(std::string_view a, std::string* reason) {
  if (a.empty()) return Refuse(reason, "the address is empty");
  if (a.size() > kMaxUrlLength) return Refuse(reason, "the address is too long");
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(a[i]);
    if (c < 0x20 || c == 0x7f) return Refuse(reason, "the address contains a control character");
    if (std::isspace(c)) return Refuse(reason, "the address contains whitespace");
    if (!IsUriChar(c)) return Refuse(reason, "the address contains a character that is not allowed in an address");
    if (c == '%' && (i + 2 >= a.size() || !std::isxdigit(static_cast<unsigned char>(a[i + 1])) ||
                     !std::isxdigit(static_cast<unsigned char>(a[i + 2]))))
      return Refuse(reason, "the address has a malformed percent escape");
  }
  std::size_t colon = a.find(':');
  if (colon == std::string_view::npos) return Refuse(reason, "the address has no scheme");
  std::string scheme = Lower(a.substr(0, colon));
  std::string_view rest = a.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (rest.substr(0, 2) != "//") return Refuse(reason, "a web address must start with \"//\" after its scheme");
    std::string_view host = rest.substr(2);
    host = host.substr(0, host.find_first_of("/?#"));
    if (std::size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    if (!host.empty() && host.front() == '[') {
      std::size_t close = host.find(']');
      if (close == std::string_view::npos) return Refuse(reason, "a web address has a malformed host");
      host = host.substr(1, close - 1);
    } else {
      host = host.substr(0, host.find(':'));
    }
    if (host.empty()) return Refuse(reason, "a web address needs a host");
    return true;
  }
  if (scheme == "market") {
    if (rest.substr(0, 2) != "//" || rest.size() == 2) return Refuse(reason, "a store address must look like market://...");
    return true;
  }
  return Refuse(reason, "only http, https and market addresses may be opened");
}

bool Platform::OpenUrl(const std::string& address) {
  ReportOpenerFailure();
  std::string reason;
  if (!IsAllowedUrl(address, &reason)) {
    Log::Warning("OpenUrl: refused \"" + Printable(address) + "\": " + reason);
    return false;
  }
  PlatformState& s = PlatformStateOf();
  const bool store = Lower(address.substr(0, 7)) == "market:";
  if (s.headless) {
    Log::Info("OpenUrl (headless): " + address);
  } else if (store) {
    Log::Info("OpenUrl: no store application on this machine for " + address);
  } else if (!Spawn(address)) {
    return false;
  }
  s.openedUrls.push_back(address);
  return true;
}

const std::vector<std::string>& Platform::OpenedUrls() { return PlatformStateOf().openedUrls; }
void Platform::ClearOpenedUrls() { PlatformStateOf().openedUrls.clear(); }

bool Platform::HasPermission(const std::string& permission) {
  auto& p = PlatformStateOf().permissions;
  auto it = p.find(permission);
  return it != p.end() && it->second;
}

bool Platform::RequestPermission(const std::string& permission) {
  PlatformState& s = PlatformStateOf();
  s.permissionRequests.push_back(permission);
  s.permissions[permission] = true;
  Log::Info("Permission granted: " + permission);
  return true;
}

const std::vector<std::string>& Platform::PermissionRequests() { return PlatformStateOf().permissionRequests; }

void Platform::SetPermission(const std::string& permission, bool granted) { PlatformStateOf().permissions[permission] = granted; }

std::string Platform::ApplicationId() { return AppSettings::Current()->applicationId; }

void Platform::Reset() { PlatformStateOf() = PlatformState{}; }

}  // namespace engine
