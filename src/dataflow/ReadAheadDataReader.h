// TReadAheadDataReader: reads the rows of another reader on a thread of its
// own, a few batches ahead of the row loop, so that the source's network waits
// and decoding overlap with the writing. From the first row on, the reading
// thread is the only user of the inner reader (and of its connection) until
// the reader is closed; the row loop sees the rows, their NULLs and every
// error of the inner reader in the order and at the row it would have met
// them reading itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/BoundedQueue.h"
#include "dataflow/DataReader.h"

namespace corvane {

class TReadAheadDataReader : public TDataReader {
 public:
  // Batches waiting for the row loop at most; with the one being filled and
  // the one being written there are never more than this + 2.
  static constexpr size_t kQueuedBatches = 2;
  // A batch is handed over at this many bytes of values even when it holds
  // fewer rows than asked for, so that large values keep memory small.
  static constexpr size_t kBatchBytes = size_t(2) << 20;

  // rowsPerBatch: rows handed over at a time, best the inner reader's fetch
  // size. The inner reader is not owned.
  TReadAheadDataReader(TDataReader* inner, int rowsPerBatch);
  ~TReadAheadDataReader() override;
  std::string ClassName() const override { return "TReadAheadDataReader"; }

  TDataReader* Inner() const { return inner_; }
  // Whether the reading thread has been started and not yet joined.
  bool Reading() const { return thread_.joinable(); }

  int64_t RowIndex() const override;
  bool HasFieldNameRow() const override { return inner_->HasFieldNameRow(); }
  // "DataReader class TReadAheadDataReader" + CR LF + " " + the inner Describe.
  std::string Describe() const override;

  // Open and Close end a running read first (the thread is joined).
  void Open() override;
  void Close() override;
  // The sample read of a wrapped reader opens it whole.
  void OpenFirst(int n) override { Open(); }
  // Before the first row is read this positions the inner reader itself, so
  // the rows skipped are never read; later it passes over rows read ahead.
  void GotoIndex(int64_t i) override;
  bool HasNext() override;
  void Next() override;

  std::string ColumnName(int i) override;
  // The inner reader's Value of the column. A reader here filters nothing,
  // so FilteredValue is Value. After a column that failed to read, the later
  // columns of the row raise the same error: the row loop reads no further.
  const std::string& Value(int i) override;
  bool IsNull(int i) override;

  int64_t RowCount() override;
  int ColumnCount() override;
  bool RowCountUnknown() const override;
  std::string SourceDescription() const override { return inner_->SourceDescription(); }
  std::string BadFileName() const override { return inner_->BadFileName(); }

 private:
  struct TRow {
    std::vector<std::string> values;
    std::vector<char> nulls;
    int failedColumn = -1;  // the first column whose read raised `error`
    std::exception_ptr error;
  };
  struct TBatch {
    std::vector<TRow> rows;
    size_t count = 0;  // rows in use
    size_t bytes = 0;
    bool end = false;  // the source has no row after these
    // Raised by moving on from the last row, or by asking whether there is
    // a row after it.
    std::exception_ptr nextError;
    std::exception_ptr hasNextError;
    int64_t nextErrorRowIndex = 0;  // the inner reader's row after that move
  };
  using TBatchPtr = std::unique_ptr<TBatch>;

  // Starts the reading thread on the first use of a row.
  void StartReading();
  // Ends the reading thread, if any, and forgets what it read.
  void StopReading() noexcept;
  void Run() noexcept;
  // A batch to fill, emptied; nothing once reading is stopped.
  std::optional<TBatchPtr> TakeSpare();
  void ReadRow(TBatch& batch);
  // Waits for the next batch, giving the idle pump a turn now and then.
  TBatchPtr WaitForBatch();
  const TRow& CurrentRow() const;
  void CheckColumn(int i) const;
  [[noreturn]] static void Raise(const std::exception_ptr& error);

  TDataReader* inner_;
  const size_t rows_per_batch_;

  // Filled by StartReading, before the thread runs: what the row loop may
  // ask while the inner reader is busy.
  int column_count_ = 0;
  int64_t row_count_ = 0;
  bool row_count_unknown_ = false;
  std::vector<std::string> column_names_;
  std::vector<std::exception_ptr> column_name_errors_;

  std::unique_ptr<TBoundedQueue<TBatchPtr>> filled_;
  std::unique_ptr<TBoundedQueue<TBatchPtr>> spare_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;

  // The row loop's side.
  bool started_ = false;
  TBatchPtr current_;
  size_t pos_ = 0;
};

}  // namespace corvane
