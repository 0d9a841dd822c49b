// Table structure bookkeeping and the sample readers.

#include "dataflow/TableStruct.h"


#include "app/Errors.h"
#include "app/StrUtil.h"
#include "app/TextRules.h"
#include "dataflow/DateFormatParser.h"
#include "dataflow/NumberFormatParser.h"

namespace corvane {

namespace {

// Accepts text that TryStrToInt parses. The parsed value is thrown away; only success counts.
bool IsInt32(std::string_view text) {
  int v;
  return TryStrToInt(text, &v);
}

// The trimmed text may be a number written with the system decimal separator, or the untrimmed
// text may parse as a 64-bit integer.
bool IsFloat(std::string_view text) {
  long long v;
  return IsNumberText(TrimView(text), SystemDecimalSeparator()) || TryStrToInt64(text, &v);
}

// Unlike IsFloat, this uses the default separator of IsNumberText rather than the system one, and
// it accepts no integer fallback.
bool IsPointNumber(std::string_view text) { return IsNumberText(TrimView(text)); }

// Empty and "N/A" entries are skipped by AllSampleValues rather than failing a test, so they never
// decide a column's kind.
bool IsSampleValue(const std::string& value) { return !value.empty() && !SameText(value, "N/A"); }

// At least one sample value, and every sample value passes test.
template <class Test>
bool AllSampleValues(const TSampleRows& samples, int column, Test test) {
  bool any = false;
  for (const auto& row : samples) {
    // A row too short for the column is skipped like a blank value. With values "12", "N/A", "7"
    // and IsInt32 the result is true; with only "N/A" or short rows it is false.
    if (static_cast<size_t>(column) >= row.size() || !IsSampleValue(row[column])) continue;
    if (!test(row[column])) return false;
    any = true;
  }
  return any;
}

// For reader "X", field "Amt", position 3 and count 3 this throws "TTableStruct.X, FieldName: Amt
// FieldIndex: 3 >  Source Column Count: 3 - 1".
[[noreturn]] void RaiseColumnIndex(std::string_view reader, std::string_view name, int position, size_t count) {
  throw ECorvaneError("TTableStruct." + std::string(reader) + ", FieldName: " + std::string(name) +
                      " FieldIndex: " + std::to_string(position) + " > " + " Source Column Count: " +
                      std::to_string(count) + " - 1");
}

}  // namespace

void TFieldDataTypeMap::Set(std::string_view name, TFieldType type) {
  // The lookup ignores case, so "ID" replaces the type of an existing "id" entry in place instead
  // of adding a duplicate.
  int i = IndexOf(name);
  if (i >= 0) entries_[i].second = type;
  else entries_.emplace_back(std::string(name), type);
}

TFieldType TFieldDataTypeMap::Get(std::string_view name) const {
  int i = IndexOf(name);
  if (i < 0) throw ENotFound("Field not found: " + std::string(name));
  return entries_[i].second;
}

bool TFieldDataTypeMap::TryGet(std::string_view name, TFieldType* type) const {
  int i = IndexOf(name);
  if (i < 0) return false;
  *type = entries_[i].second;
  return true;
}

void TFieldDataTypeMap::Remove(std::string_view name) {
  int i = IndexOf(name);
  if (i >= 0) entries_.erase(entries_.begin() + i);
}

// A linear scan, so each Set, Get, TryGet and Remove costs time in proportion to the number of
// entries.
int TFieldDataTypeMap::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (SameText(entries_[i].first, name)) return static_cast<int>(i);
  return -1;
}

TTableStruct::TTableStruct() : date_format_parser_(NewDateFormatParserOfKind("")) {}

TTableStruct::~TTableStruct() = default;

void TTableStruct::SetDBType(std::string_view kind) {
  // The comparison is exact, so "oracle" after "Oracle" still builds a new parser.
  if (kind == db_type_) return;
  // Create first: a kind without a parser class leaves the structure as it was.
  std::unique_ptr<TDateFormatParser> parser = NewDateFormatParserOfKind(kind);
  db_type_ = std::string(kind);
  date_format_parser_ = std::move(parser);
}

void TTableStruct::Clear() {
  SchemaName.clear();
  TableName.clear();
  UpdateKey.clear();
  // "Replace" is the load type after a reset, not an empty string.
  LoadType = "Replace";
  AllFieldNames.Clear();
  FieldDBTypes.Clear();
  FieldDataTypes.Clear();
  FieldFormats.Clear();
  FieldNullIfs.Clear();
  NumericFields.Clear();
  SelectedFields.Clear();
}

