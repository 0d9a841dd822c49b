// Where the program's own read-only files are: the help pages sit in "help/"
// beside the program in a build folder, and under share/corvane/help of the
// prefix the program is installed into. Both are found from the program's
// own location, so an installed tree can be moved as a whole.
#pragma once

#include <string>
#include <vector>

namespace corvane {

// The folder holding the running program (no "/" at the end), from
// /proc/self/exe; empty when that cannot be read.
std::string ProgramFolder();

// The folders that may hold the help pages of a program in `programFolder`,
// in the order they are tried: "help" beside the program, then the installed
// data folder relative to it.
std::vector<std::string> HelpFolderCandidates(const std::string& programFolder);

// The first candidate holding "index.html"; when none does, the first
// candidate, so a missing page is reported under a path the user recognises.
std::string HelpFolderOf(const std::string& programFolder);

// HelpFolderOf(ProgramFolder()).
std::string HelpFolder();

}  // namespace corvane
