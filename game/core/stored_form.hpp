#pragma once
// The stored form of the saved records (the park's record, achievement records) comes from each
// record's description: `Describe` names its members in the order the store writes them, and
// the same walk reads them back. Members are integers, enums (stored as their number), amounts
// (SecuredDouble's {"key", "masked"}), lists of records and records.
#include <cstdint>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/reflect/json_fwd.hpp"
#include "game/core/json_writer.hpp"
#include "game/core/secured_double.hpp"

namespace park {

namespace stored {
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};
template <class T>
struct IsList<std::deque<T>> : std::true_type {};

// The names a description gives, in its order.
struct MemberNames {
  std::vector<const char*> names;
  template <class T>
  void operator()(const char* name, T&) {
    names.push_back(name);
  }
};
}  // namespace stored

class StoredFormWriter {
 public:
  explicit StoredFormWriter(JsonWriter& out) : out_(out) {}

  template <class T>
  void operator()(const char* name, T& value) {
    out_.Key(name);
    Write(value);
  }

  template <class T>
  void Write(const T& v) {
    if constexpr (std::is_enum_v<T>) {
      out_.Int(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      out_.Int(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_same_v<T, SecuredDouble>) {
      v.WriteJson(out_);
    } else if constexpr (stored::IsList<T>::value) {
      out_.BeginArray();
      for (const auto& e : v) Write(e);
      out_.EndArray();
    } else {
      out_.BeginObject();
      // Describe only names the members; writing changes nothing.
      const_cast<T&>(v).Describe(*this);
      out_.EndObject();
    }
  }

 private:
  JsonWriter& out_;
};

// Reads the members a description names out of one stored object. A member that is missing
// keeps the record's value; one of the wrong kind keeps it too and is named in `problems`
// after `path` ("slotDatas[2].level").
class StoredFormReader {
 public:
  StoredFormReader(const engine::Json& object, std::string path, std::vector<std::string>& problems)
      : object_(object), path_(std::move(path)), problems_(problems) {}

  template <class T>
  void operator()(const char* name, T& value) {
    if (const engine::Json* member = Member(object_, name)) Read(*member, path_ + name, value);
  }

  // False when `in` is not an object; then `record` is unchanged.
  template <class R>
  bool ReadRecord(const engine::Json& in, const std::string& path, R& record) {
    if (!IsObject(in)) return false;
    StoredFormReader members(in, path, problems_);
    record.Describe(members);
    return true;
  }

  static bool IsObject(const engine::Json& in);
  // Each member of `object` that `names` lacks, named after `path` as one the record does not have.
  static void ReportUnknown(const engine::Json& object, const std::vector<const char*>& names, const std::string& path,
                            std::vector<std::string>& problems);

 private:
  template <class T>
  void Read(const engine::Json& in, const std::string& where, T& v) {
    if constexpr (std::is_enum_v<T>) {
      std::underlying_type_t<T> u{};
      if (ReadInteger(in, u)) v = static_cast<T>(u);
      else problems_.push_back(where);
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      if (!ReadInteger(in, v)) problems_.push_back(where);
    } else if constexpr (std::is_same_v<T, SecuredDouble>) {
      if (!v.ReadJson(in)) problems_.push_back(where);
    } else if constexpr (stored::IsList<T>::value) {
      ReadList(in, where, v);
    } else {
      if (!ReadRecord(in, where + ".", v)) problems_.push_back(where);
    }
  }

  // An element that is not a record keeps its place as a new record: list positions belong to
  // the pads.
  template <class List>
  void ReadList(const engine::Json& in, const std::string& where, List& list) {
    if (!IsArray(in)) {
      problems_.push_back(where);
      return;
    }
    list.clear();
    const std::size_t n = Size(in);
    for (std::size_t i = 0; i < n; ++i) {
      const std::string element = where + "[" + std::to_string(i) + "]";
      auto& record = list.emplace_back();
      if (!ReadRecord(At(in, i), element + ".", record)) problems_.push_back(element);
    }
  }

  static const engine::Json* Member(const engine::Json& object, const char* name);
  static bool IsArray(const engine::Json& in);
  static std::size_t Size(const engine::Json& array);
  static const engine::Json& At(const engine::Json& array, std::size_t i);
  // An integer token, or a whole floating-point number, within 32 bits.
  static bool ReadInteger(const engine::Json& in, std::int32_t& out);

  const engine::Json& object_;
  std::string path_;
  std::vector<std::string>& problems_;
};

template <class R>
void WriteStored(const R& record, JsonWriter& out) {
  StoredFormWriter(out).Write(record);
}

enum class UnknownMembers { Ignore, Report };

// False when `in` is not an object. `path` prefixes every problem ("GAME_DATA.").
template <class R>
bool ReadStored(R& record, const engine::Json& in, const std::string& path, std::vector<std::string>& problems,
                UnknownMembers unknown = UnknownMembers::Ignore) {
  if (!StoredFormReader::IsObject(in)) return false;
  if (unknown == UnknownMembers::Report) {
    stored::MemberNames names;
    record.Describe(names);
    StoredFormReader::ReportUnknown(in, names.names, path, problems);
  }
  StoredFormReader members(in, path, problems);
  record.Describe(members);
  return true;
}

}  // namespace park
