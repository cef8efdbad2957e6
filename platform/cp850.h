// Texts of the programs are code page 850 bytes. They are written readably in
// the source as UTF-8 literals and converted at compile time: cp850("VOCÊ").
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace krav {

namespace cp850_detail {
// Unicode code points of the code page 850 bytes 128..255.
inline constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

constexpr int byteFor(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == cp) return 128 + i;
  return -1;
}

// Decodes one UTF-8 sequence at s[i], advancing i.
constexpr char32_t decode(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  char32_t cp = b & (0x3F >> extra);
  while (extra-- > 0 && i < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

constexpr std::size_t lengthOf(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) decode(s, i);
  return n;
}
}  // namespace cp850_detail

// A fixed-size code page 850 text made at compile time.
template <std::size_t N>
struct Cp850Text {
  std::array<char, N> bytes{};
  constexpr std::string_view view() const { return {bytes.data(), N}; }
  constexpr operator std::string_view() const { return view(); }
  std::string str() const { return std::string(bytes.data(), N); }
};

template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

template <Utf8Literal S>
consteval auto cp850Convert() {
  constexpr std::size_t n = cp850_detail::lengthOf(S.view());
  Cp850Text<n> out{};
  std::size_t i = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const int b = cp850_detail::byteFor(cp850_detail::decode(S.view(), i));
    if (b < 0) throw "character not in code page 850";  // a compile-time error
    out.bytes[k] = static_cast<char>(b);
  }
  return out;
}

// Runtime conversion for tools (characters outside code page 850 become "?").
std::string cp850FromUtf8(std::string_view utf8);
// And back, for showing code page 850 text in a UTF-8 terminal or file.
std::string utf8FromCp850(std::string_view bytes);

}  // namespace krav

namespace krav {
// The converted text lives in static storage, so views of it never dangle.
template <Utf8Literal S>
inline constexpr auto kCp850Text = cp850Convert<S>();
}  // namespace krav

// cp850("VOCÊ") is a std::string_view of code page 850 bytes made at compile time.
#define cp850(literal) (::krav::kCp850Text<::krav::Utf8Literal(literal)>.view())
