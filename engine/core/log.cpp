#include "engine/core/log.hpp"

#include <array>
#include <cstdio>
#include <map>

namespace engine {
namespace {
struct LogState {
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  LogLevel consoleLevel = LogLevel::Warning;
  std::array<std::size_t, 4> counts{};
};
LogState& State() {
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
  auto& s = State();
  s.counts[static_cast<int>(level)]++;
  LogEntry entry{level, std::string(text)};
  if (level >= s.consoleLevel) {
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), entry.text.c_str());
  }
  // A sink may remove itself while being called: walk a copy of the ids.
  std::vector<int> ids;
  ids.reserve(s.sinks.size());
  for (auto& [id, sink] : s.sinks) ids.push_back(id);
  for (int id : ids) {
    auto it = s.sinks.find(id);
    if (it != s.sinks.end() && it->second) it->second(entry);
  }
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  int id = s.nextId++;
  s.sinks[id] = std::move(sink);
  return id;
}

void Log::RemoveSink(int id) { State().sinks.erase(id); }
void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }
std::size_t Log::Count(LogLevel level) { return State().counts[static_cast<int>(level)]; }
void Log::ResetCounts() { State().counts = {}; }

LogCapture::LogCapture() {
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
