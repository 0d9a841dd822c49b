// TBadFileCreator: the rejected-row file of a conversion item. Every row that
// fails while being converted or written is appended as comma-separated text
// (UTF-8 with a byte-order mark, every value quoted, CR LF line ends, no
// header), in the reader's column order, as the reader delivered it. The file
// opens on the first rejected row; the one a previous run left at that name
// is kept as "<name>.bak". Problems with the file are logged at error level
// and never stop the conversion; the rows they cost are counted, so the
// item's outcome can say so.
#pragma once

#include <string>

#include "dataflow/TxtWriter.h"

namespace corvane {

class TDataReader;

class TBadFileCreator {
 public:
  TBadFileCreator();

  // The file name the reader proposes, and its columns.
  void BindReader(TDataReader* reader);
  void StartCreate();
  // Appends the reader's current row.
  void WriteBadRow();
  // Closes the file. Without a rejected row in this run no file is left at
  // the name: one created now is removed, one left by an earlier run is
  // kept as "<name>.bak".
  void FinishBadFile();

  const std::string& FileName() const { return file_name_; }
  bool HasRows() const { return has_rows_; }
  // Rejected rows of this run that could not be written, and why the first
  // of them could not.
  long long LostRows() const { return lost_rows_; }
  const std::string& LostRowsReason() const { return lost_reason_; }
  TTxtWriter& Writer() { return writer_; }

 private:
  TTxtWriter writer_;
  TDataReader* reader_ = nullptr;
  int column_count_ = 0;
  std::string file_name_;
  bool opened_ = false;
  bool has_rows_ = false;
  long long lost_rows_ = 0;
  std::string lost_reason_;
  void RowLost(const std::string& what, const std::exception& e);
};

}  // namespace corvane
