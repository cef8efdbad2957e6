// The letters of the picture files: the letter 'A' + n stands for colour n,
// "A" to "P" for the 16 colours. Any other character is drawn in colour 15,
// as the game's loader draws it; kravtool shows pictures by the same rule.
#pragma once

namespace krav {

inline constexpr char kPictureFirstLetter = 'A';

constexpr int pictureLetterColour(unsigned char c) {
  return c >= 'A' && c <= 'P' ? c - kPictureFirstLetter : 15;
}

}  // namespace krav
