// TSqlCreator: the statements that write rows into one destination table,
// built from its table structure: the parameterised INSERT, UPDATE or upsert
// of the load type, the statements that empty the table, and for SQL script
// output the literal form of each value. It also holds what binding needs per
// column: parameter names, field data types, column classes, null-if texts,
// date formats and the number format found in the column's first value.
// Statements are built once per item; per-row work goes by column index.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/StringList.h"
#include "dataflow/DateFormatDetector.h"
#include "dataflow/NumberFormatParser.h"
#include "db/access/FieldType.h"

namespace corvane {

class TDBDictionary;
class TDBHelper;
class TFieldDataTypeMap;
class TTableStruct;

class TSqlCreator {
 public:
  TSqlCreator();
  ~TSqlCreator();
  TSqlCreator(const TSqlCreator&) = delete;
  TSqlCreator& operator=(const TSqlCreator&) = delete;

  // Keeps the structure (not owned) and creates the dialect helper of its
  // database kind through the class registry.
  void SetTableStruct(TTableStruct* structure);
  TTableStruct* TableStruct() const { return struct_; }
  TDBHelper& Helper() const;

  // Script output: the source columns whose field data type is numeric.
  void SetSourceFieldTypes(const TFieldDataTypeMap& types);
  // The field data types of the source columns by position: source column i
  // feeds destination column i. Lets byte strings be bound as bytes.
  void SetSourceColumnTypes(std::vector<TFieldType> types) { source_column_types_ = std::move(types); }
  // Script output: date formats and numeric columns from the source sample.
  void ReadSourceSample(const TSampleRows& samples);

  // Parameter names, column classes, placeholders, caches; run by
  // BuildWriteSql, and before any per-column call.
  void Prepare();
  // Prepare, then the statement of the load type: "update" → UPDATE,
  // "upsert" → BuildUpsertSql, anything else → INSERT (letter case
  // ignored). An update or upsert whose key is not a destination column
  // raises EConfigError: such a statement would touch every row, or none.
  std::string BuildWriteSql();
  std::string BuildInsertSql() const;
  // UPDATE of every column but the key, for the rows whose key holds the
  // value by the dialect's KeyCondition (SQLite: IS, so a NULL key finds the
  // rows whose key is NULL). With the key as the
  // only column the key is set to itself, so the statement still tells
  // whether a row matched.
  std::string BuildUpdateSql() const;
  // The upsert of the dialect. A dialect whose upsert needs a unique key
  // (UpsertWithUpdate false) gets the keyed UPDATE instead, and the writer
  // inserts the row when that changed none.
  std::string BuildUpsertSql() const;
  // Script output: the INSERT that follows the keyed UPDATE, as one
  // statement that inserts only when the UPDATE before it changed no row.
  std::string BuildInsertWhenNothingChangedSql() const;

  // Whether the update key alone identifies a row of the destination (its
  // primary key, or a unique index of its own); the writer finds it out
  // before the statement is built. False until then.
  void SetUpdateKeyUnique(bool unique) { key_unique_ = unique; }
  bool UpdateKeyUnique() const { return key_unique_; }
  // Whether upserts go through the keyed UPDATE and an INSERT when it
  // changed no row: for a dialect whose upsert statement needs a unique key
  // that the key is not.
  bool UpsertWithUpdate() const;
  // Index of the update key among the destination columns; -1 when it is
  // none (valid after Prepare).
  int KeyColumn() const;
  // Whether column `key` of schema.table is its primary key or has a unique
  // index of its own, as the dictionary tells. A table the dictionary cannot
  // read counts as having no such key (logged).
  static bool IsUniqueKey(TDBDictionary& dictionary, const std::string& schema, const std::string& table,
                          const std::string& key);
  std::string TruncateSql() const { return "truncate table " + QualifiedTableName(); }
  std::string DeleteAllSql() const { return "delete from " + QualifiedTableName(); }
  std::string QualifiedTableName() const;

  // Destination columns, in order (valid after Prepare).
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  const std::string& ColumnName(int i) const { return columns_[i].name; }
  // ftUnknown for a column the structure has no type for.
  TFieldType FieldType(int i) const { return columns_[i].type; }
  const std::string& ParamName(int i) const { return columns_[i].param; }
  const std::string& Placeholder(int i) const { return columns_[i].placeholder; }

