// The game program's entry: the start-up screen and its loading sequence,
// the attract cycle with its title screen, the hand-over loop and the end of
// the program, normal or through the failure path.
#include "game/startup/startup.h"

#include <array>

#include "game/krav.h"
#include "game/mission/craft_images.h"
#include "game/mission/game_flow.h"
#include "game/mission/scene_geometry.h"
#include "game/records/records.h"
#include "platform/cp850.h"

namespace krav {

namespace {

struct StartupText {
  int row, column, colour;
  std::string_view text;
};
// In the order they are written; the bar is sixteen full blocks.
constexpr std::array<StartupText, 5> kStartupScreen = {{
    {8, 12, 9, "I N I C I A N D O"},
    {15, 14, 9, "A G U A R D E"},
    {17, 13, 9, cp850("████████████████")},
    {22, 2, 1, cp850("VERSÃO LINUX - SOFTWARE LIVRE (GPL-2+)")},
    {11, 11, 12, "VORTANEL"},
}};
constexpr int kBarRow = 17, kBarColumn = 13;
constexpr std::string_view kBarStep = cp850("██");

struct ScenePicture {
  int page;
  std::string_view file;
};
constexpr std::array<ScenePicture, 4> kScenePictures = {{
    {kSurfaceScene, "KRAV-PE.txt"},
    {kLeftOrbitScene, "KRAV-LE.txt"},
    {kRightOrbitScene, "KRAV-LD.txt"},
    {kUndergroundScene, "KRAV-PD.txt"},
}};

constexpr float kTitleSeconds = 15;
constexpr int kAttractScreens = 5;

}  // namespace

void advanceProgress(Krav& k) {
  k.p.selectPages(0, 0);
  k.p.setColours(12);
  k.p.printText(kBarStep, false);
}

Next startGameProgram(Krav& k) {
  Platform& p = k.p;
  p.setDisplayMode();
  p.setColours(9, 0);
  p.clearPage();
  for (const StartupText& t : kStartupScreen) {
    p.setColours(t.colour);
    p.locateCursor(t.row, t.column);
    p.printText(t.text, true);
  }
  p.locateCursor(kBarRow, kBarColumn);

  p.openInput("CLOCK.DLL");
  const float count = p.readNumber();
  p.closeFile();
  k.speedFactor = count / 100;
  advanceProgress(k);

  loadGlyphTable(k);
  loadRecordsTable(k);
  p.printText(kBarStep, false);  // page 0 and colour 12 are still current

  // The sprite sheet goes onto page 1 while the start-up screen stays in view.
  p.selectPages(kSheetPage, 0);
  loadPicture(k, "KRAV.txt");
  advanceProgress(k);
  p.selectPages(kSheetPage, 0);
  captureCraftImages(k);
  advanceProgress(k);

  for (const ScenePicture& scene : kScenePictures) {
    p.selectPages(scene.page, 0);
    loadPicture(k, scene.file);
    advanceProgress(k);
  }
  flushKeys(k);  // keys typed during start-up are thrown away
  k.attractIndex = 0;
  return Next::AttractCycle;
}

void showTitle(Krav& k) {
  Platform& p = k.p;
  // Read anew every time: a flight uses page 2 as its collision page.
  p.selectPages(kTitlePage, 0);
  p.clearPage();
  loadPicture(k, "KRAV-TIT.txt");
  k.backgroundPage = kTitlePage;
  revealPage(k, kWholePage);
  p.pauseSeconds(kTitleSeconds);
}

Next attractCycle(Krav& k) {
  Platform& p = k.p;
  for (;;) {
    flushKeys(k);
    switch (k.attractIndex + 1) {
      case 1: showTitle(k); break;
      case 2: showRecords(k); break;
      case 3: openTutorial(k); break;
      case 4: showTutorialPage(k); break;
      case 5: closeTutorial(k); break;
      default: break;  // after Escape closed a panel: nothing
    }
    k.attractIndex = (k.attractIndex + 1) % kAttractScreens;
    // Every screen ends with a pause that leaves the key that ended it.
    KeyCode key = p.pollKey();
    if (key == keys::kEscape) {
      // With the records or a tutorial page on the screen, Escape only closes
      // the panel; the title follows.
      if (k.attractIndex > 1) {
        closeTutorial(k);
        continue;
      }
      k.craftState = kAttractCraftState;
      const char answer = askExit(k);
      if (answer == 'S' || answer == 's') {
        p.closeFile();
        p.clearPage();
        return Next::EndProgram;
      }
      key = KeyCode(answer);
    }
    if (key == keys::kSpace) {
      if (k.attractIndex > 1) closeTutorial(k);
      return Next::StartNewGame;
    }
  }
}

const char* nextName(Next next) {
  switch (next) {
    case Next::AttractCycle: return "attractCycle";
    case Next::StartNewGame: return "startNewGame";
    case Next::PrepareNextMission: return "prepareNextMission";
    case Next::ContinueOrEndGame: return "continueOrEndGame";
    case Next::StartFlight: return "startFlight";
    case Next::EnterScene: return "enterScene";
    case Next::EndProgram: return "endProgram";
  }
  return "endProgram";
}

Next run(Krav& k, Next next) {
  switch (next) {
    case Next::AttractCycle: return attractCycle(k);
    case Next::StartNewGame: return startNewGame(k);
    case Next::PrepareNextMission: return prepareNextMission(k);
    case Next::ContinueOrEndGame: return continueOrEndGame(k);
    case Next::StartFlight: return startFlight(k);
    case Next::EnterScene: return enterScene(k);
    case Next::EndProgram: break;
  }
  return Next::EndProgram;
}

void runGameProgram(Krav& k) {
  for (Next next = startGameProgram(k); next != Next::EndProgram;) next = run(k, next);
  k.p.endProgram();
}

}  // namespace krav
