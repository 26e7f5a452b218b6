#pragma once
// The C++20 library pieces the game uses that older standard libraries lack: the WebAssembly
// toolchain's libc++ 13 has no <coroutine>, no std::bit_cast and no floating-point
// std::to_chars / std::from_chars. With that library this header supplies them; with any other
// it only includes the standard headers, so those builds use the library's own.
//
// engine::numtext holds the portable number texts the fallbacks are made of. They are built in
// every configuration so that the desktop tests can hold them to the desktop library's texts.
#include <version>

#include <bit>
#include <charconv>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace engine::numtext {
// The shortest text that reads back to `value`, fixed or scientific, whichever is shorter
// (fixed on a tie): what std::to_chars(first, last, value) writes.
std::to_chars_result Shortest(char* first, char* last, double value);
// Scientific notation with the shortest digits that read back (precision < 0) or with
// `precision` digits after the point.
std::to_chars_result Scientific(char* first, char* last, double value, int precision);
// A decimal number in the general format, as std::from_chars reads it: no leading space or
// plus sign; on a value out of range `value` is left as it was.
std::from_chars_result Parse(const char* first, const char* last, double& value);
}  // namespace engine::numtext

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define JP_STD_COMPAT 1
#include <experimental/coroutine>

// Adding declarations to std is what this header is for: these names are the ones the later
// library provides, so code written against it compiles unchanged.
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;

template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
To bit_cast(const From& from) noexcept {
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

inline to_chars_result to_chars(char* first, char* last, double value) {
  return engine::numtext::Shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt) {
  return fmt == chars_format::scientific ? engine::numtext::Scientific(first, last, value, -1)
                                         : engine::numtext::Shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision) {
  return fmt == chars_format::scientific ? engine::numtext::Scientific(first, last, value, precision)
                                         : engine::numtext::Shortest(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return engine::numtext::Parse(first, last, value);
}
}  // namespace std
#else
#include <coroutine>
#endif
