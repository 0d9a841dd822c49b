// TSourceOptions: selection, preview, reader and the file keys shared by
// every source.
#include "model/SourceOptions.h"

#include <algorithm>

#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "app/IniFile.h"
#include "app/StrUtil.h"
#include "dataflow/DBConvertObjectFactory.h"
#include "dataflow/DBReader.h"
#include "dataflow/PartColumnDataReader.h"
#include "dataflow/TableStruct.h"
#include "model/SessionDatabases.h"
#include "model/SessionValueForms.h"

namespace corvane {

// The options own their table structure and the column adapter from the start. The reader is made
// later, on first use.
TSourceOptions::TSourceOptions()
    : tableStructure_(std::make_unique<TTableStruct>()),
      columnAdapter_(std::make_unique<TPartColumnDataReaderAdapter>()) {}

TSourceOptions::~TSourceOptions() = default;

TDataReader& TSourceOptions::Reader() {
  // The reader is made once from the source factory and reused afterwards. Without a factory,
  // EConfigError is thrown.
  if (!reader_) {
    if (!SourceDBConvertObjectFactory) throw EConfigError("No source database to read from.");
    reader_ = SourceDBConvertObjectFactory->NewDataReader();
  }
  return *reader_;
}

TDBReader& TSourceOptions::DBReader() {
  // Callers needing database-only features get EConfigError when the reader is of another kind.
  auto* reader = dynamic_cast<TDBReader*>(&Reader());
  if (!reader) throw EConfigError(ClassName() + ": the source reader is no database reader.");
  return *reader;
}

void TSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  std::vector<std::string> positions;
  positions.reserve(SelectedColumnIndexes.size());
  // Indexes are kept zero-based and written one-based, so {0, 1, 3} is written as "1|2|4".
  for (int index : SelectedColumnIndexes) positions.push_back(std::to_string(index + 1));
  TIniFile ini(fileName);
  ini.BeginUpdate();
  ini.WriteString(section, "Columns", JoinBarList(positions));
  ini.WriteString(section, "SelectedColumnNames", JoinBarList(SelectedColumnNames));
  ini.WriteBool(section, "MapColumns", MapColumns);
  ini.EndUpdate();
}

void TSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  // The list is cleared first, so a file with no Columns key leaves no earlier selection behind.
  SelectedColumnIndexes.clear();
  for (const std::string& item : SplitBarList(ini.ReadString(section, "Columns"))) {
    int position = 0;
    // A position that is not a number cannot point at a column; it is kept
    // as -1 so that ValidateSelection drops the selection.
    SelectedColumnIndexes.push_back(TryStrToInt(item, &position) ? position - 1 : -1);
  }
  SelectedColumnNames = SplitBarList(ini.ReadString(section, "SelectedColumnNames"));
  MapColumns = ini.ReadBool(section, "MapColumns", false);
}

bool TSourceOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  // Only the keys saved to the file are compared. ColumnNames and the preview rows play no part.
  return SelectedColumnIndexes == o.SelectedColumnIndexes &&
         SelectedColumnNames == o.SelectedColumnNames && MapColumns == o.MapColumns;
}

void TSourceOptions::Refresh() {
  // All loaded state is cleared first. With no source database, Refresh ends here with empty
  // columns and preview.
  refreshKept_ = false;
  ColumnNames.clear();
  PreviewRows.clear();
  tableStructure_->Clear();
  if (!SourceDatabase()) return;
  PrepareReaderForAll();
  TDataReader& reader = Reader();
  auto* dbReader = dynamic_cast<TDBReader*>(&reader);
  // The first-rows open limits the reader's statement; the statement is put
  // back afterwards so that nothing converts from the limited one.
  const std::string fullSql = dbReader ? dbReader->Sql : std::string();
  // The destructor restores the full SQL on every exit, including when OpenFirst throws, which
  // happens before the try block.
  struct RestoreSql {
    TDBReader* reader;
    const std::string& sql;
    ~RestoreSql() {
      if (reader) reader->Sql = sql;
    }
  } restore{dbReader, fullSql};
  reader.OpenFirst(kPreviewRows);
  try {
    int columns = reader.ColumnCount();
    for (int i = 0; i < columns; ++i) ColumnNames.push_back(reader.ColumnName(i));
    // The reader's count may be unknown (-1); rows are read while there are
    // any, up to the preview size.
    int64_t count = reader.RowCount();
    // A count of 3 gives a limit of 3. A count of -1 gives kPreviewRows, and HasNext stops the
    // loop early on a shorter result.
    int limit = count >= 0 ? static_cast<int>(std::min<int64_t>(count, kPreviewRows)) : kPreviewRows;
    for (int row = 0; row < limit && reader.HasNext(); ++row) {
      std::vector<std::string> values;
      values.reserve(columns);
      for (int i = 0; i < columns; ++i) values.push_back(reader.Value(i));
      PreviewRows.push_back(std::move(values));
      reader.Next();
    }
  } catch (...) {
    // The reader is closed before rethrowing, so a failed read does not leave it open.
    reader.Close();
    throw;
  }
  reader.Close();
}

