// Script execution on a connection.
#include "db/UniSqlExecutor.h"

#include "app/Errors.h"
#include "db/access/Connection.h"
#include "db/access/ScriptRunner.h"

namespace corvane {

TUniSqlExecutor::TUniSqlExecutor() : script_(std::make_unique<TScriptRunner>()) {
  script_->OnError = [this](const TScriptError&) {
    // The runner raises the database's message and code and stops.
    success_ = false;
    return TScriptErrorAction::Fail;
  };
}

TUniSqlExecutor::~TUniSqlExecutor() = default;

void TUniSqlExecutor::SetConnection(TConnection* connection) {
  connection_ = connection;
  script_->SetConnection(connection);
}

int TUniSqlExecutor::StatementsRun() const { return script_->StatementsRun(); }

bool TUniSqlExecutor::Execute(const std::string& sql) {
  if (connection_ == nullptr) throw EDatabaseError("The SQL executor has no connection");
  success_ = true;
  script_->SetSql(sql);
  script_->Execute();
  if (connection_->ProviderName() == "DBF") {
    // That provider sees changed files only after reopening.
    connection_->Disconnect();
    connection_->Connect();
  }
  return success_;
}

}  // namespace corvane
