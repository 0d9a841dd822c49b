// Connect targets: the forms a logon may name, tnsnames.ora with its
// includes and lists, and the descriptor sent to the listener.
#include "db/access/oracle/OracleConnectTarget.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/Errors.h"
#include "db/access/oracle/OracleTls.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Builds one bracket per description, listing each address as host:port (plus "tls" when the
// address is flagged), then the service name and SID always, and the instance, server and SDU only
// when set. For example, "db1:1521:ORCL" gives "[db1:1521 svc=ORCL sid=] maybe-sid".
std::string Describe(const TOracleConnectTarget& t) {
  std::string out;
  for (const auto& d : t.Descriptions) {
    out += "[";
    // Every address is followed by either " tls " or a single space, so the last address always
    // has a space before "svc=".
    for (const auto& a : d.Addresses) out += a.Host + ":" + std::to_string(a.Port) + (a.Tls ? " tls " : " ");
    out += "svc=" + d.ServiceName + " sid=" + d.Sid;
    if (!d.InstanceName.empty()) out += " inst=" + d.InstanceName;
    if (!d.Server.empty()) out += " server=" + d.Server;
    if (d.Sdu) out += " sdu=" + std::to_string(d.Sdu);
    out += "]";
  }
  // NameMayBeSid belongs to the whole target, not to one description, so the marker appears once
  // after all brackets.
  if (t.NameMayBeSid) out += " maybe-sid";
  return out;
}

// Each text is resolved with an empty names environment, so only self-contained forms are tried. A
// third colon field goes into the service name and marks it as a possible SID. A missing port
// becomes 1521. Blanks are trimmed but case is kept. IPv6 brackets are dropped. Comma-separated
// hosts share the one port. Descriptors keep SDU and SID, and a description list yields one
// bracket per description with quotes removed from values.
TEST(OracleConnectTarget, FormsOfTheTarget) {
  const struct {
    const char* Text;
    const char* Expect;
  } cases[] = {
      {"db1:1521:ORCL", "[db1:1521 svc=ORCL sid=] maybe-sid"},
      {" db1 : 1522 : orcl ", "[db1:1522 svc=orcl sid=] maybe-sid"},
      {"db1:1521/sales.example.com", "[db1:1521 svc=sales.example.com sid=]"},
      {"//db1/svc", "[db1:1521 svc=svc sid=]"},
      {"db1/svc:pooled/inst2", "[db1:1521 svc=svc sid= inst=inst2 server=pooled]"},
      {"[::1]:1600/svc", "[::1:1600 svc=svc sid=]"},
      {"a,b:1700/svc", "[a:1700 b:1700 svc=svc sid=]"},
      {"db1:1521", "[db1:1521 svc= sid=]"},
      {"(DESCRIPTION=(SDU=512)(ADDRESS=(PROTOCOL=TCP)(HOST=h)(PORT=9))(CONNECT_DATA=(SID=FREE)))",
       "[h:9 svc= sid=FREE sdu=512]"},
      {"(DESCRIPTION_LIST=(DESCRIPTION=(ADDRESS=(HOST=a)(PORT=1)))(DESCRIPTION=(ADDRESS_LIST=(ADDRESS=(HOST=b)"
       "(PORT=2))(ADDRESS=(PROTOCOL=tcp)(HOST=c)(PORT=3)))(CONNECT_DATA=(SERVICE_NAME=\"s\"))))",
       "[a:1 svc= sid=][b:2 c:3 svc=s sid=]"},
  };
  for (const auto& c : cases) {
    // The input text is streamed into the failure message so a failing case can be identified
    // within the loop.
    EXPECT_EQ(Describe(ResolveOracleConnectTarget(c.Text, {})), c.Expect) << c.Text;
  }
}

