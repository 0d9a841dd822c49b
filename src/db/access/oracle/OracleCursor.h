// A statement on an Oracle session: binds, execute, the describe of a
// query's columns, and the fetch of its rows in batches. Rows are decoded
// straight from the response bytes: a batch keeps the bytes of its response
// and each value is a span into them, turned into text or a typed value only
// when asked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/access/Value.h"
#include "db/access/oracle/OracleBuffer.h"
#include "db/access/oracle/OracleLob.h"
#include "db/access/oracle/OracleTypes.h"

namespace corvane {

class TOracleSession;

enum class TOracleStatementKind { Query, Dml, Ddl, PlSql, Other };

// The statement's kind from its first keyword (comments and opening
// parentheses skipped).
TOracleStatementKind ClassifyOracleStatement(std::string_view sql);

// A result column as the server described it.
struct TOracleColumn {
  std::string Name;
  uint8_t TypeNum = 0;   // TOracleTypeNum
  uint8_t Csfrm = 0;     // 1 database character set, 2 national
  int8_t Precision = 0;  // NUMBER digits; FLOAT binary digits; fraction digits of timestamps and intervals
  int8_t Scale = 0;      // NUMBER scale (-127 for FLOAT)
  uint32_t BufferSize = 0;
  uint32_t MaxSize = 0;  // characters for character columns, bytes for RAW
  bool Nullable = true;
  // How the values travel: LOB columns are redefined as LONG / LONG RAW so
  // they arrive inline.
  uint8_t FetchTypeNum = 0;
  // "SCHEMA.NAME" of a column of an object type ("SYS.XMLTYPE").
  std::string ObjectType;

  std::string TypeName() const { return ObjectType.empty() ? OracleTypeName(TypeNum, Csfrm) : ObjectType; }
};

class TOracleCursor {
 public:
  explicit TOracleCursor(TOracleSession& session);
  ~TOracleCursor();
  TOracleCursor(const TOracleCursor&) = delete;
  TOracleCursor& operator=(const TOracleCursor&) = delete;

  // A new statement; binds are cleared.
  void Prepare(std::string sql);
  TOracleStatementKind Kind() const { return kind_; }
  bool IsQuery() const { return kind_ == TOracleStatementKind::Query; }

  // Bind values by position: one position for every placeholder occurrence
  // in the text (in PL/SQL, one per distinct name). Several rows of values
  // run the statement once per row in one round trip (AddBindRow starts the
  // next row).
  void ClearBinds();
  void AddBindRow();
  void BindNull(size_t position);
  // Empty text is NULL, as Oracle stores it.
  void BindText(size_t position, std::string_view utf8);
  // National character text (sent as UTF-16).
  void BindNText(size_t position, std::string_view utf8);
  // Decimal text; EConvertError when it is not a number.
  void BindNumber(size_t position, std::string_view decimal);
  void BindInt64(size_t position, int64_t value);
  void BindDouble(size_t position, double value);
  void BindFloat(size_t position, float value);
  void BindRaw(size_t position, std::string_view bytes);
  // As DATE (whole seconds) or as TIMESTAMP.
  void BindDateTime(size_t position, const TDateTimeValue& value, bool asDate = false);
  void BindIntervalYM(size_t position, const TOracleIntervalYM& value);
  void BindIntervalDS(size_t position, const TOracleIntervalDS& value);

  // Rows per fetch round trip; 1..65535.
  void SetFetchSize(uint32_t rows);
  uint32_t FetchSize() const { return fetchSize_; }
  // The rows one fetch asks for: FetchSize, or fewer when the query has LOB
  // or LONG columns (their values come inline, so a fetch stays a few MB).
  uint32_t RowsPerFetch() const;
  // Rows the execute brings along; negative (the default): the fetch size.
  void SetPrefetchRows(int rows) { prefetchRows_ = rows; }
  // Commit with the execute (no separate round trip).
  void SetAutoCommit(bool commit) { autoCommit_ = commit; }
  // LOB columns arrive inline (redefined as LONG / LONG RAW, the default) or
  // as locators read one value at a time.
  void SetLobsInline(bool inlineLobs) { lobsInline_ = inlineLobs; }

  // Runs the statement. A query is left open at its start (call Next for
  // the first row); other statements report RowCount.
  void Execute();
  const std::vector<TOracleColumn>& Columns() const { return columns_; }
  // Rows affected by DML, or rows fetched so far by a query.
  uint64_t RowCount() const { return rowCount_; }

  // The number of rows the query yields once the server has said there are
  // no more and all of them arrived (a small result comes whole with the
  // execute); -1 while more may come.
  int64_t RowsWhenAllReceived() const { return open_ && !moreRows_ && countable_ ? int64_t(received_) : -1; }

