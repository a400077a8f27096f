// The freedesktop base folders, read from the environment at each call (tests
// point them at private folders).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::shell {

std::filesystem::path HomeFolder();            // $HOME
std::filesystem::path DataHome();              // $XDG_DATA_HOME, else ~/.local/share
std::filesystem::path ConfigHome();            // $XDG_CONFIG_HOME, else ~/.config
std::vector<std::filesystem::path> DataDirs();    // $XDG_DATA_DIRS, else /usr/local/share:/usr/share
std::vector<std::filesystem::path> ConfigDirs();  // $XDG_CONFIG_DIRS, else /etc/xdg
// $XDG_RUNTIME_DIR, else the temporary folder (GetTempPathW's).
std::filesystem::path RuntimeFolder();

// A program name looked up in $PATH (a name with a '/' is taken as it is):
// the first executable regular file, or nothing.
std::optional<std::filesystem::path> FindInPath(const std::string& name);

// Writes a file whole through a temporary beside it and a rename, so readers
// never see half of it. The file keeps the mode of the one it replaces; a new
// one is made through the umask. A symbolic link stays: the file it leads to
// (through every link of a chain) is the one written. False on failure (errno
// set).
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents);
// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace platform::shell
