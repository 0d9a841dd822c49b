// Session set-up and the call loop. A response ends with an ERROR or STATUS
// message (this client does not ask for explicit end-of-response markers).
#include "db/access/oracle/OracleSession.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "app/Errors.h"
#include "app/StopSignal.h"
#include "app/StrUtil.h"

namespace corvane {
namespace {

// Function codes.
constexpr uint8_t kFnCommit = 14;
constexpr uint8_t kFnRollback = 15;
constexpr uint8_t kFnLogoff = 9;
constexpr uint8_t kFnPing = 147;
constexpr uint8_t kFnAuthPhaseOne = 118;
constexpr uint8_t kFnAuthPhaseTwo = 115;
constexpr uint8_t kFnCloseCursors = 105;
constexpr uint8_t kFnLobOp = 96;
constexpr uint32_t kLobOpFreeTemporary = 0x0111;
constexpr uint32_t kLobOpArray = 0x80000;

constexpr uint32_t kAuthModeLogon = 0x01;
constexpr uint32_t kAuthModeSysDba = 0x20;
constexpr uint32_t kAuthModeSysOper = 0x40;
constexpr uint32_t kAuthModeWithPassword = 0x100;

constexpr uint16_t kCharsetUtf8 = 873;
constexpr uint8_t kFieldVersionMax = 12;  // 19c layouts; servers adapt to the lower side
constexpr uint8_t kFieldVersion12_2 = 8;
constexpr uint8_t kFieldVersion18_1Ext1 = 11;
constexpr uint8_t kFieldVersion20_1 = 14;
constexpr uint8_t kFieldVersion23_1Ext1 = 18;

constexpr char kDriverName[] = "corvane";
constexpr char kClientVersion[] = "1048576";  // 0.1.0 packed as major<<24 | minor<<20

struct TDataType {
  uint16_t Type, Conv, Rep;
};
constexpr TDataType kDataTypes[] = {
#include "db/access/oracle/OracleDataTypes.inc"
};

std::string CompileCaps(uint8_t fieldVersion) {
  std::string c(55, '\0');
  c[0] = 6;           // SQL version
  c[4] = char(0xEA);  // logon types: O5LOGON, O7LOGON, long identifiers and passwords
  c[5] = 0x18;        // feature backport: implicit pool, OAuth message on error
  c[7] = char(fieldVersion);
  c[8] = 1;           // server define conversion
  c[9] = 1;           // dequeue with selector
  c[15] = 0x29;       // TTC1: fast bit vector, end-of-call status, indicator records
  c[16] = char(0x90); // OCI1: fast session propagate, app context piggyback
  c[17] = 3;          // TDS version
  c[18] = 7;          // RPC version
  c[19] = 3;          // RPC signature
  c[21] = 1;          // DBF version
  c[23] = char(0xCF); // LOB: ub8 size, encodings, prefetch, temp size, 12c
  c[26] = 0x04;       // TTC2: zero-length null pointers
  c[27] = 1;          // ub2 data types
  c[31] = 0x10;       // OCI2: DRCP
  c[34] = 12;         // client functions
  c[37] = char(0xB8); // TTC3: big chunk clear, keep out order, implicit results, LTXID
  c[39] = 8;          // session signature version
  c[40] = 0x04;       // TTC4: in-band notification
  c[42] = 0x05;       // LOB2: quasi LOBs, 2 GB prefetch
  return c;
}

std::string RuntimeCaps() {
  std::string c(11, '\0');
  c[0] = 2;     // compatible with 8.1
  c[6] = 0x05;  // zero copy, 32K strings
  return c;
}

std::string LocalTimeZone() {
  if (const char* tz = std::getenv("ORA_SDTZ")) {
    const std::string v = tz;
    if (SameText(v, "LOCAL") || SameText(v, "DBTIMEZONE")) return v;
    return "'" + ReplaceAll(v, "'", "''") + "'";
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  long off = local.tm_gmtoff;
  const char sign = off < 0 ? '-' : '+';
  if (off < 0) off = -off;
  char buf[48];
  std::snprintf(buf, sizeof buf, "'%c%02ld:%02ld'", sign, off / 3600 % 100, off % 3600 / 60);
  return buf;
}

std::string ZoneLiteral(const std::string& zone) {
  if (zone.empty()) return LocalTimeZone();
  if (SameText(zone, "LOCAL") || SameText(zone, "DBTIMEZONE")) return zone;
  return "'" + ReplaceAll(zone, "'", "''") + "'";
}

// The key/value pairs of an authentication response.
void ReadKeyValues(TOracleReadBuffer& r, std::map<std::string, std::string>* values, uint32_t* verifierType) {
  const uint16_t n = r.UB2();
  for (uint16_t i = 0; i < n; ++i) {
    std::string key = r.StringWithLength();
    std::string value = r.StringWithLength();
    if (key == "AUTH_VFR_DATA") {
      *verifierType = r.UB4();
    } else {
      r.SkipUB4();
    }
    (*values)[std::move(key)] = std::move(value);
  }
}

class TProtocolCall : public TOracleCall {
 public:
  void Write(TOracleSession&, TOracleWriteBuffer& w) override {
    w.U8(mtProtocol);
    w.U8(6);  // protocol version 8.1 and later
    w.U8(0);
    w.Raw(kDriverName);
    w.U8(0);
  }
  TStep Handle(uint8_t type, TOracleReadBuffer& r) override {
    if (type != mtProtocol) return TStep::NotMine;
    r.U8();  // server protocol version
    r.U8();
    Banner = r.NullTerminated();
    Charset = r.U16LE();
    r.U8();  // server flags
    const uint16_t elements = r.U16LE();
    r.Skip(size_t(elements) * 5);
    const uint16_t fdoLength = r.U16BE();
    const uint8_t* fdo = r.Raw(fdoLength);
    if (fdoLength >= 7) {
      const size_t ix = 6 + size_t(fdo[5]) + fdo[6];
      if (ix + 5 <= fdoLength) NCharset = uint16_t(fdo[ix + 3] << 8 | fdo[ix + 4]);
    }
    const std::string_view compile = r.BytesView();
    if (compile.size() > 7) ServerFieldVersion = uint8_t(compile[7]);
    const std::string_view runtime = r.BytesView();
    if (runtime.size() > 6) Supports32K = uint8_t(runtime[6]) & 0x04;
    return TStep::End;
  }
  std::string Banner;
  uint16_t Charset = 0;
  uint16_t NCharset = 2000;
  uint8_t ServerFieldVersion = 0;
  bool Supports32K = false;
};

class TDataTypesCall : public TOracleCall {
 public:
  explicit TDataTypesCall(uint8_t fieldVersion) : fieldVersion_(fieldVersion) {}
  void Write(TOracleSession&, TOracleWriteBuffer& w) override {
    w.U8(mtDataTypes);
    w.U16LE(kCharsetUtf8);
    w.U16LE(kCharsetUtf8);
    w.U8(0x01 | 0x02);  // multi-byte encoding, conversion of lengths
    w.BytesWithLength(CompileCaps(fieldVersion_));
    w.BytesWithLength(RuntimeCaps());
    for (const TDataType& t : kDataTypes) {
      w.U16BE(t.Type);
      w.U16BE(t.Conv);
      w.U16BE(t.Rep);
      w.U16BE(0);
    }
    w.U16BE(0);
  }
  TStep Handle(uint8_t type, TOracleReadBuffer& r) override {
    if (type != mtDataTypes) return TStep::NotMine;
    for (;;) {
      const uint16_t dataType = r.U16BE();
      if (dataType == 0) break;
      if (r.U16BE() != 0) r.Skip(4);
    }
    return TStep::End;
  }

 private:
  uint8_t fieldVersion_;
};

class TAuthCall : public TOracleCall {
 public:
  std::string User;
  uint32_t Mode = kAuthModeLogon;
  bool PhaseTwo = false;
  std::vector<std::pair<std::string, std::pair<std::string, uint32_t>>> Pairs;
  std::map<std::string, std::string> Values;
  uint32_t VerifierType = 0;

  void Write(TOracleSession& s, TOracleWriteBuffer& w) override {
    s.WriteFunctionHeader(w, PhaseTwo ? kFnAuthPhaseTwo : kFnAuthPhaseOne);
    w.U8(User.empty() ? 0 : 1);
    w.UB4(uint32_t(User.size()));
    w.UB4(Mode);
    w.U8(1);
    w.UB4(uint32_t(Pairs.size()));
    w.U8(1);
    w.U8(1);
    if (!User.empty()) w.BytesWithLength(User);
    for (const auto& [key, value] : Pairs) w.KeyValue(key, value.first, value.second);
  }
  void HandleParameters(TOracleReadBuffer& r) override { ReadKeyValues(r, &Values, &VerifierType); }
};

class TSimpleCall : public TOracleCall {
 public:
  explicit TSimpleCall(uint8_t code) : code_(code) {}
  void Write(TOracleSession& s, TOracleWriteBuffer& w) override { s.WriteFunctionHeader(w, code_); }

 private:
  uint8_t code_;
};

// Reads whatever response follows a reset and forgets it.
class TDrainCall : public TOracleCall {
 public:
  void Write(TOracleSession&, TOracleWriteBuffer&) override {}
  TStep Handle(uint8_t, TOracleReadBuffer& r) override {
    r.Skip(r.Available());
    return TStep::End;
  }
};

std::string VersionText(uint32_t v, bool newFormat) {
  char buf[48];
  if (newFormat)
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u.%u", v >> 24 & 0xFF, v >> 16 & 0xFF, v >> 12 & 0x0F, v >> 4 & 0xFF,
                  v & 0x0F);
  else
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u.%u", v >> 24 & 0xFF, v >> 20 & 0x0F, v >> 12 & 0x0F, v >> 8 & 0x0F,
                  v & 0x0F);
  return buf;
}

}  // namespace

