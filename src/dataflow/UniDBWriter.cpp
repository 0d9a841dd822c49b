// TUniDBWriter.
#include "dataflow/UniDBWriter.h"

#include "app/Errors.h"
#include "app/Log.h"
#include "app/StrUtil.h"
#include "dataflow/TableStruct.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBHelper.h"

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

void TUniDBWriter::BeforeWork() {
  row_counter_ = 0;
  committed_rows_ = 0;
  if (FieldNames().Empty()) throw ECorvaneError("FieldNames is not init.");
  if (executor_) {
    executor_->Abort();
    executor_.reset();
  }
  std::unique_ptr<TDBWriteExecutor> executor = NewExecutor();
  executor->SetSqlCreator(sql_creator_.get());
  executor->SetFieldNames(&FieldNames());
  executor->SetDataSet(query_.get());
  executor->Prepare();
  if (LowerCase(Struct().LoadType) == "replace") {
    try {
      CheckWriteTarget();
      EmptyTable();
    } catch (...) {
      executor->Abort();
      throw;
    }
  }
  executor_ = std::move(executor);
}

void TUniDBWriter::CheckWriteTarget() {
  if (!Connection()) throw EDatabaseError("The writer has no connection");
  std::string sql = "select " + sql_creator_->Helper().QuoteNameList(FieldNames()) + " from " +
                    sql_creator_->QualifiedTableName() + " where 1 = 0";
  try {
    TQuery probe(*Connection());
    probe.SetSql(sql);
    probe.Open();
    probe.Close();
  } catch (const std::exception& e) {
    throw EDatabaseError(LinesWithCrLf(query_->Sql()) + "\r\n" + e.what());
  }
}

void TUniDBWriter::EmptyTable() {
  if (!Connection()) throw EDatabaseError("The writer has no connection");
  TQuery query(*Connection());
  try {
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
  std::unique_ptr<TDBWriteExecutor> executor = std::move(executor_);
  try {
    executor->Finish();
  } catch (...) {
    committed_rows_ = executor->CommittedRows();
    executor->Abort();
    throw;
  }
  committed_rows_ = executor->CommittedRows();
}

int64_t TUniDBWriter::CommittedRowCount() const {
  return executor_ ? executor_->CommittedRows() : committed_rows_;
}

TDBWriteExecutor& TUniDBWriter::RunningExecutor() {
  if (!executor_) throw ECorvaneError(ClassName() + ": BeforeWork has not run");
  return *executor_;
}

void TUniDBWriter::SetValue(int i, std::string_view value) { RunningExecutor().SetValue(row_counter_, i, value); }

void TUniDBWriter::SetNull(int i) { RunningExecutor().SetNull(row_counter_, i); }

void TUniDBWriter::Write() {
  RunningExecutor().Write(row_counter_);
  ++row_counter_;
}

}  // namespace corvane