void TSourceOptions::Describe(std::string& text) {
  TDataConvertModel::Describe(text);
  text += "\r\nSource:" + GetDescription();
}

void TSourceOptions::PrepareConvert() {
  BeforePrepare();
  // Refresh runs only when no kept refresh applies and the dictionary gives nothing. The flag is
  // reset, so the next prepare refreshes again. An invalid selection is then cleared, and an empty
  // one becomes all columns.
  if (!refreshKept_ && !RefreshFromDictionary()) Refresh();
  refreshKept_ = false;
  ValidateSelection();
  if (SelectedColumnIndexes.empty()) SelectAllColumns();
  FillTableStructure();
  PrepareReader();
}

bool TSourceOptions::AllColumnsSelected() const {
  // When names exist they decide: same count and the same trimmed names in the same order. Without
  // names, only the index count is compared.
  if (!SelectedColumnNames.empty()) {
    if (SelectedColumnNames.size() != ColumnNames.size()) return false;
    for (size_t i = 0; i < ColumnNames.size(); ++i) {
      if (Trim(SelectedColumnNames[i]) != Trim(ColumnNames[i])) return false;
    }
    return true;
  }
  return SelectedColumnIndexes.size() == ColumnNames.size();
}

TDataReader& TSourceOptions::DataReader() {
  TDataReader& reader = Reader();
  if (AllColumnsSelected()) return reader;
  // With selection by name, the indexes are rebuilt from the current columns. A name not found
  // becomes -1.
  if (!SelectedColumnNames.empty() && SelectionByName()) {
    SelectedColumnIndexes.clear();
    for (const std::string& name : SelectedColumnNames) {
      SelectedColumnIndexes.push_back(IndexOfColumn(name));
    }
  }
  TStringList map;
  for (int index : SelectedColumnIndexes) map.Add(std::to_string(index));
  return *columnAdapter_->Wrap(&reader, map);
}

void TSourceOptions::ValidateSelection() {
  const int columns = static_cast<int>(ColumnNames.size());
  for (int index : SelectedColumnIndexes) {
    // One index out of range clears the whole selection. For example, with 3 columns, index 3 or
    // -1 drops it.
    if (index < 0 || index > columns - 1) {
      ClearSelection();
      return;
    }
  }
}

int TSourceOptions::IndexOfColumn(const std::string& name) const {
  // An exact match is tried over all columns before any case-insensitive one, so an exact name
  // wins over an earlier case variant.
  for (size_t i = 0; i < ColumnNames.size(); ++i) {
    if (ColumnNames[i] == name) return static_cast<int>(i);
  }
  for (size_t i = 0; i < ColumnNames.size(); ++i) {
    if (SameText(ColumnNames[i], name)) return static_cast<int>(i);
  }
  return -1;
}

void TSourceOptions::SelectAllColumns() {
  ClearSelection();
  for (size_t i = 0; i < ColumnNames.size(); ++i) {
    AddSelectedColumn(static_cast<int>(i), ColumnNames[i]);
  }
}

void TSourceOptions::AddSelectedColumn(int position, const std::string& name) {
  SelectedColumnIndexes.push_back(position);
  SelectedColumnNames.push_back(name);
}

void TSourceOptions::ClearSelection() {
  SelectedColumnIndexes.clear();
  SelectedColumnNames.clear();
}

bool TSourceOptions::IsColumnSelected(int position) const { return SelectedColumnPosition(position) >= 0; }

// This gives the place in the selection order, not the column: with indexes {3, 0}, position 0
// gives 1.
int TSourceOptions::SelectedColumnPosition(int position) const {
  auto it = std::find(SelectedColumnIndexes.begin(), SelectedColumnIndexes.end(), position);
  return it == SelectedColumnIndexes.end() ? -1
                                           : static_cast<int>(it - SelectedColumnIndexes.begin());
}

std::vector<std::string> TSourceOptions::SelectedNames() const {
  std::vector<std::string> names;
  for (int index : SelectedColumnIndexes) {
    // Indexes outside ColumnNames are skipped, so the result can be shorter than the selection.
    if (index >= 0 && index < static_cast<int>(ColumnNames.size())) names.push_back(ColumnNames[index]);
  }
  return names;
}

TStringList TSourceOptions::PrepareFieldDataTypeNames() {
  FillTableStructure();
  return tableStructure_->GetFieldDataTypeNames();
}

std::string TSourceOptions::FieldDataTypeLines() const {
  std::string lines;
  const TTableStruct& s = *tableStructure_;
  for (const std::string& name : s.SelectedFields) {
    TFieldType type = ftUnknown;
    // Selected fields with no recorded type are skipped. Lines are joined by CR LF with no
    // trailing break.
    if (!s.FieldDataTypes.TryGet(name, &type)) continue;
    if (!lines.empty()) lines += "\r\n";
    lines += name + "=" + std::string(FieldTypeName(type));
  }
  return lines;
}

// The qualified name calls the free function SourceDBType, not this member of the same name.
std::string TSourceTableCreationInfo::SourceDBType() const { return corvane::SourceDBType(); }

}  // namespace corvane
