/*
 * Keeps notification channels and pending notifications in memory and mirrors them to one JSON
 * file, so they survive a restart. Open loads that file, and registering, scheduling, cancelling
 * or showing something rewrites it whole. Nothing here fires by itself: Poll must be called with
 * the current Unix time, and what is due then goes to onShow, or to the log if no handler is set.
 * A channel has to be registered before anything can be scheduled on it.
 */
#include "engine/platform/notifications.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/platform/file_write.hpp"
#include "engine/reflect/json.hpp"

namespace engine {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Leaves out untouched when the key is missing or not a string, so optional fields keep their
// defaults.
bool ReadString(const json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// A notification id: a positive 32-bit integer.
bool ReadId(const json& j, int& out) {
  // Parsed non-negative integers are held as unsigned and compared that way, since one above 2^63
  // would turn negative if read as signed. Zero passes the range check and is refused by the last
  // line, after out has been set.
  if (!j.is_number_integer()) return false;
  if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                             : (j.get<std::int64_t>() < 1 || j.get<std::int64_t>() > std::numeric_limits<int>::max()))
    return false;
  out = static_cast<int>(j.get<std::int64_t>());
  return out >= 1;
}

}  // namespace

Notifications::Notifications(const std::string& dataDir) { Open(dataDir); }

// An unusable folder returns before anything is cleared, so the previous state stays. A missing or
// damaged file counts as success with empty lists, and the next Save writes a fresh one.
bool Notifications::Open(const std::string& dataDir) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec || !fs::is_directory(dataDir, ec)) {
    Log::Error("Notifications: cannot use the folder " + dataDir);
    return false;
  }
  file_ = (fs::path(dataDir) / kFileName).string();
  channels_.clear();
  scheduled_.clear();
  nextId_ = 1;
  if (!fs::exists(file_, ec)) return true;

  json j;
  try {
    std::ifstream in(file_);
    j = json::parse(in);
  } catch (const std::exception& e) {
    Log::Warning("Notifications: " + file_ + " is damaged (" + e.what() + "); starting with none");
    return true;
  }
  if (!j.is_object()) {
    Log::Warning("Notifications: " + file_ + " is not a JSON object; starting with none");
    return true;
  }
  if (auto it = j.find("channels"); it != j.end() && it->is_array()) {
    for (const json& c : *it) {
      NotificationChannel ch;
      if (!c.is_object() || !ReadString(c, "id", ch.id) || ch.id.empty()) {
        Log::Warning("Notifications: skipped a channel without an id in " + file_);
        continue;
      }
      ReadString(c, "name", ch.name);
      ReadString(c, "description", ch.description);
      if (auto imp = c.find("importance"); imp != c.end() && imp->is_number_integer())
        ch.importance = std::clamp(imp->get<int>(), 0, 5);
      // Straight into the list: saving now would write the file before its notifications are read.
      auto same = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == ch.id; });
      if (same != channels_.end()) *same = ch;
      else channels_.push_back(ch);
    }
  }
  int highest = 0;
  if (auto it = j.find("scheduled"); it != j.end() && it->is_array()) {
    for (const json& s : *it) {
      ScheduledNotification n;
      auto id = s.is_object() ? s.find("id") : s.end();
      auto at = s.is_object() ? s.find("fireAtUnixSeconds") : s.end();
      if (!s.is_object() || id == s.end() || !ReadId(*id, n.id) || at == s.end() || !at->is_number() ||
          !ReadString(s, "channelId", n.channelId)) {
        Log::Warning("Notifications: skipped a malformed notification in " + file_);
        continue;
      }
      n.fireAtUnixSeconds = at->get<double>();
      ReadString(s, "title", n.title);
      ReadString(s, "text", n.text);
      if (n.id <= 0 || !std::isfinite(n.fireAtUnixSeconds)) {
        Log::Warning("Notifications: skipped a malformed notification in " + file_);
        continue;
      }
      highest = std::max(highest, n.id);
      scheduled_.push_back(std::move(n));
    }
  }
  // A stored 0 does reach nextId_, but the max below lifts it to at least 1. With a stored counter
  // of 3 and a largest id of 7, the next id is 8.
  if (auto it = j.find("nextId"); it != j.end()) ReadId(*it, nextId_);
  // Ids stay unique even when the counter in the file is behind its entries (NextId takes over
  // once the counter has reached the largest id).
  nextId_ = std::max(nextId_, highest == std::numeric_limits<int>::max() ? highest : highest + 1);
  return true;
}

