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
inline constexpr Nanos kPixelWrite = 8;
// Each pixel read from a page (readPoint, captureImage).
inline constexpr Nanos kPixelRead = 6;
// Each command of a drawing string.
inline constexpr Nanos kDrawCommand = 1'500;
// One keyboard poll. The setup program's calibration loop is a poll and a
// count per pass, so this sets how many passes make a second.
inline constexpr Nanos kKeyPoll = 100'000;
// One pass of busyWait's counting loop.
inline constexpr Nanos kBusyWaitPass = 2'500;
// Each character read from or written to a data file.
inline constexpr Nanos kFileChar = 150;
// Each command of a music string.
inline constexpr Nanos kMusicCommand = 1'000;

// How often a long piece of work stops to let real time catch up and to show
// page 0: a frame's time of modelled work.
inline constexpr Nanos kSyncSlice = kSecond / 120;
// If real time runs this far ahead of the pacing clock (the process was
// stopped, the machine was busy), the clock is re-anchored instead of racing.
inline constexpr Nanos kReanchorLag = kSecond / 4;

}  // namespace krav::pacing
