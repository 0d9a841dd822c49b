// TQuery: one SQL statement on a connection. It runs statements that return
// rows (Open, then a forward-only walk with Eof/Next and typed value access)
// and statements that change data (Execute with bound parameters and the
// affected row count). The writer's hot path prepares once, binds by index and
// executes per row; the reader's reads values by index without allocating.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/StringList.h"
#include "db/access/Param.h"
#include "db/access/Provider.h"
#include "db/access/Value.h"

namespace corvane {

class TConnection;

class TQuery {
 public:
  TQuery() = default;
  explicit TQuery(TConnection& connection);
  ~TQuery();
  TQuery(const TQuery&) = delete;
  TQuery& operator=(const TQuery&) = delete;

  // Closes and unprepares first.
  void SetConnection(TConnection* connection);
  TConnection* Connection() const { return connection_; }

  // Setting the text closes and unprepares the query and rebuilds Params
  // (values of parameter names that stay are kept).
  void SetSql(std::string sql);
  const std::string& Sql() const { return sql_; }

  TParams& Params() { return params_; }
  TParam& Param(int i) { return params_[i]; }
  TParam& ParamByName(std::string_view name) { return params_.ByName(name); }

  // Compiles the statement once; Open and Execute compile on first use too.
  void Prepare();
  // Releases the compiled statement (closing the rows first).
  void Unprepare();
  bool Prepared() const { return stmt_ != nullptr; }

  // Runs the statement. True when it returned a row set: the query is then
  // Active and stands on the first row (Eof when there is none). A statement
  // without rows leaves the query inactive with RowsAffected set.
  bool Open();
  // Runs the statement and discards any rows; RowsAffected afterwards.
  void Execute();
  // Ends the row set; the statement stays prepared.
  void Close();
  bool Active() const { return active_; }
  int64_t RowsAffected() const { return rows_affected_; }

  // Rows a network provider fetches per round trip (default 50, at least 1).
  int FetchSize() const { return fetch_size_; }
  void SetFetchSize(int rows) { fetch_size_ = rows < 1 ? 1 : rows; }
  // Provider-specific query options, name=value (kept for callers that set
  // them; "FetchAll" has no effect: rows always come as they are read).
  TStringList& SpecificOptions() { return options_; }

  // The rows, forward only.
  bool Eof() const { return !active_ || eof_; }
  void Next();
  // 1-based number of the current row (0 before the first).
  int64_t RecNo() const { return rec_no_; }
  // Number of rows the open statement yields: the rows received when all of
  // them already arrived, else found by a count statement over it with the
  // same parameter values; the rows already read are not disturbed.
  // EDatabaseError when the count statement fails.
  int64_t RecordCount();

  // Result columns (valid while Active).
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const TFieldDef& Field(int i) const { return fields_[i]; }
  const std::vector<TFieldDef>& Fields() const { return fields_; }
  // Index of a result column, without regard to case; -1 when absent.
  int FieldIndex(std::string_view name) const;
  // EDatabaseError "Field '<name>' not found" when absent.
  int FieldByName(std::string_view name) const;

  // Values of the current row. A NULL is IsNull() and reads as "" / 0; an
  // empty text is not NULL. Text views stay valid until the next row.
  bool IsNull(int i) const { return row_[i].IsNull(); }
  TValueKind Kind(int i) const { return row_[i].Kind(); }
  const TCell& Value(int i) const { return row_[i]; }
  std::string_view Text(int i) const;    // text form (see TCell::ToText)
  std::string AsString(int i) const { return std::string(Text(i)); }
  std::string_view Bytes(int i) const { return Text(i); }
  int64_t AsInt64(int i) const { return row_[i].ToInt64(); }
  double AsDouble(int i) const { return row_[i].ToDouble(); }
  bool AsBoolean(int i) const { return row_[i].ToBoolean(); }
  TDateTimeValue AsDateTime(int i) const { return row_[i].ToDateTime(); }

 private:
  friend class TConnection;
  void ConnectionGone() noexcept;  // the connection disconnects or dies
  void EnsurePrepared();
  TConnection& RequireConnection();
  void FetchRow();

  TConnection* connection_ = nullptr;
  std::string sql_;
  TSqlParamLayout layout_;
  TParams params_;
  std::unique_ptr<IStatementImpl> stmt_;
  std::vector<TFieldDef> fields_;
  std::vector<TCell> row_;
  mutable std::vector<std::string> scratch_;
  TStringList options_;
  int fetch_size_ = 50;
  int64_t rows_affected_ = 0;
  int64_t rec_no_ = 0;
  bool active_ = false;
  bool eof_ = true;
};

}  // namespace corvane
