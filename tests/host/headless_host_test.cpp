// The headless host: virtual time, scripted events in order, notes consumed
// in step with virtual time, and the ways a run ends.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace krav
