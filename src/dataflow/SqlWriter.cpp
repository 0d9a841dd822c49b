// TSqlWriter.
#include "dataflow/SqlWriter.h"

#include "app/Errors.h"
#include "app/StrUtil.h"

namespace corvane {

TSqlWriter::TSqlWriter() : sql_creator_(std::make_unique<TSqlCreator>()) {}
TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTableStruct(TTableStruct* structure) {
  struct_ = structure;
  sql_creator_->SetTableStruct(structure);
  field_names_ = structure ? structure->SelectedFields : TStringList();
}

void TSqlWriter::InitBySourceTableStruct(const TTableStruct& source) {
  TFileWriter::InitBySourceTableStruct(source);
  sql_creator_->SetSourceFieldTypes(source.FieldDataTypes);
}

void TSqlWriter::ReadSourceSample(const TSampleRows& samples) { sql_creator_->ReadSourceSample(samples); }

void TSqlWriter::BeforeWork() {
  if (!struct_) throw ECorvaneError("TSqlWriter: no table structure is set");
  template_ = sql_creator_->BuildWriteSql() + ";" + "\r\n";
  parts_ = sql_creator_->SplitAtPlaceholders(template_);
  literals_.assign(sql_creator_->ColumnCount(), std::string());
  OpenFile();
  if (LowerCase(struct_->LoadType) == "replace") WriteText(sql_creator_->DeleteAllSql() + ";" + "\r\n");
}

void TSqlWriter::BeginRow() {
  for (size_t i = 0; i < literals_.size(); ++i) literals_[i] = ":" + sql_creator_->ParamName(static_cast<int>(i));
}

void TSqlWriter::SetValue(int i, std::string_view value) { sql_creator_->LiteralTo(i, value, literals_.at(i)); }

void TSqlWriter::SetNull(int i) { literals_.at(i) = "null"; }

void TSqlWriter::Write() {
  statement_ = parts_.Texts[0];
  for (size_t k = 0; k < parts_.Columns.size(); ++k) {
    statement_ += literals_[parts_.Columns[k]];
    statement_ += parts_.Texts[k + 1];
  }
  WriteText(statement_);
}

}  // namespace corvane
