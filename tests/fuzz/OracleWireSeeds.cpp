// Writes the seed corpus of the Oracle wire fuzz target: well-formed server
// answers for each thing the target's client runs, so the fuzzer starts from
// the decoders' main paths. Run by hand after changing the message layouts:
//   fuzz_oracle_wire_seeds tests/fuzz/corpus/oracle_wire
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "OracleWirePeer.h"
#include "db/access/oracle/OracleTypes.h"
#include "testing/OracleAnswers.h"

using namespace corvane;

namespace {

using testing::Describe;
using testing::EndOfCall;
using testing::Locator;
using testing::Status;
using Column = testing::TDescribedColumn;

constexpr char kDelimiter[] = "\xFF\xFE\xFD\xFC";

void RowHeader(TOracleWriteBuffer& w, uint32_t rows) {
  w.U8(mtRowHeader);
  w.U8(0);
  w.UB2(0);
  w.UB4(0);
  w.UB4(rows);
  w.UB2(0);
  w.UB4(0);
  w.UB4(0);
}

std::string B(const TOracleWriteBuffer& w) { return fuzz::Bytes(w); }

void Save(const std::string& dir, const std::string& name, uint8_t mode, const std::vector<std::string>& payloads) {
  std::string out(1, char(mode));
  for (size_t i = 0; i < payloads.size(); ++i) {
    if (i) out += kDelimiter;
    out += payloads[i];
  }
  std::ofstream(dir + "/" + name, std::ios::binary) << out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  TOracleWriteBuffer w;

  // Mode 0: a query of many types, two rows inline, then the end of fetch.
  const std::vector<Column> many = {{otNumber, 0, 22, "N", 10, 2}, {otVarchar, 1, 40, "V"},
                                    {otDate, 0, 7, "D"},          {otTimestamp, 0, 11, "TS"},
                                    {otRaw, 0, 16, "R"},          {otBinaryDouble, 0, 8, "BD"},
                                    {otLong, 1, 0, "L"}};
  Describe(w, many);
  RowHeader(w, 2);
  for (int row = 0; row < 2; ++row) {
    w.U8(mtRowData);
    w.BytesWithLength(row ? "\xC1\x03" : "\xC2\x02\x18");
    w.BytesWithLength(row ? "" : "hello");
    w.BytesWithLength(std::string("\x78\x78\x03\x07\x0F\x06\x0A", 7));
    w.BytesWithLength(std::string("\x78\x78\x03\x07\x0F\x06\x0A\x07\x5B\xCD\x15", 11));
    w.BytesWithLength(std::string("\x01\x02\xFF", 3));
    w.BytesWithLength(std::string("\xC0\x04\x00\x00\x00\x00\x00\x00", 8));
    w.BytesWithLength("long text");
    w.U8(0);
    w.U8(0);
  }
  EndOfCall(w, 1403, 5, 2, "ORA-01403: no data found");
  Save(dir, "query_types", 0, {B(w)});

  // Mode 0: rows arrive over two fetches, the second with a bit vector that
  // repeats a column of the row before.
  w.Clear();
  const std::vector<Column> two = {{otNumber, 0, 22, "ID"}, {otVarchar, 1, 20, "C"}};
  Describe(w, two);
  RowHeader(w, 1);
  w.U8(mtRowData);
  w.BytesWithLength("\xC1\x02");
  w.BytesWithLength("one");
  EndOfCall(w, 0, 5, 1);
  TOracleWriteBuffer f;
  RowHeader(f, 2);
  f.U8(mtBitVector);
  f.UB2(1);
  f.U8(0x01);
  f.U8(mtRowData);
  f.BytesWithLength("\xC1\x03");
  f.U8(mtRowData);
  f.BytesWithLength("\xC1\x04");
  f.BytesWithLength("four");
  EndOfCall(f, 1403, 5, 3, "ORA-01403: no data found");
  TOracleWriteBuffer bye;
  Status(bye);
  Save(dir, "query_two_fetches", 0, {B(w), B(f), B(bye)});

  // Mode 0: an error instead of columns.
  w.Clear();
  EndOfCall(w, 942, 0, 0, "ORA-00942: table or view does not exist");
  Save(dir, "query_error", 0, {B(w), B(bye)});

  // A CLOB column: rows carrying locators, and the answers to LOB reads.
  const std::vector<Column> clob = {{otNumber, 0, 22, "ID"}, {otClob, 1, 4000, "C"}};
  auto locatorRow = [](TOracleWriteBuffer& b, uint32_t id) {
    b.U8(mtRowData);
    b.BytesWithLength(std::string("\xC1") + char(id + 1));
    const std::string loc = Locator(id);
    b.UB4(uint32_t(loc.size()));
    b.UB8(3);
    b.UB4(8132);
    b.BytesWithLength(loc);
  };
  auto lobRead = [](const char* text) {
    TOracleWriteBuffer l;
    l.U8(mtLobData);
    l.BytesWithLength(text);
    l.U8(mtParameter);
    l.Raw(Locator(1));
    l.U8(1);
    l.U8(3);
    Status(l);
    return B(l);
  };
  TOracleWriteBuffer end;
  EndOfCall(end, 1403, 5, 2, "ORA-01403: no data found");

  // Mode 0: locators sent with the first execute, the redefinition, the
  // values read by locator, then the rest inline.
  w.Clear();
  Describe(w, clob);
  RowHeader(w, 2);
  locatorRow(w, 1);
  locatorRow(w, 2);
  EndOfCall(w, 0, 5, 2);
  TOracleWriteBuffer redefine;
  Describe(redefine, clob);
  EndOfCall(redefine, 0, 5, 2);
  TOracleWriteBuffer rest;
  rest.U8(mtRowData);
  rest.BytesWithLength("\xC1\x04");
  rest.BytesWithLength("three");
  rest.U8(0);
  rest.U8(0);
  EndOfCall(rest, 1403, 5, 3, "ORA-01403: no data found");
  Save(dir, "query_lob_redefined", 0, {B(w), B(redefine), lobRead("one"), lobRead("two"), B(rest), B(bye)});

  // Mode 1: locators kept, one row a fetch, each value read when asked for.
  w.Clear();
  Describe(w, clob);
  RowHeader(w, 1);
  locatorRow(w, 1);
  EndOfCall(w, 0, 5, 1);
  TOracleWriteBuffer second;
  RowHeader(second, 1);
  locatorRow(second, 2);
  EndOfCall(second, 1403, 5, 2, "ORA-01403: no data found");
  Save(dir, "query_lob_locators", 1, {B(w), lobRead("one"), B(second), lobRead("two"), B(bye)});

  // Mode 2: DML that changed two rows, then the commit.
  w.Clear();
  EndOfCall(w, 0, 6, 2);
  Save(dir, "dml", 2, {B(w), B(bye), B(bye)});

  // Mode 2: the server breaks off the call (marker), then sends the error.
  std::string raw;
  w.Clear();
  raw += std::string("\x00\x00\x00\x0B\x0C\x00\x00\x00\x01\x00\x01", 11);  // break marker
  raw += std::string("\x00\x00\x00\x0B\x0C\x00\x00\x00\x01\x00\x02", 11);  // reset marker
  EndOfCall(w, 1, 6, 0, "ORA-00001: unique constraint (S.PK) violated");
  raw += fuzz::DataPacket(B(w));
  raw += fuzz::DataPacket(B(bye));
  std::ofstream(dir + "/dml_break_reset", std::ios::binary) << std::string(1, char(2 | 4)) + raw;

  // Answers that once made the client read past what it held: a second
  // description with more columns after rows arrived, the same inside the
  // answer to the LOB redefinition, and a row header whose bit vector is
  // shorter than the row.
  const std::vector<Column> three = {{otNumber, 0, 22, "ID"}, {otVarchar, 1, 20, "C"}, {otVarchar, 1, 20, "X"}};
  w.Clear();
  Describe(w, two);
  RowHeader(w, 1);
  w.U8(mtRowData);
  w.BytesWithLength("\xC1\x02");
  w.BytesWithLength("one");
  Describe(w, three);
  EndOfCall(w, 1403, 5, 1, "ORA-01403: no data found");
  Save(dir, "regress_described_again_with_more_columns", 0, {B(w), B(bye)});

  w.Clear();
  Describe(w, clob);
  RowHeader(w, 2);
  locatorRow(w, 1);
  locatorRow(w, 2);
  EndOfCall(w, 0, 5, 2);
  TOracleWriteBuffer grown;
  Describe(grown, {{otNumber, 0, 22, "ID"}, {otClob, 1, 4000, "C"}, {otVarchar, 1, 20, "X"}});
  EndOfCall(grown, 0, 5, 2);
  Save(dir, "regress_redefinition_with_more_columns", 0,
       {B(w), B(grown), lobRead("one"), lobRead("two"), B(end), B(bye)});

  w.Clear();
  std::vector<Column> ten;
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) ten.push_back({otNumber, 0, 22, name});
  Describe(w, ten);
  w.U8(mtRowHeader);
  w.U8(0);
  w.UB2(0);
  w.UB4(0);
  w.UB4(1);
  w.UB2(0);
  w.UB4(1);  // a bit vector of one byte: eight of the ten columns
  w.U8(0);
  w.U8(0xFF);
  w.UB4(0);  // row id
  w.U8(mtRowData);
  for (int i = 0; i < 10; ++i) w.BytesWithLength("\xC1\x02");
  EndOfCall(w, 1403, 5, 1, "ORA-01403: no data found");
  Save(dir, "regress_short_row_bit_vector", 0, {B(w), B(bye)});

