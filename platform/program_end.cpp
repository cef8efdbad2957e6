// The end of a program's run and its failure path.
#include "platform/program_end.h"

#include <string>

#include "platform/failure.h"

namespace krav {

void showFailure(Platform& p, FailureScreen screen, std::string_view message, std::FILE* messages) {
  p.selectPages(0, 0);
  if (screen == FailureScreen::ClearedPage) {
    p.clearPage();
    p.setColours(7, 0);
  } else if (p.cursorColumn() != 1) {
    p.printText("", true);  // a row of its own, below what was written last
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = message.find('\n', start);
    const std::string_view line = message.substr(start, end == std::string_view::npos ? end : end - start);
    p.printText(line, true);
    if (messages) std::fprintf(messages, "%.*s\n", static_cast<int>(line.size()), line.data());
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  p.printText(kHitAnyKey, true);
  if (messages) {
    std::fprintf(messages, "%.*s\n", static_cast<int>(kHitAnyKey.size()), kHitAnyKey.data());
    std::fflush(messages);
  }
}

ProgramEnd runToEnd(Platform& p, FailureScreen screen, const std::function<void()>& program, std::FILE* messages) {
  std::string failure;
  try {
    program();
    return ProgramEnd::Ended;
  } catch (const HostClosed&) {
    return ProgramEnd::Closed;
  } catch (const ProgramFailure& e) {
    failure = e.what();
  }
  try {
    p.stopTimer();
    // An input file still open is let go. (A write that fails has already
    // dropped its unfinished output file and kept the old one.)
    try {
      p.closeFile();
    } catch (const ProgramFailure&) {
    }
    showFailure(p, screen, failure, messages);
    p.waitKey();
  } catch (const HostClosed&) {
    // The window was closed on the failure screen.
  }
  return ProgramEnd::Failed;
}

}  // namespace krav
