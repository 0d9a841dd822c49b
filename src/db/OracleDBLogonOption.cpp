// The Oracle logon settings and how they become a connection's server text
// and provider options.
#include "db/OracleDBLogonOption.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/Errors.h"
#include "app/IniFile.h"
#include "app/Settings.h"
#include "app/StrUtil.h"
#include "db/PasswordScrambler.h"
#include "db/access/Connection.h"

namespace corvane {

namespace {

// The first parameter when it is not blank, else the second; trimmed.
std::string CmdValue(const TStringList& params, const char* first, const char* second) {
  // Trim runs before the emptiness test, so a value of only blanks counts as missing and the
  // second name is tried.
  std::string v = Trim(params.Value(first));
  if (v.empty() && second != nullptr) v = Trim(params.Value(second));
  return v;
}

size_t CountColons(const std::string& s) { return std::count(s.begin(), s.end(), ':'); }

// "tcps://" or "tcp://" at the start, in any letter case: its length, or 0.
size_t ProtocolPrefix(const std::string& s) {
  for (const char* prefix : {"tcps://", "tcp://"}) {
    const size_t n = std::strlen(prefix);
    if (s.size() >= n && SameText(s.substr(0, n), prefix)) return n;
  }
  return 0;
}

// An empty value stays empty in both directions, so an unset wallet password is never passed to
// the scrambler.
std::string StoredSecret(const std::string& plain) { return plain.empty() ? std::string() : EncryptPassword(plain); }

std::string PlainSecret(const std::string& stored) { return stored.empty() ? stored : DecryptPassword(stored); }

}  // namespace

std::string ReadPasswordFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::string line;
  // A file that opens but is empty only reaches eof on the first getline, which is not treated as
  // an error and gives an empty password. Only a failed open or a read error throws.
  if (!in || (!std::getline(in, line) && !in.eof())) {
    throw EConfigError("Cannot read the password file \"" + fileName + "\": " + std::strerror(errno));
  }
  // Drops a trailing carriage return, so a file saved with CRLF line ends gives the same password
  // as one saved with LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Checks the fields in this order and keeps only the first missing field's message. A Database
// text is not checked any further.
bool TOracleDBLogonOption::Validate() {
  if (Username.empty()) {
    ErrorMessage = "Please enter Username.";
    return false;
  }
  if (Password.empty()) {
    ErrorMessage = "Please enter Password.";
    return false;
  }
  if (Database.empty()) {
    ErrorMessage = "Please enter Database.";
    return false;
  }
  return true;
}

void TOracleDBLogonOption::LoadFromCmdLine(const TStringList& params) {
  Username = CmdValue(params, "oracle_username", "username");
  Password = CmdValue(params, "oracle_password", "password");
  // The password comes from the argument first, then the password file, then the environment
  // variable. A set but empty variable leaves it empty, and Validate then rejects it.
  if (Password.empty()) {
    std::string file = Trim(params.Value("oracle_password_file"));
    if (!file.empty()) {
      Password = ReadPasswordFile(file);
    } else if (const char* value = std::getenv(kOraclePasswordVariable)) {
      Password = value;
    }
  }
  Database = CmdValue(params, "oracle_database", "database");
  WalletFolder = Trim(params.Value("oracle_wallet"));
  WalletPassword = Trim(params.Value("oracle_wallet_password"));
  UseTls = SameText(Database.substr(0, ProtocolPrefix(Database)), "tcps://");
  std::string mode = Trim(params.Value("oracle_mode"));
  // Only oracle_mode is lower-cased here. ApplyToConnection lower-cases again, so a mixed-case
  // mode value works as well.
  Mode = mode.empty() ? Trim(params.Value("mode")) : LowerCase(mode);
  std::string unicode = Trim(params.Value("oracle_unicode"));
  UseUnicode = unicode.empty() ? Trim(params.Value("unicode")) : LowerCase(unicode);
  // ApplyToConnection compares the lower-cased value with "true", so this default sends CharLength
  // 0.
  if (UseUnicode.empty()) UseUnicode = "False";
  // A database without ":" is a net service alias; taking it through the
  // direct form would give the server text "::alias".
  if (CountColons(Database) == 0) {
    // Only a text without colons resets these. Other texts keep Protocol, Server and Port as they
    // were, which ConnectionServer bypasses when the text has two or more colons or a protocol
    // prefix.
    Protocol = kOciConnect;
    Server.clear();
    Port.clear();
  }
}

std::string TOracleDBLogonOption::GetCmdLineParams() const {
  // Each pair starts with a blank so the pieces join into one argument string. For example,
  // ("oracle_mode", "normal") gives  oracle_mode="normal".
  auto param = [](const char* key, const std::string& value) {
    return std::string(" ") + key + "=\"" + value + "\"";
  };
  // The database is written as ConnectionServer, so a later LoadFromCmdLine reading it gets the
  // full server text and not the bare service name.
  std::string out = param("oracle_username", Username) + param("oracle_password", Password) +
                    param("oracle_database", ConnectionServer()) + param("oracle_mode", Mode) +
                    param("oracle_unicode", UseUnicode);
  // The wallet pairs are added only when set.
  if (!WalletFolder.empty()) out += param("oracle_wallet", WalletFolder);
  if (!WalletPassword.empty()) out += param("oracle_wallet_password", WalletPassword);
  return out;
}

std::string TOracleDBLogonOption::ServerString() const {
  if (Protocol != kOciConnect && UseTls) return "tcps://" + Server + ":" + Port + "/" + Database;
  if (Protocol != kOciConnect) return Server + ":" + Port + ":" + Database;
  return Database;
}

std::string TOracleDBLogonOption::ConnectionServer() const {
  return CountColons(Database) >= 2 || ProtocolPrefix(Database) ? Database : ServerString();
}

void TOracleDBLogonOption::ParseServer(const std::string& text) {
  Server.clear();
  Port.clear();
  Database.clear();
  if (const size_t prefix = ProtocolPrefix(text)) {
    // tcps://host[:port][/service]: the fields of a direct connection.
    Protocol = kTcpIpConnect;
    UseTls = prefix == 7;
    std::string rest = text.substr(prefix);
    // The service is everything after the first slash, including any further slashes.
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) {
      Database = rest.substr(slash + 1);
      rest.erase(slash);
    }
    const size_t colon = rest.rfind(':');
    Server = colon == std::string::npos ? rest : rest.substr(0, colon);
    Port = colon == std::string::npos ? "1521" : rest.substr(colon + 1);
    return;
  }
  UseTls = false;
  // An empty text also lands here, as OCI with an empty Database.
  if (text.find(':') == std::string::npos) {
    Protocol = kOciConnect;
    Database = text;
    return;
  }
  Protocol = kTcpIpConnect;
  // Delimited split: ":" and blanks both separate parts; empty parts count.
  std::vector<std::string> parts;
  std::string part;
  // For example, "db:1521:orcl" and "db 1521 orcl" both split into db, 1521, orcl, and "db::orcl"
  // leaves Port empty. Parts after the third are ignored.
  for (char c : text) {
    if (c == ':' || c == ' ') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  // After the final push_back there is at least one part, so Server is always set.
  if (parts.size() > 0) Server = parts[0];
  if (parts.size() > 1) Port = parts[1];
  if (parts.size() > 2) Database = parts[2];
}

void TOracleDBLogonOption::ApplyToConnection(TConnection& connection) {
  connection.SetUserName(Username);
  connection.SetPassword(Password);
  connection.SetServer(ConnectionServer());
  if (CountColons(connection.Server()) > 1) connection.SetProviderOption("Direct", "True");
  connection.SetProviderOption("UseUnicode", UseUnicode);
  connection.SetProviderOption("CharLength", LowerCase(UseUnicode) == "true" ? "1" : "0");
  std::string mode = LowerCase(Mode);
  // An empty or unknown mode maps to cmNormal.
  connection.SetProviderOption(
      "ConnectMode", mode == "sysdba" ? "cmSysDBA" : mode == "sysoper" ? "cmSysOper" : "cmNormal");
  // Empty values are written too, replacing any earlier wallet settings on the connection.
  connection.SetProviderOption("WalletFolder", WalletFolder);
  connection.SetProviderOption("WalletPassword", WalletPassword);
}

void TOracleDBLogonOption::LoadFromConnection(TConnection& connection) {
  Username = connection.UserName();
  Password = connection.Password();
  ParseServer(connection.Server());
  std::string mode = connection.ProviderOption("ConnectMode");
  // The reverse of ApplyToConnection's mapping, always in lower case. Any other provider value
  // reads back as "normal".
  Mode = mode == "cmSysDBA" ? "sysdba" : mode == "cmSysOper" ? "sysoper" : "normal";
  // Taken exactly as the provider holds it, so this may be empty, unlike LoadFromCmdLine's "False"
  // default.
  UseUnicode = connection.ProviderOption("UseUnicode");
  WalletFolder = connection.ProviderOption("WalletFolder");
  WalletPassword = connection.ProviderOption("WalletPassword");
}

void TOracleDBLogonOption::LoadOwnRegistryValues(const TSettingsData& data, const std::string& key) {
  // A missing value reads as "".
  auto get = [&](const char* name) { return data.GetString(key, name).value_or(""); };
  Username = get("Username");
  Protocol = get("Protocol");
  Server = get("Server");
  Port = get("Port");
  Database = get("Database");
  Mode = get("Mode");
  // Only "1" means true, matching what SaveOwnRegistryValues writes.
  UseTls = get("UseTLS") == "1";
  WalletFolder = get("WalletFolder");
  WalletPassword = PlainSecret(get("WalletPassword"));
}

void TOracleDBLogonOption::SaveOwnRegistryValues(TSettingsData& data, const std::string& key) {
  data.WriteString(key, "Username", Username);
  data.WriteString(key, "Protocol", Protocol);
  data.WriteString(key, "Server", Server);
  data.WriteString(key, "Port", Port);
  data.WriteString(key, "Database", Database);
  data.WriteString(key, "Mode", Mode);
  data.WriteString(key, "UseTLS", UseTls ? "1" : "0");
  data.WriteString(key, "WalletFolder", WalletFolder);
  // Kept, scrambled, only where the logon's password is.
  data.WriteString(key, "WalletPassword", SavePassword ? StoredSecret(WalletPassword) : std::string());
}

void TOracleDBLogonOption::LoadOwnFileValues(const TIniFile& ini, const std::string& section) {
  Username = ini.ReadString(section, "Username");
  Protocol = ini.ReadString(section, "Protocol");
  Server = ini.ReadString(section, "Server");
  // Unlike the registry load, a missing port here falls back to "1521".
  Port = ini.ReadString(section, "Port", "1521");
  Database = ini.ReadString(section, "Database");
  Mode = ini.ReadString(section, "Mode");
  UseTls = ini.ReadBool(section, "UseTLS", false);
  WalletFolder = ini.ReadString(section, "WalletFolder");
  WalletPassword = PlainSecret(ini.ReadString(section, "WalletPassword"));
}

void TOracleDBLogonOption::SaveOwnFileValues(TIniFile& ini, const std::string& section) {
  ini.WriteString(section, "Username", Username);
  ini.WriteString(section, "Protocol", Protocol);
  ini.WriteString(section, "Server", Server);
  ini.WriteString(section, "Port", Port);
  ini.WriteString(section, "Database", Database);
  ini.WriteString(section, "Mode", Mode);
  ini.WriteBool(section, "UseTLS", UseTls);
  ini.WriteString(section, "WalletFolder", WalletFolder);
  // Unlike the registry, the file always keeps the scrambled wallet password, whatever
  // SavePassword holds.
  ini.WriteString(section, "WalletPassword", StoredSecret(WalletPassword));
}

}  // namespace corvane
