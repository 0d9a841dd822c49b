// The SQLite provider: sessions and statements on libsqlite3.
#include "db/access/sqlite/SqliteProvider.h"

#include <fcntl.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Errors.h"
#include "app/FileDescriptor.h"
#include "app/StrUtil.h"
#include "db/access/Provider.h"
#include "db/access/SqlLexer.h"
#include "db/access/sqlite/SqliteDatabase.h"
#include "db/access/sqlite/SqliteMetadata.h"
#include "db/access/sqlite/SqliteTypes.h"

namespace corvane {

namespace {

constexpr int kDefaultBusyTimeoutMs = 5000;

// True when `tail` holds nothing but blanks, comments and ";".
bool OnlyTerminators(std::string_view tail) {
  TSqlLexer lexer(tail);
  TSqlToken token;
  while (lexer.Next(token)) {
    if (!(token.Kind == TSqlTokenKind::Symbol && token.Text == ";")) return false;
  }
  return true;
}

class TSqliteStatementImpl final : public IStatementImpl {
 public:
  TSqliteStatementImpl(const TSqliteDatabase& db, bool useUnicode) : db_(db), unicode_(useUnicode) {}

  void Prepare(const std::string& sql, const TSqlParamLayout& layout) override {
    std::string_view tail;
    TSqliteStatement compiled(db_, sql, &tail);
    if (!OnlyTerminators(tail)) {
      throw EDatabaseError("The SQL text holds more than one statement; run it as a script");
    }
    stmt_ = std::move(compiled);
    // SQLite numbers each distinct placeholder text; parameter names here
    // compare without regard to case, so ":A" and ":a" both take param a.
    int n = stmt_.ParamCount();
    binds_.assign(n + 1, -1);
    for (int i = 1; i <= n; ++i) {
      std::string_view name = stmt_.ParamName(i);
      if (name.size() < 2 || name[0] != ':') continue;
      name.remove_prefix(1);
      for (size_t p = 0; p < layout.Names.size(); ++p) {
        if (SameText(layout.Names[p], name)) binds_[i] = static_cast<int>(p);
      }
    }
    buffers_.resize(n + 1);
    // A statement that returns no rows (INSERT, UPDATE, ...) has run to its
    // end by the time Execute returns and reads its parameters no more, so it
    // can read them where the caller keeps them.
    direct_ = stmt_.ColumnCount() == 0;
  }

  bool Execute(std::span<const TParam> params, int /*fetchSize*/) override {
    stmt_.Reset();
    pending_ = false;
    done_ = false;
    changes_ = 0;
    for (size_t i = 1; i < binds_.size(); ++i) {
      int p = binds_[i];
      if (p < 0 || p >= static_cast<int>(params.size())) continue;
      Bind(static_cast<int>(i), params[p].Value());
    }
    bool row = stmt_.Step();
    if (stmt_.ColumnCount() == 0) {
      changes_ = sqlite3_changes64(db_.get());
      stmt_.Reset();
      done_ = true;
      return false;
    }
    pending_ = row;
    done_ = !row;
    DescribeFields();
    if (done_) stmt_.Reset();
    return true;
  }

  const std::vector<TFieldDef>& Fields() const override { return fields_; }

  bool Fetch(std::span<TCell> row) override {
    if (pending_) {
      pending_ = false;
    } else {
      if (done_) return false;
      if (!stmt_.Step()) {
        done_ = true;
        stmt_.Reset();
        return false;
      }
    }
    int n = static_cast<int>(row.size());
    for (int c = 0; c < n; ++c) {
      switch (stmt_.ColumnType(c)) {
        case SQLITE_INTEGER: row[c].SetInt64(stmt_.ColumnInt64(c)); break;
        case SQLITE_FLOAT: row[c].SetDouble(stmt_.ColumnDouble(c)); break;
        case SQLITE_TEXT: row[c].SetText(stmt_.ColumnText(c)); break;
        case SQLITE_BLOB: row[c].SetBlob(stmt_.ColumnBlob(c)); break;
        default: row[c].SetNull(); break;
      }
    }
    return true;
  }

  void CloseCursor() override {
    stmt_.Reset();
    pending_ = false;
    done_ = true;
  }

  int64_t RowsAffected() const override { return changes_; }

