// kravtool as its users run it: a child process in a temporary folder, checked
// by the files it writes, what it prints and its exit status.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/replay/recording.h"
#include "image/image.h"
#include "tests/support/child_process.h"
#include "tests/support/world.h"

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
      {"run", "--until"},
      {"run", "extra"},
      {"frob"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " with " + std::to_string(args.size() - 1) + " arguments");
    const ToolRun run = kravtool(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.find("usage: kravtool") != std::string::npos ||
                run.err.find("Usage: kravtool") != std::string::npos)
        << run.err;
  }
}

// A PNG written with libpng from rows of samples: `colourType` and `depth` as
// in its header, Adam7 interlacing if asked, a palette with its alpha values.
void writePngFile(const fs::path& path, int width, int height, int colourType, int depth, bool interlaced,
                  const std::vector<std::uint8_t>& samples, const std::vector<png_color>& palette = {},
                  const std::vector<png_byte>& paletteAlpha = {}) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    FAIL() << "libpng could not write " << path;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!paletteAlpha.empty())
    png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  const std::size_t stride = samples.size() / static_cast<std::size_t>(height);
  for (int y = 0; y < height; ++y) rows.push_back(const_cast<png_bytep>(samples.data()) + y * stride);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// A pixel that lets light through is composed onto black in light, not in
// its sRGB numbers: white at a quarter is a grey of 137, light grey (colour
// 7), where composing the numbers would give 64, dark grey. The same for a
// palette's transparent entry.
TEST_F(KravtoolTest, ImportComposesTranslucentPixelsOntoBlackInLight) {
  const fs::path rgba = at("rgba.png"), palette = at("palette.png"), grey = at("grey16.png");
  writePngFile(rgba, 2, 1, PNG_COLOR_TYPE_RGBA, 8, false, {255, 255, 255, 64, 255, 255, 255, 255});
  writePngFile(palette, 2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1}, {{255, 255, 255}, {255, 255, 255}}, {64});
  // 20000 of 65535 in light (16-bit samples are linear unless the file says
  // otherwise) is a grey of 150 in sRGB, light grey; taken as sRGB numbers
  // it would be 78, dark grey. Every pixel, of whichever pass, is that grey.
  std::vector<std::uint8_t> samples;
  for (int i = 0; i < 64; ++i) samples.insert(samples.end(), {20000 >> 8, 20000 & 255});
  writePngFile(grey, 8, 8, PNG_COLOR_TYPE_GRAY, 16, true, samples);
  for (const auto& [path, first, second] : {std::tuple{rgba, 7, 15}, std::tuple{palette, 7, 15}, std::tuple{grey, 7, 7}}) {
    SCOPED_TRACE(path.filename().string());
    const krav::Page page = krav::image::readPng(path);
    EXPECT_EQ(page[0], first);
    EXPECT_EQ(page[1], second);
  }
}

// The bytes of a PNG chunk whose header declares `length`.
std::string pngChunk(const char* type, const std::string& data, std::uint32_t length) {
  std::string bytes;
  for (const int shift : {24, 16, 8, 0}) bytes += static_cast<char>(length >> shift);
  const std::string body = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  bytes += body;
  for (const int shift : {24, 16, 8, 0}) bytes += static_cast<char>(crc >> shift);
  return bytes;
}
std::string pngChunk(const char* type, const std::string& data) {
  return pngChunk(type, data, static_cast<std::uint32_t>(data.size()));
}
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
  std::string ihdr;
  for (const std::uint32_t v : {width, height})
    for (const int shift : {24, 16, 8, 0}) ihdr += static_cast<char>(v >> shift);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, not interlaced
  return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
}

