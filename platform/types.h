// The small value types that the programs exchange with the platform: key codes,
// captured images, put actions, line shapes and the failure that ends a program.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace krav {

// Empty when no key is waiting, one character for an ordinary key, NUL followed
// by the scan-code character for an extended key.
using KeyCode = std::string;

namespace keys {
inline const KeyCode kEscape{"\x1b"};
inline const KeyCode kEnter{"\r"};
inline const KeyCode kBackspace{"\b"};
inline const KeyCode kTab{"\t"};
inline const KeyCode kSpace{" "};
inline KeyCode extended(char scan) { return KeyCode{'\0', scan}; }
inline const KeyCode kUp = extended('H');
inline const KeyCode kDown = extended('P');
inline const KeyCode kLeft = extended('K');
inline const KeyCode kRight = extended('M');
inline const KeyCode kInsert = extended('R');
inline const KeyCode kDelete = extended('S');
inline const KeyCode kHome = extended('G');
inline const KeyCode kEnd = extended('O');
inline const KeyCode kPageUp = extended('I');
inline const KeyCode kPageDown = extended('Q');
// F1..F10 are scan codes 59..68, F11 and F12 133 and 134.
inline KeyCode function(int n) {
  return extended(static_cast<char>(n <= 10 ? 58 + n : 122 + n));
}
}  // namespace keys

// How putImage combines an image pixel v with the page pixel p.
enum class PutAction { PSET, PRESET, AND, OR, XOR };

// What drawLine draws between its two points.
enum class LineShape { Line, Box, FilledBox };

// A rectangle of colour numbers captured from a page, row by row.
struct SpriteImage {
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * w + x)]; }
};

enum class Failure {
  FileNotFound,
  InputPastEndOfFile,
  IllegalFunctionCall,
  DiskFull,
  PathFileAccessError,
};

const char* failureMessage(Failure failure);

// The failure path of a program: a missing or damaged data file, an invalid
// drawing or music string. The program's main shows the message and ends.
class ProgramFailure : public std::runtime_error {
 public:
  explicit ProgramFailure(Failure failure)
      : std::runtime_error(failureMessage(failure)), failure_(failure) {}
  Failure failure() const { return failure_; }

 private:
  Failure failure_;
};

// The host ended the run: the window was closed, or a headless script or time
// limit ran out. The program stops at once, without its failure path.
class HostClosed : public std::runtime_error {
 public:
  explicit HostClosed(const std::string& why) : std::runtime_error(why) {}
};

}  // namespace krav
