/*
 * Writes the balance to a text file as the game runs. Open starts the file, Record decides each
 * frame whether a line is due, and Write formats, flushes and keeps the first error.
 */
#include "sim/balance_trace.hpp"

#include <time.h>

#include <cerrno>
#include <system_error>

namespace park {
namespace {
double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
}  // namespace

BalanceTrace::~BalanceTrace() {
  if (file_) std::fclose(file_);
}

bool BalanceTrace::Open(const std::string& path, std::string& error) {
  if (file_) std::fclose(file_);
  written_ = false;
  error_.clear();
  path_ = path;
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = "cannot write the balance trace " + path + ": " + std::error_code(errno, std::generic_category()).message();
    return false;
  }
  std::fputs("# monotonic_seconds balance levels\n", file_);
  if (std::fflush(file_) != 0) {
    error = "cannot write the balance trace " + path + ": " + std::error_code(errno, std::generic_category()).message();
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

void BalanceTrace::Record(double balance, const std::string& levels) {
  if (!file_) return;
  // Compared with the balance of the last frame, not of the last line, so a fall after an
  // unrecorded rise still counts.
  const bool fell = written_ && balance < previous_;
  const bool levelled = levels != levels_;
  previous_ = balance;
  if (levelled) levels_ = levels;
  const double now = MonotonicSeconds();
  if (fell || levelled || !written_ || now >= nextAt_) Write(now, balance);
}

void BalanceTrace::Write(double now, double balance) {
  const bool ok = std::fprintf(file_, "%.6f %.17g %s\n", now, balance, levels_.c_str()) > 0 && std::fflush(file_) == 0;
  if (!ok && error_.empty())
    error_ = "writing the balance trace " + path_ + " failed: " + std::error_code(errno, std::generic_category()).message();
  written_ = true;
  // A line written early leaves the schedule alone: with the next due at 10.25, a fall at 10.10 is
  // written and 10.25 still gets its line; written at 10.26, the next is due at 10.51.
  if (now >= nextAt_) nextAt_ = now + kPeriodSeconds;
}

}  // namespace park
