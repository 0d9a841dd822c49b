#include "engine/GridDataConverter.h"

#include "app/Errors.h"
#include "app/Log.h"
#include "app/StopSignal.h"
#include "app/StrUtil.h"
#include "app/TextRules.h"
#include "dataflow/BadFileCreator.h"
#include "dataflow/DataReader.h"
#include "dataflow/DataWriter.h"
#include "dataflow/UniDBWriter.h"
#include "engine/ConvertItem.h"
#include "model/DestOptions.h"

namespace corvane {

namespace {

// Logging from error paths: a log that cannot be written must not turn a row
// error into a failure of its own.
void SafeLog(uint8_t level, const std::string& text) noexcept {
  try {
    TLog::Global().Log(level, text);
  } catch (...) {
  }
}
void Debug(const std::string& text) { TLog::Global().Debug(text); }

}  // namespace

void TGridDataConverter::Init() {
  if (item_ == nullptr) throw EConvertError("The converter has no conversion item.");
  reader_ = nullptr;
  writer_ = nullptr;
  dbWriter_ = nullptr;
  writerStarted_ = false;
  writerRan_ = false;
  committedRows_ = 0;
  Debug("TGridDataConverter.Init ConvertItem.Prepare");
  item_->PrepareConvert();
  Debug("TGridDataConverter.Init DataReader");
  reader_ = item_->DataReader();
  Debug("TGridDataConverter.Init DataWriter");
  writer_ = item_->DataWriter();
  dbWriter_ = dynamic_cast<TUniDBWriter*>(writer_);
  Debug("TGridDataConverter.Init BadFileCreator");
  badFile_ = &item_->BadFileCreator();
  errorsToAllow_ = item_->ErrorsToAllow();
  status_.SourceDescription = reader_->SourceDescription();
  status_.DestDescription = writer_->Describe();
  Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
  Debug("TGridDataConverter.Init DataReader.Open");
  reader_->Open();
  Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
  item_->DoAfterDataReaderOpen();
  Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
  badFile_->StartCreate();
  columnCount_ = reader_->ColumnCount();
  writerFieldCount_ = static_cast<int>(writer_->FieldNames().Count());
}

void TGridDataConverter::CalcTotalRows() {
  status_.TotalRows = item_->TotalRows();
  Debug("CalcTotalRows: " + std::to_string(status_.TotalRows));
}

bool TGridDataConverter::IsTotalUnknown() { return status_.TotalRows < 0; }

int64_t TGridDataConverter::CurrentIndex() { return reader_ != nullptr ? reader_->RowIndex() : 0; }

bool TGridDataConverter::HasNext() { return reader_->HasNext(); }

void TGridDataConverter::Next() { reader_->Next(); }

void TGridDataConverter::StartConvert() {
  TIterativeConverter::StartConvert();
  try {
    const bool shared = item_->SharesWriter();
    if (!shared || !item_->SharedWriterStarted()) {
      Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
      writer_->BeforeWork();
      if (shared) item_->MarkSharedWriterStarted(true);
    }
    writerStarted_ = true;
    writerRan_ = true;
    Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
    // A row window positions itself on its first row whatever the totals
    // say; a plain reader only when it has rows.
    if (item_->RowWindow() != nullptr || (!reader_->RowCountUnknown() && reader_->RowCount() > 0))
      reader_->GotoIndex(1);
    Debug("TGridDataConverter.StartConvert Done");
  } catch (const std::exception& e) {
    RecordStepError(e);
    throw EConvertError(e.what());
  }
}

void TGridDataConverter::ConvertOneRecord() {
  writer_->BeginRow();
  for (int i = 0; i < columnCount_; ++i) {
    // The reader's own text, valid until it moves on: every value of a copy
    // passes here, so it is not copied.
    const std::string* value = nullptr;
    try {
      value = &reader_->FilteredValue(i);
    } catch (const EStopped&) {
      // A Stop while a value was still being read (a LOB read from the
      // server): no fault of the row; the row loop ends.
      throw;
    } catch (const std::exception& e) {
      SafeLog(llDebug, "TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" + std::to_string(i) + ")");
      ReadError(i, e);
      return;
    }
    try {
      // A NULL stays NULL in the destination.
      if (value->empty() && reader_->IsNull(i))
        writer_->SetNull(i);
      else
        writer_->SetValue(i, *value);
    } catch (const std::exception& e) {
      SafeLog(llDebug, "TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) + ")");
      SetValueError(i, *value, e);
      return;
    }
  }
  // Writer fields no reader column feeds are NULL on every row, never what
  // an earlier row or table left in them.
  for (int i = columnCount_; i < writerFieldCount_; ++i) {
    try {
      writer_->SetNull(i);
    } catch (const std::exception& e) {
      SafeLog(llDebug, "TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) + ")");
      SetValueError(i, "", e);
      return;
    }
  }
  try {
    const int64_t unmatched = dbWriter_ ? dbWriter_->UnmatchedRowCount() : 0;
    writer_->Write();
    if (dbWriter_ && dbWriter_->UnmatchedRowCount() > unmatched) ++status_.UnmatchedCount;
  } catch (const ETransactionError& e) {
    // Rows already written in the transaction were lost: the item fails.
    // The row at hand is no more at fault than the others the transaction
    // took with it, so it is not put into the rejected-row file as if it
    // were the one row missing.
    RecordStepError(e);
    throw;
  } catch (const std::exception& e) {
    if (status_.ErrorCount < 20)
      SafeLog(llDebug, "TGridDataConverter.ConvertOneRecord DataWriter.Write " + reader_->PositionText() + ": " +
                           e.what());
    else if (status_.ErrorCount == 20)
      SafeLog(llDebug, "TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
    WriteError(e);
  }
}

void TGridDataConverter::ReadError(int column, const std::exception& e) {
  ++status_.ErrorCount;
  RecordRowError("Read Data Error, at: " + reader_->PositionText(), e);
}

void TGridDataConverter::SetValueError(int column, const std::string& value, const std::exception& e) {
  ++status_.ErrorCount;
  std::string name;
  try {
    name = reader_->ColumnName(column);
  } catch (...) {
  }
  RecordRowError("Set Value Error, at " + reader_->PositionText() + ", Col: " + std::to_string(column) + " [" +
                     name + "]" + ", Value: " + value,
                 e);
  WriteBadRow();
}

void TGridDataConverter::WriteError(const std::exception& e) {
  ++status_.ErrorCount;
  std::string text = "Write Data Error, at: " + reader_->PositionText() + "\r\n";
  for (int i = 0; i < columnCount_; ++i) {
    std::string v;
    try {
      v = Trim(reader_->Value(i));
    } catch (...) {
    }
    text += "Col: " + std::to_string(i) + "  Value: " + v + "  Length: " + std::to_string(Utf8Length(v)) + "\r\n";
  }
  RecordRowError(text, e);
  WriteBadRow();
}

void TGridDataConverter::WriteBadRow() {
  try {
    badFile_->WriteBadRow();
  } catch (const std::exception& e) {
    SafeLog(llError, std::string("Cannot write the rejected row: ") + e.what());
  }
}

void TGridDataConverter::RecordRowError(const std::string& text, const std::exception& e) {
  status_.LastError = text + "\r\n" + e.what();
  try {
    status_.ReportError();
  } catch (...) {
  }
  if (loggedErrors_ < 5) {
    SafeLog(llError, e.what());
    ++loggedErrors_;
  }
}

void TGridDataConverter::RecordStepError(const std::exception& e) {
  int64_t index = 0;
  try {
    index = CurrentIndex();
  } catch (...) {
  }
  status_.LastError = "On record index " + std::to_string(index) + ", " + e.what();
  try {
    status_.ReportError();
  } catch (...) {
  }
  SafeLog(llError, e.what());
}

void TGridDataConverter::EndConvert() {
  try {
    const bool shared = item_->SharesWriter();
    if (!shared || item_->DestOptions->IsLastItem) {
      Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
      writerStarted_ = false;
      if (shared) item_->MarkSharedWriterStarted(false);
      writer_->AfterWork();
    }
    Debug("TGridDataConverter.EndConvert Done");
    if (status_.UnmatchedCount > 0) {
      if (dbWriter_) {
        status_.Message = dbWriter_->UnmatchedRowsMessage(status_.UnmatchedCount);
        SafeLog(llInfo, status_.Message);
        status_.ReportMessage();
      }
    }
    if (badFile_->HasRows()) {
      EConvertError bad("Please see the Bad File: " + badFile_->FileName() + ".");
      RecordStepError(bad);
    }
    if (badFile_->LostRows() > 0) {
      EConvertError lost(std::to_string(badFile_->LostRows()) +
                         " rejected row(s) could not be written to the Bad File " +
                         badFile_->FileName() + ": " + badFile_->LostRowsReason());
      RecordStepError(lost);
    }
  } catch (const std::exception& e) {
    // A final commit that failed: its rows are not stored, so the item
    // fails rather than report them.
    RecordStepError(e);
    throw;
  }
  TIterativeConverter::EndConvert();
}

void TGridDataConverter::FinishSharedWriter() {
  if (item_ == nullptr || !item_->SharedWriterStarted() || item_->DataWriter() == nullptr) return;
  item_->MarkSharedWriterStarted(false);
  Debug("TGridDataConverter.FinishSharedWriter DataWriter.AfterWork");
  item_->DataWriter()->AfterWork();
}

void TGridDataConverter::AbortWriter() noexcept {
  try {
    if (auto* db = dynamic_cast<TUniDBWriter*>(writer_)) {
      if (db->Executor() != nullptr) db->Executor()->Abort();
    }
  } catch (...) {
  }
}

void TGridDataConverter::Finalize() {
  if (writerRan_) {
    if (auto* db = dynamic_cast<TUniDBWriter*>(writer_)) committedRows_ = db->CommittedRowCount();
  }
  // An item that raised after its writer started: what it holds uncommitted
  // is rolled back now, so no transaction keeps the destination locked. A
  // writer shared with later items stays open for them.
  if (writerStarted_ && !(item_ != nullptr && item_->SharesWriter() && item_->SharedWriterStarted())) {
    AbortWriter();
  }
  writerStarted_ = false;
  if (badFile_ != nullptr) {
    try {
      badFile_->FinishBadFile();
    } catch (const std::exception& e) {
      SafeLog(llError, e.what());
    }
  }
  if (reader_ != nullptr) {
    try {
      reader_->Close();
    } catch (const std::exception& e) {
      SafeLog(llError, e.what());
    }
  }
}

}  // namespace corvane
