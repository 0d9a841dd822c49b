// TDBTableStruct: a table structure bound to a database through its object
// factory. It reads the table's column types from the dictionary and its
// result columns from a query that fetches no row.
#pragma once

#include <string>

#include "dataflow/TableStruct.h"

namespace corvane {

class TDBObjectFactory;

class TDBTableStruct : public TTableStruct {
 public:
  TDBObjectFactory* ObjectFactory() const { return object_factory_; }
  // Stores the factory (not owned) and takes its database kind.
  void SetObjectFactory(TDBObjectFactory* factory);

  // FieldDBTypes from the dictionary, then the names and field data types of
  // SchemaName.TableName's columns.
  void FillStruct();
  // The names and field data types of a query's result columns.
  void FillStructBySql(const std::string& sql) { FetchFieldNamesAndTypes(sql); }

 private:
  void FetchFieldNamesAndTypes(const std::string& sql);
  TDBObjectFactory& Factory() const;

  TDBObjectFactory* object_factory_ = nullptr;
};

}  // namespace corvane
