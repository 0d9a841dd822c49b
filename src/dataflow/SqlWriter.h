// TSqlWriter: writes the rows of an item as an SQL script instead of into the
// destination database: one statement per row with literal values in place
// of the parameters, each ended by ";" and a line break; for "Replace" a
// delete statement comes first. An upsert into a table whose key is not
// unique is the keyed UPDATE and an INSERT that runs only when the UPDATE
// changed no row, as the database writer does it. The statement is cut at its parameters once,
// and each row is put together in one pass, so no value is ever read as a
// parameter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataflow/FlatFileWriter.h"
#include "dataflow/SqlCreator.h"

namespace corvane {

class TSqlWriter : public TFlatFileWriter {
 public:
  TSqlWriter();
  ~TSqlWriter() override;
  std::string ClassName() const override { return "TSqlWriter"; }

  // The destination structure (not owned); its columns become FieldNames.
  void SetTableStruct(TTableStruct* structure);
  TSqlCreator& SqlCreator() { return *sql_creator_; }

  bool NeedsSourceTableStruct() const override { return true; }
  void InitBySourceTableStruct(const TTableStruct& source) override;
  bool NeedsSourceSample() const override { return true; }
  void ReadSourceSample(const TSampleRows& samples) override;

  // Builds the statement (an update or upsert without a usable key fails
  // here, before the file is touched), then opens the file.
  void BeforeWork() override;
  void BeginRow() override;
  void SetValue(int i, std::string_view value) override;
  void SetNull(int i) override;
  void Write() override;
  void AfterWork() override { CloseFile(); }

  // The write statement + ";" + CR LF (two statements for an upsert by a
  // key that is not unique).
  const std::string& StatementTemplate() const { return template_; }

 private:
  // Whether the upsert key is unique in the destination table, when the
  // structure is bound to a connected destination; false otherwise, as the
  // keyed UPDATE and INSERT serve any key.
  bool DestinationKeyIsUnique() const;

  std::unique_ptr<TSqlCreator> sql_creator_;
  TTableStruct* struct_ = nullptr;
  std::string template_;
  TSqlCreator::TLiteralTemplate parts_;
  TSqlCreator::TLiteralTemplate null_key_parts_;  // upsert rows whose unique key is NULL
  int key_column_ = -1;                           // >= 0 when null_key_parts_ applies
  std::vector<std::string> literals_;  // per column, for the current row
  std::string statement_;
};

}  // namespace corvane
