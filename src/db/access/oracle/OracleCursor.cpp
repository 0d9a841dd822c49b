// Execute (function 94), fetch (function 5) and the row messages. A query
// runs parse, execute and the first fetch in one round trip. When its
// columns include LOBs, a second round trip redefines them as LONG / LONG
// RAW so that later fetches carry the values inline.
#include "db/access/oracle/OracleCursor.h"

#include <algorithm>
#include <cstring>

#include "app/Errors.h"
#include "db/access/oracle/OracleLob.h"
#include "db/access/oracle/OracleNumber.h"
#include "db/access/oracle/OracleSession.h"

namespace corvane {
namespace {

// The failure of a column this client cannot read, naming the column and its
// type and how a query source can copy it anyway.
std::string UnreadableColumnMessage(const std::string& column, const std::string& type) {
  // The column name is wrapped in double quotes, so the suggested SQL names the column with its
  // exact case.
  const std::string quoted = "\"" + column + "\"";
  std::string how;
  // Only XMLTYPE, SDO_GEOMETRY and JSON get a specific conversion, each matched under its owning
  // schema or PUBLIC. Every other type gets the generic advice below.
  if (type == "SYS.XMLTYPE" || type == "PUBLIC.XMLTYPE")
    how = "XMLSERIALIZE(DOCUMENT " + quoted + " AS CLOB) AS " + quoted;
  else if (type == "MDSYS.SDO_GEOMETRY" || type == "PUBLIC.SDO_GEOMETRY")
    how = "SDO_UTIL.TO_WKTGEOMETRY(" + quoted + ") AS " + quoted;
  else if (type == "JSON")
    how = "JSON_SERIALIZE(" + quoted + " RETURNING CLOB) AS " + quoted;
  std::string message = "Column " + quoted + " has Oracle type " + type + ", which this program cannot read. ";
  if (how.empty()) return message + "To copy it, use a query source that converts the column to text, a number or a LOB.";
  return message + "To copy it, use a query source that selects " + how + ".";
}

constexpr uint8_t kFnExecute = 94;
constexpr uint8_t kFnFetch = 5;

// Option bits are ORed into the first field of the execute call. TExecuteCall::Write picks the
// combination from the statement kind and whether this is a define.
constexpr uint32_t kOptParse = 0x01;
constexpr uint32_t kOptBind = 0x08;
constexpr uint32_t kOptDefine = 0x10;
constexpr uint32_t kOptExecute = 0x20;
constexpr uint32_t kOptFetch = 0x40;
constexpr uint32_t kOptCommit = 0x100;
constexpr uint32_t kOptPlsqlBind = 0x400;
constexpr uint32_t kOptNotPlsql = 0x8000;
// Set on every execute and never on a define, so a PL/SQL block's returned cursors arrive as
// implicit result messages.
constexpr uint32_t kExecFlagImplicitResultSet = 0x8000;

// The largest signed 32-bit value. It is sent as the LONG length limit and as the buffer size of
// LONG or LONG RAW defines.
constexpr uint32_t kMaxLongLength = 0x7FFFFFFF;
// Used as the buffer size when a ROWID or UROWID is described as VARCHAR in WriteColumnMetadata.
constexpr uint32_t kMaxUrowidLength = 5267;
constexpr uint8_t kBindUseIndicators = 0x01;
constexpr uint8_t kBindDirInput = 32;
constexpr uint8_t kFieldVersion12_2 = 8;
constexpr uint8_t kFieldVersion12_2Ext1 = 9;
constexpr uint16_t kCharsetUtf8 = 873;
constexpr uint32_t kErrNoDataFound = 1403;
// Written into the continuation flags of LOB columns in a define, and nowhere else.
constexpr uint32_t kLobPrefetchFlag = 0x2000000;

// A locator of a LOB the server made for this query (TO_CLOB(...)) rather
// than one stored in a table: byte 4 flags an abstract LOB, byte 7 a
// temporary one.
bool IsTemporaryLob(std::string_view locator) {
  // The locator must be longer than 7 bytes so that both bytes 4 and 7 exist; shorter locators are
  // never treated as temporary.
  return locator.size() > 7 && ((uint8_t(locator[4]) & 0x40) || (uint8_t(locator[7]) & 0x01));
}

bool IsLobType(uint8_t t) { return t == otClob || t == otBlob; }

bool IsLongType(uint8_t t) { return t == otLong || t == otLongRaw; }

// Rows whose LOB or LONG values travel inline can be megabytes each; a fetch
// of those carries at most this many rows, whatever the array size.
constexpr uint32_t kLongRowsPerFetch = 50;

// One column or bind description in the layout of bind and define metadata.
void WriteColumnMetadata(TOracleWriteBuffer& w, uint8_t fieldVersion, uint8_t type, uint8_t csfrm,
                         uint32_t bufferSize, bool lob) {
  // Row ids are described as VARCHAR with the UROWID size, whatever size the caller passed.
  if (type == otRowid || type == otUrowid) {
    type = otVarchar;
    bufferSize = kMaxUrowidLength;
  }
  w.U8(type);
  w.U8(kBindUseIndicators);
  w.U8(0);  // precision and scale go as zero
  w.U8(0);
  w.UB4(bufferSize);
  w.UB4(0);  // array elements
  w.UB8(lob ? kLobPrefetchFlag : 0);  // continuation flags
  w.UB4(0);  // type OID
  w.UB2(0);  // type version
  // The character set id goes only with character data: a zero csfrm sends zero here too.
  w.UB2(csfrm != 0 ? kCharsetUtf8 : 0);
  w.U8(csfrm);
  w.UB4(0);  // LOB prefetch length
  // This extra field is written only from field version 12.2 on, matching the field ReadColumns
  // skips under the same condition.
  if (fieldVersion >= kFieldVersion12_2) w.UB4(0);
}

}  // namespace

TOracleStatementKind ClassifyOracleStatement(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(') {
      ++i;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const size_t eol = sql.find('\n', i);
      i = eol == std::string_view::npos ? sql.size() : eol + 1;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? sql.size() : end + 2;
    } else {
      break;
    }
  }
  size_t j = i;
  while (j < sql.size() && ((sql[j] >= 'a' && sql[j] <= 'z') || (sql[j] >= 'A' && sql[j] <= 'Z'))) ++j;
  std::string word(sql.substr(i, j - i));
  // Subtracting 32 maps ASCII a–z onto A–Z; other characters cannot occur, since the word holds
  // letters only.
  for (char& ch : word) ch = char(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  if (word == "SELECT" || word == "WITH") return TOracleStatementKind::Query;
  if (word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "MERGE") return TOracleStatementKind::Dml;
  if (word == "DECLARE" || word == "BEGIN" || word == "CALL") return TOracleStatementKind::PlSql;
  if (word == "CREATE" || word == "ALTER" || word == "DROP" || word == "GRANT" || word == "REVOKE" ||
      word == "ANALYZE" || word == "AUDIT" || word == "COMMENT" || word == "TRUNCATE")
    return TOracleStatementKind::Ddl;
  return TOracleStatementKind::Other;
}

// --- calls -------------------------------------------------------------------

// Shared by execute and fetch: the row messages and the end of the rows.
class TOracleCursor::TFetchCall : public TOracleCall {
 public:
  // Requests the next RowsPerFetch rows of the cursor and hands each row-related message to the
  // cursor. Messages of any other type are reported as not handled.
  explicit TFetchCall(TOracleCursor& cursor) : cursor_(cursor) {}

