// The sequential data files: file number 1, read item by item or written line
// by line. Names are bare and matched without regard to case. Writing goes
// through the safe replace, so a crash or a full disk never leaves half a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/data_files.h"
#include "platform/failure.h"
#include "platform/numbers.h"
#include "platform/pacing.h"
#include "platform/platform.h"
#include "platform/safe_replace.h"

namespace krav {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(Failure f) { throw ProgramFailure(f); }

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A bare file name: no folder part, nothing that leaves the current folder.
void checkBareName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    fail(Failure::PathFileAccessError);
}

}  // namespace

// The file in `dir` whose name matches without regard to case; an exact match first.
std::optional<fs::path> findDataFile(const fs::path& dir, std::string_view name) {
  std::error_code ec;
  const fs::path exact = dir / std::string(name);
  if (fs::is_regular_file(exact, ec)) return exact;
  std::optional<fs::path> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (sameNameIgnoringCase(entry, name)) {
      if (!found || entry < found->filename().string()) found = it->path();
    }
  }
  return found;
}

namespace {

// A data file is a plain file (or a link to one) of at most this size; the
// largest shipped files, the pictures, are 64,400 bytes. A pipe, a device or
// a folder in a data file's place could make a read wait or run for ever.
constexpr std::size_t kDataFileLimit = 1 << 20;

std::string readDataFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fail(errno == ENOENT ? Failure::FileNotFound : Failure::PathFileAccessError);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kDataFileLimit))
    fail(Failure::PathFileAccessError);
  std::string data;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(Failure::PathFileAccessError);
    }
    data.append(buffer, static_cast<std::size_t>(n));
    if (data.size() > kDataFileLimit) fail(Failure::PathFileAccessError);  // it grew while being read
  }
  return data;
}

bool isBlank(char c) { return c == ' '; }

// What ends an item is taken with it: a comma, or a CR with the LF after it.
void consumeItemEnd(const std::string& d, std::size_t& i) {
  if (i < d.size() && d[i] == ',') {
    ++i;
  } else if (i < d.size() && d[i] == '\r') {
    ++i;
    if (i < d.size() && d[i] == '\n') ++i;
  }
}

}  // namespace

void Platform::openInput(std::string_view name) {
  charge(pacing::kCall + pacing::kFileOpen);
  closeFile();
  checkBareName(name);
  const auto path = findDataFile(options_.directory, name);
  if (!path) fail(Failure::FileNotFound);
  inputData_ = readDataFile(*path);
  inputPos_ = 0;
  fileMode_ = FileMode::Input;
}

void Platform::openOutput(std::string_view name) {
  charge(pacing::kCall + pacing::kFileOpen);
  closeFile();
  checkBareName(name);
  const auto existing = findDataFile(options_.directory, name);
  output_->open(existing ? *existing : std::filesystem::path(options_.directory) / std::string(name),
               host_.unnamedFiles() ? SafeReplace::Temporary::Unnamed : SafeReplace::Temporary::Named);
  fileMode_ = FileMode::Output;
}

// Whatever ends a write early (a failed write, the run ending during it)
// drops the new file, so a later close can never put half a file in place.
void Platform::writeRaw(std::string_view bytes) {
  if (fileMode_ != FileMode::Output) fail(Failure::PathFileAccessError);
  try {
    charge(pacing::kCall + pacing::kFileChar * static_cast<Nanos>(bytes.size()));
    output_->write(bytes);
    if (options_.writeStep) options_.writeStep("written");
  } catch (...) {
    output_->abandon();
    fileMode_ = FileMode::Closed;
    throw;
  }
}

void Platform::writeLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  writeRaw(line);
}

void Platform::writeNumber(float value) { writeLine(numberText(value) + " "); }

void Platform::closeFile() {
  if (fileMode_ == FileMode::Input) {
    inputData_.clear();
    inputData_.shrink_to_fit();
    inputPos_ = 0;
  } else if (fileMode_ == FileMode::Output) {
    fileMode_ = FileMode::Closed;
    try {
      charge(pacing::kCall);
    } catch (...) {
      output_->abandon();
      throw;
    }
    output_->commit(options_.writeStep);
    host_.fileCommitted(output_->target().string());
  }
  fileMode_ = FileMode::Closed;
}

void Platform::endProgram() { closeFile(); }

void Platform::failIfNoInput() {
  if (fileMode_ != FileMode::Input) fail(Failure::PathFileAccessError);
  if (inputPos_ >= inputData_.size()) fail(Failure::InputPastEndOfFile);
}

std::string Platform::readString() {
  failIfNoInput();
  const std::string& d = inputData_;
  std::size_t& i = inputPos_;
  const std::size_t start = i;
  while (i < d.size() && isBlank(d[i])) ++i;
  std::string item;
  if (i < d.size() && d[i] == '"') {
    ++i;
    const std::size_t close = d.find('"', i);
    const std::size_t end = close == std::string::npos ? d.size() : close;
    item.assign(d, i, end - i);
    i = end < d.size() ? end + 1 : end;
    while (i < d.size() && isBlank(d[i])) ++i;
    consumeItemEnd(d, i);
  } else {
    while (i < d.size() && d[i] != ',' && d[i] != '\r') {
      if (d[i] != '\n') item.push_back(d[i]);  // a lone line feed is dropped
      ++i;
    }
    consumeItemEnd(d, i);
    while (!item.empty() && isBlank(item.back())) item.pop_back();
  }
  charge(pacing::kCall + pacing::kFileChar * static_cast<Nanos>(i - start));
  return item;
}

float Platform::readNumber() {
  failIfNoInput();
  const std::string& d = inputData_;
  std::size_t& i = inputPos_;
  const std::size_t start = i;
  while (i < d.size() && isBlank(d[i])) ++i;
  std::string item;
  while (i < d.size() && d[i] != ',' && d[i] != '\r' && !isBlank(d[i])) {
    if (d[i] != '\n') item.push_back(d[i]);
    ++i;
  }
  if (i < d.size() && isBlank(d[i])) {
    while (i < d.size() && isBlank(d[i])) ++i;
  }
  consumeItemEnd(d, i);
  charge(pacing::kCall + pacing::kFileChar * static_cast<Nanos>(i - start));
  // Sign, digits and an optional point; whatever follows is not part of the number.
  std::size_t k = 0;
  std::string number;
  if (k < item.size() && (item[k] == '+' || item[k] == '-')) number.push_back(item[k++]);
  bool point = false;
  while (k < item.size() && ((item[k] >= '0' && item[k] <= '9') || (item[k] == '.' && !point))) {
    point = point || item[k] == '.';
    number.push_back(item[k++]);
  }
  if (number.empty() || number == "+" || number == "-" || number == "." || number == "+." || number == "-.")
    return 0.0f;
  const float value = std::strtof(number.c_str(), nullptr);
  // A number beyond single precision is a value out of range.
  if (std::isinf(value)) fail(Failure::IllegalFunctionCall);
  return value;
}

}  // namespace krav
