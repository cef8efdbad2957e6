// The character shapes are those of the code page 850 console font.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "platform/font.h"

namespace krav {
namespace {

TEST(Font, ShapesAreTheConsoleFontsAndTheBlockIsFull) {
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(kFont8x8[219][r], 0xFF) << "the full block fills its cell";
    EXPECT_EQ(kFont8x8[32][r], 0x00) << "the blank is empty";
  }
  int dotInk = 0;
  for (int r = 0; r < 8; ++r) dotInk += __builtin_popcount(kFont8x8[250][r]);
  EXPECT_GT(dotInk, 0);
  EXPECT_LE(dotInk, 4) << "the middle dot is a dot";
  // The double horizontal line runs across the whole cell.
  int fullRows = 0;
  for (int r = 0; r < 8; ++r) fullRows += kFont8x8[205][r] == 0xFF;
  EXPECT_EQ(fullRows, 2);

  gzFile in = gzopen("/usr/share/consolefonts/cp850-8x8.psf.gz", "rb");
  if (!in) GTEST_SKIP() << "console font not installed";
  std::vector<unsigned char> data(4 + 256 * 8);
  ASSERT_EQ(gzread(in, data.data(), static_cast<unsigned>(data.size())), static_cast<int>(data.size()));
  gzclose(in);
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 8; ++r) ASSERT_EQ(kFont8x8[c][r], data[4 + c * 8 + r]) << c;
}

}  // namespace
}  // namespace krav