 private:
  // A statement that returns rows reads its text and blobs from buffers
  // owned here, which keep their capacity from row to row: the caller may
  // change its parameters while rows of the statement are still read. One
  // that returns none reads them from the caller's parameters, uncopied.
  void Bind(int index, const TCell& v) {
    switch (v.Kind()) {
      case TValueKind::Null: stmt_.BindNull(index); break;
      case TValueKind::Int64: stmt_.BindInt64(index, v.Int64()); break;
      case TValueKind::Double: stmt_.BindDouble(index, v.Double()); break;
      case TValueKind::Text:
        if (direct_) {
          stmt_.BindText(index, v.Bytes());
          break;
        }
        buffers_[index].assign(v.Bytes());
        stmt_.BindText(index, buffers_[index]);
        break;
      case TValueKind::Blob:
        if (direct_) {
          stmt_.BindBlob(index, v.Bytes());
          break;
        }
        buffers_[index].assign(v.Bytes());
        stmt_.BindBlob(index, buffers_[index]);
        break;
      case TValueKind::DateTime:
        buffers_[index] = FormatDateTime(v.DateTime());
        stmt_.BindText(index, buffers_[index]);
        break;
    }
  }

  void DescribeFields() {
    int n = stmt_.ColumnCount();
    fields_.assign(n, TFieldDef());
    for (int c = 0; c < n; ++c) {
      TFieldDef& f = fields_[c];
      f.Name = std::string(stmt_.ColumnName(c));
      f.DeclaredType = std::string(stmt_.ColumnDeclType(c));
      f.DataType = SqliteFieldType(f.DeclaredType, unicode_);
      if (f.DataType == ftUnknown) {
        // An expression: the first value decides.
        int type = pending_ ? stmt_.ColumnType(c) : SQLITE_NULL;
        f.DataType = type == SQLITE_INTEGER ? ftLargeint
                     : type == SQLITE_FLOAT ? ftFloat
                     : type == SQLITE_BLOB  ? ftBlob
                     : unicode_             ? ftWideString
                                            : ftString;
      }
      TSqliteDeclaredType declared = ParseSqliteDeclaredType(f.DeclaredType);
      if (declared.HasSize) {
        if (IsNumericType(f.DataType)) {
          f.Precision = declared.Precision > 0 ? declared.Precision : 0;
          f.Scale = declared.Scale > 0 ? declared.Scale : 0;
        } else if (declared.Size > 0) {
          f.Size = declared.Size;
        }
      }
      f.Nullable = true;
      const char* table = sqlite3_column_table_name(stmt_.get(), c);
      const char* origin = sqlite3_column_origin_name(stmt_.get(), c);
      const char* schema = sqlite3_column_database_name(stmt_.get(), c);
      if (table && origin) {
        int notNull = 0;
        if (sqlite3_table_column_metadata(db_.get(), schema, table, origin, nullptr, nullptr, &notNull,
                                          nullptr, nullptr) == SQLITE_OK) {
          f.Nullable = notNull == 0;
        }
      }
    }
  }