  void Write(TOracleSession& s, TOracleWriteBuffer& w) override {
    s.WriteFunctionHeader(w, kFnFetch);
    w.UB4(cursor_.cursorId_);
    w.UB4(cursor_.RowsPerFetch());
  }
  TStep Handle(uint8_t type, TOracleReadBuffer& r) override {
    switch (type) {
      case mtRowHeader: cursor_.ReadRowHeader(r); return TStep::Continue;
      case mtRowData: cursor_.ReadRow(r); return TStep::Continue;
      case mtBitVector: cursor_.ReadBitVector(r); return TStep::Continue;
      case mtDescribeInfo: cursor_.ReadDescribe(r); return TStep::Continue;
      case mtIoVector: cursor_.ReadIoVector(r); return TStep::Continue;
      case mtImplicitResultSet: cursor_.ReadImplicitResults(r); return TStep::Continue;
    }
    return TStep::NotMine;
  }
  // Drops the cells, row count and bit vector this call has gathered, so rows are not counted
  // twice if the call is run again.
  void Restart() override {
    cursor_.cells_.clear();
    cursor_.rows_ = 0;
    cursor_.haveBitVector_ = false;
  }
  // Any cursor id the server reports (when nonzero) replaces the cursor's own, and the row count
  // is kept except for PL/SQL. Error 1403 on a query only ends the rows: the call claims it by
  // returning true. Every other error number returns false.
  bool Accept(const TOracleErrorInfo& info) override {
    if (info.CursorId != 0) cursor_.cursorId_ = info.CursorId;
    if (cursor_.kind_ != TOracleStatementKind::PlSql) cursor_.rowCount_ = info.RowCount;
    if (info.Number == kErrNoDataFound && cursor_.IsQuery()) {
      cursor_.moreRows_ = false;
      return true;
    }
    return false;
  }

 protected:
  TOracleCursor& cursor_;
};

// With define_ false this is the execute: parse when needed, binds, and for a query the first
// fetch. With define_ true it redescribes the query's columns for later fetches, sending no binds
// and fetching nothing.
class TOracleCursor::TExecuteCall : public TOracleCursor::TFetchCall {
 public:
  TExecuteCall(TOracleCursor& cursor, bool define) : TFetchCall(cursor), define_(define) {}

