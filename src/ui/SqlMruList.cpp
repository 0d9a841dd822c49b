// The recent SQL file list in the settings store: values "1" .. "10".
#include "ui/SqlMruList.h"

#include <algorithm>

#include "app/Settings.h"

namespace corvane {

namespace {

// Reads "1" through kMaxItems in order and skips missing or empty values, so gaps close up. For
// example, "1"="a", "2"="" and "3"="b" gives {a, b}.
std::vector<std::string> ReadItems(const TSettingsData& data) {
  std::vector<std::string> items;
  for (int i = 1; i <= TSqlMruList::kMaxItems; ++i) {
    auto value = data.GetString(TSqlMruList::kRegistryKey, std::to_string(i));
    if (value && !value->empty()) items.push_back(*value);
  }
  return items;
}

// The key is deleted and recreated before writing. Without that, values numbered past the new
// count would survive, such as "10" after a Remove. At most kMaxItems values are written, numbered
// from "1", so an 11th item is dropped.
void WriteItems(TSettingsData& data, const std::vector<std::string>& items) {
  data.DeleteKey(TSqlMruList::kRegistryKey);
  data.CreateKey(TSqlMruList::kRegistryKey);
  for (size_t i = 0; i < items.size() && i < TSqlMruList::kMaxItems; ++i) {
    data.WriteString(TSqlMruList::kRegistryKey, std::to_string(i + 1), items[i]);
  }
}

}  // namespace

std::vector<std::string> TSqlMruList::Items() const {
  std::vector<std::string> items;
  SettingsStore().Update([&](TSettingsData& data) { items = ReadItems(data); });
  return items;
}

// Every copy of the name is removed before it is put at the front. For example, {a, b, c} plus b
// gives {b, a, c}. Adding a new name to a full list of 10 loses the old 10th entry in WriteItems.
void TSqlMruList::AddFile(const std::string& fileName) {
  SettingsStore().Update([&](TSettingsData& data) {
    std::vector<std::string> items = ReadItems(data);
    items.erase(std::remove(items.begin(), items.end(), fileName), items.end());
    items.insert(items.begin(), fileName);
    WriteItems(data, items);
  });
}

// A name not in the list leaves the same items, which are rewritten unchanged.
void TSqlMruList::Remove(const std::string& fileName) {
  SettingsStore().Update([&](TSettingsData& data) {
    std::vector<std::string> items = ReadItems(data);
    items.erase(std::remove(items.begin(), items.end(), fileName), items.end());
    WriteItems(data, items);
  });
}

}  // namespace corvane
