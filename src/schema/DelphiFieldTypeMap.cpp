// Field data type -> destination type text, per destination kind.
#include "schema/DelphiFieldTypeMap.h"

#include "app/Config.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"

namespace corvane {

namespace {

using TTypeTable = TDelphiFieldTypeMap::TTypeTable;

// Wide strings get "nvarchar(255)": a declared type without CHAR, CLOB or TEXT
// in it would give the column numeric affinity in SQLite, and texts such as
// "007" or "1e3" would then be stored as numbers.
const TTypeTable kSqliteTypes = {
    {"integer", "integer"},     {"largeint", "bigint"},    {"bytes", "string"},
    {"boolean", "boolean"},     {"string", "varchar(255)"}, {"datetime", "datetime"},
    {"date", "date"},           {"time", "time"},          {"float", "double"},
    {"blob", "blob"},           {"widestring", "nvarchar(255)"}, {"memo", "text"},
    {"unknown", "varchar(255)"}, {"timestamp", "timestamp"},
};

const TTypeTable kOracleTypes = {
    {"integer", "number"},        {"largeint", "number"},         {"bytes", "blob"},
    {"boolean", "number(1)"},     {"string", "varchar2(255)"},    {"datetime", "date"},
    {"date", "date"},             {"time", "date"},               {"float", "number"},
    {"blob", "blob"},             {"widestring", "nvarchar2(255)"}, {"memo", "clob"},
    {"unknown", "varchar2(255)"}, {"timestamp", "timestamp"},
};

const std::string* Find(const TTypeTable& table, const std::string& key) {
  for (const auto& [name, value] : table) {
    if (name == key) return &value;
  }
  return nullptr;
}

}  // namespace

void TDelphiFieldTypeMap::SetDBType(const std::string& kind) {
  dbType_ = kind;
  std::string key = LowerCase(NormalizeDBType(kind));
  if (key == "sqlite") {
    table_ = &kSqliteTypes;
  } else if (key == "oracle") {
    table_ = &kOracleTypes;
  } else {
    table_ = nullptr;
  }
}

std::string TDelphiFieldTypeMap::MapDelphiType(const std::string& fieldTypeName) const {
  if (!table_) return "";
  std::string key = ReplaceAll(LowerCase(fieldTypeName), "ft", "");
  if (key == "string" && !AppConfig().DefaultFieldType.empty()) return AppConfig().DefaultFieldType;
  if (const std::string* value = Find(*table_, key)) return *value;
  const std::string* unknown = Find(*table_, "unknown");
  return unknown ? *unknown : std::string();
}

std::string TDelphiFieldTypeMap::MapDelphiType(TFieldType fieldType) const {
  return MapDelphiType(std::string(FieldTypeName(fieldType)));
}

}  // namespace corvane