  void Write(TOracleSession& s, TOracleWriteBuffer& w) override {
    TOracleCursor& c = cursor_;
    const bool query = c.IsQuery();
    const bool plsql = c.kind_ == TOracleStatementKind::PlSql;
    // A statement is parsed when it has no server cursor yet, and DDL is always parsed again.
    const bool parse = c.cursorId_ == 0 || c.kind_ == TOracleStatementKind::Ddl;
    // One description per position, from the first row that has a value.
    size_t width = 0;
    for (const auto& row : c.bindRows_) width = std::max(width, row.size());
    std::vector<TBind> shape(width);
    // Sizes start at 1 so a position that is NULL or empty in every row still announces a one-byte
    // buffer. Values "ab" and "abcd" at one position give 4.
    std::vector<uint32_t> sizes(width, 1);
    for (size_t p = 0; p < width; ++p) {
      bool typed = false;
      for (const auto& row : c.bindRows_) {
        if (p >= row.size()) continue;
        const TBind& b = row[p];
        // The first non-null value decides the position's type and csfrm. When every row is NULL
        // there, the position keeps a default-constructed TBind.
        if (!typed && !b.Null) {
          shape[p] = b;
          typed = true;
        }
        sizes[p] = std::max<uint32_t>(sizes[p], uint32_t(b.Bytes.size()));
      }
    }
    const uint32_t binds = define_ ? 0 : uint32_t(width);
    // A query executes once, with only the first bind row (see the break below). DML runs once per
    // bind row as an array execute.
    const uint32_t executions = c.IsQuery() ? 1 : uint32_t(c.bindRows_.size());
    uint32_t options = 0, execFlags = 0, iterations = 1;
    if (define_) {
      options |= kOptDefine;
    } else {
      options |= kOptExecute;
      execFlags |= kExecFlagImplicitResultSet;
    }
    if (parse) options |= kOptParse;
    if (query) {
      // The first execute of a new query asks for prefetchRows_ rows when that is not negative;
      // otherwise it asks for RowsPerFetch. A prefetch of 0 leaves out the fetch option, so every
      // row comes from later fetches.
      iterations = define_ || c.cursorId_ != 0 || c.prefetchRows_ < 0 ? c.RowsPerFetch() : uint32_t(c.prefetchRows_);
      if (!define_ && iterations > 0) options |= kOptFetch;
    }
    if (!plsql) options |= kOptNotPlsql;
    if (plsql && binds > 0) options |= kOptPlsqlBind;
    if (binds > 0) options |= kOptBind;
    // Autocommit rides on the execute itself; a define never commits.
    if (c.autoCommit_ && !define_) options |= kOptCommit;

    const uint8_t fv = s.FieldVersion();
    s.WriteFunctionHeader(w, kFnExecute);
    w.UB4(options);
    w.UB4(c.cursorId_);
    // When parsing, a flag and the SQL length go here; the SQL text itself follows after the fixed
    // fields.
    if (parse) {
      w.U8(1);
      w.UB4(uint32_t(c.sql_.size()));
    } else {
      w.U8(0);
      w.UB4(0);
    }
    w.U8(1);  // al8i4 vector
    w.UB4(13);
    w.U8(0);  // al8o4
    w.U8(0);  // al8o4l
    w.UB4(0);  // prefetch buffer size
    w.UB4(iterations);
    w.UB4(kMaxLongLength);
    // The bind count is preceded by a present flag of 1, or sent as 0 and 0 when there are no
    // binds.
    if (binds == 0) {
      w.U8(0);
      w.UB4(0);
    } else {
      w.U8(1);
      w.UB4(binds);
    }
    for (int i = 0; i < 5; ++i) w.U8(0);  // al8app, al8txn, al8txl, al8kv, al8kvl
    // Only a define announces a count of column definitions, which follow at the end of the
    // message.
    if (define_) {
      w.U8(1);
      w.UB4(uint32_t(c.columns_.size()));
    } else {
      w.U8(0);
      w.UB4(0);
    }
    w.UB4(0);  // registration id (low)
    w.U8(0);   // al8objlist
    w.U8(1);   // al8objlen
    w.U8(0);   // al8blv
    w.UB4(0);
    w.U8(0);  // al8dnam
    w.UB4(0);
    w.UB4(0);  // registration id (high)
    w.U8(0);   // DML row counts
    w.UB4(0);
    w.U8(0);
    // The fields that follow depend on the negotiated field version: 12.2 adds three, and 12.2
    // ext1 adds one pair more.
    if (fv >= kFieldVersion12_2) {
      w.U8(0);  // SQL signature
      w.UB4(0);
      w.U8(0);  // SQL id
      w.UB4(0);
      w.U8(0);
      if (fv >= kFieldVersion12_2Ext1) {
        w.U8(0);  // chunk ids
        w.UB4(0);
      }
    }
    if (parse) {
      w.BytesWithLength(c.sql_);
      w.UB4(1);
    } else {
      w.UB4(0);
    }
    // A query sends the row count to fetch, or zero when it has no server cursor yet. DML sends
    // the number of executions, which is the number of bind rows.
    if (query) {
      w.UB4(c.cursorId_ == 0 ? 0 : iterations);
    } else {
      w.UB4(executions);
    }
    for (int i = 0; i < 5; ++i) w.UB4(0);  // al8i4[2..6]
    w.UB4(query ? 1 : 0);
    w.UB4(0);
    w.UB4(execFlags);
    w.UB4(0);  // fetch orientation
    w.UB4(0);  // fetch position
    w.UB4(0);
    if (define_) {
      for (const TOracleColumn& col : c.columns_) {
        // Columns fetched as LONG or LONG RAW, including LOBs redefined that way, get the largest
        // buffer. Columns still fetched as LOBs get the LOB prefetch flag.
        const uint32_t size = IsLongType(col.FetchTypeNum) ? kMaxLongLength : col.BufferSize;
        WriteColumnMetadata(w, fv, col.FetchTypeNum, col.Csfrm, size, IsLobType(col.FetchTypeNum));
      }
      return;
    }
    if (binds == 0) return;
    // Values longer than the server's string limit go as LONG, after the rest.
    const uint32_t maxString = s.MaxStringSize();
    std::vector<bool> late(width, false);
    for (size_t p = 0; p < width; ++p) {
      const TBind& b = shape[p];
      uint8_t type = b.TypeNum;
      uint32_t size = sizes[p];
      // PL/SQL binds never switch to LONG. With a 4000-byte limit, a 5000-byte VARCHAR goes as
      // LONG and is sent in the second pass.
      if (!plsql && (type == otVarchar || type == otRaw) && size > maxString) {
        type = type == otRaw ? otLongRaw : otLong;
        late[p] = true;
      }
      // NUMBER binds always announce a 22-byte buffer, whatever their encoded length.
      if (type == otNumber) size = 22;
      WriteColumnMetadata(w, fv, type, type == otVarchar || type == otLong ? b.Csfrm : 0, size, false);
    }
    // Each bind row is one row-data message. Pass 0 writes the ordinary positions and pass 1 the
    // LONG ones, so values follow the order the descriptions promised. A missing or NULL position
    // is a single zero byte.
    for (const auto& row : c.bindRows_) {
      w.U8(mtRowData);
      for (int pass = 0; pass < 2; ++pass) {
        for (size_t p = 0; p < width; ++p) {
          if (late[p] != (pass == 1)) continue;
          if (p >= row.size() || row[p].Null) {
            w.U8(0);
          } else {
            w.BytesWithLength(row[p].Bytes);
          }
        }
      }
      if (c.IsQuery()) break;
    }
  }
  bool Accept(const TOracleErrorInfo& info) override {
    // Define cleared the held rows before running this call, so any row counted here came in the
    // answer to the define.
    if (define_ && cursor_.rows_ > 0) ThrowOracleProtocolError("rows arrived in answer to a define");
    return TFetchCall::Accept(info);
  }

