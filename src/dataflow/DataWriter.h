// TDataWriter: the destination side of the row loop. A writer receives each
// row column by column as texts and stores it: per row BeginRow, SetValue (or
// SetNull) for every column in order, then Write; BeforeWork and AfterWork
// frame an item run. Database writers, the SQL script writer and the
// delimited text writer of the rejected-row file all derive from it.
#pragma once

#include <string>
#include <string_view>

#include "app/Object.h"
#include "app/StringList.h"
#include "dataflow/DateFormatDetector.h"

namespace corvane {

class TTableStruct;

class TDataWriter : public TObject {
 public:
  std::string ClassName() const override { return "TDataWriter"; }

  // The destination column names, in order.
  virtual const TStringList& FieldNames() const = 0;
  virtual void BeforeWork() {}
  virtual void AfterWork() {}
  virtual void BeginRow() {}
  // Gives column i of the current row its text.
  virtual void SetValue(int i, std::string_view value) {}
  // Gives column i of the current row NULL (the source value was NULL). A
  // writer that has no NULL writes it as the empty text.
  virtual void SetNull(int i) { SetValue(i, std::string_view()); }
  // Stores the row.
  virtual void Write() {}
  virtual std::string TargetDescription() const { return ""; }
  virtual bool NeedsSourceTableStruct() const { return true; }
  virtual void InitBySourceTableStruct(const TTableStruct& source) {}
  virtual bool NeedsSourceSample() const { return false; }
  virtual void ReadSourceSample(const TSampleRows& samples) {}

  // "DataWriter class " + class name + CR LF + " Desc: " + TargetDescription.
  std::string Describe() const;
};

}  // namespace corvane
