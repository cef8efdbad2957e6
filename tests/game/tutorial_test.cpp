// The illustrated tutorial: its script read page by page while the file stays
// open, the captions and pictures of a page, and the end mark.
#include <gtest/gtest.h>

#include "platform/sprite.h"
#include "tests/game/game_world.h"

namespace krav {
namespace {

using test::GameWorld;

SpriteImage image(int w, int h, const std::function<int(int, int)>& colour) {
  SpriteImage im;
  im.w = w;
  im.h = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) im.pixels.push_back(static_cast<std::uint8_t>(colour(x, y)));
  return im;
}

// A world in the middle of the attract cycle: the title on page 2 and the
// scenes on pages 3 to 6, the records panel open, the craft's images made up.
struct TutorialWorld : GameWorld {
  explicit TutorialWorld(const std::string& script) {
    useTestGlyphs();
    for (int page = 2; page <= 6; ++page) {
      Page& pg = p.pageForEditing(page);
      for (int i = 0; i < static_cast<int>(kPagePixels); ++i)
        pg[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((page * 3 + i % 11 + i / 640) % 16);
    }
    // Round shapes: the mask is 15 around them, the image 0 there.
    auto round = [](int w, int h, int inside, int outside) {
      return image(w, h, [=](int x, int y) {
        const int dx = 2 * x - w + 1, dy = 2 * y - h + 1;
        return dx * dx + dy * dy < w * h ? inside : outside;
      });
    };
    images.largeCraftMask[0] = round(40, 30, 0, 15);
    images.largeCraftImage[0] = round(40, 30, 14, 0);
    images.bigAsteroidMask = round(20, 20, 0, 15);
    images.bigAsteroidImage = round(20, 20, 7, 0);
    images.smallAsteroidMask = round(10, 10, 0, 15);
    images.smallAsteroidImage = round(10, 10, 6, 0);
    k.backgroundPage = 2;
    revealPage(k, 39);
    openPanel(k);  // the records screen's panel and its pause
    p.pauseSeconds(5);
    write("krav.hlp", script);
    openTutorial(k);
    k.attractIndex = 3;  // as the attract cycle leaves it for the first page
  }
  CraftImages& images = k.images;
};

// The panel's inside holds exactly what the keyword's picture puts there at
// (x, y): `expected` gives the colour of each pixel of a w x h rectangle.
void expectPicture(const TutorialWorld& w, const char* keyword, int x0, int y0, int width, int height,
                   const std::function<int(int, int)>& expected) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(w.pixel(0, x0 + x, y0 + y), expected(x, y)) << keyword << " at " << x0 + x << "," << y0 + y;
}

TEST(Tutorial, APageShowsItsCaptionsAndItsPictureForTenSecondsAndTheNextPassReadsOn) {
  TutorialWorld w("2,nave01\r\n100,60,\"PRIMEIRA, LINHA\"\r\n100,70,SEGUNDA\r\n1,xyz\r\n90,60,OUTRA\r\n0,final\r\n");
  const double start = w.seconds();
  showTutorialPage(w.k);
  EXPECT_EQ(w.k.attractIndex, 2);
  // Ten seconds and the panel's opening, which with SpeedFactor 0 lasts as
  // long as the note queue needs to take its second tune.
  EXPECT_GE(w.seconds() - start, 10);
  EXPECT_LT(w.seconds() - start, 11.5);
  EXPECT_TRUE(w.p.fileOpen());
  EXPECT_EQ(test::pixelsOfColour(w.p.page(0), 11, 86, 55, 234, 61), test::textAlone(100, 60, "PRIMEIRA, LINHA"));
  EXPECT_EQ(test::pixelsOfColour(w.p.page(0), 11, 86, 65, 234, 71), test::textAlone(100, 70, "SEGUNDA"));
  const SpriteImage& mask = w.images.largeCraftMask[0];
  const SpriteImage& craft = w.images.largeCraftImage[0];
  expectPicture(w, "nave01", 140, 75, 40, 30, [&](int x, int y) { return (1 & mask.at(x, y)) | craft.at(x, y); });

  // The next page: its own caption over a fresh panel, and no picture.
  w.k.attractIndex = 3;
  showTutorialPage(w.k);
  EXPECT_EQ(test::pixelsOfColour(w.p.page(0), 11, 86, 55, 234, 61), test::textAlone(90, 60, "OUTRA"));
  EXPECT_TRUE(test::pixelsOfColour(w.p.page(0), 11, 86, 65, 234, 71).empty()) << "the old captions are gone";
  expectPicture(w, "xyz", 86, 75, 149, 40, [](int, int) { return 1; });
}

TEST(Tutorial, EachKeywordDrawsItsPictureAndOnlyTheExactSpellingDoes) {
  const auto copyOf = [](const TutorialWorld& w, int page, int x1, int y1) {
    return [&w, page, x1, y1](int x, int y) { return w.pixel(page, x1 + x, y1 + y); };
  };
  const struct {
    const char* keyword;
    int x, y, width, height;
    std::function<std::function<int(int, int)>(const TutorialWorld&)> expected;
  } cases[] = {
      {"orbita", 86, 75, 80, 40, [&](const TutorialWorld& w) { return copyOf(w, 4, 0, 160); }},
      {"pouso", 86, 75, 80, 40, [&](const TutorialWorld& w) { return copyOf(w, 3, 0, 160); }},
      {"alarme", 86, 75, 25, 40, [&](const TutorialWorld& w) { return copyOf(w, 4, 295, 160); }},
      {"asteroides", 90, 94, 20, 20,
       [](const TutorialWorld& w) {
         return [&w](int x, int y) { return (1 & w.images.bigAsteroidMask.at(x, y)) | w.images.bigAsteroidImage.at(x, y); };
       }},
      {"Nave01", 86, 75, 149, 40, [](const TutorialWorld&) { return [](int, int) { return 1; }; }},
      {"ORBITA", 86, 75, 149, 40, [](const TutorialWorld&) { return [](int, int) { return 1; }; }},
  };
  for (const auto& c : cases) {
    TutorialWorld w(std::string("0,") + c.keyword + "\r\n0,final\r\n");
    showTutorialPage(w.k);
    expectPicture(w, c.keyword, c.x, c.y, c.width, c.height, c.expected(w));
  }
  // The small asteroid of "asteroides" and the fuel gauge of "combustivel".
  TutorialWorld a("0,asteroides\r\n0,final\r\n");
  showTutorialPage(a.k);
  expectPicture(a, "asteroides (small)", 115, 104, 10, 10, [&](int x, int y) {
    return (1 & a.images.smallAsteroidMask.at(x, y)) | a.images.smallAsteroidImage.at(x, y);
  });
  TutorialWorld g("0,combustivel\r\n0,final\r\n");
  showTutorialPage(g.k);
  const struct {
    int x, y, colour;
  } gauge[] = {{86, 96, 0}, {234, 106, 0}, {87, 98, 4}, {150, 98, 2}, {220, 98, 1}, {87, 99, 12},
               {150, 101, 10}, {220, 102, 9}, {87, 100, 15}, {233, 100, 15}, {150, 104, 2}, {86, 95, 1}};
  for (const auto& px : gauge) EXPECT_EQ(g.pixel(0, px.x, px.y), px.colour) << "gauge at " << px.x << "," << px.y;
}

TEST(Tutorial, TheEndMarkClosesThePanelAndTheFileWithoutDrawingAnythingNew) {
  TutorialWorld w("0,final\r\n");
  const std::size_t notesBefore = w.host.notes().size();
  showTutorialPage(w.k);
  EXPECT_EQ(w.k.attractIndex, -1);
  EXPECT_FALSE(w.p.fileOpen());
  EXPECT_TRUE(test::sameRect(w.p.page(0), w.p.page(2), 0, 0, 319, 199)) << "the title is back";
  w.p.pauseSeconds(5);
  ASSERT_GT(w.host.notes().size(), notesBefore);
  for (std::size_t i = notesBefore; i < w.host.notes().size(); ++i)
    EXPECT_NE(w.host.notes()[i].entry.frequency, 4186) << "no panel opened: its first note never sounds";
}

TEST(Tutorial, ACountOfZeroOrLessDrawsNoCaption) {
  for (const char* count : {"0", "-2", "0.5"}) {
    TutorialWorld w(std::string(count) + ",nada\r\n0,final\r\n");
    showTutorialPage(w.k);
    EXPECT_TRUE(test::pixelsOfColour(w.p.page(0), 11, 86, 46, 234, 114).empty()) << count;
    EXPECT_EQ(w.k.attractIndex, 2) << count;
  }
}

TEST(Tutorial, AKeyEndsThePageAtOnceAndStaysForTheAttractCycle) {
  TutorialWorld w("0,nada\r\n0,final\r\n");
  const double start = w.seconds();
  w.key(start + 3, keys::kEscape);
  showTutorialPage(w.k);
  EXPECT_LT(w.seconds() - start, 4.5);
  EXPECT_EQ(w.p.pollKey(), keys::kEscape);
}

TEST(Tutorial, AMissingOrCutScriptEndsTheProgramWhenTheMissingItemIsRead) {
  GameWorld missing;
  EXPECT_EQ(test::failureOf([&] { openTutorial(missing.k); }), "File not found");
  for (const char* script : {"", "2,nave01\r\n100,60,UM\r\n", "1,nave01\r\n100,60,UM\r\n"}) {
    TutorialWorld w(script);
    std::string failure = test::failureOf([&] { showTutorialPage(w.k); });
    if (failure.empty()) failure = test::failureOf([&] { showTutorialPage(w.k); });
    EXPECT_EQ(failure, "Input past end of file") << script;
  }
}

}  // namespace
}  // namespace krav
