#pragma once
#include <chrono>
#include <cstdio>
#include <string>

namespace park {

// The balance over wall time, for a watcher in another process (the crash check): one line
// "<seconds> <balance>" four times a wall-clock second and at once whenever the balance falls,
// so the lowest balance of any moment is in the file. Seconds are CLOCK_MONOTONIC's (Python's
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
  // Once per frame with the current balance.
  void Record(double balance);

 private:
  void Write(double now, double balance);

  std::FILE* file_ = nullptr;
  bool written_ = false;
  double previous_ = 0;  // the balance of the frame before
  double nextAt_ = 0;
};

}  // namespace park
