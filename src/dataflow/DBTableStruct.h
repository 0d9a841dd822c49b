// TDBTableStruct: a table structure bound to a database through its object
// factory. It reads the table's column types from the dictionary and its
// result columns from a query that fetches no row.
#pragma once

#include <string>
#include <vector>

#include "dataflow/TableStruct.h"
#include "db/access/Provider.h"

namespace corvane {

class TDBObjectFactory;

class TDBTableStruct : public TTableStruct {
 public:
  TDBObjectFactory* ObjectFactory() const { return object_factory_; }
  // Stores the factory (not owned) and takes its database kind.
  void SetObjectFactory(TDBObjectFactory* factory);

  // FieldDBTypes from the dictionary, then the names and field data types of
  // SchemaName.TableName's columns: those of `columns` when given (the result
  // columns of a select of every column of the table), else read with a query.
  void FillStruct(const std::vector<TFieldDef>* columns = nullptr);
  // The names and field data types of a query's result columns.
  void FillStructBySql(const std::string& sql) { FetchFieldNamesAndTypes(sql); }

 private:
  void FetchFieldNamesAndTypes(const std::string& sql);
  void TakeFieldNamesAndTypes(const std::vector<TFieldDef>& columns);
  TDBObjectFactory& Factory() const;

  TDBObjectFactory* object_factory_ = nullptr;
};

}  // namespace corvane
