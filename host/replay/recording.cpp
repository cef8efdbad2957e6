// Writing and reading the recordings' header, the files it keeps in base64,
// and the scratch folder a replay runs in.
#include "host/replay/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/data_files.h"
#include "platform/platform.h"

namespace krav {

namespace fs = std::filesystem;

namespace {

// Turns a run's start, events and end into text, reads that text back, and sets up a temporary
// folder with the files the run began with. headerText, eventLine and endLine write the pieces;
// readRecording checks the header and the end line itself and leaves the events to parseKeyScript.
// File contents travel from recordedFiles through toBase64 into the header, and back through
// fromBase64 to ScratchFolder, which writes them out. A file that was absent has no bytes, which
// is kept distinct from an empty one throughout.
constexpr std::string_view kFirstLine = "# VORTANEL recording, format ";
// The programs read data files of at most 1 MB; one byte more is kept of a
// larger file, so that a replay refuses it as the run did.
constexpr std::size_t kKeptBytes = (1 << 20) + 1;

constexpr char kDigits64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for a character that is no digit, "=" included; fromBase64 deals with padding itself.
int valueOf64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string dateTimeText(const LocalDateTime& t) {
  char text[32];
  // A year of up to four digits gives the 19 characters that readDateTime demands.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

// "YYYY-MM-DD HH:MM:SS" with every field in its range.
std::optional<LocalDateTime> readDateTime(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      // The -1 lies below the lowest value of every field, so the range tests below refuse it too.
      if (text[i] < '0' || text[i] > '9') return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  LocalDateTime t{number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2)};
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before the day, so kDays is indexed only from 0 to 11.
  if (t.year < 0 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > kDays[t.month - 1] || t.hour < 0 ||
      t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
    return std::nullopt;
  return t;
}

bool knownFile(std::string_view name) {
  for (const std::string_view f : kRecordedFiles)
    if (f == name) return true;
  return false;
}

// A file's bytes, up to kKeptBytes, as the programs would read them (a
// plain file, or a link to one); none when there is no such file to read.
std::optional<std::string> readKept(const fs::path& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe. The type is then
  // checked on the open descriptor, so the file checked is the file read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // Set before reading, so an empty plain file gives an empty string and not nullopt.
    bytes.emplace();
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes->append(buffer, static_cast<std::size_t>(n));
      // Reads of full buffers reach 1048576 bytes after 64 turns, one short of the limit; the next
      // read goes past it, hence the cut to the exact size.
      if (bytes->size() >= kKeptBytes) {
        bytes->resize(kKeptBytes);
        break;
      }
    }
  }
  ::close(fd);
  return bytes;
}

// Folds only the letters A to Z; other bytes must match exactly.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string toBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    // n bytes give n + 1 digits, the rest "=". For "M" (0x4D), v is 0x4D0000, its first two digits
    // are 19 and 16, and the result is "TQ==".
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits64[v >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

std::optional<std::string> fromBase64(std::string_view text) {
  // toBase64 writes whole groups of four; this also keeps text[i + 3] below within the text.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::uint32_t v = 0;
    int padding = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      int d = valueOf64(c);
      // "=" counts only in the last group, as its fourth character or as its third and fourth
      // together: "TQ=A" is refused.
      if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
        d = 0;
        ++padding;
      } else if (d < 0 || padding > 0) {
        return std::nullopt;
      }
      v = v << 6 | static_cast<std::uint32_t>(d);
    }
    // The bits that padding leaves over are zero in what toBase64 writes.
    if ((padding == 1 && (v & 0xFF) != 0) || (padding == 2 && (v & 0xFFFF) != 0)) return std::nullopt;
    // Each "=" takes one byte off the group: "TQ==" has padding 2 and v 0x4D0000, so only 0x4D is
    // added.
    for (int k = 0; k < 3 - padding; ++k) out += static_cast<char>(v >> (16 - 8 * k) & 0xFF);
  }
  return out;
}

std::string exactSeconds(Nanos t) {
  char text[40];
  // The fraction is padded to nine digits, so 5 ns is "0.000000005"; without the zeros it would
  // read back as half a second.
  std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(t / kSecond),
                static_cast<long long>(t % kSecond));
  return text;
}

std::string eventLine(Nanos at, std::string_view what) {
  std::string line = exactSeconds(at);
  line += ' ';
  line += what;
  line += '\n';
  return line;
}

// The leading "#" makes the line a comment to parseKeyScript.
std::string endLine(Nanos at) { return "# end " + exactSeconds(at) + "\n"; }

