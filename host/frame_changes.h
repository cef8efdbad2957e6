// What changed since the last frame, and page 0 as RGBA bytes: what the SDL
// and web hosts share to show only the part of the picture that changed.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace krav {

// The parts of page 0 that differ between two frames, in picture pixels: at
// most `maxBands` bands of rows from top to bottom, each as wide as the
// changes in its rows. Rows changed a few apart share a band, and once all
// bands are taken the last one grows, so every changed pixel is always in a
// band (one band: the rectangle around every change). Returns the number of
// bands, 0 when the frames are the same.
int changedBands(const std::uint8_t* before, const std::uint8_t* after, ScreenRect* bands, int maxBands);

// Page 0 as it is seen (shownPalette), as R, G, B, A bytes with full alpha,
// as a canvas holds them: only `part` is converted; `out` holds the whole
// 320 x 200 picture.
void frameToRgba(const Frame& frame, std::uint8_t* out, ScreenRect part = {});

}  // namespace krav
