// Logon options: command-line keys and fallbacks, how settings become a
// connection (direct mode for host:port:service), validation texts, and the
// remembered-logon and file-section forms with scrambled passwords.
#include "db/DBLogonOption.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/Errors.h"
#include "app/IniFile.h"
#include "app/Settings.h"
#include "db/OracleDBLogonOption.h"
#include "db/SSHTunnel.h"
#include "db/SqliteDBLogonOption.h"
#include "db/access/Connection.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Builds a name=value parameter list in the order given, so a test can put an own key before or
// after the shared key it falls back to.
TStringList Params(std::initializer_list<std::string> lines) { return TStringList(lines); }

// Oracle's own keys carry the oracle_ prefix and the plain keys are read only when the own key is
// missing or blank after trimming. In the first case "oracle_username= scott " gives "scott"
// although "username=other" comes earlier, so list order does not decide.
TEST(OracleLogonOption, CommandLineKeysFallBackAndLowerCase) {
  struct Case {
    const char* name;
    TStringList params;
    // Expected values after LoadFromCmdLine, in this order; unicode is "False" when neither
    // oracle_unicode nor unicode is given.
    std::string username, password, database, mode, unicode;
  } cases[] = {
      {"own keys win and are trimmed",
       Params({"username=other", "oracle_username= scott ", "oracle_password=tiger ",
               "password=x", "oracle_database=db1:1521:ORCL", "database=y"}),
       "scott", "tiger", "db1:1521:ORCL", "", "False"},
      {"shared keys when own ones are missing",
       Params({"username=scott", "password=tiger", "database=PROD"}), "scott", "tiger", "PROD", "",
       "False"},
      {"an empty own key falls back",
       Params({"oracle_username=", "username=scott", "oracle_password=  ", "password=tiger"}),
       "scott", "tiger", "", "", "False"},
      {"own mode and unicode are lower-cased",
       Params({"oracle_mode=SYSDBA", "mode=normal", "oracle_unicode=TRUE", "unicode=false"}), "",
       "", "", "sysdba", "true"},
      {"shared mode and unicode keep their case", Params({"mode=SYSDBA", "unicode=TRUE"}), "", "",
       "", "SYSDBA", "TRUE"},
  };
  for (const auto& c : cases) {
    TOracleDBLogonOption o;
    // A fresh option per case, loaded once. The fourth case shows that values from oracle_mode and
    // oracle_unicode come back lower-cased ("SYSDBA" gives "sysdba"), while the fifth keeps
    // "SYSDBA" and "TRUE" from the shared keys.
    o.LoadFromCmdLine(c.params);
    EXPECT_EQ(o.Username, c.username) << c.name;
    EXPECT_EQ(o.Password, c.password) << c.name;
    EXPECT_EQ(o.Database, c.database) << c.name;
    EXPECT_EQ(o.Mode, c.mode) << c.name;
    EXPECT_EQ(o.UseUnicode, c.unicode) << c.name;
  }
}

// SQLite reads sqlite_ keys; database and password fall back to the shared keys, but unicode does
// not.
TEST(SqliteLogonOption, CommandLineKeysFallBackAndLowerCase) {
  TSqliteDBLogonOption o;
  // "sqlite_database" wins over "database" and is trimmed at both ends but keeps its inner blank,
  // giving "/tmp/a b.db"; "sqlite_unicode=TRUE" becomes "true".
  o.LoadFromCmdLine(Params({"database=/tmp/other.db", "sqlite_database= /tmp/a b.db ",
                            "password=pw", "sqlite_unicode=TRUE", "unicode=false"}));
  EXPECT_EQ(o.Database, "/tmp/a b.db");
  EXPECT_EQ(o.Password, "pw");
  EXPECT_EQ(o.UseUnicode, "true");
  // Loading again into the same object resets values the new list does not give: Password goes
  // from "pw" back to "", and UseUnicode to its default.
  o.LoadFromCmdLine(Params({"database=/tmp/x.db", "unicode=true"}));
  EXPECT_EQ(o.Database, "/tmp/x.db");
  EXPECT_EQ(o.Password, "");
  // "unicode" is no fallback for SQLite.
  EXPECT_EQ(o.UseUnicode, "False");
}

