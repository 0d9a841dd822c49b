// The provider interface: what a database engine or network client
// implements to plug into the access layer, and the registry that finds
// providers by name ("SQLite", "Oracle"). Callers never see these classes;
// they use TConnection, TQuery, TMetadata and TScriptRunner.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/StringList.h"
#include "db/access/FieldType.h"
#include "db/access/Metadata.h"
#include "db/access/Param.h"
#include "db/access/Value.h"

namespace corvane {

// What TConnection hands to a provider at connect.
struct TConnectionSettings {
  std::string Server;
  int Port = 0;
  std::string UserName;
  std::string Password;
  std::string Database;
  TStringList Options;  // provider options, name=value, names without regard to case
};

// Description of one result column.
struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  std::string DeclaredType;  // as the database names it: "VARCHAR2", "varchar(20)", "" when none
  int Size = 0;              // characters for text, bytes for binary; 0 when not known
  int Precision = 0;         // 0 when not known
  int Scale = 0;
  bool Nullable = true;
};

// One prepared statement of a provider. TQuery drives it in this order:
// Prepare once; then any number of Execute, each followed (when it returned
// true) by Fetch calls and CloseCursor. Errors are EDatabaseError carrying the
// database's own message.
class IStatementImpl {
 public:
  virtual ~IStatementImpl() = default;

  // Compiles `sql`. `layout` gives the placeholders TQuery found; parameter i
  // of Execute's `params` belongs to layout.Names[i].
  virtual void Prepare(const std::string& sql, const TSqlParamLayout& layout) = 0;
  // Runs the statement with the values bound. True when it yields a row set,
  // which then stays open until CloseCursor or the next Execute. `fetchSize`
  // is the number of rows a network provider may fetch per round trip.
  virtual bool Execute(std::span<const TParam> params, int fetchSize) = 0;
  // The columns of the open row set (valid after Execute returned true).
  virtual const std::vector<TFieldDef>& Fields() const = 0;
  // Moves to the next row and writes its values into `row` (one cell per
  // field). False at the end of the rows.
  virtual bool Fetch(std::span<TCell> row) = 0;
  // Ends the row set, keeping the statement prepared.
  virtual void CloseCursor() = 0;
  // Rows inserted, updated or deleted by the last Execute.
  virtual int64_t RowsAffected() const = 0;
  // How many rows the open row set yields, when a network provider already
  // holds all of them (read or not); -1 when it does not know without asking.
  virtual int64_t RowsWhenAllReceived() const { return -1; }
};

// One open session of a provider.
class IConnectionImpl {
 public:
  virtual ~IConnectionImpl() = default;

  // EDatabaseError with a clear message when the database cannot be reached,
  // refuses the logon, or is not what it claims to be.
  virtual void Connect(const TConnectionSettings& settings) = 0;
  // Must not throw; after it no statement of this session is used again.
  virtual void Disconnect() noexcept = 0;
  virtual std::string ServerVersion() = 0;

  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // Whether the database still holds the transaction StartTransaction began.
  // Some engines end it by themselves after certain errors (SQLite rolls back
  // on a full disk, an I/O error, a RAISE(ROLLBACK) or a refused commit).
  // Providers that cannot tell answer true.
  virtual bool TransactionOpen() { return true; }
  // Savepoints inside an open transaction, one level deep: marking one,
  // releasing it into the transaction (no commit to storage) and undoing the
  // work done since it was marked. Providers without them answer false and
  // raise EDatabaseError from the others.
  virtual bool SupportsSavepoints() { return false; }
  virtual void Savepoint();
  virtual void ReleaseSavepoint();
  virtual void RollbackToSavepoint();

  virtual std::unique_ptr<IStatementImpl> CreateStatement() = 0;
  // One metadata kind (Metadata.h), filtered by the restrictions.
  virtual TMetadataTable GetMetadata(std::string_view kind, const TStringList& restrictions) = 0;
};

using TProviderFactory = std::function<std::unique_ptr<IConnectionImpl>()>;

// Providers by name, compared without regard to case. Providers register
// once at start-up (RegisterSqliteProvider, RegisterOracleProvider); the
// built-in ones are registered on the first lookup as well.
class TProviderRegistry {
 public:
  static void Register(std::string_view name, TProviderFactory factory);
  static bool IsRegistered(std::string_view name);
  static std::vector<std::string> Names();
  // EDatabaseError "Provider \"<name>\" is not available" for an unknown name.
  static std::unique_ptr<IConnectionImpl> Create(std::string_view name);
};

// Registers every provider built into the program. Idempotent.
void RegisterBuiltinProviders();

}  // namespace corvane
