// The records entry: the new line in its columns, the nine-pass sort, KRAV.REC
// rewritten and read back, names that could damage the file, a file that
// cannot be written, and a whole entry at the end of a game on the headless
// host.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/records/name_editor.h"
#include "tests/game/game_world.h"

namespace krav {
namespace {

using test::GameWorld;

// Nine well-formed lines; their first letters run A to I.
const RecordsTable kTable = {
    "ANA--------  3     6      1500", "BETO-------  2     4       900", "CARLA------  2     4       500",
    "DUDA-------  1     2       400", "EVA--------  1     2       300", "FABIO------  1     2       200",
    "GIL--------  1     2       100", "HELIO------  1     2        50", "IARA-------  1     2        10",
};

std::string fileOf(const RecordsTable& table) {
  std::string bytes;
  for (const std::string& line : table) bytes += line + "\r\n";
  return bytes;
}

std::string firstLetters(const RecordsTable& table) {
  std::string letters;
  for (const std::string& line : table) letters += line.empty() ? '?' : line[0];
  return letters;
}

// The file after ZE's line (mission 3, gravity 2, 1500 points) is sorted in
// below ANA's equal points: byte for byte, CR LF.
constexpr const char* kTableWithZe =
    "ANA--------  3     6      1500\r\n"
    "ZE---------  3     4      1500\r\n"
    "BETO-------  2     4       900\r\n"
    "CARLA------  2     4       500\r\n"
    "DUDA-------  1     2       400\r\n"
    "EVA--------  1     2       300\r\n"
    "FABIO------  1     2       200\r\n"
    "GIL--------  1     2       100\r\n"
    "HELIO------  1     2        50\r\n";

TEST(RecordsEntry, TheNewLineStandsInItsFixedColumns) {
  const struct {
    std::string_view name;
    float mission, gravityLevel, points;
    std::string line;
  } rows[] = {
      {"ANA        ", 3, 2, 1500, "ANA--------  3     4      1500"},
      {"           ", 3, 2, 1500, "-----------  3     4      1500"},
      {"", 1, 1, 10, "-----------  1     2        10"},
      {"ABCDEFGHIJK", 12, 10, 123456, "ABCDEFGHIJK 12    20    123456"},
      {"A#B        ", 123, 5000, 1234567, "A#B-------- 23  0000    234567"},
      {"LONGER THAN ELEVEN", 0, 0, 0, "LONGER THAN  0     0         0"},
      // Blanks in front are dropped, or reading the file back would move the points.
      {"   ANA     ", 3, 2, 1500, "ANA--------  3     4      1500"},
  };
  for (const auto& r : rows) {
    const std::string line = recordLine(r.name, r.mission, r.gravityLevel, r.points);
    EXPECT_EQ(line, r.line) << "\"" << r.name << "\"";
    EXPECT_EQ(line.size(), 30u);
    EXPECT_FLOAT_EQ(recordPoints(line), static_cast<float>(recordPoints(r.line)));
  }
}

TEST(RecordsEntry, TheSortPutsTheNewLineBelowEveryLineWithAsManyPoints) {
  const struct {
    float points;
    std::string order;  // first letters after the sort; Z is the new line
  } rows[] = {
      {2000, "ZABCDEFGH"},  // the new best is line 0, the old line 7 is line 8, the old line 8 is lost
      {1500, "AZBCDEFGH"},  // as many as line 0: below it
      {400, "ABCDZEFGH"},
      {60, "ABCDEFGZH"},
      {50, "ABCDEFGHZ"},  // as many as line 7: stays the ninth line
  };
  for (const auto& r : rows) {
    RecordsTable t = kTable;
    t[8] = recordLine("ZE", 1, 1, r.points);
    sortRecords(t);
    EXPECT_EQ(firstLetters(t), r.order) << r.points;
  }
  // Lines of other lengths end up 30 long: padded with blanks or cut.
  RecordsTable t = kTable;
  t[2] = "SHORT";
  t[5] = std::string(kTable[5]) + "   TOO LONG";
  t[8] = recordLine("ZE", 1, 1, 2000);
  sortRecords(t);
  for (const std::string& line : t) EXPECT_EQ(line.size(), 30u) << "\"" << line << "\"";
}

TEST(RecordsEntry, TheFileIsRewrittenByteForByteAndReadsBackAsWritten) {
  GameWorld w;
  w.write("KRAV.REC", "old\r\n");
  w.k.records = kTable;
  w.k.records[8] = recordLine("ZE", 3, 2, 1500);
  sortRecords(w.k.records);
  writeRecordsTable(w.k);
  EXPECT_FALSE(w.p.fileOpen());
  EXPECT_EQ(w.read("KRAV.REC"), kTableWithZe);
  const RecordsTable written = w.k.records;
  loadRecordsTable(w.k);
  EXPECT_EQ(w.k.records, written);
}

TEST(RecordsEntry, LinesAreStoredSoThatTheFileReadsThemBack) {
  const struct {
    std::string line, stored;
  } rows[] = {
      {"ANA--------  3     6      1500", "ANA--------  3     6      1500"},
      {"AN\"A-------  3     6      1500", "AN\"A-------  3     6      1500"},  // a quote inside is read as it is
      {"", ""},
      {"A,B--------  3     6      1500", "\"A,B--------  3     6      1500\""},
      {" ANA-------  3     6      1500", "\" ANA-------  3     6      1500\""},
      {"\"ANA-------  3     6      1500", "\"'ANA-------  3     6      1500\""},
      {"A,\"B", "\"A,'B\""},
  };
  for (const auto& r : rows) EXPECT_EQ(storedRecordLine(r.line), r.stored) << r.line;

  // A file of quoted items (which may hold commas and blanks in front) is
  // rewritten so that it reads back the same; a file without such lines is
  // rewritten byte for byte as it was.
  const std::string quoted = "\"A,NA-------  3     6      1500\"\r\n\" BETO------  2     4       900\"\r\n" +
                             fileOf(kTable).substr(2 * 32);
  for (const std::string& file : {quoted, fileOf(kTable)}) {
    GameWorld w;
    w.write("KRAV.REC", file);
    loadRecordsTable(w.k);
    const RecordsTable loaded = w.k.records;
    writeRecordsTable(w.k);
    EXPECT_EQ(w.read("KRAV.REC"), file);
    loadRecordsTable(w.k);
    EXPECT_EQ(w.k.records, loaded);
  }
}

// The panel takes about a second to open (its tune plays at its own pace
// even with SpeedFactor 0) and throws away the keys typed before; a key from
// this time on reaches the name editor.
constexpr double kEditing = 1.5;

// A fresh game world with the test glyphs, the table in KRAV.REC and in
// memory, and a clean screen picture on page 3 that pages 0 and 1 show.
struct EntryWorld : GameWorld {
  explicit EntryWorld(float speedFactor = 0) {
    useTestGlyphs();
    write("KRAV.REC", fileOf(kTable));
    loadRecordsTable(k);
    Page& scene = p.pageForEditing(3);
    for (std::size_t i = 0; i < scene.size(); ++i) scene[i] = static_cast<std::uint8_t>(2 + (i / 7) % 13);
    p.pageForEditing(0) = scene;
    p.pageForEditing(1) = scene;
    k.backgroundPage = 3;
    k.speedFactor = speedFactor;
    host.setTimeLimit(test::secondsToNanos(30));
  }
};

TEST(RecordsEntry, NamesThatCouldDamageTheFileAreKeptOutOfIt) {
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    std::string line;
  } rows[] = {
      {"a comma", {"A", ",", "B"}, "AB---------  4    10      2000"},
      {"a double quote in front", {"\"", "A", "N", "A"}, "ANA--------  4    10      2000"},
      {"a double quote inside", {"A", "N", "\"", "A"}, "ANA--------  4    10      2000"},
      {"a blank in front, the cursor moved before typing", {keys::kRight, "A", "N", "A"}, "ANA--------  4    10      2000"},
      {"a typed blank in front", {" ", "A", "N", "A"}, "#ANA-------  4    10      2000"},
  };
  for (const auto& r : rows) {
    EntryWorld w;
    for (std::size_t i = 0; i < r.keys.size(); ++i) w.key(kEditing + 0.1 * static_cast<double>(i), r.keys[i]);
    w.key(kEditing + 1, keys::kEnter);
    w.k.game = GameState{0, 4, 2000, 0, 5, 0};
    enterRecord(w.k);
    EXPECT_EQ(w.k.records[0], r.line) << r.name;
    const std::string file = w.read("KRAV.REC");
    EXPECT_EQ(file.find_first_of(",\""), std::string::npos) << r.name;
    const RecordsTable written = w.k.records;
    loadRecordsTable(w.k);
    EXPECT_EQ(w.k.records, written) << r.name << ": read back as written";
  }
}

TEST(RecordsEntry, AFileThatCannotBeWrittenEndsWithTheFailureMessageAndKeepsTheOldFile) {
  {
    // Nobody, root included, can create a file in /proc.
    HeadlessHost host;
    Platform p(host, PlatformOptions{"/proc", true});
    p.setDisplayMode();
    Krav k(p);
    for (int i = 0; i < 66; ++i) k.glyphs.glyphs[static_cast<std::size_t>(i)] = test::glyphFor(i);
    k.records = kTable;
    k.game.points = 2000;
    host.addKey(test::secondsToNanos(kEditing), keys::kEnter);
    host.setTimeLimit(test::secondsToNanos(30));
    EXPECT_EQ(test::failureOf([&] { enterRecord(k); }), "Path/File access error");
    EXPECT_FALSE(p.fileOpen());
  }
  {
    // The name KRAV.REC taken by a folder, which is found before the old
    // file krav.rec beside it and cannot be replaced by a file.
    EntryWorld w;
    std::filesystem::rename(w.dir / "KRAV.REC", w.dir / "krav.rec");
    std::filesystem::create_directory(w.dir / "KRAV.REC");
    w.key(kEditing, keys::kEnter);
    w.k.game.points = 2000;
    EXPECT_EQ(test::failureOf([&] { enterRecord(w.k); }), "Path/File access error");
    EXPECT_EQ(w.read("krav.rec"), fileOf(kTable)) << "the old file is whole";
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(w.dir)) entries.push_back(e.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"KRAV.REC", "krav.rec"})) << "no half-written file is left";
    EXPECT_TRUE(std::filesystem::is_empty(w.dir / "KRAV.REC"));
  }
}

