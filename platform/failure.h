// The failures that end a program's run: a missing or damaged data file or
// an invalid string (ProgramFailure, with the system's message), and the end
// of the run by the host (HostClosed).
#pragma once

#include <stdexcept>
#include <string>

namespace krav {

enum class Failure {
  FileNotFound,
  InputPastEndOfFile,
  IllegalFunctionCall,
  DiskFull,
  PathFileAccessError,
};

const char* failureMessage(Failure failure);

// The failure path of a program: a missing or damaged data file, an invalid
// drawing or music string. runToEnd (platform/program_end.h) shows the
// message, waits for a key and ends the run.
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
