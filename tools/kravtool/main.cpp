// kravtool: the developers' and artists' tool over the platform libraries.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/kravtool/commands.h"

namespace {

void usage() {
  std::fputs(
      "usage: kravtool COMMAND ARGS...\n"
      "  draw --dump OUT.txt|--png OUT.png [--zoom N] DRAWSTRING...\n"
      "  play [--notes OUT.txt] [--wav OUT.wav] MUSICSTRING...\n"
      "  read FILE SPEC            (SPEC: n for a number, s for a string)\n"
      "  picture FILE.txt --png OUT.png [--zoom N]\n"
      "  import IN.png --out FILE.txt\n"
      "  view FILE.txt\n"
      "  glyphs krav.LTR --png OUT.png\n"
      "  run [--setup] [--dir DIR] [--keys SCRIPT] [--until SECONDS] [--shots DIR]\n"
      "      [--state FILE] [--steps FILE] [--notes FILE]\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace krav::tool;
  if (argc < 2) {
    usage();
    return 2;
  }
  const std::string command = argv[1];
  const Args args(argv + 2, argv + argc);
  if (command == "draw") return commandDraw(args);
  if (command == "play") return commandPlay(args);
  if (command == "read") return commandRead(args);
  if (command == "picture") return commandPicture(args);
  if (command == "import") return commandImport(args);
  if (command == "view") return commandView(args);
  if (command == "glyphs") return commandGlyphs(args);
  if (command == "run") return commandRun(args);
  usage();
  return 2;
}