// Each case sets the fields and checks what ApplyToConnection makes of them: the server text, the
// "Direct" provider option ("" when not set), the ConnectMode mapped from Mode, and CharLength,
// which is "1" here only for a unicode value reading true in any case.
TEST(OracleLogonOption, ServerTextAndProviderOptions) {
  struct Case {
    const char* name;
    std::string protocol, server, port, database, mode, unicode;
    std::string expServer, expDirect, expConnectMode, expCharLength;
  } cases[] = {
      {"host:port:service switches to direct mode whatever the protocol says", kOciConnect, "",
       "", "db1:1521:ORCL", "SYSDBA", "TRUE", "db1:1521:ORCL", "True", "cmSysDBA", "1"},
      {"direct fields", kTcpIpConnect, "db1", "1522", "SALES", "sysoper", "False",
       "db1:1522:SALES", "True", "cmSysOper", "0"},
      {"alias through the client", kOciConnect, "ignored", "1", "PROD", "Normal", "0", "PROD",
       "", "cmNormal", "0"},
      {"registry entry without UseUnicode", kOciConnect, "", "", "PROD", "", "0", "PROD", "",
       "cmNormal", "0"},
  };
  // Mode is matched without regard to case ("sysoper" and "SYSDBA" both map), and an empty Mode
  // gives cmNormal. A host:port:service Database such as "db1:1521:ORCL" is taken as the server
  // text even under the OCI protocol. The TCP/IP fields db1, 1522 and SALES join to
  // "db1:1522:SALES". With OCI, Server and Port are ignored and the alias "PROD" is the server
  // text.
  for (const auto& c : cases) {
    TOracleDBLogonOption o;
    o.Username = "scott";
    o.Password = "tiger";
    o.Protocol = c.protocol;
    o.Server = c.server;
    o.Port = c.port;
    o.Database = c.database;
    o.Mode = c.mode;
    o.UseUnicode = c.unicode;
    // A new connection per case, so no provider option from an earlier case carries over.
    TConnection conn("Oracle");
    o.ApplyToConnection(conn);
    EXPECT_EQ(conn.UserName(), "scott") << c.name;
    EXPECT_EQ(conn.Password(), "tiger") << c.name;
    EXPECT_EQ(conn.Server(), c.expServer) << c.name;
    EXPECT_EQ(conn.ProviderOption("Direct"), c.expDirect) << c.name;
    EXPECT_EQ(conn.ProviderOption("ConnectMode"), c.expConnectMode) << c.name;
    EXPECT_EQ(conn.ProviderOption("CharLength"), c.expCharLength) << c.name;
    // The UseUnicode text is passed through unchanged, "0" included, while CharLength is derived
    // from it.
    EXPECT_EQ(conn.ProviderOption("UseUnicode"), c.unicode) << c.name;
  }
}

TEST(OracleLogonOption, CommandLineHostPortServiceAndBareAlias) {
  TOracleDBLogonOption o;
  // The host:port:service text stays whole in Database; the mode is lower-cased because it came
  // from an oracle_ key.
  o.LoadFromCmdLine(Params({"oracle_username=scott", "oracle_password=tiger",
                            "oracle_database=db1:1521:ORCL", "oracle_mode=SYSDBA"}));
  TConnection direct("Oracle");
  o.ApplyToConnection(direct);
  EXPECT_EQ(direct.Server(), "db1:1521:ORCL");
  EXPECT_EQ(direct.ProviderOption("Direct"), "True");
  EXPECT_EQ(direct.ProviderOption("ConnectMode"), "cmSysDBA");
  // Written back for a batch file, the server text stays whole.
  EXPECT_EQ(o.GetCmdLineParams(),
            " oracle_username=\"scott\" oracle_password=\"tiger\" oracle_database=\"db1:1521:ORCL\""
            " oracle_mode=\"sysdba\" oracle_unicode=\"False\"");

  // A bare alias is the alias, not "::PROD".
  TOracleDBLogonOption a;
  // Shared keys keep their case, so the mode written back below is "SYSDBA", unlike the
  // lower-cased one above, and no Direct option is set for an alias.
  a.LoadFromCmdLine(Params({"username=scott", "password=tiger", "database=PROD", "mode=SYSDBA"}));
  TConnection alias("Oracle");
  a.ApplyToConnection(alias);
  EXPECT_EQ(alias.Server(), "PROD");
  EXPECT_EQ(alias.ProviderOption("Direct"), "");
  EXPECT_EQ(alias.ProviderOption("ConnectMode"), "cmSysDBA");
  EXPECT_EQ(a.GetCmdLineParams(),
            " oracle_username=\"scott\" oracle_password=\"tiger\" oracle_database=\"PROD\""
            " oracle_mode=\"SYSDBA\" oracle_unicode=\"False\"");
}