  const TSqliteDatabase& db_;
  bool unicode_;
  TSqliteStatement stmt_;
  std::vector<int> binds_;              // SQLite parameter number -> our parameter index
  std::vector<std::string> buffers_;    // by SQLite parameter number
  std::vector<TFieldDef> fields_;
  int64_t changes_ = 0;
  bool direct_ = false;   // binds text and blobs from the parameters themselves
  bool pending_ = false;  // Execute stepped onto a row Fetch has not handed out yet
  bool done_ = true;
};

class TSqliteConnectionImpl final : public IConnectionImpl {
 public:
  void Connect(const TConnectionSettings& settings) override {
    // This engine has no encryption: refuse rather than open a file in the
    // clear that the user meant to protect, or fail later with an unclear
    // message on one that is encrypted.
    if (!settings.Password.empty()) {
      throw EDatabaseError(
          "Encrypted SQLite databases are not supported: connect without a password");
    }
    for (const char* option : {"EncryptionKey", "EncryptionAlgorithm", "EncryptionKeyNew"}) {
      if (!settings.Options.Value(option).empty()) {
        throw EDatabaseError("SQLite option \"" + std::string(option) +
                             "\" is not supported: this engine cannot encrypt databases");
      }
    }
    const std::string& path = settings.Database;
    if (Trim(path).empty()) throw EDatabaseError("No SQLite database file is given");
    const bool memory = path == ":memory:";
    const bool create = ReadFlagText(settings.Options.Value("ForceCreateDatabase"));
    std::error_code ec;
    if (!memory && !create && !std::filesystem::exists(path, ec)) {
      throw EDatabaseError("Database file \"" + path + "\" does not exist");
    }
    // A session is used by one thread at a time (the caller's), so SQLite's
    // per-call locking is not needed; it costs about 15% of a row insert.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    // A new database is its owner's alone, as a new session file is (the
    // copied rows may be private); SQLite gives its journals the same mode.
    // An empty file is a valid new database. When this fails, opening below
    // reports why.
    if (create && !memory && !std::filesystem::exists(path, ec)) {
      TFileDescriptor created(
          ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    }
    path_ = path;
    try {
      db_ = TSqliteDatabase(path, flags);
    } catch (const EDatabaseError& e) {
      throw EDatabaseError("Cannot open database \"" + path + "\": " + e.what(), e.code());
    }
    int timeout = kDefaultBusyTimeoutMs;
    std::string busy = settings.Options.Value("BusyTimeout");
    if (!busy.empty() && !TryStrToInt(busy, &timeout)) timeout = kDefaultBusyTimeoutMs;
    sqlite3_busy_timeout(db_.get(), timeout);
    unicode_ = ReadFlagText(settings.Options.Value("UseUnicode"));
    // sqlite3_open_v2 does not read the file; reading the schema does, so a
    // file that is not a database fails here and not at the first query.
    try {
      TSqliteStatement probe(db_, "SELECT count(*) FROM sqlite_master");
      probe.Step();
    } catch (const EDatabaseError& e) {
      db_.Close();
      throw EDatabaseError("Cannot open database \"" + path + "\": " + e.what(), e.code());
    }
  }

  void Disconnect() noexcept override { db_.Close(); }

  std::string ServerVersion() override { return sqlite3_libversion(); }

  // Transactions here are opened to write. The write lock is taken when the
  // transaction starts, waiting up to the busy timeout, so a file another
  // process holds for writing fails here once and clearly, instead of every
  // statement of the transaction waiting out the timeout on its own; a file
  // SQLite could only open for reading (its mode, or the file system) is
  // refused at once.
  void StartTransaction() override {
    if (sqlite3_db_readonly(db_.get(), "main") == 1) {
      throw EDatabaseError("attempt to write a readonly database: \"" + path_ + "\" can only be read",
                           SQLITE_READONLY);
    }
    db_.Exec("BEGIN IMMEDIATE");
  }
  void Commit() override { db_.Exec("COMMIT"); }
  void Rollback() override {
    // A failed statement may already have ended the transaction.
    if (sqlite3_get_autocommit(db_.get())) return;
    db_.Exec("ROLLBACK");
  }
  bool TransactionOpen() override { return db_ && !sqlite3_get_autocommit(db_.get()); }
  // Inside BEGIN a released savepoint merges into the transaction: nothing
  // reaches the file until its COMMIT.
  bool SupportsSavepoints() override { return true; }
  void Savepoint() override { db_.Exec("SAVEPOINT corvane_part"); }
  void ReleaseSavepoint() override { db_.Exec("RELEASE corvane_part"); }
  void RollbackToSavepoint() override {
    // Gone with the transaction when the database rolled that back.
    if (sqlite3_get_autocommit(db_.get())) return;
    db_.Exec("ROLLBACK TO corvane_part");
    db_.Exec("RELEASE corvane_part");
  }

  std::unique_ptr<IStatementImpl> CreateStatement() override {
    return std::make_unique<TSqliteStatementImpl>(db_, unicode_);
  }

  TMetadataTable GetMetadata(std::string_view kind, const TStringList& restrictions) override {
    return ReadSqliteMetadata(db_, kind, restrictions);
  }

 private:
  TSqliteDatabase db_;
  std::string path_;
  bool unicode_ = false;
};

}  // namespace

void RegisterSqliteProvider() {
  TProviderRegistry::Register(kSqliteProviderName,
                              [] { return std::make_unique<TSqliteConnectionImpl>(); });
}

}  // namespace corvane
