// kravtool as its users run it: a child process in a temporary folder, checked
// by the files it writes, what it prints and its exit status.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/replay/recording.h"
#include "image/image.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

using krav::test::readFile;
using krav::test::ToolRun;

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class KravtoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kravtool-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path at(const std::string& name) const { return dir_ / name; }

  ToolRun kravtool(const std::vector<std::string>& args) const {
    return krav::test::runProgram(KRAVTOOL_PATH, args, dir_);
  }

  fs::path dir_;
};

// The letter of pixel (x, y) in a picture text.
char letterAt(const std::string& picture, int x, int y) {
  return picture.at(static_cast<std::size_t>(y) * 322 + static_cast<std::size_t>(x));
}

struct Pixel {
  int x, y;
  char letter;
};

struct DrawCase {
  const char* name;
  std::vector<std::string> strings;
  std::vector<Pixel> pixels;
};

TEST_F(KravtoolTest, DrawWritesThePageAsPictureText) {
  const std::vector<DrawCase> cases = {
      {"blank move then a line", {"BM10,10C4R5"},
       {{10, 10, 'E'}, {15, 10, 'E'}, {9, 10, 'A'}, {16, 10, 'A'}, {160, 100, 'A'}}},
      {"quarter-step line rule", {"C3BM0,0M4,1"},
       {{0, 0, 'D'}, {1, 1, 'D'}, {2, 1, 'D'}, {4, 1, 'D'}, {1, 0, 'A'}, {0, 1, 'A'}}},
      {"colour and pen carry over to the next string", {"C12", "BM50,50U"},
       {{50, 50, 'M'}, {50, 49, 'M'}, {50, 48, 'A'}}},
      {"panel frame: later colour wins at shared corners", {"BM239,40C15L159D80C8R159U80"},
       {{80, 40, 'P'}, {150, 40, 'P'}, {80, 80, 'P'}, {80, 120, 'I'}, {150, 120, 'I'},
        {239, 80, 'I'}, {239, 40, 'I'}, {150, 80, 'A'}}},
      {"fill of the band between two boxes",
       {"C3BM80,40R159D80L159U80", "BM85,45R150D70L150U70", "BM81,41P3,3"},
       {{81, 41, 'D'}, {84, 100, 'D'}, {236, 116, 'D'}, {86, 46, 'A'}, {160, 80, 'A'}, {79, 40, 'A'}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"draw", "--dump", at("page.txt").string()};
    args.insert(args.end(), c.strings.begin(), c.strings.end());
    const ToolRun run = kravtool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = readFile(at("page.txt"));
    ASSERT_EQ(page.size(), 200u * 322u);
    for (const auto& p : c.pixels)
      EXPECT_EQ(letterAt(page, p.x, p.y), p.letter) << "pixel (" << p.x << ", " << p.y << ")";
  }
}

TEST_F(KravtoolTest, DrawDumpHasTheExactPictureLayout) {
  ASSERT_EQ(kravtool({"draw", "--dump", at("page.txt").string(), "C15BM319,199U"}).status, 0);
  const std::string page = readFile(at("page.txt"));
  ASSERT_EQ(page.size(), 200u * 322u);
  for (int y = 0; y < 200; ++y) {
    const std::string line = page.substr(static_cast<std::size_t>(y) * 322, 322);
    const std::string expected = std::string(319, 'A') + (y >= 198 ? "P" : "A") + "\r\n";
    ASSERT_EQ(line, expected) << "line " << y;
  }
}

TEST_F(KravtoolTest, InvalidDrawStringWritesWhatCameBeforeAndExitsOne) {
  const ToolRun run = kravtool({"draw", "--dump", at("page.txt").string(), "--png", at("page.png").string(),
                            "BM10,10C4R5Q", "BM20,20R3"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Illegal function call"), std::string::npos) << run.err;
  const std::string page = readFile(at("page.txt"));
  ASSERT_EQ(page.size(), 200u * 322u);
  EXPECT_EQ(letterAt(page, 10, 10), 'E');
  EXPECT_EQ(letterAt(page, 15, 10), 'E');
  EXPECT_EQ(letterAt(page, 20, 20), 'A') << "strings after the invalid one are not drawn";
  const krav::Page shown = krav::image::readPng(at("page.png"));
  EXPECT_EQ(shown[10 * 320 + 12], 4);
}

TEST_F(KravtoolTest, PictureToPngAndBackKeepsEveryColour) {
  krav::Page page{};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) page[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>((x / 7 + y * 3) % 16);
  const std::string picture = krav::image::pictureText(page);
  writeFile(at("in.txt"), picture);

  ASSERT_EQ(kravtool({"picture", at("in.txt").string(), "--png", at("out.png").string()}).status, 0);
  ASSERT_EQ(kravtool({"import", at("out.png").string(), "--out", at("back.txt").string()}).status, 0);
  EXPECT_TRUE(readFile(at("back.txt")) == picture) << "import of the PNG differs from the picture";

  // Zoomed, each pixel is a block: the top-left 320 x 200 of the PNG shows the
  // top-left quarter of the picture at twice the size.
  ASSERT_EQ(kravtool({"picture", at("in.txt").string(), "--png", at("big.png").string(), "--zoom", "2"}).status, 0);
  const krav::Page big = krav::image::readPng(at("big.png"));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(big[static_cast<std::size_t>(y * 320 + x)], page[static_cast<std::size_t>((y / 2) * 320 + x / 2)])
          << "pixel (" << x << ", " << y << ")";
}

TEST_F(KravtoolTest, PictureShowsStrangeLettersAsTheGameDoesAndShortLinesAsColourZero) {
  // Q is no picture letter: white (P), as the game's loader draws it; the
  // second line ends with LF alone and is short; lines 2 to 199 are missing.
  writeFile(at("odd.txt"), "BQC\r\nPPP\n");
  ASSERT_EQ(kravtool({"picture", at("odd.txt").string(), "--png", at("odd.png").string()}).status, 0);
  const krav::Page page = krav::image::readPng(at("odd.png"));
  const std::vector<Pixel> expected = {{0, 0, 'B'}, {1, 0, 'P'}, {2, 0, 'C'}, {3, 0, 'A'},
                                       {0, 1, 'P'}, {2, 1, 'P'}, {3, 1, 'A'}, {0, 2, 'A'}, {319, 199, 'A'}};
  for (const auto& p : expected)
    EXPECT_EQ('A' + page[static_cast<std::size_t>(p.y * 320 + p.x)], p.letter) << "pixel (" << p.x << ", " << p.y << ")";
}

TEST(NearestColour, TakesTheNearestPaletteColourAndTheLowerOnATie) {
  struct Case {
    std::uint32_t rgb;
    int colour;
  };
  const Case cases[] = {
      {0x000000, 0}, {0xFFFFFF, 15}, {0x555555, 8}, {0xAA5500, 6}, {0x2A2A2A, 0}, {0x2B2B2B, 8},
      {0xFE0101, 4},   // nearer red than light red
      {0x000055, 0},   // as near black as blue
      {0x0055AA, 1},   // as near blue as cyan
      {0xFFFF54, 14},
  };
  for (const auto& c : cases)
    EXPECT_EQ(krav::image::nearestColour(c.rgb), c.colour) << std::hex << "0x" << c.rgb;
}

TEST_F(KravtoolTest, ImportMapsAnyPngAndPadsWithColourZero) {
  // A 3 x 2 picture with an alpha channel: off-palette colours, a transparent
  // white pixel, and everything beyond it missing.
  const std::uint8_t rgba[] = {0xFE, 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x50, 0xFA, 0x50, 0xFF,
                               0x00, 0x00, 0xA0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF};
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 3;
  png.height = 2;
  png.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&png, at("art.png").c_str(), 0, rgba, 0, nullptr)) << png.message;

  ASSERT_EQ(kravtool({"import", at("art.png").string(), "--out", at("art.txt").string()}).status, 0);
  const std::string picture = readFile(at("art.txt"));
  ASSERT_EQ(picture.size(), 200u * 322u);
  EXPECT_EQ(picture.substr(0, 5), "EAKAA");
  EXPECT_EQ(picture.substr(322, 5), "BPAAA");
  EXPECT_EQ(picture.substr(320, 2), "\r\n");
  EXPECT_EQ(picture.substr(644, 322), std::string(320, 'A') + "\r\n");
}

// A picture that cannot be written leaves what was at its path as it was:
// an old picture stays whole when the disk fills (here the file size limit),
// and a pipe or a device in its place is neither replaced nor removed.
TEST_F(KravtoolTest, AFailedWriteLeavesWhatWasAtTheOutputPath) {
  const std::string drawing = "C4BM10,10R20D20L20U20";
  for (const char* out : {"old.png", "old.txt"}) {
    SCOPED_TRACE(out);
    writeFile(at(out), "the old picture");
    const std::string flag = std::string(out).find(".png") != std::string::npos ? "--png" : "--dump";
    const std::string command = "trap '' XFSZ; ulimit -f 0; exec " + krav::test::shellQuoted(KRAVTOOL_PATH) + " draw " +
                                flag + " " + krav::test::shellQuoted(at(out).string()) + " " + drawing;
    const ToolRun run = krav::test::runProgram("sh", {"-c", command}, dir_);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(readFile(at(out)), "the old picture");
  }
  ASSERT_EQ(::mkfifo(at("pipe.png").c_str(), 0644), 0);
  EXPECT_NE(kravtool({"draw", "--png", at("pipe.png").string(), drawing}).status, 0);
  EXPECT_EQ(fs::status(at("pipe.png")).type(), fs::file_type::fifo);
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 5) << "the two old pictures, the pipe, stdout and stderr: no temporary left";
}