// The PARAMETER message of execute-like calls: skipped except for its shape.
void TOracleCall::HandleParameters(TOracleReadBuffer& r) {
  const uint16_t n = r.UB2();
  for (uint16_t i = 0; i < n; ++i) r.SkipUB4();
  const uint16_t textLength = r.UB2();
  r.Skip(textLength);
  const uint16_t pairs = r.UB2();
  for (uint16_t i = 0; i < pairs; ++i) {
    if (r.UB2() > 0) r.SkipBytes();
    if (r.UB2() > 0) r.SkipBytes();
    r.SkipUB2();
  }
  const uint16_t registration = r.UB2();
  r.Skip(registration);
}

TOracleSession::TOracleSession() : reader_(&transport_) {}

TOracleSession::~TOracleSession() { Close(); }

void TOracleSession::WriteFunctionHeader(TOracleWriteBuffer& w, uint8_t functionCode) {
  w.U8(mtFunction);
  w.U8(functionCode);
  if (++sequence_ == 0) sequence_ = 1;
  w.U8(sequence_);
  if (fieldVersion_ >= kFieldVersion23_1Ext1) w.UB8(0);  // token number
}

void TOracleSession::CloseCursorLater(uint16_t cursorId) {
  if (cursorId != 0 && connected_) cursorsToClose_.push_back(cursorId);
}