TEST(OracleLogonOption, ReadsBackFromConnection) {
  TConnection conn("Oracle");
  conn.SetUserName("scott");
  conn.SetPassword("tiger");
  conn.SetServer("db1:1521:ORCL");
  conn.SetProviderOption("ConnectMode", "cmSysOper");
  conn.SetProviderOption("UseUnicode", "True");
  TOracleDBLogonOption o;
  // LoadFromConnection splits "db1:1521:ORCL" into Server, Port and Database and picks the TCP/IP
  // protocol. ConnectMode cmSysOper reads back as lower-case "sysoper", and ServerString joins the
  // parts again.
  o.LoadFromConnection(conn);
  EXPECT_EQ(o.Protocol, kTcpIpConnect);
  EXPECT_EQ(o.Server, "db1");
  EXPECT_EQ(o.Port, "1521");
  EXPECT_EQ(o.Database, "ORCL");
  EXPECT_EQ(o.Mode, "sysoper");
  EXPECT_EQ(o.UseUnicode, "True");
  EXPECT_EQ(o.ServerString(), "db1:1521:ORCL");

  conn.SetServer("PROD");
  conn.SetProviderOption("ConnectMode", "");
  // A server text without ":" is an alias: OCI protocol, an empty Server and the alias as
  // Database. An empty ConnectMode reads back as "normal".
  o.LoadFromConnection(conn);
  EXPECT_EQ(o.Protocol, kOciConnect);
  EXPECT_EQ(o.Server, "");
  EXPECT_EQ(o.Database, "PROD");
  EXPECT_EQ(o.Mode, "normal");

  // Blanks separate parts as ":" does.
  o.ParseServer("db1 1521:ORCL");
  EXPECT_EQ(o.Server + "|" + o.Port + "|" + o.Database, "db1|1521|ORCL");
}

TEST(LogonOption, ValidateTexts) {
  TempDir dir;
  std::string existing = dir.File("a.db");
  // An empty file is enough for SQLite's check to pass.
  WriteFileBytes(existing, "");
  struct Case {
    const char* name;
    std::string user, password, database;
    const char* message;
  } oracle[] = {
      {"no user", "", "tiger", "PROD", "Please enter Username."},
      {"no password", "scott", "", "PROD", "Please enter Password."},
      {"no database", "scott", "tiger", "", "Please enter Database."},
      {"complete", "scott", "tiger", "PROD", ""},
  };
  // Each case leaves one field empty, so ErrorMessage names that field. Validate returns true
  // exactly when the expected message is empty, and ErrorMessage is then empty as well.
  for (const auto& c : oracle) {
    TOracleDBLogonOption o;
    o.Username = c.user;
    o.Password = c.password;
    o.Database = c.database;
    EXPECT_EQ(o.Validate(), std::string(c.message).empty()) << c.name;
    EXPECT_EQ(o.ErrorMessage, c.message) << c.name;
  }
  TSqliteDBLogonOption s;
  // With no Database, SQLite asks for a file; with a path that does not exist, the message holds
  // the full path.
  EXPECT_FALSE(s.Validate());
  EXPECT_EQ(s.ErrorMessage, "Please choose Sqlite file.");
  s.Database = dir.File("missing.db");
  EXPECT_FALSE(s.Validate());
  EXPECT_EQ(s.ErrorMessage, "File " + dir.File("missing.db") + " not exists.");
  s.Database = existing;
  // ErrorMessage is cleared by hand, so the passing check does not depend on whether a successful
  // Validate resets it.
  s.ErrorMessage.clear();
  EXPECT_TRUE(s.Validate());
}

