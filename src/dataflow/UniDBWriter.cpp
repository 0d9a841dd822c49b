// TUniDBWriter.
#include "dataflow/UniDBWriter.h"

#include "app/Errors.h"
#include "app/Log.h"
#include "app/StrUtil.h"
#include "dataflow/TableStruct.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBDictionary.h"
#include "schema/DBHelper.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

namespace {

std::string LinesWithCrLf(const std::string& text) {
  std::string out;
  for (const std::string& line : Split(ReplaceAll(text, "\r\n", "\n"), '\n')) out += line + "\r\n";
  return out;
}

}  // namespace

TUniDBWriter::TUniDBWriter() : query_(std::make_unique<TQuery>()) {}

TUniDBWriter::~TUniDBWriter() {
  if (executor_) executor_->Abort();
}

void TUniDBWriter::SetConnection(TConnection* connection) { query_->SetConnection(connection); }

TConnection* TUniDBWriter::Connection() const { return query_->Connection(); }

std::unique_ptr<TDBWriteExecutor> TUniDBWriter::NewExecutor() { return std::make_unique<TOneByOneExecutor>(); }

// Resets the counters and drops any executor left from an earlier run before building a new one.
// Key uniqueness is settled before Prepare because the statement builder reads it when the write
// statement is built.
void TUniDBWriter::BeforeWork() {
  row_counter_ = 0;
  committed_rows_ = 0;
  unsynced_rows_ = 0;
  if (FieldNames().Empty()) throw ECorvaneError("FieldNames is not init.");
  if (executor_) {
    executor_->Abort();
    executor_.reset();
  }
  unmatched_rows_ = 0;
  FindKeyUniqueness();
  std::unique_ptr<TDBWriteExecutor> executor = NewExecutor();
  executor->SetSqlCreator(sql_creator_.get());
  executor->SetFieldNames(&FieldNames());
  executor->SetCommitSeconds(commit_seconds_);
  executor->SetDataSet(query_.get());
  try {
    executor->Prepare();
  } catch (const EDatabaseError& e) {
    // Only an upsert built on a unique key gets a second try; any other prepare error propagates
    // unchanged. The retry prepares the same executor again with the keyed UPDATE and INSERT
    // statements.
    if (!sql_creator_->UpdateKeyUnique()) throw;
    // An index the database does not take as the key of an upsert (a
    // partial one, say): the keyed UPDATE and INSERT do without.
    TLog::Global().Debug("TUniDBWriter.BeforeWork: " + std::string(e.what()));
    sql_creator_->SetUpdateKeyUnique(false);
    executor->Prepare();
  }
  // For Replace, the target is probed and emptied only after Prepare has succeeded. On any failure
  // the new executor is aborted so its open transaction rolls back, and executor_ stays empty.
  if (LowerCase(Struct().LoadType) == "replace") {
    try {
      CheckWriteTarget();
      EmptyTable();
    } catch (...) {
      executor->Abort();
      throw;
    }
  }
  // executor_ is assigned only once every step has passed, so RunningExecutor refuses rows after a
  // failed BeforeWork.
  executor_ = std::move(executor);
}

void TUniDBWriter::FindKeyUniqueness() {
  // Cleared first so that loads other than upsert, or dialects that do not need a unique key,
  // never carry a true value over from an earlier run.
  sql_creator_->SetUpdateKeyUnique(false);
  if (LowerCase(Struct().LoadType) != "upsert" || !sql_creator_->Helper().UpsertNeedsUniqueKey()) return;
  if (!Connection()) throw EDatabaseError("The writer has no connection");
  std::unique_ptr<TDBDictionary> dictionary = TDBObjectFactory::CreateDictionary(*Connection());
  sql_creator_->SetUpdateKeyUnique(
      TSqlCreator::IsUniqueKey(*dictionary, Struct().SchemaName, Struct().TableName, Struct().UpdateKey));
}