void Notifications::Save() const {
  // With no file open, as after Reset, the state lives in memory only.
  if (file_.empty()) return;
  json j = json::object();
  j["nextId"] = nextId_;
  j["channels"] = json::array();
  for (const auto& c : channels_)
    j["channels"].push_back({{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
  j["scheduled"] = json::array();
  for (const auto& n : scheduled_)
    j["scheduled"].push_back({{"id", n.id},
                              {"channelId", n.channelId},
                              {"title", n.title},
                              {"text", n.text},
                              {"fireAtUnixSeconds", n.fireAtUnixSeconds}});
  // Written beside and renamed over, so a crash or a full disk never leaves half a file.
  std::string reason;
  if (!WriteFileReplacing(file_, j.dump(2), &reason)) Log::Error("Notifications: cannot save " + file_ + ": " + reason);
}

void Notifications::RegisterChannel(const NotificationChannel& channel) {
  if (channel.id.empty()) {
    Log::Error("Notifications: a channel needs an id");
    return;
  }
  NotificationChannel ch = channel;
  if (ch.importance < 0 || ch.importance > 5) {
    Log::Warning("Notifications: channel \"" + ch.id + "\" importance " + std::to_string(ch.importance) +
                 " is outside 0..5; clamped");
    ch.importance = std::clamp(ch.importance, 0, 5);
  }
  // A known id has its entry replaced in place, so registering the same channel at each start
  // makes no duplicates.
  auto it = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == ch.id; });
  if (it != channels_.end()) *it = ch;
  else channels_.push_back(ch);
  Save();
}

// The pointer refers into channels_ and may dangle after the next RegisterChannel, Open or Reset,
// so it must not be kept.
const NotificationChannel* Notifications::FindChannel(const std::string& id) const {
  for (const auto& c : channels_)
    if (c.id == id) return &c;
  return nullptr;
}

int Notifications::Schedule(const std::string& title, const std::string& text, double fireAtUnixSeconds,
                            const std::string& channelId) {
  if (!FindChannel(channelId)) {
    Log::Error("Notifications: channel \"" + channelId + "\" is not registered; notification \"" + title +
               "\" was not scheduled");
    return 0;
  }
  if (!std::isfinite(fireAtUnixSeconds)) {
    Log::Error("Notifications: notification \"" + title + "\" has no valid time; not scheduled");
    return 0;
  }
  // The id is drawn after the checks, so a refused request uses none up; 0 can mean refusal
  // because ids start at 1. A time already past is accepted and comes due at the next Poll.
  ScheduledNotification n{NextId(), channelId, title, text, fireAtUnixSeconds};
  scheduled_.push_back(n);
  Save();
  return n.id;
}

int Notifications::NextId() {
  if (nextId_ < std::numeric_limits<int>::max()) return nextId_++;
  // The counter has run out: an id only has to differ from those still scheduled, and one of the
  // first size + 1 ids is free.
  for (int id = 1; id <= static_cast<int>(scheduled_.size()) + 1; ++id)
    if (std::none_of(scheduled_.begin(), scheduled_.end(), [&](const auto& n) { return n.id == id; })) return id;
  return std::numeric_limits<int>::max();
}

int Notifications::ScheduleIn(const std::string& title, const std::string& text, double secondsFromNow,
                              const std::string& channelId) {
  // Goes through Now() so that a replaced clock also governs relative times; the time given to
  // Poll must come from the same clock.
  return Schedule(title, text, Now() + secondsFromNow, channelId);
}

void Notifications::CancelAll() {
  if (scheduled_.empty()) return;
  // Channels and nextId_ stay, so cancelled ids are not reused while the counter lasts.
  scheduled_.clear();
  Save();
}

int Notifications::Poll(double now) {
  if (scheduled_.empty()) return 0;
  std::vector<ScheduledNotification> due;
  // With now = 100 and times 105, 90 and 100, the last two are taken out and shown as 90, then
  // 100; equal times keep their scheduling order.
  std::erase_if(scheduled_, [&](const ScheduledNotification& n) {
    if (n.fireAtUnixSeconds > now) return false;
    due.push_back(n);
    return true;
  });
  if (due.empty()) return 0;
  // Saved before the handlers run, so once this succeeds a restart midway does not show the same
  // notifications again.
  Save();
  std::stable_sort(due.begin(), due.end(),
                   [](const auto& a, const auto& b) { return a.fireAtUnixSeconds < b.fireAtUnixSeconds; });
  // Shown after leaving the list, so a handler may schedule the next one.
  for (const auto& n : due) {
    if (onShow) onShow(n);
    else Log::Info("Notification [" + n.channelId + "] " + n.title + ": " + n.text);
  }
  return static_cast<int>(due.size());
}

double Notifications::Now() const {
  if (clock_) return clock_();
  return SystemUnixSeconds();
}

double Notifications::SystemUnixSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Forgets the state without touching the file on disk. Unlike Open, it also drops the clock and
// the handler, which must then be set again.
void Notifications::Reset() {
  file_.clear();
  channels_.clear();
  scheduled_.clear();
  nextId_ = 1;
  clock_ = nullptr;
  onShow = nullptr;
}

Notifications& Notifications::Default() {
  // Created on the first call, which the language makes thread-safe. The methods here take no
  // lock, so callers must not use the instance from several threads at once.
  static Notifications instance;
  return instance;
}

}  // namespace engine