TEST(LogonOption, ConnectionDescriptions) {
  struct Case {
    const char* name;
    std::string user, server;
    int port;
    std::string database, expected;
  } cases[] = {
      {"direct", "scott", "db1:1521:ORCL", 0, "", "scott@db1:1521:ORCL"},
      {"alias", "scott", "PROD", 0, "", "scott@PROD"},
      {"separate port and database", "u", "host", 5432, "db", "u@host:5432:db"},
      {"server only", "", "host", 0, "", "host"},
      {"database only", "", "", 0, "/data/x.db", "/data/x.db"},
      {"nothing", "", "", 0, "", ""},
  };
  // One option serves all cases, since with UseSSH off the description is made from the connection
  // passed in. For example, user "u", server "host", port 5432 and database "db" give
  // "u@host:5432:db".
  TSqliteDBLogonOption o;
  for (const auto& c : cases) {
    TConnection conn("SQLite");
    conn.SetUserName(c.user);
    conn.SetServer(c.server);
    // Port 0 counts as unset: "host" with port 0 gives "host", with no ":0" and no "@" when the
    // user is empty.
    conn.SetPort(c.port);
    conn.SetDatabase(c.database);
    EXPECT_EQ(o.GetConnectionDescription(conn), c.expected) << c.name;
  }
}

TEST(LogonOption, NamesAndDescriptions) {
  TOracleDBLogonOption ora;
  TSqliteDBLogonOption lite;
  EXPECT_EQ(ora.RegistryKey(), "Software\\Brenlow\\OracleList");
  EXPECT_EQ(lite.RegistryKey(), "Software\\Brenlow\\SqliteList");
  // EncodeEntryName writes each "\" as "//", so the entry "a\b" becomes "a//b" under the Oracle
  // list key.
  EXPECT_EQ(ora.EntryKey("a\\b"), "Software\\Brenlow\\OracleList\\a//b");
  // Decoding turns both "//" and "_$slash$_" into "\".
  EXPECT_EQ(TLogonOption::DecodeEntryName("a//b_$slash$_c"), "a\\b\\c");
  ora.UseSSH = true;
  ora.UseUnicode = "True";
  // UseSSH prints as -1 for true and 0 for false; UseUnicode prints as the stored text.
  EXPECT_EQ(ora.GetDescription(), "DBType: Oracle, UseSSH: -1, UseUnicode: True");
  EXPECT_EQ(lite.GetDescription(), "DBType: Sqlite, UseSSH: 0, UseUnicode: False");

  TConnection conn("SQLite");
  // InitConnection sets SQLite's Direct and NativeDate provider options before any settings are
  // applied.
  lite.InitConnection(conn);
  EXPECT_EQ(conn.ProviderOption("Direct"), "True");
  EXPECT_EQ(conn.ProviderOption("NativeDate"), "False");
  lite.Database = "/tmp/a.db";
  lite.Password = "pw";
  lite.UseUnicode = "true";
  // ApplyToConnection writes Database, Password and the UseUnicode text as they are, and
  // LoadFromConnection on a fresh option reads the same three back.
  lite.ApplyToConnection(conn);
  EXPECT_EQ(conn.Database(), "/tmp/a.db");
  EXPECT_EQ(conn.Password(), "pw");
  EXPECT_EQ(conn.ProviderOption("UseUnicode"), "true");
  TSqliteDBLogonOption back;
  back.LoadFromConnection(conn);
  EXPECT_EQ(back.Database + "|" + back.Password + "|" + back.UseUnicode, "/tmp/a.db|pw|true");
  // SQLite's parameters use the sqlite_ prefix in the order database, password, unicode.
  EXPECT_EQ(lite.GetCmdLineParams(),
            " sqlite_database=\"/tmp/a.db\" sqlite_password=\"pw\" sqlite_unicode=\"true\"");
}

TEST(LogonOption, TunnelSettingsGoBothWays) {
  TOracleDBLogonOption o;
  o.Username = "scott";
  o.Database = "db1:1521:ORCL";
  o.SSHOption.SSHHost = "gate";
  o.SSHOption.SSHPort = 2222;
  o.SSHOption.SSHUserName = "tunnel";
  o.SSHOption.SSHPassword = "secret";
  TConnection conn("Oracle");
  TSSHTunnel tunnel;
  // ApplyToLogon copies the SSH host, port, user and password into the tunnel even with UseSSH
  // off. It then applies the Oracle settings, so the connection gets the host:port:service text
  // from Database.
  o.ApplyToLogon(conn, tunnel);
  EXPECT_EQ(tunnel.Host + "|" + std::to_string(tunnel.HostPort) + "|" + tunnel.UserName + "|" +
                tunnel.Password,
            "gate|2222|tunnel|secret");
  EXPECT_EQ(conn.Server(), "db1:1521:ORCL");
  TOracleDBLogonOption back;
  back.UseSSH = true;
  // LoadFromLogon takes UseSSH from the tunnel's state, replacing the true set just before, while
  // the SSH fields and the logon fields still come back.
  back.LoadFromLogon(conn, tunnel);
  EXPECT_FALSE(back.UseSSH);  // the tunnel is not open
  EXPECT_EQ(back.SSHOption.SSHHost, "gate");
  EXPECT_EQ(back.SSHOption.SSHPort, 2222);
  EXPECT_EQ(back.Username, "scott");
}

