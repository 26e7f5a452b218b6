#pragma once
#include <chrono>
#include <cstdio>
#include <string>

namespace park {

// The balance over wall time, for a watcher in another process (the crash check): one line
// "<seconds> <balance> <levels>" four times a wall-clock second and at once whenever the balance
// falls or a level changes, so the lowest balance and the levels of any moment are in the file.
// <levels> is "s:<station levels>/b:<employee levels>", each list comma-separated in pad order. Seconds are CLOCK_MONOTONIC's (Python's
// time.monotonic()). Every line is flushed to the kernel as it is written, so a killed process
// leaves every line it wrote.
class BalanceTrace {
 public:
  static constexpr double kPeriodSeconds = 0.25;

  BalanceTrace() = default;
  ~BalanceTrace();
  BalanceTrace(const BalanceTrace&) = delete;
  BalanceTrace& operator=(const BalanceTrace&) = delete;

  // Starts the file afresh; false with a message in `error` when it cannot be written.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  // Once per frame with the current balance and levels.
  void Record(double balance, const std::string& levels = "s:/b:");
  // Why a write failed (a full disk); empty while every line was written.
  const std::string& Error() const { return error_; }

 private:
  void Write(double now, double balance);

  std::string path_;
  std::string levels_;
  std::string error_;
  std::FILE* file_ = nullptr;
  bool written_ = false;
  double previous_ = 0;  // the balance of the frame before
  double nextAt_ = 0;
};

}  // namespace park
