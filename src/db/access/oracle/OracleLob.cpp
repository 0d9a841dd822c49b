// LOB_OP (function 96). Offsets are 1-based and counted in characters for
// character LOBs. Byte 6 of a locator has bit 0x80 when a CLOB is stored in
// UTF-16 (byte 7 bit 0x40: little-endian, from very old databases).
#include "db/access/oracle/OracleLob.h"

#include <algorithm>

#include "db/access/oracle/OracleSession.h"
#include "db/access/oracle/OracleTypes.h"

namespace corvane {
namespace {

constexpr uint8_t kFnLobOp = 96;
constexpr uint32_t kLobOpLength = 0x0001;
constexpr uint32_t kLobOpRead = 0x0002;
constexpr uint64_t kReadPiece = 1u << 20;

class TLobCall : public TOracleCall {
 public:
  TLobCall(std::string_view locator, uint32_t operation, uint64_t offset, uint64_t amount)
      : locator_(locator), operation_(operation), offset_(offset), amount_(amount) {}

  void Write(TOracleSession& s, TOracleWriteBuffer& w) override {
    s.WriteFunctionHeader(w, kFnLobOp);
    w.U8(1);  // source locator
    w.UB4(uint32_t(locator_.size()));
    w.U8(0);  // destination locator
    w.UB4(0);
    w.UB4(0);  // short source offset
    w.UB4(0);  // short destination offset
    w.U8(0);   // character set
    w.U8(0);   // short amount
    w.U8(0);   // NULL LOB
    w.UB4(operation_);
    w.U8(0);  // SCN array
    w.U8(0);
    w.UB8(offset_);
    w.UB8(0);  // destination offset
    w.U8(1);   // amount follows
    w.U16BE(0);
    w.U16BE(0);
    w.U16BE(0);
    w.Raw(locator_);
    w.UB8(amount_);
  }
  TStep Handle(uint8_t type, TOracleReadBuffer& r) override {
    if (type != mtLobData) return TStep::NotMine;
    Data.append(r.View(r.Bytes()));
    return TStep::Continue;
  }
  void HandleParameters(TOracleReadBuffer& r) override {
    r.Skip(locator_.size());  // the locator, possibly updated
    Amount = r.SB8();
  }
  void Restart() override { Data.clear(); }

  std::string Data;
  int64_t Amount = 0;

 private:
  std::string_view locator_;
  uint32_t operation_;
  uint64_t offset_;
  uint64_t amount_;
};

}  // namespace

uint64_t OracleLobLength(TOracleSession& session, std::string_view locator) {
  TLobCall call(locator, kLobOpLength, 0, 0);
  session.Run(call);
  return call.Amount < 0 ? 0 : uint64_t(call.Amount);
}

void ReadOracleLobPart(TOracleSession& session, std::string_view locator, TOracleLobKind kind, uint64_t offset,
                       uint64_t amount, std::string& out) {
  bool utf16 = kind == TOracleLobKind::NClob;
  bool littleEndian = false;
  if (kind == TOracleLobKind::Clob && locator.size() > 7 && (uint8_t(locator[6]) & 0x80)) {
    utf16 = true;
    littleEndian = uint8_t(locator[7]) & 0x40;
  }
  std::string raw;
  const uint64_t end = offset + amount;
  while (offset < end) {
    const uint64_t want = std::min<uint64_t>(kReadPiece, end - offset);
    TLobCall call(locator, kLobOpRead, offset, want);
    session.Run(call);
    if (call.Data.empty() || call.Amount <= 0) break;
    raw += call.Data;
    offset += uint64_t(call.Amount);
    if (uint64_t(call.Amount) < want) break;
  }
  if (kind == TOracleLobKind::Blob || !utf16) {
    out += raw;
    return;
  }
  if (littleEndian)
    for (size_t i = 0; i + 1 < raw.size(); i += 2) std::swap(raw[i], raw[i + 1]);
  AppendUtf16BeAsUtf8(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), out);
}

void ReadOracleLob(TOracleSession& session, std::string_view locator, TOracleLobKind kind, uint64_t lengthHint,
                   std::string& out) {
  const uint64_t length = lengthHint ? lengthHint : OracleLobLength(session, locator);
  if (length > 0) ReadOracleLobPart(session, locator, kind, 1, length, out);
}

}  // namespace corvane
