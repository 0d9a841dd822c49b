// TDBWriter: a writer into a database table. It works from the destination
// table structure, which the destination options own and point it at before
// each item, and owns the SQL statement builder for that table.
#pragma once

#include <memory>

#include "dataflow/DataWriter.h"
#include "dataflow/SqlCreator.h"

namespace corvane {

class TDBWriter : public TDataWriter {
 public:
  TDBWriter();
  ~TDBWriter() override;
  std::string ClassName() const override { return "TDBWriter"; }

  // Keeps the structure (not owned) and gives it to the statement builder.
  virtual void SetTableStruct(TTableStruct* structure);
  TTableStruct* TableStruct() const { return struct_; }
  TSqlCreator& SqlCreator() { return *sql_creator_; }

  // The structure's SelectedFields.
  const TStringList& FieldNames() const override;
  // "To Table: " + the qualified table name.
  std::string TargetDescription() const override;
  // The source structure tells which source columns are byte strings, so
  // that they reach binary columns as bytes.
  bool NeedsSourceTableStruct() const override { return true; }
  // The statement builder gets the field data type of each source column, by
  // position.
  void InitBySourceTableStruct(const TTableStruct& source) override;
  // Whether some column's date format is "auto detect".
  bool NeedsSourceSample() const override;
  // Detects the "auto detect" formats from the samples.
  void ReadSourceSample(const TSampleRows& samples) override;

 protected:
  TTableStruct& Struct() const;

  TTableStruct* struct_ = nullptr;
  std::unique_ptr<TSqlCreator> sql_creator_;
};

}  // namespace corvane
