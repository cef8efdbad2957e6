// The turbine configuration screen: the craft's line drawing with the edited
// turbine outlined in red, the table of the six levels, the edited turbine's
// speed graph, and the keys that change them until the space bar closes it.
#include "game/krav.h"
#include "game/mission/flight.h"
#include "game/mission/turbines.h"
#include "game/startup/startup.h"
#include "platform/numbers.h"
#include "platform/sprite.h"

namespace krav {

namespace {

// The craft picture: the first string sets colour 10, the second goes on in
// it. Both, like the highlights, start from (91, 112).
constexpr std::string_view kCraftPicture[] = {
    "c10Bm91,112U11NR2E11NM+4,-1H5NM+6,-2U6NE3L6U3NR8U2NR8U3R6NF3U6NR6E12NF3R23NG3F12NL6D6NG3R6D3NL8D2NL8D3L6NH3D6NM-"
    "6,-2G5NM-4,-1F11NL3D11L8U9NR2H9U3NE2L7D6L3NU5L5NU5L3U6NR11L7H2BF2D3G9NL2D9L8",
    "Bm91,112BR3U11E9NM-1,-2R2NM+1,-3D2G9D9BR49U9H9M-1,-5BM+4,+1M-1,+2NL2F9D11BM-32,-27U14NF3R11NG3D14L3U11L5D11NR5L3BM-"
    "9,+4M-3,-6U18E9R17F9D18M-3,+6L29",
};

constexpr int kFrameColour = 9, kGraphColour = 12;
// The frame of the craft picture and the inside it clears.
constexpr int kPictureLeft = 87, kPictureBottom = 114, kPictureRight = 158, kPictureTop = 51;
// The frame of the graph and its inside.
constexpr int kGraphLeft = 189, kGraphTop = 69, kGraphRight = 231, kGraphBottom = 91;

constexpr std::string_view kNumberPrefix = "C12";
constexpr int kTurbines = 3;
constexpr int kLevels = 10;
// The rows of a digit above its base line.
constexpr int kDigitRowsAbove = 4;

constexpr std::string_view kLevelTune = "T155l64o5cb";
constexpr std::string_view kSelectionTune = "T55l64o3cb";

float nextLevel(float level) { return static_cast<float>((roundHalfEven(level) + 1) % kLevels); }

}  // namespace

void drawTurbinePanel(Krav& k) {
  Platform& p = k.p;
  const auto sel = static_cast<std::size_t>(k.selectedTurbine);
  const TurbineSettings& t = k.turbines;

  // The speed over time: a ramp, steeper for a higher acceleration level, to
  // a plateau, higher for a higher speed level.
  p.drawLine(kGraphLeft + 1, kGraphTop + 1, kGraphRight - 1, kGraphBottom - 1, 0, LineShape::FilledBox);
  const int rampEndX = roundHalfEven(225 - 3 * t.accelLevel[sel]);
  const int plateauY = roundHalfEven(90 - 1.8f * t.speedLevel[sel]);
  p.drawLine(190, 90, rampEndX, plateauY, kGraphColour);
  p.drawLine(rampEndX, plateauY, 230, plateauY, kGraphColour);

  for (int i = 0; i < kTurbines; ++i) {
    const auto row = static_cast<std::size_t>(i);
    const int y = 76 + 6 * i;
    // A digit inks the rows y - 4 to y of its cell; the box clears all five.
    p.drawLine(163, y - kDigitRowsAbove, 183, y, 0, LineShape::FilledBox);
    drawNumber(k, 165, static_cast<float>(y), kNumberPrefix, t.accelLevel[row], 1);
    drawNumber(k, 179, static_cast<float>(y), kNumberPrefix, t.speedLevel[row], 1);
  }

  p.drawLine(kPictureLeft + 1, kPictureTop + 1, kPictureRight - 1, kPictureBottom - 1, 0, LineShape::FilledBox);
  for (const std::string_view part : kCraftPicture) p.drawPath(part);
  p.drawPath(kTurbineHighlight[sel]);
  p.drawLine(kPictureLeft, kPictureBottom, kPictureRight, kPictureTop, kFrameColour, LineShape::Box);
}

void configureTurbines(Krav& k) {
  Platform& p = k.p;
  // Keys typed before the panel opened are dropped.
  while (!p.pollKey().empty()) {
  }
  openPanel(k);
  drawCaptions(k, kTurbineCaptions);
  p.drawLine(kPictureLeft, kPictureBottom, kPictureRight, kPictureTop, kFrameColour, LineShape::Box);
  p.drawLine(kGraphLeft, kGraphTop, kGraphRight, kGraphBottom, kFrameColour, LineShape::Box);
  k.selectedTurbine = 0;
  drawTurbinePanel(k);

  TurbineSettings& t = k.turbines;
  for (;;) {
    // The wait advances the random sequence by one draw per poll.
    KeyCode key;
    do {
      p.randomNumber();
      key = p.pollKey();
    } while (key.empty());

    int& sel = k.selectedTurbine;
    const auto s = static_cast<std::size_t>(sel);
    switch (key.lastCharacter()) {
      case keys::kRight.lastCharacter():
        t.speedLevel[s] = nextLevel(t.speedLevel[s]);
        // The two lift turbines share one speed limit.
        if (sel == 1) t.speedLevel[2] = t.speedLevel[1];
        if (sel == 2) t.speedLevel[1] = t.speedLevel[2];
        p.playMusic(kLevelTune);
        break;
      case keys::kLeft.lastCharacter():
        t.accelLevel[s] = nextLevel(t.accelLevel[s]);
        p.playMusic(kLevelTune);
        break;
      case keys::kDown.lastCharacter():
        sel = (sel + 1) % kTurbines;
        p.playMusic(kSelectionTune);
        break;
      case keys::kUp.lastCharacter():
        sel = (sel + 2) % kTurbines;
        p.playMusic(kSelectionTune);
        break;
      case keys::kSpace.lastCharacter():
        closePanel(k);
        return;
      default:
        break;
    }
    drawTurbinePanel(k);
  }
}

}  // namespace krav
