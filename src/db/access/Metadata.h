// Catalogue queries that work alike on every provider: the tables, columns
// and indexes of a database, as small result tables with fixed column names.
// Callers set a kind and restrictions (name=value), open, and walk the rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/StringList.h"

namespace corvane {

class TConnection;

// Kind names, restriction names and result column names.
namespace meta {
inline constexpr std::string_view kTables = "Tables";
inline constexpr std::string_view kColumns = "Columns";
inline constexpr std::string_view kIndexes = "Indexes";
inline constexpr std::string_view kIndexColumns = "IndexColumns";

// Restrictions (and result columns of the same name). An empty or absent
// restriction does not filter. TABLE_TYPE is "TABLE" or "VIEW".
inline constexpr std::string_view kTableCatalog = "TABLE_CATALOG";
inline constexpr std::string_view kTableSchema = "TABLE_SCHEMA";
inline constexpr std::string_view kTableName = "TABLE_NAME";
inline constexpr std::string_view kTableType = "TABLE_TYPE";
inline constexpr std::string_view kIndexName = "INDEX_NAME";

// Result columns.
//  Tables:       TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE
//  Columns:      TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, POSITION,
//                DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE,
//                DEFAULT_VALUE
//  Indexes:      TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, UNIQUE
//  IndexColumns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME,
//                COLUMN_NAME, COLUMN_POSITION, SORT_ORDER
// DATA_TYPE is the type name without its size ("varchar" of varchar(20));
// DATA_LENGTH the size (-1 for an unlimited size), DATA_PRECISION and
// DATA_SCALE the numeric precision and scale, each NULL when not declared.
// NULLABLE is "1" or "0"; UNIQUE is "1" or "0"; SORT_ORDER "ASC" or "DESC".
// Rows come in catalogue order: tables by name, columns by POSITION (1-based),
// index columns by COLUMN_POSITION (1-based).
inline constexpr std::string_view kColumnName = "COLUMN_NAME";
inline constexpr std::string_view kPosition = "POSITION";
inline constexpr std::string_view kDataType = "DATA_TYPE";
inline constexpr std::string_view kDataLength = "DATA_LENGTH";
inline constexpr std::string_view kDataPrecision = "DATA_PRECISION";
inline constexpr std::string_view kDataScale = "DATA_SCALE";
inline constexpr std::string_view kNullable = "NULLABLE";
inline constexpr std::string_view kDefaultValue = "DEFAULT_VALUE";
inline constexpr std::string_view kUnique = "UNIQUE";
inline constexpr std::string_view kColumnPosition = "COLUMN_POSITION";
inline constexpr std::string_view kSortOrder = "SORT_ORDER";
}  // namespace meta

// The rows of one metadata request, as providers deliver them.
struct TMetadataTable {
  std::vector<std::string> Columns;
  std::vector<std::vector<std::optional<std::string>>> Rows;

  // Index of a column, without regard to case; -1 when absent.
  int ColumnIndex(std::string_view name) const;
  // A row of the standard columns of `kind`, every value NULL; the caller
  // fills it by column index.
  static TMetadataTable ForKind(std::string_view kind);
};

// The standard result columns of a kind; EDatabaseError for an unknown kind.
const std::vector<std::string>& MetadataColumns(std::string_view kind);

// Reads one metadata kind through a connection.
class TMetadata {
 public:
  explicit TMetadata(TConnection& connection) : connection_(&connection) {}

  void SetConnection(TConnection& connection) { Close(); connection_ = &connection; }
  void SetKind(std::string_view kind) { Close(); kind_ = kind; }
  const std::string& Kind() const { return kind_; }
  // name=value; names compare without regard to case.
  TStringList& Restrictions() { return restrictions_; }
  void SetRestriction(std::string_view name, std::string_view value) { restrictions_.SetValue(name, value); }

  // Runs the request (EDatabaseError when the connection is closed or the
  // kind unknown) and stands on the first row.
  void Open();
  void Close();
  bool Active() const { return active_; }
  bool Eof() const { return !active_ || row_ >= table_.Rows.size(); }
  void Next() { if (!Eof()) ++row_; }
  size_t RecordCount() const { return table_.Rows.size(); }

  int FieldCount() const { return static_cast<int>(table_.Columns.size()); }
  const std::string& FieldName(int i) const { return table_.Columns[i]; }
  int FieldIndex(std::string_view name) const { return table_.ColumnIndex(name); }
  // Values of the current row; "" for NULL. EDatabaseError for an unknown
  // column name.
  bool IsNull(std::string_view column) const;
  std::string Value(std::string_view column) const;
  const TMetadataTable& Table() const { return table_; }

 private:
  const std::optional<std::string>& Cell(std::string_view column) const;

  TConnection* connection_;
  std::string kind_;
  TStringList restrictions_;
  TMetadataTable table_;
  size_t row_ = 0;
  bool active_ = false;
};

}  // namespace corvane