// Each case must throw EDatabaseError whose message contains the given fragment. Only a substring
// is checked, so the real message may carry more around it. Parentheses inside an easy-connect
// name are refused rather than copied into a descriptor. IPC-only or address-less descriptors
// count as having no TCP address. A bare word is taken as an alias, and with both folders unset
// the message names where it looked.
TEST(OracleConnectTarget, RejectsWhatCannotBeUsed) {
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"", "No Oracle connect target was given"},
      {"db1:port:ORCL", "has an invalid port \"port\""},
      {"db1:99999/svc", "has an invalid port \"99999\""},
      {"db1:1521:OR)(HOST=evil", "character that is not allowed"},
      {"db1/svc)(x", "character that is not allowed"},
      {"(DESCRIPTION=(ADDRESS=(PROTOCOL=IPC)(KEY=db))(CONNECT_DATA=(SID=X)))", "names no TCP address"},
      {"(DESCRIPTION=(ADDRESS=(HOST=h)(PORT=1))", "cannot be read"},
      {"(DESCRIPTION=(CONNECT_DATA=(SID=X)))", "names no TCP address"},
      {"PROD", "no tnsnames.ora found (looked in TNS_ADMIN (not set) and ORACLE_HOME (not set))"},
  };
  for (const auto& c : cases) {
    try {
      ResolveOracleConnectTarget(c.Text, {});
      // Reached only when no exception was thrown. Any exception other than EDatabaseError leaves
      // the loop and fails the test instead.
      ADD_FAILURE() << c.Text << " resolved";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.Text << ": " << e.what();
    }
  }
}

// Both folders hold a tnsnames.ora. Because TNS_ADMIN is set, only its file is read, along with
// the files it includes. The admin file mixes comment lines, a trailing comment, an entry spread
// over several lines, one entry with two comma-separated names, an easy-connect value and an IFILE
// line.
TEST(OracleConnectTarget, TnsNamesFile) {
  testing::TempDir admin, home;
  testing::WriteFileBytes(admin.File("tnsnames.ora"),
                          "\xEF\xBB\xBF# comment line\n"
                          "PROD.WORLD = (DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=p1)(PORT=1521))\n"
                          "   (CONNECT_DATA=(SERVICE_NAME=prod)))  # trailing comment\n"
                          "#OLD = (DESCRIPTION=(ADDRESS=(HOST=old)(PORT=1)))\n"
                          "SALES, SALES.EAST =\n"
                          "  (DESCRIPTION =\n"
                          "    (ADDRESS_LIST = (ADDRESS = (PROTOCOL = TCP)(HOST = s1)(PORT = 1521))\n"
                          "                    (ADDRESS = (PROTOCOL = TCP)(HOST = s2)(PORT = 1522)))\n"
                          "    (CONNECT_DATA = (SID = SALES)(SERVER = DEDICATED)))\n"
                          "EZ = ez-host:1600/ezsvc\n"
                          "IFILE = sub/more.ora\n");
  std::filesystem::create_directories(admin.path() / "sub");
  // The included file names the top file again through "..", which forms a cycle. Lookups must
  // still finish and find entries from both files. The relative path also shows that IFILE paths
  // are taken from the including file's folder.
  testing::WriteFileBytes(admin.File("sub/more.ora"),
                          "LOOP_IFILE = (DESCRIPTION=(ADDRESS=(HOST=inc)(PORT=2))(CONNECT_DATA=(SERVICE_NAME=inc)))\n"
                          "IFILE = ../tnsnames.ora\n");
  std::filesystem::create_directories(home.path() / "network" / "admin");
  testing::WriteFileBytes((home.path() / "network" / "admin" / "tnsnames.ora").string(),
                          "HOMEONLY = (DESCRIPTION=(ADDRESS=(HOST=h)(PORT=3))(CONNECT_DATA=(SERVICE_NAME=home)))\n");

  // The first field is the TNS_ADMIN folder and the second the Oracle home, as the home-only
  // environment below shows.
  TOracleNamesEnv env{admin.path().string(), home.path().string()};
  // The TNS_ADMIN file is chosen even though the home also has one under network/admin.
  EXPECT_EQ(FindTnsNamesFile(env), admin.File("tnsnames.ora"));
  const struct {
    const char* Alias;
    const char* Expect;
  } cases[] = {
      {"prod", "[p1:1521 svc=prod sid=]"},  // PROD.WORLD answers to PROD
      {"sales.east", "[s1:1521 s2:1522 svc= sid=SALES server=DEDICATED]"},
      {"SALES", "[s1:1521 s2:1522 svc= sid=SALES server=DEDICATED]"},
      {"ez", "[ez-host:1600 svc=ezsvc sid=]"},
      {"loop_ifile", "[inc:2 svc=inc sid=]"},
  };
  for (const auto& c : cases) {
    const TOracleConnectTarget t = ResolveOracleConnectTarget(c.Alias, env);
    EXPECT_EQ(Describe(t), c.Expect) << c.Alias;
    // TnsFile stays the top-level file even when the entry came from an included file.
    EXPECT_EQ(t.TnsFile, admin.File("tnsnames.ora"));
  }
  // The line for OLD starts with '#', so it is a comment and defines nothing.
  EXPECT_THROW(ResolveOracleConnectTarget("OLD", env), EDatabaseError);
  // HOMEONLY exists only in the home's file, which is not read while TNS_ADMIN supplies one.
  EXPECT_THROW(ResolveOracleConnectTarget("HOMEONLY", env), EDatabaseError);

  // Without TNS_ADMIN the Oracle home's file is used.
  TOracleNamesEnv homeOnly{"", home.path().string()};
  // An empty first field makes the resolver fall back to ORACLE_HOME/network/admin/tnsnames.ora.
  EXPECT_EQ(Describe(ResolveOracleConnectTarget("homeonly", homeOnly)), "[h:3 svc=home sid=]");
}

