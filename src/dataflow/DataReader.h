// TDataReader: the source side of the row loop. A reader delivers the rows of
// one conversion item, one at a time, as texts addressed by 0-based column
// number; the row loop hands each text to a data writer. Readers also feed the
// sample read of format detection and name the rejected-row file.
#pragma once

#include <cstdint>
#include <string>

#include "app/Object.h"

namespace corvane {

class TDataReader : public TObject {
 public:
  std::string ClassName() const override { return "TDataReader"; }

  // 1-based number of the current row; 0 before the first Open.
  virtual int64_t RowIndex() const { return row_index_; }
  // " Row " + RowIndex.
  virtual std::string PositionText() const;
  virtual bool HasFieldNameRow() const { return has_field_name_row_; }
  // "DataReader class " + class name + CR LF + " Desc: " + SourceDescription.
  virtual std::string Describe() const;

  virtual void Open() = 0;
  virtual void Close() = 0;
  // Opens for a sample of the first n rows; the base ignores n.
  virtual void OpenFirst(int n) { Open(); }
  virtual void GotoIndex(int64_t i) = 0;
  // True while the reader stands on a row.
  virtual bool HasNext() = 0;
  virtual void Next() = 0;

  virtual std::string ColumnName(int i) = 0;
  // The text of column i in the current row. The reference stays valid until
  // the reader moves or reads column i again. A NULL reads as "".
  virtual const std::string& Value(int i) = 0;
  virtual const std::string& FilteredValue(int i) { return Value(i); }
  // Whether column i of the current row is NULL. Value then gives "", which
  // is also the text of an empty value; writers that can store NULL ask here.
  virtual bool IsNull(int i) { return false; }

  // Rows the source yields: -1 when that could not be determined.
  virtual int64_t RowCount() = 0;
  virtual int ColumnCount() = 0;
  virtual bool RowCountUnknown() const { return false; }
  virtual std::string SourceDescription() const = 0;
  // Where rows that fail are written (see TBadFileCreator).
  virtual std::string BadFileName() const = 0;

 protected:
  bool has_field_name_row_ = false;
  int64_t row_index_ = 0;
};

// The empty text handed out for columns that have no value.
const std::string& EmptyValueText();

}  // namespace corvane
