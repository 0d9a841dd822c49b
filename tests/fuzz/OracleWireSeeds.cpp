// Writes the seed corpus of the Oracle wire fuzz target: well-formed server
// answers for each thing the target's client runs, so the fuzzer starts from
// the decoders' main paths. Run by hand after changing the message layouts:
//   fuzz_oracle_wire_seeds tests/fuzz/corpus/oracle_wire
#include <cstdio>
#include <fstream>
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
