// TQuerySourceOptions: the rows of one SQL query on the source database. The
// reader runs the query whole; a selection that is not every column in order
// is read through a column-subset view.
#pragma once

#include <string>

#include "model/SourceOptions.h"
#include "model/SourceQueryOptions.h"

namespace corvane {

class TQuerySourceOptions : public TSourceOptions {
 public:
  TQuerySourceOptions();
  std::string ClassName() const override { return "TQuerySourceOptions"; }

  TSourceQueryOptions& QueryOptions() { return query_; }
  const std::string& Sql() const { return query_.Sql; }
  void SetSql(const std::string& sql) { query_.Sql = sql; }
  // The query trimmed, without one trailing ";".
  std::string StatementText() const;

  // Source keys, then Sql.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  void Describe(std::string& text) override;
  using TDataConvertModel::Describe;

  void PrepareReader() override;
  // The structure of the query's result columns, restricted to the selection.
  void FillTableStructure() override;
  // The query when shorter than 85 characters, else its first 80 and " ...".
  std::string GetDescription() override;

  bool IsQuerySource() const override { return true; }

 private:
  TSourceQueryOptions query_;
};

}  // namespace corvane