// The format line must come first, since isRecording looks only at the start of the text.
std::string headerText(const RecordingHeader& h) {
  std::string text = std::string(kFirstLine) + std::to_string(kRecordingFormat) + "\n";
  text += "# program " + h.program + "\n";
  if (!h.version.empty()) text += "# version " + h.version + "\n";
  text += "# started " + dateTimeText(h.started) + "\n";
  // An empty file gives "base64" with no data after it, which readRecording takes as zero bytes;
  // "none" means there was no file.
  for (const RecordedFile& f : h.files)
    text += "# file " + f.name + (f.bytes ? " base64 " + toBase64(*f.bytes) : std::string(" none")) + "\n";
  return text;
}

bool isRecording(std::string_view text) { return text.substr(0, kFirstLine.size()) == kFirstLine; }

// Goes through the lines once for the header and the end, then parses the script part as a whole.
// A failure at any step sets error and returns nullopt.
std::optional<Recording> readRecording(std::string_view text, std::string& error) {
  Recording r;
  if (!isRecording(text)) {
    error = "line 1: not a recording (it does not start with \"" + std::string(kFirstLine) + "N\")";
    return std::nullopt;
  }
  std::size_t at = 0;
  int number = 0;
  auto bad = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  bool inHeader = true, haveStarted = false;
  std::size_t bodyStart = 0;  // where the key script begins (after the header)
  int bodyFirstLine = 1;
  std::size_t scriptEnd = text.size();
  while (at < text.size()) {
    const std::size_t eol = text.find('\n', at);
    // A last line without its line feed was being written when the run was
    // stopped: an event there may be cut short ("key S" of "key SPACE"), so
    // it is left out; an end line is taken if it is whole.
    const bool unfinished = eol == std::string_view::npos;
    if (unfinished && text.substr(at, 6) != "# end ") {
      scriptEnd = at;
      break;
    }
    std::string_view line = text.substr(at, (eol == std::string_view::npos ? text.size() : eol) - at);
    const std::size_t lineStart = at;
    at = eol == std::string_view::npos ? text.size() : eol + 1;
    ++number;
    // Accepts lines that end in CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 1) {
      const std::string_view rest = line.substr(kFirstLine.size());
      // At most nine digits keep the value within an int for atoi. The substr above cannot fail,
      // as isRecording has matched the prefix.
      if (rest.empty() || rest.size() > 9 || rest.find_first_not_of("0123456789") != std::string_view::npos)
        return bad("the recording's format is not a number");
      const int format = std::atoi(std::string(rest).c_str());
      if (format != kRecordingFormat) {
        error = "a recording in format " + std::string(rest) + "; this program reads format " +
                std::to_string(kRecordingFormat);
        return std::nullopt;
      }
      continue;
    }
    if (line.rfind("# end ", 0) == 0) {
      std::string scriptError;
      // The time is read as that of a made-up event: "# end 12.500000000" becomes "12.500000000
      // quit". It thus follows the same number rules as the events.
      const auto parsed = parseKeyScript(std::string(line.substr(6)) + " quit", scriptError);
      if (!parsed || parsed->size() != 1) {
        if (!unfinished) return bad("bad end time");
        // An end line without its line feed that does not parse is dropped, not refused, and the
        // script stops before it.
        scriptEnd = lineStart;
        break;
      }
      r.end = parsed->front().time;
      inHeader = false;
      continue;
    }
    // Blank lines and comments may still follow the end.
    if (r.end && !line.empty() && line[0] != '#') return bad("an event after the end");
    if (!inHeader) continue;
    // The first line without "# ", even a blank one, closes the header; a "# file" line after it
    // is a plain comment.
    if (line.rfind("# ", 0) != 0) {
      inHeader = false;
      bodyStart = lineStart;
      bodyFirstLine = number;
      continue;
    }
    std::istringstream words{std::string(line.substr(2))};
    std::string key;
    words >> key;
    if (key == "program") {
      std::string program, extra;
      words >> program;
      if ((program != "KRAV" && program != "KRAV-SET") || (words >> extra)) return bad("the program is KRAV or KRAV-SET");
      if (!r.header.program.empty()) return bad("a second program line");
      r.header.program = program;
    } else if (key == "version") {
      words >> r.header.version;
    } else if (key == "started") {
      // The date begins after the 10 characters of "# started ". A bare "# started" has 9, and
      // substr(10) would throw on it, hence the length test.
      const auto t = readDateTime(line.size() > 10 ? line.substr(10) : std::string_view{});
      if (!t) return bad("the start is YYYY-MM-DD HH:MM:SS");
      if (haveStarted) return bad("a second started line");
      r.header.started = *t;
      haveStarted = true;
    } else if (key == "file") {
      std::string name, how, data, extra;
      words >> name >> how;
      if (!knownFile(name)) return bad("a recording keeps KRAV.REC and CLOCK.DLL, not '" + name + "'");
      for (const RecordedFile& f : r.header.files)
        if (f.name == name) return bad("a second file line for " + name);
      RecordedFile f{name, std::nullopt};
      if (how == "base64") {
        words >> data;
        const auto bytes = fromBase64(data);
        if (!bytes || (words >> extra)) return bad("the bytes of " + name + " are not base64");
        // Exactly kKeptBytes is allowed: it is what readKept leaves of a file too large to be
        // read.
        if (bytes->size() > kKeptBytes) return bad(name + " is longer than a data file can be");
        f.bytes = *bytes;
      } else if (how != "none" || (words >> extra)) {
        return bad("a file line ends in 'base64 DATA' or 'none'");
      }
      r.header.files.push_back(std::move(f));
    }
    // Other comments are the reader's own.
  }
  auto missing = [&](const std::string& what) {
    error = "the recording's header has no " + what;
    return std::nullopt;
  };
  if (r.header.program.empty()) return missing("program line");
  if (!haveStarted) return missing("started line");
  // Each file needs its line, even if only "none", so a file's absence is always stated.
  for (const std::string_view name : kRecordedFiles) {
    bool found = false;
    for (const RecordedFile& f : r.header.files) found = found || f.name == name;
    if (!found) return missing("file line for " + std::string(name));
  }
  // No line closed the header, so the script is empty.
  if (inHeader) bodyStart = scriptEnd;
  // The key script, with its line numbers as in the file.
  std::string script(static_cast<std::size_t>(bodyFirstLine - 1), '\n');
  script.append(text.substr(bodyStart, scriptEnd - std::min(bodyStart, scriptEnd)));
  auto events = parseKeyScript(script, error);
  if (!events) return std::nullopt;
  r.events = std::move(*events);
  return r;
}