TEST(RecordsEntry, AGameThatEndsWithAsManyPointsAsTheEighthLineTakesNoName) {
  EntryWorld w;
  w.k.game = GameState{0, 2, 50, 0, 3, 0};
  w.key(0.5, "Z");
  EXPECT_EQ(continueOrEndGame(w.k), Next::AttractCycle);
  EXPECT_EQ(w.k.records, kTable);
  EXPECT_EQ(w.read("KRAV.REC"), fileOf(kTable));
  EXPECT_TRUE(test::sameRect(w.p.page(0), w.p.page(3), 0, 0, 319, 199)) << "no panel was opened";
}

TEST(RecordsEntry, AGameWithANewRecordTakesTheNameAndRewritesTheFile) {
  EntryWorld w(100);  // the shipped calibration's SpeedFactor: the panel opens in about a second
  w.k.game = GameState{0, 3, 1500, 0, 2, 0};
  w.k.attractIndex = 3;
  w.host.addText(test::secondsToNanos(3.2), "ZE");
  w.key(3.6, keys::kEnter);

  GameWorld captions;
  captions.useTestGlyphs();
  drawCaptions(captions.k, kNewRecordCaptions);
  GameWorld typed;
  typed.useTestGlyphs();
  drawText(typed.k, 125, 107, "c14", "ZE");

  bool panel = false, captionsShown = false, box = false, fieldEmpty = false, nameShown = false;
  w.sampleAt({3.0, 3.4}, [&](double t) {
    const Page& shown = w.p.page(0);
    if (t < 3.1) {
      panel = w.panelOpenOnScreen() && w.pixel(0, 234, 114) == 1;
      captionsShown = test::pixelsOfColour(shown, 15, 86, 46, 234, 98) ==
                      test::pixelsOfColour(captions.p.page(0), 15, 86, 46, 234, 98);
      box = w.pixel(0, 100, 99) == 9 && w.pixel(0, 219, 111) == 9 && w.pixel(0, 160, 111) == 9 &&
            w.pixel(0, 101, 105) == 0 && w.pixel(0, 218, 110) == 0;
      fieldEmpty = test::pixelsOfColour(shown, 14, 101, 100, 218, 110).empty();
    } else {
      nameShown = test::pixelsOfColour(shown, 14, 101, 100, 218, 110) ==
                  test::pixelsOfColour(typed.p.page(0), 14, 101, 100, 218, 110);
    }
  });

  EXPECT_EQ(continueOrEndGame(w.k), Next::AttractCycle);
  EXPECT_TRUE(panel) << "the framed panel is open while the name is typed";
  EXPECT_TRUE(captionsShown) << "the congratulation in c15";
  EXPECT_TRUE(box) << "the box around the field: outline 9, inside 0";
  EXPECT_TRUE(fieldEmpty) << "the field starts as eleven blanks";
  EXPECT_TRUE(nameShown) << "the typed name in c14";
  EXPECT_EQ(w.k.attractIndex, 0) << "the attract cycle starts again at the title";

  EXPECT_EQ(w.read("KRAV.REC"), kTableWithZe);
  EXPECT_EQ(w.k.records[1], "ZE---------  3     4      1500");
  EXPECT_TRUE(test::sameRect(w.p.page(0), w.p.page(3), 80, 40, 239, 120)) << "the panel closed onto the scene";
  EXPECT_TRUE(test::sameRect(w.p.page(1), w.p.page(3), 80, 40, 239, 120));
  EXPECT_GT(w.seconds(), 3.6);
  EXPECT_LT(w.seconds(), 5.5) << "the panel closes in about a second after Enter";
}

}  // namespace
}  // namespace krav
