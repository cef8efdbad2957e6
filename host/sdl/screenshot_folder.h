// Where the window's screenshot key puts its pictures: the desktop's pictures
// folder, as xdg-user-dir PICTURES finds it (the XDG_PICTURES_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs, default ~/.config/user-dirs.dirs), read
// here directly so that it needs neither that program nor a shell; the
// current folder (the game folder) when the desktop names none.
#pragma once

#include <filesystem>
#include <string>

namespace krav {

// The pictures folder that the text of a user-dirs.dirs file names, with
// `home` for its "$HOME/...": the last XDG_PICTURES_DIR="..." line, whose
// value is "$HOME/PATH" or an absolute path. Empty when it names none, or
// names the home folder itself, which that file uses for "no such folder".
std::filesystem::path picturesFolderIn(const std::string& userDirs, const std::filesystem::path& home);

// The folder for a screenshot now: the desktop's pictures folder if the
// environment (HOME, XDG_CONFIG_HOME) leads to one that exists, else the
// current folder. Always an absolute path.
std::filesystem::path screenshotFolder();

}  // namespace krav