 private:
  bool define_;
};

// --- cursor ----------------------------------------------------------------

TOracleCursor::TOracleCursor(TOracleSession& session) : session_(session) {}

// Closing queues the server cursor, any implicit-result cursors and temporary LOBs for release
// with the session.
TOracleCursor::~TOracleCursor() { Close(); }

// The previous statement is closed before the SQL is replaced. Binds go back to a single empty
// row.
void TOracleCursor::Prepare(std::string sql) {
  Close();
  sql_ = std::move(sql);
  kind_ = ClassifyOracleStatement(sql_);
  ClearBinds();
}

// Clamped to the range 1..65535: 0 becomes 1 and 100000 becomes 65535.
void TOracleCursor::SetFetchSize(uint32_t rows) { fetchSize_ = std::clamp<uint32_t>(rows, 1, 65535); }

uint32_t TOracleCursor::RowsPerFetch() const {
  for (const TOracleColumn& c : columns_)
    if (IsLobType(c.TypeNum) || IsLongType(c.FetchTypeNum)) return std::min(fetchSize_, kLongRowsPerFetch);
  return fetchSize_;
}

// One empty row is always present, so BindAt can use back(). AddBindRow starts another row, and
// binds always fill the last one.
void TOracleCursor::ClearBinds() { bindRows_.assign(1, {}); }

void TOracleCursor::AddBindRow() { bindRows_.emplace_back(); }

TOracleCursor::TBind& TOracleCursor::BindAt(size_t position) {
  std::vector<TBind>& row = bindRows_.back();
  // The row grows to reach the position; positions skipped on the way stay default-constructed.
  if (row.size() <= position) row.resize(position + 1);
  return row[position];
}

TOracleCursor::TBind& TOracleCursor::SetBind(size_t position, uint8_t type, uint8_t csfrm, std::string bytes) {
  TBind& b = BindAt(position);
  b.TypeNum = type;
  b.Csfrm = csfrm;
  b.Bytes = std::move(bytes);
  b.Null = false;
  return b;
}

void TOracleCursor::BindNull(size_t position) { BindAt(position) = TBind{}; }

void TOracleCursor::BindText(size_t position, std::string_view utf8) {
  // An empty string is bound as NULL, as Oracle stores empty text; the same holds for NText and
  // Raw below.
  SetBind(position, otVarchar, kOracleCsfrmImplicit, std::string(utf8)).Null = utf8.empty();
}

void TOracleCursor::BindNText(size_t position, std::string_view utf8) {
  // National text is converted to UTF-16BE and sent with the NCHAR character set form.
  SetBind(position, otVarchar, kOracleCsfrmNchar, Utf8ToUtf16Be(utf8)).Null = utf8.empty();
}

void TOracleCursor::BindNumber(size_t position, std::string_view decimal) {
  std::string bytes;
  // When the text cannot be encoded, EConvertError is thrown before the bind is touched, so the
  // position keeps its earlier value.
  if (!EncodeOracleNumber(decimal, &bytes))
    throw EConvertError("\"" + std::string(decimal) + "\" is not a number Oracle can store");
  SetBind(position, otNumber, 0, std::move(bytes));
}

void TOracleCursor::BindInt64(size_t position, int64_t value) {
  SetBind(position, otNumber, 0, EncodeOracleNumber(value));
}

void TOracleCursor::BindDouble(size_t position, double value) {
  SetBind(position, otBinaryDouble, 0, EncodeOracleBinaryDouble(value));
}

void TOracleCursor::BindFloat(size_t position, float value) {
  SetBind(position, otBinaryFloat, 0, EncodeOracleBinaryFloat(value));
}

void TOracleCursor::BindRaw(size_t position, std::string_view bytes) {
  SetBind(position, otRaw, 0, std::string(bytes)).Null = bytes.empty();
}

void TOracleCursor::BindDateTime(size_t position, const TDateTimeValue& value, bool asDate) {
  // DATE or TIMESTAMP is chosen by asDate, and the encoder's flag is true exactly for timestamps.
  SetBind(position, asDate ? otDate : otTimestamp, 0, EncodeOracleDateTime(value, !asDate));
}

void TOracleCursor::BindIntervalYM(size_t position, const TOracleIntervalYM& value) {
  SetBind(position, otIntervalYM, 0, EncodeOracleIntervalYM(value));
}

void TOracleCursor::BindIntervalDS(size_t position, const TOracleIntervalDS& value) {
  SetBind(position, otIntervalDS, 0, EncodeOracleIntervalDS(value));
}

// Releases what the previous run left behind, then queues its server cursor for closing so the SQL
// is parsed afresh. All row state is reset before the call. A query must come back described; its
// first rows are then taken in, and LOB columns trigger a redefine.
void TOracleCursor::Execute() {
  FreeTemporaryLobs(false);
  CloseImplicitResults();
  if (open_ || cursorId_ != 0) {
    session_.CloseCursorLater(cursorId_);
    cursorId_ = 0;
  }
  kind_ = ClassifyOracleStatement(sql_);
  open_ = false;
  columns_.clear();
  batchTypes_.clear();
  cells_.clear();
  rows_ = 0;
  row_ = -1;
  previous_.clear();
  carry_.Clear();
  side_.Clear();
  haveBitVector_ = false;
  outBinds_.clear();
  requiresDefine_ = false;
  rowCount_ = 0;
  // Queries start with more rows expected; Accept clears this on error 1403, and Next clears it on
  // an empty fetch.
  moreRows_ = IsQuery();
  received_ = 0;
  countable_ = true;
  TExecuteCall call(*this, false);
  try {
    session_.Run(call);
  } catch (...) {
    // A statement that failed keeps no server cursor worth reusing.
    session_.CloseCursorLater(cursorId_);
    cursorId_ = 0;
    moreRows_ = false;
    throw;
  }
  if (!IsQuery()) return;
  if (columns_.empty()) ThrowOracleProtocolError("the query's columns were not described");
  // FinishBatch takes over the answer's bytes, which hold the rows the execute already fetched.
  FinishBatch(session_.Reader());
  open_ = true;
  // The define runs after the first batch is stored, so those rows keep their LOB locators while
  // later fetches travel inline.
  if (requiresDefine_) Define();
}

void TOracleCursor::Define() {
  for (TOracleColumn& c : columns_) {
    // Without lobsInline_ the fetch types stay as described, and the define sends the LOB types
    // back unchanged.
    if (lobsInline_ && c.TypeNum == otClob) c.FetchTypeNum = otLong;
    if (lobsInline_ && c.TypeNum == otBlob) c.FetchTypeNum = otLongRaw;
  }
  countable_ = false;
  TExecuteCall call(*this, true);
  // Rows already received keep their locators; only later fetches change.
  const std::vector<TCellRef> keepCells = std::move(cells_);
  const size_t keepRows = rows_;
  cells_.clear();
  rows_ = 0;
  // cells_ is empty during the run, so any row in the answer trips the check in
  // TExecuteCall::Accept.
  session_.Run(call);
  // keepCells is const and cannot be moved from, so it is copied back.
  cells_ = keepCells;
  rows_ = keepRows;
  // Row ids are defined as VARCHAR (the server wants them so), yet fetched
  // rows still carry them in their own binary form: they keep their type.
  requiresDefine_ = false;
}

void TOracleCursor::FetchMore() {
  // StartBatch must run before the call: it copies the last row out of buffers that the new answer
  // replaces in FinishBatch.
  StartBatch(session_.Reader());
  TFetchCall call(*this);
  session_.Run(call);
  FinishBatch(session_.Reader());
}

// Steps through the held batch first. At its end it fetches while more rows are expected, and an
// empty batch ends the rows. After the end, row_ equals rows_, so Cell refuses to read.
bool TOracleCursor::Next() {
  if (!open_) return false;
  if (row_ + 1 < long(rows_)) {
    ++row_;
    return true;
  }
  if (moreRows_) {
    FetchMore();
    if (rows_ > 0) {
      row_ = 0;
      return true;
    }
    moreRows_ = false;
  }
  row_ = long(rows_);
  return false;
}

// Temporary LOBs carried over from the batch before are freed first. With keepLastRow, those of
// the last row live one batch longer, because StartBatch copies that row into carry_ for the next
// batch to reference. With rows_ = 50, the entries for row 49 are kept.
void TOracleCursor::FreeTemporaryLobs(bool keepLastRow) {
  for (std::string& l : carriedTemporaryLobs_) session_.FreeTemporaryLobLater(std::move(l));
  carriedTemporaryLobs_.clear();
  for (auto& [row, locator] : temporaryLobs_) {
    if (keepLastRow && row + 1 == rows_) {
      carriedTemporaryLobs_.push_back(std::move(locator));
    } else {
      session_.FreeTemporaryLobLater(std::move(locator));
    }
  }
  temporaryLobs_.clear();
}

void TOracleCursor::CloseImplicitResults() {
  for (const TImplicitResult& result : implicitResults_) session_.CloseCursorLater(result.CursorId);
  implicitResults_.clear();
  // Nonzero only while an implicit result is being read; the block's own cursor then takes the
  // current cursor's place.
  if (blockCursorId_ != 0) {
    // Reading an implicit result: the block's own cursor is the one to keep
    // for running the block again.
    session_.CloseCursorLater(cursorId_);
    cursorId_ = blockCursorId_;
    blockCursorId_ = 0;
  }
}

// Moves to the next returned cursor. The first call saves the block's cursor in blockCursorId_,
// and later calls close the previous result's cursor. Row state is reset as in Execute, using the
// columns described with the block's answer, and a define follows when those columns include LOBs.
bool TOracleCursor::NextImplicitResult() {
  if (implicitResults_.empty()) return false;
  TImplicitResult next = std::move(implicitResults_.front());
  implicitResults_.erase(implicitResults_.begin());
  FreeTemporaryLobs(false);
  if (blockCursorId_ == 0) {
    blockCursorId_ = cursorId_;
  } else {
    session_.CloseCursorLater(cursorId_);
  }
  cursorId_ = next.CursorId;
  kind_ = TOracleStatementKind::Query;
  columns_ = std::move(next.Columns);
  requiresDefine_ = next.RequiresDefine;
  outBinds_.clear();
  cells_.clear();
  rows_ = 0;
  row_ = -1;
  previous_.assign(columns_.size(), TCellRef{});
  carry_.Clear();
  side_.Clear();
  haveBitVector_ = false;
  batchTypes_.clear();
  rowCount_ = 0;
  open_ = true;
  moreRows_ = true;
  received_ = 0;
  countable_ = true;
  if (requiresDefine_) Define();
  return true;
}

void TOracleCursor::Close() {
  FreeTemporaryLobs(false);
  CloseImplicitResults();
  if (cursorId_ != 0) session_.CloseCursorLater(cursorId_);
  cursorId_ = 0;
  open_ = false;
  moreRows_ = false;
  rows_ = 0;
  row_ = -1;
  cells_.clear();
}

// --- response parsing --------------------------------------------------------

void TOracleCursor::StartBatch(TOracleReadBuffer&) {
  FreeTemporaryLobs(true);
  // Keep the last row: the next batch may repeat its values by reference.
  const size_t n = columns_.size();
  previous_.assign(n, TCellRef{});
  // If the cells do not cover the last row, nothing is carried and previous_ stays default.
  if (rows_ > 0 && cells_.size() >= rows_ * n) {
    TOracleBytes carry;
    for (size_t c = 0; c < n; ++c) {
      const TCellRef& ref = cells_[(rows_ - 1) * n + c];
      TCellRef& kept = previous_[c];
      kept.Length = ref.Length;
      kept.Source = 2;
      kept.Offset = uint32_t(carry.Size());
      if (ref.Length > 0) carry.Append(CellData(ref), size_t(ref.Length));
    }
    carry_.Swap(carry);
  }
  cells_.clear();
  rows_ = 0;
  side_.Clear();
  haveBitVector_ = false;
}

void TOracleCursor::FinishBatch(TOracleReadBuffer& r) {
  // batch_ takes the bytes of the answer just read, which source-0 cells index by offset.
  r.TakeStorage(batch_);
  received_ += rows_;
  row_ = -1;
  // The rows of this batch keep the form they arrived in, even when a
  // redefinition changes how later batches travel.
  batchTypes_.resize(columns_.size());
  for (size_t i = 0; i < columns_.size(); ++i) batchTypes_[i] = columns_[i].FetchTypeNum;
}

// Skips a leading byte string before the columns. A description with a different column count is
// refused once columns are known, while a first description is always taken.
void TOracleCursor::ReadDescribe(TOracleReadBuffer& r) {
  r.SkipBytes();
  std::vector<TOracleColumn> columns = ReadColumns(r, &requiresDefine_);
  // A query keeps its columns: rows already held are laid out for them, so
  // a description with another count (in a fetch, or in the answer to a
  // redefinition) is not followed.
  if (!columns_.empty() && columns.size() != columns_.size())
    ThrowOracleProtocolError("the query was described again with " + std::to_string(columns.size()) +
                             " columns instead of " + std::to_string(columns_.size()));
  // Described again after a redefinition: LOB columns keep travelling as
  // LONG / LONG RAW.
  if (columns.size() == columns_.size()) {
    for (size_t i = 0; i < columns.size(); ++i) {
      // A LOB column already redefined as LONG keeps that fetch type, and requiresDefine_ is
      // cleared so no second define is sent.
      if (IsLobType(columns[i].TypeNum) && IsLongType(columns_[i].FetchTypeNum)) {
        columns[i].FetchTypeNum = columns_[i].FetchTypeNum;
        requiresDefine_ = false;
      }
    }
  }
  columns_ = std::move(columns);
  previous_.assign(columns_.size(), TCellRef{});
}

// Each result: a few bytes, the description of its columns as in a
// describe, and the id of its server cursor.
void TOracleCursor::ReadImplicitResults(TOracleReadBuffer& r) {
  const uint32_t count = r.UB4();
  // At most 65535 results are accepted; a larger count throws before anything is allocated.
  if (count > 65535) ThrowOracleProtocolError(std::to_string(count) + " implicit results were announced");
  for (uint32_t i = 0; i < count; ++i) {
    r.Skip(r.U8());
    TImplicitResult result;
    result.Columns = ReadColumns(r, &result.RequiresDefine);
    // The result's cursor id follows its columns as a 16-bit value.
    result.CursorId = r.UB2();
    implicitResults_.push_back(std::move(result));
  }
}

// Reads fields in the fixed order of the describe layout and keeps type, precision, scale, sizes,
// character set form, nullability and name. CLOB and BLOB set *requiresDefine, and nothing here
// clears it. Any type outside the list throws with conversion advice, abandoning the rest of the
// message.
std::vector<TOracleColumn> TOracleCursor::ReadColumns(TOracleReadBuffer& r, bool* requiresDefine) {
  r.SkipUB4();  // maximum row size
  const uint32_t count = r.UB4();
  // 4096 columns is the most a table may have (23ai with MAX_COLUMNS=EXTENDED).
  if (count > 4096) ThrowOracleProtocolError("a query with " + std::to_string(count) + " columns was described");
  // The single byte before the column entries is present only when there is at least one column.
  if (count > 0) r.Skip(1);
  const uint8_t fv = session_.FieldVersion();
  std::vector<TOracleColumn> columns(count);
  for (TOracleColumn& c : columns) {
    c.TypeNum = r.U8();
    r.U8();  // flags
    c.Precision = r.S8();
    c.Scale = r.S8();
    c.BufferSize = r.UB4();
    r.SkipUB4();  // array elements
    r.SkipUB8();  // continuation flags
    r.BytesWithLength();  // type OID
    r.SkipUB2();  // type version
    r.SkipUB2();  // character set id
    c.Csfrm = r.U8();
    c.MaxSize = r.UB4();
    // For RAW, the maximum size is taken from the buffer size instead of the sent value.
    if (c.TypeNum == otRaw) c.MaxSize = c.BufferSize;
    if (fv >= kFieldVersion12_2) r.SkipUB4();
    c.Nullable = r.U8() != 0;
    r.U8();  // name length (old form)
    c.Name = r.StringWithLength();
    const std::string typeSchema = r.StringWithLength();
    const std::string typeName = r.StringWithLength();
    // The object type name is prefixed with its schema when one is given.
    if (c.TypeNum == otObject && !typeName.empty())
      c.ObjectType = OracleServerText(typeSchema.empty() ? typeName : typeSchema + "." + typeName);
    r.SkipUB2();  // position
    r.SkipUB4();  // user-defined type flags
    c.FetchTypeNum = c.TypeNum;
    switch (c.TypeNum) {
      case otClob:
      case otBlob:
        *requiresDefine = true;
        break;
      case otVarchar: case otNumber: case otBinaryInteger: case otLong: case otRowid: case otDate:
      case otRaw: case otLongRaw: case otChar: case otBinaryFloat: case otBinaryDouble: case otBfile:
      case otTimestamp: case otTimestampTZ: case otIntervalYM: case otIntervalDS: case otUrowid:
      case otTimestampLTZ: case otBoolean:
        break;
      default:
        throw EDatabaseError(UnreadableColumnMessage(OracleServerText(c.Name), c.TypeName()));
    }
  }
  r.BytesWithLength();  // current date
  r.SkipUB4();
  r.SkipUB4();
  r.SkipUB4();
  r.SkipUB4();
  r.BytesWithLength();
  return columns;
}

// When the header carries a bit vector, one byte is skipped before it and the vector applies to
// the next row only.
void TOracleCursor::ReadRowHeader(TOracleReadBuffer& r) {
  r.U8();       // flags
  r.SkipUB2();  // requests
  r.SkipUB4();  // iteration
  r.SkipUB4();  // iterations
  r.SkipUB2();  // buffer length
  const uint32_t bytes = r.UB4();
  if (bytes > 0) {
    r.Skip(1);
    const uint8_t* p = r.Raw(bytes);
    bitVector_.assign(p, p + bytes);
    haveBitVector_ = true;
  }
  r.BytesWithLength();  // row id
}

void TOracleCursor::ReadBitVector(TOracleReadBuffer& r) {
  r.SkipUB2();  // columns sent
  // One bit per column, rounded up: 10 columns take 2 bytes.
  const size_t bytes = (columns_.size() + 7) / 8;
  const uint8_t* p = r.Raw(bytes);
  bitVector_.assign(p, p + bytes);
  haveBitVector_ = true;
}

// Reads how many binds are described (iterations × 256 + requests, so 1 and 3 give 259) and
// records the index of each one whose direction is not input. ReadRow uses these indexes to
// consume the values returned for them.
void TOracleCursor::ReadIoVector(TOracleReadBuffer& r) {
  r.U8();  // flags
  const uint16_t requests = r.UB2();
  const uint32_t iterations = r.UB4();
  const uint32_t count = iterations * 256 + requests;
  r.SkipUB4();
  r.SkipUB2();
  r.Skip(r.UB2());
  r.Skip(r.UB2());
  outBinds_.clear();
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t direction = r.U8();
    if (direction != kBindDirInput) outBinds_.push_back(i);
  }
}

