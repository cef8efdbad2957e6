// The two programs, each described once for every way of running it: the
// desktop window, the browser and kravtool's headless runs. A description
// holds the program's name, the name its folder lock takes, where its failure
// message goes, and how to make and run it over a platform.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/program_end.h"

namespace krav {

class Platform;
struct Krav;
namespace setup {
struct KravSet;
}

// One program made over a platform, ready to run from its start to its end.
// A tool that looks at the program's values while it runs takes them from
// game() or setup().
class ProgramInstance {
 public:
  virtual ~ProgramInstance() = default;
  virtual void run() = 0;
  virtual Krav* game() { return nullptr; }
  virtual setup::KravSet* setup() { return nullptr; }
};

struct ProgramDescription {
  std::string_view name;         // "KRAV": the program's own name
  std::string_view command;      // "vortanel": the launcher's name, as the usage shows it
  std::string_view windowTitle;  // the window's title
  std::string_view windowClass;  // the window's class: the StartupWMClass of its menu entry
  std::string_view summary;      // the usage's second line
  FailureScreen failureScreen;   // where its failure message goes on page 0
  std::unique_ptr<ProgramInstance> (*make)(Platform& platform);

  // The lock file that keeps a second copy out of a game folder.
  std::string lockName() const;
  // Runs the program over `platform` to its end or through its failure path.
  ProgramEnd runOn(Platform& platform, std::FILE* messages = stderr) const;
};

extern const ProgramDescription kGameProgram;   // KRAV
extern const ProgramDescription kSetupProgram;  // KRAV-SET

// The description named `name` ("KRAV" or "KRAV-SET"), or null.
const ProgramDescription* programNamed(std::string_view name);

}  // namespace krav
