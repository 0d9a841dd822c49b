// TGridDataConverter: the row loop's steps for a row-and-column source. Each
// row's columns are read from the item's reader and handed to its writer;
// read, set and write errors are counted, recorded and the failed rows go to
// the rejected-row file.
#pragma once

#include <exception>
#include <string>

#include "engine/IterativeConverter.h"

namespace corvane {

class TBadFileCreator;
class TConvertItem;
class TDataReader;
class TDataWriter;
class TUniDBWriter;

class TGridDataConverter : public TIterativeConverter {
 public:
  void SetConvertItem(TConvertItem* item) { item_ = item; }
  TConvertItem* ConvertItem() const { return item_; }

  void Init() override;
  void StartConvert() override;
  void EndConvert() override;
  void Finalize() override;
  bool HasNext() override;
  void Next() override;
  void ConvertOneRecord() override;
  bool IsTotalUnknown() override;
  void CalcTotalRows() override;
  int64_t CurrentIndex() override;

  // Finishes (commits) a writer shared by the items of a many-into-one run
  // that is still open, e.g. after a Stop or a failure of the last item.
  // Raises what the writer raises.
  void FinishSharedWriter();

  // Rows the last item's writer committed, counted when the item ended: for
  // an item that failed, the rows it leaves in the destination.
  int64_t CommittedRows() const { return committedRows_; }

 private:
  void ReadError(int column, const std::exception& e);
  void SetValueError(int column, const std::string& value, const std::exception& e);
  void WriteError(const std::exception& e);
  void RecordRowError(const std::string& text, const std::exception& e);
  void RecordStepError(const std::exception& e);
  void WriteBadRow();
  // Rolls back what the writer holds uncommitted. Never throws.
  void AbortWriter() noexcept;

  TConvertItem* item_ = nullptr;
  TDataReader* reader_ = nullptr;
  TDataWriter* writer_ = nullptr;
  TUniDBWriter* dbWriter_ = nullptr;  // writer_ when it writes into a database
  TBadFileCreator* badFile_ = nullptr;
  int columnCount_ = 0;
  int writerFieldCount_ = 0;
  bool writerStarted_ = false;  // BeforeWork ran and AfterWork has not
  bool writerRan_ = false;      // this item wrote through the writer
  int64_t committedRows_ = 0;
};

}  // namespace corvane