TStringList TTableStruct::GetFieldDataTypeNames() const {
  TStringList names;
  for (const std::string& field : SelectedFields)
    names.Add(field + "=" + std::string(FieldTypeName(FieldDataTypes.Get(field))));
  return names;
}

bool TTableStruct::IsDateTimeField(std::string_view name) const {
  return IsDateTimeType(FieldDataTypes.Get(name));
}

bool TTableStruct::HasAutoDetectFormats() const {
  for (size_t i = 0; i < FieldFormats.Count(); ++i)
    if (LowerCase(FieldFormats.ValueFromIndex(i)) == kAutoDetectFormat) return true;
  return false;
}

void TTableStruct::ReadSourceSample(const TSampleRows& samples) {
  if (FieldFormats.Empty() || samples.empty()) return;
  // The column count comes from the first sample row only.
  const size_t count = samples.front().size();
  for (size_t i = 0; i < FieldFormats.Count(); ++i) {
    if (LowerCase(FieldFormats.ValueFromIndex(i)) != kAutoDetectFormat) continue;
    const std::string name = FieldFormats.Name(i);
    // The column is the field's index in SelectedFields, not in AllFieldNames.
    const int position = SelectedFields.IndexOf(name);
    if (position > static_cast<int>(count) - 1) RaiseColumnIndex("ReadSourceSample", name, position, count);
    FieldFormats.SetValueFromIndex(i, date_format_parser_->DetectFromSamples(samples, position));
  }
}

std::string TTableStruct::UsableDateFormat(const TSampleRows& samples, int column) {
  std::string format = date_format_parser_->DetectFromSamplesStrict(samples, column);
  const std::string upper = UpperCase(format);
  // Rejects the cannot-detect marker and any format mentioning Excel in any case. It also rejects
  // exactly "yyyymm" and "yymmdd". Any other format is turned into the database kind's format
  // text.
  if (upper == kCannotDetectUpper || upper.find("EXCEL") != std::string::npos || format == "yyyymm" ||
      format == "yymmdd")
    return {};
  return date_format_parser_->DBFormat(format);
}

void TTableStruct::ReadSourceSampleForToFile(const TSampleRows& samples) {
  if (samples.empty()) return;
  const size_t count = samples.front().size();
  // Earlier formats and numeric flags are dropped, so each call rebuilds both lists from these
  // samples alone.
  FieldFormats.Clear();
  NumericFields.Clear();
  for (const std::string& field : SelectedFields) {
    // If the selection holds a name twice, both entries use the first one's column.
    const int position = SelectedFields.IndexOf(field);
    if (position > static_cast<int>(count) - 1)
      RaiseColumnIndex("ReadSourceSampleForToFile", field, position, count);
    std::string format = UsableDateFormat(samples, position);
    // A date format wins: a column whose values are also numbers is never added to NumericFields.
    if (!format.empty()) {
      FieldFormats.SetValue(field, format);
      continue;
    }
    if (AllSampleValues(samples, position, IsPointNumber)) NumericFields.Add(field);
  }
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TSampleRows& samples) {
  FieldDataTypes.Clear();
  // Every selected field starts as ftString, so with no samples, GetFieldDataTypeNames still
  // succeeds.
  for (const std::string& field : SelectedFields) FieldDataTypes.Set(field, ftString);
  if (samples.empty()) return;
  const size_t count = samples.front().size();
  for (size_t i = 0; i < SelectedFields.Count(); ++i) {
    const std::string& field = SelectedFields[i];
    const int position = static_cast<int>(i);
    if (position > static_cast<int>(count) - 1)
      RaiseColumnIndex("ReadSourceSampleForFieldTypes", field, position, count);
    bool longText = false;
    for (const auto& row : samples)
      if (i < row.size() && Utf8Length(row[i]) >= 256) longText = true;
    if (longText) {
      FieldDataTypes.Set(field, ftMemo);
      continue;
    }
    std::string format = UsableDateFormat(samples, position);
    if (!format.empty()) {
      // A format containing "ff" gives ftTimeStamp; any other usable format gives ftDateTime.
      FieldDataTypes.Set(field, format.find("ff") != std::string::npos ? ftTimeStamp : ftDateTime);
    } else if (AllSampleValues(samples, position, IsInt32)) {
      FieldDataTypes.Set(field, ftInteger);
    } else if (AllSampleValues(samples, position, IsFloat)) {
      FieldDataTypes.Set(field, ftFloat);
    }
  }
}

}  // namespace corvane
