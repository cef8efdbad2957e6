// The headless host: virtual time, scripted events in order, notes consumed
// in step with virtual time, and the ways a run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/key_repeat.h"
#include "platform/failure.h"

#include "tests/support/world.h"

namespace krav {
namespace {

using test::World;

TEST(HeadlessHost, KeysArriveInOrderAtTheirTimes) {
  World w;
  w.host.addKey(2 * kSecond, "b");
  w.host.addKey(1 * kSecond, "a");
  w.host.addKey(2 * kSecond, "c");
  EXPECT_EQ(w.p.waitKey(), 'a');
  EXPECT_NEAR(w.seconds(), 1, 1e-3);
  EXPECT_EQ(w.p.waitKey(), 'b');
  EXPECT_EQ(w.p.waitKey(), 'c');
  EXPECT_NEAR(w.seconds(), 2, 1e-3);
}

TEST(HeadlessHost, NotesAreTakenInStepWithVirtualTime) {
  HeadlessHost host;
  NoteQueue queue;
  host.attachAudio(queue);
  queue.push({440, 0.5});
  queue.push({0, 0.25});
  queue.push({880, 1.0});
  host.notesQueued();
  struct Sink : HostSink {
    void keyPressed(const KeyCode&) override {}
    Frame frame() const override { return {}; }
  } sink;
  host.waitUntil(2 * kSecond, sink);
  while (host.now() < 2 * kSecond) host.waitUntil(2 * kSecond, sink);
  ASSERT_EQ(host.notes().size(), 3u);
  EXPECT_EQ(host.notes()[0].start, 0);
  EXPECT_EQ(host.notes()[1].start, kSecond / 2);
  EXPECT_EQ(host.notes()[2].start, 3 * kSecond / 4);
  EXPECT_TRUE(queue.empty());
}

// A long run without a log still takes the notes in step with virtual time.
TEST(HeadlessHost, WithoutTheNoteLogNotesAreStillTakenInTime) {
  HeadlessHost host;
  host.setNoteLog(false);
  NoteQueue queue;
  host.attachAudio(queue);
  queue.push({440, 0.5});
  queue.push({0, 0.25});
  queue.push({880, 1.0});
  host.notesQueued();
  struct Sink : HostSink {
    void keyPressed(const KeyCode&) override {}
    Frame frame() const override { return {}; }
  } sink;
  EXPECT_EQ(queue.size(), 2u);
  while (host.now() < 6 * kSecond / 10) host.waitUntil(6 * kSecond / 10, sink);
  EXPECT_EQ(queue.size(), 1u);
  while (host.now() < 2 * kSecond) host.waitUntil(2 * kSecond, sink);
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(host.notes().empty());
}

TEST(HeadlessHost, RunsEndWithHostClosed) {
  World limit;
  limit.host.setTimeLimit(3 * kSecond);
  EXPECT_THROW(limit.p.pauseSeconds(10), HostClosed);
  EXPECT_EQ(limit.host.now(), 3 * kSecond);

  World quit;
  ScriptEvent e;
  e.time = kSecond;
  e.verb = ScriptEvent::Verb::Quit;
  quit.host.addScript({e});
  EXPECT_THROW(quit.p.pauseSeconds(10), HostClosed);

  World nothing;
  EXPECT_THROW(nothing.p.waitKey(), HostClosed) << "no key will ever come";
}

TEST(HeadlessHost, ShotsSeePageZeroAtTheirTime) {
  World w;
  int seen = -1;
  w.host.setScriptHandler([&](const ScriptEvent& e, const Frame& f) {
    EXPECT_EQ(e.verb, ScriptEvent::Verb::Shot);
    seen = f.pixels[0];
  });
  ScriptEvent shot;
  shot.time = 2 * kSecond;
  shot.verb = ScriptEvent::Verb::Shot;
  shot.text = "a.png";
  w.host.addScript({shot});
  w.p.plotPoint(0, 0, 9);
  w.p.pauseSeconds(1);
  EXPECT_EQ(seen, -1);
  w.p.pauseSeconds(5);
  EXPECT_EQ(seen, 9);
  EXPECT_NEAR(w.seconds(), 6, 1e-3) << "a shot is no key press";
}

// Every press of a script with its virtual time, taken straight from the
// host until the script has ended; `mostWaiting` is the largest number of
// entries that waited in the host at any press.
struct Presses : HostSink {
  HeadlessHost host;
  std::vector<std::pair<Nanos, KeyCode>> taken;
  std::size_t mostWaiting = 0;
  explicit Presses(const std::string& script) {
    std::string error;
    const auto events = parseKeyScript(script, error);
    EXPECT_TRUE(events) << error;
    if (events) host.addScript(*events);
    mostWaiting = host.pendingEvents();
    try {
      for (;;) host.waitUntil(HeadlessHost::kNever, *this);
    } catch (const HostClosed&) {
    }
  }
  void keyPressed(const KeyCode& key) override {
    taken.emplace_back(host.now(), key);
    mostWaiting = std::max(mostWaiting, host.pendingEvents());
  }
  Frame frame() const override { return {}; }
};

std::string repeated(const std::string& line, int times) {
  std::string script;
  for (int i = 0; i < times; ++i) script += line;
  return script;
}

// A line of many presses waits as one entry that makes them one at a time,
// so what a script holds grows with its lines, never with its presses (100
// lines of 100,000 presses once took 1.45 GB).
TEST(HeadlessHost, AScriptHoldsOneEntryPerLineHoweverManyPressesItMakes) {
  const struct {
    std::string script;
    std::size_t lines, presses;
  } cases[] = {
      {repeated("1 key A x100000\n", 3), 3, 300000},
      {repeated("1 key A x100000 every 0.001\n", 2), 2, 200000},
      {"1 hold UP 600\n", 1, KeyRepeat::heldPresses(kSecond, 600 * kSecond).size()},
      {"1 text " + std::string(5000, 'x') + "\n", 1, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script.substr(0, 40));
    const Presses p(c.script);
    EXPECT_EQ(p.taken.size(), c.presses);
    EXPECT_LE(p.mostWaiting, c.lines);
  }
}

// Presses due at the same moment come in the order of the script's lines,
// whichever line they come from, as when every press was queued at the start.
TEST(HeadlessHost, PressesOfOneMomentKeepTheScriptsOrder) {
  const Presses p("1 key A x3\n1 text bc\n1 key D x2 every 0.5\n1.5 key E\n1 hold F 0.55\n");
  const std::vector<std::pair<Nanos, KeyCode>> expected = {
      {kSecond, "A"},         {kSecond, "A"},         {kSecond, "A"},         {kSecond, "b"},
      {kSecond, "c"},         {kSecond, "D"},         {kSecond, "F"},         {3 * kSecond / 2, "D"},
      {3 * kSecond / 2, "E"}, {3 * kSecond / 2, "F"},
  };
  EXPECT_EQ(p.taken, expected);
}

}  // namespace
}  // namespace krav
