// The illustrated tutorial: pages of lettering and a picture in the framed
// panel, read one page per pass of the attract cycle from the script krav.hlp,
// which stays open as file 1 until the tutorial ends.
#include <array>
#include <string>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "platform/sprite.h"

namespace krav {

namespace {

// Where the pictures copied from a scene's page go inside the panel.
constexpr int kPictureX = 86, kPictureY = 75;

struct GaugeLine {
  int x1, y1, x2, y2, colour;
  LineShape shape;
};
// The fuel gauge as the flight's panel shows it, full.
constexpr std::array<GaugeLine, 8> kFuelGauge = {{
    {86, 96, 234, 106, 0, LineShape::FilledBox},
    {87, 98, 233, 104, 1, LineShape::FilledBox},
    {87, 98, 200, 104, 2, LineShape::FilledBox},
    {87, 98, 123, 104, 4, LineShape::FilledBox},
    {87, 99, 233, 102, 9, LineShape::FilledBox},
    {87, 99, 200, 102, 10, LineShape::FilledBox},
    {87, 99, 123, 102, 12, LineShape::FilledBox},
    {87, 100, 233, 100, 15, LineShape::Line},
}};

void putShape(Platform& p, int x, int y, const SpriteImage& mask, const SpriteImage& image) {
  p.putImage(x, y, mask, PutAction::AND);
  p.putImage(x, y, image, PutAction::OR);
}

void copyFromScene(Krav& k, int page, int x1, int y1, int x2, int y2) {
  Platform& p = k.p;
  p.selectPages(page, 0);
  p.captureImage(x1, y1, x2, y2, k.scratchImage);
  p.selectPages(0, 0);
  p.putImage(kPictureX, kPictureY, k.scratchImage, PutAction::PSET);
}

// The picture under a page's captions; keywords are compared exactly.
void drawTutorialPicture(Krav& k, const std::string& keyword) {
  Platform& p = k.p;
  const CraftImages& im = k.images;
  if (keyword == "nave01") {
    putShape(p, 140, 75, im.largeCraftMask[0], im.largeCraftImage[0]);
  } else if (keyword == "asteroides") {
    putShape(p, 90, 94, im.bigAsteroidMask, im.bigAsteroidImage);
    putShape(p, 115, 104, im.smallAsteroidMask, im.smallAsteroidImage);
  } else if (keyword == "orbita") {
    copyFromScene(k, 4, 0, 160, 79, 199);
  } else if (keyword == "pouso") {
    copyFromScene(k, 3, 0, 160, 79, 199);
  } else if (keyword == "alarme") {
    copyFromScene(k, 4, 295, 160, 319, 199);
  } else if (keyword == "combustivel") {
    for (const GaugeLine& g : kFuelGauge) p.drawLine(g.x1, g.y1, g.x2, g.y2, g.colour, g.shape);
  }
}

}  // namespace

void openTutorial(Krav& k) { k.p.openInput("krav.hlp"); }

void showTutorialPage(Krav& k) {
  Platform& p = k.p;
  const float captionCount = p.readNumber();
  const std::string keyword = p.readString();
  // The end mark is recognised before a panel is opened: it draws nothing.
  if (keyword == "final") {
    closeTutorial(k);
    return;
  }
  openPanel(k);
  for (float i = 1; i <= captionCount; i += 1) {
    const float x = p.readNumber();
    const float y = p.readNumber();
    const std::string text = p.readString();
    drawText(k, x, y, "c11", text);
  }
  drawTutorialPicture(k, keyword);
  // So that the attract cycle comes back to this screen for the next page.
  k.attractIndex -= 1;
  p.pauseSeconds(10);
}

void closeTutorial(Krav& k) {
  closePanel(k);
  k.p.closeFile();
  k.attractIndex = -1;
}

}  // namespace krav