void TOracleSession::FreeTemporaryLobLater(std::string locator) {
  if (!locator.empty() && connected_) lobsToFree_.push_back(std::move(locator));
}

void TOracleSession::Connect(const TOracleLogon& logon) {
  Close();
  const TOracleConnectTarget target = ResolveOracleConnectTarget(logon.Target, logon.Names);
  std::string lastError;
  int lastCode = 0;
  for (const TOracleDescription& d : target.Descriptions) {
    tlsOptions_ = OracleTlsOptionsFor(target, d, logon.WalletFolder, logon.WalletPassword);
    for (const TOracleAddress& a : d.Addresses) {
      try {
        try {
          ConnectAddress(d, a, false, logon);
        } catch (const EOracleRefused& e) {
          // host:port:name may name a SID rather than a service.
          if (e.code() != 12514 || !target.NameMayBeSid) throw;
          try {
            ConnectAddress(d, a, true, logon);
          } catch (const EOracleRefused& sidError) {
            throw EOracleRefused(std::string(e.what()) + "; tried as a SID: " + sidError.what(), e.code());
          }
        }
        return;
      } catch (const EOracleRefused& e) {
        lastError = e.what();
        lastCode = e.code();
      } catch (const EOracleTimeout& e) {
        lastError = e.what();
        lastCode = e.code();
      } catch (const EDatabaseError& e) {
        // Network failures move on to the next address; anything the
        // listener or the database said beyond that does not.
        const int code = e.code();
        if (code != 12541 && code != 12545 && code != 3113 && code != 3135) throw;
        lastError = e.what();
        lastCode = code;
      }
      transport_.Abort();
    }
  }
  throw EDatabaseError(lastError.empty() ? "No Oracle address to connect to" : lastError, lastCode);
}