// Each test gets an empty in-memory settings store, made current for the fixture's lifetime, so
// options read and write it and not a real store.
class RegistryTest : public ::testing::Test {
 protected:
  TMemorySettingsStore store;
  TScopedSettingsStore use{&store};
};

TEST_F(RegistryTest, EntryRoundTripWithScrambledPassword) {
  TOracleDBLogonOption o;
  o.Username = "scott";
  o.Password = "password";
  o.SavePassword = true;
  o.Protocol = kTcpIpConnect;
  o.Server = "db1";
  o.Port = "1521";
  o.Database = "ORCL";
  o.Mode = "SYSDBA";
  o.UseUnicode = "True";
  // The entry name holds no "\", so the key checked below is the list key plus the entry text
  // unchanged.
  o.SaveToRegistry("scott@db1:1521:ORCL");

  const std::string key = "Software\\Brenlow\\OracleList\\scott@db1:1521:ORCL";
  TSettingsData& data = store.Data();
  // Flags are stored as DWORDs 1 or 0. The saved-password flag is named "Save Password" with a
  // blank here, while file sections use "SavePassword".
  EXPECT_EQ(data.ReadDWord(key, "Save Password"), 1u);
  EXPECT_FALSE(data.ValueExists(key, "SavePassword"));
  EXPECT_EQ(data.ReadDWord(key, "PasswordEncrypted"), 1u);
  // Password is stored as scrambled hex text marked by PasswordEncrypted=1. The plain text
  // "password" gives the same hex here as in the file section test below.
  EXPECT_EQ(data.GetString(key, "Password"), "1714FF967D3B4393");
  EXPECT_EQ(data.GetString(key, "UseUnicode"), "True");
  EXPECT_EQ(data.ReadDWord(key, "UseSSH"), 0u);
  // With UseSSH off, no SSH value is written at all.
  EXPECT_FALSE(data.ValueExists(key, "SSHHost"));
  EXPECT_EQ(data.GetString(key, "Protocol"), kTcpIpConnect);
  // Mode is stored as it was set, not lower-cased as on the command line.
  EXPECT_EQ(data.GetString(key, "Mode"), "SYSDBA");

  TOracleDBLogonOption back;
  // Loading turns the scrambled password back into plain text and restores every field saved
  // above.
  back.LoadFromRegistry("scott@db1:1521:ORCL");
  EXPECT_TRUE(back.SavePassword);
  EXPECT_EQ(back.Password, "password");
  EXPECT_EQ(back.Username + "|" + back.Protocol + "|" + back.Server + "|" + back.Port + "|" +
                back.Database + "|" + back.Mode + "|" + back.UseUnicode,
            "scott|TCP/IP Connect|db1|1521|ORCL|SYSDBA|True");

  // Without "Save Password" the password is not kept.
  o.SavePassword = false;
  // Saving over the same entry without SavePassword writes an empty Password and a 0 flag,
  // replacing what was stored before.
  o.SaveToRegistry("scott@db1:1521:ORCL");
  EXPECT_EQ(data.GetString(key, "Password"), "");
  EXPECT_EQ(data.ReadDWord(key, "Save Password"), 0u);
}

TEST_F(RegistryTest, MissingUseUnicodeReadsAsZeroAndMeansNoUnicode) {
  // An entry holding only a Database value.
  store.Data().WriteString("Software\\Brenlow\\OracleList\\old", "Database", "PROD");
  TOracleDBLogonOption o;
  o.LoadFromRegistry("old");
  // A missing UseUnicode reads as "0", not the "False" default. ApplyToConnection passes that "0"
  // through and derives CharLength "0" from it.
  EXPECT_EQ(o.UseUnicode, "0");
  // A missing save flag reads as false, and no password is loaded.
  EXPECT_FALSE(o.SavePassword);
  EXPECT_EQ(o.Password, "");
  TConnection conn("Oracle");
  o.ApplyToConnection(conn);
  EXPECT_EQ(conn.ProviderOption("UseUnicode"), "0");
  EXPECT_EQ(conn.ProviderOption("CharLength"), "0");
}