std::vector<RecordedFile> recordedFiles(const fs::path& folder) {
  std::vector<RecordedFile> files;
  for (const std::string_view name : kRecordedFiles) {
    RecordedFile f{std::string(name), std::nullopt};
    // A file not found, or not a plain file, keeps its entry without bytes, and headerText writes
    // it as "none".
    if (const auto path = findDataFile(folder, name)) f.bytes = readKept(*path);
    files.push_back(std::move(f));
  }
  return files;
}

// Copies the other files of from, then writes the recorded ones with their bytes from the
// recording, so the replay does not depend on what from holds of those now.
ScratchFolder::ScratchFolder(const fs::path& from, const std::vector<RecordedFile>& files) {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "vortanel-replay-XXXXXX").string();
  // mkdtemp replaces the six X's in pattern itself, which then holds the folder's real name.
  if (ec || ::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error(std::string("cannot make a folder for the replay: ") + std::strerror(errno));
  path_ = pattern;
  try {
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.empty() || name[0] == '.') continue;
      bool recorded = false;
      // Compared without case, so a "krav.rec" in from is not copied beside the recorded KRAV.REC.
      for (const RecordedFile& f : files) recorded = recorded || sameIgnoringCase(f.name, name);
      if (recorded) continue;
      const auto bytes = readKept(it->path());
      // Folders and other things that are not plain files give nullopt. A file that reached the
      // limit may have been cut by readKept, so it is left out rather than copied in part.
      if (!bytes || bytes->size() >= kKeptBytes) continue;
      std::ofstream(path_ / name, std::ios::binary) << *bytes;
    }
    if (ec) throw std::runtime_error("cannot read " + from.string() + ": " + ec.message());
    for (const RecordedFile& f : files) {
      // The loop above skipped this name as well, so a file the run did not have is missing in the
      // replay too.
      if (!f.bytes) continue;
      std::ofstream out(path_ / f.name, std::ios::binary);
      out << *f.bytes;
      if (!out) throw std::runtime_error("cannot write the replay's " + f.name);
    }
  } catch (...) {
    // The destructor does not run when a constructor throws, so the folder has to be removed here.
    fs::remove_all(path_, ec);
    throw;
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code form reports a failed removal without throwing, which a destructor must not do.
  fs::remove_all(path_, ignored);
}

}  // namespace krav
