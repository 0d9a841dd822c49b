// An Oracle session over the thin protocol: connects to the listener,
// negotiates protocol and data types, logs on with O5LOGON, and runs calls
// (commit, rollback, ping, execute, fetch, LOB reads) as TTC messages. One
// call runs at a time; cursors (OracleCursor.h) borrow the session for theirs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/access/oracle/OracleAuth.h"
#include "db/access/oracle/OracleBuffer.h"
#include "db/access/oracle/OracleConnectTarget.h"
#include "db/access/oracle/OracleTransport.h"

namespace corvane {

enum class TOracleConnectMode { Normal, SysDba, SysOper };

struct TOracleLogon {
  std::string Target;  // host:port:name, host:port/service, a descriptor or a tnsnames.ora alias
  std::string User;
  std::string Password;
  TOracleConnectMode Mode = TOracleConnectMode::Normal;
  TOracleNetOptions Net;
  TOracleNamesEnv Names = TOracleNamesEnv::FromEnvironment();
  TOracleClientIdentity Identity = TOracleClientIdentity::FromSystem();
  // The wallet folder for TLS routes that name none themselves, and the
  // password of an encrypted key in it.
  std::string WalletFolder;
  std::string WalletPassword;
  // Session time zone sent at logon ("+01:00", "Europe/Paris"); empty: the
  // local offset of this machine.
  std::string TimeZone;
};

// What the server said about a call that ended in an error (or a status).
struct TOracleErrorInfo {
  uint32_t Number = 0;
  uint16_t CursorId = 0;
  int32_t Position = 0;
  uint64_t RowCount = 0;
  std::string Message;
};

// Message types of the TTC layer.
enum TOracleMessageType : uint8_t {
  mtProtocol = 1,
  mtDataTypes = 2,
  mtFunction = 3,
  mtError = 4,
  mtRowHeader = 6,
  mtRowData = 7,
  mtParameter = 8,
  mtStatus = 9,
  mtIoVector = 11,
  mtLobData = 14,
  mtWarning = 15,
  mtDescribeInfo = 16,
  mtPiggyback = 17,
  mtFlushOutBinds = 19,
  mtBitVector = 21,
  mtServerPiggyback = 23,
  mtImplicitResultSet = 27,
  mtEndOfResponse = 29,
};

class TOracleSession;

// One request/response exchange. The session writes the piggybacks, the call
// its function header and body; the session reads the messages every call
// shares and hands the others to the call.
class TOracleCall {
 public:
  enum class TStep { NotMine, Continue, End };
  virtual ~TOracleCall() = default;
  virtual void Write(TOracleSession& session, TOracleWriteBuffer& w) = 0;
  virtual TStep Handle(uint8_t messageType, TOracleReadBuffer& r) { return TStep::NotMine; }
  // The PARAMETER message (layout depends on the call).
  virtual void HandleParameters(TOracleReadBuffer& r);
  // The server broke off the response; it starts over with the error.
  virtual void Restart() {}
  // Called after every response with its error info (number 0 when the
  // call succeeded); return true when a nonzero number is not a failure for
  // this call (end of fetch).
  virtual bool Accept(const TOracleErrorInfo& info) { return false; }

  TOracleErrorInfo Error;
  uint32_t CallStatus = 0;
};

class TOracleSession {
 public:
  TOracleSession();
  ~TOracleSession();
  TOracleSession(const TOracleSession&) = delete;
  TOracleSession& operator=(const TOracleSession&) = delete;

  // Connects and logs on. Throws EDatabaseError with the server's or the
  // listener's message, or a message naming what this client cannot do.
  void Connect(const TOracleLogon& logon);
  // Rolls back what is not committed, logs off and closes the connection;
  // never throws.
  void Close();
  bool IsConnected() const { return connected_ && transport_.IsOpen(); }

  // "19.3.0.0.0"
  const std::string& ServerVersion() const { return serverVersion_; }
  // The server's banner from the protocol negotiation, or the version text.
  const std::string& ServerBanner() const { return serverBanner_; }
  uint32_t SessionId() const { return sessionId_; }
  uint16_t SerialNumber() const { return serialNumber_; }
  bool TransactionInProgress() const { return callStatus_ & 0x02; }

  void Commit();
  void Rollback();
  void Ping();

  // For cursors and LOBs.
  void Run(TOracleCall& call);
  void WriteFunctionHeader(TOracleWriteBuffer& w, uint8_t functionCode);
  // A server cursor that is no longer needed; closed with the next call.
  void CloseCursorLater(uint16_t cursorId);
  // A temporary LOB (one the query computed) that is no longer needed; freed
  // with the next call, as the server keeps it until the session ends.
  void FreeTemporaryLobLater(std::string locator);
  uint8_t FieldVersion() const { return fieldVersion_; }
  uint32_t MaxStringSize() const { return maxStringSize_; }
  // The national character set sends UTF-16 (AL16UTF16) rather than UTF-8.
  bool NationalIsUtf16() const { return ncharsetId_ == 2000; }
  TOracleTransport& Transport() { return transport_; }
  TOracleReadBuffer& Reader() { return reader_; }
  // Limit for each call, from its request to the end of its answer (0:
  // none). A call that runs out is cancelled and raises EOracleTimeout.
  void SetReadTimeout(int ms) { callTimeoutMs_ = ms; }

 private:
  void ConnectAddress(const TOracleDescription& d, const TOracleAddress& a, bool useSid, const TOracleLogon& logon);
  void Negotiate();
  void LogOn(const TOracleLogon& logon);
  void ReadResponse(TOracleCall& call);
  void ReadErrorInfo(TOracleErrorInfo* info, uint32_t* callStatus);
  void ReadServerPiggyback();
  // Brings client and server back in step after a failure inside a call;
  // closes the connection when that does not work.
  void Resynchronize();
  // After a stop ended the wait for an answer: the call is broken off and
  // the server's reset awaited for a few seconds, whatever further stops
  // say; the connection is closed when the server does not answer.
  void CancelAfterStop();
  void SimpleCall(uint8_t functionCode);

  TOracleTransport transport_;
  // TLS settings of the description being connected to.
  TOracleTlsOptions tlsOptions_;
  TOracleReadBuffer reader_;
  TOracleWriteBuffer writer_;
  bool connected_ = false;
  // Between the TCP connect and the end of authentication; the deadline
  // every wait of the logon keeps.
  bool loggingOn_ = false;
  TOracleDeadline logonDeadline_ = kOracleNoDeadline;
  int callTimeoutMs_ = 0;
  uint8_t sequence_ = 0;
  uint8_t fieldVersion_ = 0;
  uint16_t charsetId_ = 0;
  uint16_t ncharsetId_ = 2000;
  uint32_t maxStringSize_ = 4000;
  uint32_t callStatus_ = 0;
  uint32_t sessionId_ = 0;
  uint16_t serialNumber_ = 0;
  std::string serverVersion_;
  std::string serverBanner_;
  std::vector<uint16_t> cursorsToClose_;
  std::vector<std::string> lobsToFree_;
};

}  // namespace corvane