// Returns where a value lies: source 0 is an offset into the answer's bytes, and source 1 is text
// or a LOB header plus locator built into side_. Null values return a default TCellRef.
TOracleCursor::TCellRef TOracleCursor::ReadColumnValue(TOracleReadBuffer& r, const TOracleColumn& c) {
  const uint8_t type = c.FetchTypeNum;
  // A column with a zero buffer size carries no value on the wire, except LONG, LONG RAW and
  // UROWID.
  if (c.BufferSize == 0 && type != otLong && type != otLongRaw && type != otUrowid) return TCellRef{};
  TCellRef cell;
  switch (type) {
    case otRowid: {
      const uint8_t length = r.U8();
      // A length of 0 or the null marker means NULL; otherwise the rowid's parts are read and
      // turned into text in side_.
      if (length == 0 || length == kOracleNullLength) return TCellRef{};
      const uint32_t rba = r.UB4();
      const uint16_t partition = r.UB2();
      r.Skip(1);
      const uint32_t block = r.UB4();
      const uint16_t slot = r.UB2();
      std::string text;
      AppendOracleRowid(rba, partition, block, slot, text);
      cell = {uint32_t(side_.Size()), int32_t(text.size()), 1};
      side_.Append(text.data(), text.size());
      return cell;
    }
    case otUrowid: {
      if (r.Bytes().IsNull()) return TCellRef{};
      const std::string_view raw = r.View(r.Bytes());
      std::string text;
      AppendOracleUrowid(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), text);
      cell = {uint32_t(side_.Size()), int32_t(text.size()), 1};
      side_.Append(text.data(), text.size());
      return cell;
    }
    case otClob:
    case otBlob:
    case otBfile: {
      // Locator with its length: kept as 8 bytes of length, then the locator.
      if (r.UB4() == 0) return TCellRef{};
      uint64_t size = 0;
      if (type != otBfile) {
        size = r.UB8();
        r.SkipUB4();  // chunk size
      }
      const std::string_view locator = r.View(r.Bytes());
      // Temporary LOBs are recorded with their row index so FreeTemporaryLobs can free them, or
      // carry the last row's over.
      if (IsTemporaryLob(locator)) temporaryLobs_.emplace_back(rows_, std::string(locator));
      uint8_t head[8];
      // The LOB length is stored big-endian ahead of the locator, and LobLocator reads it back the
      // same way. A length of 300 gives bytes 00 00 00 00 00 00 01 2C.
      for (int i = 0; i < 8; ++i) head[i] = uint8_t(size >> (56 - 8 * i));
      cell = {uint32_t(side_.Size()), int32_t(8 + locator.size()), 1};
      side_.Append(head, 8);
      side_.Append(locator.data(), locator.size());
      return cell;
    }
    default: {
      const TOracleSpan s = r.Bytes();
      cell.Offset = s.Offset;
      cell.Length = s.Length;
      cell.Source = 0;
      // LONG values and strings wider than the server's limit are followed by an indicator and a
      // return code.
      if (IsLongType(type) || c.BufferSize > session_.MaxStringSize()) {
        const int32_t indicator = r.SB4();
        r.SkipUB4();  // return code
        // A zero length with a non-null indicator is an empty value, not
        // NULL: an empty LOB (EMPTY_CLOB(), EMPTY_BLOB()) read inline.
        if (s.IsNull() && indicator >= 0 && IsLongType(type)) cell.Length = 0;
      }
      return cell;
    }
  }
}

