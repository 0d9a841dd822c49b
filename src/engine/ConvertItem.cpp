#include "engine/ConvertItem.h"

#include <cstdio>

#include "app/Errors.h"
#include "app/Log.h"
#include "dataflow/DataReader.h"
#include "dataflow/DataWriter.h"
#include "dataflow/ReadAheadDataReader.h"
#include "dataflow/UniDBReader.h"
#include "dataflow/UniDBWriter.h"
#include "dataflow/TableStruct.h"
#include "model/ConvertMiscOptions.h"
#include "model/ConvertRowsSelectOptions.h"
#include "model/DestOptions.h"
#include "model/SourceOptions.h"

namespace corvane {

namespace {
void Debug(const std::string& text) { TLog::Global().Debug(text); }
}  // namespace

TConvertItem::TConvertItem() = default;
TConvertItem::~TConvertItem() = default;

bool TConvertItem::SharesWriter() const {
  return DestOptions != nullptr && DestOptions->InSetMode;
}

void TConvertItem::BeginRun() {
  sharedPrepared_ = false;
  sharedStarted_ = false;
}

void TConvertItem::PrepareConvert() {
  if (SourceOptions == nullptr || DestOptions == nullptr)
    throw EConvertError("The conversion item has no source or destination.");
  Debug("SourceOptions.PrepareConvert");
  TLog::GetLogger("cmdline").Info("SourceOptions.PrepareConvert");
  // The window of the last item goes before its reader is set up again.
  window_.reset();
  readAhead_.reset();
  reader_ = nullptr;
  SourceOptions->PrepareConvert();
  Debug("SourceOptions.DataReader");
  reader_ = &SourceOptions->DataReader();

  // In a many-into-one run the first item that gets here prepares the shared
  // writer; later items keep it.
  if (!SharesWriter() || !sharedPrepared_ || writer_ == nullptr) {
    Debug("DestOptions.PrepareConvert");
    DestOptions->PrepareConvert();
    Debug("DestOptions.DataWriter");
    writer_ = DestOptions->DataWriter();
    if (writer_ == nullptr) throw EConvertError("The destination has no data writer.");
    sharedPrepared_ = SharesWriter();
  }

  ApplyReadAhead();
  Debug("ConfigDataReaderWithConvertRowsSelectOptions");
  ApplyRowsSelection();

  if (writer_->NeedsSourceTableStruct()) {
    Debug("FDataWriter.InitBySourceTableStruct");
    writer_->InitBySourceTableStruct(SourceOptions->TableStructure());
  }
  if (ReadSourceSample && writer_->NeedsSourceSample()) {
    Debug("FDataWriter.ReadSourceSample");
    writer_->ReadSourceSample(SourceOptions->PreviewRows);
  }
  Debug(SourceOptions->Describe());
  Debug(DestOptions->Describe());
  Debug(reader_->Describe());
  Debug("DataWriter class " + writer_->ClassName() + "\r\n" + " Desc: " + writer_->Describe());
}

void TConvertItem::ApplyReadAhead() {
  // A database source is read ahead on a thread of its own, which then owns
  // the source connection; a destination on that same connection would be
  // used by two threads, so it is read in turn with the writing.
  auto* source = dynamic_cast<TUniDBReader*>(&SourceOptions->Reader());
  if (source == nullptr || source->Connection() == nullptr) return;
  auto* dest = dynamic_cast<TUniDBWriter*>(writer_);
  if (dest != nullptr && dest->Connection() == source->Connection()) return;
  readAhead_ = std::make_unique<TReadAheadDataReader>(reader_, source->GetFetchRows());
  reader_ = readAhead_.get();
}

void TConvertItem::ApplyRowsSelection() {
  if (RowsSelectOptions == nullptr) return;
  window_ = RowsSelectOptions->ApplyTo(*reader_);
  if (window_) reader_ = window_.get();
}

int64_t TConvertItem::TotalRows() {
  if (reader_ == nullptr) return -1;
  if (window_ && RowsSelectOptions != nullptr) {
    // The window's own count treats an unknown source total as none; the
    // selection knows better.
    TDataReader& source = SourceOptions->DataReader();
    const int64_t sourceTotal = source.RowCountUnknown() ? -1 : source.RowCount();
    return RowsSelectOptions->WindowRowCount(sourceTotal);
  }
  if (reader_->RowCountUnknown()) return -1;
  const int64_t n = reader_->RowCount();
  return n < 0 ? -1 : n;
}

void TConvertItem::DoAfterDataReaderOpen() {
  // The skip check again, now that the source is open and its count real
  // (before the open a reader may know no count yet).
  if (window_ && RowsSelectOptions != nullptr) {
    TDataReader& source = SourceOptions->DataReader();
    if (!source.RowCountUnknown()) RowsSelectOptions->CheckTotal(source.RowCount());
  }
  badFile_.BindReader(reader_);
  const int readColumns = reader_->ColumnCount();
  const int writeColumns = static_cast<int>(writer_->FieldNames().Count());
  if (writeColumns < readColumns) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "ReadColumnCount: %d > WriteColumnCount: %d, SourceOptions.SelectedColumnCount: %d, "
                  "SourceOptions.OriginColumnCount: %d. ",
                  readColumns, writeColumns, static_cast<int>(SourceOptions->SelectedColumnIndexes.size()),
                  static_cast<int>(SourceOptions->ColumnNames.size()));
    throw EConvertError(buf);
  }
}

int TConvertItem::ErrorsToAllow() const {
  return MiscOptions != nullptr ? MiscOptions->ErrorsToAllow : 0;
}

bool TConvertItem::DestConvertsData() const {
  return DestOptions != nullptr && DestOptions->CopiesData();
}

}  // namespace corvane
