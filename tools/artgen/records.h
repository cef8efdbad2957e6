// The records table that comes with the game (KRAV.REC).
#pragma once

#include <filesystem>
#include <string>

namespace krav::art {

// One line of the table, 30 characters: the name padded with "-" to 11, a
// blank, the mission in 2, two blanks, the gravity in 4, four blanks, the
// points in 6, numbers right-aligned as the game writes them.
std::string recordLine(const std::string& name, int mission, int gravity, int points);

// The nine lines of assets/records.txt, each ending CR LF.
std::string recordsFile(const std::filesystem::path& source);

}  // namespace krav::art