void TOracleSession::ConnectAddress(const TOracleDescription& d, const TOracleAddress& a, bool useSid,
                                    const TOracleLogon& logon) {
  TOracleNetOptions net = logon.Net;
  if (d.Sdu > 0) net.Sdu = uint32_t(d.Sdu);
  net.Tls = tlsOptions_;
  // One deadline for the TCP connect, the CONNECT exchange, negotiation and
  // authentication: a server that answers slowly, byte by byte, cannot hold
  // the logon longer than the connect timeout.
  logonDeadline_ = OracleDeadlineIn(logon.Net.ConnectTimeoutMs);
  loggingOn_ = true;
  callTimeoutMs_ = logon.Net.ReadTimeoutMs;
  try {
    transport_.SetDeadline(logonDeadline_);
    transport_.Connect(a, BuildOracleConnectData(d, a, useSid, logon.Identity), net);
    transport_.SetReadTimeout(0);
    sequence_ = 0;
    fieldVersion_ = kFieldVersionMax;
    callStatus_ = 0;
    cursorsToClose_.clear();
    lobsToFree_.clear();
    connected_ = true;
    Negotiate();
    LogOn(logon);
  } catch (const EOracleTimeout& e) {
    connected_ = false;
    loggingOn_ = false;
    logonDeadline_ = kOracleNoDeadline;
    transport_.Abort();
    if (e.code() == 12170) throw;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g s", logon.Net.ConnectTimeoutMs / 1000.0);
    throw EOracleTimeout("ORA-12170: TNS:Connect timeout occurred (the logon at " + a.Host + ":" +
                             std::to_string(a.Port) + " did not complete within " + seconds + ")",
                         12170);
  } catch (...) {
    connected_ = false;
    loggingOn_ = false;
    logonDeadline_ = kOracleNoDeadline;
    transport_.Abort();
    throw;
  }
  loggingOn_ = false;
  logonDeadline_ = kOracleNoDeadline;
  transport_.SetDeadline(kOracleNoDeadline);
}

void TOracleSession::Negotiate() {
  TProtocolCall protocol;
  Run(protocol);
  serverBanner_ = protocol.Banner;
  charsetId_ = protocol.Charset;
  ncharsetId_ = protocol.NCharset;
  maxStringSize_ = protocol.Supports32K ? 32767 : 4000;
  if (protocol.ServerFieldVersion != 0 && protocol.ServerFieldVersion < fieldVersion_)
    fieldVersion_ = protocol.ServerFieldVersion;
  TDataTypesCall types(fieldVersion_);
  Run(types);
}

