// Test support: server answers of the Oracle wire protocol written into a
// buffer, for scripted servers (the cursor tests, the wire fuzz target and
// its seeds).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/access/oracle/OracleBuffer.h"
#include "db/access/oracle/OracleTypes.h"

namespace corvane::testing {

// The answer to the protocol request: server banner, character set 873,
// the conversion table, then compile-time capabilities whose field version
// (byte 7) says how later messages are laid out, and runtime capabilities.
inline void ProtocolAnswer(TOracleWriteBuffer& w, uint8_t fieldVersion) {
  w.U8(mtProtocol);
  w.U8(6);
  w.U8(0);
  w.Raw(std::string("scripted\0", 9));
  w.U16LE(873);
  w.U8(1);
  w.U16LE(0);
  std::string fdo(16, '\0');
  fdo[9] = char(2000 >> 8);
  fdo[10] = char(2000 & 0xFF);
  w.U16BE(uint16_t(fdo.size()));
  w.Raw(fdo);
  std::string caps(53, '\0');
  caps[7] = char(fieldVersion);
  w.BytesWithLength(caps);
  w.BytesWithLength(std::string("\x02\0\0\0\0\0\x05", 7));
}

// The answer to the data types request: no types.
inline void DataTypesAnswer(TOracleWriteBuffer& w) {
  w.U8(mtDataTypes);
  w.U16BE(0);
}

inline void Status(TOracleWriteBuffer& w) {
  w.U8(mtStatus);
  w.UB4(0);
  w.UB2(0);
}

// The end of a call: its error number (0 for none), cursor and row count.
inline void EndOfCall(TOracleWriteBuffer& w, uint32_t error, uint16_t cursor, uint64_t rows,
                      const std::string& message = "") {
  w.U8(mtError);
  w.UB4(0);
  w.UB2(0);
  w.UB4(0);
  w.UB2(0);
  w.UB2(0);
  w.UB2(0);
  w.UB2(cursor);
  w.UB2(0);
  for (int i = 0; i < 6; ++i) w.U8(0);
  w.UB4(0);
  w.UB2(0);
  w.U8(0);
  w.UB4(0);
  w.UB2(0);
  w.UB4(0);
  w.U8(0);
  w.U8(0);
  w.UB2(0);
  w.UB4(0);
  w.UB4(0);
  w.UB2(0);
  w.UB4(0);
  w.UB2(0);
  w.UB4(error);
  w.UB8(rows);
  if (error) w.BytesWithLength(message);
}

struct TDescribedColumn {
  uint8_t Type;
  uint8_t Csfrm;
  uint32_t Size;
  const char* Name;
  uint8_t Precision = 0;
  int8_t Scale = 0;
  const char* TypeSchema = "";  // of an object type
  const char* TypeName = "";
};

inline void Describe(TOracleWriteBuffer& w, const std::vector<TDescribedColumn>& columns) {
  w.U8(mtDescribeInfo);
  w.U8(0);
  w.UB4(100);
  w.UB4(uint32_t(columns.size()));
  w.U8(0);
  for (const auto& c : columns) {
    w.U8(c.Type);
    w.U8(0);
    w.U8(c.Precision);
    w.U8(uint8_t(c.Scale));
    w.UB4(c.Size);
    w.UB4(0);
    w.UB8(0);
    w.UB4(0);
    w.UB2(0);
    w.UB2(c.Csfrm ? 873 : 0);
    w.U8(c.Csfrm);
    w.UB4(c.Size);
    w.UB4(0);  // column id (field version 12.2 and later)
    w.U8(1);
    w.U8(0);
    w.BytesWithTwoLengths(c.Name);
    w.BytesWithTwoLengths(c.TypeSchema);
    w.BytesWithTwoLengths(c.TypeName);
    w.UB2(1);
    w.UB4(0);
  }
  w.UB4(0);
  for (int i = 0; i < 4; ++i) w.UB4(0);
  w.UB4(0);
}

// A LOB locator the client reads back with LOB requests naming `id`.
inline std::string Locator(uint32_t id) {
  std::string loc(40, '\0');
  loc[1] = 38;
  loc[5] = 0x08;
  loc[16] = char(id);
  return loc;
}

// Finds the value of an authentication key in a client request.
inline std::string KeyValue(const std::string& request, const std::string& key) {
  const size_t at = request.find(key);
  if (at == std::string::npos) return {};
  TOracleReadBuffer r;
  r.Load(request.data() + at + key.size(), request.size() - at - key.size());
  return r.StringWithLength();
}

}  // namespace corvane::testing
