// Item maps.
#include "model/ItemMapOptions.h"

#include "app/Errors.h"
#include "app/Log.h"
#include "app/StrUtil.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/ConvertTypeOptions.h"
#include "model/DestSetOptions.h"
#include "model/SourceSetOptions.h"

namespace corvane {

// Decides, for each conversion pair, which source item and which destination item are selected. By
// default the item count comes from the source set. The N-to-1 map selects source items in turn
// and flags where each stands in the run into the single destination. The N-to-N map owns the
// table map rows and shares them with its source and destination column options. On each
// SelectItem it resolves a selected row to its source and destination tables, then applies that
// pair's field map. SelectItem expects both sets to have been given first.
int TItemMapOptions::ItemCount() const { return sourceSet_ ? sourceSet_->ItemCount() : 0; }

void TNTo1ItemMapOptions::SelectItem(int index) {
  sourceSet_->SelectItem(index);
  TDestOptions& dest = destSet_->DestOptions();
  dest.InSetMode = true;
  dest.IsFirstItem = index == 0;
  // With three items, index 0 is first, index 2 is last, and index 1 is neither.
  dest.IsLastItem = index == ItemCount() - 1;
}

TNToNItemMapOptions::TNToNItemMapOptions(TConvertSessionObjectFactory& factory,
                                         const TConvertTypeOptions& convertType)
    : sourceColumn_(factory.NewItemMapSourceColumnOptions(convertType.SourceType)),
      destColumn_(factory.NewItemMapDestColumnOptions(convertType.DestType)) {
  // Both columns read and write this same rows_ vector, so an edit made through either column is
  // seen by the map. rows_ is declared before the columns, so it already exists when they get its
  // address.
  sourceColumn_->SetRows(&rows_);
  destColumn_->SetRows(&rows_);
}

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions* sourceSet) {
  // The base keeps the pointer that SelectItem casts to a many-item source set.
  TItemMapOptions::SetSourceSet(sourceSet);
  sourceColumn_->SetSourceSet(sourceSet);
  destColumn_->SetSourceSet(sourceSet);
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions* destSet) {
  // Only the destination column is handed the destination set; the source column gets none.
  TItemMapOptions::SetDestSet(destSet);
  destColumn_->SetDestSet(destSet);
}

int TNToNItemMapOptions::ItemCount() const {
  int count = 0;
  // Counts the selected rows rather than the source set's items, so unselected table map rows are
  // skipped by the run.
  for (const auto& row : rows_) count += row.Selected ? 1 : 0;
  return count;
}

int TNToNItemMapOptions::GetOriginIndex(int index) const {
  int seen = 0;
  // Walks the rows, counting only selected ones. For rows selected, unselected, selected, index 1
  // returns row 2.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].Selected) continue;
    if (seen == index) return static_cast<int>(i);
    ++seen;
  }
  // Reached when index is negative or not less than ItemCount().
  throw ECorvaneError("TNToNItemMapOptions.GetOriginIndex(" + std::to_string(index) + ")");
}

void TNToNItemMapOptions::SelectItem(int index) {
  TItemMapItem& row = rows_[GetOriginIndex(index)];
  const std::string source = row.SourceItem;
  auto* sourceSet = dynamic_cast<TNItemSourceSetOptions*>(sourceSet_);
  if (!sourceSet) throw EConfigError("TNToNItemMapOptions needs a many-item source.");
  // Negative when the row's source table is not among the source set's items.
  int position = sourceSet->IndexOfItem(source);
  if (position < 0) {
    throw ECorvaneError("Source table \"" + source +
                        "\" of the table map is not among the chosen source tables.");
  }
  sourceSet->SelectItem(position);
  // For the marker, the source table's name is proposed as the new table's name.
  const bool toBeCreated = SameText(row.DestItem, kToBeCreated);
  std::string name = toBeCreated ? source : row.DestItem;
  try {
    // May return a different name. In the tests, "a/b" becomes the existing table "a_b".
    name = destColumn_->EnsureDestTable(name);
  } catch (const std::exception& e) {
    // The pair goes on with the name as it was; selecting a table that does
    // not exist fails it below.
    TLog::Global().Error(e.what());
  }
  // Writing the resolved name back means the row names the real table afterwards; in the tests,
  // "To Be Created" becomes "BONUS".
  row.DestItem = name;
  destSet_->SelectItem(name);
  // The field map is looked up by source table name, as FieldsMaps holds "DEPT=..." in the tests.
  destColumn_->ApplyFieldMap(source, toBeCreated);
  destSet_->DestOptions().KeepRefreshForConvert();
}

void TNToNItemMapOptions::AfterConvertOne(int index) { destColumn_->AfterConvertOne(index); }

void TNToNItemMapOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  sourceColumn_->SaveToFile(fileName, section);
  destColumn_->SaveToFile(fileName, section);
}

void TNToNItemMapOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  sourceColumn_->LoadFromFile(fileName, section);
  destColumn_->LoadFromFile(fileName, section);
}

bool TNToNItemMapOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  auto selected = [](const TItemMapItems& rows) {
    TItemMapItems out;
    for (const auto& row : rows) {
      if (row.Selected) out.push_back(row);
    }
    return out;
  };
  // Unselected rows are left out of the comparison, so two maps that differ only in unselected
  // rows compare equal; the source column is not compared.
  return selected(rows_) == selected(o.rows_) && destColumn_->SameAs(*o.destColumn_);
}

}  // namespace corvane
