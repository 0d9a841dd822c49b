// TLS (TCPS) routes against the test server's TLS listener: PEM wallets,
// verification of the server, names, mutual TLS, and the message of every
// way it can fail. The certificates are made for the run by openssl.
#include "db/access/oracle/OracleTls.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/Errors.h"
#include "db/access/oracle/OracleCursor.h"
#include "db/access/oracle/OracleSession.h"
#include "testing/OracleTestServer.h"
#include "testing/TempDir.h"
#include "testing/TestCertificates.h"

namespace corvane {
namespace {

using testing::OracleTestServer;
using testing::TestCertificates;

const TestCertificates& Certs() { return TestCertificates::Shared(); }

TOracleLogon Logon(const std::string& target, const std::string& wallet = "") {
  TOracleLogon logon;
  logon.Target = target;
  logon.User = "scott";
  logon.Password = "tiger";
  logon.WalletFolder = wallet.empty() ? "" : Certs().File(wallet);
  logon.Names = {};
  logon.Net.ConnectTimeoutMs = 4000;
  logon.Net.ReadTimeoutMs = 20000;
  return logon;
}

std::string SelectOne(TOracleSession& s) {
  TOracleCursor q(s);
  q.Prepare("SELECT 1 FROM DUAL");
  q.Execute();
  return q.Next() ? q.Text(0) : "(no row)";
}

// "" when the logon works and the session answers; else the error.
std::string Outcome(const TOracleLogon& logon, int* code = nullptr) {
  try {
    TOracleSession s;
    s.Connect(logon);
    const std::string one = SelectOne(s);
    return one == "1" ? "" : "answered " + one;
  } catch (const EDatabaseError& e) {
    if (code) *code = e.code();
    return e.what();
  }
}

TEST(OracleTls, DistinguishedNamesCompareByAttribute) {
  const struct {
    const char* A;
    const char* B;
    bool Same;
  } cases[] = {
      {"CN=db,O=Acme,C=US", "C=US, O=Acme, CN=db", true},
      {"cn=db,o=Acme", "CN=db,O=Acme", true},
      {"CN=db,O=Acme", "CN=db,O=acme", false},
      {"CN=db,O=Acme", "CN=db", false},
      {"CN=db\\,west,O=Acme", "O=Acme,CN=\"db,west\"", true},
      {"CN=db,O=Acme", "garbage", false},
      {"", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(OracleDnEquals(c.A, c.B), c.Same) << c.A << " / " << c.B;
}

TEST(OracleTls, WalletsThatCannotBeUsedSayWhy) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "key-only");
  testing::WriteFileBytes(dir.File("key-only/ewallet.pem"), testing::ReadFileBytes(Certs().File("client.key")));
  std::filesystem::create_directories(dir.path() / "empty");
  const struct {
    std::string Folder;
    std::string Password;
    const char* Says;
  } cases[] = {
      {dir.File("missing"), "", "does not exist"},
      {dir.File("empty"), "", "has no ewallet.pem"},
      {Certs().File("sso-wallet"), "", "openssl pkcs12 -in ewallet.p12 -out ewallet.pem"},
      {Certs().File("encrypted-wallet"), "", "is encrypted; give the wallet password"},
      {Certs().File("encrypted-wallet"), "wrong", "The wallet password does not open the private key"},
      {dir.File("key-only"), "", "has a private key but not the certificate that goes with it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Folder);
    try {
      TOracleTlsOptions options;
      options.WalletFolder = c.Folder;
      options.WalletPassword = c.Password;
      TOracleTlsContext context(options);
      ADD_FAILURE() << "the wallet was taken";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
      if (!c.Password.empty()) {
        EXPECT_EQ(std::string(e.what()).find(c.Password), std::string::npos) << e.what();
      }
    }
  }
  TOracleTlsOptions good;
  good.WalletFolder = Certs().File("encrypted-wallet");
  good.WalletPassword = "walletpw1";
  EXPECT_TRUE(TOracleTlsContext(good).HasClientCertificate());
}

// A TLS-only listener reached by every route: the EZConnect form, a
// descriptor, and a tnsnames.ora alias whose wallet comes from sqlnet.ora.
TEST(OracleTls, EveryRouteReachesATlsListener) {
  OracleTestServer server(Certs().ServerArgs());
  const std::string port = std::to_string(server.Port());
  testing::TempDir net;
  testing::WriteFileBytes(net.File("tnsnames.ora"),
                          "SECURE = (DESCRIPTION=(ADDRESS=(PROTOCOL=TCPS)(HOST=localhost)(PORT=" + port +
                              "))(CONNECT_DATA=(SERVICE_NAME=FREEPDB1)))\n");
  testing::WriteFileBytes(net.File("sqlnet.ora"), "WALLET_LOCATION = (SOURCE = (METHOD = file) (METHOD_DATA = "
                                                  "(DIRECTORY=\"" + Certs().File("wallet") + "\")))\n"
                                                  "SSL_SERVER_DN_MATCH = yes\n");
  TOracleLogon byAlias = Logon("SECURE");
  byAlias.Names.TnsAdmin = net.path().string();
  const struct {
    const char* Route;
    TOracleLogon Logon;
  } cases[] = {
      {"tcps:// by name", Logon("tcps://localhost:" + port + "/FREEPDB1", "wallet")},
      {"tcps:// by address", Logon("tcps://127.0.0.1:" + port + "/FREEPDB1", "wallet")},
      {"wallet in the text", Logon("tcps://localhost:" + port + "/FREEPDB1?wallet_location=" +
                                   Certs().File("wallet"))},
      {"descriptor", Logon("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCPS)(HOST=localhost)(PORT=" + port +
                               "))(CONNECT_DATA=(SERVICE_NAME=FREEPDB1))(SECURITY=(SSL_SERVER_CERT_DN=\"CN=localhost,"
                               "O=Corvane Test,C=US\")))",
                           "wallet")},
      {"alias with sqlnet.ora", byAlias},
  };
  for (const auto& c : cases) EXPECT_EQ(Outcome(c.Logon), "") << c.Route;
}

// Every way TLS can fail ends in a message naming the cause and the fix,
// within the connect timeout.
TEST(OracleTls, FailuresNameTheCauseAndTheFix) {
  OracleTestServer good(Certs().ServerArgs());
  OracleTestServer wrongHost(Certs().ServerArgs("wrong-host"));
  OracleTestServer expired(Certs().ServerArgs("expired"));
  OracleTestServer untrusted(Certs().ServerArgs("untrusted"));
  OracleTestServer plain;
  OracleTestServer mutual(Certs().ServerArgs("server", "ca.crt"));
  auto tcps = [](const OracleTestServer& s, const std::string& host = "localhost", const std::string& extra = "") {
    return "tcps://" + host + ":" + std::to_string(s.Port()) + "/FREEPDB1" + extra;
  };
  TOracleLogon encrypted = Logon(tcps(mutual), "encrypted-wallet");
  encrypted.WalletPassword = "walletpw1";
  const struct {
    const char* Case;
    TOracleLogon Logon;
    int Code;  // 0: connects
    const char* Says;
  } cases[] = {
      {"untrusted CA", Logon(tcps(untrusted), "wallet"), 29024,
       "is not issued by a CA this client trusts; add the CA certificate to"},
      {"no wallet, CA not in the system store", Logon(tcps(good)), 29024,
       "give a wallet folder whose ewallet.pem holds the CA certificate"},
      {"wrong host name", Logon(tcps(wrongHost), "wallet"), 29003,
       "is for db.example.test (CN=db.example.test,O=Corvane Test,C=US), not for \"localhost\""},
      {"address not in the certificate", Logon(tcps(wrongHost, "127.0.0.1"), "wallet"), 29003, "not for \"127.0.0.1\""},
      {"DN match off", Logon(tcps(wrongHost, "localhost", "?ssl_server_dn_match=no"), "wallet"), 0, ""},
      {"DN given and matching", Logon(tcps(wrongHost, "localhost", "?ssl_server_cert_dn=\"CN=db.example.test,O=Corvane Test,C=US\""), "wallet"), 0, ""},
      {"DN given and different", Logon(tcps(good, "localhost", "?ssl_server_cert_dn=\"CN=other,O=Corvane Test,C=US\""), "wallet"),
       29003, "not the expected SSL_SERVER_CERT_DN \"CN=other,O=Corvane Test,C=US\""},
      {"expired certificate", Logon(tcps(expired), "wallet"), 29024, "(CN=localhost,O=Corvane Test,C=US) expired on 20"},
      {"TLS to a plain listener", Logon(tcps(plain), "wallet"), 12170,
       "did not complete the TLS handshake within 4 s; if its listener speaks plain TCP on this port, use TCP"},
      {"plain to a TLS listener", Logon("localhost:" + std::to_string(good.Port()) + "/FREEPDB1"), 3113,
       "may expect TLS on this port: use TCPS"},
      {"client certificate required, none given", Logon(tcps(mutual), "wallet"), 28860,
       "requires a client certificate (mutual TLS)"},
      {"client certificate from another CA", Logon(tcps(mutual), "other-client-wallet"), 28860,
       "did not accept the client certificate"},
      {"client certificate given", Logon(tcps(mutual), "mtls-wallet"), 0, ""},
      {"client key encrypted", encrypted, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    int code = 0;
    const std::string outcome = Outcome(c.Logon, &code);
    if (c.Code == 0) {
      EXPECT_EQ(outcome, "");
      continue;
    }
    EXPECT_EQ(code, c.Code) << outcome;
    EXPECT_NE(outcome.find(c.Says), std::string::npos) << outcome;
  }
}

}  // namespace
}  // namespace corvane
