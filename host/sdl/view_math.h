// The SDL host's picture arithmetic, free of SDL: where the 4:3 picture sits
// in a window, the window's first size and the factor of the sharp upscale.
// (What changed between two frames is host/frame_changes.h, shared with the
// web host.)
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace krav {

// The 320 x 200 picture is seen as 320 x 240: its pixels are 1.2 times as
// tall as wide.
inline constexpr int kShownHeight = 240;

// A rectangle in window pixels.
struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ViewRect&) const = default;
};

// The largest 4:3 rectangle that fits in a window of the given size, centred;
// the rest of the window is black bars.
ViewRect computeViewport(int windowW, int windowH);

// The window's scale when none is asked for: the largest multiple of 320 x 240
// that fits in 85% of the usable desktop, at least 1.
int chooseWindowScale(int usableW, int usableH);

// The whole-number factor of the sharp (nearest-neighbour) upscale of the
// 320 x 200 picture: the smallest that is at least the final size in both
// directions, so that the one smooth step to the final size only shrinks;
// limited to what the renderer's textures can hold.
int upscaleFactor(int viewW, int viewH, int maxTextureW, int maxTextureH);

// When the next picture is due on the display's beat: the first refresh of
// the steady grid from `origin`, `refresh` apart, that comes after the last
// picture (shown at `last`) and at least half a refresh after it. Due a
// whole refresh after the last picture instead, a picture would often miss
// that time by a hair at one of the program's syncs (half a refresh apart)
// and go at the next one, and a flight would show 50 pictures a second on a
// 60 Hz display.
Nanos pictureDue(Nanos origin, Nanos last, Nanos refresh);

}  // namespace krav
