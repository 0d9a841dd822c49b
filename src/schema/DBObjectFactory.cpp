// Database object factories and the creation of per-kind objects by name.
#include "schema/DBObjectFactory.h"

#include "app/Errors.h"
#include "app/RttiUtil.h"
#include "db/DBLogon.h"
#include "db/DBLogonForm.h"
#include "db/DBLogonOption.h"
#include "db/UniSqlExecutor.h"
#include "db/access/Connection.h"
#include "schema/DBDictionary.h"
#include "schema/DBHelper.h"
#include "schema/TableCreator.h"

namespace corvane {

// The logon must be created first, because the dictionary and the executor are both made on its
// connection. If a later step throws, only the members already built are released.
TDBObjectFactory::TDBObjectFactory(const std::string& kind) : dbType_(kind) {
  logon_ = CreateDBLogon(kind);
  dictionary_ = CreateDictionary(logon_->Connection());
  executor_ = CreateSqlExecutor(logon_->Connection());
}

// The dictionary and the executor hold a pointer to the logon's connection. They are released
// before the logon so that neither one outlives that connection.
TDBObjectFactory::~TDBObjectFactory() {
  executor_.reset();
  dictionary_.reset();
  logon_.reset();
}

TConnection& TDBObjectFactory::GetConnection() const { return logon_->Connection(); }

std::unique_ptr<TConnection> TDBObjectFactory::CreateConnection(const std::string& kind) {
  return TDBLogon::CreateConnection(kind);
}

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateDBLogon(const std::string& kind) {
  auto logon = std::make_unique<TDBLogon>(kind);
  // The logon looks up the probe statement for a provider name through this function. Each call
  // makes a new helper for that provider by name, keeps only its ProbeSql text and releases the
  // helper.
  logon->SetProbeSqlOf(
      [](const std::string& providerName) { return CreateDBHelper(providerName)->ProbeSql(); });
  return logon;
}

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TConnection& connection) {
  // The class name comes from the connection's provider name, not from a kind string. This keeps
  // the dictionary matched to the connection it is then bound to.
  auto dictionary = CreateObjectAs<TDBDictionary>(
      DBClassName(connection.ProviderName(), "DBDictionary"), "TDBDictionary");
  dictionary->SetConnection(&connection);
  return dictionary;
}

std::unique_ptr<TUniSqlExecutor> TDBObjectFactory::CreateSqlExecutor(TConnection& connection) {
  auto executor = std::make_unique<TUniSqlExecutor>();
  executor->SetConnection(&connection);
  return executor;
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateDBHelper(const std::string& kind) {
  // For example, the kind "Oracle" composes the class name from "Oracle" and "DBHelper". The
  // created object must derive from TDBHelper.
  return CreateObjectAs<TDBHelper>(DBClassName(kind, "DBHelper"), "TDBHelper");
}

std::unique_ptr<TDBLogonForm> TDBObjectFactory::CreateLogonForm(const std::string& kind) {
  return TDBLogon::CreateLogonForm(kind);
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateDBLogonOption(const std::string& kind) {
  return TDBLogon::CreateDBLogonOption(kind);
}

std::unique_ptr<TTableCreator> TDBObjectFactory::CreateTableCreator(const std::string& kind) {
  return CreateObjectAs<TTableCreator>(DBClassName(kind, "TableCreator"), "TTableCreator");
}

}  // namespace corvane