  bool IsDateColumn(std::string_view name) const { return date_columns_.Contains(name); }
  bool IsNumericColumn(std::string_view name) const { return numeric_columns_.Contains(name); }
  bool IsLobColumn(std::string_view name) const { return lob_columns_.Contains(name); }
  // Whether column i takes the bytes of a source byte string (RAW), which
  // readers deliver as hexadecimal text: a binary column (BLOB, BINARY,
  // VARBINARY, ...) or one without a declared type. A text column keeps the
  // hexadecimal text. Valid after Prepare.
  bool TakesSourceBytes(int i) const { return columns_[i].source_bytes; }
  bool IsDateColumn(int i) const { return columns_[i].date; }
  bool IsNumericColumn(int i) const { return columns_[i].numeric; }
  bool HasLobColumns() const { return !lob_columns_.Empty(); }

  // Whether value is the column's null-if text (letter case ignored).
  bool IsNullIfValue(std::string_view name, std::string_view value) const;
  bool IsNullIfValue(int i, std::string_view value) const;
  // The texts that mean "no date": "", "-", "--", "null", "N/A" in any case,
  // "1899-12-31", "1899-12-31 00:00:00", "1900-01-01", "1900-01-01 00:00:00",
  // "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0".
  static bool IsEmptyDate(std::string_view value);

  // The value converted by the date format of the column (unchanged, trimmed,
  // when it has none).
  std::string ConvertDate(std::string_view name, std::string_view value);
  void ConvertDateTo(int i, std::string_view value, std::string& out);

  // The value converted by the column's number format. The first value of a
  // column fixes the format ("In TSqlCreator.ParseNumber, <column> => nfXxx"
  // at debug level). mode "DB" gives a text for binding, "SQL" a literal
  // (EConvertError when the value is not a number).
  std::string ParseNumber(int i, std::string_view value, std::string_view mode);
  void ParseNumberTo(int i, std::string_view value, TNumberMode mode, std::string& out);

  const TNumberFormatParser& NumberParser() const { return number_parser_; }
  // The number format column i was settled on (nfUndefined before its first
  // number).
  TNumberFormat NumberFormatOf(int i) const { return number_formats_[i]; }

  // The literal that stands for value in column i of a script statement:
  // null, a number, or a quoted text. EConvertError when a numeric or boolean
  // column gets a text that is not a number.
  std::string Literal(int i, std::string_view value);
  void LiteralTo(int i, std::string_view value, std::string& out);
  // A statement cut at the placeholders of the columns: Texts[0], then the
  // literal of column Columns[0], then Texts[1], and so on. Script output
  // fills it in one pass per row, so a literal is never searched again.
  struct TLiteralTemplate {
    std::vector<std::string> Texts;
    std::vector<int> Columns;
  };
  TLiteralTemplate SplitAtPlaceholders(const std::string& statement) const;
  // statement with every whole occurrence of column i's placeholder (outside
  // quotes and comments) replaced by Literal(i, value).
  std::string BindLiteral(const std::string& statement, int i, std::string_view value);

 private:
  struct TColumn {
    std::string name;
    std::string param;
    std::string placeholder;
    std::string date_format;
    std::string null_if;
    bool has_null_if = false;
    TFieldType type = ftUnknown;
    bool date = false;
    bool numeric = false;
    bool lob = false;
    bool source_bytes = false;
  };
  // The column named name; -1 when there is none.
  int ColumnIndex(std::string_view name) const;
  // EConfigError unless UpdateKey names a destination column.
  void CheckUpdateKey() const;

  TTableStruct* struct_ = nullptr;
  std::unique_ptr<TDBHelper> helper_;
  bool key_unique_ = false;
  std::vector<TColumn> columns_;
  TStringList date_columns_;
  TStringList numeric_columns_;
  TStringList lob_columns_;
  TStringList source_numeric_columns_;
  std::vector<TFieldType> source_column_types_;
  std::vector<TNumberFormat> number_formats_;
  TNumberFormatParser number_parser_;
  std::string work_;  // reused by the per-value conversions
  std::string work2_;
};

// Parameter names for columns, in order: "p_" + the name with every character
// that cannot be part of a parameter name made "_" (line breaks dropped, the
// part from the first "/" on dropped), cut to 28 characters, + "_0"; a name
// already given (letter case ignored) gets a counter "_001", "_002", ...
std::vector<std::string> MakeParamNames(const std::vector<std::string>& columns);

}  // namespace corvane
