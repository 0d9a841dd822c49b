// Oracle DDL specifics.
#include "schema/OracleTableCreator.h"

#include "app/StrUtil.h"
#include "app/TextRules.h"
#include "schema/OracleDBHelper.h"

namespace corvane {

// Initialize runs in the constructor, so the type and lob lists below are filled before any table
// is created.
TOracleTableCreator::TOracleTableCreator() { Initialize(); }

// Names are folded to upper case, so a mapped table is created as IMPORTED and is found in
// Oracle's catalogue under that spelling.
std::string TOracleTableCreator::NormalizeNameCase(const std::string& name) const {
  return UpperCase(name);
}

std::unique_ptr<TDBHelper> TOracleTableCreator::CreateDBHelper() const {
  return std::make_unique<TOracleDBHelper>();
}

std::string TOracleTableCreator::GetDefaultClause() const {
  const TFieldInfo& field = FieldInfo();
  // SameText also matches "DATE". ContainsText catches all three timestamp types in the list,
  // including the time zone ones.
  if (SameText(field.FieldType, "date")) return " DEFAULT sysdate ";
  if (ContainsText(field.FieldType, "timestamp")) return " DEFAULT CURRENT_TIMESTAMP ";
  // number(1) carries booleans. The source's "boolean default 'true'" becomes DEFAULT 1, and
  // "TRUE" works too because the value is lower-cased first; any non-numeric text falls through to
  // a quoted literal.
  if (SameText(field.FieldType, "number(1)")) {
    std::string value = LowerCase(field.DefaultValue);
    if (value == "false") return " DEFAULT 0 ";
    if (value == "true") return " DEFAULT 1 ";
    if (IsNumberText(field.DefaultValue)) return " DEFAULT " + field.DefaultValue + " ";
  }
  return " DEFAULT " + QuotedDefault() + " ";
}

void TOracleTableCreator::InitDataTypes() {
  for (const char* type :
       {"binary_double", "binary_float", "blob", "clob", "char(255)", "date", "long", "long raw",
        "nclob", "number", "nvarchar2(255)", "raw(2000)", "timestamp",
        "timestamp with local time zone", "timestamp with time zone", "varchar2(255)"}) {
    dataTypes_.Add(type);
  }
  // nvarchar2(255) is itself one of the listed types.
  defaultType_ = "nvarchar2(255)";
}

void TOracleTableCreator::InitLobTypes() {
  // Each lob type also appears in the data type list above.
  for (const char* type : {"blob", "clob", "long", "long raw", "nclob"}) lobTypes_.Add(type);
}

}  // namespace corvane
