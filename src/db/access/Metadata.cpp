// Metadata requests.
#include "db/access/Metadata.h"

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "db/access/Connection.h"

namespace corvane {

// Each list is a function-local static, built once on the first call and returned by reference, so
// callers may keep the reference for the whole run.
const std::vector<std::string>& MetadataColumns(std::string_view kind) {
  static const std::vector<std::string> kTablesCols = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME",
                                                       "TABLE_TYPE"};
  static const std::vector<std::string> kColumnsCols = {
      "TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "POSITION", "DATA_TYPE",
      "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE", "NULLABLE", "DEFAULT_VALUE"};
  static const std::vector<std::string> kIndexesCols = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME",
                                                        "INDEX_NAME", "UNIQUE"};
  static const std::vector<std::string> kIndexColumnsCols = {
      "TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "INDEX_NAME",
      "COLUMN_NAME", "COLUMN_POSITION", "SORT_ORDER"};
  // The kind is matched with SameText, the same comparison ColumnIndex uses for column names.
  if (SameText(kind, meta::kTables)) return kTablesCols;
  if (SameText(kind, meta::kColumns)) return kColumnsCols;
  if (SameText(kind, meta::kIndexes)) return kIndexesCols;
  if (SameText(kind, meta::kIndexColumns)) return kIndexColumnsCols;
  // Open calls this only for this throw, so an unknown kind fails before any provider is asked.
  throw EDatabaseError("Unknown metadata kind \"" + std::string(kind) + "\"");
}

int TMetadataTable::ColumnIndex(std::string_view name) const {
  for (size_t i = 0; i < Columns.size(); ++i) {
    // The first matching column wins.
    if (SameText(Columns[i], name)) return static_cast<int>(i);
  }
  return -1;
}

TMetadataTable TMetadataTable::ForKind(std::string_view kind) {
  TMetadataTable table;
  // Only the column list is copied; Rows stays empty, and the caller appends rows sized to
  // Columns.size().
  table.Columns = MetadataColumns(kind);
  return table;
}

void TMetadata::Open() {
  // Closing first means a request that throws leaves the object inactive with an empty table, not
  // the previous result.
  Close();
  MetadataColumns(kind_);  // rejects an unknown kind before asking the provider
  // Cell indexes each row by positions in Columns, so every row the provider returns needs at
  // least as many cells as there are columns.
  table_ = connection_->Impl().GetMetadata(kind_, restrictions_);
  // These run only after GetMetadata returns, so an exception leaves Active() false and Eof()
  // true.
  row_ = 0;
  active_ = true;
}

void TMetadata::Close() {
  active_ = false;
  // Assigning an empty table drops the previous rows and column names together.
  table_ = TMetadataTable();
  row_ = 0;
}

const std::optional<std::string>& TMetadata::Cell(std::string_view column) const {
  // Eof() covers both a closed object and a row position past the last row.
  if (Eof()) throw EDatabaseError("Metadata has no current row");
  int i = table_.ColumnIndex(column);
  if (i < 0) throw EDatabaseError("Field '" + std::string(column) + "' not found");
  // The Eof check keeps row_ below Rows.size().
  return table_.Rows[row_][i];
}

// An unknown column throws here rather than answering true.
bool TMetadata::IsNull(std::string_view column) const { return !Cell(column).has_value(); }

std::string TMetadata::Value(std::string_view column) const {
  const std::optional<std::string>& v = Cell(column);
  // NULL and an empty text both give ""; only IsNull tells them apart.
  return v ? *v : std::string();
}

}  // namespace corvane
