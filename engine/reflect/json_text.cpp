/*
 * Feeds the library's SAX events into a builder that assembles the value directly. A container is
 * placed in its parent as soon as it opens, and a stack of frames points at the containers still
 * being filled, so scalars and containers share one placement path. A callback returning false
 * stops the parse, and its reason leaves through the builder's error string. The caller's value is
 * assigned only once the whole text has parsed.
 */
#include "engine/reflect/json_text.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/reflect/json.hpp"

namespace engine {
namespace {

// Builds the value in place; nlohmann's own builder looks every member name up linearly in the
// ordered object, which makes a large object quadratic to read.
class Builder {
 public:
  explicit Builder(Json& root) : root_(root) {}

  const std::string& error() const { return error_; }

  bool null() { return Place(Json(nullptr)); }
  bool boolean(bool v) { return Place(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return Place(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return Place(Json(v)); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return Place(Json(v)); }
  bool string(Json::string_t& v) { return Place(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return Place(Json::binary(std::move(v))); }

  bool start_object(std::size_t) { return Open(Json::object()); }
  // Held until the value arrives. A nested object may overwrite it, because that object was
  // already placed under its own name.
  bool key(Json::string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_array() { return Close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag; keep line, column and reason.
    std::string what = e.what();
    if (auto tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
    error_ = "not valid JSON: " + what;
    return false;
  }

 private:
  // Member name -> position, made once an object has enough members to be worth it.
  using Index = std::unordered_map<std::string, std::size_t>;
  static constexpr std::size_t kIndexFrom = 16;

  // `value` points into the parent's storage. It stays valid because a parent gains no elements
  // until the open child is closed and its frame popped.
  struct Frame {
    Json* value;
    std::unique_ptr<Index> index;
  };

  bool Open(Json&& container) {
    // Checked before pushing: with a limit of 512, the 512th nested container still opens and the
    // 513th fails.
    if (static_cast<int>(open_.size()) >= kJsonMaxDepth) {
      error_ = "nested deeper than " + std::to_string(kJsonMaxDepth) + " arrays and objects";
      return false;
    }
    Json* placed = PlaceValue(std::move(container));
    open_.push_back({placed, nullptr});
    return true;
  }

  bool Close() {
    open_.pop_back();
    return true;
  }

  bool Place(Json&& v) {
    PlaceValue(std::move(v));
    return true;
  }

  Json* PlaceValue(Json&& v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& top = open_.back();
    if (top.value->is_array()) {
      auto& list = top.value->get_ref<Json::array_t&>();
      list.push_back(std::move(v));
      return &list.back();
    }
    auto& members = top.value->get_ref<Json::object_t&>();
    // One past the end means the name is new.
    std::size_t at = members.size();
    if (top.index) {
      // A new name is recorded at the position the append below will give it; a repeated one
      // yields its earlier position.
      auto [it, added] = top.index->try_emplace(key_, at);
      at = it->second;
    } else {
      for (std::size_t i = 0; i < members.size(); ++i)
        if (members.Container::operator[](i).first == key_) {
          at = i;
          break;
        }
    }
    if (at < members.size()) {
      members.Container::operator[](at).second = std::move(v);
      return &members.Container::operator[](at).second;
    }
    // The vector's own append, which skips the ordered map's search for the name.
    members.Container::emplace_back(key_, std::move(v));
    // The 16th member triggers this, so the scan above compares at most 15 names.
    if (!top.index && members.size() >= kIndexFrom) {
      top.index = std::make_unique<Index>();
      for (std::size_t i = 0; i < members.size(); ++i) top.index->emplace(members.Container::operator[](i).first, i);
    }
    return &members.Container::back().second;
  }

  Json& root_;
  std::vector<Frame> open_;
  std::string key_;
  std::string error_;
};

}  // namespace

bool ParseJson(std::string_view text, Json& out, std::string& err, std::size_t maxBytes) {
  if (text.size() > maxBytes) {
    err = std::to_string(text.size()) + " bytes long, more than the " + std::to_string(maxBytes) + " allowed";
    return false;
  }
  Json value;
  Builder builder(value);
  // The last argument rejects trailing text, so "1 2" fails.
  if (!Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true)) {
    err = builder.error().empty() ? std::string("not valid JSON") : builder.error();
    return false;
  }
  out = std::move(value);
  return true;
}

}  // namespace engine