  // Moves to the next row; false after the last one.
  bool Next();
  bool IsNull(size_t column) const { return Cell(column).Length < 0; }
  // The value's wire bytes (a LOB locator for LOB columns not redefined).
  std::string_view RawValue(size_t column) const;
  // The value in the form the access layer carries: text (UTF-8) for
  // character data, NUMBER (exact decimal), intervals and row ids; bytes for
  // RAW and BLOB; date-time for dates and timestamps; double for
  // BINARY_DOUBLE and BINARY_FLOAT. LOB values still held as locators are
  // read from the server here.
  void ReadValue(size_t column, TCell& cell);
  // The locator of a LOB value held as one (LOBs not read inline), with its
  // kind and length; false for NULL or other columns.
  bool LobLocator(size_t column, std::string* locator, TOracleLobKind* kind, uint64_t* length) const;
  // Dates and timestamps; for TIMESTAMP WITH TIME ZONE values stored with a
  // region, `region` receives its name ("" otherwise). False for NULL.
  bool ReadDateTime(size_t column, TDateTimeValue* value, std::string_view* region = nullptr) const;
  // The value as display text ("" for NULL): dates as "yyyy-mm-dd hh:nn:ss"
  // with the fraction when there is one, RAW as hexadecimal.
  std::string Text(size_t column);

  // Result sets a PL/SQL block handed back with DBMS_SQL.RETURN_RESULT that
  // are not read yet. NextImplicitResult moves the cursor onto the next one,
  // left open at its start like a query (Columns, Next, the values); false
  // when none is left. Those never read are closed with the cursor.
  size_t ImplicitResultsLeft() const { return implicitResults_.size(); }
  bool NextImplicitResult();

  // Stops reading; the server cursor is closed with the session's next call.
  void Close();

 private:
  struct TCellRef {
    uint32_t Offset = 0;
    int32_t Length = -1;  // -1: NULL
    uint8_t Source = 0;   // 0 batch bytes, 1 side bytes, 2 carried-over row
  };
  struct TBind {
    uint8_t TypeNum = otVarchar;
    uint8_t Csfrm = kOracleCsfrmImplicit;
    bool Null = true;
    std::string Bytes;
  };
  class TExecuteCall;
  class TFetchCall;
  friend class TExecuteCall;
  friend class TFetchCall;

  const TCellRef& Cell(size_t column) const;
  uint8_t BatchType(size_t column) const {
    return column < batchTypes_.size() ? batchTypes_[column] : columns_[column].FetchTypeNum;
  }
  const uint8_t* CellData(const TCellRef& c) const;
  TBind& BindAt(size_t position);
  TBind& SetBind(size_t position, uint8_t type, uint8_t csfrm, std::string bytes);
  void StartBatch(TOracleReadBuffer& r);
  void ReadDescribe(TOracleReadBuffer& r);
  std::vector<TOracleColumn> ReadColumns(TOracleReadBuffer& r, bool* requiresDefine);
  void ReadImplicitResults(TOracleReadBuffer& r);
  // Closes the server cursors of the statement's implicit results and of the
  // statement itself while one of them was being read.
  void CloseImplicitResults();
  void ReadRowHeader(TOracleReadBuffer& r);
  void ReadBitVector(TOracleReadBuffer& r);
  void ReadRow(TOracleReadBuffer& r);
  void ReadIoVector(TOracleReadBuffer& r);
  TCellRef ReadColumnValue(TOracleReadBuffer& r, const TOracleColumn& c);
  void FinishBatch(TOracleReadBuffer& r);
  void FetchMore();
  // Hands the temporary LOBs received so far to the session to be freed,
  // except those of the batch's last row when `keepLastRow` (the next batch
  // may repeat its values).
  void FreeTemporaryLobs(bool keepLastRow);
  void Define();
  void ReadLob(const TOracleColumn& column, std::string& out, bool* binary);

  TOracleSession& session_;
  std::string sql_;
  TOracleStatementKind kind_ = TOracleStatementKind::Other;
  std::vector<std::vector<TBind>> bindRows_ = std::vector<std::vector<TBind>>(1);
  uint32_t fetchSize_ = 50;
  int prefetchRows_ = -1;
  bool lobsInline_ = true;
  bool autoCommit_ = false;
  uint16_t cursorId_ = 0;
  std::vector<TOracleColumn> columns_;
  bool requiresDefine_ = false;
  bool open_ = false;
  bool moreRows_ = false;
  // Rows received since the execute, and whether that sum is the whole
  // result (not after a redefinition, whose answer is not counted).
  uint64_t received_ = 0;
  bool countable_ = false;
  uint64_t rowCount_ = 0;

  // Current batch: cells row-major, the response bytes they point into, side
  // bytes for values decoded on arrival (row ids, LOB locators) and the last
  // row of the previous batch for columns the server does not repeat.
  std::vector<TCellRef> cells_;
  size_t rows_ = 0;
  long row_ = -1;
  TOracleBytes batch_;
  TOracleBytes side_;
  TOracleBytes carry_;
  std::vector<TCellRef> previous_;  // the row before the one being read
  std::vector<uint8_t> batchTypes_;  // how the current batch's values travelled
  std::vector<uint8_t> bitVector_;
  bool haveBitVector_ = false;
  std::vector<size_t> outBinds_;  // PL/SQL binds the server sends back
  // Locators of temporary LOBs in the current batch (with their row) and in
  // the row carried over from the batch before.
  std::vector<std::pair<size_t, std::string>> temporaryLobs_;
  std::vector<std::string> carriedTemporaryLobs_;
  struct TImplicitResult {
    uint16_t CursorId = 0;
    std::vector<TOracleColumn> Columns;
    bool RequiresDefine = false;
  };
  std::vector<TImplicitResult> implicitResults_;
  uint16_t blockCursorId_ = 0;  // the PL/SQL block's cursor while its results are read
};

}  // namespace corvane