void TOracleSession::LogOn(const TOracleLogon& logon) {
  uint32_t mode = kAuthModeLogon;
  if (logon.Mode == TOracleConnectMode::SysDba) mode |= kAuthModeSysDba;
  if (logon.Mode == TOracleConnectMode::SysOper) mode |= kAuthModeSysOper;

  TAuthCall one;
  one.User = logon.User;
  one.Mode = mode;
  one.Pairs = {{"AUTH_TERMINAL", {"unknown", 0}},
               {"AUTH_PROGRAM_NM", {logon.Identity.Program, 0}},
               {"AUTH_MACHINE", {logon.Identity.Host, 0}},
               {"AUTH_PID", {std::to_string(::getpid()), 0}},
               {"AUTH_SID", {logon.Identity.User, 0}}};
  Run(one);

  TO5LogonChallenge challenge;
  challenge.VerifierType = one.VerifierType;
  challenge.VfrData = one.Values["AUTH_VFR_DATA"];
  challenge.ServerSessKey = one.Values["AUTH_SESSKEY"];
  challenge.CskSalt = one.Values["AUTH_PBKDF2_CSK_SALT"];
  int count = 0;
  TryStrToInt(one.Values["AUTH_PBKDF2_VGEN_COUNT"], &count);
  challenge.VgenCount = uint32_t(count);
  count = 0;
  TryStrToInt(one.Values["AUTH_PBKDF2_SDER_COUNT"], &count);
  challenge.SderCount = uint32_t(count);
  if (challenge.ServerSessKey.empty() || challenge.VfrData.empty())
    throw EDatabaseError("Oracle logon failed: the server sent no session key");
  const TO5LogonAnswer answer = AnswerO5Logon(challenge, logon.Password, OracleSecureRandom());

  TAuthCall two;
  two.PhaseTwo = true;
  two.User = logon.User;
  two.Mode = mode | kAuthModeWithPassword;
  two.Pairs.push_back({"AUTH_SESSKEY", {answer.ClientSessKey, 1}});
  if (challenge.VerifierType == kOracleVerifier12c) two.Pairs.push_back({"AUTH_PBKDF2_SPEEDY_KEY", {answer.SpeedyKey, 0}});
  two.Pairs.push_back({"AUTH_PASSWORD", {answer.Password, 0}});
  two.Pairs.push_back({"SESSION_CLIENT_CHARSET", {"873", 0}});
  two.Pairs.push_back({"SESSION_CLIENT_DRIVER_NAME", {std::string(kDriverName) + " : 0.1.0", 0}});
  two.Pairs.push_back({"SESSION_CLIENT_VERSION", {kClientVersion, 0}});
  two.Pairs.push_back({"AUTH_ALTER_SESSION", {"ALTER SESSION SET TIME_ZONE=" + ZoneLiteral(logon.TimeZone) + std::string(1, '\0'), 1}});
  Run(two);

  const auto response = two.Values.find("AUTH_SVR_RESPONSE");
  if (response == two.Values.end() || !CheckO5LogonServerResponse(answer.ComboKey, response->second)) {
    throw EDatabaseError(
        "Oracle logon failed: the server could not prove that it knows the password (AUTH_SVR_RESPONSE " +
        std::string(response == two.Values.end() ? "missing" : "wrong") + ")");
  }
  int number = 0;
  TryStrToInt(two.Values["AUTH_SESSION_ID"], &number);
  sessionId_ = uint32_t(number);
  number = 0;
  TryStrToInt(two.Values["AUTH_SERIAL_NUM"], &number);
  serialNumber_ = uint16_t(number);
  long long version = 0;
  if (TryStrToInt64(two.Values["AUTH_VERSION_NO"], &version))
    serverVersion_ = VersionText(uint32_t(version), fieldVersion_ >= kFieldVersion18_1Ext1);
  const std::string versionString = two.Values["AUTH_VERSION_STRING"];
  if (!versionString.empty()) serverBanner_ = Trim(versionString);
  if (serverBanner_.empty() && !serverVersion_.empty()) serverBanner_ = "Oracle Database " + serverVersion_;
}

void TOracleSession::Close() {
  if (connected_ && transport_.IsOpen()) {
    // A server that stopped answering does not hold the close for long.
    constexpr int kLogoffMs = 10000;
    const int saved = callTimeoutMs_;
    callTimeoutMs_ = saved > 0 ? std::min(saved, kLogoffMs) : kLogoffMs;
    // Oracle commits an open transaction when the session logs off, so what
    // was not committed is rolled back first: leaving must never publish
    // changes. The server's call status says whether a transaction is open.
    // This path serves both logging off and closing the connection.
    try {
      if (TransactionInProgress()) SimpleCall(kFnRollback);
      SimpleCall(kFnLogoff);
    } catch (const std::exception&) {
      // Closing anyway; a session cut off without logoff is rolled back.
    }
    callTimeoutMs_ = saved;
  }
  connected_ = false;
  cursorsToClose_.clear();
  lobsToFree_.clear();
  transport_.Close();
}

