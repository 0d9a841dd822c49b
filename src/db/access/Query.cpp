// TQuery.
#include "db/access/Query.h"

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "db/access/Connection.h"

namespace corvane {

// Registering through SetConnection also attaches this query to the connection, so the connection
// can reach it through ConnectionGone when it disconnects.
TQuery::TQuery(TConnection& connection) { SetConnection(&connection); }

// SetConnection(nullptr) closes the rows, releases the compiled statement and detaches from the
// connection before the query goes away.
TQuery::~TQuery() { SetConnection(nullptr); }

// Passing the current connection again returns at once and keeps the prepared statement. Any other
// value unprepares first, so a statement compiled by the old connection's provider never outlives
// the switch; the query is then detached from the old connection and attached to the new one.
void TQuery::SetConnection(TConnection* connection) {
  if (connection == connection_) return;
  Unprepare();
  if (connection_) connection_->Detach(this);
  connection_ = connection;
  if (connection_) connection_->Attach(this);
}

// Drops the row set and the compiled statement without calling CloseCursor, because the connection
// they belong to is disconnecting. This leaves Active false and Eof true.
void TQuery::ConnectionGone() noexcept {
  active_ = false;
  eof_ = true;
  stmt_.reset();
}

TConnection& TQuery::RequireConnection() {
  if (!connection_) throw EDatabaseError("Query has no connection");
  return *connection_;
}

void TQuery::SetSql(std::string sql) {
  Unprepare();
  sql_ = std::move(sql);
  // The parameter layout is scanned from the new text. Reset then rebuilds the parameter list from
  // its names.
  layout_ = ScanSqlParams(sql_);
  params_.Reset(layout_.Names);
}

void TQuery::EnsurePrepared() {
  // An existing statement is reused as it is. It is assigned only after Prepare succeeds, so a
  // failing Prepare leaves Prepared() false and the next call tries again.
  if (stmt_) return;
  if (Trim(sql_).empty()) throw EDatabaseError("SQL statement is empty");
  std::unique_ptr<IStatementImpl> stmt = RequireConnection().Impl().CreateStatement();
  stmt->Prepare(sql_, layout_);
  stmt_ = std::move(stmt);
}

void TQuery::Prepare() { EnsurePrepared(); }

void TQuery::Unprepare() {
  Close();
  stmt_.reset();
}

bool TQuery::Open() {
  Close();
  EnsurePrepared();
  // Zeroed before running, so a throwing Execute leaves RowsAffected at 0 rather than the previous
  // run's count.
  rows_affected_ = 0;
  bool hasRows = stmt_->Execute(params_.Items(), fetch_size_);
  if (!hasRows) {
    rows_affected_ = stmt_->RowsAffected();
    return false;
  }
  fields_ = stmt_->Fields();
  // The row and text buffers are sized once per open. Fetch then refills them in place, so reading
  // row after row does not allocate.
  row_.resize(fields_.size());
  scratch_.resize(fields_.size());
  active_ = true;
  // RecNo starts at 0. FetchRow makes it 1 when a first row exists and sets Eof at once when there
  // is none.
  rec_no_ = 0;
  FetchRow();
  return true;
}

void TQuery::Execute() {
  Close();
  EnsurePrepared();
  rows_affected_ = 0;
  // A row set the statement returns is closed unread; only the affected count is kept.
  if (stmt_->Execute(params_.Items(), fetch_size_)) stmt_->CloseCursor();
  rows_affected_ = stmt_->RowsAffected();
}

void TQuery::Close() {
  if (active_ && stmt_) stmt_->CloseCursor();
  active_ = false;
  eof_ = true;
  rec_no_ = 0;
}

void TQuery::FetchRow() {
  eof_ = !stmt_->Fetch(row_);
  if (!eof_) ++rec_no_;
}

void TQuery::Next() {
  // Eof is also true while inactive, so Next on a closed query does nothing.
  if (Eof()) return;
  FetchRow();
}

int64_t TQuery::RecordCount() {
  if (!active_) throw EDatabaseError("Query is not active");
  // A small result arrives whole with the statement: nothing to ask.
  if (const int64_t received = stmt_->RowsWhenAllReceived(); received >= 0) return received;
  // Trailing blanks and semicolons are stripped so the text can be nested. For example "select a
  // from t ;;" becomes "select a from t", which is then wrapped as "select count(*) from (select a
  // from t) a".
  std::string body = TrimRight(sql_);
  while (!body.empty() && body.back() == ';') body = TrimRight(body.substr(0, body.size() - 1));
  // A separate query on the same connection counts the rows, so this query's cursor and RecNo stay
  // where they are.
  TQuery count(RequireConnection());
  count.SetSql("select count(*) from (" + body + ") a");
  // The count query's parameters come from scanning the wrapped text. Each one whose name this
  // query also has takes that value.
  for (int i = 0; i < count.Params().Count(); ++i) {
    if (const TParam* p = params_.Find(count.Param(i).Name())) count.Param(i) = *p;
  }
  if (!count.Open() || count.Eof()) throw EDatabaseError("The count statement returned no row");
  return count.AsInt64(0);
}

int TQuery::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (SameText(fields_[i].Name, name)) return static_cast<int>(i);
  }
  return -1;
}

int TQuery::FieldByName(std::string_view name) const {
  int i = FieldIndex(name);
  if (i < 0) throw EDatabaseError("Field '" + std::string(name) + "' not found");
  return i;
}

// Each column has its own scratch string, so the returned view stays valid until the next FetchRow
// overwrites that column.
std::string_view TQuery::Text(int i) const { return row_[i].ToText(scratch_[i]); }

}  // namespace corvane
