#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  // 0 none, 1 min, 2 low, 3 default, 4 high, 5 max.
  int importance = 3;
};

struct ScheduledNotification {
  int id = 0;
  std::string channelId;
  std::string title;
  std::string text;
  // Seconds since 1970-01-01 UTC.
  double fireAtUnixSeconds = 0;
};

// Local notifications, desktop implementation: channels and scheduled notifications live in
// memory and, once Open() names a data folder, in a small JSON file there, so they outlast the
// run. Poll() shows the ones whose time has come while the game runs, through onShow (or the
// log when it is not set); each is shown once and then leaves the list.
class Notifications {
 public:
  static constexpr const char* kFileName = "notifications.json";

  Notifications() = default;
  // Same as Open(dataDir).
  explicit Notifications(const std::string& dataDir);

  // Loads what an earlier run left in `dataDir` and keeps it there from now on. A damaged file
  // is reported and replaced on the next change. False when the folder cannot be used.
  bool Open(const std::string& dataDir);

  // Registers or replaces a channel by id.
  void RegisterChannel(const NotificationChannel& channel);
  const std::vector<NotificationChannel>& Channels() const { return channels_; }
  const NotificationChannel* FindChannel(const std::string& id) const;

  // The new notification's id (from 1), or 0 when the channel is not registered or the time is
  // not a finite number.
  int Schedule(const std::string& title, const std::string& text, double fireAtUnixSeconds,
               const std::string& channelId);
  int ScheduleIn(const std::string& title, const std::string& text, double secondsFromNow,
                 const std::string& channelId);
  // In the order they were scheduled.
  const std::vector<ScheduledNotification>& Scheduled() const { return scheduled_; }
  void CancelAll();

  // Shows every notification due at `nowUnixSeconds`, earliest first; returns how many.
  int Poll(double nowUnixSeconds);
  int Poll() { return Poll(Now()); }

  std::function<void(const ScheduledNotification&)> onShow;

  // Unix seconds now: the injected clock, else the system clock.
  double Now() const;
  void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
  static double SystemUnixSeconds();

  // Forgets everything, in memory only (the file, if any, is left alone and detached).
  void Reset();

  // The process-wide instance the game uses.
  static Notifications& Default();

 private:
  void Save() const;
  std::string file_;
  std::vector<NotificationChannel> channels_;
  std::vector<ScheduledNotification> scheduled_;
  int nextId_ = 1;
  int NextId();
  std::function<double()> clock_;
};

}  // namespace engine
