// Logon option storage shared by every database kind: the settings store
// entries, the file sections and the descriptions.
#include "db/DBLogonOption.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/Errors.h"
#include "app/FileDescriptor.h"
#include "app/IniFile.h"
#include "app/Settings.h"
#include "app/StrUtil.h"
#include "db/PasswordScrambler.h"
#include "db/SSHTunnel.h"
#include "db/access/Connection.h"

namespace corvane {

namespace {

// A value missing from the store reads as the fallback, which is "" unless given.
std::string StringValue(const TSettingsData& data, const std::string& key, const std::string& name,
                        const std::string& fallback = "") {
  return data.GetString(key, name).value_or(fallback);
}

bool FlagValue(const TSettingsData& data, const std::string& key, const std::string& name) {
  // A missing flag reads as false; any nonzero DWORD is true.
  return data.ReadDWord(key, name).value_or(0) != 0;
}

// The stored form of a password: scrambled, or "" for none. Scrambling
// refuses what it cannot store faithfully, before anything is written.
std::string StoredPassword(const std::string& plain) {
  return plain.empty() ? std::string() : EncryptPassword(plain);
}

std::string PlainPassword(const std::string& stored, bool encrypted) {
  // A stored text is decrypted only when it is flagged encrypted and not empty, so "" stays "" and
  // plain text passes through.
  return encrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

// A file that is about to hold a password is made readable by its owner
// only (created so when missing), before the password goes in.
void RestrictToOwner(const std::string& fileName) {
  // The 0600 mode of open applies only when the file is created; fchmod below sets it on a file
  // that already existed with wider rights.
  TFileDescriptor fd(::open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  if (!fd.IsOpen()) {
    throw EFileError("Cannot open " + fileName + ": " + std::strerror(errno));
  }
  if (::fchmod(fd.Get(), 0600) != 0) {
    throw EFileError("Cannot protect " + fileName + ": " + std::strerror(errno));
  }
}

}  // namespace

// --- TLogonOption ----------------------------------------------------------

std::string TLogonOption::EntryKey(const std::string& entry) const {
  // Entries are subkeys of the kind's list key; the backslash separates keys, so one inside an
  // entry name is encoded first.
  return RegistryKey() + "\\" + EncodeEntryName(entry);
}

std::string TLogonOption::EncodeEntryName(const std::string& entry) {
  // For example, entry "host\inst" is stored as subkey "host//inst".
  return ReplaceAll(entry, "\\", "//");
}

std::string TLogonOption::DecodeEntryName(const std::string& name) {
  // Both "//" and "_$slash$_" decode to a backslash, so names in either stored form list the same
  // way.
  return ReplaceAll(ReplaceAll(name, "//", "\\"), "_$slash$_", "\\");
}

void TLogonOption::GetRecentEntries(TStringList& list) const {
  list.Clear();
  for (const auto& name : SettingsStore().SubKeys(RegistryKey())) {
    // "LastTime" is a subkey of the list key that is not an entry, so it is left out of the list.
    if (name == "LastTime") continue;
    list.Add(DecodeEntryName(name));
  }
}

std::string TLogonOption::GetLastEntry(const std::string& role) const {
  // The value is named after the role, e.g. role "Source" reads "LastSourceServer"; a missing
  // value gives "".
  return SettingsStore().GetString(RegistryKey(), "Last" + role + "Server").value_or("");
}

void TLogonOption::SetLastEntry(const std::string& entry, const std::string& role) {
  SettingsStore().WriteString(RegistryKey(), "Last" + role + "Server", entry);
}

// --- TDBLogonOption --------------------------------------------------------

std::string TDBLogonOption::RegistryKey() const {
  std::string kind = GetDBType();
  // Two kinds are stored under shorter names; e.g. "PostgreSQL" uses the "PostgresList" key.
  if (kind == "PostgreSQL") kind = "Postgres";
  if (kind == "SQL Server") kind = "SqlServer";
  return "Software\\Brenlow\\" + kind + "List";
}

void TDBLogonOption::LoadFromRegistry(const std::string& entry) {
  std::string key = EntryKey(entry);
  SettingsStore().Update([&](TSettingsData& data) {
    // The flags are read first, because PasswordEncrypted decides whether Password is decrypted.
    SavePassword = FlagValue(data, key, "Save Password");
    PasswordEncrypted = FlagValue(data, key, "PasswordEncrypted");
    Password = PlainPassword(StringValue(data, key, "Password"), PasswordEncrypted);
    // This is kept as the stored text, "0" when missing, unlike the file form below.
    UseUnicode = StringValue(data, key, "UseUnicode", "0");
    UseSSH = FlagValue(data, key, "UseSSH");
    SSHOption.SSHHost = StringValue(data, key, "SSHHost");
    // The SSH port defaults to 22 when it is not stored.
    SSHOption.SSHPort = static_cast<int>(data.ReadDWord(key, "SSHPort").value_or(22));
    SSHOption.SSHUserName = StringValue(data, key, "SSHUserName");
    SSHOption.SSHSavePassword = FlagValue(data, key, "SSHSavePassword");
    SSHOption.SSHPasswordEncrypted = FlagValue(data, key, "SSHPasswordEncrypted");
    SSHOption.SSHPassword =
        PlainPassword(StringValue(data, key, "SSHPassword"), SSHOption.SSHPasswordEncrypted);
    SSHOption.SSHKeyFile = StringValue(data, key, "SSHKeyFile");
    // The kind's own values are read from the same key in the same Update.
    LoadOwnRegistryValues(data, key);
  });
}

void TDBLogonOption::SaveToRegistry(const std::string& entry) {
  std::string key = EntryKey(entry);
  // Both stored passwords are worked out before the Update, so a password that cannot be scrambled
  // raises before the entry is touched; a password that is not saved is stored as "".
  std::string password = SavePassword ? StoredPassword(Password) : std::string();
  std::string sshPassword =
      UseSSH && SSHOption.SSHSavePassword ? StoredPassword(SSHOption.SSHPassword) : std::string();
  // The entry is always written with PasswordEncrypted 1, and the flag in memory is set to match.
  PasswordEncrypted = true;
  SettingsStore().Update([&](TSettingsData& data) {
    data.CreateKey(key);
    data.WriteDWord(key, "Save Password", SavePassword ? 1 : 0);
    data.WriteDWord(key, "PasswordEncrypted", 1);
    data.WriteString(key, "Password", password);
    data.WriteString(key, "UseUnicode", UseUnicode);
    data.WriteDWord(key, "UseSSH", UseSSH ? 1 : 0);
    // Without SSH the entry's SSH values are left as they are; only UseSSH is rewritten as 0.
    if (UseSSH) {
      data.WriteString(key, "SSHHost", SSHOption.SSHHost);
      data.WriteDWord(key, "SSHPort", static_cast<uint32_t>(SSHOption.SSHPort));
      data.WriteString(key, "SSHUserName", SSHOption.SSHUserName);
      data.WriteDWord(key, "SSHSavePassword", SSHOption.SSHSavePassword ? 1 : 0);
      data.WriteDWord(key, "SSHPasswordEncrypted", 1);
      data.WriteString(key, "SSHPassword", sshPassword);
      // An empty key file removes the value, so an entry that once had one does not keep it.
      if (!SSHOption.SSHKeyFile.empty()) data.WriteString(key, "SSHKeyFile", SSHOption.SSHKeyFile);
      else data.DeleteValue(key, "SSHKeyFile");
    }
    SaveOwnRegistryValues(data, key);
  });
  if (UseSSH) SSHOption.SSHPasswordEncrypted = true;
}

void TDBLogonOption::LoadFromFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  SavePassword = ini.ReadBool(section, "SavePassword", false);
  PasswordEncrypted = ini.ReadBool(section, "PasswordEncrypted", false);
  Password = PlainPassword(ini.ReadString(section, "Password"), PasswordEncrypted);
  // The file holds a boolean, turned into the "True"/"False" text that UseUnicode carries.
  UseUnicode = ini.ReadBool(section, "UseUnicode", false) ? "True" : "False";
  UseSSH = ini.ReadBool(section, "UseSSH", false);
  SSHOption.SSHHost = ini.ReadString(section, "SSHHost");
  SSHOption.SSHPort = ini.ReadInteger(section, "SSHPort", 22);
  SSHOption.SSHUserName = ini.ReadString(section, "SSHUserName");
  SSHOption.SSHSavePassword = ini.ReadBool(section, "SSHSavePassword", false);
  SSHOption.SSHPasswordEncrypted = ini.ReadBool(section, "SSHPasswordEncrypted", false);
  SSHOption.SSHPassword =
      PlainPassword(ini.ReadString(section, "SSHPassword"), SSHOption.SSHPasswordEncrypted);
  SSHOption.SSHKeyFile = ini.ReadString(section, "SSHKeyFile");
  LoadOwnFileValues(ini, section);
}

void TDBLogonOption::SaveToFile(const std::string& fileName, const std::string& section) {
  // Unlike the registry, the file gets the scrambled password whenever one is set, whatever
  // SavePassword says.
  std::string password = StoredPassword(Password);
  std::string sshPassword = UseSSH ? StoredPassword(SSHOption.SSHPassword) : std::string();
  TIniFile ini(fileName);
  // The file is restricted before the first password is written; with no password it keeps its
  // rights.
  if (!password.empty() || !sshPassword.empty()) RestrictToOwner(ini.FileName());
  ini.BeginUpdate();
  ini.WriteBool(section, "SavePassword", SavePassword);
  ini.WriteBool(section, "PasswordEncrypted", true);
  ini.WriteString(section, "Password", password);
  ini.WriteBool(section, "UseUnicode", ReadFlagText(UseUnicode));
  ini.WriteBool(section, "UseSSH", UseSSH);
  // The file also records the kind, which the registry form keeps in its key name.
  ini.WriteString(section, "DBType", GetDBType());
  if (UseSSH) {
    ini.WriteString(section, "SSHHost", SSHOption.SSHHost);
    ini.WriteInteger(section, "SSHPort", SSHOption.SSHPort);
    ini.WriteString(section, "SSHUserName", SSHOption.SSHUserName);
    ini.WriteBool(section, "SSHSavePassword", SSHOption.SSHSavePassword);
    ini.WriteBool(section, "SSHPasswordEncrypted", true);
    ini.WriteString(section, "SSHPassword", sshPassword);
    // Written only when set, so files of password logons stay as they were.
    if (!SSHOption.SSHKeyFile.empty()) ini.WriteString(section, "SSHKeyFile", SSHOption.SSHKeyFile);
    else ini.DeleteKey(section, "SSHKeyFile");
  }
  SaveOwnFileValues(ini, section);
  ini.EndUpdate();
  // The flags are set only after EndUpdate, so a write that raises leaves them as they were.
  PasswordEncrypted = true;
  if (UseSSH) SSHOption.SSHPasswordEncrypted = true;
}

std::string TDBLogonOption::GetDescription() const {
  // UseSSH shows as -1 when set and 0 otherwise.
  return "DBType: " + GetDBType() + ", UseSSH: " + (UseSSH ? "-1" : "0") +
         ", UseUnicode: " + UseUnicode;
}

void TDBLogonOption::LoadFromLogon(TConnection& connection, TSSHTunnel& tunnel) {
  // The tunnel's state, not a stored flag, decides UseSSH.
  UseSSH = tunnel.IsActive();
  SSHOption.SSHHost = tunnel.Host;
  SSHOption.SSHPort = tunnel.HostPort;
  SSHOption.SSHUserName = tunnel.UserName;
  SSHOption.SSHPassword = tunnel.Password;
  SSHOption.SSHKeyFile = tunnel.KeyFile;
  LoadFromConnection(connection);
}

// The tunnel takes the SSH settings first, then the kind's connection settings.
void TDBLogonOption::ApplyToLogon(TConnection& connection, TSSHTunnel& tunnel) {
  tunnel.Host = SSHOption.SSHHost;
  tunnel.HostPort = SSHOption.SSHPort;
  tunnel.UserName = SSHOption.SSHUserName;
  tunnel.Password = SSHOption.SSHPassword;
  tunnel.KeyFile = SSHOption.SSHKeyFile;
  ApplyToConnection(connection);
}

std::string TDBLogonOption::GetConnectionDescription(const TConnection& connection) const {
  if (!UseSSH) return ConnectionDescription(connection);
  // Through the tunnel the connection's server is 127.0.0.1 and a local
  // port; named after that, every tunnelled logon would share one entry.
  // ApplyToConnection only reads the option.
  TConnection target(connection.ProviderName());
  // The const_cast relies on ApplyToConnection writing only to target.
  const_cast<TDBLogonOption*>(this)->ApplyToConnection(target);
  return ConnectionDescription(target);
}

std::string ConnectionDescription(const TConnection& connection) {
  std::string s;
  if (!connection.UserName().empty()) s += connection.UserName() + "@";
  if (!connection.Server().empty()) s += connection.Server() + ":";
  // For example, user "u", server "h", port 5432 and no database give "u@h:5432:", and the
  // trailing colon is dropped to leave "u@h:5432".
  if (connection.Port() > 0) s += std::to_string(connection.Port()) + ":";
  if (!connection.Database().empty()) s += connection.Database();
  if (!s.empty() && s.back() == ':') s.pop_back();
  return s;
}

}  // namespace corvane