// Black rows of a picture `width` pixels wide, compressed.
std::string blackRows(std::uint32_t width, std::uint32_t height) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  std::string row(1 + std::size_t{width} * 3, '\0'), out;
  char buffer[65536];
  for (std::uint32_t y = 0; y <= height; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// How much a child process's peak memory grows while it reads `path`, in
// kB, and what the reader said (empty when it read a picture).
std::pair<long, std::string> peakGrowthOfReading(const fs::path& path) {
  int channel[2];
  if (::pipe(channel) != 0) return {-1, "no pipe"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    std::string said;
    try {
      krav::image::readPng(path);
    } catch (const krav::image::ImageError& e) {
      said = e.what();
    }
    ::getrusage(RUSAGE_SELF, &after);
    const std::string report = std::to_string(after.ru_maxrss - before.ru_maxrss) + "\n" + said;
    [[maybe_unused]] const ssize_t n = ::write(channel[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  ::waitpid(pid, nullptr, 0);
  const std::size_t newline = report.find('\n');
  if (newline == std::string::npos) return {-1, "the reader died"};
  return {std::stol(report.substr(0, newline)), report.substr(newline + 1)};
}

// What a PNG declares does not decide what reading it costs: a chunk that
// claims 1.9 GB (once allocated whole) and a picture of 64 million pixels in
// 196 kB (once decoded whole, 192 MB) are read in a few MB.
TEST_F(KravtoolTest, ImportTakesLittleMemoryWhateverThePngDeclares) {
  if (krav::test::kUnderSanitizer) GTEST_SKIP() << "a sanitizer's allocator makes memory figures meaningless";
  writeFile(at("claim.png"), pngHeader(4, 4) + pngChunk("tEXt", "Comment", 1'900'000'000));
  writeFile(at("large.png"), pngHeader(8192, 8192) + pngChunk("IDAT", blackRows(8192, 8192)) + pngChunk("IEND", ""));
  const struct {
    const char* name;
    bool read;
  } cases[] = {{"claim.png", false}, {"large.png", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [growth, said] = peakGrowthOfReading(at(c.name));
    EXPECT_GE(growth, 0) << said;
    EXPECT_LT(growth, 64 * 1024) << "kB";
    EXPECT_EQ(said.empty(), c.read) << said;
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

// Every command reads its options with the one parser: a value after an
// equals sign as after a blank; --help and --version answer with status 0.
TEST_F(KravtoolTest, OptionsTakeTheirValueEitherWayAndHelpAnswers) {
  for (const std::string zoom : {"--zoom=2", "--zoom 2"}) {
    std::vector<std::string> args = {"draw", "--png=" + at("z.png").string()};
    if (zoom.find('=') != std::string::npos) args.push_back(zoom);
    else args.insert(args.end(), {"--zoom", "2"});
    args.push_back("C12R20");
    const ToolRun run = kravtool(args);
    ASSERT_EQ(run.status, 0) << zoom << run.err;
    EXPECT_EQ(readFile(at("z.png")).substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\x90", 8))
        << zoom << ": 640 x 400";
  }
  const ToolRun help = kravtool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: kravtool COMMAND", 0), 0u) << help.out;
  const ToolRun version = kravtool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kravtool " KRAV_VERSION "\n");
}

// A key script is read as the data files are: a plain file, or a link to
// one, of at most 1 MB. A device, a pipe (whose read would wait for a writer)
// and a folder (which read as an empty script) are refused with one line
// and status 2, before the program starts.
TEST_F(KravtoolTest, RunReadsOnlyAPlainKeyScriptOfAtMostOneMegabyte) {
  fs::create_directory(at("game"));
  fs::create_directory(at("folder"));
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0644), 0);
  fs::create_symlink(at("pipe"), at("to-pipe"));
  writeFile(at("script.txt"), "0.5 key ESC\n");
  fs::create_symlink("script.txt", at("to-script"));
  const std::string comments = std::string(1023, '#') + "\n";
  std::string full;
  while (full.size() < (1u << 20)) full += comments;
  writeFile(at("full.txt"), full);
  writeFile(at("over.txt"), full + "\n");
  const std::string refused = ": a key script is a plain file of at most 1 MB, a recording of at most 64 MB\n";
  const struct {
    std::string keys;
    int status;
    std::string err;
  } cases[] = {
      {"/dev/zero", 2, "kravtool run: /dev/zero" + refused},
      {at("pipe").string(), 2, "kravtool run: " + at("pipe").string() + refused},
      {at("to-pipe").string(), 2, "kravtool run: " + at("to-pipe").string() + refused},
      {at("folder").string(), 2, "kravtool run: " + at("folder").string() + refused},
      {at("over.txt").string(), 2,
       "kravtool run: " + at("over.txt").string() + ": a key script is a plain file of at most 1 MB\n"},
      {at("none.txt").string(), 2, "kravtool run: " + at("none.txt").string() + ": No such file or directory\n"},
      {at("script.txt").string(), 0, ""},
      {at("to-script").string(), 0, ""},
      {at("full.txt").string(), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const ToolRun run = krav::test::runProgram(
        "timeout", {"10", KRAVTOOL_PATH, "run", "--setup", "--dir", at("game").string(), "--keys", c.keys, "--until", "1"},
        dir_);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
  }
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
