// TConnection: one database session reached through a named provider
// ("SQLite", "Oracle"), with its logon settings, provider options and
// transaction state. Queries, scripts and metadata requests run on it. A
// connection and its queries are used by one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/StringList.h"
#include "db/access/Provider.h"

namespace corvane {

class TQuery;

class TConnection {
 public:
  TConnection() = default;
  explicit TConnection(std::string providerName) : provider_(std::move(providerName)) {}
  // Disconnects; queries still attached lose their connection.
  ~TConnection();
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  // Logon settings. Changing them does not touch an open session; they take
  // effect at the next Connect.
  const std::string& ProviderName() const { return provider_; }
  void SetProviderName(std::string_view name) { provider_ = name; }
  const std::string& Server() const { return server_; }
  void SetServer(std::string_view server) { server_ = server; }
  int Port() const { return port_; }
  void SetPort(int port) { port_ = port; }
  const std::string& UserName() const { return user_; }
  void SetUserName(std::string_view user) { user_ = user; }
  const std::string& Password() const { return password_; }
  void SetPassword(std::string_view password) { password_ = password; }
  const std::string& Database() const { return database_; }
  void SetDatabase(std::string_view database) { database_ = database; }
  // Provider options, name=value with names compared without regard to case
  // (see each provider for the names it reads).
  TStringList& ProviderOptions() { return options_; }
  const TStringList& ProviderOptions() const { return options_; }
  std::string ProviderOption(std::string_view name) const { return options_.Value(name); }
  void SetProviderOption(std::string_view name, std::string_view value) { options_.SetValue(name, value); }
  // This layer never prompts; the switch is kept for callers that state it.
  bool LoginPrompt() const { return login_prompt_; }
  void SetLoginPrompt(bool on) { login_prompt_ = on; }

  // Opens the session (a no-op when already open). EDatabaseError with the
  // provider's message on failure; the connection then stays closed.
  void Connect();
  // Closes the session: open queries are closed and unprepared, an open
  // transaction is rolled back by the database. Never throws.
  void Disconnect() noexcept;
  bool Connected() const { return impl_ != nullptr; }
  // The server's version text; EDatabaseError "Connection is not open" when closed.
  std::string ServerVersion();

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return in_transaction_; }
  // Asks the database whether the transaction this connection started is
  // still open. When the database has ended it by itself (see
  // IConnectionImpl::TransactionOpen) the connection stops counting it as
  // active and answers false; without a transaction it answers false.
  bool CheckTransaction();

  // A transaction shared by the units of work of one run (the tables of a
  // set run), so that they do not each wait for the disk. While it is on,
  // StartTransaction, Commit and Rollback mark, release and roll back to a
  // savepoint inside it, which costs no disk sync, and statements run
  // outside them (CREATE TABLE, CREATE INDEX) join it too. Only
  // CommitShared and EndSharedTransaction write it to storage. Needs a
  // provider with savepoints (CanShareTransaction) and no transaction open.
  bool CanShareTransaction();
  void BeginSharedTransaction();
  bool InSharedTransaction() const { return shared_; }
  // Commits the shared transaction and begins the next. When the commit
  // fails, what it held is rolled back, the loss is noted (TakeSharedLoss),
  // the next transaction is begun when possible and the error raised.
  void CommitShared();
  // Commits and ends the shared transaction (a savepoint still open is
  // rolled back first); a failed commit is noted and raised as in
  // CommitShared, and the mode ends either way.
  void EndSharedTransaction();
  // The commits CommitShared and EndSharedTransaction made, and when the
  // shared transaction last began (by Clock()).
  int64_t SharedCommits() const { return shared_commits_; }
  std::chrono::system_clock::time_point SharedSince() const { return shared_since_; }
  // Whether the database has lost a shared transaction since the last call
  // (a failed commit, or a rollback it did by itself after a full disk or
  // an I/O error): everything released into it since the last commit is
  // gone. *commits receives SharedCommits() as it was at the loss. Clears
  // the note.
  bool TakeSharedLoss(int64_t* commits = nullptr);
  // Whether the database still holds the shared transaction; when it does
  // not, notes the loss and begins the next one. False outside the mode.
  bool CheckSharedTransaction();

  // A query on this connection, owned by the caller.
  std::unique_ptr<TQuery> CreateQuery();
  // Runs one statement without parameters; returns the affected row count.
  int64_t ExecSql(std::string_view sql);

  // The open session, for queries and metadata; EDatabaseError "Connection is
  // not open" when closed.
  IConnectionImpl& Impl();

 private:
  friend class TQuery;
  void Attach(TQuery* query);
  // The COMMIT of a shared transaction; a failure is noted as a loss.
  void CommitSharedWork();
  void NoteSharedLoss();
  void Detach(TQuery* query);

  std::string provider_;
  std::string server_;
  int port_ = 0;
  std::string user_;
  std::string password_;
  std::string database_;
  TStringList options_;
  bool login_prompt_ = false;
  bool in_transaction_ = false;
  bool shared_ = false;
  bool shared_lost_ = false;
  int64_t shared_commits_ = 0;
  int64_t shared_lost_commits_ = 0;
  std::chrono::system_clock::time_point shared_since_{};
  std::unique_ptr<IConnectionImpl> impl_;
  std::vector<TQuery*> queries_;
};

// A transaction as an object: started by the constructor, rolled back by the
// destructor unless Commit ran.
class TTransaction {
 public:
  explicit TTransaction(TConnection& connection);
  ~TTransaction();
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;

  void Commit();
  void Rollback();
  bool Active() const { return active_; }

 private:
  TConnection& connection_;
  bool active_ = false;
};

}  // namespace corvane
