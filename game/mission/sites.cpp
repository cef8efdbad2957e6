// The landing sites and zoom-in zones, the mission briefing panel and the
// site gauge with the space bar's choice of a site in the orbit scenes.
#include <string>

#include "game/krav.h"
#include "game/mission/flight.h"
#include "game/startup/startup.h"
#include "platform/cp850.h"
#include "platform/numbers.h"

namespace krav {

// Each outline is drawn from its absolute start point; left and right are the
// pad's x range, y its height on the screen.
const std::array<LandingSite, 10> kLandingSites = {{
    // The surface landing scene.
    {"Bm153,168F3M+10,+2M+7,+1M+13,-1M+3,-1M+3,-4M-3,-2L4M-18,-3L4M-5,+2M-4,+1M-1,+2", 153, 192, 168},
    {"Bm63,150F3M+6,+1M+9,+1M+6,-1M+8,-3M+2,-1M-2,-3M-7,-1M-5,-1M-2,-1M-9,+1M-5,+1M-3,+2M-1,+2", 63, 97, 150},
    {"Bm261,147M+3,+2M+5,+1R14M+3,-1M+5,-2M-4,-2M-5,-1L17M-4,+3", 261, 291, 147},
    {"Bm200,135M+4,+2M+8,+1M+8,-1M+4,-2M-4,-2M-4,-2L5GL8M-2,+3", 200, 224, 135},
    {"Bm103,122F2M+8,-1M+2,+1M+4,-1M+3,-1M-2,-3M-7,-1M-8,+1M-2,+3", 103, 122, 121},
    // The underground landing scene.
    {"Bm248,163M+1,+3M+8,+2R24M+4,-2M+2,-3H3M-6,-1M-8,-1M-11,+1M-9,+2M-2,+1D", 248, 287, 163},
    {"Bm37,147M+2,+3M+3,+1R24M+2,-1E3M-3,-2M-10,-1M-4,-1M-12,+2L3G2", 37, 71, 147},
    {"Bm134,171M+2,+3M+12,+2M+13,-2M+2,-3M-3,-1M-5,-1M-8,-1L8M-4,+1M-1,+2", 134, 163, 171},
    {"Bm163,137F3M+6,+1R12M+3,-4M-3,-2M-5,-1L8M-4,+1M-4,+2", 163, 187, 137},
    {"Bm57,80M+4,+2R12RE2H2M-4,-1M-3,+1L8G2", 57, 76, 81},
}};

const std::array<TargetZone, 2> kZoomInZones = {{
    {80, 240, 104},   // left orbit scene, down to the surface
    {140, 280, 160},  // right orbit scene, down to the underground
}};

namespace {

// The box under the briefing's last line and the line itself.
constexpr int kBoxLeft = 100, kBoxTop = 99, kBoxRight = 219, kBoxBottom = 111;
constexpr std::string_view kTargetPrefix = "C14";
constexpr float kPlaceX = 108, kDifficultyX = 180, kTargetY = 108;

// The gauge's five bars stand 5 pixels apart, bar 1 the lowest.
constexpr int kGaugeLeft = 66, kGaugeRight = 73;
constexpr int kGaugeSites = 5;
constexpr int kAboveColour = 9, kChosenColour = 12, kBelowColour = 2;

constexpr std::string_view kNextSiteTune = "mbt155l54o3e";

}  // namespace

void showMissionBriefing(Krav& k) {
  Platform& p = k.p;
  openPanel(k);
  p.drawLine(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, 0, LineShape::FilledBox);
  p.drawLine(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, 9, LineShape::Box);
  drawCaptions(k, kBriefingCaptions);
  const std::string_view place = k.mission.targetScene == kUndergroundScene ? cp850("SUBSOLO") : cp850("SUPERFÍCIE");
  drawText(k, kPlaceX, kTargetY, kTargetPrefix, place);
  drawText(k, kDifficultyX, kTargetY, kTargetPrefix, "DIF:" + numberText(k.mission.targetSite));
  p.waitKey();
  closePanel(k);
}

void drawSiteGauge(Krav& k) {
  Platform& p = k.p;
  p.selectPages(0, 0);
  const int chosen = roundHalfEven(k.flight.chosenSite);
  for (int i = kGaugeSites; i >= 1; --i) {
    const int colour = i > chosen ? kAboveColour : i == chosen ? kChosenColour : kBelowColour;
    p.drawLine(kGaugeLeft, 195 - 5 * i, kGaugeRight, 198 - 5 * i, colour, LineShape::FilledBox);
  }
}

void chooseNextSite(Krav& k) {
  k.p.playMusic(kNextSiteTune);
  k.flight.chosenSite += 1;
  if (k.flight.chosenSite == 6) k.flight.chosenSite = 1;
  drawSiteGauge(k);
}

}  // namespace krav
