// The picture loader: one letter per pixel, "A" left undrawn, and the
// failures of missing, short and damaged files.
#include <gtest/gtest.h>

#include "platform/sprite.h"
#include "tests/game/game_world.h"

namespace krav {
namespace {

using test::GameWorld;

// Builds picture files as text, runs loadPicture on them in a GameWorld, and checks either the
// pixels it leaves or the failure message it ends with. The helpers supply rows of 320 letters
// ending in CR LF, which the case tables then alter or cut short. Each test selects its active
// page before loading, because the loader draws there, while page 0 stays the visible one.
std::string lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\r\n";
  return text;
}

// A picture of all "A" with some rows replaced.
std::string picture(std::initializer_list<std::pair<int, std::string>> rows, int count = 200) {
  // Every y must lie below count, since the rows are indexed unchecked. A replacement row may have
  // any length, which the 330-character case uses.
  std::vector<std::string> all(static_cast<std::size_t>(count), std::string(320, 'A'));
  for (const auto& [y, row] : rows) all[static_cast<std::size_t>(y)] = row;
  std::string text;
  for (const auto& row : all) text += row + "\r\n";
  return text;
}

struct Pixel {
  int x, y, colour;
};

TEST(LoadPicture, DrawsEveryLetterButAAndMapsLettersOutsideAToPToWhite) {
  constexpr int kOld = 7;  // what the page held before
  const struct {
    const char* name;
    std::string file;
    std::vector<Pixel> pixels;
    // Counted over the whole page, so stray drawing outside the listed pixels is caught too. The
    // sixteen letters A to P give 14: A draws nothing and H puts 7 over 7.
    int changed;  // how many pixels differ from the old page
  } cases[] = {
      {"all A", lines(200, std::string(320, 'A')), {{0, 0, kOld}, {319, 199, kOld}}, 0},
      {"a row of P", picture({{5, std::string(320, 'P')}}), {{0, 5, 15}, {319, 5, 15}, {0, 4, kOld}}, 320},
      {"B at position 0 of row 0", picture({{0, "B" + std::string(319, 'A')}}), {{0, 0, 1}, {1, 0, kOld}}, 1},
      {"every colour", picture({{9, std::string("ABCDEFGHIJKLMNOP") + std::string(304, 'A')}}),
       {{1, 9, 1}, {8, 9, 8}, {15, 9, 15}, {0, 9, kOld}}, 14},  // H is the old colour
      {"330 characters: the first 320", picture({{3, std::string(320, 'A') + "PPPPPPPPPP"}, {4, std::string(330, 'C')}}),
       {{319, 4, 2}, {0, 3, kOld}, {0, 5, kOld}}, 320},
      {"a 201st line is not read", picture({}, 200) + std::string(320, 'P') + "\r\n", {{0, 0, kOld}}, 0},
      {"Q, digits, small letters and high bytes are white",
       picture({{7, "Q0a\xDB" + std::string(316, 'A')}}), {{0, 7, 15}, {1, 7, 15}, {2, 7, 15}, {3, 7, 15}}, 4},
  };
  for (const auto& c : cases) {
    GameWorld w;
    w.p.selectPages(3, 0);
    // Filled with a colour other than 0, so that an undrawn "A" can be told from one drawn as
    // colour 0.
    w.p.drawLine(0, 0, 319, 199, kOld, LineShape::FilledBox);
    w.write("pic.txt", c.file);
    loadPicture(w.k, "pic.txt");
    EXPECT_FALSE(w.p.fileOpen()) << c.name;
    EXPECT_EQ(w.p.activePage(), 3) << c.name;
    for (const Pixel& px : c.pixels) EXPECT_EQ(w.pixel(3, px.x, px.y), px.colour) << c.name << " at " << px.x << "," << px.y;
    int changed = 0;
    for (const auto v : w.p.page(3)) changed += v != kOld;
    EXPECT_EQ(changed, c.changed) << c.name;
    EXPECT_EQ(w.p.page(0), Page{}) << c.name << ": the visible page is not touched";
  }
}

TEST(LoadPicture, FailsOnMissingShortAndDamagedFilesAfterTheRowsBefore) {
  const struct {
    const char* name;
    std::optional<std::string> file;
    const char* message;
    int rowsDrawn;  // rows whose first pixel was drawn before the failure
  } cases[] = {
      {"missing", std::nullopt, "File not found", 0},
      {"empty", "", "Input past end of file", 0},
      {"199 lines", lines(199, std::string(320, 'P')), "Input past end of file", 199},
      {"a line of 319 at row 10", lines(10, std::string(320, 'P')) + std::string(319, 'P') + "\r\n" +
                                      lines(189, std::string(320, 'P')),
       "Illegal function call", 11},  // row 10 up to its 319th character
      {"an empty line at row 4", lines(4, std::string(320, 'P')) + "\r\n" + lines(195, std::string(320, 'P')),
       "Illegal function call", 4},
  };
  for (const auto& c : cases) {
    GameWorld w;
    w.p.selectPages(4, 0);
    // No value leaves the file absent, while an empty string creates a file of no bytes; the two
    // end in different messages.
    if (c.file) w.write("pic.txt", *c.file);
    EXPECT_EQ(test::failureOf([&] { loadPicture(w.k, "pic.txt"); }), c.message) << c.name;
    int whiteRows = 0;
    // Only column 0 is looked at, so a row broken off partway still counts: ten full rows and the
    // short row 10 make 11.
    for (int y = 0; y < 200; ++y) whiteRows += w.pixel(4, 0, y) == 15;
    EXPECT_EQ(whiteRows, c.rowsDrawn) << c.name;
  }
}

TEST(LoadPicture, FindsItsFileWhateverItsCaseOnDisk) {
  GameWorld w;
  // Name and extension differ in opposite directions from the name asked for, so neither an
  // all-capitals nor an all-small spelling would match on a case-sensitive disk.
  w.write("krav-tit.TXT", picture({{0, std::string(320, 'M')}}));
  w.p.selectPages(2, 0);
  loadPicture(w.k, "KRAV-TIT.txt");
  // Counting from A as 0, M is 12.
  EXPECT_EQ(w.pixel(2, 100, 0), 12);
}

}  // namespace
}  // namespace krav
