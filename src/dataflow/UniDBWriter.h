// TUniDBWriter: the database writer on an access-layer connection. BeforeWork
// prepares the write statement through a write executor (which opens the
// first transaction) and only then empties the table for "Replace", so a
// statement the destination refuses leaves its rows in place. AfterWork
// commits the last rows; a writer released without AfterWork rolls back.
#pragma once

#include <cstdint>
#include <memory>

#include "app/Config.h"
#include "dataflow/DBWriter.h"
#include "dataflow/WriteExecutor.h"

namespace corvane {

class TConnection;
class TQuery;

class TUniDBWriter : public TDBWriter {
 public:
  TUniDBWriter();
  ~TUniDBWriter() override;
  std::string ClassName() const override { return "TUniDBWriter"; }

  void SetConnection(TConnection* connection);
  TConnection* Connection() const;

  // "FieldNames is not init." without columns; an error carrying the
  // statement when the table cannot be emptied or the statement prepared.
  void BeforeWork() override;
  // Commits and releases the executor; ETransactionError when the rows of
  // the last transaction could not be committed.
  void AfterWork() override;
  void SetValue(int i, std::string_view value) override;
  void SetNull(int i) override;
  void Write() override;

  // The 0-based number of the row being written.
  int64_t RowCounter() const { return row_counter_; }
  // Rows of the current (or last) run whose transaction has committed.
  int64_t CommittedRowCount() const;
  // Of those, the rows released into a shared transaction of the connection
  // that storage does not hold yet (see TDBWriteExecutor::UnsyncedRows).
  int64_t UnsyncedRowCount() const;
  // Rows of the current (or last) run that an update found no row for by
  // the update key; they are not written.
  int64_t UnmatchedRowCount() const;
  // The log line for rows that matched no row: "N rows matched no row for
  // the update key KEY and were not written."
  std::string UnmatchedRowsMessage(int64_t rows) const;
  // The least time between two commits of a run (see TDBWriteExecutor);
  // kDefaultCommitSeconds until set.
  void SetCommitSeconds(double seconds) { commit_seconds_ = seconds; }
  double CommitSeconds() const { return commit_seconds_; }
  TDBWriteExecutor* Executor() const { return executor_.get(); }
  TQuery& Query() { return *query_; }

 protected:
  // The executor of this kind of destination: one statement per row.
  virtual std::unique_ptr<TDBWriteExecutor> NewExecutor();

 private:
  TDBWriteExecutor& RunningExecutor();
  // Some providers send a statement to the database only when it first
  // runs, so a prepared statement does not prove that the table takes it.
  // Before a table is emptied, a query of the written columns does: an
  // error carrying the write statement when the table or a column is missing.
  void CheckWriteTarget();
  // For an upsert whose statement needs a unique key: asks the dictionary
  // whether the update key is one, and tells the statement builder.
  void FindKeyUniqueness();
  // Truncate, or when that fails delete every row.
  void EmptyTable();

  std::unique_ptr<TQuery> query_;
  std::unique_ptr<TDBWriteExecutor> executor_;  // released before the query
  int64_t row_counter_ = 0;
  int64_t committed_rows_ = 0;  // of the last finished run
  int64_t unsynced_rows_ = 0;   // of the last finished run
  int64_t unmatched_rows_ = 0;  // of the last finished run
  double commit_seconds_ = kDefaultCommitSeconds;
};

}  // namespace corvane
