// The picture loader: a picture file holds one line per pixel row, one letter
// per pixel, colour n as the letter 'A' + n. "A" is not drawn, so a picture
// loaded over another keeps the old pixels wherever it has colour 0.
#include "game/krav.h"
#include "game/startup/startup.h"
#include "platform/failure.h"
#include "platform/picture_letters.h"

namespace krav {

void loadPicture(Krav& k, std::string_view name) {
  Platform& p = k.p;
  p.openInput(name);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::string row = p.readString();
    for (int x = 0; x < kScreenWidth; ++x) {
      // Taking a character that the line does not have is an illegal call;
      // the rows above have been drawn.
      if (static_cast<std::size_t>(x) >= row.size()) throw ProgramFailure(Failure::IllegalFunctionCall);
      const auto letter = static_cast<unsigned char>(row[static_cast<std::size_t>(x)]);
      if (letter == kPictureFirstLetter) continue;
      p.plotPoint(x, y, pictureLetterColour(letter));
    }
  }
  p.closeFile();
}

}  // namespace krav
