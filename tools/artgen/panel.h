// The instrument panel in rows 160 to 199 of the scene pictures: one panel
// plate shared by all four pages, with the corner patch of the orbit scenes
// (labels and dark fields under the game's counters) or of the landing scenes
// (the empty landing indicator), and the alarm lamp lit or dark.
#pragma once

#include "tools/artgen/grids.h"

namespace krav::art {

class Easel;

enum class Patch { Orbit, Landing };

// Paints the panel on the active page: everything in rows 160 to 199 except
// the view strip x 80 to 299, y 160 to 179, which belongs to the scene.
void paintPanel(Easel& easel, const GridSet& art, Patch patch, bool lampLit);

// Draws `text` in the panel's small capitals (3 x 5, 4 pixels apart) with its
// top-left corner at (x, y).
void smallText(Easel& easel, const GridSet& art, const char* text, int x, int y, int colour);

}  // namespace krav::art