void TOracleSession::SimpleCall(uint8_t functionCode) {
  TSimpleCall call(functionCode);
  Run(call);
}

void TOracleSession::Commit() { SimpleCall(kFnCommit); }
void TOracleSession::Rollback() { SimpleCall(kFnRollback); }
void TOracleSession::Ping() { SimpleCall(kFnPing); }

// --- the call loop ---------------------------------------------------------

void TOracleSession::Run(TOracleCall& call) {
  if (!connected_ || !transport_.IsOpen()) throw EDatabaseError("ORA-03114: not connected to ORACLE", 3114);
  call.Error = TOracleErrorInfo{};
  call.CallStatus = 0;
  writer_.Clear();
  if (!cursorsToClose_.empty()) {
    writer_.U8(mtPiggyback);
    writer_.U8(kFnCloseCursors);
    if (++sequence_ == 0) sequence_ = 1;
    writer_.U8(sequence_);
    if (fieldVersion_ >= kFieldVersion23_1Ext1) writer_.UB8(0);
    writer_.U8(1);
    writer_.UB4(uint32_t(cursorsToClose_.size()));
    for (uint16_t id : cursorsToClose_) writer_.UB4(id);
    cursorsToClose_.clear();
  }
  if (!lobsToFree_.empty()) {
    // One LOB operation over all the locators, back to back.
    size_t total = 0;
    for (const std::string& l : lobsToFree_) total += l.size();
    writer_.U8(mtPiggyback);
    writer_.U8(kFnLobOp);
    if (++sequence_ == 0) sequence_ = 1;
    writer_.U8(sequence_);
    if (fieldVersion_ >= kFieldVersion23_1Ext1) writer_.UB8(0);
    writer_.U8(1);  // source locators
    writer_.UB4(uint32_t(total));
    writer_.U8(0);  // destination locator
    writer_.UB4(0);
    writer_.UB4(0);  // short source offset
    writer_.UB4(0);  // short destination offset
    writer_.U8(0);   // character set
    writer_.U8(0);   // short amount
    writer_.U8(0);   // NULL LOB
    writer_.UB4(kLobOpFreeTemporary | kLobOpArray);
    writer_.U8(0);  // SCN array
    writer_.UB4(0);
    writer_.UB8(0);  // source offset
    writer_.UB8(0);  // destination offset
    writer_.U8(0);   // no amount
    for (int i = 0; i < 3; ++i) {  // array LOB fields
      writer_.U8(0);
      writer_.UB4(0);
    }
    for (const std::string& l : lobsToFree_) writer_.Raw(l);
    lobsToFree_.clear();
  }
  call.Write(*this, writer_);
  transport_.SetDeadline(std::min(logonDeadline_, OracleDeadlineIn(callTimeoutMs_)));
  try {
    transport_.SendData(writer_.Data(), writer_.Size());
    reader_.Reset();
    try {
      ReadResponse(call);
    } catch (const TOracleMarkerSeen&) {
      // The server broke off the response: acknowledge with a reset; the
      // error that caused the break follows.
      transport_.SendMarker(kOracleMarkerReset);
      transport_.AwaitReset();
      reader_.Reset();
      call.Restart();
      ReadResponse(call);
    }
  } catch (const EOracleTimeout&) {
    // A logon that ran out of time ends with its connection.
    if (loggingOn_) throw;
    Resynchronize();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", callTimeoutMs_ / 1000.0);
    throw EOracleTimeout(std::string("ORA-03136: the Oracle server did not answer within ") + seconds +
                             " s; the call was cancelled" + (IsConnected() ? "" : " and the connection closed"),
                         3136);
  } catch (const EStopped&) {
    if (loggingOn_) throw;
    CancelAfterStop();
    throw;
  } catch (const TOracleMarkerSeen&) {
    Resynchronize();
    throw EDatabaseError("Oracle protocol error: the server broke off the call twice");
  } catch (const EDatabaseError& e) {
    // A failure while reading leaves the rest of the response unread.
    if (IsConnected() && e.code() == 0 && !loggingOn_) Resynchronize();
    if (!transport_.IsOpen()) connected_ = false;
    throw;
  }
  callStatus_ = call.CallStatus;
  const bool accepted = call.Accept(call.Error);
  if (call.Error.Number != 0 && !accepted) {
    std::string message = call.Error.Message;
    if (message.empty()) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "ORA-%05u", call.Error.Number);
      message = buf;
    }
    // Errors that end the session leave nothing to talk to.
    if (call.Error.Number == 28 || call.Error.Number == 1012 || call.Error.Number == 3113 ||
        call.Error.Number == 3114 || call.Error.Number == 3135 || call.Error.Number == 12572) {
      connected_ = false;
      transport_.Abort();
    }
    throw EDatabaseError(message, int(call.Error.Number));
  }
}

