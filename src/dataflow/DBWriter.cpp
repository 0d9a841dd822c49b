// TDBWriter.
#include "dataflow/DBWriter.h"

#include "app/Errors.h"
#include "dataflow/TableStruct.h"

namespace corvane {

TDBWriter::TDBWriter() : sql_creator_(std::make_unique<TSqlCreator>()) {}
TDBWriter::~TDBWriter() = default;

void TDBWriter::SetTableStruct(TTableStruct* structure) {
  struct_ = structure;
  sql_creator_->SetTableStruct(structure);
}

TTableStruct& TDBWriter::Struct() const {
  if (!struct_) throw ECorvaneError(ClassName() + ": no table structure is set");
  return *struct_;
}

const TStringList& TDBWriter::FieldNames() const { return Struct().SelectedFields; }

std::string TDBWriter::TargetDescription() const { return "To Table: " + sql_creator_->QualifiedTableName(); }

void TDBWriter::InitBySourceTableStruct(const TTableStruct& source) {
  std::vector<TFieldType> types;
  for (const std::string& name : source.SelectedFields) {
    TFieldType type = ftUnknown;
    source.FieldDataTypes.TryGet(name, &type);
    types.push_back(type);
  }
  sql_creator_->SetSourceColumnTypes(std::move(types));
}

bool TDBWriter::NeedsSourceSample() const { return Struct().HasAutoDetectFormats(); }

void TDBWriter::ReadSourceSample(const TSampleRows& samples) { Struct().ReadSourceSample(samples); }

}  // namespace corvane
