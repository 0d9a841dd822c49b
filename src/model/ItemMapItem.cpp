// Table map rows and their file form.
#include "model/ItemMapItem.h"

#include "app/Errors.h"
#include "model/SessionValueForms.h"

namespace corvane {

// Converts table map rows to and from TableMaps text. Each row becomes a flag;source;dest record
// in a bar list, and parsing reverses this but keeps only the selected rows.
std::string FormatTableMaps(const TItemMapItems& rows) {
  std::vector<std::string> items;
  items.reserve(rows.size());
  for (const auto& row : rows) {
    items.push_back(JoinRecord({MapBoolText(row.Selected), row.SourceItem, row.DestItem}));
  }
  return JoinBarList(items);
}

TItemMapItems ParseTableMaps(std::string_view value) {
  TItemMapItems rows;
  for (const std::string& item : SplitBarList(NormalizeMapSeparators(value))) {
    std::vector<std::string> fields = SplitRecord(item);
    bool selected = ParseMapBool(fields[0]);
    if (fields.size() < 3) throw EFileError("TableMaps entry \"" + item + "\" has fewer than three fields.");
    // Unselected entries are still checked for three fields, then dropped.
    if (selected) rows.push_back({true, fields[1], fields[2]});
  }
  return rows;
}

}  // namespace corvane
