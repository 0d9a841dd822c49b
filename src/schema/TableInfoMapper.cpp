// Source table description -> destination table description.
#include "schema/TableInfoMapper.h"

#include <algorithm>

#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "app/Log.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"
#include "schema/TableCreator.h"

namespace corvane {

namespace {

// Source and destination kinds are compared by this key, not as given, so the kind-dependent rules
// see one spelling.
std::string KindKey(const std::string& kind) { return LowerCase(NormalizeDBType(kind)); }

// The text of a '...' literal with doubled quotes undoubled; whatever follows
// the closing quote is dropped.
std::string Unquote(const std::string& v) {
  std::string out;
  // Starts at 1 because callers pass text whose first character is the opening quote. For 'it''s',
  // the doubled quote adds one quote and skips two characters, giving it's. Text with no closing
  // quote is taken to its end.
  size_t i = 1;
  while (i < v.size()) {
    if (v[i] == '\'') {
      if (i + 1 < v.size() && v[i + 1] == '\'') {
        out += '\'';
        i += 2;
        continue;
      }
      break;
    }
    out += v[i++];
  }
  return out;
}

}  // namespace

TTableInfoMapper::TTableInfoMapper() = default;
TTableInfoMapper::~TTableInfoMapper() = default;

std::string TTableInfoMapper::SimplifyDefaultValue(const std::string& value) {
  std::string v = value;
  std::string trimmed = Trim(v);
  // Moment functions are tested first, so their parentheses are not taken for a wrapper below. For
  // " current_timestamp ( 3 ) ", the text is cut before '(' and trimmed to current_timestamp. With
  // no '(', min() keeps the whole name.
  if (!MomentFunctionName(trimmed).empty()) {
    // "systimestamp(6)": the precision is no default value.
    v = Trim(std::string_view(trimmed).substr(0, std::min(trimmed.find('('), trimmed.size())));
  } else if (!trimmed.empty() && trimmed[0] == '\'') {
    // A quoted text is taken as it is, whatever characters it holds.
    v = Unquote(trimmed);
  } else {
    // This branch works on the untrimmed text, so "0 " comes back as "0 ". Text holding "()" skips
    // unwrapping. Otherwise, the text between the first '(' and the next ')' is kept: "((0))"
    // gives "(0", and the step below drops the leftover '(' to give 0. For
    // "to_date('2001-01-01','yyyy-mm-dd')", it gives the two quoted arguments, and the unquoting
    // step at the end keeps 2001-01-01.
    if (v.find("()") == std::string::npos && v.find('(') != std::string::npos &&
        v.find(')') != std::string::npos) {
      size_t open = v.find('(');
      size_t close = v.find(')', open + 1);
      v = close == std::string::npos ? v.substr(open + 1) : v.substr(open + 1, close - open - 1);
    }
    if (v.find('(') != std::string::npos) v = v.substr(v.find('(') + 1);
    // A cast after "::" is cut off, but text mentioning seq is a sequence call and becomes empty.
    // For "nextval('s_seq'::regclass)", unwrapping leaves 's_seq'::regclass, and the result is "".
    if (v.find("::") != std::string::npos) {
      v = v.find("seq") != std::string::npos ? std::string() : v.substr(0, v.find("::"));
    }
    // Only an upper-case N prefix is dropped: "N'abc'" becomes 'abc', then abc.
    if (StartsText("N'", v) && v[0] == 'N') v = v.substr(1);
    if (!v.empty() && v[0] == '\'') v = Unquote(v);
  }
  TLog::Global().Debug("TTableInfoMapper.SimplifyDefaultValue: " + value + " => " + v);
  return v;
}

// The keys are cached because KindsDiffer() and the per-kind rules compare them, not the raw
// names.
void TTableInfoMapper::SetKinds(const std::string& sourceKind, const std::string& destKind) {
  sourceKind_ = sourceKind;
  sourceKindKey_ = KindKey(sourceKind);
  destKind_ = destKind;
  destKindKey_ = KindKey(destKind);
}

std::unique_ptr<TTableInfo> TTableInfoMapper::Map(const std::string& sourceKind,
                                                  const std::string& sourceSchema,
                                                  const std::string& sourceTable,
                                                  const std::string& destKind,
                                                  const std::string& destSchema,
                                                  const std::string& destTable) {
  TLog::Global().Debug("TTableInfoMapper.Map: " + sourceKind + " " + sourceSchema + "." +
                       sourceTable + " to " + destKind + " " + destSchema + "." + destTable);
  // A dictionary set on the mapper is used before the global factory's. With neither, the call
  // throws before anything is read.
  TDBDictionary* dictionary = sourceDictionary_;
  if (!dictionary && SourceDBObjectFactory) dictionary = &SourceDBObjectFactory->GetDictionary();
  if (!dictionary) throw ECorvaneError("TTableInfoMapper.Map: no source database");
  // The dictionary's record goes into a new object owned by the caller, which MapTableInfo then
  // rewrites in place.
  auto info = std::make_unique<TTableInfo>(dictionary->GetTableInfo(sourceSchema, sourceTable));
  MapTableInfo(*info, sourceKind, destKind, destSchema, destTable);
  return info;
}

void TTableInfoMapper::MapTableInfo(TTableInfo& info, const std::string& sourceKind,
                                    const std::string& destKind, const std::string& destSchema,
                                    const std::string& destTable) {
  // Must run first, because every later step reads the cached kind keys.
  SetKinds(sourceKind, destKind);
  info.SchemaName = destSchema;
  info.TableName = destTable;
  // Defaults are converted before the type mapping, so the SQLite boolean rule still sees the
  // source type text "boolean".
  ConvertDefaultValuesBySourceDBType(info);
  typeMap_.SetSourceDBType(sourceKind);
  typeMap_.SetDestDBType(destKind);
  info.FieldTypes = typeMap_.MapFieldTypes(info.FieldTypes, info.FieldNames);
  // Applied only on a change of kind: an auto-increment column whose mapped type is exactly
  // numeric(18,0) becomes bigint.
  if (KindsDiffer()) AdjustTypesByDest(info);
  // Oracle and SQLite have no destination rules of their own; what remains is
  // dropping NULL defaults, which a copy between equal kinds needs as much.
  ConvertDefaultValuesByDestDBType(info);
  // Runs for equal kinds too, so auto-increment columns are marked as keys in a copy as well.
  AdjustIndexesByDest(info);
}

void TTableInfoMapper::ConvertDefaultValuesBySourceDBType(TTableInfo& info) const {
  for (size_t i = info.DefaultValues.Count(); i-- > 0;) {
    std::string name = info.DefaultValues.Name(i);
    std::string old = info.DefaultValues.ValueFromIndex(i);
    std::string value = SimplifyDefaultValue(old);
    // For a SQLite source going to another kind, a boolean default becomes 1 when its original
    // text holds a 't' in any case, and 0 otherwise: 'true' gives 1, 'no' gives 0.
    if (KindsDiffer() && sourceKindKey_ == "sqlite" &&
        SameText(info.FieldTypes.Value(name), "boolean")) {
      value = LowerCase(old).find('t') != std::string::npos ? "1" : "0";
    }
    // Only changed values are written back, each under its column name.
    if (value != old) {
      TLog::Global().Debug("TTableInfoMapper.ConvertDefaultValuesBySourceDBType: " + old +
                           " => " + value);
      info.DefaultValues.SetValue(name, value);
    }
  }
}

void TTableInfoMapper::AdjustTypesByDest(TTableInfo& info) const {
  for (const std::string& name : info.FieldNames) {
    if (info.FieldTypes.Value(name) == "numeric(18,0)" && info.AutoIncrements.Flag(name)) {
      info.FieldTypes.SetValue(name, "bigint");
    }
  }
}

void TTableInfoMapper::ConvertDefaultValuesByDestDBType(TTableInfo& info) const {
  // Counting down keeps the positions of the entries not yet visited valid after Delete(i).
  for (size_t i = info.DefaultValues.Count(); i-- > 0;) {
    std::string old = info.DefaultValues.ValueFromIndex(i);
    // A NULL default is no default at all, whatever the column's type.
    if (LowerCase(Trim(old)) == "null") {
      TLog::Global().Debug("TTableInfoMapper.ConvertDefaultValuesByDestDBType: " + old + " => ");
      info.DefaultValues.Delete(i);
    }
  }
}

void TTableInfoMapper::AdjustIndexesByDest(TTableInfo& info) const {
  // Only an Oracle destination loses indexes; other kinds keep indexes on large-object columns.
  if (destKindKey_ == "oracle") {
    // Oracle cannot index large-object columns.
    for (size_t i = info.IndexColumns.Count(); i-- > 0;) {
      std::string index = info.IndexColumns.Name(i);
      std::string column = info.IndexColumns.ValueFromIndex(i);
      // A multi-column index is kept whatever its column types, since only a single column name
      // can be looked up in FieldTypes.
      if (column.find(',') != std::string::npos) continue;
      // Uses the mapped type, so a SQLite varchar(300) that became clob counts.
      std::string type = LowerCase(Trim(info.FieldTypes.Value(column)));
      if (type == "blob" || type == "clob" || type == "nclob") {
        info.IndexColumns.Delete(i);
        info.IndexKinds.SetValue(index, "");
        // The column's key flag text becomes "false" as well as its index going.
        info.PrimaryKeys.SetValue(column, "false");
      }
    }
  }
  for (const std::string& name : info.FieldNames) {
    // Auto-increment columns are always made key columns with flag text "-1", which the mapper
    // test reads as a set flag.
    if (info.AutoIncrements.Flag(name)) info.PrimaryKeys.SetValue(name, "-1");
  }
}

}  // namespace corvane
