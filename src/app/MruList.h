// TMruList: a most-recently-used list of file names in the settings store,
// newest first, at most 10 names. Adding a name already in the list moves it
// to the front. Each session kind keeps one under its own key below
// "Software\Brenlow\Corvane"; the start dialog and the wizards read them.
#pragma once

#include <string>
#include <vector>

namespace corvane {

class TMruList {
 public:
  static constexpr int kMaxItems = 10;

  // The settings key the list is kept under (its values "1" .. "10").
  explicit TMruList(std::string registryKey);
  const std::string& RegistryKey() const { return key_; }

  std::vector<std::string> Items() const;
  void AddFile(const std::string& fileName);
  void Remove(const std::string& fileName);

 private:
  std::string key_;
};

}  // namespace corvane