TEST_F(RegistryTest, SshPartAndRecentAndLastEntries) {
  TSqliteDBLogonOption o;
  o.Database = "/data/one.db";
  o.UseSSH = true;
  o.SSHOption.SSHHost = "gate";
  o.SSHOption.SSHPort = 2200;
  o.SSHOption.SSHSavePassword = true;
  o.SSHOption.SSHPassword = "Tiger";
  // SSH values are written because UseSSH is on, and the SSH password is kept, scrambled, because
  // SSHSavePassword is set.
  o.SaveToRegistry("/data/one.db");
  o.UseSSH = false;
  o.Database = "C:\\old\\two.db";
  // This entry name contains "\", so it is stored encoded and has to decode back for
  // GetRecentEntries.
  o.SaveToRegistry(o.Database);
  // SetLastEntry with role "Dest" writes LastDestServer as a value of the list key itself, not in
  // an entry subkey.
  o.SetLastEntry("/data/one.db", "Dest");
  // A LastTime subkey sits beside the entries; GetRecentEntries below does not list it as a
  // remembered logon.
  store.Data().CreateKey("Software\\Brenlow\\SqliteList\\LastTime");

  const std::string key = "Software\\Brenlow\\SqliteList\\/data/one.db";
  // SSHPassword is stored as scrambled hex and SSHPort as a DWORD.
  EXPECT_EQ(store.Data().GetString(key, "SSHPassword"), "19C84C917A0A0786");
  EXPECT_EQ(store.Data().ReadDWord(key, "SSHPort"), 2200u);
  EXPECT_EQ(store.Data().GetString("Software\\Brenlow\\SqliteList", "LastDestServer"),
            "/data/one.db");

  TSqliteDBLogonOption back;
  TStringList recent;
  back.GetRecentEntries(recent);
  // Entries come back decoded in store order, and the Windows-style path keeps its backslashes.
  EXPECT_EQ(recent.Text("|"), "/data/one.db|C:\\old\\two.db");
  EXPECT_EQ(back.GetLastEntry("Dest"), "/data/one.db");
  // A role that was never set gives an empty entry.
  EXPECT_EQ(back.GetLastEntry("Source"), "");
  back.LoadFromRegistry(recent[0]);
  EXPECT_TRUE(back.UseSSH);
  EXPECT_EQ(back.SSHOption.SSHHost, "gate");
  EXPECT_EQ(back.SSHOption.SSHPassword, "Tiger");
  // Loading the second entry turns UseSSH off again, because that entry was saved with it off.
  back.LoadFromRegistry(recent[1]);
  EXPECT_EQ(back.Database, "C:\\old\\two.db");
  EXPECT_FALSE(back.UseSSH);
}

TEST_F(RegistryTest, PasswordThatCannotBeStoredIsRefusedBeforeWriting) {
  TSqliteDBLogonOption o;
  o.Database = "/data/x.db";
  o.SavePassword = true;
  // A password with bytes above 0x7F cannot be scrambled.
  o.Password = "\xE2\x82\xAC" "uro";
  // The exception comes before anything is written, so the entry's key is not even created.
  EXPECT_THROW(o.SaveToRegistry("/data/x.db"), EConvertError);
  EXPECT_FALSE(store.Data().KeyExists("Software\\Brenlow\\SqliteList\\/data/x.db"));
  // Not saving the password is fine.
  o.SavePassword = false;
  // Without SavePassword the password is not scrambled, so the same entry saves.
  o.SaveToRegistry("/data/x.db");
  EXPECT_TRUE(store.Data().KeyExists("Software\\Brenlow\\SqliteList\\/data/x.db"));
}