TEST_F(KravtoolTest, ReadPrintsItemsByTheFileRules) {
  writeFile(at("items.txt"),
            "Bm91,112\r\n"
            "\"Bm91,112\"\r\n"
            " 300 \r\n"
            "-14,2.5\r\n"
            "say \\ \"hi\"\r\n");
  const std::string items =
      "s \"Bm91\"\n"
      "s \"112\"\n"
      "s \"Bm91,112\"\n"
      "n 300\n"
      "n -14\n"
      "n 2.5\n"
      "s \"say \\\\ \\\"hi\\\"\"\n";

  const ToolRun all = kravtool({"read", at("items.txt").string(), "sssnnns"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out, items);

  const ToolRun past = kravtool({"read", at("items.txt").string(), "sssnnnsn"});
  EXPECT_EQ(past.status, 1);
  EXPECT_EQ(past.out, items) << "the items before the failure are printed";
  EXPECT_NE(past.err.find("Input past end of file"), std::string::npos) << past.err;
}

TEST_F(KravtoolTest, MissingInputFileIsFileNotFound) {
  const std::vector<std::vector<std::string>> commands = {
      {"read", at("absent.txt").string(), "n"},
      {"picture", at("absent.txt").string(), "--png", at("x.png").string()},
      {"import", at("absent.png").string(), "--out", at("x.txt").string()},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const ToolRun run = kravtool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("File not found"), std::string::npos) << run.err;
  }
}

