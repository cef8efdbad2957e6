// The instrument panel. The game draws its own marks over this art: the four
// counters in colour 12 (orbit scenes), the landing indicator's line on row
// 176 in colour 12, the title in colour 0 on the light strip, the five bars
// of the site gauge (painted here as the game lights them for site 2), and the black that eats the fuel gauge from the right.
#include "tools/artgen/panel.h"

#include <algorithm>
#include <string>

#include "tools/artgen/easel.h"
#include "tools/artgen/scene_data.h"

namespace krav::art {
namespace {

using namespace panel;

constexpr int kPlate = 8, kPlateLight = 7, kShine = 15, kShadow = 0;
constexpr int kPictureSite = 2;
constexpr int kPatchGlass = 1, kPatchRim = 9, kLabel = 11, kStrip = 7;

// Draws a grid's ink in one colour.
void ink(Easel& easel, const Grid& grid, int x, int y, int colour) {
  for (int j = 0; j < grid.h; ++j)
    for (int i = 0; i < grid.w; ++i)
      if (grid.shape(i, j)) easel.plot(x + i, y + j, colour);
}

// A dark field under a counter, framed: a digit of the counter drawn at (x,
// y) inks rows y - 4 to y and 5 of its cell's 6 columns, so the field keeps a
// dark row above and below the digits and a dark column left of the first and
// right of the last. The frame lies outside that, where it lies in the patch:
// a field that runs out of it (gravity and points reach past x 60) runs on
// into the dark bezel between the patch and the site gauge, open on that
// side, and the gravity field's top is the patch's own bevel.
void counterField(Easel& easel, int x, int y, int width) {
  const int x1 = x - 1, x2 = x + 6 * width - 1;
  const int top = y - 6, bottom = y + 2;
  const int right = std::min(x2, kPatchRight);
  easel.box(x1, top + 1, right, bottom - 1, kShadow);
  if (top >= kPatchTop) easel.line(x1, top, right, top, kPatchRim);
  easel.line(x1, bottom, right, bottom, kPatchRim);
  easel.line(x1, std::max(top, kPatchTop), x1, bottom, kPatchRim);
  if (x2 <= kPatchRight) easel.line(x2, std::max(top, kPatchTop), x2, bottom, kPatchRim);
}

void rivet(Easel& easel, int x, int y) {
  easel.plot(x, y, kShine);
  easel.plot(x + 1, y, kPlateLight);
  easel.plot(x, y + 1, kPlateLight);
  easel.plot(x + 1, y + 1, kShadow);
}

void plate(Easel& easel) {
  // Three plates around the view strip: the left block, the right block and
  // the band below the strip; light from the upper left.
  easel.box(0, kTop, kViewLeft - 1, 199, kPlate);
  easel.box(kViewRight + 1, kTop, 319, 199, kPlate);
  easel.box(kViewLeft, kViewBottom + 1, kViewRight, 199, kPlate);
  // Top edges catch the light; the edges that face the strip take its shade.
  easel.line(0, kTop, kViewLeft - 1, kTop, kShine);
  easel.line(0, kTop + 1, kViewLeft - 2, kTop + 1, kPlateLight);
  easel.line(kViewRight + 1, kTop, 319, kTop, kShine);
  easel.line(kViewRight + 2, kTop + 1, 318, kTop + 1, kPlateLight);
  easel.line(kViewLeft - 1, kTop + 1, kViewLeft - 1, kViewBottom + 1, kShadow);
  easel.line(kViewRight + 1, kTop + 1, kViewRight + 1, kViewBottom, kPlateLight);
  easel.line(kViewLeft - 1, kViewBottom + 1, kViewRight + 1, kViewBottom + 1, kShine);
  easel.line(kViewLeft - 1, kViewBottom + 2, kViewRight + 1, kViewBottom + 2, kPlateLight);
  easel.line(0, kTop, 0, 199, kPlateLight);
  easel.line(319, kTop + 1, 319, 199, kShadow);
  easel.line(1, 199, 319, 199, kShadow);
  for (const auto& [x, y] : {std::pair{2, 163}, {76, 196}, {2, 196}, {83, 196}, {295, 196}, {303, 196}, {316, 163},
                             {316, 196}, {303, 163}})
    rivet(easel, x, y);
}

void orbitPatch(Easel& easel, const GridSet& art) {
  easel.box(kPatchLeft, kPatchTop, kPatchRight, kPatchBottom, kPatchGlass);
  // gravity, width 4 at (42, 170): its last cell reaches past the patch.
  smallText(easel, art, "GRAV", 8, 166, kLabel);
  counterField(easel, 42, 170, 4);
  // mission, width 2 at (22, 178), and lives, width 1 at (55, 178).
  smallText(easel, art, "MI", 8, 174, kLabel);
  counterField(easel, 22, 178, 2);
  ink(easel, gridNamed(art, "lives"), 42, 173, kLabel);
  counterField(easel, 55, 178, 1);
  // points, width 6 at (34, 186).
  smallText(easel, art, "PONTOS", 8, 182, kLabel);
  counterField(easel, 34, 186, 6);
}

void landingPatch(Easel& easel, const GridSet& art) {
  easel.box(kPatchLeft, kPatchTop, kPatchRight, kPatchBottom, kPatchGlass);
  plotGrid(easel, gridNamed(art, "indicator"), kIndicatorLeft, kIndicatorTop);
  ink(easel, gridNamed(art, "arrow left"), 8, kIndicatorLine - 2, kLabel);
  ink(easel, gridNamed(art, "arrow right"), 52, kIndicatorLine - 2, kLabel);
}

// The light strip under the title that the game draws in colour 0 at
// (9, 194) or (15, 194): glyph rows 189 to 195.
void titleStrip(Easel& easel) {
  easel.box(kPatchLeft + 1, 189, kPatchRight - 1, 195, kStrip);
  easel.line(kPatchLeft + 1, 189, kPatchRight - 1, 189, kShine);
}

// The patch sits sunken in the plate; on its right a dark bezel parts it
// from the site gauge and takes the last cells of the longer counters.
void patchFrame(Easel& easel) {
  easel.bevel(kPatchLeft - 1, kPatchTop - 1, kPatchRight + 1, 196, kShine, kShadow, true);
  easel.box(kPatchRight + 1, kPatchTop - 1, kSiteGaugeLeft - 2, 196, kShadow);
}

void siteGauge(Easel& easel, const GridSet& art) {
  smallText(easel, art, "DIF", kSiteGaugeLeft + 1, 163, kLabel);
  easel.bevel(kSiteGaugeLeft - 1, kSiteGaugeTop - 1, kSiteGaugeRight + 1, kSiteGaugeBottom + 1, kPlateLight,
              kShadow, true);
  easel.box(kSiteGaugeLeft, kSiteGaugeTop, kSiteGaugeRight, kSiteGaugeBottom, kShadow);
  // The five bars lit as the game lights them with site 2 chosen, so that the
  // tutorial's copy of this corner shows the red mark with a green bar below
  // it. In flight the game draws its own bars over these at once.
  for (int i = 1; i <= kSiteGaugeBars; ++i)
    easel.box(kSiteGaugeLeft, siteGaugeBarTop(i), kSiteGaugeRight, siteGaugeBarBottom(i),
              i > kPictureSite ? kSiteGaugeAbove : i == kPictureSite ? kSiteGaugeChosen : kSiteGaugeBelow);
}

void fuelGauge(Easel& easel, const GridSet& art) {
  easel.bevel(kEmptyTank - 2, kFuelGaugeTop - 2, kFullTank + 2, kFuelGaugeBottom + 2, kShadow, kShine);
  easel.frame(kEmptyTank - 1, kFuelGaugeTop - 1, kFullTank + 1, kFuelGaugeBottom + 1, kShadow);
  // Rows from the top: dark, light, a white shine, three light, two dark.
  const int rows[] = {0, 1, 2, 1, 1, 1, 0, 0};
  struct Zone {
    int x1, x2, dark, light;
  } zones[] = {{kEmptyTank, kLowFuel, 4, 12}, {kLowFuel + 1, kFullTankBonus, 2, 10}, {kFullTankBonus + 1, kFullTank, 1, 9}};
  for (const auto& z : zones)
    for (int r = 0; r < 8; ++r) {
      const int colour = rows[r] == 0 ? z.dark : rows[r] == 1 ? z.light : kShine;
      easel.line(z.x1, kFuelGaugeTop + r, z.x2, kFuelGaugeTop + r, colour);
    }
  // A scale above the gauge: a tick every 22 pixels, the zone edges marked.
  for (int x = kEmptyTank; x <= kFullTank; x += 22) easel.line(x, 182, x, 183, kShadow);
  easel.line(kLowFuel, 181, kLowFuel, 183, 12);
  easel.line(kFullTankBonus, 181, kFullTankBonus, 183, 9);
  plotGrid(easel, gridNamed(art, "fuel"), 289, 185);
}

void alarmLamp(Easel& easel, const GridSet& art, bool lit) {
  plotGrid(easel, gridNamed(art, "warning"), 302, 162);
  easel.frame(kLampLeft - 1, kLampTop - 1, kLampRight + 1, kLampBottom + 1, kShadow);
  easel.box(kLampLeft, kLampTop, kLampRight, kLampBottom, kPlate);
  plotGrid(easel, gridNamed(art, lit ? "lamp lit" : "lamp dark"), kLampLeft, kLampTop);
  // A vent below the lamp.
  for (int y = 189; y <= 194; y += 3) {
    easel.line(304, y, 315, y, kShadow);
    easel.line(304, y + 1, 315, y + 1, kPlateLight);
  }
}

}  // namespace

void smallText(Easel& easel, const GridSet& art, const char* text, int x, int y, int colour) {
  // One column between letters; a blank is as wide as a letter of 3.
  for (const char* c = text; *c; ++c) {
    if (*c == ' ') {
      x += 4;
      continue;
    }
    const Grid& g = gridNamed(art, std::string("font ") + *c);
    ink(easel, g, x, y, colour);
    x += g.w + 1;
  }
}

void paintPanel(Easel& easel, const GridSet& art, Patch patch, bool lampLit) {
  plate(easel);
  patchFrame(easel);
  siteGauge(easel, art);
  // The orbit counters' fields reach out of the patch; those parts are panel
  // art like any other and lie on every page, the landing patch covering the
  // rest.
  orbitPatch(easel, art);
  if (patch == Patch::Landing) landingPatch(easel, art);
  titleStrip(easel);
  fuelGauge(easel, art);
  alarmLamp(easel, art, lampLit);
}

}  // namespace krav::art