TEST(OracleConnectTarget, FilesIncludedOverAndOverAreReadOnce) {
  // Several IFILE lines naming the file itself (and a file naming it back)
  // once took exponential time: every level read the file again per line.
  testing::TempDir admin;
  std::string text = "FIRST = (DESCRIPTION=(ADDRESS=(HOST=f)(PORT=1))(CONNECT_DATA=(SERVICE_NAME=f)))\n";
  // Each pass adds two include lines, 24 in all. Half name the file itself and half name
  // other.ora, which names this file back.
  for (int i = 0; i < 12; ++i) text += "IFILE = tnsnames.ora\nIFILE = other.ora\n";
  text += "LAST = (DESCRIPTION=(ADDRESS=(HOST=l)(PORT=2))(CONNECT_DATA=(SERVICE_NAME=l)))\n";
  testing::WriteFileBytes(admin.File("tnsnames.ora"), text);
  testing::WriteFileBytes(admin.File("other.ora"),
                          "IFILE = tnsnames.ora\nOTHER = (DESCRIPTION=(ADDRESS=(HOST=o)(PORT=3)))\n");
  // An empty ORACLE_HOME means only the TNS_ADMIN folder is searched.
  const TOracleNamesEnv env{admin.path().string(), ""};
  // The three lookups cover an entry before the includes, one after them, and one defined only in
  // the included file.
  EXPECT_EQ(Describe(ResolveOracleConnectTarget("first", env)), "[f:1 svc=f sid=]");
  EXPECT_EQ(Describe(ResolveOracleConnectTarget("last", env)), "[l:2 svc=l sid=]");
  EXPECT_EQ(Describe(ResolveOracleConnectTarget("other", env)), "[o:3 svc= sid=]");
}

TEST(OracleConnectTarget, DescriptorSentToTheListener) {
  TOracleDescription d;
  d.ServiceName = "FREEPDB1";
  d.Sid = "";
  const TOracleClientIdentity who{"corvane", "pc(1)", "me"};
  // With false, the description's service name is sent as SERVICE_NAME. The client host "pc(1)"
  // reaches the descriptor as "pc_1_", so parentheses in identity values cannot change the
  // descriptor's nesting. The protocol is written in lower case.
  EXPECT_EQ(BuildOracleConnectData(d, {"db", 1521}, false, who),
            "(DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=db)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=FREEPDB1)"
            "(CID=(PROGRAM=corvane)(HOST=pc_1_)(USER=me))))");
  // Trying the name as a SID.
  EXPECT_EQ(BuildOracleConnectData(d, {"db", 1521}, true, who),
            "(DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=db)(PORT=1521))(CONNECT_DATA=(SID=FREEPDB1)"
            "(CID=(PROGRAM=corvane)(HOST=pc_1_)(USER=me))))");
}