void TOracleCursor::ReadRow(TOracleReadBuffer& r) {
  // OUT-bind values are read with the bind's type, with LONG read as VARCHAR. The buffer size is 1
  // so zero-size skipping never applies. No row is stored.
  if (!outBinds_.empty() && !IsQuery()) {
    // Values the server sends back for PL/SQL OUT binds: read and dropped.
    for (size_t position : outBinds_) {
      const auto& first = bindRows_.front();
      const uint8_t type = position < first.size() ? first[position].TypeNum : uint8_t(otVarchar);
      TOracleColumn c;
      c.FetchTypeNum = type == otLong ? uint8_t(otVarchar) : type;
      c.BufferSize = 1;
      ReadColumnValue(r, c);
      r.SB4();  // actual length
    }
    haveBitVector_ = false;
    return;
  }
  const size_t n = columns_.size();
  if (n == 0) ThrowOracleProtocolError("row data arrived before the columns were described");
  // The vector must cover every column before any bit is tested.
  if (haveBitVector_ && bitVector_.size() * 8 < n)
    ThrowOracleProtocolError("a row's bit vector covers " + std::to_string(bitVector_.size() * 8) + " of its " +
                             std::to_string(n) + " columns");
  const size_t base = rows_ * n;
  cells_.resize(base + n);
  // A clear bit repeats the value from the row before: within this batch, or from previous_ (the
  // carried last row) for a batch's first row. With 3 columns and the byte 00000101, columns 0 and
  // 2 are read and column 1 is copied.
  const TCellRef* prev = rows_ > 0 ? &cells_[base - n] : previous_.data();
  TCellRef* out = &cells_[base];
  for (size_t c = 0; c < n; ++c) {
    if (haveBitVector_ && !(bitVector_[c >> 3] & (1u << (c & 7)))) {
      out[c] = prev[c];
    } else {
      out[c] = ReadColumnValue(r, columns_[c]);
    }
  }
  // The bit vector applies to one row only; later rows without one read every column.
  haveBitVector_ = false;
  ++rows_;
}

