// The kravtool commands. Each takes the arguments after its own name and
// returns the process exit status.
#pragma once

#include <string>
#include <vector>

namespace krav::tool {

using Args = std::vector<std::string>;

int commandDraw(const Args& args);     // draw --dump OUT.txt|--png OUT.png [--zoom N] DRAWSTRING...
int commandPlay(const Args& args);     // play [--notes OUT.txt] [--wav OUT.wav] MUSICSTRING...
int commandRead(const Args& args);     // read FILE SPEC
int commandPicture(const Args& args);  // picture FILE.txt --png OUT.png [--zoom N]
int commandImport(const Args& args);   // import IN.png --out FILE.txt
int commandView(const Args& args);     // view FILE.txt
int commandGlyphs(const Args& args);   // glyphs krav.LTR --png OUT.png
// run [--setup] [--dir DIR] [--keys SCRIPT] [--until SECONDS] [--shots DIR] [--state FILE]
//     [--steps FILE] [--notes FILE]
int commandRun(const Args& args);

}  // namespace krav::tool