// Names are matched without regard to case ("b" finds B), and paths are separated by '/'. A
// missing path yields an empty string. Quotes are removed while inner blanks are kept.
TEST(OracleConnectTarget, NameValueSyntax) {
  TOracleNvNode n;
  size_t used = 0;
  ASSERT_TRUE(ParseOracleNv(" (A = (B=1) (C = (D = \"x y\")) ) tail", &n, &used));
  EXPECT_EQ(n.Name, "A");
  EXPECT_EQ(n.Find("b"), "1");
  EXPECT_EQ(n.Find("C/D"), "x y");
  EXPECT_EQ(n.Find("C/E"), "");
  // used counts the leading blank and everything through the outer closing parenthesis, so only
  // the text after it remains.
  EXPECT_EQ(std::string(" (A = (B=1) (C = (D = \"x y\")) ) tail").substr(used), " tail");
  // An unclosed list fails, and so does a name=value pair that is not wrapped in parentheses.
  EXPECT_FALSE(ParseOracleNv("(A=(B=1)", &n, &used));
  EXPECT_FALSE(ParseOracleNv("A=1", &n, &used));
}

// TCPS routes: which addresses use TLS, and the TLS settings that come
// with the text.
TEST(OracleConnectTarget, TlsRoutes) {
  const struct {
    const char* Text;
    const char* Addresses;
    const char* Wallet;
    const char* DnMatch;
    const char* CertDn;
  } cases[] = {
      {"tcps://db1:2484/svc", "[db1:2484 tls svc=svc sid=]", "", "", ""},
      {"TCPS://db1/svc", "[db1:1521 tls svc=svc sid=]", "", "", ""},
      {"tcp://db1:1521/svc", "[db1:1521 svc=svc sid=]", "", "", ""},
      {"tcps://db1:2484/svc?wallet_location=/w&ssl_server_cert_dn=\"CN=db1,O=Acme\"&ssl_server_dn_match=on",
       "[db1:2484 tls svc=svc sid=]", "/w", "on", "CN=db1,O=Acme"},
      {"(DESCRIPTION=(ADDRESS=(PROTOCOL=tcps)(HOST=db1)(PORT=2484))(CONNECT_DATA=(SERVICE_NAME=s))"
       "(SECURITY=(SSL_SERVER_CERT_DN=\"CN=db1, O=Acme\")(MY_WALLET_DIRECTORY=/w)))",
       "[db1:2484 tls svc=s sid=]", "/w", "", "CN=db1, O=Acme"},
      {"(DESCRIPTION=(ADDRESS_LIST=(ADDRESS=(PROTOCOL=TCP)(HOST=a)(PORT=1521))(ADDRESS=(PROTOCOL=TCPS)(HOST=b)"
       "(PORT=2484)))(CONNECT_DATA=(SID=X))(SECURITY=(SSL_SERVER_DN_MATCH=no)"
       "(WALLET_LOCATION=(SOURCE=(METHOD=FILE)(METHOD_DATA=(DIRECTORY=/opt/w))))))",
       "[a:1521 b:2484 tls svc= sid=X]", "/opt/w", "no", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TOracleConnectTarget t = ResolveOracleConnectTarget(c.Text, {});
    EXPECT_EQ(Describe(t), c.Addresses);
    // Only the first description's security is checked. at(0) throws if no description was
    // produced.
    const TOracleSecurity& s = t.Descriptions.at(0).Security;
    EXPECT_EQ(s.WalletFolder, c.Wallet);
    EXPECT_EQ(s.ServerDnMatch, c.DnMatch);
    EXPECT_EQ(s.ServerCertDn, c.CertDn);
  }
  const TOracleConnectTarget t = ResolveOracleConnectTarget("tcps://db1:2484/svc", {});
  const std::string sent = BuildOracleConnectData(t.Descriptions[0], t.Descriptions[0].Addresses[0], false, {});
  // The TLS flag on the chosen address is what turns the sent protocol into tcps.
  EXPECT_NE(sent.find("(ADDRESS=(PROTOCOL=tcps)(HOST=db1)(PORT=2484))"), std::string::npos) << sent;
}

// ReadOracleSqlNet takes the file text, the folder holding the file, and the Oracle home. A
// relative directory is joined to the folder ("wallet" becomes "/cfg/wallet"). A leading "?" is
// replaced by the home. The DN match value is kept exactly as written.
TEST(OracleConnectTarget, SqlNetTlsSettings) {
  const struct {
    const char* Text;
    const char* Wallet;
    const char* DnMatch;
  } cases[] = {
      {"WALLET_LOCATION = (SOURCE = (METHOD = file) (METHOD_DATA = (DIRECTORY=\"/opt/wallet\")))\n"
       "SSL_SERVER_DN_MATCH=yes\n",
       "/opt/wallet", "yes"},
      // The form of a downloaded cloud wallet: "?" is ORACLE_HOME.
      {"WALLET_LOCATION = (SOURCE = (METHOD = file) (METHOD_DATA = (DIRECTORY=\"?/network/admin\")))",
       "/oh/network/admin", ""},
      {"# comment\nwallet_location=(source=(method=file)(method_data=(directory=wallet)))", "/cfg/wallet", ""},
      {"MY_WALLET_DIRECTORY = /w2\nSSL_SERVER_DN_MATCH = OFF", "/w2", "OFF"},
      {"NAMES.DIRECTORY_PATH=(TNSNAMES, EZCONNECT)", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TOracleSecurity s = ReadOracleSqlNet(c.Text, "/cfg", "/oh");
    EXPECT_EQ(s.WalletFolder, c.Wallet);
    EXPECT_EQ(s.ServerDnMatch, c.DnMatch);
  }
  // Only no, off, false and 0 turn matching off, regardless of case and surrounding blanks. An
  // empty value counts as on, so the server name is checked unless it is switched off.
  for (const char* off : {"no", "OFF", "false", "0", " No "}) EXPECT_FALSE(OracleDnMatchOn(off)) << off;
  for (const char* on : {"", "yes", "on", "TRUE", "1"}) EXPECT_TRUE(OracleDnMatchOn(on)) << on;
}

// The wallet and name settings a TLS connection gets: the description's
// own, then the logon's wallet folder, then sqlnet.ora, then a wallet next
// to tnsnames.ora.
TEST(OracleConnectTarget, TlsSettingsTakeTheNearestSource) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "net");
  testing::WriteFileBytes(dir.File("net/tnsnames.ora"),
                          "OWN = (DESCRIPTION=(ADDRESS=(PROTOCOL=TCPS)(HOST=h)(PORT=2484))(CONNECT_DATA=(SID=X))"
                          "(SECURITY=(MY_WALLET_DIRECTORY=/own)(SSL_SERVER_DN_MATCH=no)))\n"
                          "PLAIN = tcps://h:2484/svc\n");
  const TOracleNamesEnv env{dir.File("net"), ""};
  // Resolves the alias and renders the chosen wallet folder, whether the server DN is matched, and
  // the expected certificate DN as one string to compare.
  auto options = [&](const char* alias, const char* logonWallet) {
    const TOracleConnectTarget t = ResolveOracleConnectTarget(alias, env);
    const TOracleTlsOptions o = OracleTlsOptionsFor(t, t.Descriptions[0], logonWallet, "pw");
    return o.WalletFolder + (o.ServerDnMatch ? " match" : " no-match") + " dn=" + o.ServerCertDn;
  };
  // The description's own SECURITY settings win over the wallet folder given with the logon.
  EXPECT_EQ(options("OWN", "/logon"), "/own no-match dn=");
  EXPECT_EQ(options("PLAIN", "/logon"), "/logon match dn=");
  // With no source at all, the wallet folder is empty and DN matching stays on.
  EXPECT_EQ(options("PLAIN", ""), " match dn=");
  testing::WriteFileBytes(dir.File("net/ewallet.pem"), "");
  // An ewallet.pem next to tnsnames.ora, even an empty one, makes that folder the wallet.
  EXPECT_EQ(options("PLAIN", ""), dir.File("net") + " match dn=");
  testing::WriteFileBytes(dir.File("net/sqlnet.ora"),
                          "WALLET_LOCATION=(SOURCE=(METHOD=FILE)(METHOD_DATA=(DIRECTORY=/fromsqlnet)))\n"
                          "SSL_SERVER_CERT_DN=\"CN=h\"\n");
  // sqlnet.ora outranks the wallet next to tnsnames.ora and also supplies the expected certificate
  // DN.
  EXPECT_EQ(options("PLAIN", ""), "/fromsqlnet match dn=CN=h");
  // The logon's folder outranks sqlnet.ora for the wallet only. The DN still comes from
  // sqlnet.ora, since the logon gives no DN.
  EXPECT_EQ(options("PLAIN", "/logon"), "/logon match dn=CN=h");
}

}  // namespace
}  // namespace corvane
