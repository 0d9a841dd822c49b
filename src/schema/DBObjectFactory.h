// TDBObjectFactory: the one way to everything of a database kind. A factory
// owns the kind's logon, dictionary and SQL executor, and its class functions
// create every per-kind object by composed class name, so adding a database
// kind means adding classes named after it and registering them at start-up.
#pragma once

#include <memory>
#include <string>

namespace corvane {

class TConnection;
class TDBDictionary;
class TDBHelper;
class TDBLogon;
class TDBLogonForm;
class TDBLogonOption;
class TTableCreator;
class TUniSqlExecutor;

class TDBObjectFactory {
 public:
  // Creates the logon for kind, then the dictionary and the executor on the
  // logon's connection.
  explicit TDBObjectFactory(const std::string& kind);
  virtual ~TDBObjectFactory();
  TDBObjectFactory(const TDBObjectFactory&) = delete;
  TDBObjectFactory& operator=(const TDBObjectFactory&) = delete;

  virtual std::string GetDBType() const { return dbType_; }
  virtual TDBDictionary& GetDictionary() const { return *dictionary_; }
  virtual TDBLogon& GetDBLogon() const { return *logon_; }
  virtual TUniSqlExecutor& GetSqlExecutor() const { return *executor_; }
  TConnection& GetConnection() const;

  // Each returns a new object owned by the caller. Objects made by name must
  // be of the expected base class ("Cast Error: ..." otherwise); unknown names
  // raise "Can not find class type: <name>".
  static std::unique_ptr<TConnection> CreateConnection(const std::string& kind);
  static std::unique_ptr<TDBLogon> CreateDBLogon(const std::string& kind);
  // The dictionary of the connection's provider, bound to the connection.
  static std::unique_ptr<TDBDictionary> CreateDictionary(TConnection& connection);
  static std::unique_ptr<TUniSqlExecutor> CreateSqlExecutor(TConnection& connection);
  static std::unique_ptr<TDBHelper> CreateDBHelper(const std::string& kind);
  static std::unique_ptr<TDBLogonForm> CreateLogonForm(const std::string& kind);
  static std::unique_ptr<TDBLogonOption> CreateDBLogonOption(const std::string& kind);
  static std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& kind);

 private:
  std::string dbType_;
  std::unique_ptr<TDBLogon> logon_;
  std::unique_ptr<TDBDictionary> dictionary_;
  std::unique_ptr<TUniSqlExecutor> executor_;
};

}  // namespace corvane
