// TSqlWriter.
#include "dataflow/SqlWriter.h"

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "dataflow/DBTableStruct.h"
#include "db/access/Connection.h"
#include "schema/DBHelper.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

// The creator is owned by the writer and lives as long as it does.
TSqlWriter::TSqlWriter() : sql_creator_(std::make_unique<TSqlCreator>()) {}
TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTableStruct(TTableStruct* structure) {
  struct_ = structure;
  sql_creator_->SetTableStruct(structure);
  // SelectedFields is copied when this is called, and a null structure leaves no field names.
  field_names_ = structure ? structure->SelectedFields : TStringList();
}

void TSqlWriter::InitBySourceTableStruct(const TTableStruct& source) {
  TFileWriter::InitBySourceTableStruct(source);
  // The base class takes the source structure first; the creator then gets the source's data
  // types, which decide the numeric columns.
  sql_creator_->SetSourceFieldTypes(source.FieldDataTypes);
}

void TSqlWriter::ReadSourceSample(const TSampleRows& samples) { sql_creator_->ReadSourceSample(samples); }

void TSqlWriter::BeforeWork() {
  if (!struct_) throw ECorvaneError("TSqlWriter: no table structure is set");
  // Uniqueness is set before the statement is built, because it decides whether an upsert is one
  // INSERT ... ON CONFLICT or the keyed update.
  sql_creator_->SetUpdateKeyUnique(DestinationKeyIsUnique());
  template_ = sql_creator_->BuildWriteSql() + ";" + "\r\n";
  // Reset on each BeforeWork, so a writer used again does not keep the key column of an earlier
  // upsert.
  key_column_ = -1;
  if (LowerCase(struct_->LoadType) == "upsert" && sql_creator_->Helper().UpsertNeedsUniqueKey()) {
    // The keyed UPDATE, then an INSERT that adds the row only when the
    // UPDATE changed none; a unique key uses it for NULL keys, which its
    // ON CONFLICT never matches.
    const std::string byUpdate = sql_creator_->BuildUpdateSql() + ";" + "\r\n" +
                                 sql_creator_->BuildInsertWhenNothingChangedSql() + ";" + "\r\n";
    // When the creator itself builds the upsert as an update, every row uses the two statements.
    if (sql_creator_->UpsertWithUpdate()) {
      template_ = byUpdate;
    } else {
      key_column_ = sql_creator_->KeyColumn();
      // When it does not, only rows whose key comes out as the literal null use the two
      // statements.
      null_key_parts_ = sql_creator_->SplitAtPlaceholders(byUpdate);
    }
  }
  // The template is cut at its placeholders once. Each row then joins the texts and the values, so
  // a value that contains a placeholder is never taken for one.
  parts_ = sql_creator_->SplitAtPlaceholders(template_);
  literals_.assign(sql_creator_->ColumnCount(), std::string());
  // The file is opened only after the statement is built. A missing or unknown key throws above
  // and leaves the file untouched.
  OpenFile();
  // For Replace, the delete statement comes before any row in the script.
  if (LowerCase(struct_->LoadType) == "replace") WriteText(sql_creator_->DeleteAllSql() + ";" + "\r\n");
}

bool TSqlWriter::DestinationKeyIsUnique() const {
  if (LowerCase(struct_->LoadType) != "upsert") return false;
  auto* bound = dynamic_cast<TDBTableStruct*>(struct_);
  // Only a structure bound to the database, with a factory, can check the key; any other structure
  // counts it as not unique.
  if (!bound || !bound->ObjectFactory()) return false;
  TDBObjectFactory& factory = *bound->ObjectFactory();
  // Without a live connection the dictionary is not consulted.
  if (!factory.GetConnection().Connected()) return false;
  return TSqlCreator::IsUniqueKey(factory.GetDictionary(), struct_->SchemaName, struct_->TableName,
                                  struct_->UpdateKey);
}

void TSqlWriter::BeginRow() {
  // Each column starts as its own ":name" placeholder, so a column that gets no SetValue or
  // SetNull for the row keeps the placeholder text in the script.
  for (size_t i = 0; i < literals_.size(); ++i) literals_[i] = ":" + sql_creator_->ParamName(static_cast<int>(i));
}

// at() throws std::out_of_range for an index past the columns.
void TSqlWriter::SetValue(int i, std::string_view value) { sql_creator_->LiteralTo(i, value, literals_.at(i)); }

// A source NULL becomes the bare keyword, which is also the text Write compares the key column
// with.
void TSqlWriter::SetNull(int i) { literals_.at(i) = "null"; }

void TSqlWriter::Write() {
  const TSqlCreator::TLiteralTemplate& parts =
      key_column_ >= 0 && literals_[key_column_] == "null" ? null_key_parts_ : parts_;
  // Texts holds one more entry than Columns. With Texts "A", "B", "C" and Columns 0 and 2, the
  // statement is "A" + literal 0 + "B" + literal 2 + "C".
  statement_ = parts.Texts[0];
  for (size_t k = 0; k < parts.Columns.size(); ++k) {
    statement_ += literals_[parts.Columns[k]];
    statement_ += parts.Texts[k + 1];
  }
  WriteText(statement_);
}

}  // namespace corvane
