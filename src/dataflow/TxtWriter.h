// TTxtWriter: writes rows as delimited text, one line per row ended by CR LF:
// every value in quotes (a quote inside doubled when the quote is the double
// quote), line breaks inside values flattened, no delimiter after the last
// value and no header line. The rejected-row file is written with it.
#pragma once

#include <string>

#include "dataflow/FlatFileWriter.h"

namespace corvane {

class TTxtWriter : public TFlatFileWriter {
 public:
  std::string ClassName() const override { return "TTxtWriter"; }

  void SetDelimiter(std::string delimiter) { delimiter_ = std::move(delimiter); }
  const std::string& Delimiter() const { return delimiter_; }
  void SetQuoteChar(char quote) { quote_ = quote; }
  char QuoteChar() const { return quote_; }

  void BeforeWork() override { OpenFile(); }
  void BeginRow() override { line_.clear(); }
  void SetValue(int i, std::string_view value) override;
  void Write() override;

 private:
  std::string delimiter_ = ",";
  char quote_ = '"';
  std::string line_;
};

}  // namespace corvane
