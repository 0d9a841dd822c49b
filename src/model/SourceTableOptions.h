// TSourceTableOptions: the chosen source table or view. It carries copies of
// the schema name and ShowViews flag, kept in step by the table source.
#pragma once

#include <string>

#include "model/DataConvertModel.h"

namespace corvane {

class TSourceTableOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TSourceTableOptions"; }

  std::string SourceTable;
  std::string SourceSchema;
  bool ShowViews = false;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // SourceTable, else the older key Table.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
};

}  // namespace corvane