// --- values ------------------------------------------------------------------

const TOracleCursor::TCellRef& TOracleCursor::Cell(size_t column) const {
  // Refuses reads with no current row or a column out of range. It also checks that the value's
  // bytes lie inside the buffer its source names.
  if (row_ < 0 || size_t(row_) >= rows_ || column >= columns_.size())
    throw EDatabaseError("No current row or no column " + std::to_string(column));
  const size_t at = size_t(row_) * columns_.size() + column;
  if (at >= cells_.size()) ThrowOracleProtocolError("the rows received do not match the query's columns");
  const TCellRef& c = cells_[at];
  const size_t held = c.Source == 0 ? batch_.Size() : c.Source == 1 ? side_.Size() : carry_.Size();
  if (c.Length > 0 && (c.Offset > held || size_t(c.Length) > held - c.Offset))
    ThrowOracleProtocolError("a value lies outside the bytes received");
  return c;
}

const uint8_t* TOracleCursor::CellData(const TCellRef& c) const {
  switch (c.Source) {
    case 0: return batch_.Data() + c.Offset;
    case 1: return side_.Data() + c.Offset;
    default: return carry_.Data() + c.Offset;
  }
}

std::string_view TOracleCursor::RawValue(size_t column) const {
  const TCellRef& c = Cell(column);
  // NULL and empty values both give an empty view here.
  if (c.Length <= 0) return {};
  return std::string_view(reinterpret_cast<const char*>(CellData(c)), size_t(c.Length));
}

