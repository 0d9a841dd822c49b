// TUniDBReader: the database reader. It runs its SELECT through the access
// layer on a forward-only cursor, fetching the configured number of rows per
// round trip, and turns each value into text by the column's field data type
// (fixed forms for dates and times when FixedDateTimeText is on). NULL values
// read as "" and are reported by IsNull.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/Config.h"
#include "dataflow/DBReader.h"
#include "db/access/FieldType.h"
#include "db/access/Value.h"

namespace corvane {

class TConnection;
class TDBHelper;
class TQuery;
class TScriptRunner;

inline constexpr int kDefaultFetchRows = kDefaultReadBuffer;

// The fetch size readers get for a ReadBuffer setting: the setting itself,
// or kDefaultFetchRows when it is 0 or less or above 65,535.
int ReaderFetchRows(int readBuffer);

class TUniDBReader : public TDBReader {
 public:
  TUniDBReader();
  ~TUniDBReader() override;
  std::string ClassName() const override { return "TUniDBReader"; }

  // Binds the reader to the source connection and picks the dialect helper
  // of its provider.
  void SetConnection(TConnection* connection);
  TConnection* Connection() const { return connection_; }
  // Rows fetched per round trip, for every statement the reader opens.
  void SetFetchRows(int rows);
  int GetFetchRows() const { return fetch_rows_; }

  // Runs Sql (as a script, so a PL/SQL block that returns a cursor works),
  // reads the column names on the first open and the row count, and stands
  // on row 1.
  void Open() override;
  // The first n rows of a table (the dialect's row limit is put into Sql),
  // not counted (RowCount -1); a query source is opened whole. Opening errors are logged, not raised,
  // except that "Invalid expression" is tried once more and its second
  // failure raised.
  void OpenFirst(int n) override;
  void Close() override;
  // Moves forward to row i; a row at or behind the current one does nothing.
  void GotoIndex(int64_t i) override;
  bool HasNext() override;
  void Next() override;

  std::string ColumnName(int i) override;
  const std::string& Value(int i) override;
  bool IsNull(int i) override;

  // RecordCount from the access layer's count, or from
  // "select count(1) from (<Sql>) a" when the dialect says the first cannot
  // be used or it fails; -1 when the count statement fails too.
  void CalcRecordCount();

  // Whether the last Open asked for a cursor that can move backwards (a
  // PL/SQL block). The access layer reads forward only either way.
  bool Bidirectional() const { return bidirectional_; }
  // Whether the access layer's own record count may be used for Sql.
  bool QueryRecCount() const { return query_rec_count_; }

 private:
  std::unique_ptr<TQuery> NewQuery() const;
  void FillFieldNames();
  void CountQuery();
  void CheckColumn(int i) const;

  TConnection* connection_ = nullptr;
  std::unique_ptr<TQuery> query_;
  std::unique_ptr<TScriptRunner> script_;
  std::unique_ptr<TDBHelper> helper_;
  int fetch_rows_ = kDefaultFetchRows;
  bool query_rec_count_ = true;
  bool bidirectional_ = false;
  std::vector<std::string> texts_;  // per column, reused from row to row
};

// The text of one value as the reader delivers it for a column of the given
// field data type: bytes as upper-case hexadecimal for ftBytes/ftVarBytes; with
// fixedDateTime, "yyyy-mm-dd" (ftDate), "hh:nn:ss" (ftTime),
// "yyyy-mm-dd hh:nn:ss" (ftDateTime), that followed by "." and the fraction of
// the second (at least milliseconds, finer digits when present) for
// ftTimeStamp, and that followed by " hh:mm" (one "-" in front for zones west
// of Greenwich) for ftTimeStampOffset; otherwise the access layer's own text.
// A date text that does not read as a date is kept as it is. NULL gives "".
void FieldValueText(const TCell& cell, TFieldType type, bool fixedDateTime, std::string& out);

}  // namespace corvane