TEST_F(KravtoolTest, BadCommandLineExitsTwoWithUsage) {
  const std::vector<std::vector<std::string>> commands = {
      {"draw", "C4R5"},
      {"draw", "--dump", at("p.txt").string(), "--zoom", "0", "C4R5"},
      {"picture", at("p.txt").string()},
      {"import", at("p.png").string()},
      {"read", at("p.txt").string(), "nx"},
      {"read", at("p.txt").string()},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " with " + std::to_string(args.size() - 1) + " arguments");
    const ToolRun run = kravtool(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage"), std::string::npos) << run.err;
  }
}

}  // namespace

namespace {

TEST_F(KravtoolTest, PlayListsQueueEntriesAndRendersSound) {
  const ToolRun run = kravtool({"play", "--notes", at("notes.txt").string(), "--wav", at("tune.wav").string(),
                                "t85l32o3c12p64", "cd4"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(at("notes.txt")),
            "tone 523 0.205882\nrest 0.029412\nrest 0.044118\n"
            "tone 523 0.077206\nrest 0.011029\ntone 587 0.617647\nrest 0.088235\n");
  const std::string wav = readFile(at("tune.wav"));
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // 16-bit mono at 48 kHz: about 1.07 s of tune in samples of two bytes.
  EXPECT_NEAR(static_cast<double>(wav.size() - 44) / 2 / 48000, 1.07, 0.1);

  const ToolRun bad = kravtool({"play", "--notes", at("bad.txt").string(), "l64c", "cB#"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("Illegal function call"), std::string::npos);
  EXPECT_EQ(readFile(at("bad.txt")), "tone 1047 0.027344\nrest 0.003906\ntone 1047 0.027344\nrest 0.003906\n")
      << "what came before the fault is still listed";

  // The sound is made in memory: a tune of over an hour is refused, and no file written.
  const ToolRun endless = kravtool({"play", "--wav", at("long.wav").string(), "T32L1O2" + std::string(600, 'C')});
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.err, "the tune lasts 4500 s; --wav writes an hour at most\n");
  EXPECT_FALSE(fs::exists(at("long.wav")));
}

// Key scripts are read within a bound: an endless source is refused.
TEST_F(KravtoolTest, RunRefusesAnEndlessKeyScript) {
  const ToolRun run = kravtool({"run", "--dir", dir_.string(), "--keys", "/dev/zero"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "kravtool run: /dev/zero: a key script is 1 MB at most\n");
}

// A recording plays from the KRAV.REC and CLOCK.DLL of its header in a
// scratch copy of the folder, which it leaves as it was, and its scratch
// copy goes with it.
TEST_F(KravtoolTest, RunPlaysARecordingFromItsOwnFilesAndWritesNothingOfTheFolder) {
  const fs::path data = fs::path(KRAV_SOURCE_DIR) / "data";
  const fs::path folder = at("game"), scratch = at("tmp");
  fs::create_directories(scratch);
  fs::copy(data, folder);
  writeFile(folder / "KRAV.REC", "the player's own records\r\n");
  const auto before = [&] {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::directory_iterator(folder)) files.emplace_back(e.path().filename(), readFile(e.path()));
    std::sort(files.begin(), files.end());
    return files;
  }();
  // The shipped records with room at the bottom, in base64, so that the
  // game given up at once earns a place.
  std::string records = readFile(data / "KRAV.REC");
  ASSERT_EQ(records.size(), 9u * 32);  // nine lines of 30 characters
  for (const std::size_t line : {7u, 8u}) records.replace(line * 32 + 24, 6, "    -1");
  const std::string recording =
      "# VORTANEL recording, format 1\n# program KRAV\n# started 2031-12-31 23:59:45\n"
      "# file KRAV.REC base64 " + krav::toBase64(records) + "\n"
      "# file CLOCK.DLL base64 " + krav::toBase64(readFile(data / "CLOCK.DLL")) + "\n"
      "9.5 key SPACE\n13 key ESC\n16 key ESC\n17.5 key S\n24 text ZE\n26 key ENTER\n"
      "30 shot records.png\n30 state\n# end 31\n";
  writeFile(at("game.rec"), recording);
  setenv("TMPDIR", scratch.c_str(), 1);
  const ToolRun run = kravtool({"run", "--dir", folder.string(), "--keys", at("game.rec").string(), "--shots",
                                dir_.string(), "--state", at("state.jsonl").string()});
  unsetenv("TMPDIR");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(at("records.png")));
  EXPECT_NE(readFile(at("state.jsonl")).find("\"ZE---------  1     2         0\""), std::string::npos)
      << readFile(at("state.jsonl"));
  const auto after = [&] {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::directory_iterator(folder)) files.emplace_back(e.path().filename(), readFile(e.path()));
    std::sort(files.begin(), files.end());
    return files;
  }();
  EXPECT_EQ(after, before) << "the folder is as it was";
  EXPECT_TRUE(fs::is_empty(scratch)) << "the scratch copy is gone";

  // Another format, and the other program, are refused with one line.
  writeFile(at("new.rec"), "# VORTANEL recording, format 2\n# program KRAV\n");
  const ToolRun newer = kravtool({"run", "--dir", folder.string(), "--keys", at("new.rec").string()});
  EXPECT_EQ(newer.status, 2);
  EXPECT_EQ(newer.err, "kravtool run: " + at("new.rec").string() + ": a recording in format 2; this program reads format 1\n");
  const ToolRun setup = kravtool({"run", "--setup", "--dir", folder.string(), "--keys", at("game.rec").string()});
  EXPECT_EQ(setup.status, 2);
  EXPECT_EQ(setup.err, "kravtool run: " + at("game.rec").string() + " is a recording of KRAV, not of KRAV-SET\n");
}

}  // namespace
