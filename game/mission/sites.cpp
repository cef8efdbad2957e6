// The landing sites and zoom-in zones, the mission briefing panel and the
// site gauge with the space bar's choice of a site in the orbit scenes.
#include <string>

#include "game/krav.h"
#include "game/mission/flight.h"
#include "game/startup/startup.h"
#include "platform/cp850.h"
#include "platform/numbers.h"
#include "platform/sprite.h"

namespace krav {

namespace {

// The box under the briefing's last line and the line itself.
constexpr int kBoxLeft = 100, kBoxTop = 99, kBoxRight = 219, kBoxBottom = 111;
constexpr std::string_view kTargetPrefix = "C14";
constexpr float kPlaceX = 108, kDifficultyX = 180, kTargetY = 108;

// The gauge's bars above, at and below the chosen site.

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
  for (int i = kSiteGaugeBars; i >= 1; --i) {
    const int colour = i > chosen ? kSiteGaugeAbove : i == chosen ? kSiteGaugeChosen : kSiteGaugeBelow;
    p.drawLine(kSiteGaugeLeft, siteGaugeBarTop(i), kSiteGaugeRight, siteGaugeBarBottom(i), colour, LineShape::FilledBox);
  }
}

void chooseNextSite(Krav& k) {
  k.p.playMusic(kNextSiteTune);
  k.flight.chosenSite += 1;
  if (k.flight.chosenSite == 6) k.flight.chosenSite = 1;
  drawSiteGauge(k);
}

}  // namespace krav
