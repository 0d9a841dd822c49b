// Which query results the data grids may edit, and how an edited row goes
// back to its table. A result is editable when it shows one table's rows as
// they are stored: "select <columns or *> from <table> [alias] [where ...]
// [order by ...]". Its rows then carry their identity (SQLite's rowid,
// Oracle's ROWID), fetched as one more column after the shown ones, and every
// write names its row by that identity. Values always travel as bound
// parameters; the statement text holds only names taken from the select.
//
// A post is one statement on the connection as it stands, like a statement
// typed into the SQL window: SQLite keeps it at once, Oracle keeps it in the
// session's open transaction until the user commits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/access/Provider.h"

namespace corvane {

class TConnection;
class TParam;
class TQuery;

enum class TRowIdDialect { Sqlite, Oracle };

// The dialect of a database kind ("Oracle", "Sqlite"; case ignored).
TRowIdDialect RowIdDialectOf(std::string_view dbType);

class TGridEditRules;

// The rules for editing the rows of `select`; when they allow editing,
// `query` is opened on the select with the rows' identity. When the database
// cannot give the identity, returns null with `readOnlyReason` saying why.
// Whenever `query` is left closed, the caller opens `select` as it is.
std::unique_ptr<TGridEditRules> OpenWithRowIdentity(TQuery& query, const std::string& select,
                                                    std::string_view dbType, std::string& readOnlyReason);

// One cell of a grid row: nullopt is NULL.
using TGridValue = std::optional<std::string>;

class TGridEditRules {
 public:
  TGridEditRules(std::string_view select, TRowIdDialect dialect);

  // Whether the statement can be edited at all; Reason says why not.
  bool Editable() const { return reason_.empty(); }
  const std::string& Reason() const { return reason_; }
  TRowIdDialect Dialect() const { return dialect_; }
  // The table as the select names it (schema included when given).
  const std::string& Table() const { return table_; }
  // The select with the row identity as its last column ("" when not
  // editable).
  const std::string& KeyedSelect() const { return keyedSelect_; }

  // Ties the opened keyed select's columns (the identity last) to the
  // table's columns. A result that does not fit the select list (no identity
  // column, or a "*" that cannot be told apart) stops being editable.
  void BindResult(const std::vector<TFieldDef>& fields);
  // The opened rows came without their identity (a view): not editable.
  void NoIdentity();
  // Shown columns, without the identity.
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  // Whether a shown column takes edits (binary and large binary ones do not).
  bool ColumnEditable(int column) const;

  // The statements of a post. Parameters are numbered in the order the
  // values are listed; the identity comes last.
  //   update: the changed columns
  //   insert: the columns given (none: a row of defaults)
  std::string UpdateSql(const std::vector<int>& columns) const;
  std::string InsertSql(const std::vector<int>& columns) const;
  std::string DeleteSql() const;
  // The shown columns and the identity of one row, by its identity.
  std::string RowSql() const;
  // The identity of the row the last insert on the connection added; "" when
  // the database cannot say (then the new row is read back by a refresh).
  std::string NewRowKeySql() const;

  // Binds a shown column's value: NULL (and an empty text) as NULL, dates on
  // Oracle as dates ("yyyy-mm-dd[ hh:nn:ss]"), everything else as text that
  // the database converts to the column's type. EConvertError for a date
  // that does not read.
  void BindValue(TParam& param, int column, const TGridValue& value) const;
  void BindKey(TParam& param, const std::string& key) const;

 private:
  struct TItem {
    bool Star = false;       // "*" or "q.*"
    std::string Column;      // the column as written, for an item that names one
  };
  struct TColumn {
    std::string Sql;         // the column's name for statements
    TFieldType DataType = ftUnknown;
  };
  void Parse(std::string_view select);
  std::string Quoted(const std::string& name) const;
  std::string KeyName() const;

  TRowIdDialect dialect_;
  std::string reason_;
  std::string table_;
  std::string qualifier_;   // alias, or the table as written
  std::string selectList_;  // the shown columns' list, ready to put before FROM
  std::string fromClause_;  // "FROM table [alias]"
  std::string keyedSelect_;
  std::vector<TItem> items_;
  std::vector<TColumn> columns_;
};

// The row in the grid that is being changed.
struct TGridEditRow {
  std::string Key;                   // the identity; "" for a row being inserted
  std::vector<TGridValue> Values;    // every shown column
  std::vector<bool> Changed;         // which of them the user changed
};

// Runs the statements of TGridEditRules on a connection.
class TGridRowWriter {
 public:
  TGridRowWriter(TGridEditRules& rules, TConnection& connection)
      : rules_(rules), connection_(connection) {}

  // Writes the row: an UPDATE of the changed columns, or an INSERT for a new
  // row. Returns the row's identity ("" when an inserted row's identity cannot
  // be known). Nothing is written when the statement fails: it is one
  // statement, and its error is raised (EDatabaseError, EConvertError). An
  // update that meets no row raises EDatabaseError("The row no longer exists").
  std::string Post(const TGridEditRow& row);
  // Deletes the row; EDatabaseError when it no longer exists.
  void Delete(const std::string& key);
  // The row as stored now, opened on its one row (Eof when it is gone); the
  // shown columns first, then the identity.
  std::unique_ptr<TQuery> ReadRow(const std::string& key);

 private:
  TGridEditRules& rules_;
  TConnection& connection_;
};

}  // namespace corvane
