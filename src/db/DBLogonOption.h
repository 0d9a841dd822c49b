// Logon options: the connection settings of one database kind, as typed in
// the logon dialog, remembered in the settings store, kept in session and
// batch files ("SourceDB"/"TargetDB" sections) or given on the command line.
// An option checks its settings, stores and reads them, pushes them into an
// access-layer connection (and reads them back) and describes them as text.
// Passwords are plain in memory and scrambled wherever they are stored.
//
// Per-kind options (TOracleDBLogonOption, TSqliteDBLogonOption) are created by
// composed class name with the role "DBLogonOption".
#pragma once

#include <string>

#include "app/Object.h"
#include "app/StringList.h"

namespace corvane {

class TConnection;
class TIniFile;
class TSettingsData;
class TSSHTunnel;

// The connection's user + "@", server + ":", port + ":" and database, each
// when set, without a trailing ":": "scott@db1:1521:ORCL", "scott@PROD", or a
// file path. It names remembered logons and describes databases.
std::string ConnectionDescription(const TConnection& connection);

// The SSH tunnel settings of a logon.
struct TSSHConnectionOption {
  std::string SSHHost;
  int SSHPort = 22;
  std::string SSHUserName;
  bool SSHSavePassword = false;
  std::string SSHPassword;  // plain in memory
  bool SSHPasswordEncrypted = false;
  // A private key file for public-key authentication ("" for password
  // authentication); SSHPassword is then the key's passphrase.
  std::string SSHKeyFile;
};

class TLogonOption : public TObject {
 public:
  std::string ClassName() const override { return "TLogonOption"; }

  std::string Password;  // plain in memory
  bool SavePassword = false;
  bool PasswordEncrypted = false;
  std::string ErrorMessage;  // why the last Validate failed

  // The settings store key that holds one subkey per remembered logon.
  virtual std::string RegistryKey() const = 0;
  // False with ErrorMessage set when the settings cannot be used; never throws.
  virtual bool Validate() = 0;
  // The remembered logon `entry` (a GetConnectionDescription text).
  virtual void LoadFromRegistry(const std::string& entry) = 0;
  virtual void SaveToRegistry(const std::string& entry) = 0;
  // A section of a session or batch file.
  virtual void LoadFromFile(const std::string& fileName, const std::string& section) = 0;
  virtual void SaveToFile(const std::string& fileName, const std::string& section) = 0;
  virtual std::string GetDBType() const = 0;
  // The command line's name=value parameters.
  virtual void LoadFromCmdLine(const TStringList& params) = 0;
  // The same settings as command-line parameters, each " key=\"value\"".
  virtual std::string GetCmdLineParams() const = 0;
  virtual std::string GetDescription() const { return ""; }

  // RegistryKey + "\" + EncodeEntryName(entry).
  std::string EntryKey(const std::string& entry) const;
  // "\" separates key parts in the store, so it is written "//" in entry names.
  static std::string EncodeEntryName(const std::string& entry);
  static std::string DecodeEntryName(const std::string& name);
  // The remembered logons, most recent store order, decoded. The list is
  // emptied first.
  void GetRecentEntries(TStringList& list) const;
  // The entry used last in a role ("Source", "Dest" or "").
  std::string GetLastEntry(const std::string& role) const;
  void SetLastEntry(const std::string& entry, const std::string& role);
};

class TDBLogonOption : public TLogonOption {
 public:
  std::string ClassName() const override { return "TDBLogonOption"; }

  std::string UseUnicode = "False";  // "True"/"False" in any case
  bool UseSSH = false;
  TSSHConnectionOption SSHOption;

  // "Software\Brenlow\" + kind + "List".
  std::string RegistryKey() const override;
  void LoadFromRegistry(const std::string& entry) override;
  void SaveToRegistry(const std::string& entry) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  std::string GetDBType() const override { return DBTypeName(); }
  // "DBType: <kind>, UseSSH: -1|0, UseUnicode: <text>".
  std::string GetDescription() const override;

  virtual void LoadFromConnection(TConnection& connection) = 0;
  virtual void ApplyToConnection(TConnection& connection) = 0;
  virtual std::string DBTypeName() const = 0;
  // The tunnel's state and settings, then the connection's.
  virtual void LoadFromLogon(TConnection& connection, TSSHTunnel& tunnel);
  // The SSH settings into the tunnel, then the settings into the connection.
  virtual void ApplyToLogon(TConnection& connection, TSSHTunnel& tunnel);
  // Once, when the logon creates its connection.
  virtual void InitConnection(TConnection& connection) {}
  virtual void AfterConnect(TConnection& connection) {}
  // user + "@", server + ":", port + ":", database, without a trailing ":".
  // It names the remembered logon and describes the database elsewhere. With
  // UseSSH the connection points at the tunnel's local end, so the text is
  // made from the database the option names instead.
  virtual std::string GetConnectionDescription(const TConnection& connection) const;

 protected:
  // The kind's own values, after the shared ones.
  virtual void LoadOwnRegistryValues(const TSettingsData& data, const std::string& key) {}
  virtual void SaveOwnRegistryValues(TSettingsData& data, const std::string& key) {}
  virtual void LoadOwnFileValues(const TIniFile& ini, const std::string& section) {}
  virtual void SaveOwnFileValues(TIniFile& ini, const std::string& section) {}
};

}  // namespace corvane
