// How long the start-up screen, the title's reveal and the framed panel take
// in modelled time with the shipped CLOCK.DLL: the figures the cost table of
// the pacing clock is tuned for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tests/game/game_world.h"

namespace krav {
namespace {

namespace fs = std::filesystem;
using test::GameWorld;

const fs::path kShipped = fs::path(KRAV_SOURCE_DIR) / "data";

// A headless host that notes, for every frame it is shown, when and how many
// cells of the start-up screen's bar (row 17, columns 13 to 28) are red.
class BarWatchingHost final : public Host {
 public:
  struct Shown {
    double seconds;
    int redCells;
  };
  HeadlessHost inner;
  std::vector<Shown> frames;

  Nanos now() override { return inner.now(); }
  void waitUntil(Nanos deadline, HostSink& sink) override { inner.waitUntil(deadline, sink); }
  void present(const Frame& frame) override {
    int red = 0;
    for (int cell = 0; cell < 16; ++cell) {
      bool all = true;
      for (int y = 128; y < 136; ++y)
        for (int x = 96 + 8 * cell; x < 104 + 8 * cell; ++x) all = all && frame.pixels[y * 320 + x] == 12;
      red += all;
    }
    frames.push_back({static_cast<double>(inner.now()) / 1e9, red});
    inner.present(frame);
  }
  void attachAudio(NoteQueue& queue) override { inner.attachAudio(queue); }
  void detachAudio(const NoteQueue& queue) override { inner.detachAudio(queue); }
  void notesQueued() override { inner.notesQueued(); }
  LocalDateTime localDateTime() override { return inner.localDateTime(); }
};

// The data files of a run: the shipped ones where they exist, the test's
// small ones for the rest; always the shipped CLOCK.DLL.
void writeData(const GameWorld& w) {
  w.writeGameData();
  for (const char* name : {"CLOCK.DLL", "krav.LTR", "KRAV.REC", "KRAV.txt", "KRAV-PE.txt", "KRAV-LE.txt",
                           "KRAV-LD.txt", "KRAV-PD.txt", "KRAV-TIT.txt", "krav.hlp"}) {
    std::error_code ec;
    if (fs::exists(kShipped / name)) fs::copy_file(kShipped / name, w.dir / name, fs::copy_options::overwrite_existing, ec);
  }
}

TEST(PacingFigures, TheShippedCalibrationGivesSpeedFactor100) {
  ASSERT_TRUE(fs::exists(kShipped / "CLOCK.DLL"));
  GameWorld w;
  std::ifstream in(kShipped / "CLOCK.DLL", std::ios::binary);
  w.write("CLOCK.DLL", std::string(std::istreambuf_iterator<char>(in), {}));
  w.p.openInput("CLOCK.DLL");
  EXPECT_FLOAT_EQ(w.p.readNumber() / 100, 100);
}

TEST(PacingFigures, StartUpShowsItsBarAdvanceInEightStepsWithinTwoSeconds) {
  GameWorld files;
  writeData(files);
  BarWatchingHost host;
  Platform p(host, PlatformOptions{files.dir, true});
  Krav k(p);
  EXPECT_EQ(startGameProgram(k), Next::AttractCycle);
  showTitle(k);  // the last step reaches the screen while the title loads
  // The bar states in the order the frames showed them.
  std::vector<int> seen;
  double empty = -1, full = -1;
  for (const auto& f : host.frames) {
    if (seen.empty() || seen.back() != f.redCells) seen.push_back(f.redCells);
    if (f.redCells == 0 && empty < 0) empty = f.seconds;
    if (f.redCells == 16 && full < 0) full = f.seconds;
  }
  // After the full bar the title arrives and covers it: cut there.
  const auto last = std::find(seen.begin(), seen.end(), 16);
  ASSERT_NE(last, seen.end());
  seen.erase(last + 1, seen.end());
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16}));
  const double seconds = full - empty;
  std::printf("start-up: empty bar at %.3f s, full bar at %.3f s: %.3f s\n", empty, full, seconds);
  EXPECT_GE(seconds, 0.5);
  EXPECT_LE(seconds, 2.0);
}

TEST(PacingFigures, TheTitleRevealsInATenthToFourTenthsAndThePanelOpensAndClosesInItsTimes) {
  GameWorld w;
  writeData(w);
  EXPECT_EQ(startGameProgram(w.k), Next::AttractCycle);
  ASSERT_FLOAT_EQ(w.k.speedFactor, 100);
  w.p.selectPages(2, 0);
  w.p.clearPage();
  loadPicture(w.k, "KRAV-TIT.txt");
  w.k.backgroundPage = 2;
  double t = w.seconds();
  revealPage(w.k, 39);
  const double reveal = w.seconds() - t;
  w.p.pauseSeconds(1);
  t = w.seconds();
  openPanel(w.k);
  const double opening = w.seconds() - t;
  w.p.pauseSeconds(5);  // as the records screen does
  t = w.seconds();
  closePanel(w.k);
  const double closing = w.seconds() - t;
  std::printf("title reveal %.3f s, panel opening %.3f s, closing %.3f s\n", reveal, opening, closing);
  EXPECT_GE(reveal, 0.1);
  EXPECT_LE(reveal, 0.4);
  EXPECT_GE(opening, 1.0);
  EXPECT_LE(opening, 1.5);
  EXPECT_GE(closing, 0.5);
  EXPECT_LE(closing, 0.9);
}

TEST(PacingFigures, WithSpeedFactorZeroThePanelAnimatesAsFastAsItDraws) {
  GameWorld w;
  w.k.backgroundPage = 2;
  // When the inside has turned blue the animation is over; what openPanel
  // still waits for then is only room in the note queue for its second tune.
  double blueAt = -1;
  w.host.setObserver([&](HeadlessHost&, HostSink&) {
    if (blueAt < 0 && w.pixel(0, 86, 46) == 1 && w.pixel(0, 234, 114) == 1) blueAt = w.seconds();
  });
  openPanel(w.k);
  EXPECT_EQ(w.p.busyWaitPasses(), 0u);
  ASSERT_GE(blueAt, 0);
  EXPECT_LT(blueAt, 0.1);
  w.p.pauseSeconds(5);
  const double t = w.seconds();
  closePanel(w.k);
  EXPECT_LT(w.seconds() - t, 0.35) << "the drawing and the closing tune's wait for room in the queue";
}

}  // namespace
}  // namespace krav
