/*
 * Turns tagged label text into a flat list of styled runs in one left-to-right pass. The parser
 * finds each `<...>` pair, flushes the plain text before it, then lets the tag change the current
 * style or append to the output. The builder stamps each piece with the style in force at that
 * moment and joins equal neighbours. Anything that is not a valid tag returns to the plain text.
 * Stripping runs the same pass with sprites switched off, so both results agree on what counts as
 * a tag.
 */
#include "engine/ui/rich_text.hpp"

#include <cctype>
#include <charconv>
#include <utility>

namespace engine {

namespace {

// The cast to unsigned char matters for UTF-8: std::tolower is undefined for the negative values
// such bytes give where char is signed.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Removes one matching pair only and keeps spaces inside it. A lone or mismatched quote stays part
// of the value.
std::string_view Unquote(std::string_view s) {
  s = Trim(s);
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) return s.substr(1, s.size() - 2);
  return s;
}

// The whole text must be a number that fits an int. For "3x" it returns false although `out`
// already holds 3, so callers must not use `out` after a failure.
bool ParseInt(std::string_view s, int& out) {
  s = Unquote(s);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Attributes of a tag body: `name=value` pairs separated by spaces; values may be quoted.
// The first pair is the tag itself (its value may be missing).
struct Attr {
  std::string key;
  std::string value;
  bool hasValue = false;
};

// For `sprite="Coin" index=2` this gives {sprite, Coin} and {index, 2}. Spaces around '=' are
// allowed, keys are lowered, and values keep their case.
bool SplitAttrs(std::string_view body, std::vector<Attr>& out) {
  std::size_t i = 0, n = body.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    if (i >= n) break;
    std::size_t k = i;
    while (i < n && body[i] != '=' && !std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    Attr a;
    a.key = Lower(body.substr(k, i - k));
    // A key is empty when a pair starts with '=', as in `<=3>`; that rejects the whole body.
    if (a.key.empty()) return false;
    while (i < n && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    if (i < n && body[i] == '=') {
      ++i;
      while (i < n && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
      a.hasValue = true;
      if (i < n && (body[i] == '"' || body[i] == '\'')) {
        char q = body[i++];
        std::size_t v = i;
        while (i < n && body[i] != q) ++i;
        if (i >= n) return false;  // unterminated quote
        a.value = std::string(body.substr(v, i - v));
        ++i;
      } else {
        std::size_t v = i;
        while (i < n && !std::isspace(static_cast<unsigned char>(body[i]))) ++i;
        a.value = std::string(body.substr(v, i - v));
      }
    }
    out.push_back(std::move(a));
  }
  return !out.empty();
}

// Colours are a stack and bold and italic are depths, so each closing tag undoes one level: after
// `<b><b>x</b>` the text is still bold.
struct Style {
  std::vector<Color> colors;
  int bold = 0;
  int italic = 0;
};

class Builder {
 public:
  // Extends the last run when nothing about the style differs, so a tag without effect does not
  // split text: `a</b>b` gives the single run "ab".
  void Text(std::string_view s, const Style& st) {
    if (s.empty()) return;
    std::optional<Color> c;
    if (!st.colors.empty()) c = st.colors.back();
    bool b = st.bold > 0, it = st.italic > 0;
    if (!runs.empty()) {
      TextRun& last = runs.back();
      if (last.kind == TextRun::Kind::Text && last.color == c && last.bold == b && last.italic == it) {
        last.text.append(s);
        return;
      }
    }
    TextRun r;
    r.text = std::string(s);
    r.color = c;
    r.bold = b;
    r.italic = it;
    runs.push_back(std::move(r));
  }
  void Sprite(std::string name, int index, const Style& st) {
    TextRun r;
    r.kind = TextRun::Kind::Sprite;
    r.spriteName = std::move(name);
    r.spriteIndex = index;
    if (!st.colors.empty()) r.color = st.colors.back();
    r.bold = st.bold > 0;
    r.italic = st.italic > 0;
    runs.push_back(std::move(r));
  }
  std::vector<TextRun> runs;
};

// Applies one tag; false when it is not a tag we understand (it then stays as text).
bool ApplyTag(std::string_view body, Style& st, Builder& out, bool emit) {
  std::string_view b = Trim(body);
  if (b.empty()) return false;
  // Closing tags report success even with nothing open. That is how a stray one vanishes instead
  // of showing as text, and the checks keep the depths from going negative.
  if (b.front() == '/') {
    std::string name = Lower(Trim(b.substr(1)));
    if (name == "color") {
      if (!st.colors.empty()) st.colors.pop_back();
      return true;
    }
    if (name == "b") {
      if (st.bold > 0) st.bold--;
      return true;
    }
    if (name == "i") {
      if (st.italic > 0) st.italic--;
      return true;
    }
    return false;
  }
  std::vector<Attr> attrs;
  if (!SplitAttrs(b, attrs)) return false;
  const Attr& head = attrs.front();
  // The size check refuses extra attributes, so `<b x>` stays visible as text.
  if (head.key == "b" && !head.hasValue && attrs.size() == 1) {
    st.bold++;
    return true;
  }
  if (head.key == "i" && !head.hasValue && attrs.size() == 1) {
    st.italic++;
    return true;
  }
  if (head.key == "br" && !head.hasValue && attrs.size() == 1) {
    // Goes through Text, so `a<br>b` stays one run holding "a\nb".
    out.Text("\n", st);
    return true;
  }
  if (head.key == "color" && head.hasValue && attrs.size() == 1) {
    auto c = ParseColorText(head.value);
    if (!c) return false;
    st.colors.push_back(*c);
    return true;
  }
  if (head.key == "sprite") {
    std::string name;
    int index = 0;
    // A number is an index only when the tag holds no double quote: `<sprite=3>` gives index 3,
    // while `<sprite="3">` gives the name "3".
    if (head.hasValue) {
      // <sprite=3> is an index, <sprite="Name"> a name.
      int n = 0;
      if (ParseInt(head.value, n) && Trim(body).find('"') == std::string_view::npos) index = n;
      else name = head.value;
    }
    // Later attributes override what the head gave. An unknown one refuses the tag before any run
    // has been added.
    for (std::size_t i = 1; i < attrs.size(); ++i) {
      const Attr& a = attrs[i];
      if (a.key == "name" && a.hasValue) name = a.value;
      else if (a.key == "index" && a.hasValue) {
        if (!ParseInt(a.value, index)) return false;
      } else if (a.key == "tint" || a.key == "color") {
        // Drawn at the text colour anyway.
      } else {
        return false;
      }
    }
    // Without `emit` the tag is still checked and consumed; just its run is left out.
    if (emit) out.Sprite(std::move(name), index, st);
    return true;
  }
  return false;
}

std::vector<TextRun> Parse(std::string_view text, bool emitSprites) {
  Builder out;
  Style st;
  std::size_t i = 0, n = text.size(), plainStart = 0;
  while (i < n) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    std::size_t close = text.find('>', i + 1);
    // An unclosed '<' ends the scan, and the last flush writes the rest as plain text.
    if (close == std::string_view::npos) break;
    // A '<' inside the tag means this one was a literal '<'.
    std::size_t inner = text.find('<', i + 1);
    // In `1 < 2 <b>x</b>` the first '<' finds the '>' of `<b>`, but another '<' comes sooner.
    // Scanning resumes there with `plainStart` unmoved, so "1 < 2 " stays whole.
    if (inner != std::string_view::npos && inner < close) {
      i = inner;
      continue;
    }
    Style before = st;
    // Must come before ApplyTag, because this text belongs to the style before the tag.
    out.Text(text.substr(plainStart, i - plainStart), st);
    if (ApplyTag(text.substr(i + 1, close - i - 1), st, out, emitSprites)) {
      plainStart = close + 1;
    } else {
      st = before;
      // The text before the tag is already out, so the plain stretch restarts at its '<'. The
      // builder then joins the pieces: `a<x>b` becomes one run again.
      plainStart = i;  // keep the tag as text
    }
    i = close + 1;
  }
  out.Text(text.substr(plainStart), st);
  return std::move(out.runs);
}

}  // namespace

std::optional<Color> ParseColorText(std::string_view text) {
  std::string_view s = Unquote(text);
  if (!s.empty() && s.front() == '#') {
    s.remove_prefix(1);
    std::vector<int> d;
    for (char c : s) {
      int h = HexDigit(c);
      if (h < 0) return std::nullopt;
      d.push_back(h);
    }
    auto byte = [&](std::size_t k) { return static_cast<float>(d[k] * 16 + d[k + 1]) / 255.0f; };
    // Short form: each digit is doubled, and 17 times a digit does that. `#f80` gives 15*17 = 255,
    // 8*17 = 136 and 0.
    if (d.size() == 3 || d.size() == 4) {
      Color c;
      c.r = static_cast<float>(d[0] * 17) / 255.0f;
      c.g = static_cast<float>(d[1] * 17) / 255.0f;
      c.b = static_cast<float>(d[2] * 17) / 255.0f;
      c.a = d.size() == 4 ? static_cast<float>(d[3] * 17) / 255.0f : 1.0f;
      return c;
    }
    // Digit pairs start at 0, 2 and 4, with alpha at 6; without alpha the colour is opaque. `byte`
    // does no bounds check and relies on this size test.
    if (d.size() == 6 || d.size() == 8) return Color{byte(0), byte(2), byte(4), d.size() == 8 ? byte(6) : 1.0f};
    return std::nullopt;
  }
  static const std::pair<const char*, Color> kNames[] = {
      {"white", {1, 1, 1, 1}},     {"black", {0, 0, 0, 1}},       {"red", {1, 0, 0, 1}},
      {"green", {0, 1, 0, 1}},     {"blue", {0, 0, 1, 1}},        {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.5f, 0, 1}}, {"purple", {0.63f, 0.13f, 0.94f, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}},
  };
  std::string name = Lower(s);
  for (auto& [n, c] : kNames)
    if (name == n) return c;
  return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text) { return Parse(text, true); }

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const TextRun& r : Parse(text, false)) out += r.text;
  return out;
}

}  // namespace engine
