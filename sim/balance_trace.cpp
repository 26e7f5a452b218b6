#include "sim/balance_trace.hpp"

#include <time.h>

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
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = "cannot write the balance trace " + path;
    return false;
  }
  std::fputs("# monotonic_seconds balance\n", file_);
  std::fflush(file_);
  return true;
}

void BalanceTrace::Record(double balance) {
  if (!file_) return;
  const bool fell = written_ && balance < previous_;
  previous_ = balance;
  const double now = MonotonicSeconds();
  if (fell || !written_ || now >= nextAt_) Write(now, balance);
}

void BalanceTrace::Write(double now, double balance) {
  std::fprintf(file_, "%.6f %.17g\n", now, balance);
  std::fflush(file_);
  written_ = true;
  if (now >= nextAt_) nextAt_ = now + kPeriodSeconds;
}

}  // namespace park
