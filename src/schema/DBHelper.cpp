// Dialect defaults shared by every database kind.
#include "schema/DBHelper.h"

#include "app/Errors.h"
#include "app/StrUtil.h"

namespace corvane {

// Every name-building method here (QualifiedName, QuoteNameList, the upsert parts, the column
// expressions) calls this virtual, so an override changes them all.
std::string TDBHelper::QuoteName(const std::string& name) const { return name; }

// Doubling each quote means "it's" becomes "it''s", which reads back as it's inside a '...'
// literal.
std::string TDBHelper::EscapeString(const std::string& text) const {
  return ReplaceAll(text, "'", "''");
}

// Both parameter forms ignore the column's database type, so "p1" always becomes ":p1".
std::string TDBHelper::ValueParam(const std::string& paramName, const std::string&) const {
  return ":" + paramName;
}

std::string TDBHelper::LobValueParam(const std::string& paramName, const std::string&) const {
  return ":" + paramName;
}

// Raises only when the dialect reports it needs a conversion but has not overridden this method.
// Otherwise "" means no function is wrapped around date texts.
std::string TDBHelper::GetStringToDateFunction(TFieldType) const {
  if (NeedsStringToDateFunction()) {
    throw ECorvaneError("Class: " + ClassName() + " Should implement GetStringToDateFunction");
  }
  return "";
}

// The base returns the statement unchanged and ignores the row count.
std::string TDBHelper::LimitRows(const std::string& selectSql, int) const { return selectSql; }

std::string TDBHelper::DateColumnExpression(const std::string& column, const std::string&) const {
  return QuoteName(column);
}

std::string TDBHelper::NumberColumnExpression(const std::string& column, const std::string&) const {
  return QuoteName(column);
}

// Trimming before the blank test makes a schema of only spaces count as none. For example, ("   ",
// "EMP") gives just the quoted table.
std::string TDBHelper::QualifiedName(const std::string& schema, const std::string& table) const {
  std::string t = QuoteName(Trim(table));
  std::string s = Trim(schema);
  if (s.empty()) return t;
  return QuoteName(s) + "." + t;
}

std::string TDBHelper::QuoteNameList(const std::vector<std::string>& names) const {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ",";
    out += QuoteName(names[i]);
  }
  return out;
}

std::string TDBHelper::QuoteNameList(const TStringList& names) const {
  return QuoteNameList(names.Lines());
}

// Counts are checked before anything is built. Example: fields ID, NAME, CITY with values :p0,
// :p1, :p2 and keyIndex 0 give columns ID,NAME,CITY, values :p0,:p1,:p2 and sets
// NAME=:p1,CITY=:p2, each name passed through QuoteName.
TDBHelper::TUpsertParts TDBHelper::BuildUpsertParts(const std::vector<std::string>& values,
                                                    const std::vector<std::string>& fieldNames,
                                                    int keyIndex) const {
  if (values.size() != fieldNames.size()) {
    throw EConfigError("The upsert statement needs one value expression per field (" +
                       std::to_string(fieldNames.size()) + " fields, " +
                       std::to_string(values.size()) + " values).");
  }
  TUpsertParts parts;
  for (size_t i = 0; i < fieldNames.size(); ++i) {
    std::string q = QuoteName(fieldNames[i]);
    if (i > 0) {
      parts.columns += ",";
      parts.values += ",";
    }
    parts.columns += q;
    parts.values += values[i];
    if (static_cast<int>(i) != keyIndex) {
      // The separator is added only once sets holds an entry, so skipping the key at index 0
      // leaves no leading comma. With the key as the only field, sets stays empty.
      if (!parts.sets.empty()) parts.sets += ",";
      parts.sets += q + "=" + values[i];
    }
  }
  return parts;
}

}  // namespace corvane
