// kravtool view FILE.txt: shows a picture file in the game's window, as the
// player would see it, until a key is pressed or the window is closed.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "host/sdl/sdl_host.h"
#include "platform/failure.h"
#include "programs/desktop.h"
#include "image/image.h"
#include "platform/platform.h"
#include "tools/kravtool/commands.h"

namespace krav::tool {

namespace {

// The picture as kravtool picture reads it; colour 0 is left undrawn.
void drawPicture(Platform& platform, const std::string& text) {
  const Page page = image::pageFromPictureText(text);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const int colour = page[static_cast<std::size_t>(y * kScreenWidth + x)];
      if (colour != 0) platform.plotPoint(x, y, colour);
    }
}

int commandView(const options::Parsed& args) {
  const std::string& file = args.operands[0];
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fputs("File not found\n", stderr);
    return exit_code::kFailure;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    SdlHost host("VORTANEL - " + file, hostOptionsFromEnvironment());
    // No pacing: the picture is not the work of a program being timed, and
    // without it page 0 is shown once, whole, when the wait for a key begins.
    PlatformOptions options;
    options.pacing = false;
    Platform platform(host, options);
    platform.setDisplayMode(0, 0);
    drawPicture(platform, text);
    platform.waitKey();
  } catch (const HostClosed&) {
    return exit_code::kOk;  // the window was closed
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kravtool: %s\n", e.what());
    return exit_code::kFailure;
  }
  return exit_code::kOk;
}

}  // namespace

const Command kView{"view", {}, "FILE.txt", 1, 1, "shows a picture file in the window; any key closes it", commandView};

}  // namespace krav::tool