void TUniDBWriter::CheckWriteTarget() {
  if (!Connection()) throw EDatabaseError("The writer has no connection");
  // The "where 1 = 0" clause returns no rows, but the query still fails when the table or a listed
  // column is missing.
  std::string sql = "select " + sql_creator_->Helper().QuoteNameList(FieldNames()) + " from " +
                    sql_creator_->QualifiedTableName() + " where 1 = 0";
  try {
    TQuery probe(*Connection());
    probe.SetSql(sql);
    probe.Open();
    probe.Close();
  } catch (const std::exception& e) {
    // The error carries the write statement the executor prepared on query_, not the text of the
    // probe.
    throw EDatabaseError(LinesWithCrLf(query_->Sql()) + "\r\n" + e.what());
  }
}

void TUniDBWriter::EmptyTable() {
  if (!Connection()) throw EDatabaseError("The writer has no connection");
  TQuery query(*Connection());
  try {
    // Truncate is tried first. Its failure is only logged at debug level, and the code falls back
    // to deleting every row.
    query.SetSql(sql_creator_->TruncateSql());
    query.Execute();
    return;
  } catch (const std::exception& e) {
    // SQLite has no truncate statement: the delete is the normal way there.
    TLog::Global().Debug("TUniDBWriter.EmptyTable: " + std::string(e.what()));
  }
  try {
    query.SetSql(sql_creator_->DeleteAllSql());
    query.Execute();
  } catch (const std::exception& e) {
    throw EDatabaseError(LinesWithCrLf(query.Sql()) + "\r\n" + e.what());
  }
}

void TUniDBWriter::AfterWork() {
  if (!executor_) return;
  // Moved out before Finish so executor_ is empty afterwards even when Finish throws.
  std::unique_ptr<TDBWriteExecutor> executor = std::move(executor_);
  unmatched_rows_ = executor->UnmatchedRows();
  try {
    executor->Finish();
  } catch (...) {
    // Counts are still recorded on failure, so CommittedRowCount reports rows already stored.
    // Abort then rolls back whatever is open.
    committed_rows_ = executor->CommittedRows();
    unsynced_rows_ = executor->UnsyncedRows();
    executor->Abort();
    throw;
  }
  committed_rows_ = executor->CommittedRows();
  unsynced_rows_ = executor->UnsyncedRows();
}

int64_t TUniDBWriter::UnmatchedRowCount() const {
  // While a run is active the executor's live count is returned; after AfterWork, the saved count
  // is returned.
  return executor_ ? executor_->UnmatchedRows() : unmatched_rows_;
}

std::string TUniDBWriter::UnmatchedRowsMessage(int64_t rows) const {
  // For rows = 1 and key ID, this gives "1 row matched no row for the update key ID and was not
  // written."
  return std::to_string(rows) + (rows == 1 ? " row" : " rows") + " matched no row for the update key " +
         Struct().UpdateKey + " and " + (rows == 1 ? "was" : "were") + " not written.";
}

int64_t TUniDBWriter::CommittedRowCount() const {
  return executor_ ? executor_->CommittedRows() : committed_rows_;
}

int64_t TUniDBWriter::UnsyncedRowCount() const {
  return executor_ ? executor_->UnsyncedRows() : unsynced_rows_;
}

TDBWriteExecutor& TUniDBWriter::RunningExecutor() {
  if (!executor_) throw ECorvaneError(ClassName() + ": BeforeWork has not run");
  return *executor_;
}

void TUniDBWriter::SetValue(int i, std::string_view value) { RunningExecutor().SetValue(row_counter_, i, value); }

void TUniDBWriter::SetNull(int i) { RunningExecutor().SetNull(row_counter_, i); }

// The counter advances only after the executor's write returns. If the write throws, the next row
// reuses the same number.
void TUniDBWriter::Write() {
  RunningExecutor().Write(row_counter_);
  ++row_counter_;
}

}  // namespace corvane
