// The TLS context from a PEM wallet, the server name check, and the messages
// for TLS failures.
#include "db/access/oracle/OracleTls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/Errors.h"
#include "app/StrUtil.h"

namespace corvane {
namespace {

// Each constant is the code carried by the thrown EDatabaseError or the returned
// TOracleTlsFailure, and it matches the ORA- number written at the head of that message.
constexpr int kWalletError = 28759;         // failure to open or read the wallet
constexpr int kCertificateFailure = 29024;  // certificate validation failure
constexpr int kMismatchedServer = 29003;    // mismatched server certificate
constexpr int kFatalTls = 28860;            // fatal SSL error

// Declared noreturn, so the constructor can call it as the last step of a failed check without a
// return after it.
[[noreturn]] void WalletFail(const std::string& what) {
  throw EDatabaseError("ORA-28759: " + what, kWalletError);
}

// Returns an empty string both when the file cannot be opened and when it is empty, and the
// constructor reports both cases as an unreadable wallet.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One block cut out of the wallet text, which is fed to OpenSSL on its own so that each
// certificate or key can be read and judged separately.
struct TPemBlock {
  std::string Label;  // "CERTIFICATE", "PRIVATE KEY", "ENCRYPTED PRIVATE KEY", ...
  std::string Text;   // the block with its BEGIN and END lines
};

// The PEM blocks of a file, in order; text between blocks is skipped.
std::vector<TPemBlock> PemBlocks(const std::string& text) {
  // For example, "-----BEGIN CERTIFICATE-----\n...\n-----END CERTIFICATE-----" yields the label
  // "CERTIFICATE". Scanning stops at the first block whose label or END line is missing, so blocks
  // after it are dropped without an error.
  std::vector<TPemBlock> blocks;
  size_t pos = 0;
  for (;;) {
    const size_t begin = text.find("-----BEGIN ", pos);
    if (begin == std::string::npos) break;
    // The offset 11 is the length of "-----BEGIN ", so the label runs from there to the next run
    // of five dashes.
    const size_t labelEnd = text.find("-----", begin + 11);
    if (labelEnd == std::string::npos) break;
    const std::string label = text.substr(begin + 11, labelEnd - begin - 11);
    const std::string endLine = "-----END " + label + "-----";
    // The END line must repeat the same label, so a mismatched pair is not taken as a block.
    const size_t end = text.find(endLine, labelEnd);
    if (end == std::string::npos) break;
    // A newline is appended so that the END line of each extracted block ends in a line break.
    blocks.push_back({label, text.substr(begin, end + endLine.size() - begin) + "\n"});
    pos = end + endLine.size();
  }
  return blocks;
}

// OpenSSL's pem_password_cb. Returning -1 for a missing or empty password makes the key read fail.
// The copy is capped at the buffer size and is not NUL-terminated, because the returned length
// tells OpenSSL where the password ends.
int PasswordCallback(char* buf, int size, int /*rwflag*/, void* user) {
  const auto* password = static_cast<const std::string*>(user);
  if (!password || password->empty()) return -1;
  const int n = int(std::min<size_t>(password->size(), size_t(size)));
  std::memcpy(buf, password->data(), size_t(n));
  return n;
}

// A read-only memory BIO over the string's bytes without a copy, so the string must outlive it;
// block.Text does for each loop pass.
struct TBio {
  BIO* b;
  explicit TBio(const std::string& text) : b(BIO_new_mem_buf(text.data(), int(text.size()))) {}
  ~TBio() { BIO_free(b); }
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A 16-byte buffer fits both an IPv4 and an IPv6 address. The result chooses between the IP check
// and the host-name check in OracleServerNameProblem.
bool IsAddress(const std::string& host) {
  unsigned char buf[16];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// The DNS names and addresses of the certificate's subjectAltName, then its
// CN, for messages.
std::string CertificateNames(X509* cert) {
  // Only DNS and IP entries are collected and any other subjectAltName type is skipped. The caller
  // appends the subject itself.
  std::vector<std::string> names;
  auto* sans = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (sans) {
    for (int i = 0; i < sk_GENERAL_NAME_num(sans); ++i) {
      const GENERAL_NAME* n = sk_GENERAL_NAME_value(sans, i);
      if (n->type == GEN_DNS) {
        const ASN1_STRING* s = n->d.dNSName;
        names.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), size_t(ASN1_STRING_length(s)));
      } else if (n->type == GEN_IPADD) {
        const ASN1_STRING* s = n->d.iPAddress;
        char text[INET6_ADDRSTRLEN] = {};
        const int len = ASN1_STRING_length(s);
        if (len == 4 || len == 16) inet_ntop(len == 4 ? AF_INET : AF_INET6, ASN1_STRING_get0_data(s), text, sizeof text);
        names.emplace_back(text);
      }
    }
    // X509_get_ext_d2i hands over a fresh stack that the caller must free.
    GENERAL_NAMES_free(sans);
  }
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  // With no DNS or IP entry, the text reads "is for no host names (...)" in the mismatch message.
  return out.empty() ? "no host names" : out;
}

// A parsed time gives, for example, "2031-03-01 12:00 UTC". A null or unparsable time gives "an
// unknown date", which still reads well after "expired on".
std::string Iso(const ASN1_TIME* t) {
  struct tm tm {};
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return "an unknown date";
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
  return buf;
}

// The hint is spliced into the untrusted-CA message before ", or to the system's CA store".
std::string WalletHint(const TOracleTlsOptions& options) {
  if (options.WalletFolder.empty()) return "give a wallet folder whose ewallet.pem holds the CA certificate";
  return "add the CA certificate to " + Quoted((std::filesystem::path(options.WalletFolder) / kOracleWalletFile).string());
}

// Keeps the certificate that failed verification, for the message: once
// the handshake fails, the connection no longer gives the peer's.
int KeepFailedCertificate(int ok, X509_STORE_CTX* store) {
  // The result ok is passed through unchanged, so verification still fails as it would without
  // this callback. Only the first failing certificate is kept, because the slot is filled only
  // while it is still null. The extra reference taken is owned by whoever owns the slot.
  if (ok) return ok;
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* slot = ssl ? static_cast<X509**>(SSL_get_app_data(ssl)) : nullptr;
  X509* failed = X509_STORE_CTX_get_current_cert(store);
  if (slot && !*slot && failed && X509_up_ref(failed) == 1) *slot = failed;
  return ok;
}

}  // namespace

// --- the context --------------------------------------------------------------------

TOracleTlsContext::TOracleTlsContext(const TOracleTlsOptions& options) {
  // The wallet is checked and read before the SSL_CTX exists, so a failure here has nothing to
  // free.
  std::string walletText;
  std::filesystem::path walletFile;
  if (!options.WalletFolder.empty()) {
    const std::filesystem::path folder(options.WalletFolder);
    walletFile = folder / kOracleWalletFile;
    std::error_code ec;
    // The error_code overloads make an unreadable path count as missing instead of throwing
    // std::filesystem_error.
    if (!std::filesystem::is_directory(folder, ec))
      WalletFail("The wallet folder " + Quoted(folder.string()) + " does not exist");
    if (!std::filesystem::exists(walletFile, ec)) {
      // cwallet.sso or ewallet.p12 without ewallet.pem means a wallet in a format this code does
      // not parse, so that case gets the longer message.
      if (std::filesystem::exists(folder / "cwallet.sso", ec) || std::filesystem::exists(folder / "ewallet.p12", ec))
        WalletFail("The wallet in " + Quoted(folder.string()) +
                   " has no ewallet.pem; this client reads PEM wallets only, not cwallet.sso or ewallet.p12. "
                   "Download the wallet again (an Autonomous Database wallet includes ewallet.pem), or export "
                   "it: openssl pkcs12 -in ewallet.p12 -out ewallet.pem");
      WalletFail("The wallet folder " + Quoted(folder.string()) + " has no ewallet.pem");
    }
    walletText = ReadFile(walletFile);
    if (walletText.empty()) WalletFail("Cannot read the wallet file " + Quoted(walletFile.string()));
  }

  ctx_ = SSL_CTX_new(TLS_client_method());
  if (!ctx_) throw EDatabaseError("ORA-28860: Fatal SSL error: cannot set up TLS", kFatalTls);
  // TLS 1.2 as the floor is what the protocol-version message in OracleTlsFailure tells the user.
  SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
  // SSL_VERIFY_PEER makes the handshake fail on an unverified server, and the callback records the
  // certificate that failed.
  SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, KeepFailedCertificate);
  // Lets SSL_write report a partial write, and lets a retry pass a buffer at another address with
  // the same pending data.
  SSL_CTX_set_mode(ctx_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // The system CA store is loaded in every case, and wallet certificates are added on top of it.
  SSL_CTX_set_default_verify_paths(ctx_);
  if (walletText.empty()) return;

  // Every certificate in the wallet is trusted; a private key goes with the
  // certificate whose public key it matches, and the other certificates
  // complete that certificate's chain.
  std::vector<X509*> certificates;
  EVP_PKEY* key = nullptr;
  // Frees the parsed certificates and key on every exit, normal or thrown. The store and
  // SSL_CTX_use_* take references of their own.
  struct TFree {
    std::vector<X509*>& certs;
    EVP_PKEY*& key;
    ~TFree() {
      for (X509* c : certs) X509_free(c);
      EVP_PKEY_free(key);
    }
  } hold{certificates, key};
  try {
    for (const TPemBlock& block : PemBlocks(walletText)) {
      TBio bio(block.Text);
      if (block.Label == "CERTIFICATE" || block.Label == "TRUSTED CERTIFICATE") {
        X509* c = PEM_read_bio_X509_AUX(bio.b, nullptr, nullptr, nullptr);
        if (!c) WalletFail("The wallet file " + Quoted(walletFile.string()) + " has a certificate that cannot be read");
        certificates.push_back(c);
      } else if (block.Label.find("PRIVATE KEY") != std::string::npos && !key) {
        const bool encrypted =
            block.Label == "ENCRYPTED PRIVATE KEY" || block.Text.find("Proc-Type: 4,ENCRYPTED") != std::string::npos;
        if (encrypted && options.WalletPassword.empty())
          WalletFail("The private key in " + Quoted(walletFile.string()) +
                     " is encrypted; give the wallet password in the logon");
        // A local copy, because the callback's user pointer is a non-const void*.
        std::string password = options.WalletPassword;
        key = PEM_read_bio_PrivateKey(bio.b, nullptr, PasswordCallback, &password);
        if (!key)
          WalletFail(encrypted ? "The wallet password does not open the private key in " + Quoted(walletFile.string())
                               : "The private key in " + Quoted(walletFile.string()) + " cannot be read");
      }
    }
    // Parsing can leave entries on OpenSSL's error queue; clearing them keeps them out of later
    // reports built from the queue.
    ERR_clear_error();
    // A wallet holding only a key passes this check and then fails the certificate match below.
    if (certificates.empty() && !key)
      WalletFail("The wallet file " + Quoted(walletFile.string()) + " holds no certificate");
    X509_STORE* store = SSL_CTX_get_cert_store(ctx_);
    // Every wallet certificate becomes a trust anchor, including the client's own.
    for (X509* c : certificates) X509_STORE_add_cert(store, c);
    if (key) {
      X509* own = nullptr;
      // If several certificates match the key, the last one wins.
      for (X509* c : certificates)
        if (X509_check_private_key(c, key) == 1) own = c;
      // A failed X509_check_private_key pushes errors, which are cleared here.
      ERR_clear_error();
      if (!own)
        WalletFail("The wallet file " + Quoted(walletFile.string()) +
                   " has a private key but not the certificate that goes with it");
      if (SSL_CTX_use_certificate(ctx_, own) != 1 || SSL_CTX_use_PrivateKey(ctx_, key) != 1)
        WalletFail("The client certificate in " + Quoted(walletFile.string()) + " cannot be used");
      // The chain sent to the server holds the other certificates except those issued by
      // themselves, so self-issued roots are never sent.
      for (X509* c : certificates)
        if (c != own && X509_check_issued(c, c) != X509_V_OK) {
          // SSL_CTX_add0_chain_cert takes over a reference without adding one, while TFree still
          // releases its own, hence the extra reference.
          X509_up_ref(c);
          SSL_CTX_add0_chain_cert(ctx_, c);
        }
      hasClientCertificate_ = true;
    }
  } catch (...) {
    SSL_CTX_free(ctx_);
    ctx_ = nullptr;
    ERR_clear_error();
    throw;
  }
}

// SSL_CTX_free on a null pointer does nothing.
TOracleTlsContext::~TOracleTlsContext() { SSL_CTX_free(ctx_); }

// --- names --------------------------------------------------------------------------

std::map<std::string, std::string> OracleDnAttributes(std::string_view dn) {
  // For example, CN=db, O="Acme, Inc" yields {CN: db, O: Acme, Inc}. Commas or semicolons inside
  // quotes do not split, backslash copies the next character literally, and quote marks themselves
  // are dropped.
  std::map<std::string, std::string> out;
  std::string part;
  std::vector<std::string> parts;
  bool quoted = false;
  for (size_t i = 0; i < dn.size(); ++i) {
    const char c = dn[i];
    if (c == '\\' && i + 1 < dn.size()) {
      part += dn[++i];
    } else if (c == '"') {
      quoted = !quoted;
    } else if ((c == ',' || c == ';') && !quoted) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  // A non-blank part without '=' empties the whole result. Blank parts, as after a trailing comma,
  // are skipped. When an attribute repeats, its last value wins.
  for (const std::string& p : parts) {
    const size_t eq = p.find('=');
    if (eq == std::string::npos) {
      if (!Trim(p).empty()) return {};
      continue;
    }
    out[UpperCase(Trim(p.substr(0, eq)))] = Trim(p.substr(eq + 1));
  }
  return out;
}

// An unreadable or empty first name never compares equal, even to another empty name.
bool OracleDnEquals(std::string_view a, std::string_view b) {
  const auto x = OracleDnAttributes(a);
  return !x.empty() && x == OracleDnAttributes(b);
}

// Removing ASN1_STRFLGS_ESC_MSB from the RFC 2253 flags keeps non-ASCII bytes instead of escaping
// them, so the text can be compared with a DN the user typed.
std::string OracleCertificateSubject(X509* certificate) {
  BIO* bio = BIO_new(BIO_s_mem());
  X509_NAME_print_ex(bio, X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string out(data, size_t(n));
  BIO_free(bio);
  return out;
}

std::string OracleServerNameProblem(X509* cert, const TOracleTlsOptions& options, const std::string& host,
                                    const std::string& where) {
  // With ServerDnMatch off, no name check happens at all.
  if (!options.ServerDnMatch) return {};
  const std::string subject = OracleCertificateSubject(cert);
  // A configured DN replaces the host check entirely.
  if (!options.ServerCertDn.empty()) {
    if (OracleDnEquals(subject, options.ServerCertDn)) return {};
    return "ORA-29003: SSL transport detected mismatched server certificate: the Oracle server at " + where +
           " presented the certificate " + Quoted(subject) + ", not the expected SSL_SERVER_CERT_DN " +
           Quoted(options.ServerCertDn) + "; correct SSL_SERVER_CERT_DN, or check that this is the right server";
  }
  // Only a result of 1 counts as a match; 0 means no match and negative values are errors.
  const int match = IsAddress(host) ? X509_check_ip_asc(cert, host.c_str(), 0)
                                    : X509_check_host(cert, host.c_str(), host.size(), 0, nullptr);
  if (match == 1) return {};
  return "ORA-29003: SSL transport detected mismatched server certificate: the certificate of the Oracle server at " +
         where + " is for " + CertificateNames(cert) + " (" + subject + "), not for " + Quoted(host) +
         "; connect by a name the certificate lists, or give its DN as SSL_SERVER_CERT_DN";
}

// --- failures -----------------------------------------------------------------------

TOracleTlsFailure OracleTlsFailure(long verify, unsigned long error, X509* peer, const TOracleTlsOptions& options,
                                   const std::string& where) {
  // The verification result is examined first, since a failed verification also ends the handshake
  // with a queue error. A value of -1 is treated like X509_V_OK, as no verification failure. peer
  // may be null, and each message then drops the certificate details.
  const int reason = ERR_GET_REASON(error);
  const std::string head = "ORA-28860: Fatal SSL error: ";
  if (verify != X509_V_OK && verify != -1) {
    switch (verify) {
      case X509_V_ERR_CERT_HAS_EXPIRED:
        return {"ORA-29024: Certificate validation failure: the certificate of the Oracle server at " + where +
                    (peer ? " (" + OracleCertificateSubject(peer) + ") expired on " + Iso(X509_get0_notAfter(peer))
                          : std::string(" has expired")) +
                    "; the server's administrator must renew it",
                kCertificateFailure};
      case X509_V_ERR_CERT_NOT_YET_VALID:
        return {"ORA-29024: Certificate validation failure: the certificate of the Oracle server at " + where +
                    " is not valid yet" + (peer ? " (from " + Iso(X509_get0_notBefore(peer)) + ")" : std::string()) +
                    "; check this computer's clock",
                kCertificateFailure};
      // All five cases mean the chain does not reach a trusted anchor, so they share one hint.
      case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
      case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
      case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
      case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return {"ORA-29024: Certificate validation failure: the certificate of the Oracle server at " + where +
                    (peer ? " (" + OracleCertificateSubject(peer) + ")" : std::string()) +
                    " is not issued by a CA this client trusts; " + WalletHint(options) +
                    ", or to the system's CA store",
                kCertificateFailure};
      default:
        // Any other verification error is reported with OpenSSL's own text for it.
        return {"ORA-29024: Certificate validation failure: the certificate of the Oracle server at " + where +
                    " cannot be trusted (" + X509_verify_cert_error_string(verify) + ")",
                kCertificateFailure};
    }
  }
  // A plain-TCP reply read as a TLS record surfaces as one of these record-format reasons.
  switch (reason) {
    case SSL_R_WRONG_VERSION_NUMBER:
    case SSL_R_PACKET_LENGTH_TOO_LONG:
    case SSL_R_RECORD_LENGTH_MISMATCH:
    case SSL_R_UNEXPECTED_RECORD:
    case SSL_R_HTTP_REQUEST:
      return {head + "the listener at " + where +
                  " answered in plain TCP, not TLS; use TCP for this address (PROTOCOL=TCP, or host:port/service "
                  "without tcps://), or the listener's TCPS port",
              kFatalTls};
    case SSL_R_UNEXPECTED_EOF_WHILE_READING:
      return {head + "the listener at " + where +
                  " closed the connection during the TLS handshake; it may speak plain TCP on this port (use TCP "
                  "instead of TCPS), or want a client certificate the wallet lacks",
              kFatalTls};
    case SSL_R_UNSUPPORTED_PROTOCOL:
    case SSL_R_NO_PROTOCOLS_AVAILABLE:
    case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
    case SSL_R_VERSION_TOO_LOW:
      return {head + "the Oracle server at " + where +
                  " and this client have no TLS version in common; this client needs TLS 1.2 or later, so enable "
                  "TLS 1.2 or 1.3 on the server (SSL_VERSION in its sqlnet.ora)",
              kFatalTls};
    default:
      break;
  }
  // TLS 1.3 says a certificate is missing; TLS 1.2 only that the handshake
  // failed, which without a wallet means the same.
  if (reason == SSL_R_TLSV13_ALERT_CERTIFICATE_REQUIRED ||
      (reason == SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE && options.WalletFolder.empty()))
    return {head + "the Oracle server at " + where +
                " requires a client certificate (mutual TLS); give a wallet whose ewallet.pem holds this client's "
                "certificate and private key",
            kFatalTls};
  // The handshake-failure reason is listed here too, but without a wallet it was already taken as
  // a missing client certificate above. Only with a wallet does it end here.
  if (reason == SSL_R_TLSV1_ALERT_UNKNOWN_CA || reason == SSL_R_SSLV3_ALERT_BAD_CERTIFICATE ||
      reason == SSL_R_SSLV3_ALERT_CERTIFICATE_UNKNOWN || reason == SSL_R_TLSV1_ALERT_DECRYPT_ERROR ||
      reason == SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE)
    return {head + "the Oracle server at " + where +
                " did not accept the client certificate of the wallet; the wallet needs a certificate issued by a "
                "CA the server trusts",
            kFatalTls};
  // OpenSSL's text is cut to 256 bytes, and an error of 0 gives "no detail".
  char text[256] = {};
  if (error) ERR_error_string_n(error, text, sizeof text);
  return {head + "TLS with the Oracle server at " + where + " failed (" + (error ? text : "no detail") + ")",
          kFatalTls};
}

}  // namespace corvane
