// The music language: what playMusic queues (frequencies, durations,
// articulation), the state kept between strings, waiting in the foreground
// and while the queue is full, and the strings that are invalid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "platform/failure.h"
#include "platform/platform.h"

namespace krav {
namespace {

class QuietSink final : public HostSink {
 public:
  void keyPressed(const KeyCode&) override {}
  Frame frame() const override { return {}; }
};

// The host must stay declared before the platform, because members are built in that order and the
// platform is constructed from the host.
struct Machine {
  HeadlessHost host;
  Platform p{host};

  // Lets virtual time run until the player has taken every queued entry.
  void drain() {
    QuietSink sink;
    for (int guard = 0; !p.noteQueue().empty(); ++guard) {
      // A million steps of 10 ms are 10,000 virtual seconds, so a player that stalls fails here
      // instead of hanging the run. The assertion leaves only drain(); the caller carries on.
      ASSERT_LT(guard, 1'000'000) << "the player never empties the queue";
      host.waitUntil(host.now() + 10 * kMillisecond, sink);
    }
  }
  // Every entry the player took, in order.
  std::vector<NoteEntry> played() {
    // The host logs an entry when the player takes it, so the queue must be emptied first. The log
    // runs from the start of the Machine, which means a second call also returns the earlier
    // notes.
    drain();
    std::vector<NoteEntry> out;
    for (const LoggedNote& n : host.notes()) out.push_back(n.entry);
    return out;
  }
};

// Seconds for a 1/n note: a whole note is four beats of 60 / tempo seconds. At tempo 120 a quarter
// is 240 / (120 * 4) = 0.5.
double length(int tempo, int n) { return 240.0 / (tempo * n); }

void expectEntries(const std::vector<NoteEntry>& actual, const std::vector<NoteEntry>& expected,
                   const std::string& label) {
  // Stops before the loop when the sizes differ, as the loop indexes both lists by the expected
  // size.
  ASSERT_EQ(actual.size(), expected.size()) << label;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].frequency, expected[i].frequency) << label << ", entry " << i;
    // Durations are compared with a tiny tolerance for rounding, while frequencies must match
    // exactly.
    EXPECT_NEAR(actual[i].seconds, expected[i].seconds, 1e-12) << label << ", entry " << i;
  }
}

// A normal note: 7/8 tone, 1/8 silence.
std::vector<NoteEntry> normal(float hertz, double seconds) {
  // A note of 0.5 seconds becomes 0.4375 of tone and 0.0625 of silence, the silence being an entry
  // with frequency 0.
  return {{hertz, seconds * 7 / 8}, {0, seconds / 8}};
}

