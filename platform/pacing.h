// The modelled cost of every platform operation, in nanoseconds of the pacing
// clock. The programs pace themselves with loops whose length came from real
// work on the original machine; these costs stand in for that work, so the
// same calibration number gives the same speed on every computer. Tune here.
#pragma once

#include "platform/host.h"

namespace krav::pacing {

// Any operation of the display, keyboard or file services, once per call.
inline constexpr Nanos kCall = 400;
// Each pixel written to a page (points, lines, boxes, fills, puts, text cells).
// With kPixelRead it sets how long the game's copies take: the title's
// reveal of 40 blocks (64,000 pixels read, 128,000 written) about 0.2 s.
inline constexpr Nanos kPixelWrite = 600;
// Each pixel read from a page (readPoint, captureImage). Planar video memory
// is slower to read than to write; cutting the craft's 33 images from the
// sprite sheet (23,600 pixels) takes long enough to be a step of the
// start-up screen's progress bar that one sees.
inline constexpr Nanos kPixelRead = 2'000;
// Each command of a drawing string.
inline constexpr Nanos kDrawCommand = 1'500;
// One keyboard poll. The setup program's calibration loop is a poll and a
// count per pass, so this sets how many passes make a second.
inline constexpr Nanos kKeyPoll = 100'000;
// One pass of busyWait's counting loop. The game's waits are multiples of
// SpeedFactor passes, SpeedFactor being the calibration count / 100; with
// the shipped CLOCK.DLL (10000) the framed panel opens in about 1.07 s
// (572 x SpeedFactor passes and the drawing) and closes in about 0.86 s
// (327 x SpeedFactor passes, the drawing, and the wait of its 44-entry
// tune for room in the note queue).
inline constexpr Nanos kBusyWaitPass = 17'500;
// Each character read from or written to a data file: a picture file of
// 64,400 characters takes about 0.13 s to read.
inline constexpr Nanos kFileChar = 2'000;
// Opening a data file: finding it on the disk. The game's start-up opens
// seven files, and its progress bar moves on after each.
inline constexpr Nanos kFileOpen = 30 * kMillisecond;
// Each command of a music string.
inline constexpr Nanos kMusicCommand = 1'000;

// How often a long piece of work stops to let real time catch up and to show
// page 0: a frame's time of modelled work.
inline constexpr Nanos kSyncSlice = kSecond / 120;
// The modelled display's refresh: a screen background is seen from the next
// refresh after it was set, on a fixed grid of the pacing clock, whatever
// the host's own display does.
inline constexpr Nanos kRefresh = kSecond / 60;
// If real time runs this far ahead of the pacing clock (the process was
// stopped, the machine was busy), the clock is re-anchored instead of racing.
inline constexpr Nanos kReanchorLag = kSecond / 4;

}  // namespace krav::pacing
