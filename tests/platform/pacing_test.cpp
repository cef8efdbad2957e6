// The pacing clock: modelled work advances it, waits let the host catch up,
// and page 0 reaches the host when it changed, at most once a frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/pacing.h"
#include "platform/sprite.h"
#include "tests/support/late_host.h"
#include "tests/support/world.h"

namespace krav {
namespace {

using test::World;

TEST(Pacing, HostTimeFollowsThePacingClockAtEveryWait) {
  World w;
  w.p.busyWait(4000);
  EXPECT_EQ(w.host.now(), w.p.clock());
  EXPECT_GE(w.p.clock(), 4000 * pacing::kBusyWaitPass);
  w.p.pauseSeconds(1);
  EXPECT_EQ(w.host.now(), w.p.clock());
}

TEST(Pacing, PageZeroIsShownAtAWaitOnlyWhenItChanged) {
  World w;
  w.p.pauseSeconds(1);
  const auto first = w.p.framesPresented();
  EXPECT_EQ(first, 1u) << "the first wait shows the cleared screen";
  w.p.pauseSeconds(1);
  EXPECT_EQ(w.p.framesPresented(), first) << "nothing changed";
  w.p.selectPages(2, 0);
  w.p.plotPoint(1, 1, 4);
  w.p.pauseSeconds(1);
  EXPECT_EQ(w.p.framesPresented(), first) << "a work page is not seen";
  w.p.selectPages(0, 0);
  w.p.plotPoint(1, 1, 4);
  w.p.pauseSeconds(1);
  EXPECT_EQ(w.p.framesPresented(), first + 1);
  w.p.setColours(-1, 1);
  w.p.pauseSeconds(1);
  EXPECT_EQ(w.p.framesPresented(), first + 2) << "the screen background is part of the picture";
}

TEST(Pacing, WhatWasDrawnJustBeforeAWaitIsShownForTheWait) {
  World w;
  w.p.pauseSeconds(0.001f);
  ASSERT_EQ(w.p.framesPresented(), 1u);
  w.p.plotPoint(5, 5, 12);  // less than a frame after the last one was shown
  w.host.addKey(kSecond, "x");
  w.p.waitKey();
  EXPECT_EQ(w.p.framesPresented(), 2u);
}

TEST(Pacing, RewritingTheSameTextMakesNoNewFrame) {
  World w;
  w.p.locateCursor(25, 33);
  w.p.printText("13:45", false);
  w.p.pauseSeconds(0.1f);
  const auto frames = w.p.framesPresented();
  for (int i = 0; i < 100; ++i) {
    w.p.locateCursor(25, 33);
    w.p.printText("13:45", false);
    w.p.pauseSeconds(0.1f);
  }
  EXPECT_EQ(w.p.framesPresented(), frames);
  w.p.locateCursor(25, 33);
  w.p.printText("13:46", false);
  w.p.pauseSeconds(0.1f);
  EXPECT_EQ(w.p.framesPresented(), frames + 1);
}

TEST(Pacing, LongDrawingIsShownAtTheRefreshRate) {
  World w;
  // About two seconds of modelled drawing on page 0 without any wait.
  int lines = 0;
  while (w.p.clock() < 2 * kSecond) {
    w.p.drawLine(0, lines % 200, 319, lines % 200, lines % 16);
    ++lines;
  }
  const double frames = static_cast<double>(w.p.framesPresented());
  EXPECT_GE(frames, 2 * 60 * 0.9);
  EXPECT_LE(frames, 2 * 60 + 2);
}

TEST(Pacing, AnAnimationStepsAtItsOwnPaceAndFramesNeverExceedTheRate) {
  World w;
  // 5 ms of passes a step.
  const float passes = static_cast<float>(5 * kMillisecond / pacing::kBusyWaitPass);
  for (int i = 0; i < 100; ++i) {
    w.p.plotPoint(i, 10, 15);
    w.p.busyWait(passes);
  }
  const double seconds = w.seconds();
  EXPECT_NEAR(seconds, 100 * static_cast<double>(passes) * static_cast<double>(pacing::kBusyWaitPass) / 1e9, 0.05);
  EXPECT_LE(static_cast<double>(w.p.framesPresented()), seconds * 60 + 2);
  EXPECT_GE(static_cast<double>(w.p.framesPresented()), seconds * 60 * 0.8);
}

TEST(Pacing, WithPacingOffTheClockStandsStill) {
  HeadlessHost host;
  Platform p(host, PlatformOptions{".", false});
  p.setDisplayMode();
  p.busyWait(100000);
  p.drawLine(0, 0, 319, 199, 3, LineShape::FilledBox);
  EXPECT_EQ(p.clock(), 0);
  EXPECT_EQ(p.busyWaitPasses(), 100000u);
}

// The model time takes up none of a real host's lateness: the same work
// leaves the pacing clock at the same reading after every kind of wait on a
// host whose waits end late or early and whose sound player lags behind,
// as on the headless host. (A replay of a recorded run depends on it.)
TEST(Pacing, TheModelTimeIsTheSameOnAHostWithATimingOfItsOwn) {
  std::string longTune = "MBT255L64O3";
  for (int i = 0; i < 30; ++i) longTune += "CDEFGAB"[i % 7];
  const struct {
    const char* what;
    std::function<void(Platform&)> work;
  } steps[] = {
      {"a pause that runs out", [](Platform& p) { p.pauseSeconds(0.37f); }},
      {"a tune in the foreground", [](Platform& p) { p.playMusic("T200L16O4CDEFGABO5C"); }},
      {"a background tune longer than the queue", [&](Platform& p) { p.playMusic(longTune); }},
      {"a foreground tune behind it", [](Platform& p) { p.playMusic("MFT120L8O2CEG"); }},
      {"background colours one after another", [](Platform& p) {
         for (int c = 1; c <= 4; ++c) p.setColours(-1, c);
       }},
      {"a busy wait", [](Platform& p) { p.busyWait(12345); }},
      {"a pause with the screen changing", [](Platform& p) {
         p.drawLine(0, 0, 319, 199, 5, LineShape::FilledBox);
         p.pauseSeconds(0.0101f);
       }},
  };
  HeadlessHost model;
  Platform a(model);
  test::LateHost late(7);
  Platform b(late);
  for (Platform* p : {&a, &b}) p->setDisplayMode();
  for (const auto& step : steps) {
    step.work(a);
    step.work(b);
    EXPECT_EQ(a.clock(), b.clock()) << step.what;
  }
}

}  // namespace
}  // namespace krav
