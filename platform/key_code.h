// The key codes that the programs take from the keyboard: what a poll
// returns, and the named keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace krav {

// What a keyboard poll returns: nothing when no key is waiting, one
// character for an ordinary key, or NUL followed by the scan-code character
// for an extended key (the arrows, the editing and the function keys). Two
// bytes: how many characters, and the last of them.
class KeyCode {
 public:
  constexpr KeyCode() = default;
  // An ordinary key, by the character it gives.
  constexpr explicit KeyCode(char c) : size_(1), last_(c) {}
  // A key written as its characters: "" for none, "a" for an ordinary key.
  template <std::size_t N>
    requires(N == 1 || N == 2)
  constexpr KeyCode(const char (&text)[N]) : size_(N - 1), last_(text[0]) {}
  // An extended key, by its scan-code character.
  static constexpr KeyCode extended(char scan) {
    KeyCode k;
    k.size_ = 2;
    k.last_ = scan;
    return k;
  }

  constexpr bool empty() const { return size_ == 0; }
  constexpr bool isCharacter() const { return size_ == 1; }
  constexpr bool isExtended() const { return size_ == 2; }
  // The first character: an ordinary key's character; NUL for an extended
  // key and for no key.
  constexpr char firstCharacter() const { return size_ == 1 ? last_ : '\0'; }
  // The last character: an ordinary key's character, an extended key's scan
  // code, NUL for no key. The routines that look only at it take an extended
  // key for the character of its scan code ("H" for the up arrow).
  constexpr char lastCharacter() const { return last_; }
  // The characters, as the programs of the PC saw them.
  std::string text() const {
    std::string s;
    if (size_ == 2) s += '\0';
    if (size_ != 0) s += last_;
    return s;
  }

  constexpr bool operator==(const KeyCode&) const = default;

 private:
  std::uint8_t size_ = 0;
  char last_ = '\0';
};
static_assert(sizeof(KeyCode) == 2);

// Writes the key's characters, as a string of them would be written.
std::ostream& operator<<(std::ostream& out, const KeyCode& key);

namespace keys {
inline constexpr KeyCode kEscape{'\x1b'};
inline constexpr KeyCode kEnter{'\r'};
inline constexpr KeyCode kBackspace{'\b'};
inline constexpr KeyCode kTab{'\t'};
inline constexpr KeyCode kSpace{' '};
inline constexpr KeyCode kUp = KeyCode::extended('H');
inline constexpr KeyCode kDown = KeyCode::extended('P');
inline constexpr KeyCode kLeft = KeyCode::extended('K');
inline constexpr KeyCode kRight = KeyCode::extended('M');
inline constexpr KeyCode kInsert = KeyCode::extended('R');
inline constexpr KeyCode kDelete = KeyCode::extended('S');
inline constexpr KeyCode kHome = KeyCode::extended('G');
inline constexpr KeyCode kEnd = KeyCode::extended('O');
inline constexpr KeyCode kPageUp = KeyCode::extended('I');
inline constexpr KeyCode kPageDown = KeyCode::extended('Q');
// F1..F10 are scan codes 59..68, F11 and F12 133 and 134.
constexpr KeyCode function(int n) { return KeyCode::extended(static_cast<char>(n <= 10 ? 58 + n : 122 + n)); }
}  // namespace keys

}  // namespace krav