bool TOracleCursor::LobLocator(size_t column, std::string* locator, TOracleLobKind* kind, uint64_t* length) const {
  const TCellRef& c = Cell(column);
  const TOracleColumn& col = columns_[column];
  // Returns false for a short cell, or when this batch fetched the column as anything but a LOB,
  // for example rows that arrived inline as LONG after a define.
  if (c.Length < 8 || !IsLobType(BatchType(column))) return false;
  const uint8_t* p = CellData(c);
  uint64_t size = 0;
  for (int i = 0; i < 8; ++i) size = size << 8 | p[i];
  *length = size;
  locator->assign(reinterpret_cast<const char*>(p + 8), size_t(c.Length) - 8);
  *kind = col.TypeNum == otBlob ? TOracleLobKind::Blob
          : col.Csfrm == kOracleCsfrmNchar ? TOracleLobKind::NClob
                                           : TOracleLobKind::Clob;
  return true;
}

void TOracleCursor::ReadLob(const TOracleColumn& column, std::string& out, bool* binary) {
  if (column.TypeNum == otBfile) throw EDatabaseError(UnreadableColumnMessage(column.Name, column.TypeName()));
  std::string locator;
  TOracleLobKind kind;
  uint64_t length = 0;
  // The index comes from pointer arithmetic, so column must be an element of columns_. Without a
  // locator, out and *binary are left unchanged.
  const size_t index = size_t(&column - columns_.data());
  if (!LobLocator(index, &locator, &kind, &length)) return;
  *binary = kind == TOracleLobKind::Blob;
  // The read borrows the session; the locator is a copy, the batch stays.
  ReadOracleLob(session_, locator, kind, length, out);
}

void TOracleCursor::ReadValue(size_t column, TCell& cell) {
  const TCellRef& ref = Cell(column);
  if (ref.Length < 0) {
    cell.SetNull();
    return;
  }
  const TOracleColumn& col = columns_[column];
  const uint8_t* p = CellData(ref);
  const size_t n = size_t(ref.Length);
  // The switch uses the fetch type of the batch the row came in, not the current one, since a
  // define changes only later batches.
  switch (BatchType(column)) {
    case otVarchar:
    case otChar:
    case otLong: {
      std::string& out = cell.TextBuffer();
      // NCHAR text is converted from UTF-16BE only when the session's national character set is
      // UTF-16; otherwise it is copied as is.
      if (col.Csfrm == kOracleCsfrmNchar && session_.NationalIsUtf16()) {
        AppendUtf16BeAsUtf8(p, n, out);
      } else {
        out.append(reinterpret_cast<const char*>(p), n);
      }
      return;
    }
    case otNumber:
    case otBinaryInteger: {
      char buf[kOracleNumberTextMax];
      const size_t len = OracleNumberToText(p, n, buf);
      cell.TextBuffer().append(buf, len);
      return;
    }
    case otDate:
    case otTimestamp:
    case otTimestampTZ:
    case otTimestampLTZ: {
      TDateTimeValue v;
      DecodeOracleDateTime(p, n, &v);
      cell.SetDateTime(v);
      return;
    }
    case otRaw:
    case otLongRaw:
      cell.BlobBuffer().append(reinterpret_cast<const char*>(p), n);
      return;
    case otBinaryDouble:
      cell.SetDouble(DecodeOracleBinaryDouble(p, n));
      return;
    case otBinaryFloat:
      cell.SetDouble(DecodeOracleBinaryFloat(p, n));
      return;
    case otIntervalYM: {
      TOracleIntervalYM v;
      DecodeOracleIntervalYM(p, n, &v);
      AppendOracleIntervalYM(v, cell.TextBuffer());
      return;
    }
    case otIntervalDS: {
      TOracleIntervalDS v;
      DecodeOracleIntervalDS(p, n, &v);
      AppendOracleIntervalDS(v, cell.TextBuffer());
      return;
    }
    case otRowid:
    case otUrowid:
      cell.TextBuffer().append(reinterpret_cast<const char*>(p), n);
      return;
    case otBoolean:
      // Only a last byte of 1 counts as true, and an empty value gives 0.
      cell.SetInt64(n > 0 && p[n - 1] == 1 ? 1 : 0);
      return;
    case otClob:
    case otBlob:
    case otBfile: {
      std::string value;
      bool binary = false;
      ReadLob(col, value, &binary);
      if (binary) {
        cell.SetBlob(value);
      } else {
        cell.SetText(value);
      }
      return;
    }
  }
  // Reached only for fetch types the switch does not handle; the message names the column and its
  // type.
  throw EDatabaseError(UnreadableColumnMessage(col.Name, col.TypeName()));
}

bool TOracleCursor::ReadDateTime(size_t column, TDateTimeValue* value, std::string_view* region) const {
  const TCellRef& ref = Cell(column);
  if (ref.Length < 0) return false;
  const uint8_t t = BatchType(column);
  if (t != otDate && t != otTimestamp && t != otTimestampTZ && t != otTimestampLTZ)
    throw EDatabaseError("Column \"" + columns_[column].Name + "\" does not hold dates");
  // The region view is filled by the decoder; NULL returns false before any decoding.
  DecodeOracleDateTime(CellData(ref), size_t(ref.Length), value, region);
  return true;
}

// NULL gives an empty string, binary values come back as hex, and everything else goes through the
// cell's own text form.
std::string TOracleCursor::Text(size_t column) {
  TCell cell;
  ReadValue(column, cell);
  switch (cell.Kind()) {
    case TValueKind::Null: return {};
    case TValueKind::Blob: {
      std::string hex;
      const std::string_view b = cell.Bytes();
      AppendHex(reinterpret_cast<const uint8_t*>(b.data()), b.size(), hex);
      return hex;
    }
    default: {
      std::string scratch;
      return std::string(cell.ToText(scratch));
    }
  }
}

}  // namespace corvane
