// The SQLite logon settings: the database file and its password.
#pragma once

#include "db/DBLogonOption.h"

namespace corvane {

class TSqliteDBLogonOption : public TDBLogonOption {
 public:
  std::string ClassName() const override { return "TSqliteDBLogonOption"; }

  std::string Database;  // the database file path

  std::string DBTypeName() const override { return "Sqlite"; }
  bool Validate() override;
  // sqlite_password/password, sqlite_database/database, sqlite_unicode
  // (lower-cased); values trimmed.
  void LoadFromCmdLine(const TStringList& params) override;
  std::string GetCmdLineParams() const override;
  void LoadFromConnection(TConnection& connection) override;
  void ApplyToConnection(TConnection& connection) override;
  // Provider options "Direct" = "True" and "NativeDate" = "False".
  void InitConnection(TConnection& connection) override;

 protected:
  void LoadOwnRegistryValues(const TSettingsData& data, const std::string& key) override;
  void SaveOwnRegistryValues(TSettingsData& data, const std::string& key) override;
  void LoadOwnFileValues(const TIniFile& ini, const std::string& section) override;
  void SaveOwnFileValues(TIniFile& ini, const std::string& section) override;
};

}  // namespace corvane
