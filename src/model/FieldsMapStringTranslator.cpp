// TFieldsMapStringTranslator.
#include "model/FieldsMapStringTranslator.h"

#include "model/DestOptions.h"
#include "model/SessionValueForms.h"
#include "model/SourceOptions.h"

namespace corvane {

std::string TFieldsMapStringTranslator::ToText() const {
  std::vector<std::string> items;
  items.reserve(source_.ColumnNames.size());
  for (size_t i = 0; i < source_.ColumnNames.size(); ++i) {
    // k is the column's place in the mapping order and indexes the destination fields; it is
    // negative when the column is not selected. For example, with columns A, B and C where B and C
    // are selected, B gets FieldName(0) and C gets FieldName(1).
    int k = source_.SelectedColumnPosition(static_cast<int>(i));
    bool selected = k >= 0;
    // Unselected columns still get an item, with empty destination and format, so that an item's
    // position stays the column's index.
    items.push_back(JoinRecord({MapBoolText(selected), source_.ColumnNames[i],
                                selected ? dest_.FieldName(k) : std::string(),
                                selected ? dest_.FieldFormat(k) : std::string(), MapBoolText(false)}));
  }
  return JoinBarList(items);
}

void TFieldsMapStringTranslator::FromText(const std::string& text) {
  // Both lists are cleared first, so the text replaces the mapping rather than merging with it.
  source_.ClearSelection();
  dest_.ClearDestFields();
  std::vector<std::string> items = SplitBarList(text);
  for (size_t i = 0; i < items.size(); ++i) {
    std::vector<std::string> f = SplitRecord(items[i]);
    // A skipped item still advances i, so each later item keeps its position as its column index.
    if (!ParseMapBool(f[0])) continue;
    // Missing trailing fields read as empty strings.
    auto field = [&f](size_t n) { return n < f.size() ? f[n] : std::string(); };
    source_.AddSelectedColumn(static_cast<int>(i), field(1));
    dest_.AddDestField(field(2), field(3), "", f.size() > 4 && ParseMapBool(f[4]));
  }
}

}  // namespace corvane
