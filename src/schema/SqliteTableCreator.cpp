// SQLite DDL specifics.
#include "schema/SqliteTableCreator.h"

#include "app/StrUtil.h"
#include "schema/DBFieldTypeMap.h"
#include "schema/SqliteDBHelper.h"

namespace corvane {

// Initialize runs in the constructor, so the type and lob lists below are filled before any table
// is created.
TSqliteTableCreator::TSqliteTableCreator() { Initialize(); }

std::unique_ptr<TDBHelper> TSqliteTableCreator::CreateDBHelper() const {
  return std::make_unique<TSqliteDBHelper>();
}

std::string TSqliteTableCreator::GetDefaultClause() const {
  const TFieldInfo& field = FieldInfo();
  // A function of the moment becomes SQLite's own keyword; as a quoted text
  // every new row would get the word itself.
  std::string moment = MomentFunctionName(field.DefaultValue);
  // A non-empty name means the default is a function of the moment; other defaults become a quoted
  // literal.
  if (!moment.empty()) {
    std::string base = TDBFieldTypeMap::BaseTypeName(field.FieldType);
    bool hasTime = base.find("time") != std::string::npos;
    if (moment == "current_time") return " DEFAULT CURRENT_TIME ";
    // current_date on a DATETIME column becomes CURRENT_TIMESTAMP because its base type contains
    // "time"; on DATE it stays CURRENT_DATE.
    if (moment == "current_date") return hasTime ? " DEFAULT CURRENT_TIMESTAMP " : " DEFAULT CURRENT_DATE ";
    // Any other moment name gives CURRENT_DATE on a DATE column and CURRENT_TIMESTAMP on every
    // other type.
    return base == "date" ? " DEFAULT CURRENT_DATE " : " DEFAULT CURRENT_TIMESTAMP ";
  }
  return " DEFAULT " + QuotedDefault() + " ";
}

void TSqliteTableCreator::InitDataTypes() {
  for (const char* type : {"NVARCHAR(255)", "VARCHAR(255)", "NCHAR(255)", "CHAR(255)", "DATE",
                           "DATETIME", "NUMERIC", "INTEGER", "BOOLEAN", "REAL", "TEXT", "NTEXT",
                           "BLOB", "CLOB"}) {
    dataTypes_.Add(type);
  }
  // NVARCHAR(255) is itself one of the listed types.
  defaultType_ = "NVARCHAR(255)";
}

void TSqliteTableCreator::InitLobTypes() {
  // TEXT and NTEXT count as lob types alongside BLOB and CLOB.
  for (const char* type : {"BLOB", "CLOB", "TEXT", "NTEXT"}) lobTypes_.Add(type);
}

}  // namespace corvane
