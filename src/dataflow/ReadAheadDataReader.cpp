// TReadAheadDataReader.
#include "dataflow/ReadAheadDataReader.h"

#include <chrono>

#include "app/Errors.h"
#include "app/Platform.h"
#include "app/StopSignal.h"

namespace corvane {

namespace {

// A value slot of a reused batch keeps its buffer up to this size; a larger
// one (a LOB) is given back before the slot is filled again.
constexpr size_t kKeepValueCapacity = 64 * 1024;
// How often the row loop's wait for rows gives the idle pump a turn.
constexpr std::chrono::milliseconds kPumpEvery{200};

}  // namespace

TReadAheadDataReader::TReadAheadDataReader(TDataReader* inner, int rowsPerBatch)
    : inner_(inner), rows_per_batch_(rowsPerBatch < 1 ? 1 : static_cast<size_t>(rowsPerBatch)) {}

TReadAheadDataReader::~TReadAheadDataReader() { StopReading(); }

std::string TReadAheadDataReader::Describe() const {
  return "DataReader class " + ClassName() + "\r\n" + " " + inner_->Describe();
}

int64_t TReadAheadDataReader::RowIndex() const { return started_ ? row_index_ : inner_->RowIndex(); }

void TReadAheadDataReader::Open() {
  StopReading();
  inner_->Open();
}

void TReadAheadDataReader::Close() {
  StopReading();
  inner_->Close();
}

void TReadAheadDataReader::StartReading() {
  if (started_) return;
  column_count_ = inner_->ColumnCount();
  row_count_ = inner_->RowCount();
  row_count_unknown_ = inner_->RowCountUnknown();
  column_names_.assign(column_count_, std::string());
  column_name_errors_.assign(column_count_, nullptr);
  for (int i = 0; i < column_count_; ++i) {
    try {
      column_names_[i] = inner_->ColumnName(i);
    } catch (...) {
      column_name_errors_[i] = std::current_exception();
    }
  }
  row_index_ = inner_->RowIndex();
  filled_ = std::make_unique<TBoundedQueue<TBatchPtr>>(kQueuedBatches);
  spare_ = std::make_unique<TBoundedQueue<TBatchPtr>>(kQueuedBatches + 2);
  for (size_t i = 0; i < kQueuedBatches + 2; ++i) spare_->Push(std::make_unique<TBatch>());
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
  started_ = true;
  current_ = WaitForBatch();
  pos_ = 0;
}

void TReadAheadDataReader::StopReading() noexcept {
  if (thread_.joinable()) {
    stopping_ = true;
    filled_->Close();
    spare_->Close();
    // A read waiting for the server ends with the stop request, or when the
    // server answers.
    thread_.join();
  }
  current_.reset();
  filled_.reset();
  spare_.reset();
  started_ = false;
  pos_ = 0;
}

// The reading thread: fills batches until the source ends or fails, or until
// the reader stops it. A full batch is handed over before the move to the
// next row, which is where the source waits for its next round trip; a batch
// is full at the rows asked for, at a row number that is a multiple of them
// (where the source's round trips fall, also after a skip) or at its size in
// bytes.
void TReadAheadDataReader::Run() noexcept {
  std::optional<TBatchPtr> batch = TakeSpare();
  if (!batch) return;
  for (;;) {
    TBatch& b = **batch;
    try {
      if (stopping_) return;
      if (!inner_->HasNext()) {
        b.end = true;
        break;
      }
    } catch (...) {
      b.hasNextError = std::current_exception();
      break;
    }
    try {
      ReadRow(b);
      if (b.count >= rows_per_batch_ || b.bytes >= kBatchBytes ||
          inner_->RowIndex() % static_cast<int64_t>(rows_per_batch_) == 0) {
        if (!filled_->Push(std::move(*batch))) return;
        batch = TakeSpare();
        if (!batch) return;
      }
      inner_->Next();
    } catch (...) {
      (*batch)->nextError = std::current_exception();
      (*batch)->nextErrorRowIndex = inner_->RowIndex();
      break;
    }
  }
  filled_->Push(std::move(*batch));
}

std::optional<TReadAheadDataReader::TBatchPtr> TReadAheadDataReader::TakeSpare() {
  std::optional<TBatchPtr> batch = spare_->Pop();
  if (batch) {
    TBatch& b = **batch;
    b.count = 0;
    b.bytes = 0;
    b.end = false;
    b.nextError = nullptr;
    b.hasNextError = nullptr;
  }
  return batch;
}

void TReadAheadDataReader::ReadRow(TBatch& batch) {
  if (batch.rows.size() <= batch.count) batch.rows.emplace_back();
  TRow& row = batch.rows[batch.count++];
  row.values.resize(column_count_);
  row.nulls.assign(column_count_, 0);
  row.failedColumn = -1;
  row.error = nullptr;
  for (int i = 0; i < column_count_; ++i) {
    std::string& value = row.values[i];
    if (value.capacity() > kKeepValueCapacity) std::string().swap(value);
    try {
      value = inner_->Value(i);
      // A NULL reads as "", so only an empty value can be one.
      if (value.empty()) row.nulls[i] = inner_->IsNull(i) ? 1 : 0;
    } catch (...) {
      row.failedColumn = i;
      row.error = std::current_exception();
      break;
    }
    batch.bytes += value.size();
  }
}

TReadAheadDataReader::TBatchPtr TReadAheadDataReader::WaitForBatch() {
  for (;;) {
    if (std::optional<TBatchPtr> batch = filled_->PopFor(kPumpEvery)) return std::move(*batch);
    if (filled_->Closed()) throw EStopped("Stopped while waiting for the rows read ahead");
    // The wait for the server now happens on the reading thread; the pump
    // keeps the Stop button seen as that wait did.
    if (WaitsPumpIdle()) IdlePump().ProcessMessages();
  }
}

void TReadAheadDataReader::Raise(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EStopped&) {
    // The stop request reached the reading thread's wait. The pump that
    // turns a signal into the conversion's Stop runs on this thread, so it
    // gets its turn here, before the row loop sees the stop.
    if (WaitsPumpIdle()) IdlePump().ProcessMessages();
    throw;
  }
}

