// The Oracle thin client fed arbitrary server answers after a valid logon.
// A loopback peer (OracleWirePeer.h) logs the client on properly; the input
// is then everything the server says next: the answers to an execute and to
// the fetches, LOB reads, redefinitions, breaks and logoff that follow. The
// client runs a statement and reads every value of every row in every form.
//
// Input: the first byte chooses what the client runs (bits 0-1) and how the
// rest is read:
//  - bit 3 set: as a script of server messages (TAnswerScript below), each
//    written well-formed with the counts, lengths, bit vectors, types and
//    values the script's bytes give, so mutations change fields inside
//    messages rather than break their framing;
//  - else bit 2 set: as it is, packet headers included;
//  - else: as TTC payloads, each wrapped in a DATA packet, separated by
//    kDelimiter.
// Errors of our own family are fine answers; crashes, hangs, sanitizer
// reports and runaway allocations are faults.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/Errors.h"
#include "db/access/oracle/OracleCursor.h"
#include "db/access/oracle/OracleSession.h"
#include "OracleWirePeer.h"
#include "testing/OracleAnswers.h"

using namespace corvane;

namespace {

constexpr std::string_view kDelimiter = "\xFF\xFE\xFD\xFC";

// Reads the script's bytes; past the end every field reads 0.
class TFieldSource {
 public:
  explicit TFieldSource(std::string_view bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  uint8_t U8() { return at_ < bytes_.size() ? uint8_t(bytes_[at_++]) : 0; }
  uint16_t U16() { return uint16_t(U8() << 8 | U8()); }
  uint32_t U32() { return uint32_t(U16()) << 16 | U16(); }
  // A length: mostly small, sometimes anything a ub4 can say (counts of
  // things written are capped by their callers).
  uint32_t Length(uint32_t small) {
    const uint8_t b = U8();
    return b == 0xFF ? U32() : b % (small + 1);
  }
  std::string Text(uint32_t n) {
    n = std::min<uint32_t>(n, uint32_t(bytes_.size() - std::min(at_, bytes_.size())));
    std::string out(bytes_.substr(at_, n));
    at_ += n;
    return out;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// The script form of an input: one opcode byte per message, then its fields.
// Values are taken from small tables most of the time (the types the client
// knows, the errors that end a fetch) so that mutations land on meaningful
// states; a field byte of 0xFF lets any value through.
class TAnswerScript {
 public:
  explicit TAnswerScript(std::string_view bytes) : in_(bytes) {}

  std::string Stream() {
    while (!in_.AtEnd()) Message();
    Flush();
    return out_;
  }

 private:
  void Flush() {
    if (w_.Size() > 0) out_ += fuzz::DataPacket(fuzz::Bytes(w_));
    w_.Clear();
  }
  uint8_t Type() {
    static constexpr uint8_t kTypes[] = {otVarchar, otNumber, otLong, otRowid, otDate, otRaw, otLongRaw, otChar,
                                         otBinaryFloat, otBinaryDouble, otClob, otBlob, otBfile, otTimestamp,
                                         otTimestampTZ, otIntervalYM, otIntervalDS, otUrowid, otTimestampLTZ,
                                         otBoolean, otBinaryInteger};
    const uint8_t b = in_.U8();
    return b == 0xFF ? in_.U8() : kTypes[b % std::size(kTypes)];
  }
  void Value() {
    switch (in_.U8() % 6) {
      case 0: w_.U8(0); break;  // NULL
      case 1: w_.BytesWithLength(in_.Text(in_.Length(40))); break;
      case 2: {  // chunked
        w_.U8(0xFE);
        for (uint8_t n = in_.U8() % 4; n > 0; --n) {
          const std::string chunk = in_.Text(in_.Length(40));
          w_.UB4(uint32_t(chunk.size()));
          w_.Raw(chunk);
        }
        w_.UB4(0);
        break;
      }
      case 3: {  // a LOB locator with its size
        const std::string loc = testing::Locator(in_.U8());
        w_.UB4(in_.U8() == 0 ? 0 : uint32_t(loc.size()));
        w_.UB8(in_.Length(200));
        w_.UB4(8132);
        w_.BytesWithLength(loc);
        break;
      }
      case 4:  // a LONG value's indicator and return code
        w_.BytesWithLength(in_.Text(in_.Length(40)));
        w_.SB4(int32_t(in_.U8()) - 1);
        w_.UB4(0);
        break;
      default: {  // a binary row id
        w_.U8(in_.U8());
        w_.UB4(in_.U32());
        w_.UB2(in_.U16());
        w_.U8(0);
        w_.UB4(in_.U32());
        w_.UB2(in_.U16());
        break;
      }
    }
  }
  void Message() {
    switch (in_.U8() % 12) {
      case 0: {  // describe
        std::vector<testing::TDescribedColumn> columns(std::min<uint32_t>(in_.Length(12), 1100));
        for (auto& c : columns) {
          c.Type = Type();
          c.Csfrm = in_.U8() % 3;
          c.Size = in_.Length(64);
          c.Name = "C";
          c.Precision = in_.U8();
          c.Scale = int8_t(in_.U8());
        }
        testing::Describe(w_, columns);
        break;
      }
      case 1: {  // row header, with or without a bit vector
        w_.U8(mtRowHeader);
        w_.U8(0);
        w_.UB2(0);
        w_.UB4(0);
        w_.UB4(in_.Length(8));
        w_.UB2(0);
        const std::string bits = in_.Text(in_.Length(3));
        w_.UB4(uint32_t(bits.size()));
        if (!bits.empty()) {
          w_.U8(0);
          w_.Raw(bits);
        }
        w_.UB4(0);
        break;
      }
      case 2: {  // row data
        w_.U8(mtRowData);
        for (uint32_t n = std::min<uint32_t>(in_.Length(12), 1100); n > 0; --n) Value();
        break;
      }
      case 3: {  // bit vector
        w_.U8(mtBitVector);
        w_.UB2(in_.U8());
        w_.Raw(in_.Text(in_.Length(3)));
        break;
      }
      case 4: {  // error or end of fetch
        static constexpr uint32_t kErrors[] = {0, 1403, 942, 1013, 3113, 28};
        const uint8_t b = in_.U8();
        const uint32_t error = b == 0xFF ? in_.U32() : kErrors[b % std::size(kErrors)];
        const uint16_t cursor = in_.U8();
        testing::EndOfCall(w_, error, cursor, in_.Length(20), error ? "ORA-" + std::to_string(error) : "");
        Flush();
        break;
      }
      case 5:
        testing::Status(w_);
        Flush();
        break;
      case 6: {  // LOB data and the LOB operation's answer
        w_.U8(mtLobData);
        w_.BytesWithLength(in_.Text(in_.Length(40)));
        w_.U8(mtParameter);
        w_.Raw(testing::Locator(in_.U8()));
        w_.UB8(in_.Length(200));
        w_.U8(in_.U8());
        break;
      }
      case 7: {  // I/O vector of PL/SQL binds
        w_.U8(mtIoVector);
        w_.U8(0);
        w_.UB2(in_.Length(6));
        w_.UB4(in_.U8() % 2);
        w_.UB4(0);
        w_.UB2(0);
        w_.UB2(0);
        w_.UB2(0);
        for (uint32_t n = std::min<uint32_t>(in_.Length(6), 300); n > 0; --n) w_.U8(in_.U8() % 2 ? 32 : 16);
        break;
      }
      case 8: {  // warning
        w_.U8(mtWarning);
        w_.UB2(in_.U16());
        const std::string text = in_.Text(in_.Length(20));
        w_.UB2(uint16_t(text.size()));
        w_.UB2(0);
        if (!text.empty()) w_.BytesWithLength(text);
        break;
      }
      case 9:  // any bytes: an unknown or half message
        w_.Raw(in_.Text(in_.Length(16)));
        break;
      case 10:  // the end of a DATA packet in the middle of a message
        Flush();
        break;
      default: {  // the server breaks off: break and reset markers
        Flush();
        const char kind = char(1 + in_.U8() % 2);
        out_ += std::string("\x00\x00\x00\x0B\x0C\x00\x00\x00\x01\x00", 10) + kind;
        break;
      }
    }
  }

  TFieldSource in_;
  TOracleWriteBuffer w_;
  std::string out_;
};

std::string Stream(std::string_view rest, uint8_t mode) {
  if (mode & 8) return TAnswerScript(rest).Stream();
  if (mode & 4) return std::string(rest);
  std::string out;
  size_t at = 0;
  while (true) {
    const size_t next = rest.find(kDelimiter, at);
    out += fuzz::DataPacket(std::string(rest.substr(at, next == std::string_view::npos ? next : next - at)));
    if (next == std::string_view::npos) break;
    at = next + kDelimiter.size();
  }
  return out;
}

// Every accessor on its own: one refusing a column (dates of a number
// column) must not keep the others from running.
template <typename F>
void Try(F f) {
  try {
    f();
  } catch (const ECorvaneError& e) {
    if (std::getenv("CORVANE_FUZZ_VERBOSE")) std::fprintf(stderr, "value: %s\n", e.what());
  }
}

void ReadRows(TOracleCursor& c) {
  for (int row = 0; row < 1000 && c.Next(); ++row) {
    for (size_t i = 0; i < c.Columns().size(); ++i) {
      (void)c.Columns()[i].TypeName();
      Try([&] { (void)c.IsNull(i); });
      Try([&] { (void)c.RawValue(i); });
      Try([&] {
        TDateTimeValue dt;
        std::string_view region;
        (void)c.ReadDateTime(i, &dt, &region);
      });
      Try([&] {
        std::string locator;
        TOracleLobKind kind;
        uint64_t length = 0;
        (void)c.LobLocator(i, &locator, &kind, &length);
      });
      Try([&] { (void)c.Text(i); });
    }
  }
}

void RunClient(int port, uint8_t mode) {
  TOracleSession session;
  TOracleLogon logon;
  logon.Target = "127.0.0.1:" + std::to_string(port) + "/SVC";
  logon.User = "scott";
  logon.Password = fuzz::kPassword;
  logon.TimeZone = "+00:00";
  logon.Names = {};
  logon.Identity = {"corvane", "fuzz", "fuzz"};
  // The peer ends the stream, so nothing waits for long; this is a backstop.
  logon.Net.ConnectTimeoutMs = logon.Net.ReadTimeoutMs = 5000;
  session.Connect(logon);
  try {
    switch (mode & 3) {
      case 0: {  // a query, LOBs inline
        TOracleCursor c(session);
        c.Prepare("SELECT ID, C FROM T");
        c.Execute();
        ReadRows(c);
        break;
      }
      case 1: {  // a query with LOB locators and small fetches
        TOracleCursor c(session);
        c.SetLobsInline(false);
        c.SetFetchSize(2);
        c.SetPrefetchRows(1);
        c.Prepare("SELECT * FROM T");
        c.Execute();
        ReadRows(c);
        break;
      }
      case 2: {  // DML with two rows of binds, then commit
        TOracleCursor c(session);
        c.Prepare("UPDATE T SET A = :1, B = :2 WHERE ID = :3");
        c.BindText(0, "x");
        c.BindNumber(1, "1.5");
        c.BindInt64(2, 7);
        c.AddBindRow();
        c.BindNull(0);
        c.BindRaw(1, "\x01\x02");
        c.BindDouble(2, 2.5);
        c.Execute();
        (void)c.RowCount();
        session.Commit();
        break;
      }
      default:  // the session's own calls
        session.Ping();
        session.Commit();
        session.Rollback();
        break;
    }
  } catch (const ECorvaneError& e) {
    if (std::getenv("CORVANE_FUZZ_VERBOSE")) std::fprintf(stderr, "answer: %s\n", e.what());
  }
  session.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static fuzz::TWirePeer peer;
  const uint8_t mode = data[0];
  const std::string stream = Stream(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), mode);
  std::thread server([&] { peer.Serve(stream); });
  try {
    RunClient(peer.Port(), mode);
  } catch (const ECorvaneError&) {
    // The logon itself must not fail: that would be the peer's fault.
    server.join();
    throw;
  }
  server.join();
  return 0;
}
