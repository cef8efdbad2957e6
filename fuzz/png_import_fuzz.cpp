// The PNG import of kravtool import: the input is a PNG file. It is read as a
// picture or refused with an ImageError; a picture holds colour numbers 0 to
// 15 only, and goes into the picture file format and back unchanged.
#include "fuzz/fuzz_support.h"
#include "image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  fuzz::FreshFolder folder;
  folder.write("in.png", fuzz::bytesOf(data, size));
  Page page;
  try {
    page = image::readPng(folder.path / "in.png");
  } catch (const image::ImageError&) {
    return 0;
  }
  for (const std::uint8_t v : page)
    if (v > 15) fuzz::finding("a colour number above 15");
  if (image::pageFromPictureText(image::pictureText(page)) != page) fuzz::finding("the picture file changed it");
  return 0;
}
