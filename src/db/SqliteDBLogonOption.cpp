// The SQLite logon settings.
#include "db/SqliteDBLogonOption.h"

#include <filesystem>

#include "app/IniFile.h"
#include "app/Settings.h"
#include "app/StrUtil.h"
#include "db/access/Connection.h"

namespace corvane {

// Reports through ErrorMessage. The error_code form of exists returns false instead of throwing,
// so a path that cannot be checked is reported as not existing.
bool TSqliteDBLogonOption::Validate() {
  if (Database.empty()) {
    ErrorMessage = "Please choose Sqlite file.";
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::exists(Database, ec)) {
    ErrorMessage = "File " + Database + " not exists.";
    return false;
  }
  return true;
}

// The sqlite_-prefixed key wins, and the generic key is read only when it is empty. For example,
// sqlite_database=a.db with database=b.db gives a.db. A missing sqlite_unicode becomes "False".
void TSqliteDBLogonOption::LoadFromCmdLine(const TStringList& params) {
  Password = Trim(params.Value("sqlite_password"));
  if (Password.empty()) Password = Trim(params.Value("password"));
  Database = Trim(params.Value("sqlite_database"));
  if (Database.empty()) Database = Trim(params.Value("database"));
  UseUnicode = LowerCase(Trim(params.Value("sqlite_unicode")));
  if (UseUnicode.empty()) UseUnicode = "False";
}

// Writes the same keys LoadFromCmdLine reads back. For example, Database "a.db", an empty Password
// and "False" give ` sqlite_database="a.db" sqlite_password="" sqlite_unicode="False"`.
std::string TSqliteDBLogonOption::GetCmdLineParams() const {
  auto param = [](const char* key, const std::string& value) {
    return std::string(" ") + key + "=\"" + value + "\"";
  };
  return param("sqlite_database", Database) + param("sqlite_password", Password) +
         param("sqlite_unicode", UseUnicode);
}

// Mirrors LoadFromConnection over the same three values: the path, the password and the provider
// option "UseUnicode".
void TSqliteDBLogonOption::ApplyToConnection(TConnection& connection) {
  connection.SetDatabase(Database);
  connection.SetPassword(Password);
  connection.SetProviderOption("UseUnicode", UseUnicode);
}

void TSqliteDBLogonOption::LoadFromConnection(TConnection& connection) {
  Database = connection.Database();
  Password = connection.Password();
  UseUnicode = connection.ProviderOption("UseUnicode");
}

void TSqliteDBLogonOption::InitConnection(TConnection& connection) {
  connection.SetProviderOption("Direct", "True");
  connection.SetProviderOption("NativeDate", "False");
}

// Only the file path is persisted, here and in the ini methods; Password and UseUnicode are not
// stored. A missing key yields an empty path, which Validate rejects.
void TSqliteDBLogonOption::LoadOwnRegistryValues(const TSettingsData& data, const std::string& key) {
  Database = data.GetString(key, "Database").value_or("");
}

void TSqliteDBLogonOption::SaveOwnRegistryValues(TSettingsData& data, const std::string& key) {
  data.WriteString(key, "Database", Database);
}

void TSqliteDBLogonOption::LoadOwnFileValues(const TIniFile& ini, const std::string& section) {
  Database = ini.ReadString(section, "Database");
}

void TSqliteDBLogonOption::SaveOwnFileValues(TIniFile& ini, const std::string& section) {
  ini.WriteString(section, "Database", Database);
}

}  // namespace corvane
