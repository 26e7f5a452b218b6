#pragma once
// Compact JSON written straight into a string, members in the order they are written. The saved
// game is written after every money change, so this skips building a document first.
#include <cstdint>
#include <string>
#include <string_view>

namespace park {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view name);
  void Int(std::int64_t value);
  // Shortest text that reads back to the same bits, always with a fraction or an exponent so
  // that readers keep it a floating-point number (-0.0 stays negative). A NaN or an infinity,
  // which JSON cannot hold, is written as null and clears AllFinite().
  void Double(double value);
  void Bool(bool value);
  void String(std::string_view value);
  void Null();

  bool AllFinite() const { return allFinite_; }

 private:
  void BeforeValue();
  std::string& out_;
  bool needComma_ = false;
  bool afterKey_ = false;
  bool allFinite_ = true;
};

}  // namespace park
