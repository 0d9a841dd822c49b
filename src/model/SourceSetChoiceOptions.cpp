// Source set choices.
#include "model/SourceSetChoiceOptions.h"

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "model/TableSourceOptions.h"

namespace corvane {

int TSourceSetChoiceOptions::IndexOfItem(const std::string& name) const {
  const auto& items = Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == name) return static_cast<int>(i);
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (SameText(items[i], name)) return static_cast<int>(i);
  }
  return -1;
}

void TSchemaChoiceOptions::PointSource(TSourceOptions& source, int index) {
  auto* table = dynamic_cast<TTableSourceOptions*>(&source);
  if (!table) throw EConfigError("TSchemaChoiceOptions: the inner source is no table source.");
  table->SetSourceSchema(schema_.SourceSchema());
  table->SetItemName(Items().at(index));
}

void TSchemaChoiceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  schema_.SaveToFile(fileName, section);
  items_.SaveToFile(fileName, section);
}

void TSchemaChoiceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  schema_.LoadFromFile(fileName, section);
  items_.LoadFromFile(fileName, section);
}

bool TSchemaChoiceOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return schema_.SameAs(o.schema_) && items_.SameAs(o.items_);
}

}  // namespace corvane
