// Rounding of single-precision numbers and their text.
#include <gtest/gtest.h>

#include "platform/cp850.h"
#include "platform/numbers.h"

namespace krav {
namespace {

// A tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4; basicInt goes down, not
// towards zero, so -2.5 gives -3. 1e10 does not fit an int, and both must stop at 2147483647.
TEST(Numbers, RoundHalfEvenAndInt) {
  const struct {
    float v;
    int rounded, floored;
  } cases[] = {{2.5f, 2, 2},   {3.5f, 4, 3},   {-2.5f, -2, -3}, {-3.5f, -4, -4}, {0.49f, 0, 0},
               {1e10f, 2147483647, 2147483647}, {-0.5f, 0, -1}, {7.0f, 7, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(roundHalfEven(c.v), c.rounded) << c.v;
    EXPECT_EQ(basicInt(c.v), c.floored) << c.v;
  }
}

// The sign has a column of its own, a space unless negative, and a fraction loses its leading
// zero: 0.5 is " .5". Seven digits are still written out; 1e7 needs an eighth and turns to
// exponent form.
TEST(Numbers, NumberText) {
  const struct {
    float v;
    const char* text;
  } cases[] = {{3, " 3"},        {0, " 0"},         {300, " 300"},   {-14, "-14"},
               {99900, " 99900"}, {9999999, " 9999999"}, {0.5f, " .5"}, {-2.25f, "-2.25"},
               {1e7f, " 1E+07"}};
  for (const auto& c : cases) EXPECT_EQ(numberText(c.v), c.text) << c.v;
}

TEST(Cp850, AccentedLettersAndBoxCharacters) {
  const struct {
    std::string_view text;
    // A \x escape takes in every hex digit after it: "\xC7O" works because O is none.
    std::string bytes;
  } cases[] = {
      {cp850("VOCÊ"), "VOC\xD2"},      {cp850("MISSÃO"), "MISS\xC7O"},  {cp850("AÇÃO"), "A\x80\xC7O"},
      {cp850("É"), "\x90"},            {cp850("Á"), "\xB5"},            {cp850("Ó"), "\xE0"},
      {cp850("Í"), "\xD6"},            {cp850("Ú"), "\xE9"},            {cp850("Õ"), "\xE5"},
      {cp850("Ô"), "\xE2"},            {cp850("À"), "\xB7"},            {cp850("Â"), "\xB6"},
      {cp850("ç"), "\x87"},            {cp850("é"), "\x82"},            {cp850("ã"), "\xC6"},
      {cp850("█"), "\xDB"},            {cp850("╔═╗"), "\xC9\xCD\xBB"},  {cp850("║"), "\xBA"},
      {cp850("╚╝"), "\xC8\xBC"},       {cp850("╣╠"), "\xB9\xCC"},       {cp850("·"), "\xFA"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(c.text), c.bytes);
  // Code page 850 has no euro sign, so its three UTF-8 bytes become one '?'.
  EXPECT_EQ(cp850FromUtf8("AÇÃO€"), "A\x80\xC7O?");
  EXPECT_EQ(utf8FromCp850("A\x80\xC7O"), "AÇÃO");
}

}  // namespace
}  // namespace krav
