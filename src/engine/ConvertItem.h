// TConvertItem: the one conversion item a session reuses for every item it
// converts. The session fills in the current source and destination options;
// PrepareConvert makes the reader (reading ahead of the writer on a thread
// of its own, with the row window of the rows selection) and the writer, and DoAfterDataReaderOpen readies the
// rejected-row file and checks the columns.
#pragma once

#include <cstdint>
#include <memory>

#include "dataflow/BadFileCreator.h"

namespace corvane {

class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TDataReader;
class TDataWriter;
class TDestOptions;
class TSourceOptions;

class TConvertItem {
 public:
  TConvertItem();
  ~TConvertItem();

  TSourceOptions* SourceOptions = nullptr;
  TDestOptions* DestOptions = nullptr;
  TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
  TConvertMiscOptions* MiscOptions = nullptr;
  bool ReadSourceSample = false;

  TDataReader* DataReader() const { return reader_; }
  TDataWriter* DataWriter() const { return writer_; }
  TBadFileCreator& BadFileCreator() { return badFile_; }
  // The row window of the rows selection; null when all rows are read.
  TDataReader* RowWindow() const { return window_.get(); }

  void PrepareConvert();
  void DoAfterDataReaderOpen();
  int ErrorsToAllow() const;
  bool DestConvertsData() const;

  // The rows the reader will deliver: the source's count, or the window's
  // share of it; -1 when unknown.
  int64_t TotalRows();

  // Whether the destination is a later part of a many-into-one run that
  // shares the writer of the first item.
  bool SharesWriter() const;
  // A run of many items into one writer: the first item that gets there
  // prepares the writer, starts it (BeforeWork) and the end of the run
  // finishes it. Cleared at the start of every run.
  void BeginRun();
  bool SharedWriterPrepared() const { return sharedPrepared_; }
  bool SharedWriterStarted() const { return sharedStarted_; }
  void MarkSharedWriterStarted(bool started) { sharedStarted_ = started; }

 private:
  void ApplyRowsSelection();
  void ApplyReadAhead();

  TDataReader* reader_ = nullptr;
  TDataWriter* writer_ = nullptr;
  std::unique_ptr<TDataReader> readAhead_;
  std::unique_ptr<TDataReader> window_;
  TBadFileCreator badFile_;
  bool sharedPrepared_ = false;
  bool sharedStarted_ = false;
};

}  // namespace corvane
