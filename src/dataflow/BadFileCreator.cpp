// TBadFileCreator.
#include "dataflow/BadFileCreator.h"

#include <filesystem>

#include "app/AppData.h"
#include "app/Log.h"
#include "dataflow/DataReader.h"

namespace corvane {

TBadFileCreator::TBadFileCreator() { writer_.SetEncoding("UTF-8 + BOM"); }

void TBadFileCreator::BindReader(TDataReader* reader) {
  reader_ = reader;
  file_name_ = reader->BadFileName();
  writer_.SetDelimiter(",");
  writer_.SetQuoteChar('"');
  column_count_ = reader->ColumnCount();
  TStringList names;
  for (int i = 0; i < column_count_; ++i) names.Add(reader->ColumnName(i));
  writer_.SetFieldNames(names);
}

void TBadFileCreator::StartCreate() {
  has_rows_ = false;
  lost_rows_ = 0;
  lost_reason_.clear();
}

void TBadFileCreator::RowLost(const std::string& what, const std::exception& e) {
  if (lost_rows_++ == 0) {
    lost_reason_ = e.what();
    // Once per run: a file that cannot be created fails for every row.
    TLog::Global().Error(what + " \"" + file_name_ + "\": " + e.what());
  }
}

void TBadFileCreator::WriteBadRow() {
  if (!reader_) return;
  if (!opened_) {
    try {
      // The test must not change an existing file: that is the previous
      // run's rejected rows, which opening keeps as .bak.
      std::string error;
      if (!TestWritableFile(file_name_, &error)) {
        file_name_ = GetDocumentsProductFolder() + std::filesystem::path(file_name_).filename().string();
      }
      writer_.SetFileName(file_name_);
      writer_.BeforeWork();
      opened_ = true;
    } catch (const std::exception& e) {
      RowLost("Cannot create the bad file", e);
      return;
    }
  }
  try {
    writer_.BeginRow();
    for (int i = 0; i < column_count_; ++i) writer_.SetValue(i, reader_->Value(i));
    writer_.Write();
    // Rejected rows are few; each reaches the file at once.
    writer_.Flush();
    has_rows_ = true;
  } catch (const std::exception& e) {
    RowLost("Cannot write the bad file", e);
  }
}

void TBadFileCreator::FinishBadFile() {
  const bool created = opened_;
  if (opened_) {
    try {
      writer_.AfterWork();
    } catch (const std::exception& e) {
      TLog::Global().Error("Close bad file error: " + std::string(e.what()));
    }
    opened_ = false;
  }
  if (has_rows_ || file_name_.empty()) return;
  std::error_code ec;
  if (created) {
    std::filesystem::remove(file_name_, ec);
    return;
  }
  try {
    KeepAsBackup(file_name_);
  } catch (const std::exception& e) {
    TLog::Global().Error("Close bad file error: " + std::string(e.what()));
  }
}

}  // namespace corvane
