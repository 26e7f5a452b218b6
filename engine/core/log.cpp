/*
 * Passes log entries to the counters, stderr and the sinks, all held in one process-wide state. A
 * warning or error whose text is already remembered stops before all three and only raises its
 * repeat count. ReportLogRepeats turns those counts into lines written through the same path, and
 * ForgetLogRepeats empties the memory. LogCapture is a sink that stores entries while it lives.
 */
#include "engine/core/log.hpp"

#include "engine/core/log_repeats.hpp"

#include <array>
#include <cstdio>
#include <map>
#include <unordered_map>

namespace engine {
namespace {
struct LogState {
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  LogLevel consoleLevel = LogLevel::Warning;
  std::array<std::size_t, 4> counts{};
  // Warning and error texts written so far -> how often each came again since; in first-written
  // order for the report. Bounded: past the limit, new texts are written every time.
  std::unordered_map<std::string, std::size_t> repeats;
  // Points at the keys of repeats, which keep their address through a rehash; the two must be
  // cleared together.
  std::vector<std::pair<LogLevel, const std::string*>> order;
};
constexpr std::size_t kRememberedTexts = 4096;
LogState& LogStateOf() {
  static LogState state;
  return state;
}
const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = LogStateOf();
  LogEntry entry{level, std::string(text)};
  if (level >= LogLevel::Warning) {
    // The key is the text alone: a text first written as a warning and then as an error counts as
    // a repeat.
    if (auto it = s.repeats.find(entry.text); it != s.repeats.end()) {
      ++it->second;
      return;
    }
    if (s.repeats.size() < kRememberedTexts) {
      auto added = s.repeats.emplace(entry.text, 0).first;
      s.order.emplace_back(level, &added->first);
    }
  }
  s.counts[static_cast<int>(level)]++;
  if (level >= s.consoleLevel) {
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), entry.text.c_str());
  }
  // A sink may remove itself while being called: walk a copy of the ids.
  std::vector<int> ids;
  ids.reserve(s.sinks.size());
  for (auto& [id, sink] : s.sinks) ids.push_back(id);
  for (int id : ids) {
    // Looked up again because an earlier sink may have removed this one. A sink added meanwhile
    // gets its first entry from the next write.
    auto it = s.sinks.find(id);
    if (it != s.sinks.end() && it->second) it->second(entry);
  }
}

int Log::AddSink(Sink sink) {
  auto& s = LogStateOf();
  int id = s.nextId++;
  s.sinks[id] = std::move(sink);
  return id;
}

void Log::RemoveSink(int id) { LogStateOf().sinks.erase(id); }
void Log::SetConsoleLevel(LogLevel level) { LogStateOf().consoleLevel = level; }
std::size_t Log::Count(LogLevel level) { return LogStateOf().counts[static_cast<int>(level)]; }
void Log::ResetCounts() { LogStateOf().counts = {}; }

void ReportLogRepeats() {
  auto& s = LogStateOf();
  // Copies, because ForgetLogRepeats destroys the texts, and because writing inside the loop would
  // grow order while it is walked.
  std::vector<std::pair<LogLevel, std::string>> lines;
  for (auto& [level, text] : s.order)
    if (std::size_t n = s.repeats[*text]; n > 0)
      lines.emplace_back(level, "(" + std::to_string(n) + " more time" + (n == 1 ? "" : "s") + ") " + *text);
  ForgetLogRepeats();
  for (auto& [level, line] : lines) Log::Write(level, line);
  // Write remembered the report lines as new texts, so they are dropped too.
  ForgetLogRepeats();
}

void ForgetLogRepeats() {
  auto& s = LogStateOf();
  s.order.clear();
  s.repeats.clear();
}

LogCapture::LogCapture() {
  // Without this, a warning written before the capture began would count as a repeat and not reach
  // it.
  ForgetLogRepeats();
  id_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::size_t LogCapture::Count(LogLevel level) const {
  std::size_t n = 0;
  for (auto& e : entries_) n += e.level == level;
  return n;
}
bool LogCapture::Contains(std::string_view fragment) const {
  for (auto& e : entries_)
    if (e.text.find(fragment) != std::string::npos) return true;
  return false;
}
bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (auto& e : entries_)
    if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine
