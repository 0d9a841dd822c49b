// Type tables and the conversion rules between Oracle and SQLite.
#include "schema/DBFieldTypeMap.h"

#include <algorithm>
#include <cstring>

#include "app/Log.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "schema/DBHelper.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

namespace {

using TTypeTable = TDBFieldTypeMap::TTypeTable;

// Oracle base type -> common type. LONG holds text and LONG RAW bytes.
const TTypeTable kOracleSource = {
    {"binary_double", "double"}, {"binary_float", "float"}, {"long", "clob"},
    {"long raw", "blob"},        {"blob", "blob"},          {"clob", "clob"},
    {"nclob", "nclob"},          {"char", "char"},          {"nchar", "nchar"},
    {"varchar2", "varchar"},     {"nvarchar2", "nvarchar"}, {"date", "datetime"},
    {"timestamp", "timestamp"},  {"number", "decimal"},     {"raw", "raw"},
};

// SQLite declared type -> common type. "float " and "decimal " end with a
// blank, so a trimmed type name never matches them: those two go the "other"
// way, as they always have.
const TTypeTable kSqliteSource = {
    {"integer", "bigint"}, {"int", "bigint"},         {"tinyint", "int"},   {"numeric", "numeric"},
    {"real", "real"},      {"float ", "float"},       {"decimal ", "decimal"},
    {"nvarchar", "nvarchar"}, {"nchar", "nchar"},     {"varchar", "varchar"}, {"char", "char"},
    {"date", "date"},      {"datetime", "datetime"},  {"text", "clob"},     {"ntext", "nclob"},
    {"clob", "clob"},      {"blob", "blob"},          {"boolean", "bit"},   {"bit", "bit"},
};

// Common type -> destination type text.
const TTypeTable kSqliteDest = {
    {"char", "char"},         {"nchar", "nchar"},       {"varchar", "varchar"},
    {"nvarchar", "nvarchar"}, {"blob", "blob"},         {"clob", "clob"},
    {"nclob", "ntext"},       {"raw", "bit varying"},   {"bigint", "integer"},
    {"int", "integer"},       {"bit", "boolean"},       {"xml", "xml"},
    {"date", "date"},         {"time", "datetime"},     {"datetime", "datetime"},
    {"timestamp", "datetime"}, {"real", "real"},        {"double", "real"},
    {"decimal", "numeric"},   {"float", "real"},        {"numeric", "numeric"},
    {"money", "numeric"},     {"other", "varchar"},
};

const TTypeTable kOracleDest = {
    {"char", "char"},         {"nchar", "nchar"},       {"varchar", "varchar2"},
    {"nvarchar", "nvarchar2"}, {"blob", "blob"},        {"clob", "clob"},
    {"nclob", "nclob"},       {"raw", "raw"},           {"bigint", "number"},
    {"int", "number"},        {"bit", "number(1)"},     {"xml", "nclob"},
    {"date", "date"},         {"time", "date"},         {"datetime", "date"},
    {"timestamp", "timestamp"}, {"real", "number"},     {"double", "number"},
    {"decimal", "number"},    {"float", "number"},      {"numeric", "number"},
    {"money", "number"},      {"other", "varchar2"},
};

std::string KindKey(const std::string& kind) { return LowerCase(NormalizeDBType(kind)); }

const TTypeTable* SourceTableOf(const std::string& kindKey) {
  if (kindKey == "oracle") return &kOracleSource;
  if (kindKey == "sqlite") return &kSqliteSource;
  return nullptr;
}

const TTypeTable* DestTableOf(const std::string& kindKey) {
  if (kindKey == "oracle") return &kOracleDest;
  if (kindKey == "sqlite") return &kSqliteDest;
  return nullptr;
}

// The integer between the first "(" and the next ")"; false when there is
// none or the text there is not an integer.
bool SizeInParens(std::string_view text, long long* size) {
  size_t open = text.find('(');
  if (open == std::string_view::npos) return false;
  size_t close = text.find(')', open + 1);
  if (close == std::string_view::npos) return false;
  return TryStrToInt64(text.substr(open + 1, close - open - 1), size);
}

// The size list a type text starts with: "(10)", "(10,2)", "(*,0)", "(,)",
// "(5,-2)", "(20 char)", "(20 byte)"; "" when it starts with anything else.
// What follows the list is dropped.
std::string SizeListSuffix(std::string_view suffix) {
  std::string s = Trim(suffix);
  size_t close = s.find(')');
  if (s.empty() || s.front() != '(' || close == std::string::npos) return "";
  s.resize(close + 1);
  std::string inner = LowerCase(std::string_view(s).substr(1, s.size() - 2));
  for (const char* unit : {" char", " byte"}) {
    size_t n = std::strlen(unit);
    if (inner.size() > n && inner.compare(inner.size() - n, n, unit) == 0) {
      inner.resize(inner.size() - n);
    }
  }
  for (char c : inner) {
    if (!((c >= '0' && c <= '9') || c == ',' || c == ' ' || c == '*' || c == '-')) return "";
  }
  return s;
}

// "(n)" with nothing but digits (and blanks) inside; the normalized text or "".
std::string PlainSizeSuffix(std::string_view suffix) {
  std::string s = Trim(suffix);
  if (s.size() < 3 || s.front() != '(' || s.back() != ')') return "";
  std::string inner = Trim(std::string_view(s).substr(1, s.size() - 2));
  if (inner.empty()) return "";
  for (char c : inner) {
    if (c < '0' || c > '9') return "";
  }
  return "(" + inner + ")";
}

}  // namespace

TDBFieldTypeMap::TDBFieldTypeMap() = default;
TDBFieldTypeMap::~TDBFieldTypeMap() = default;

const std::string* TDBFieldTypeMap::Find(const TTypeTable* table, std::string_view name) {
  if (!table) return nullptr;
  for (const auto& [key, value] : *table) {
    if (SameText(key, name)) return &value;
  }
  return nullptr;
}

void TDBFieldTypeMap::SetSourceDBType(const std::string& kind) {
  sourceDBType_ = kind;
  sourceKind_ = KindKey(kind);
  if (const TTypeTable* table = SourceTableOf(sourceKind_)) sourceTable_ = table;
}

void TDBFieldTypeMap::SetDestDBType(const std::string& kind) {
  destDBType_ = kind;
  destKind_ = KindKey(kind);
  if (const TTypeTable* table = DestTableOf(destKind_)) destTable_ = table;
  destHelper_ = TDBObjectFactory::CreateDBHelper(kind);
}

std::string TDBFieldTypeMap::BaseTypeName(std::string_view typeText) {
  std::string base = LowerCase(Trim(typeText));
  if (base.find('(') != std::string::npos && base.find("(max)") == std::string::npos) {
    base = Trim(std::string_view(base).substr(0, base.find('(')));
  }
  return base;
}

std::string TDBFieldTypeMap::ConvertType(const std::string& typeText) const {
  if (!sourceTable_ || !destTable_) return "";
  std::string text = Trim(typeText);
  std::string lowerText = LowerCase(text);
  std::string base = BaseTypeName(text);

  std::string suffix;
  if (!base.empty()) {
    size_t at = lowerText.find(base);
    if (at != std::string::npos) suffix = text.substr(at + base.size());
  }

  std::string common;
  const std::string* sourceValue = Find(sourceTable_, base);
  // Only a size list may follow a known type into CREATE TABLE; anything
  // else after it ("clob(1) check(0)") is dropped, never written raw.
  if (sourceValue) suffix = SizeListSuffix(suffix);
  if (!sourceValue) {
    // Only a plain size survives the detour through "other": a type such as
    // "interval day(2) to second(6)" must not leave " to second(6)" behind.
    common = "other";
    suffix = PlainSizeSuffix(suffix);
  } else if (sourceKind_ == "oracle") {
    if (base == "number" && (suffix.find(",0") != std::string::npos || suffix == "(,)")) {
      common = "bigint";
      suffix.clear();
    } else if (base == "timestamp") {
      common = "timestamp";
      suffix.clear();
    } else {
      common = *sourceValue;
    }
  } else if (sourceKind_ == "sqlite") {
    if (lowerText.find("varchar") == std::string::npos) {
      common = *sourceValue;
    } else {
      long long size = 0;
      if (!SizeInParens(suffix, &size)) size = 0;
      if (size >= 256) {
        common = "clob";
        suffix.clear();
      }
      // A shorter varchar goes the "other" way and keeps its size.
    }
  } else {
    common = *sourceValue;
  }

  const std::string* destValue = common.empty() ? nullptr : Find(destTable_, common);
  if (!destValue || destValue->empty()) destValue = Find(destTable_, "other");
  std::string result = destValue ? *destValue : std::string();

  if (suffix == "(,)") suffix.clear();
  if (suffix == "(0)") suffix = "(255)";
  result = ApplySizeRules(Trim(result) + suffix);

  TLog::Global().Info("TDBFieldTypeMap.ConvertType: " + sourceDBType_ + " " + typeText + " => " +
                      destDBType_ + " " + result);
  return result;
}

std::string TDBFieldTypeMap::ApplySizeRules(const std::string& typeText) const {
  static const char* const kSizedTypes[] = {"varchar", "varchar2", "nvarchar", "nvarchar2",
                                            "char",    "nchar"};
  for (const char* name : kSizedTypes) {
    if (SameText(typeText, name)) return typeText + "(255)";
  }
  std::string t = typeText;
  std::string lower = LowerCase(t);
  size_t open = t.find('(');
  size_t close = open == std::string::npos ? std::string::npos : t.find(')', open + 1);
  if (lower.find("varchar") == std::string::npos || close == std::string::npos) return t;

  std::string inner = t.substr(open + 1, close - open - 1);
  long long size = 0;
  bool isInteger = TryStrToInt64(inner, &size);
  if (!isInteger && !SameText(Trim(inner), "max")) return t.substr(0, open) + "(255)";
  if (destKind_ == "oracle" && isInteger && size > 2000) {
    return lower.find("nvarchar2") != std::string::npos ? "nclob" : "clob";
  }
  return t;
}

namespace {

// Where line i of a "name=type" list splits: after the longest of the known
// names that the line starts with followed by "=", else at the first "=".
size_t NameLength(const TStringList& list, size_t i, const TStringList& names) {
  const std::string& line = list[i];
  size_t best = std::string::npos;
  for (const std::string& name : names.Lines()) {
    if (name.size() < line.size() && line[name.size()] == '=' &&
        SameText(std::string_view(line).substr(0, name.size()), name) &&
        (best == std::string::npos || name.size() > best)) {
      best = name.size();
    }
  }
  return best != std::string::npos ? best : std::min(line.find('='), line.size());
}

}  // namespace

TStringList TDBFieldTypeMap::MapFieldTypes(const TStringList& fieldTypes,
                                           const TStringList& fieldNames) const {
  TStringList result;
  if (sourceKind_ != destKind_) {
    for (size_t i = 0; i < fieldTypes.Count(); ++i) {
      const std::string& line = fieldTypes[i];
      size_t n = NameLength(fieldTypes, i, fieldNames);
      std::string type = n < line.size() ? line.substr(n + 1) : std::string();
      result.Add(line.substr(0, n) + "=" + ConvertType(type));
    }
    if (destHelper_) destHelper_->AdjustFieldTypes(result);
  } else {
    result = fieldTypes;
    AdjustSameKindTypes(result, fieldNames);
  }
  return result;
}

void TDBFieldTypeMap::AdjustSameKindTypes(TStringList& fieldTypes,
                                          const TStringList& fieldNames) const {
  if (destKind_ != "oracle") return;
  for (size_t i = 0; i < fieldTypes.Count(); ++i) {
    size_t n = NameLength(fieldTypes, i, fieldNames);
    std::string& line = fieldTypes[i];
    if (line.compare(std::min(n + 1, line.size()), std::string::npos, "number(,)") == 0) {
      line = line.substr(0, n) + "=number";
    }
  }
}

}  // namespace corvane
