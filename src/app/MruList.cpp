// The list is rewritten whole on every change, in one settings transaction,
// so two programs adding at the same time never lose each other's names.
#include "app/MruList.h"

#include <algorithm>

#include "app/Settings.h"

namespace corvane {

namespace {

std::vector<std::string> ReadItems(const TSettingsData& data, const std::string& key) {
  std::vector<std::string> items;
  for (int i = 1; i <= TMruList::kMaxItems; ++i) {
    auto value = data.GetString(key, std::to_string(i));
    if (value && !value->empty() && std::find(items.begin(), items.end(), *value) == items.end()) {
      items.push_back(*value);
    }
  }
  return items;
}

// Only the numbered values are the list's: other values and subkeys under
// the key stay.
void WriteItems(TSettingsData& data, const std::string& key, const std::vector<std::string>& items) {
  for (int i = 1; i <= TMruList::kMaxItems; ++i) data.DeleteValue(key, std::to_string(i));
  data.CreateKey(key);
  for (size_t i = 0; i < items.size() && i < static_cast<size_t>(TMruList::kMaxItems); ++i) {
    data.WriteString(key, std::to_string(i + 1), items[i]);
  }
}

}  // namespace

TMruList::TMruList(std::string registryKey) : key_(std::move(registryKey)) {}

std::vector<std::string> TMruList::Items() const {
  std::vector<std::string> items;
  SettingsStore().Update([&](TSettingsData& data) { items = ReadItems(data, key_); });
  return items;
}

void TMruList::AddFile(const std::string& fileName) {
  if (fileName.empty()) return;
  SettingsStore().Update([&](TSettingsData& data) {
    std::vector<std::string> items = ReadItems(data, key_);
    items.erase(std::remove(items.begin(), items.end(), fileName), items.end());
    items.insert(items.begin(), fileName);
    WriteItems(data, key_, items);
  });
}

void TMruList::Remove(const std::string& fileName) {
  SettingsStore().Update([&](TSettingsData& data) {
    std::vector<std::string> items = ReadItems(data, key_);
    auto end = std::remove(items.begin(), items.end(), fileName);
    if (end == items.end()) return;
    items.erase(end, items.end());
    WriteItems(data, key_, items);
  });
}

}  // namespace corvane
