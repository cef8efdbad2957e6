// The records table that comes with the game: nine lines that the game reads
// back exactly, in its fixed columns, best first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/art/art_support.h"
#include "tools/artgen/records.h"

namespace krav::test {
namespace {

// Points fill the last six columns, 24 to 29, right-aligned; stoi skips the leading blanks, so "
// 1500" gives 1500. A line shorter than 24 characters would make substr throw.
int pointsOf(const std::string& line) { return std::stoi(line.substr(24)); }

TEST(ShippedRecords, LineColumnsMatchTheGamesOwnFormat) {
  // The cases cover a name padded with dashes to 11 columns, an empty one that becomes all dashes,
  // and one of 12 letters that loses its last.
  struct Case {
    const char* name;
    int mission, gravity, points;
    const char* line;
  } cases[] = {
      {"ANA", 3, 4, 1500, "ANA--------  3     4      1500"},
      {"", 0, 2, 0, "-----------  0     2         0"},
      {"MAXIMILIANOS", 12, 1024, 123456, "MAXIMILIANO 12  1024    123456"},
  };
  for (const auto& c : cases) EXPECT_EQ(art::recordLine(c.name, c.mission, c.gravity, c.points), c.line) << c.name;
}

TEST(ShippedRecords, ShippedTableReadsBackAsNineLinesBestFirst) {
  World w;
  shipInto(w, "KRAV.REC");
  w.p.openInput("KRAV.REC");
  std::vector<std::string> lines;
  for (int i = 0; i < 9; ++i) lines.push_back(w.p.readString());
  // A tenth read has to fail, which shows that nothing follows the ninth line.
  EXPECT_EQ(failureOf([&] { w.p.readString(); }), "Input past end of file");
  w.p.closeFile();

  const std::string bytes = shippedFile("KRAV.REC");
  EXPECT_EQ(bytes.size(), 9u * 32u) << "nine lines of 30 characters and CR LF";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Stops the test here on a wrong length, because the fixed-column cuts below rely on all 30
    // characters.
    ASSERT_EQ(line.size(), 30u) << "line " << i;
    EXPECT_EQ(bytes.substr(i * 32, 32), line + "\r\n") << "line " << i << " reads back as written";
    EXPECT_NE(line[0], '-') << "line " << i << " has a name";
    EXPECT_EQ(line.find_first_of(",\""), std::string::npos) << "line " << i;
    // The gaps between the columns: one blank at 11, two at 14 and four at 20, seven in all.
    EXPECT_EQ(line.substr(11, 1) + line.substr(14, 2) + line.substr(20, 4), "       ") << "line " << i;
    const int gravity = std::stoi(line.substr(16, 4));
    EXPECT_TRUE(gravity >= 2 && gravity % 2 == 0) << "line " << i << ": gravity is twice a level";
    // Equal neighbours pass, so ties are allowed.
    if (i > 0) {
      EXPECT_GE(pointsOf(lines[i - 1]), pointsOf(line)) << "line " << i;
    }
    // Every landing is worth site x 10 + mission x 5, so points are a multiple of 5.
    EXPECT_EQ(pointsOf(line) % 5, 0) << "line " << i;
  }
  EXPECT_LE(pointsOf(lines[0]), 500) << "a new player can beat the table";
}

}  // namespace
}  // namespace krav::test
