// The framed panel that every dialogue of the game opens and closes, the
// block-wise reveal of a whole page, the exit prompt and the keyboard flush.
#include <array>
#include <initializer_list>
#include <string_view>

#include "game/krav.h"
#include "game/mission/scene_geometry.h"
#include "game/mission/turbines.h"
#include "game/startup/startup.h"
#include "platform/cp850.h"
#include "platform/sprite.h"

namespace krav {

namespace {

// The panel's outer rectangle, its four 40-pixel strips and its inside.
constexpr int kPanelLeft = 80, kPanelTop = 40, kPanelRight = 239, kPanelBottom = 120;
constexpr std::array<int, 4> kStripX = {80, 120, 160, 200};

// The light and dark edges of the outer and the inner rectangle.
constexpr std::string_view kPanelEdges = "BM239,40C15L159D80C8R159U80BM235,45C15D70L150C8U70R150";

constexpr std::string_view kOpeningTune = "MBT55L8O6CL64T155AGFEDCEDCEDCEDC";
constexpr std::string_view kOpenedTune = "MBT255O4FCFCFCFCFCFCFCFCFC";
constexpr std::string_view kClosingTune = "MBT155L8O5BL64T255O4BAGFEDCO3BAGFEDCO2BAGFEDC";

struct PromptLine {
  int x, y;
  std::string_view text;
};
constexpr std::array<PromptLine, 5> kExitPrompt = {{
    {110, 50, cp850("VORTANEL")},
    {89, 66, cp850("    VOCÊ REALMENTE QUER")},
    {92, 76, cp850("   ABORTAR ESTA MISSÃO?")},
    {89, 86, cp850("         SAIR DO JOGO?")},
    {89, 106, cp850("     (S)SIM OU (N)NÃO ?")},
}};
constexpr int kExitQuestionY = 86;
constexpr std::string_view kAttractQuestion = cp850("     SAIR DO PROGRAMA?");

}  // namespace

// Copies the rectangle (x1, y1)-(x2, y2) of page `from` to the same place on
// the pages listed, in their order, through scratchImage.
void copyBlock(Krav& k, int from, int x1, int y1, int x2, int y2, std::initializer_list<int> to) {
  Platform& p = k.p;
  p.selectPages(from, 0);
  p.captureImage(x1, y1, x2, y2, k.scratchImage);
  for (const int page : to) {
    p.selectPages(page, 0);
    p.putImage(x1, y1, k.scratchImage, PutAction::PSET);
  }
}

void openPanel(Krav& k) {
  Platform& p = k.p;
  // Built on page 1 while the screen still shows what is under it.
  p.selectPages(1, 0);
  for (const int x : kStripX) {
    p.putImage(x, 40, k.images.panelTileImage, PutAction::PSET);
    p.putImage(x, 80, k.images.panelTileImage, PutAction::PSET);
  }
  p.drawLine(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, 3, LineShape::Box);
  p.drawLine(85, 45, 235, 115, 3, LineShape::Box);
  p.floodFill(81, 41, 3, 3);  // the band between the two rectangles
  p.drawPath(kPanelEdges);
  // Onto the screen in four strips from the left.
  for (const int x : kStripX) copyBlock(k, 1, x, kPanelTop, x + 39, kPanelBottom, {0});
  p.playMusic(kOpeningTune);
  // A line grows from the centre and opens into the inside, first in white,
  // then in blue; the white steps wait (15 / 5 + 1) = 4 times as long as
  // SpeedFactor, the blue ones 1.2 times.
  for (const int c : {15, 1}) {
    const float d = (static_cast<float>(c) / 5.0f + 1.0f) * k.speedFactor;
    for (int i = 0; i <= 74; ++i) {
      p.plotPoint(160 - i, 80, c);
      p.plotPoint(160 + i, 80, c);
      p.busyWait(d);
    }
    for (int i = 0; i <= 34; ++i) {
      p.drawLine(86, 80 - i, 234, 80 + i, c, LineShape::Box);
      p.busyWait(d);
    }
  }
  p.playMusic(kOpenedTune);
  flushKeys(k);
}

void closePanel(Krav& k) {
  Platform& p = k.p;
  p.playMusic(kClosingTune);
  p.drawLine(86, 46, 234, 114, 15, LineShape::FilledBox);
  const float d = 3.0f * k.speedFactor;
  // Black closes in from the top and bottom to the white row y = 80 ...
  for (int i = 34; i >= 1; --i) {
    p.drawLine(86, 80 - i, 234, 80 + i, 0, LineShape::Box);
    p.busyWait(d);
  }
  // ... whose ends are then eaten towards the centre, (160, 80) last.
  for (int i = 74; i >= 0; --i) {
    p.drawLine(160 - i, 70, 160 + i, 90, 0, LineShape::Box);
    p.busyWait(d);
  }
  for (const int x : kStripX) copyBlock(k, k.backgroundPage, x, kPanelTop, x + 39, kPanelBottom, {1, 0});
  deriveThrustParameters(k);
}

void revealPage(Krav& k, int lastBlock) {
  for (int i = 0; i <= lastBlock; ++i) {
    const int x = (i % 8) * 40, y = (i / 8) * 40;
    copyBlock(k, k.backgroundPage, x, y, x + 39, y + 39, {1, 0});
  }
}

char askExit(Krav& k) {
  openPanel(k);
  for (const PromptLine& line : kExitPrompt) {
    const bool attractForm = k.craftState == kAttractCraftState && line.y == kExitQuestionY;
    drawText(k, static_cast<float>(line.x), static_cast<float>(line.y), "C11",
             attractForm ? kAttractQuestion : line.text);
  }
  flushKeys(k);
  const char key = k.p.waitKey();
  closePanel(k);
  return key;
}

void flushKeys(Krav& k) {
  KeyCode key;
  do {
    key = k.p.pollKey();
    k.p.randomNumber();
  } while (!key.empty());
}

}  // namespace krav
