// Runtime conversions between UTF-8 and code page 850, for the tools and the
// window's text input.
#include "platform/cp850.h"

namespace krav {

std::string cp850FromUtf8(std::string_view utf8) {
  std::string out;
  // Each decoded sequence takes at least one byte and gives exactly one, so the output never
  // outgrows this.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // decode moves i past the sequence, which is why the loop header has no step.
    const int b = cp850_detail::byteFor(cp850_detail::decode(utf8, i));
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

std::string utf8FromCp850(std::string_view bytes) {
  std::string out;
  // Only a first guess: box-drawing characters take three bytes each, so the string may still
  // grow.
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    const char32_t cp = b < 128 ? b : cp850_detail::kHigh[b - 128];
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      // Three bytes suffice, as kHigh stays below 0x10000: 0x2500 becomes E2 94 80.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace krav
