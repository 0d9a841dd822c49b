// Per-user folders and file tests. The application-data folder is
// $XDG_DATA_HOME (default ~/.local/share), the documents folder the user's
// XDG documents folder (default ~/Documents). Folder paths are returned with a
// trailing "/".
#pragma once

#include <string>

namespace corvane {

// The user's home folder ($HOME, else the password database entry).
std::string HomeFolder();
// $XDG_DATA_HOME when set to an absolute path, else ~/.local/share; no "/" at the end.
std::string DataHome();
// $XDG_CONFIG_HOME when set to an absolute path, else ~/.config; no "/" at the end.
std::string ConfigHome();

// DataHome() + "/" + name + "/", created when missing (with any missing parent
// folders, mode 0700). Throws EFileError("Cannot create \"" + path + "\"").
std::string GetAppDataFolder(const std::string& name);

// The product data folder: GetAppDataFolder("Corvane").
std::string ProductDataFolder();

// The user's documents folder with a trailing "/": XDG_DOCUMENTS_DIR from
// user-dirs.dirs in ConfigHome(), else ~/Documents. Not created here.
std::string GetDocumentsFolder();

// The documents folder's "Corvane" sub-folder, created when missing.
// Throws EFileError("Cannot create \"" + path + "\"").
std::string GetDocumentsProductFolder();

// Creates the folder and any missing parents (mode 0700). Throws
// EFileError("Cannot create \"" + path + "\"") when that fails.
void ForceFolder(const std::string& path);

// Tests that `path` can be written by creating it, or emptying an existing
// file, and writing one empty line (CR LF). On failure returns false with the
// file system's error text in *errorText.
bool TestCreateFile(const std::string& path, std::string* errorText);

// Tests that an existing file can be opened for writing without changing it
// (no truncation); a missing file is tested by creating it and removing it
// again. On failure returns false with the error text in *errorText.
bool TestWritableFile(const std::string& path, std::string* errorText);

}  // namespace corvane