void TOracleSession::ReadResponse(TOracleCall& call) {
  TOracleReadBuffer& r = reader_;
  for (;;) {
    const uint8_t type = r.U8();
    switch (type) {
      case mtError:
        ReadErrorInfo(&call.Error, &call.CallStatus);
        return;
      case mtStatus:
        call.CallStatus = r.UB4();
        r.SkipUB2();  // end-to-end sequence number
        return;
      case mtEndOfResponse:
        return;
      case mtParameter:
        call.HandleParameters(r);
        break;
      case mtWarning: {
        const uint16_t number = r.UB2();
        const uint16_t length = r.UB2();
        r.SkipUB2();  // flags
        if (number != 0 && length > 0) r.SkipBytes();
        break;
      }
      case mtServerPiggyback:
        ReadServerPiggyback();
        break;
      case mtFlushOutBinds: {
        // The server holds back the rest of its answer (out binds) until the
        // client asks for it with a message of the same type.
        const uint8_t ask = mtFlushOutBinds;
        transport_.SendData(&ask, 1);
        break;
      }
      default: {
        const TOracleCall::TStep step = call.Handle(type, r);
        if (step == TOracleCall::TStep::End) return;
        if (step == TOracleCall::TStep::NotMine)
          ThrowOracleProtocolError("unexpected message type " + std::to_string(type) + " at byte " +
                                   std::to_string(r.Pos() - 1));
      }
    }
  }
}

void TOracleSession::ReadErrorInfo(TOracleErrorInfo* info, uint32_t* callStatus) {
  TOracleReadBuffer& r = reader_;
  *callStatus = r.UB4();
  r.SkipUB2();  // end-to-end sequence number
  r.SkipUB4();  // current row number
  r.SkipUB2();  // error number
  r.SkipUB2();  // array element error
  r.SkipUB2();
  info->CursorId = r.UB2();
  info->Position = r.SB2();
  r.Skip(5);    // SQL type, fatal flag, flags, user cursor options, UPI parameter
  r.U8();       // warning flags
  r.SkipUB4();  // row id: block address
  r.SkipUB2();  //   partition
  r.Skip(1);
  r.SkipUB4();  //   block number
  r.SkipUB2();  //   slot
  r.SkipUB4();  // OS error
  r.Skip(2);    // statement and call numbers
  r.SkipUB2();  // padding
  r.SkipUB4();  // successful iterations
  r.BytesWithLength();
  const uint16_t batchErrors = r.UB2();
  if (batchErrors > 0) {
    const uint8_t first = r.U8();
    for (uint16_t i = 0; i < batchErrors; ++i) {
      if (first == kOracleLongLength) r.SkipUB4();
      r.SkipUB2();
    }
    if (first == kOracleLongLength) r.Skip(1);
  }
  const uint32_t batchOffsets = r.UB4();
  if (batchOffsets > 0) {
    if (batchOffsets > 65535) ThrowOracleProtocolError("too many batch error offsets");
    const uint8_t first = r.U8();
    for (uint32_t i = 0; i < batchOffsets; ++i) {
      if (first == kOracleLongLength) r.SkipUB4();
      r.SkipUB4();
    }
    if (first == kOracleLongLength) r.Skip(1);
  }
  const uint16_t batchMessages = r.UB2();
  if (batchMessages > 0) {
    r.Skip(1);
    for (uint16_t i = 0; i < batchMessages; ++i) {
      r.SkipUB2();
      r.SkipBytes();
      r.Skip(2);
    }
  }
  info->Number = r.UB4();
  info->RowCount = r.UB8();
  if (fieldVersion_ >= kFieldVersion20_1) {
    r.SkipUB4();  // SQL type
    r.SkipUB4();  // server checksum
  }
  if (info->Number != 0) info->Message = OracleServerText(TrimRight(r.View(r.Bytes())));
}

