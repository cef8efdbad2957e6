// kravtool view FILE.txt: shows a picture file in the game's window, as the
// player would see it, until a key is pressed or the window is closed.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "host/sdl/sdl_host.h"
#include "platform/platform.h"
#include "tools/kravtool/commands.h"

namespace krav::tool {

namespace {

// 200 lines of 320 letters, "A" to "P" for the colours 0 to 15; what a short
// line or a short file leaves out stays black.
void drawPicture(Platform& platform, const std::string& text) {
  std::size_t pos = 0;
  for (int y = 0; y < kScreenHeight && pos < text.size(); ++y) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::size_t lineEnd = end;
    if (lineEnd > pos && text[lineEnd - 1] == '\r') --lineEnd;
    for (int x = 0; x < kScreenWidth && pos + static_cast<std::size_t>(x) < lineEnd; ++x) {
      const int colour = (static_cast<unsigned char>(text[pos + static_cast<std::size_t>(x)]) - 'A') & 15;
      if (colour != 0) platform.plotPoint(x, y, colour);
    }
    pos = end + 1;
  }
}

}  // namespace

int commandView(const Args& args) {
  if (args.size() != 1) {
    std::fputs("usage: kravtool view FILE.txt\n", stderr);
    return 2;
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::fputs("File not found\n", stderr);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    SdlHost host("VORTANEL - " + args[0]);
    // No pacing: the picture is not the work of a program being timed, and
    // without it page 0 is shown once, whole, when the wait for a key begins.
    PlatformOptions options;
    options.pacing = false;
    Platform platform(host, options);
    platform.setDisplayMode(0, 0);
    drawPicture(platform, text);
    platform.waitKey();
  } catch (const HostClosed&) {
    return 0;  // the window was closed
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kravtool: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace krav::tool
