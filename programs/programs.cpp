// KRAV and KRAV-SET as the hosts and tools run them.
#include "programs/programs.h"

#include "game/krav.h"
#include "game/startup/startup.h"
#include "programs/folder_lock.h"
#include "setup/krav_set.h"

// The classes that the installed menu entries name (set by the build).
#ifndef KRAV_GAME_WINDOW_CLASS
#define KRAV_GAME_WINDOW_CLASS "local.vortanel.vortanel"
#endif
#ifndef KRAV_SETUP_WINDOW_CLASS
#define KRAV_SETUP_WINDOW_CLASS "local.vortanel.vortanel.setup"
#endif

namespace krav {

namespace {

// Overrides game() alone, so setup() stays null and a caller can tell from the two pointers which
// program it holds.
class GameInstance final : public ProgramInstance {
 public:
  explicit GameInstance(Platform& p) : k_(p) {}
  void run() override { runGameProgram(k_); }
  Krav* game() override { return &k_; }

 private:
  Krav k_;
};

class SetupInstance final : public ProgramInstance {
 public:
  explicit SetupInstance(Platform& p) : s_(p) {}
  void run() override { setup::runSetupProgram(s_); }
  setup::KravSet* setup() override { return &s_; }

 private:
  // Keeps a reference to the platform, not a copy, so the platform must outlive this instance.
  setup::KravSet s_;
};

}  // namespace

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this file.
const ProgramDescription kGameProgram{
    "KRAV",
    "vortanel",
    "VORTANEL",
    KRAV_GAME_WINDOW_CLASS,
    "Starts VORTANEL, the lunar-landing game, in a window.",
    kGameFailureScreen,
    [](Platform& p) -> std::unique_ptr<ProgramInstance> { return std::make_unique<GameInstance>(p); },
};

const ProgramDescription kSetupProgram{
    "KRAV-SET",
    "vortanel-setup",
    "KRAV-SET",
    KRAV_SETUP_WINDOW_CLASS,
    "Starts KRAV-SET, the speed calibration of VORTANEL, in a window.",
    setup::kSetupFailureScreen,
    [](Platform& p) -> std::unique_ptr<ProgramInstance> { return std::make_unique<SetupInstance>(p); },
};

// Compares the whole name, case included: "KRAV-SET" finds the setup program, while its command
// "vortanel-setup" gives null.
const ProgramDescription* programNamed(std::string_view name) {
  for (const ProgramDescription* d : {&kGameProgram, &kSetupProgram})
    if (d->name == name) return d;
  return nullptr;
}

std::string ProgramDescription::lockName() const { return FolderLock::fileName(name); }

ProgramEnd ProgramDescription::runOn(Platform& platform, std::FILE* messages) const {
  // The instance is made before runToEnd starts, so an exception from its constructor goes
  // straight to the caller. It is destroyed only after runToEnd has returned, so its state is
  // still there during the failure path.
  const std::unique_ptr<ProgramInstance> program = make(platform);
  return runToEnd(platform, failureScreen, [&] { program->run(); }, messages);
}

}  // namespace krav
