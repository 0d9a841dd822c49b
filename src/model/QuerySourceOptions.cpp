// TQuerySourceOptions.
#include "model/QuerySourceOptions.h"

#include "app/StrUtil.h"
#include "app/TextRules.h"
#include "dataflow/DBReader.h"
#include "dataflow/DBTableStruct.h"
#include "model/SessionDatabases.h"
#include "schema/TableCreator.h"

namespace corvane {

// Keeps a SQL query as a source. The query is saved and loaded after the base source keys. It is
// trimmed of one trailing semicolon before it goes to the reader or is used to read the result
// structure, and it is shortened for descriptions. The table structure is built from the query's
// result columns on the source database and, when column names are known, restricted to the
// selected ones.
TQuerySourceOptions::TQuerySourceOptions() {
  tableStructure_ = std::make_unique<TDBTableStruct>();
  ItemName = "Data";
  ItemCaption = "Data";
}

std::string TQuerySourceOptions::StatementText() const {
  std::string sql = Trim(query_.Sql);
  // "select 1;" becomes "select 1". Only one semicolon is removed, and only once trimming has put
  // it at the very end.
  if (!sql.empty() && sql.back() == ';') sql.pop_back();
  return sql;
}

void TQuerySourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::SaveToFile(fileName, section);
  query_.SaveToFile(fileName, section);
}

void TQuerySourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::LoadFromFile(fileName, section);
  query_.LoadFromFile(fileName, section);
}

bool TQuerySourceOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return query_.SameAs(o.query_) && TSourceOptions::SameAs(other);
}

void TQuerySourceOptions::Describe(std::string& text) {
  TSourceOptions::Describe(text);
  text += "\r\nSource Field Data Type:\r\n" + FieldDataTypeLines();
}

void TQuerySourceOptions::PrepareReader() {
  TDBReader& reader = DBReader();
  reader.SourceType = "Query";
  // Schema and table are cleared so that nothing set by an earlier preparation stays next to the
  // statement.
  reader.SchemaName.clear();
  reader.TableName.clear();
  reader.Sql = StatementText();
}

void TQuerySourceOptions::FillTableStructure() {
  auto& s = static_cast<TDBTableStruct&>(TableStructure());
  s.Clear();
  TDBObjectFactory* db = SourceDatabase();
  // Without a source factory the structure is left cleared and empty.
  if (!db) return;
  s.SetObjectFactory(db);
  s.FillStructBySql(StatementText());
  if (!ColumnNames.empty()) {
    TStringList selected;
    for (const std::string& name : SelectedNames()) selected.Add(name);
    s.SetSelectedFields(selected);
  }
}

std::string TQuerySourceOptions::GetDescription() {
  const std::string& sql = query_.Sql;
  // Lengths count UTF-8 characters. A query of 84 characters is kept whole; one of 85 becomes its
  // first 80 plus " ...".
  if (Utf8Length(sql) < 85) return sql;
  return Utf8Left(sql, 80) + " ...";
}

}  // namespace corvane
