// SQL dialect helpers: how each database kind quotes names, builds an upsert,
// limits a query to its first rows, turns date texts into dates and proves a
// connection alive. One stateless helper class per kind, created by composed
// class name (role "DBHelper"); TDBHelper supplies the defaults.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/Object.h"
#include "app/StringList.h"
#include "db/access/FieldType.h"

namespace corvane {

class TConnection;

class TDBHelper : public TObject {
 public:
  std::string ClassName() const override { return "TDBHelper"; }

  // A name made safe for SQL text. The base returns it unchanged.
  virtual std::string QuoteName(const std::string& name) const;
  // Every "'" doubled, for use inside a '...' literal.
  virtual std::string EscapeString(const std::string& text) const;
  virtual bool UseTransactions() const { return true; }
  virtual int CommitCount() const { return 1000; }
  // The statement that inserts a row or replaces the one with the same key.
  // values: one value expression per field, in field order.
  virtual std::string GetUpsertSql(const std::string& schema, const std::string& table,
                                   const std::vector<std::string>& values,
                                   const std::vector<std::string>& fieldNames,
                                   const std::string& keyField) const = 0;
  // Whether GetUpsertSql works only for a key that identifies one row (the
  // primary key or a unique index); writers then update by the key and
  // insert when no row matched.
  virtual bool UpsertNeedsUniqueKey() const { return false; }
  // The condition that a key column (quoted) holds value, as an update
  // matches rows by its key.
  virtual std::string KeyCondition(const std::string& column, const std::string& value) const {
    return column + "=" + value;
  }
  virtual std::string ValueParam(const std::string& paramName, const std::string& dbType) const;
  virtual std::string LobValueParam(const std::string& paramName, const std::string& dbType) const;
  virtual std::string CurrentTimeFunction() const { return ""; }
  virtual bool NeedsStringToDateFunction() const = 0;
  // The SQL function that turns a date text into a value of this type; the
  // base raises when the dialect needs one and does not say which.
  virtual std::string GetStringToDateFunction(TFieldType type) const;
  // A cheap statement whose success proves the connection alive; "" when the
  // connected state is proof enough.
  virtual std::string ProbeSql() const { return ""; }
  // The statement limited to its first n rows (previews).
  virtual std::string LimitRows(const std::string& selectSql, int n) const;
  virtual std::string DateColumnExpression(const std::string& column, const std::string& format) const;
  virtual std::string NumberColumnExpression(const std::string& column,
                                             const std::string& format) const;
  virtual std::string BlobTypeName() const { return "BLOB"; }
  virtual std::string ClobTypeName() const { return "CLOB"; }
  virtual bool LoaderAvailable(TConnection& connection) const { return false; }
  // Whether "select count(*)" over the statement may be used for a row total.
  virtual bool CanCountRecords(TConnection& connection, const std::string& selectSql) const {
    return true;
  }
  virtual void AdjustFieldTypes(TStringList& fieldTypes) const {}

  // QuoteName(trimmed table), prefixed by QuoteName(trimmed schema) and "."
  // when the schema is not blank.
  std::string QualifiedName(const std::string& schema, const std::string& table) const;
  // QuoteName of each entry, joined with ",".
  std::string QuoteNameList(const std::vector<std::string>& names) const;
  std::string QuoteNameList(const TStringList& names) const;

 protected:
  // The three lists of an upsert: quoted columns, values, and "q=v" for every
  // field but the one at keyIndex (-1: none). Shared by the dialects; raises
  // when values and fields do not pair up.
  struct TUpsertParts {
    std::string columns;
    std::string values;
    std::string sets;
  };
  TUpsertParts BuildUpsertParts(const std::vector<std::string>& values,
                                const std::vector<std::string>& fieldNames, int keyIndex) const;
};

}  // namespace corvane
