// TLS for the Oracle client (TCPS): the settings of one TLS route, the PEM
// wallet (ewallet.pem) they name, the check of the server's certificate name,
// and the messages for a handshake that fails. The socket (OracleSocket.h)
// runs the handshake and the encrypted traffic.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct x509_st X509;

namespace corvane {

// The wallet file this client reads.
inline constexpr const char* kOracleWalletFile = "ewallet.pem";

struct TOracleTlsOptions {
  // The folder holding ewallet.pem; "": the system's CA store alone.
  std::string WalletFolder;
  // The password of an encrypted private key in the wallet. Never logged.
  std::string WalletPassword;
  // Whether the server's certificate must name the server: its DN equals
  // ServerCertDn when that is given, else it lists the host connected to.
  bool ServerDnMatch = true;
  std::string ServerCertDn;
};

// The TLS context of one connection: TLS 1.2 or later, the server verified
// against the wallet's certificates and the system's CA store, and the
// wallet's client certificate and key offered when the server asks for one.
class TOracleTlsContext {
 public:
  // Throws EDatabaseError naming the problem: no ewallet.pem in the folder
  // (saying how to make one when only cwallet.sso is there), a file that
  // cannot be read, an encrypted key without its password or with a wrong
  // one, a key without its certificate.
  explicit TOracleTlsContext(const TOracleTlsOptions& options);
  ~TOracleTlsContext();
  TOracleTlsContext(const TOracleTlsContext&) = delete;
  TOracleTlsContext& operator=(const TOracleTlsContext&) = delete;

  // Connections made from it keep the certificate that failed verification
  // in the X509* their app data points to (SSL_set_app_data).
  SSL_CTX* Handle() const { return ctx_; }
  bool HasClientCertificate() const { return hasClientCertificate_; }

 private:
  SSL_CTX* ctx_ = nullptr;
  bool hasClientCertificate_ = false;
};

// A distinguished name as attribute => value ("CN=db, O=Acme" and
// "O=Acme,CN=db" are the same name); attribute names in upper case,
// "\," and quoted values kept whole. Empty on unreadable text.
std::map<std::string, std::string> OracleDnAttributes(std::string_view dn);
bool OracleDnEquals(std::string_view a, std::string_view b);

// The certificate's subject as "CN=...,O=..." (RFC 2253 order).
std::string OracleCertificateSubject(X509* certificate);

// "" when the certificate names the server as the options ask; else the
// message for the mismatch. `host` is the name the user gave for the server.
std::string OracleServerNameProblem(X509* certificate, const TOracleTlsOptions& options, const std::string& host,
                                    const std::string& where);

// What went wrong in a TLS handshake or in TLS traffic, from OpenSSL's error
// queue and the verification result, as a message that names the cause and
// the fix. `where` is "host:port".
struct TOracleTlsFailure {
  std::string Message;
  int Code = 0;  // the ORA- number in the message
};
TOracleTlsFailure OracleTlsFailure(long verifyResult, unsigned long sslError, X509* peerCertificate,
                                   const TOracleTlsOptions& options, const std::string& where);

}  // namespace corvane
