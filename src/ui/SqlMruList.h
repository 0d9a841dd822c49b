// The recent SQL file list: at most 10 file names, newest first, kept in the
// settings store under "Software\Brenlow\Corvane\SqlFileList". Adding a name
// already in the list moves it to the front.
#pragma once

#include <string>
#include <vector>

namespace corvane {

class TSqlMruList {
 public:
  static constexpr int kMaxItems = 10;
  static constexpr const char* kRegistryKey = "Software\\Brenlow\\Corvane\\SqlFileList";

  std::vector<std::string> Items() const;
  void AddFile(const std::string& fileName);
  void Remove(const std::string& fileName);
};

}  // namespace corvane