TEST(LogonOptionFile, SectionRoundTripWithOwnerOnlyFile) {
  TempDir dir;
  std::string file = dir.File("emp.uld");
  // The file already has a [Load] section, which has to survive the two section writes.
  WriteFileBytes(file, "[Load]\r\nConvertType=TableToTable\r\n");
  ::chmod(file.c_str(), 0644);

  TOracleDBLogonOption o;
  o.Username = "scott";
  o.Password = "password";
  o.SavePassword = false;
  o.Protocol = kTcpIpConnect;
  o.Server = "db1";
  o.Port = "1521";
  o.Database = "ORCL";
  o.Mode = "Normal";
  o.UseUnicode = "true";
  // With SavePassword off, the file section still gets the password scrambled, unlike a remembered
  // logon, where it would be emptied.
  o.SaveToFile(file, "SourceDB");

  TSqliteDBLogonOption s;
  s.Database = "/data/dest.db";
  // SQLite's section has an empty Password but still carries PasswordEncrypted=1.
  s.SaveToFile(file, "TargetDB");

  std::string text = ReadFileBytes(file);
  EXPECT_NE(text.find("[Load]\r\nConvertType=TableToTable\r\n"), std::string::npos) << text;
  // Sections are written with CRLF lines. The shared values come first (SavePassword,
  // PasswordEncrypted, Password, UseUnicode, UseSSH, DBType), then the kind's own. UseUnicode
  // "true" is written as 1.
  EXPECT_NE(text.find("[SourceDB]\r\nSavePassword=0\r\nPasswordEncrypted=1\r\n"
                      "Password=1714FF967D3B4393\r\nUseUnicode=1\r\nUseSSH=0\r\nDBType=Oracle\r\n"
                      "Username=scott\r\nProtocol=TCP/IP Connect\r\nServer=db1\r\nPort=1521\r\n"
                      "Database=ORCL\r\nMode=Normal\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[TargetDB]\r\nSavePassword=0\r\nPasswordEncrypted=1\r\nPassword=\r\n"
                      "UseUnicode=0\r\nUseSSH=0\r\nDBType=Sqlite\r\nDatabase=/data/dest.db\r\n"),
            std::string::npos)
      << text;
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // After saving, only the owner can read and write the file, though it was 0644 before.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  TOracleDBLogonOption back;
  back.LoadFromFile(file, "SourceDB");
  EXPECT_EQ(back.Password, "password");
  // UseUnicode=1 reads back as "True" and 0 as "False", so the "true" casing saved above is not
  // kept.
  EXPECT_EQ(back.UseUnicode, "True");
  EXPECT_EQ(back.Username + "|" + back.Server + "|" + back.Port + "|" + back.Database, "scott|db1|1521|ORCL");
  TSqliteDBLogonOption sback;
  sback.LoadFromFile(file, "TargetDB");
  EXPECT_EQ(sback.Database, "/data/dest.db");
  EXPECT_EQ(sback.UseUnicode, "False");
}

TEST(LogonOptionFile, DefaultsAndSshKeys) {
  TempDir dir;
  std::string file = dir.File("batch.ini");
  // SourceDB has a plain Password with no PasswordEncrypted flag. Bad flags its Password as
  // scrambled, although the value is not hex.
  WriteFileBytes(file,
                 "[SourceDB]\r\nUsername=scott\r\nPassword=tiger\r\nUseSSH=1\r\nSSHHost=gate\r\n"
                 "[Bad]\r\nPasswordEncrypted=1\r\nPassword=XYZ\r\n");
  TOracleDBLogonOption o;
  o.LoadFromFile(file, "SourceDB");
  // Not flagged as scrambled: taken as it is.
  EXPECT_EQ(o.Password, "tiger");
  // Missing values take defaults: Port "1521" for Oracle, UseUnicode "False" and SSHPort 22.
  EXPECT_EQ(o.Port, "1521");
  EXPECT_EQ(o.UseUnicode, "False");
  EXPECT_TRUE(o.UseSSH);
  EXPECT_EQ(o.SSHOption.SSHHost, "gate");
  EXPECT_EQ(o.SSHOption.SSHPort, 22);
  try {
    // Loading a flagged password that is not hex throws EConvertError with exactly this text.
    o.LoadFromFile(file, "Bad");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Error: not a Hex String");
  }

  o.SSHOption.SSHPassword = "Tiger";
  // SSHSavePassword is off, yet the section keeps the SSH password, scrambled and marked by
  // SSHPasswordEncrypted=1, as it does for the logon password.
  o.SaveToFile(file, "SourceDB");
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("SourceDB", "SSHPassword"), "19C84C917A0A0786");
  EXPECT_EQ(ini.ReadString("SourceDB", "SSHPasswordEncrypted"), "1");
  EXPECT_EQ(ini.ReadString("SourceDB", "SSHPort"), "22");
}

