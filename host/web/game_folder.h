// The game folder of the web build: one folder in the browser's storage that
// both programs use, filled from the data files packaged with the program.
#pragma once

#include <filesystem>

namespace krav::web {

// Copies the shipped data files from `shipped` into `folder`: the player's
// own files (KRAV.REC, CLOCK.DLL) only when the folder has none yet, every
// other file when it is missing or differs, so a newer bundle brings its
// pictures while the records and the calibration stay. Returns whether
// anything was written; throws std::filesystem::filesystem_error when a file
// cannot be read or written.
bool prepareGameFolder(const std::filesystem::path& shipped, const std::filesystem::path& folder);

}  // namespace krav::web
