// The working structure of one source or destination table during a session:
// the columns taking part, their field data types and database type texts,
// the per-column date formats and NULL markers, and for a destination the
// load type and update key. It owns the date format parser of its database
// kind and fills formats and types from the sample rows of the source.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/StringList.h"
#include "dataflow/DateFormatDetector.h"
#include "db/access/FieldType.h"

namespace corvane {

class TDateFormatParser;

// Column name -> field data type. Names compare without regard to case; the
// order of first entry is kept.
class TFieldDataTypeMap {
 public:
  // Replaces the type of name, or appends it.
  void Set(std::string_view name, TFieldType type);
  bool Contains(std::string_view name) const { return IndexOf(name) >= 0; }
  // ENotFound "Field not found: " + name when the map has no entry.
  TFieldType Get(std::string_view name) const;
  bool TryGet(std::string_view name, TFieldType* type) const;
  void Remove(std::string_view name);
  void Clear() { entries_.clear(); }
  size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const std::vector<std::pair<std::string, TFieldType>>& Entries() const { return entries_; }

 private:
  int IndexOf(std::string_view name) const;
  std::vector<std::pair<std::string, TFieldType>> entries_;
};

inline constexpr std::string_view kAutoDetectFormat = "auto detect";

class TTableStruct {
 public:
  // Empty lists, no database kind, the base date format parser.
  TTableStruct();
  virtual ~TTableStruct();
  TTableStruct(const TTableStruct&) = delete;
  TTableStruct& operator=(const TTableStruct&) = delete;

  const std::string& DBType() const { return db_type_; }
  // Binds the structure to a database kind ("Oracle", "Sqlite") and replaces
  // the parser by that kind's; nothing when kind is the current one (exact
  // comparison), the base parser for "".
  void SetDBType(std::string_view kind);
  TDateFormatParser& DateFormatParser() const { return *date_format_parser_; }

  // Empties names, lists and key; LoadType becomes "Replace". The database
  // kind and the parser stay.
  void Clear();
  void SetSelectedFields(const TStringList& fields) { SelectedFields = fields; }
  // field=ftXxx for every selected field, in selection order. ENotFound when
  // a selected field has no field data type.
  TStringList GetFieldDataTypeNames() const;
  // Whether the field's data type is a date or time type; ENotFound when it
  // has none.
  bool IsDateTimeField(std::string_view name) const;
  bool HasAutoDetectFormats() const;

  // Detects the format of every "auto detect" entry of FieldFormats from the
  // samples.
  void ReadSourceSample(const TSampleRows& samples);
  // For a file destination: FieldFormats gets the detected date format of each
  // selected column that has a usable one, NumericFields the columns whose
  // sample values are all numbers.
  void ReadSourceSampleForToFile(const TSampleRows& samples);
  // FieldDataTypes from the samples: ftMemo, ftTimeStamp/ftDateTime,
  // ftInteger, ftFloat or ftString per selected column.
  void ReadSourceSampleForFieldTypes(const TSampleRows& samples);

  TStringList FieldFormats;   // field = date format text or "auto detect"
  TStringList FieldNullIfs;   // field = the text that stands for NULL
  TStringList NumericFields;  // fields whose samples are all numbers
  TStringList AllFieldNames;  // every column, database order
  TStringList FieldDBTypes;   // column = database type text
  TFieldDataTypeMap FieldDataTypes;
  TStringList SelectedFields;  // conversion order
  std::string SchemaName;
  std::string TableName;
  std::string LoadType;  // "Append", "Replace", "Update", "Upsert", "Struct Only"
  std::string UpdateKey;

 private:
  // The usable date format of a sample column, or "" when there is none.
  std::string UsableDateFormat(const TSampleRows& samples, int column);

  std::string db_type_;
  std::unique_ptr<TDateFormatParser> date_format_parser_;
};

}  // namespace corvane
