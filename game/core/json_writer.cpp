/*
 * Appends JSON text straight to the caller's string, using two flags in place of a nesting stack.
 * Values go through BeforeValue, which writes the comma owed to a previous sibling; an opening
 * bracket clears that debt, and a closing bracket or finished scalar sets it. Key writes its own
 * comma and colon, then marks the next value as belonging to it. The caller balances Begin and End
 * calls and follows each Key with one value.
 */
#include "game/core/json_writer.hpp"

#include <charconv>
#include <cmath>

#include "engine/core/std_compat.hpp"

namespace park {

namespace {
bool NeedsEscape(std::string_view s) {
  // The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative where char is
  // signed.
  for (char ch : s)
    if (ch == '"' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20) return true;
  return false;
}

void AppendEscaped(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  if (!NeedsEscape(s)) {
    out.append(s);
    out += '"';
    return;
  }
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}
}  // namespace

void JsonWriter::BeforeValue() {
  if (!afterKey_ && needComma_) out_ += ',';
  afterKey_ = false;
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  needComma_ = false;
}

void JsonWriter::EndObject() {
  out_ += '}';
  needComma_ = true;
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  needComma_ = false;
}

void JsonWriter::EndArray() {
  out_ += ']';
  needComma_ = true;
}

void JsonWriter::Key(std::string_view name) {
  char buf[64];
  // The 4 covers the comma, two quotes and colon, so names of up to 60 bytes fit the buffer.
  if (name.size() + 4 <= sizeof buf && !NeedsEscape(name)) {
    // The usual case, a short plain member name: one append for the whole token.
    std::size_t n = 0;
    if (needComma_) buf[n++] = ',';
    buf[n++] = '"';
    name.copy(buf + n, name.size());
    n += name.size();
    buf[n++] = '"';
    buf[n++] = ':';
    out_.append(buf, n);
  } else {
    if (needComma_) out_ += ',';
    AppendEscaped(out_, name);
    out_ += ':';
  }
  afterKey_ = true;
  needComma_ = false;
}

void JsonWriter::Int(std::int64_t value) {
  BeforeValue();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, r.ptr);
  needComma_ = true;
}

void JsonWriter::Double(double value) {
  BeforeValue();
  needComma_ = true;
  if (!std::isfinite(value)) {
    out_ += "null";
    allFinite_ = false;
    return;
  }
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  bool marked = false;
  // A whole number such as 5 comes out of to_chars as "5" and gets ".0"; "1e+22" already reads as
  // floating point.
  for (const char* p = buf; p < r.ptr; ++p)
    if (*p == '.' || *p == 'e') {
      marked = true;
      break;
    }
  out_.append(buf, r.ptr);
  if (!marked) out_ += ".0";
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  needComma_ = true;
}

void JsonWriter::String(std::string_view value) {
  BeforeValue();
  AppendEscaped(out_, value);
  needComma_ = true;
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
  needComma_ = true;
}

}  // namespace park
