// Pages as picture texts: one letter a pixel, 'A' for colour 0 to 'P' for 15.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "image/file_checks.h"
#include "image/image.h"
#include "platform/failure.h"
#include "platform/safe_replace.h"
#include "platform/picture_letters.h"

namespace krav::image {
namespace {


}  // namespace

std::string pictureText(const Page& page) {
  std::string text;
  // The two extra places per line hold CR LF: 322 x 200 = 64,400 bytes, so the appends never
  // outgrow the reservation.
  text.reserve(static_cast<std::size_t>(kScreenWidth + 2) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* row = page.data() + static_cast<std::size_t>(y) * kScreenWidth;
    // The mask keeps the letter within sixteen whatever the high bits hold: a byte of 0x1F gives
    // the letter of colour 15.
    for (int x = 0; x < kScreenWidth; ++x) text += static_cast<char>(kPictureFirstLetter + (row[x] & 15));
    text += "\r\n";
  }
  return text;
}

void writePictureFile(const std::filesystem::path& path, const Page& page) {
  // Put in place only when whole, as the data files are.
  SafeReplace file;
  // A failure in opening, writing or committing leaves here as an ImageError naming the path.
  try {
    file.open(path);
    file.write(pictureText(page));
    file.commit({});
  } catch (const ProgramFailure& failure) {
    throw ImageError(detail::describe(path, failure.what()));
  }
}

Page pageFromPictureText(std::string_view text) {
  // Zeroed first, since the loop writes only the pixels the text has: "AP" sets two and leaves the
  // other 318 of its row at 0.
  Page page{};
  std::size_t pos = 0;
  for (int y = 0; y < kScreenHeight && pos < text.size(); ++y) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Left in, the CR of a short line would be drawn as a pixel of colour 15.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::uint8_t* out = page.data() + static_cast<std::size_t>(y) * kScreenWidth;
    const std::size_t columns = std::min<std::size_t>(line.size(), kScreenWidth);
    for (std::size_t x = 0; x < columns; ++x) {
      out[x] = static_cast<std::uint8_t>(pictureLetterColour(static_cast<unsigned char>(line[x])));
    }
    // After a last line without LF this is one past the size, and the loop's test ends before
    // substr could throw.
    pos = end + 1;
  }
  return page;
}

Page readPictureFile(const std::filesystem::path& path) {
  // Checked before opening, so a missing file is told apart as ImageFileMissing.
  detail::requireExisting(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ImageError(detail::describe(path, std::strerror(errno)));
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw ImageError(detail::describe(path, "read error"));
  return pageFromPictureText(text);
}

}  // namespace krav::image