void TReadAheadDataReader::GotoIndex(int64_t i) {
  if (!started_) {
    inner_->GotoIndex(i);
    return;
  }
  while (row_index_ < i && HasNext()) Next();
}

bool TReadAheadDataReader::HasNext() {
  StartReading();
  if (!current_) return false;
  if (pos_ < current_->count) return true;
  if (current_->hasNextError) Raise(current_->hasNextError);
  return false;
}

void TReadAheadDataReader::Next() {
  StartReading();
  if (!current_) return;
  ++row_index_;
  if (pos_ < current_->count) ++pos_;
  while (pos_ >= current_->count) {
    if (current_->nextError) {
      row_index_ = current_->nextErrorRowIndex;
      Raise(current_->nextError);
    }
    if (current_->end || current_->hasNextError) return;
    TBatchPtr used = std::move(current_);
    // The spare queue has room for every batch, so this never waits; it
    // fails only when reading has been stopped.
    spare_->Push(std::move(used));
    current_ = WaitForBatch();
    pos_ = 0;
  }
}

const TReadAheadDataReader::TRow& TReadAheadDataReader::CurrentRow() const {
  if (!current_ || pos_ >= current_->count) throw ECorvaneError("No current row");
  return current_->rows[pos_];
}

void TReadAheadDataReader::CheckColumn(int i) const {
  if (i < 0 || i >= column_count_) throw ECorvaneError("Column index out of range: " + std::to_string(i));
}

std::string TReadAheadDataReader::ColumnName(int i) {
  if (!started_) return inner_->ColumnName(i);
  CheckColumn(i);
  if (column_name_errors_[i]) std::rethrow_exception(column_name_errors_[i]);
  return column_names_[i];
}

const std::string& TReadAheadDataReader::Value(int i) {
  StartReading();
  const TRow& row = CurrentRow();
  CheckColumn(i);
  if (row.failedColumn >= 0 && i >= row.failedColumn) Raise(row.error);
  return row.values[i];
}

bool TReadAheadDataReader::IsNull(int i) {
  StartReading();
  const TRow& row = CurrentRow();
  CheckColumn(i);
  if (row.failedColumn >= 0 && i >= row.failedColumn) Raise(row.error);
  return row.nulls[i] != 0;
}

int64_t TReadAheadDataReader::RowCount() { return started_ ? row_count_ : inner_->RowCount(); }

int TReadAheadDataReader::ColumnCount() { return started_ ? column_count_ : inner_->ColumnCount(); }

bool TReadAheadDataReader::RowCountUnknown() const {
  return started_ ? row_count_unknown_ : inner_->RowCountUnknown();
}

}  // namespace corvane
