// The tutorial script krav.hlp, laid out from assets/tutorial.txt.
#pragma once

#include <filesystem>
#include <string>

namespace krav::art {

// The script in code page 850 with CR LF line ends: per page its caption
// count and picture keyword, then one line "x,y,text" per caption; then the
// end mark "0,final".
std::string tutorialScript(const std::filesystem::path& source);

}  // namespace krav::art
