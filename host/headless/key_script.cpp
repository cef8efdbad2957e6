// Reading key scripts: "TIME VERB ARGS" lines into events.
#include "host/headless/key_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host/key_names.h"
#include "platform/cp850.h"
#include "platform/key_code.h"

namespace krav {

namespace {

// Every event of a script falls within this many seconds of the start (about
// 115 days), so no time overflows the clock.
constexpr double kLatestSeconds = 1e7;
// A script is a few lines; a longer file is refused.
// A key is held for at most ten minutes.
constexpr Nanos kLongestHold = 600 * kSecond;

// Plain decimals ("12.345678901") are read exactly, to the nanosecond, as a
// recording writes its times; other forms of a number (1e3) through strtod.
bool parseDecimalSeconds(std::string_view text, Nanos& out) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  const auto digits = [](std::string_view d) {
    for (const char c : d)
      if (c < '0' || c > '9') return false;
    return true;
  };
  // Eight whole digits at most keep the multiplication by kSecond far from overflow. Forms such as
  // ".5" or "12." are refused here and reach strtod through parseSeconds.
  if (whole.empty() || whole.size() > 8 || !digits(whole) || !digits(fraction) ||
      (dot != std::string_view::npos && fraction.empty()))
    return false;
  Nanos seconds = 0, nanos = 0;
  for (const char c : whole) seconds = seconds * 10 + (c - '0');
  // Missing digits count as zeros, so the fraction "5" becomes 500000000 nanoseconds.
  for (std::size_t i = 0; i < 9; ++i) nanos = nanos * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  // A carry needs no special case: "0.9999999999" makes nanos a full 1000000000, and the sum below
  // is exactly one second.
  if (fraction.size() > 9 && fraction[9] >= '5') ++nanos;  // the tenth digit rounds
  out = seconds * kSecond + nanos;
  return out <= static_cast<Nanos>(kLatestSeconds) * kSecond;
}

// Tries the exact reading first, because a double cannot hold every nanosecond of a large time. A
// text the exact reader refuses, even for being too late, gets a second reading with its own limit
// check.
bool parseSeconds(std::string_view text, Nanos& out) {
  if (text.empty()) return false;
  if (parseDecimalSeconds(text, out)) return true;
  const std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // strtod stops quietly at the first character it cannot use and also accepts "inf" and "nan", so
  // the whole word must be consumed and the value finite.
  if (end != s.c_str() + s.size() || !std::isfinite(v) || v < 0 || v > kLatestSeconds) return false;
  out = static_cast<Nanos>(std::llround(v * 1e9));
  return true;
}

// The span comes as a double because an interval times a count may not fit an integer: 1e7 seconds
// repeated 100000 times is about 1e21 nanoseconds.
bool withinTheScript(Nanos start, double span) {
  return static_cast<double>(start) + span <= kLatestSeconds * 1e9;
}

// A shot's file goes into the shots folder: a bare name, nothing that leaves it.
bool bareName(const std::string& name) {
  // A zero byte is refused too, since a C file call would end the name there.
  return name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

namespace {
// "CHR65", "EXT72": a number from 0 to 255 after the prefix, in plain digits.
std::optional<int> numberAfter(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 3 || name.substr(0, prefix.size()) != prefix)
    return std::nullopt;
  int n = 0;
  for (const char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  // Comparing with the number written back refuses leading zeros: "CHR065" yields 65, but "65" is
  // not "065". Each code thus has one numeric spelling.
  if (n > 255 || std::to_string(n) != name.substr(prefix.size())) return std::nullopt;
  return n;
}
}  // namespace

// Tries the named keys first, then the numeric forms, then a single character. The length is
// tested after conversion to code page 850, so a letter that takes several bytes in UTF-8 still
// counts as one.
std::optional<KeyCode> keyFromName(std::string_view name) {
  if (const auto code = keyNamed(KeyNaming::Script, name)) return code;
  if (const auto n = numberAfter(name, "CHR")) return KeyCode(static_cast<char>(*n));
  if (const auto n = numberAfter(name, "EXT")) return KeyCode::extended(static_cast<char>(*n));
  const std::string bytes = cp850FromUtf8(name);
  if (bytes.size() == 1) return KeyCode(bytes[0]);
  return std::nullopt;
}

// Returns the whole file, or nothing with `error` set to the path and the reason. An empty file is
// a valid, empty script.
std::optional<std::string> readKeyScriptFile(const std::filesystem::path& path, std::string& error,
                                             std::size_t most) {
  const auto fail = [&](const char* why) {
    error = path.string() + ": " + why;
    return std::nullopt;
  };
  // Opening does not wait for a pipe's writer; the checks below refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  // Closes the descriptor on every way out from here on, the failures included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const std::string notAScript = most > kLongestKeyScript
                                     ? "a key script is a plain file of at most 1 MB, a recording of at most " +
                                           std::to_string(most >> 20) + " MB"
                                     : "a key script is a plain file of at most 1 MB";
  struct stat st {};
  // Asking the open descriptor rather than the path makes sure that the file checked is the one
  // read.
  if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(most)) return fail(notAScript.c_str());
  std::string script;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return script;
    if (n < 0) {
      // A signal interrupted the read before it delivered anything, so it is simply repeated.
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    script.append(buffer, static_cast<std::size_t>(n));
    if (script.size() > most) return fail(notAScript.c_str());  // it grew while being read
  }
}

// The inverse of keyFromName: it looks for a table name first, then falls back to EXT, the
// character itself or CHR. An empty code gives an empty name.
std::string keyName(const KeyCode& code) {
  if (code.empty()) return "";
  for (const KeyName& k : keyNames())
    if (k.code == code) return std::string(k.script);
  const auto byte = static_cast<unsigned char>(code.lastCharacter());
  if (code.isExtended()) return "EXT" + std::to_string(byte);
  // A character that reads back as itself: printable, and no word of its own.
  const std::string utf8 = utf8FromCp850(std::string(1, static_cast<char>(byte)));
  // Blanks and control characters cannot stand as a word in a script line, and the trial reading
  // catches a character that would come back as another key. Whatever fails here is written as CHR
  // and its number.
  if (byte > ' ' && byte != 0x7F && byte != 0xFF && keyFromName(utf8) == code) return utf8;
  return "CHR" + std::to_string(byte);
}

// Events are returned in the order of their lines, not sorted by time. The first bad line discards
// all of them and leaves its number and the reason in `error`.
std::optional<std::vector<ScriptEvent>> parseKeyScript(std::string_view script, std::string& error) {
  std::vector<ScriptEvent> events;
  std::istringstream in{std::string(script)};
  std::string line;
  int number = 0;
  auto bad = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    // Blank and comment lines are skipped after being counted, so error messages match the file's
    // own numbering.
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line);
    std::string timeWord, verb;
    words >> timeWord >> verb;
    ScriptEvent e;
    if (!parseSeconds(timeWord, e.time)) return bad("bad time '" + timeWord + "'");
    if (verb == "key") {
      std::string name;
      if (!(words >> name)) return bad("key needs a name");
      const auto code = keyFromName(name);
      if (!code) return bad("unknown key '" + name + "'");
      e.verb = ScriptEvent::Verb::Key;
      e.key = *code;
      std::string word;
      // The count and the interval may come in either order; if one is repeated, the last counts.
      while (words >> word) {
        if (word.size() > 1 && word[0] == 'x') {
          char* end = nullptr;
          const long n = std::strtol(word.c_str() + 1, &end, 10);
          // strtol returns its extreme value on overflow, so a huge count fails the range test as
          // well.
          if (*end != '\0' || n < 1 || n > 100000) return bad("bad count '" + word + "'");
          e.count = static_cast<int>(n);
        } else if (word == "every") {
          std::string span;
          if (!(words >> span) || !parseSeconds(span, e.every)) return bad("every needs seconds");
        } else {
          return bad("unexpected '" + word + "'");
        }
      }
      // Checked once both options are known. The first press falls at the line's own time, so x3
      // every 0.5 seconds spans 1 second, not 1.5.
      if (!withinTheScript(e.time, static_cast<double>(e.every) * (e.count - 1)))
        return bad("the presses run past 10000000 seconds");
    } else if (verb == "hold") {
      std::string name, span;
      if (!(words >> name)) return bad("hold needs a key and seconds");
      const auto code = keyFromName(name);
      if (!code) return bad("unknown key '" + name + "'");
      if (!(words >> span) || !parseSeconds(span, e.heldFor) || e.heldFor == 0) return bad("hold needs seconds");
      if (e.heldFor > kLongestHold) return bad("a key is held for 600 seconds at most");
      // The release must also fall within the script's limit, not just the start.
      if (!withinTheScript(e.time, static_cast<double>(e.heldFor))) return bad("the presses run past 10000000 seconds");
      e.verb = ScriptEvent::Verb::Hold;
      e.key = *code;
    } else if (verb == "press") {
      std::string what;
      words >> what;
      if (what != "SHIFT") return bad("press takes SHIFT");
      e.verb = ScriptEvent::Verb::Press;
    } else if (verb == "text") {
      // The text is cut from the raw line, because reading it word by word would lose its inner
      // blanks. The search starts behind the time word, and just one space after the verb is
      // dropped: with two, the text begins with a space.
      const auto at = line.find("text", line.find(verb, first + timeWord.size()));
      std::string rest = line.substr(at + 4);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      e.verb = ScriptEvent::Verb::Text;
      e.text = cp850FromUtf8(rest);
    } else if (verb == "shot") {
      if (!(words >> e.text)) return bad("shot needs a file name");
      // The length must exceed four, so a bare ".png" with no name before it is refused.
      const bool png = e.text.size() > 4 && e.text.substr(e.text.size() - 4) == ".png";
      const bool txt = e.text.size() > 4 && e.text.substr(e.text.size() - 4) == ".txt";
      if (!png && !txt) return bad("shot writes NAME.png or NAME.txt");
      if (!bareName(e.text)) return bad("a shot's name is a bare file name");
      e.verb = ScriptEvent::Verb::Shot;
    } else if (verb == "state") {
      e.verb = ScriptEvent::Verb::State;
    } else if (verb == "quit") {
      e.verb = ScriptEvent::Verb::Quit;
    } else {
      return bad("unknown verb '" + verb + "'");
    }
    events.push_back(std::move(e));
  }
  return events;
}

}  // namespace krav
