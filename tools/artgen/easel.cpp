// The generator's machine and its painting helpers.
#include "tools/artgen/easel.h"

#include "image/image.h"

namespace krav::art {

// Sets up the headless machine that the pictures are painted on, and adds bevels and page export.
Easel::Easel() : platform_(host_, PlatformOptions{".", false}) { platform_.setDisplayMode(); }

void Easel::bevel(int x1, int y1, int x2, int y2, int light, int dark, bool sunken) {
  const int topLeft = sunken ? dark : light;
  const int bottomRight = sunken ? light : dark;
  line(x1, y1, x2, y1, topLeft);
  line(x1, y1, x1, y2, topLeft);
  // Drawn last, so the top-right and bottom-left corners take the bottom and right colour.
  line(x1, y2, x2, y2, bottomRight);
  line(x2, y1, x2, y2, bottomRight);
}

std::string Easel::pictureText() { return image::pictureText(platform_.page(platform_.activePage())); }

}  // namespace krav::art
