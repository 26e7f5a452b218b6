#pragma once
// Record lists of the saved game are deques: pads keep references to their records, and a deque
// keeps those valid when a record is appended.
#include <deque>

#include "engine/reflect/fields.hpp"

template <class T>
struct engine::FieldTraits<std::deque<T>> {
  static constexpr const char* kind = "list";
  static void Save(const std::deque<T>& v, Json& out, SaveContext& ctx) {
    out = Json::array();
    for (const T& e : v) {
      Json j;
      OpsOf<T>().save(&e, j, ctx);
      out.push_back(std::move(j));
    }
  }
  static bool Load(std::deque<T>& v, const Json& in, LoadContext& ctx, std::string& err) {
    if (!in.is_array()) return detail::WrongType(err, "an array", in);
    v.clear();
    v.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
      std::string e;
      if (!OpsOf<T>().load(&v[i], in[i], ctx, e)) {
        err = std::string("[") + std::to_string(i) + "]: " + e;
        return false;
      }
    }
    return true;
  }
  static void Copy(std::deque<T>& d, const std::deque<T>& s, CopyContext& ctx) {
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) OpsOf<T>().copy(&d[i], &s[i], ctx);
  }
};