std::vector<NoteEntry> join(std::initializer_list<std::vector<NoteEntry>> parts) {
  std::vector<NoteEntry> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(PlayMusic, TouchDownTuneQueuesExactDurations) {
  Machine m;
  m.p.playMusic("t85l32o3c12p64cd4");
  // The 12 after the first c holds for that note alone, so the second c falls back to the 32 set
  // by l32. A pause is a single silent entry, which makes seven entries from three notes and one
  // pause.
  expectEntries(m.played(),
                join({normal(523, length(85, 12)),
                      {{0, length(85, 64)}},
                      normal(523, length(85, 32)),
                      normal(587, length(85, 4))}),
                "t85l32o3c12p64cd4");
  EXPECT_EQ(m.p.musicTempo(), 85);
  EXPECT_EQ(m.p.musicDefaultLength(), 32);
  EXPECT_EQ(m.p.musicOctave(), 3);
}

TEST(PlayMusic, ForegroundReturnsWhenOneEntryIsLeft) {
  Machine m;
  m.p.playMusic("t85l32o3c12p64cd4");  // 7 entries, foreground from the start
  EXPECT_FALSE(m.p.musicInBackground());
  EXPECT_EQ(m.p.noteQueue().size(), 1u);
  // The sixth entry (the D's tone) has begun, the seventh waits.
  ASSERT_EQ(m.host.notes().size(), 6u);
  EXPECT_GE(m.p.clock(), m.host.notes()[5].start);
  // The five entries before the D's tone are the first C (two), the pause and the second C (two):
  // 0.235 + 0.044 + 0.088, about 0.368 seconds.
  const double sixthStart = length(85, 12) + length(85, 64) + length(85, 32);
  EXPECT_NEAR(static_cast<double>(m.p.clock()) / kSecond, sixthStart, 0.003);
}

TEST(PlayMusic, PanelOpeningTunesShareTheDefaultLength) {
  Machine m;
  m.p.playMusic("MBT55L8O6CL64T155AGFEDCEDCEDCEDC");
  // This string sets no L, so its notes take the 64 left by the first tune.
  m.p.playMusic("MBT255O4FCFCFCFCFCFCFCFCFC");
  const std::vector<NoteEntry> all = m.played();
  // Sixteen notes and then eighteen, two entries each; the second tune therefore begins at entry
  // 32.
  ASSERT_EQ(all.size(), 32u + 36u);
  expectEntries({all.begin(), all.begin() + 4},
                join({normal(4186, length(55, 8)), normal(7040, length(155, 64))}), "first tune");
  // F4 = 5588 / 4 = 1397, C4 = 1047, each a sixty-fourth at tempo 255.
  std::vector<NoteEntry> second;
  for (int i = 0; i < 9; ++i)
    second = join({second, normal(1397, length(255, 64)), normal(1047, length(255, 64))});
  expectEntries({all.begin() + 32, all.end()}, second, "second tune");
}

TEST(PlayMusic, LongBackgroundTuneWaitsForRoomThenReturns) {
  Machine m;
  // 22 notes, 44 entries: more than the queue holds.
  m.p.playMusic("MBT155L8O5BL64T255O4BAGFEDCO3BAGFEDCO2BAGFEDC");
  const auto& taken = m.host.notes();
  ASSERT_FALSE(taken.empty());
  EXPECT_LT(taken.front().start, kMillisecond) << "the player starts at once";
  // Returned as soon as the last entry went in: the queue is full, and the
  // player has taken exactly the rest.
  EXPECT_TRUE(m.p.noteQueue().full());
  // Taken and waiting entries must add up to 22 * 2, so nothing was lost or doubled while
  // playMusic waited for room. The sum holds whatever the size of the queue.
  EXPECT_EQ(taken.size() + m.p.noteQueue().size(), 44u);
  EXPECT_GE(m.p.clock(), taken.back().start);
  // At least the first note (tone and silence) has sounded.
  EXPECT_GT(static_cast<double>(m.p.clock()) / kSecond, length(155, 8));
  EXPECT_EQ(m.played().size(), 44u);
}

TEST(PlayMusic, NotesBeginAtThePlatformsTime) {
  Machine m;
  // Puts the platform's clock ahead of the host's time. A note stamped with the host's time would
  // start before this point.
  m.p.charge(3 * kMillisecond);  // modelled work that real time has not caught up with yet
  const Nanos before = m.p.clock();
  ASSERT_GT(before, 0);
  m.p.playMusic("MBC");
  ASSERT_FALSE(m.host.notes().empty());
  EXPECT_GE(m.host.notes().front().start, before);
  EXPECT_LT(m.host.notes().front().start, before + kMillisecond);
}

TEST(PlayMusic, BackgroundModeLastsForTheRestOfTheRun) {
  Machine m;
  m.p.playMusic("mbt255l64o0cd");
  EXPECT_TRUE(m.p.musicInBackground());
  EXPECT_EQ(m.p.noteQueue().size(), 3u) << "returned at once, the first entry sounding";
  const Nanos before = m.p.clock();
  m.p.playMusic("CDEFG");  // no MB: still in the background
  // The first tone lasts about 12.9 ms at this tempo, so within a millisecond the player takes
  // nothing more and the queue grows from 3 to 3 + 10 = 13.
  EXPECT_LT(m.p.clock() - before, kMillisecond);
  EXPECT_EQ(m.p.noteQueue().size(), 13u);
  m.p.playMusic("MFC");
  EXPECT_FALSE(m.p.musicInBackground());
  // The queue is shared, so the switch to the foreground also waits for the entries still left
  // from the background strings.
  EXPECT_LE(m.p.noteQueue().size(), 1u);
  m.p.playMusic("C");  // stays in the foreground
  EXPECT_LE(m.p.noteQueue().size(), 1u);
  EXPECT_EQ(m.played().size(), 4u + 10u + 2u + 2u);
}

TEST(PlayMusic, NoteFrequencies) {
  struct Case {
    const char* text;
    float hertz;
  };
  // N counts semitones from 1 at O0C, twelve to an octave: N49 is 4 * 12 + 1, the C of octave 4,
  // and N46 is the A of octave 3. A plain C shows that octave 4 is the default. In O6>>><C the
  // upward steps stop at 6, so the one step down gives octave 5 and 2093.
  const Case cases[] = {
      {"O4C", 1047},  {"O3A", 880},   {"O0C", 65},    {"O6C", 4186},  {"O6B", 7902},
      {"O0B", 123},   {"O5C#", 2218}, {"O5G+", 3323}, {"O5B-", 3730}, {"O4D-", 1109},
      {"O1E-", 156},  {"O2C+", 277},  {"C", 1047},    {"N1", 65},     {"N49", 1047},
      {"N84", 7902},  {"N46", 880},   {"o5a#", 3730}, {"O4F", 1397},  {"O0G-", 93},
      {"O6>C", 4186}, {"O0<C", 65},   {"O3>C", 1047}, {"O4<A", 880},  {"O6>>><C", 2093},
  };
  for (const Case& c : cases) {
    Machine m;
    m.p.playMusic(c.text);
    const std::vector<NoteEntry> entries = m.played();
    // Two entries are the tone and its silence. The check must stop the test, because the next
    // line reads the first entry.
    ASSERT_EQ(entries.size(), 2u) << c.text;
    EXPECT_EQ(entries[0].frequency, c.hertz) << c.text;
  }
}

TEST(PlayMusic, OctaveStepsStopAtTheEnds) {
  Machine m;
  m.p.playMusic("MBO6>");
  EXPECT_EQ(m.p.musicOctave(), 6);
  m.p.playMusic("O0<<");
  EXPECT_EQ(m.p.musicOctave(), 0);
  // Steps refused at the end are not remembered: after O0<< two steps up give 2, not 0.
  m.p.playMusic(">>");
  EXPECT_EQ(m.p.musicOctave(), 2);
}

TEST(PlayMusic, LengthsTemposAndDots) {
  struct Case {
    const char* text;
    double seconds;  // the whole note, tone and silence
  };
  // The defaults are tempo 120 and quarter notes. Each dot adds half of what the one before added,
  // so C.. is 0.5 + 0.25 + 0.125 = 0.875. A number on the note replaces the L length for that
  // note, as in L2C4. with 0.5 * 1.5 = 0.75.
  const Case cases[] = {
      {"C", 0.5},
      {"C.", 0.75},
      {"C..", 0.875},
      {"C...", 0.9375},
      {"C8", 0.25},
      {"C8.", 0.375},
      {"L2C", 1.0},
      {"L2C4.", 0.75},
      {"T60C", 1.0},
      {"T32L1C", 7.5},
      {"T255L64C", length(255, 64)},
      {"C#64..", length(120, 64) * 1.75},
      {"L16N49", 0.125},
      {"L1C64", length(120, 64)},
  };
  for (const Case& c : cases) {
    Machine m;
    m.p.playMusic(c.text);
    const std::vector<NoteEntry> entries = m.played();
    ASSERT_EQ(entries.size(), 2u) << c.text;
    EXPECT_NEAR(entries[0].seconds, c.seconds * 7 / 8, 1e-12) << c.text;
    EXPECT_NEAR(entries[1].seconds, c.seconds / 8, 1e-12) << c.text;
  }
}

TEST(PlayMusic, ArticulationRestsAndPauses) {
  struct Case {
    const char* text;
    std::vector<NoteEntry> entries;
  };
  // MS sounds 3/4 of the note, MN 7/8 and ML all of it, leaving no silent entry. The last mode
  // given wins, so MLMSC8 is staccato. Rests stay one silent entry in every mode, and blanks are
  // skipped, even between a letter and its number.
  const Case cases[] = {
      {"MSC", {{1047, 0.375}, {0, 0.125}}},
      {"MLC", {{1047, 0.5}}},
      {"MLCDE", {{1047, 0.5}, {1175, 0.5}, {1319, 0.5}}},
      {"MSMNC", {{1047, 0.4375}, {0, 0.0625}}},
      {"MLMSC8", {{1047, 0.1875}, {0, 0.0625}}},
      {"P8", {{0, 0.25}}},
      {"MLP4", {{0, 0.5}}},
      {"L8N0", {{0, 0.25}}},
      {"MSN0", {{0, 0.5}}},
      {"MSN49", {{1047, 0.375}, {0, 0.125}}},
      {" c\td  e ", join({normal(1047, 0.5), normal(1175, 0.5), normal(1319, 0.5)})},
      {"mlc+4", {{1109, 0.5}}},
      {"T 60 L 2 C 4", normal(1047, 1.0)},
  };
  for (const Case& c : cases) {
    Machine m;
    m.p.playMusic(c.text);
    expectEntries(m.played(), c.entries, c.text);
  }
}

TEST(PlayMusic, StateCarriesOverBetweenStrings) {
  Machine m;
  m.p.playMusic("MBT200L16O2MS");
  EXPECT_EQ(m.p.musicTempo(), 200);
  EXPECT_EQ(m.p.musicDefaultLength(), 16);
  EXPECT_EQ(m.p.musicOctave(), 2);
  m.p.playMusic("A");
  // 240 / (200 * 16) = 0.075 seconds, split by the carried MS into 0.05625 of tone and 0.01875 of
  // silence.
  expectEntries(m.played(), {{440, length(200, 16) * 3 / 4}, {0, length(200, 16) / 4}}, "A after MBT200L16O2MS");
}

TEST(PlayMusic, BoundaryNumbersAreValid) {
  // The outermost accepted values; the table of invalid strings below holds their neighbours, such
  // as T31 and T256. Move a limit in both places.
  for (const char* text : {"T32", "T255", "L1", "L64", "O0", "O6", "P1", "P64", "N0", "N84", "C1", "C64",
                           "MN", "MS", "ML", "MB", "MF", "<", ">", ""}) {
    Machine m;
    EXPECT_NO_THROW(m.p.playMusic(std::string("MB") + text)) << text;
  }
}

TEST(PlayMusic, InvalidStringsFailAfterQueueingWhatCameBefore) {
  struct Case {
    const char* text;
    std::size_t entriesBefore;
  };
  // The count is of entries, not notes: CDX leaves 4, but MLCDP only 2, as legato notes have no
  // silence. C- queues nothing because the flat is refused before the note goes in, while C#-
  // queues the C# and fails on the second sign. In L8 4 the blank ends the number, and a bare 4 is
  // no command. An oversized number is refused too.
  const Case cases[] = {
      {"C-", 0},   {"F-", 0},   {"B#", 0},    {"E#", 0},    {"B+", 0},    {"e+", 0},
      {"T31", 0},  {"T256", 0}, {"L0", 0},    {"L65", 0},   {"O7", 0},    {"P0", 0},
      {"P65", 0},  {"N85", 0},  {"C0", 0},    {"C65", 0},   {"T", 0},     {"L", 0},
      {"O", 0},    {"P", 0},    {"N", 0},     {"TL8", 0},   {"M", 0},     {"MX", 0},
      {"H", 0},    {"1", 0},    {"#", 0},     {".", 0},     {"CDX", 4},   {"CT", 2},
      {"C#-", 2},  {"C.#", 2},  {"C,D", 2},   {"MLCDP", 2}, {"CO", 2},    {"T99999999999999999999", 0},
      {"C<3", 2},  {"L8 4", 0},
  };
  for (const Case& c : cases) {
    Machine m;
    // Sent separately, so that background mode is already on when the invalid string starts.
    m.p.playMusic("MB");
    try {
      m.p.playMusic(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const ProgramFailure& e) {
      EXPECT_EQ(e.failure(), Failure::IllegalFunctionCall) << c.text;
      EXPECT_STREQ(e.what(), "Illegal function call") << c.text;
    }
    // A failure does not take back what is queued: the player still sounds the notes before it.
    EXPECT_EQ(m.played().size(), c.entriesBefore) << c.text;
  }
}

TEST(PlayMusic, EveryTuneOfTheGameIsValid) {
  // One Machine plays all the tunes, so tempo, length and octave carry over from each to the next.
  // The first turns on background mode and none turns it off, so playMusic waits only for room.
  Machine m;
  for (const char* tune : {
           "MBT155L8O5BL64T255O4BAGFEDCO3BAGFEDCO2BAGFEDC",
           "MBT55L8O6CL64T155AGFEDCEDCEDCEDC",
           "MBT255O4FCFCFCFCFCFCFCFCFC",
           "mbt255l64o0cd",
           "mbt255l64o0de",
           "mbt255l64o0ef",
           "mbt155l54o3e",
           "mbt75l34o3cb",
           "mbt75l34o3bc",
           "mbt155l64o0bagfedc",
           "mbt55l64o4cddd",
           "t255l64o6cdefgo5cdefgo4cdefgo3cdefgo2cdefo1cd",
           "t85l32o3c12p64cd4",
           "t155l64o5cegbcegbcegbcegbcegbcegb",
           "t55l42o1cfo2cfo3cfo4cfo5cfo6cff",
           "T155l64o5cb",
           "T55l64o3cb",
       }) {
    EXPECT_NO_THROW(m.p.playMusic(tune)) << tune;
  }
  // 22 + 16 + 18 + 2 + 2 + 2 + 1 + 2 + 2 + 7 + 4 + 26 + 3 + 24 + 13 + 2 + 2 notes,
  // one pause, every note normal.
  EXPECT_EQ(m.played().size(), 2u * 148u + 1u);
}

}  // namespace
}  // namespace krav