// TLS settings: the server text of a direct logon over TLS, the wallet as
// provider options, and the wallet password scrambled wherever it is kept.
TEST_F(RegistryTest, TlsSettingsTravelWithTheLogon) {
  TOracleDBLogonOption o;
  o.Username = "scott";
  o.Password = "tiger";
  o.Protocol = kTcpIpConnect;
  o.Server = "db1";
  o.Port = "2484";
  o.Database = "SALES";
  o.UseTls = true;
  o.WalletFolder = "/home/scott/wallet";
  o.WalletPassword = "walletpw1";
  EXPECT_EQ(o.ServerString(), "tcps://db1:2484/SALES");
  TConnection c("Oracle");
  // The TLS text still sets Direct, and the wallet folder and password become provider options in
  // plain text.
  o.ApplyToConnection(c);
  EXPECT_EQ(c.Server(), "tcps://db1:2484/SALES");
  EXPECT_EQ(c.ProviderOption("Direct"), "True");
  EXPECT_EQ(c.ProviderOption("WalletFolder"), "/home/scott/wallet");
  EXPECT_EQ(c.ProviderOption("WalletPassword"), "walletpw1");
  TOracleDBLogonOption fromConnection;
  fromConnection.LoadFromConnection(c);
  EXPECT_EQ(std::string(fromConnection.UseTls ? "tls" : "plain") + "|" + fromConnection.Protocol + "|" +
                fromConnection.Server + "|" + fromConnection.Port + "|" + fromConnection.Database + "|" +
                fromConnection.WalletFolder + "|" + fromConnection.WalletPassword,
            "tls|TCP/IP Connect|db1|2484|SALES|/home/scott/wallet|walletpw1");

  // Session file: the wallet password is scrambled like the logon's.
  TempDir dir;
  const std::string file = dir.File("s.uld");
  // The file did not exist before; SaveToFile creates it.
  o.SaveToFile(file, "SourceDB");
  const std::string text = ReadFileBytes(file);
  // The TLS values follow the kind's other values, and the plain wallet password appears nowhere
  // in the text.
  EXPECT_NE(text.find("UseTLS=1\r\nWalletFolder=/home/scott/wallet\r\nWalletPassword="), std::string::npos)
      << text;
  EXPECT_EQ(text.find("walletpw1"), std::string::npos) << text;
  TOracleDBLogonOption back;
  back.LoadFromFile(file, "SourceDB");
  EXPECT_TRUE(back.UseTls);
  EXPECT_EQ(back.WalletFolder + "|" + back.WalletPassword, "/home/scott/wallet|walletpw1");

  // Remembered logon: the wallet password only with "Save Password".
  for (const bool save : {true, false}) {
    // Each pass saves over the same "tls" entry, so after the false pass the stored WalletPassword
    // is empty, as checked after the loop.
    o.SavePassword = save;
    o.SaveToRegistry("tls");
    TOracleDBLogonOption remembered;
    remembered.LoadFromRegistry("tls");
    // UseTls and WalletFolder are kept whatever SavePassword is.
    EXPECT_TRUE(remembered.UseTls);
    EXPECT_EQ(remembered.WalletFolder, "/home/scott/wallet");
    EXPECT_EQ(remembered.WalletPassword, save ? "walletpw1" : "") << save;
  }
  EXPECT_EQ(store.Data().GetString("Software\\Brenlow\\OracleList\\tls", "WalletPassword"), "");

  // Command line: the tcps:// text is the server text as it is.
  TOracleDBLogonOption cmd;
  cmd.LoadFromCmdLine(Params({"oracle_username=scott", "oracle_password=tiger",
                              "oracle_database=tcps://db1:2484/SALES", "oracle_wallet=/w"}));
  EXPECT_TRUE(cmd.UseTls);
  EXPECT_EQ(cmd.ConnectionServer(), "tcps://db1:2484/SALES");
  EXPECT_EQ(cmd.WalletFolder, "/w");
  // oracle_mode is written even when empty, and oracle_wallet follows oracle_unicode.
  EXPECT_NE(cmd.GetCmdLineParams().find(" oracle_database=\"tcps://db1:2484/SALES\" oracle_mode=\"\" "
                                        "oracle_unicode=\"False\" oracle_wallet=\"/w\""),
            std::string::npos)
      << cmd.GetCmdLineParams();
}

}  // namespace
}  // namespace corvane
