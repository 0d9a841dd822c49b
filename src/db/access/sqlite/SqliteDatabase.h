// Thin RAII owners of libsqlite3's handles: TSqliteDatabase (sqlite3*) and
// TSqliteStatement (sqlite3_stmt*). Neither can be copied; both can be moved.
// Failures raise EDatabaseError with SQLite's own message and result code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace corvane {

class TSqliteDatabase {
 public:
  TSqliteDatabase() = default;
  // Opens `path` with sqlite3_open_v2 `flags`; EDatabaseError on failure.
  TSqliteDatabase(const std::string& path, int flags);
  ~TSqliteDatabase();
  TSqliteDatabase(TSqliteDatabase&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  TSqliteDatabase& operator=(TSqliteDatabase&& other) noexcept;
  TSqliteDatabase(const TSqliteDatabase&) = delete;
  TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }
  void Close() noexcept;

  // Runs statements without results (sqlite3_exec).
  void Exec(const char* sql);
  std::string ErrorMessage() const;
  int ErrorCode() const;
  // Raises EDatabaseError with the connection's current message.
  [[noreturn]] void Fail() const;

 private:
  sqlite3* db_ = nullptr;
};

class TSqliteStatement {
 public:
  TSqliteStatement() = default;
  // Compiles the first statement of `sql`; EDatabaseError on failure and for
  // a text without a statement. `tail`, when given, receives the text after
  // the first statement.
  TSqliteStatement(const TSqliteDatabase& db, std::string_view sql, std::string_view* tail = nullptr);
  ~TSqliteStatement();
  TSqliteStatement(TSqliteStatement&& other) noexcept : stmt_(other.stmt_), db_(other.db_) {
    other.stmt_ = nullptr;
  }
  TSqliteStatement& operator=(TSqliteStatement&& other) noexcept;
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

  // Parameters are 1-based, as in libsqlite3. Text and blobs are bound
  // without copying: the bytes must stay unchanged until the next Reset.
  void BindNull(int index);
  void BindInt64(int index, int64_t value);
  void BindDouble(int index, double value);
  void BindText(int index, std::string_view utf8);
  void BindBlob(int index, std::string_view bytes);
  int ParamCount() const;
  // The parameter's name with its prefix (":name"), "" for "?".
  std::string_view ParamName(int index) const;

  // One step: true on a row, false when done; EDatabaseError on failure.
  bool Step();
  // Ready to run again; bindings stay.
  void Reset() noexcept;
  void ClearBindings() noexcept;

  // Columns are 0-based.
  int ColumnCount() const;
  std::string_view ColumnName(int col) const;
  std::string_view ColumnDeclType(int col) const;  // "" for expressions
  int ColumnType(int col) const;                   // SQLITE_INTEGER, ...
  int64_t ColumnInt64(int col) const;
  double ColumnDouble(int col) const;
  std::string_view ColumnText(int col) const;
  std::string_view ColumnBlob(int col) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
};

}  // namespace corvane
