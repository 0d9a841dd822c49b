#include "app/InstallPaths.h"

#include <filesystem>
#include <system_error>

// The installed help folder relative to the installed program folder; the
// build passes the value that matches its install layout.
#ifndef CORVANE_HELP_RELATIVE
#define CORVANE_HELP_RELATIVE "../share/corvane/help"
#endif

namespace corvane {

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "";
  return exe.parent_path().string();
}

std::vector<std::string> HelpFolderCandidates(const std::string& programFolder) {
  const std::filesystem::path base(programFolder);
  return {(base / "help").string(),
          (base / CORVANE_HELP_RELATIVE).lexically_normal().string()};
}

std::string HelpFolderOf(const std::string& programFolder) {
  const std::vector<std::string> candidates = HelpFolderCandidates(programFolder);
  std::error_code error;
  for (const std::string& folder : candidates)
    if (std::filesystem::is_regular_file(std::filesystem::path(folder) / "index.html", error))
      return folder;
  return candidates.front();
}

std::string HelpFolder() { return HelpFolderOf(ProgramFolder()); }

}  // namespace corvane
