/*
 * Holds the JSON queries that StoredFormReader's templates call while a record's Describe walks
 * its members, so the header can do with the forward declaration of the JSON type.
 */
#include "game/core/stored_form.hpp"

#include <algorithm>
#include <string_view>

#include "engine/reflect/json.hpp"
#include "game/core/json_read.hpp"
#include "game/core/pref_store.hpp"

namespace park {

bool StoredFormReader::IsObject(const engine::Json& in) { return in.is_object(); }
bool StoredFormReader::IsArray(const engine::Json& in) { return in.is_array(); }
std::size_t StoredFormReader::Size(const engine::Json& array) { return array.size(); }
const engine::Json& StoredFormReader::At(const engine::Json& array, std::size_t i) { return array[i]; }
bool StoredFormReader::ReadInteger(const engine::Json& in, std::int32_t& out) { return ReadInt32(in, out); }

// Null means the name is absent. The pointer leads into `object`, so it is good only while that
// lives and is unchanged.
const engine::Json* StoredFormReader::Member(const engine::Json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// Checks this object's own keys only, not those of nested records. With path "GAME_DATA." an extra
// key "foo" gives an entry starting "GAME_DATA.foo".
void StoredFormReader::ReportUnknown(const engine::Json& object, const std::vector<const char*>& names,
                                     const std::string& path, std::vector<std::string>& problems) {
  for (const auto& member : object.items()) {
    const std::string& name = member.key();
    if (std::none_of(names.begin(), names.end(), [&name](const char* n) { return std::string_view(n) == name; }))
      problems.push_back(path + name + PrefStore::kUnknownMember);
  }
}

}  // namespace park
