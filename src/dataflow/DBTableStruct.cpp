// TDBTableStruct.
#include "dataflow/DBTableStruct.h"

#include "app/Errors.h"
#include "app/Log.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

void TDBTableStruct::SetObjectFactory(TDBObjectFactory* factory) {
  object_factory_ = factory;
  if (factory != nullptr) SetDBType(factory->GetDBType());
}

TDBObjectFactory& TDBTableStruct::Factory() const {
  if (object_factory_ == nullptr) {
    throw ECorvaneError("TDBTableStruct: no database object factory");
  }
  return *object_factory_;
}

void TDBTableStruct::FillStruct(const std::vector<TFieldDef>* columns) {
  TLogger& log = TLog::Global();
  log.Info("TDBTableStruct.FillStruct, DBType: " + DBType());
  TDBDictionary& dictionary = Factory().GetDictionary();
  FieldDBTypes = dictionary.GetDBFieldTypes(SchemaName, TableName);
  log.Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + SchemaName + "." + TableName);
  if (columns && !columns->empty()) {
    TakeFieldNamesAndTypes(*columns);
    log.Info("TDBTableStruct.FillStruct, field names and types of the sample read");
    return;
  }
  std::string sql = dictionary.GetSelectSql(SchemaName, TableName) + " where 1=0";
  FetchFieldNamesAndTypes(sql);
  log.Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& sql) {
  TQuery query(Factory().GetConnection());
  query.SetFetchSize(1);
  query.SetSql(sql);
  query.Open();
  TakeFieldNamesAndTypes(query.Fields());
}

void TDBTableStruct::TakeFieldNamesAndTypes(const std::vector<TFieldDef>& columns) {
  AllFieldNames.Clear();
  SelectedFields.Clear();
  FieldDataTypes.Clear();
  for (const TFieldDef& field : columns) {
    AllFieldNames.Add(field.Name);
    SelectedFields.Add(field.Name);
    FieldDataTypes.Set(field.Name, field.DataType);
  }
}

}  // namespace corvane