void TOracleSession::ReadServerPiggyback() {
  TOracleReadBuffer& r = reader_;
  const uint8_t opcode = r.U8();
  switch (opcode) {
    case 1:  // query cache invalidation
    case 3:  // trace event
      break;
    case 2:  // OS pid (shared servers): a count, then the bytes with their own length (chunked when long)
      r.SkipUB2();
      r.SkipBytes();
      break;
    case 4: {  // session state returned
      r.SkipUB2();
      r.Skip(1);
      const uint16_t n = r.UB2();
      if (n > 0) {
        r.Skip(1);
        for (uint16_t i = 0; i < n; ++i) {
          if (r.UB2() > 0) r.SkipBytes();
          if (r.UB2() > 0) r.SkipBytes();
          r.SkipUB2();
        }
      }
      r.SkipUB4();
      sessionId_ = r.UB4();
      serialNumber_ = r.UB2();
      break;
    }
    case 5: {  // sync
      r.SkipUB2();
      r.Skip(1);
      const uint32_t n = r.UB4();
      r.Skip(1);
      for (uint32_t i = 0; i < n; ++i) {
        if (r.UB2() > 0) r.SkipBytes();
        if (r.UB2() > 0) r.SkipBytes();
        r.SkipUB2();
      }
      r.SkipUB4();
      break;
    }
    case 7:  // logical transaction id
      r.BytesWithLength();
      break;
    case 8:  // application continuity replay context
      r.SkipUB2();
      r.Skip(1);
      r.SkipUB4();
      r.SkipUB4();
      r.Skip(1);
      r.BytesWithLength();
      break;
    case 9:  // extended sync
      r.SkipUB2();
      r.Skip(1);
      break;
    case 10:  // session signature
      r.SkipUB2();
      r.Skip(1);
      r.SkipUB8();
      r.SkipUB8();
      r.SkipUB8();
      break;
    default:
      ThrowOracleProtocolError("unknown server piggyback " + std::to_string(opcode));
  }
}

void TOracleSession::Resynchronize() {
  try {
    // The server may still be busy with the call; give it a while to answer.
    transport_.SetDeadline(OracleDeadlineIn(std::max(callTimeoutMs_, 10000)));
    transport_.SendMarker(kOracleMarkerBreak);
    transport_.SendMarker(kOracleMarkerReset);
    transport_.AwaitReset();
    reader_.Reset();
    TDrainCall drain;
    ReadResponse(drain);
  } catch (...) {
    connected_ = false;
    transport_.Abort();
  }
  transport_.SetDeadline(kOracleNoDeadline);
}

void TOracleSession::CancelAfterStop() {
  constexpr int kCancelMs = 3000;
  transport_.SetHeedStop(false);
  try {
    // The break marker asks the server to abandon the call (it answers
    // with a reset and the error ORA-01013); the session stays usable.
    transport_.SetDeadline(OracleDeadlineIn(kCancelMs));
    transport_.SendMarker(kOracleMarkerBreak);
    transport_.SendMarker(kOracleMarkerReset);
    transport_.AwaitReset();
    reader_.Reset();
    TDrainCall drain;
    ReadResponse(drain);
  } catch (...) {
    connected_ = false;
    transport_.Abort();
  }
  transport_.SetHeedStop(true);
  transport_.SetDeadline(kOracleNoDeadline);
}

}  // namespace corvane