  // The same three as answer scripts (mode bit 3), from which the fuzzer
  // varies counts, lengths and bit vectors inside well-formed messages. Op
  // codes: 0 describe, 1 row header, 2 row data, 4 end of call, 5 status.
  auto script = [&](const char* name, uint8_t mode, std::initializer_list<int> ops) {
    std::string out(1, char(8 | mode));
    for (int b : ops) out += char(b);
    std::ofstream(dir + "/" + name, std::ios::binary) << out;
  };
  // describe: count, then per column type index, csfrm, size, precision,
  // scale (type 1 NUMBER, 0 VARCHAR2, 10 CLOB); row data: values, each kind
  // 1 (bytes: length, bytes) or 3 (locator: id, present, size).
  script("script_described_again_with_more_columns", 0,
         {0, 2, 1, 0, 22, 0, 0, 0, 1, 20, 0, 0,  // ID, C
          1, 1, 0,                                  // one row, no bit vector
          2, 2, 1, 2, 0xC1, 0x02, 1, 3, 'o', 'n', 'e',
          0, 3, 1, 0, 22, 0, 0, 0, 1, 20, 0, 0, 0, 1, 20, 0, 0,
          4, 1, 5, 1, 5});
  script("script_redefinition_with_more_columns", 0,
         {0, 2, 1, 0, 22, 0, 0, 10, 1, 40, 0, 0,  // ID, CLOB
          1, 2, 0,
          2, 2, 1, 2, 0xC1, 0x02, 3, 1, 1, 3,
          2, 2, 1, 2, 0xC1, 0x03, 3, 2, 1, 3,
          4, 0, 5, 2,
          0, 3, 1, 0, 22, 0, 0, 10, 1, 40, 0, 0, 0, 1, 20, 0, 0,
          4, 0, 5, 2,
          4, 1, 5, 2, 5});
  script("script_short_row_bit_vector", 0,
         {0, 10, 1, 0, 22, 0, 0, 1, 0, 22, 0, 0, 1, 0, 22, 0, 0, 1, 0, 22, 0, 0, 1, 0, 22, 0, 0,
          1, 0, 22, 0, 0, 1, 0, 22, 0, 0, 1, 0, 22, 0, 0, 1, 0, 22, 0, 0, 1, 0, 22, 0, 0,
          1, 1, 1, 0xFF,  // one row, a bit vector of one byte
          2, 10, 1, 2, 0xC1, 0x02, 1, 2, 0xC1, 0x02, 1, 2, 0xC1, 0x02, 1, 2, 0xC1, 0x02, 1, 2, 0xC1, 0x02,
          1, 2, 0xC1, 0x02, 1, 2, 0xC1, 0x02, 1, 2, 0xC1, 0x02, 1, 2, 0xC1, 0x02, 1, 2, 0xC1, 0x02,
          4, 1, 5, 1, 5});

  // Mode 3: ping, commit, rollback, with a server piggyback and a warning.
  w.Clear();
  w.U8(mtWarning);
  w.UB2(0);
  w.UB2(0);
  w.UB2(0);
  Status(w);
  Save(dir, "session_calls", 3, {B(w), B(bye), B(bye), B(bye)});
  return 0;
}
