// The SQL executor of a database object factory: runs a text as a script of
// statements on the factory's connection. The first failing statement stops
// the script and raises the database's message; the statements before it
// stay done.
#pragma once

#include <memory>
#include <string>

#include "db/SqlExecutor.h"

namespace corvane {

class TConnection;
class TScriptRunner;

class TUniSqlExecutor : public TSqlExecutor {
 public:
  TUniSqlExecutor();
  ~TUniSqlExecutor() override;

  // Not owned.
  void SetConnection(TConnection* connection);
  TConnection* Connection() const { return connection_; }
  // Runs the text. Returns true; a statement error raises EDatabaseError
  // with the database's message and code. The text is not logged: scripts
  // can hold passwords ("IDENTIFIED BY").
  bool Execute(const std::string& sql) override;
  // Statements the last Execute ran, the failing one included.
  int StatementsRun() const;

 private:
  std::unique_ptr<TScriptRunner> script_;
  TConnection* connection_ = nullptr;
  bool success_ = false;
};

}  // namespace corvane
