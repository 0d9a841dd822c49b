// RAII owners of libsqlite3 handles.
#include "db/access/sqlite/SqliteDatabase.h"

#include <sqlite3.h>

#include "app/Errors.h"

namespace corvane {

namespace {

// The library's count of the memory it holds takes a process-wide lock on
// every allocation, and every value written allocates; nothing here reads the
// count. The setting only takes before the library's first use, so it is made
// once, before the first open (a later call is refused, harmlessly).
void ConfigureLibraryOnce() {
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

}  // namespace

TSqliteDatabase::TSqliteDatabase(const std::string& path, int flags) {
  ConfigureLibraryOnce();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw EDatabaseError(message, rc);
  }
  sqlite3_extended_result_codes(db, 1);
  // A double-quoted name that matches no column would otherwise be taken as
  // a string: a misspelt or forged name must fail, not compare as text.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  db_ = db;
}

TSqliteDatabase::~TSqliteDatabase() { Close(); }

TSqliteDatabase& TSqliteDatabase::operator=(TSqliteDatabase&& other) noexcept {
  if (this != &other) {
    Close();
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}

void TSqliteDatabase::Close() noexcept {
  // close_v2 defers the close until the last statement is finalized, so an
  // owner that outlives its database cannot leave a dangling handle.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void TSqliteDatabase::Exec(const char* sql) {
  char* error = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw EDatabaseError(message, rc);
  }
}

std::string TSqliteDatabase::ErrorMessage() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

int TSqliteDatabase::ErrorCode() const { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE; }

void TSqliteDatabase::Fail() const { throw EDatabaseError(ErrorMessage(), ErrorCode()); }

TSqliteStatement::TSqliteStatement(const TSqliteDatabase& db, std::string_view sql,
                                   std::string_view* tail)
    : db_(db.get()) {
  const char* rest = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, &rest);
  if (rc != SQLITE_OK) throw EDatabaseError(sqlite3_errmsg(db_), sqlite3_extended_errcode(db_));
  if (!stmt_) throw EDatabaseError("SQL statement is empty");
  if (tail) *tail = rest ? sql.substr(rest - sql.data()) : std::string_view();
}

TSqliteStatement::~TSqliteStatement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

TSqliteStatement& TSqliteStatement::operator=(TSqliteStatement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    db_ = other.db_;
    other.stmt_ = nullptr;
  }
  return *this;
}

namespace {
void Check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK) throw EDatabaseError(sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}
}  // namespace

void TSqliteStatement::BindNull(int index) { Check(db_, sqlite3_bind_null(stmt_, index)); }
void TSqliteStatement::BindInt64(int index, int64_t value) {
  Check(db_, sqlite3_bind_int64(stmt_, index, value));
}
void TSqliteStatement::BindDouble(int index, double value) {
  Check(db_, sqlite3_bind_double(stmt_, index, value));
}
void TSqliteStatement::BindText(int index, std::string_view utf8) {
  // A non-null pointer even for "", so the value is an empty text, not NULL.
  Check(db_, sqlite3_bind_text64(stmt_, index, utf8.empty() ? "" : utf8.data(), utf8.size(),
                                 SQLITE_STATIC, SQLITE_UTF8));
}
void TSqliteStatement::BindBlob(int index, std::string_view bytes) {
  if (bytes.empty()) {
    Check(db_, sqlite3_bind_zeroblob(stmt_, index, 0));
  } else {
    Check(db_, sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_STATIC));
  }
}
int TSqliteStatement::ParamCount() const { return sqlite3_bind_parameter_count(stmt_); }
std::string_view TSqliteStatement::ParamName(int index) const {
  const char* name = sqlite3_bind_parameter_name(stmt_, index);
  return name ? std::string_view(name) : std::string_view();
}

bool TSqliteStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The statement's own error, then ready to run again.
  std::string message = sqlite3_errmsg(db_);
  int code = sqlite3_extended_errcode(db_);
  sqlite3_reset(stmt_);
  throw EDatabaseError(message, code);
}

void TSqliteStatement::Reset() noexcept { sqlite3_reset(stmt_); }
void TSqliteStatement::ClearBindings() noexcept { sqlite3_clear_bindings(stmt_); }

int TSqliteStatement::ColumnCount() const { return sqlite3_column_count(stmt_); }
std::string_view TSqliteStatement::ColumnName(int col) const {
  const char* name = sqlite3_column_name(stmt_, col);
  return name ? std::string_view(name) : std::string_view();
}
std::string_view TSqliteStatement::ColumnDeclType(int col) const {
  const char* type = sqlite3_column_decltype(stmt_, col);
  return type ? std::string_view(type) : std::string_view();
}
int TSqliteStatement::ColumnType(int col) const { return sqlite3_column_type(stmt_, col); }
int64_t TSqliteStatement::ColumnInt64(int col) const { return sqlite3_column_int64(stmt_, col); }
double TSqliteStatement::ColumnDouble(int col) const { return sqlite3_column_double(stmt_, col); }
std::string_view TSqliteStatement::ColumnText(int col) const {
  const unsigned char* text = sqlite3_column_text(stmt_, col);
  int n = sqlite3_column_bytes(stmt_, col);
  return text ? std::string_view(reinterpret_cast<const char*>(text), n) : std::string_view();
}
std::string_view TSqliteStatement::ColumnBlob(int col) const {
  const void* blob = sqlite3_column_blob(stmt_, col);
  int n = sqlite3_column_bytes(stmt_, col);
  return blob ? std::string_view(static_cast<const char*>(blob), n) : std::string_view();
}

}  // namespace corvane
