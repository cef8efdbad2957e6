// The recordings' format: the header written and read back with any bytes
// in its files, a recording cut short, the damaged ones and those of another
// format refused with one line, the scratch folder a replay runs in, and the
// sessions' refusals before any window.
#include "host/replay/recording.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/replay/session.h"
#include "platform/key_code.h"
#include "tests/support/world.h"

namespace krav {
namespace {

namespace fs = std::filesystem;

// All 256 byte values, then mixed line ends and text that looks like a recording's end line.
// Written raw, these bytes would split the header's line and could end the recording early, so
// they show that the encoding keeps a file's content apart from the format around it. The length
// is 268 bytes.
std::string everyByte() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + "\r\n\n\r# end 1\n";
}

// One file with bytes and one that did not exist: nullopt is a missing file, which must stay
// distinct from an empty one.
RecordingHeader header() {
  return {"KRAV", "1.0.0", {2031, 12, 31, 23, 59, 45}, {{"KRAV.REC", everyByte()}, {"CLOCK.DLL", std::nullopt}}};
}

TEST(Recording, TheHeaderKeepsItsFilesWhateverBytesTheyHold) {
  // Base64 takes three bytes at a time, so the lengths 0, 1 and 2 cover an empty input and both
  // kinds of padding.
  for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), everyByte()}) {
    EXPECT_EQ(fromBase64(toBase64(bytes)), bytes);
  }
  const std::string text = headerText(header()) + eventLine(9 * kSecond + 1, "key SPACE") +
                           eventLine(12'345'678'901, "shot krav-1.png") + eventLine(20 * kSecond, "quit") +
                           endLine(21 * kSecond);
  std::string error;
  const auto r = readRecording(text, error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->header.program, "KRAV");
  EXPECT_EQ(r->header.version, "1.0.0");
  EXPECT_EQ(r->header.started.year, 2031);
  EXPECT_EQ(r->header.started.second, 45);
  // Compares names, order, bytes and the missing file at once.
  EXPECT_EQ(r->header.files, header().files);
  ASSERT_EQ(r->events.size(), 3u);
  // The single nanosecond is lost if the time is written with fewer than nine decimals.
  EXPECT_EQ(r->events[0].time, 9 * kSecond + 1);
  EXPECT_EQ(r->events[0].key, keys::kSpace);
  EXPECT_EQ(r->events[1].time, 12'345'678'901);
  EXPECT_EQ(r->events[1].text, "krav-1.png");
  EXPECT_EQ(r->events[2].verb, ScriptEvent::Verb::Quit);
  EXPECT_EQ(r->end, 21 * kSecond);
  // A plain key script reads the same events and skips the header.
  const auto plain = parseKeyScript(text, error);
  ASSERT_TRUE(plain) << error;
  // The header and end lines start with #, which a key script takes as a comment, so the three
  // events remain.
  EXPECT_EQ(plain->size(), 3u);
}

// A program killed while it wrote leaves a last line without its line feed:
// that line is left out (it may be cut short), an end line that is whole is
// taken.
TEST(Recording, ARecordingCutShortPlaysUpToItsLastWholeLine) {
  // The body ends in a line feed, so both of its events are whole and count in every case below.
  const std::string body = headerText(header()) + eventLine(kSecond, "key SPACE") + eventLine(2 * kSecond, "key SPACE");
  const struct {
    std::string text;
    std::size_t events;
    std::optional<Nanos> end;
  } cases[] = {
      {body, 2, std::nullopt},
      {body + "3.5 key S", 2, std::nullopt},  // of "key SPACE"
      {body + "3.5 ke", 2, std::nullopt},
      {body + "# end 4.000000000", 2, 4 * kSecond},
      {body + "# end ", 2, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto r = readRecording(c.text, error);
    // The messages show the last 20 characters. Each text must be at least that long, or the
    // unsigned subtraction wraps and substr throws.
    ASSERT_TRUE(r) << c.text.substr(c.text.size() - 20) << ": " << error;
    EXPECT_EQ(r->events.size(), c.events) << c.text.substr(c.text.size() - 20);
    EXPECT_EQ(r->end, c.end) << c.text.substr(c.text.size() - 20);
  }
}

TEST(Recording, DamagedRecordingsAndOtherFormatsAreRefusedWithOneLine) {
  const std::string first = "# VORTANEL recording, format 1\n";
  const std::string program = "# program KRAV\n", started = "# started 2031-12-31 23:59:45\n";
  const std::string files = "# file KRAV.REC base64 QUJD\n# file CLOCK.DLL none\n";
  const struct {
    std::string text;
    // A missing header line is reported without a number, as there is no line to point at. The
    // format 12345678901 is all digits but too large for a 32-bit integer, and gets the same
    // message as a word. QUJ is short of a group of four characters, and Q=JD has its padding in
    // the middle.
    const char* error;
  } cases[] = {
      {"# VORTANEL recording, format 2\n" + program, "a recording in format 2; this program reads format 1"},
      {"# VORTANEL recording, format 12345678901\n", "line 1: the recording's format is not a number"},
      {"# VORTANEL recording, format one\n", "line 1: the recording's format is not a number"},
      {first + started + files, "the recording's header has no program line"},
      {first + program + files, "the recording's header has no started line"},
      {first + program + started + "# file KRAV.REC none\n", "the recording's header has no file line for CLOCK.DLL"},
      {first + "# program KRAVTOOL\n", "line 2: the program is KRAV or KRAV-SET"},
      {first + program + program, "line 3: a second program line"},
      {first + program + "# started 2031-13-01 00:00:00\n", "line 3: the start is YYYY-MM-DD HH:MM:SS"},
      {first + program + "# started yesterday\n", "line 3: the start is YYYY-MM-DD HH:MM:SS"},
      {first + program + started + "# file KRAV.REC base64 QUJ\n", "line 4: the bytes of KRAV.REC are not base64"},
      {first + program + started + "# file KRAV.REC base64 Q=JD\n", "line 4: the bytes of KRAV.REC are not base64"},
      {first + program + started + "# file KRAV.REC kept\n", "line 4: a file line ends in 'base64 DATA' or 'none'"},
      {first + program + started + "# file ../KRAV.REC none\n",
       "line 4: a recording keeps KRAV.REC and CLOCK.DLL, not '../KRAV.REC'"},
      {first + program + started + files + "# file CLOCK.DLL none\n", "line 6: a second file line for CLOCK.DLL"},
      {first + program + started + files + "1 key SPACE\n2 jump\n", "line 7: unknown verb 'jump'"},
      {first + program + started + files + "1 key SPACE\n# end 2\n3 key S\n", "line 8: an event after the end"},
      {first + program + started + files + "# end soon\n", "line 6: bad end time"},
      {"1 key SPACE\n", "line 1: not a recording (it does not start with \"# VORTANEL recording, format N\")"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(readRecording(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// The scratch folder holds the game folder's data files with the recorded
// ones in place of the folder's own, whatever case the folder writes their
// names in; the player's folder is never touched, and the scratch folder
// goes with the replay.
TEST(Recording, AReplaysFolderIsACopyWithTheRecordedFilesInPlace) {
  test::World w;
  w.write("KRAV.txt", "sheet");
  // The lower-case name must still be found and reported as KRAV.REC.
  w.write("krav.rec", "the player's records");
  // The spaces and the line end must come back unchanged: the file is kept as bytes, not as a
  // parsed value.
  w.write("CLOCK.DLL", " 5000 \r\n");
  // The lock file is not data, and the list of names below expects it to be left out of the copy.
  w.write(".KRAV.lock", "");
  const std::vector<RecordedFile> recorded = recordedFiles(w.dir);
  EXPECT_EQ(recorded, (std::vector<RecordedFile>{{"KRAV.REC", "the player's records"}, {"CLOCK.DLL", " 5000 \r\n"}}));
  fs::path scratch;
  {
    // CLOCK.DLL is recorded as missing, so the replay must not see it although the player's folder
    // has one. The inner block ends the folder's life before the checks that follow it.
    ScratchFolder folder(w.dir, {{"KRAV.REC", "recorded records"}, {"CLOCK.DLL", std::nullopt}});
    // Copied out of the block, so that the path can still be tested once the folder object is
    // gone.
    scratch = folder.path();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(scratch)) names.push_back(e.path().filename().string());
    // A directory is listed in no particular order. Sorted by byte, KRAV.REC comes before KRAV.txt
    // because R is less than t.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"KRAV.REC", "KRAV.txt"}));
    std::ifstream in(scratch / "KRAV.REC", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "recorded records");
  }
  EXPECT_FALSE(fs::exists(scratch));
  // The player's folder gives the same files as before the replay, lower-case one included.
  EXPECT_EQ(recordedFiles(w.dir), recorded);
}

TEST(Recording, ASessionThatCannotBeMadeSaysWhyInOneLine) {
  test::World w;
  // A complete, valid header, so the refusal can come only from the program's name, not from
  // damage.
  const std::string setupRecording =
      headerText({"KRAV-SET", "", {2031, 1, 1, 0, 0, 0}, {{"KRAV.REC", std::nullopt}, {"CLOCK.DLL", "1"}}});
  w.write("setup.rec", setupRecording);
  w.write("other.rec", "# VORTANEL recording, format 7\n");
  const struct {
    std::string record, replay;
    // The last two rows end in the system's own words for a missing path. A file to be written may
    // be new, so that row names a folder that does not exist.
    std::string error;
  } cases[] = {
      {"", (w.dir / "setup.rec").string(),
       (w.dir / "setup.rec").string() + " is a recording of KRAV-SET; play it with vortanel-setup --replay"},
      {"", (w.dir / "other.rec").string(), "a recording in format 7; this program reads format 1"},
      {"", (w.dir / "none.rec").string(), "cannot read " + (w.dir / "none.rec").string() + ": No such file or directory"},
      {(w.dir / "no" / "such.rec").string(), "",
       "cannot write " + (w.dir / "no" / "such.rec").string() + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    try {
      Session::prepare("KRAV", c.record, c.replay, w.dir);
      // Reached only when prepare throws nothing; without this line a session that was made after
      // all would pass the test.
      ADD_FAILURE() << c.error;
    } catch (const ReplayError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

}  // namespace
}  // namespace krav
