// Write executors: the part of a database writer that talks to the
// destination connection. An executor prepares the write statement once,
// turns each text value into a typed parameter value (bound by index),
// executes the statement per row and groups rows into transactions. A
// transaction ends at a whole number of the dialect's commit interval, once
// the commit seconds have passed since it began, so a fast run does not wait
// for the disk every few rows and a slow one still commits every interval.
// A row counts as stored only once its transaction has committed; a failed
// commit, or a transaction the database rolled back by itself, raises
// ETransactionError, which fails the item. On a connection in a shared
// transaction (see TConnection) the executor's transactions are savepoints
// in it, and a commit writes to storage only where the same rule holds for
// the time since the shared transaction last committed; the end of the run
// releases its rows into the shared transaction and commits that only when
// the commit seconds have passed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/StringList.h"
#include "db/access/FieldType.h"

namespace corvane {

class TConnection;
class TDBHelper;
class TQuery;
class TSqlCreator;

class TDBWriteExecutor {
 public:
  virtual ~TDBWriteExecutor();

  // Prepares the statement and opens the first transaction.
  virtual void Prepare() = 0;
  // Commits the last transaction and releases the statement.
  virtual void Finish() = 0;
  // Executes the statement with the values bound for the row.
  virtual void Write(int64_t rowCounter) = 0;
  virtual void SetValue(int64_t rowCounter, int column, std::string_view value) = 0;
  virtual void SetNull(int64_t rowCounter, int column) = 0;
  // Ends a run that will not finish: rolls back the open transaction, so
  // nothing of it is stored. Never throws.
  virtual void Abort() noexcept {}
  // The query the statement runs on (the writer's).
  virtual void SetDataSet(TQuery* query) { query_ = query; }

  // The least time, in seconds, between two commits of a run; 0 commits at
  // every interval.
  void SetCommitSeconds(double seconds) { commit_seconds_ = seconds; }
  double CommitSeconds() const { return commit_seconds_; }

  void SetSqlCreator(TSqlCreator* creator) { sql_creator_ = creator; }
  void SetFieldNames(const TStringList* names) { field_names_ = names; }

  // Rows of this run whose transaction has committed.
  int64_t CommittedRows() const { return committed_rows_; }
  // Rows executed in the transaction still open.
  int64_t UncommittedRows() const { return pending_rows_; }
  // Of the committed rows, those released into a shared transaction that
  // storage does not hold yet.
  int64_t UnsyncedRows() const { return unsynced_rows_; }
  // Rows of this run that an update found no row for: not written, and
  // counted in neither of the two above.
  int64_t UnmatchedRows() const { return unmatched_rows_; }

 protected:
  TQuery* query_ = nullptr;
  const TStringList* field_names_ = nullptr;
  TSqlCreator* sql_creator_ = nullptr;
  int64_t committed_rows_ = 0;
  int64_t pending_rows_ = 0;
  int64_t unsynced_rows_ = 0;
  int64_t unmatched_rows_ = 0;
  double commit_seconds_ = 0;
};

// Executes one statement per row; an upsert by a key that is not unique, and
// an upsert by a unique key whose value is NULL, take two: the keyed UPDATE,
// and the INSERT when it changed no row.
class TOneByOneExecutor : public TDBWriteExecutor {
 public:
  TOneByOneExecutor();
  ~TOneByOneExecutor() override;

  // Also creates the dialect helper of the query's connection.
  void SetDataSet(TQuery* query) override;
  void Prepare() override;
  void Finish() override;
  void Write(int64_t rowCounter) override;
  void SetValue(int64_t rowCounter, int column, std::string_view value) override;
  void SetNull(int64_t rowCounter, int column) override;
  void Abort() noexcept override;

  // The date values bound for the current row, for the log of a failed row
  // (kept for the first rows of a run only).
  const std::string& DateTrace() const { return date_trace_; }
  int CommitInterval() const { return commit_interval_; }
  bool UseUnicode() const { return use_unicode_; }
  int64_t LastRowWritten() const { return last_row_; }

 private:
  // How a row is written.
  enum class TMode {
    Insert,            // the statement as it is
    Update,            // the keyed UPDATE; a row it changed none of is unmatched
    UpsertByUpdate,    // the keyed UPDATE, then second_ (INSERT) when it changed none
    UpsertOnConflict,  // INSERT ... ON CONFLICT; a NULL key goes second_ (UPDATE) first
  };

  TConnection& Connection() const;
  // Prepares second_ with sql and maps the columns to its parameters.
  void PrepareSecond(const std::string& sql);
  // Executes second_ with the values bound to the statement.
  void ExecuteSecond();
  // ECorvaneError for a column the statement does not have.
  void CheckColumn(int column) const;
  void Bind(int column, std::string_view value);
  void BindInteger(int column, std::string_view text);
  void BindDecimal(int column, std::string_view text);
  // True when `text` is a decimal number in the parser's notation.
  bool IsDecimalNumber(std::string_view text);
  void BindBoolean(int column, std::string_view value);
  // Commits the open transaction; ETransactionError when that fails. In a
  // shared transaction the rows are released into it, and it is committed
  // to storage when `sync` says so.
  void CommitRows(bool sync);
  // In a shared transaction: commits it to storage; ETransactionError with
  // the rows of this run it took along when that fails.
  void SyncRows();
  // The rows released into a shared transaction that went with it: they no
  // longer count as committed. Returns how many.
  int64_t ForgetUnsyncedRows();
  void StartTransaction();
  // At a whole number of the interval: whether the transaction has been open
  // for the commit seconds.
  bool CommitDue();
  [[noreturn]] void RowsLost(std::string message);

  std::unique_ptr<TDBHelper> helper_;
  std::string provider_;
  std::string statement_text_;  // the statement, each line ended by CR LF
  int commit_interval_ = 1000;
  bool use_transactions_ = true;
  bool use_unicode_ = false;
  bool plain_decimal_point_ = true;  // the number parser's decimal separator is "."
  bool transaction_open_ = false;
  bool shared_ = false;  // the connection is in a shared transaction
  std::chrono::system_clock::time_point transaction_start_{};
  std::string lost_;  // why the run's uncommitted rows are gone; "" while all is well
  TMode mode_ = TMode::Insert;
  int key_column_ = -1;
  std::unique_ptr<TQuery> second_;
  std::string second_text_;  // second_'s statement, each line ended by CR LF
  std::vector<int> second_params_;
  std::vector<int> params_;  // query parameter index of each column
  std::vector<TFieldType> types_;
  int64_t last_row_ = -1;
  std::string date_trace_;
  bool trace_dates_ = true;  // the current row is one whose dates are traced
  std::string number_;  // reused conversion buffers
  std::string decimal_;
  std::string bytes_;
};

}  // namespace corvane
