#pragma once
// The stored form shared by station and employee records: {"type", "level", "cost"}.
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/json_read.hpp"
#include "game/core/json_writer.hpp"

namespace park {

template <class Record>
void WriteLevelRecordJson(const Record& r, JsonWriter& out) {
  out.BeginObject();
  out.Key("type");
  out.Int(static_cast<std::int64_t>(r.type));
  out.Key("level");
  out.Int(r.level);
  out.Key("cost");
  r.cost.WriteJson(out);
  out.EndObject();
}

// False when `in` is not an object. A member of the wrong kind keeps the record's value and is
// named in `problems` after `path`.
template <class Record>
bool ReadLevelRecordJson(Record& r, const engine::Json& in, const std::string& path, std::vector<std::string>& problems) {
  if (!in.is_object()) return false;
  if (auto it = in.find("type"); it != in.end()) {
    std::int32_t t = 0;
    if (ReadInt32(*it, t)) r.type = static_cast<decltype(r.type)>(t);
    else problems.push_back(path + "type");
  }
  if (auto it = in.find("level"); it != in.end())
    if (!ReadInt32(*it, r.level)) problems.push_back(path + "level");
  if (auto it = in.find("cost"); it != in.end())
    if (!r.cost.ReadJson(*it)) problems.push_back(path + "cost");
  return true;
}

}  // namespace park
