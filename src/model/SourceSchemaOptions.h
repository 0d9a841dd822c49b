// TSourceSchemaOptions: the chosen source schema and the tables (and, with
// ShowViews, the views) the source dictionary lists for it.
#pragma once

#include <string>

#include "app/StringList.h"
#include "model/DataConvertModel.h"

namespace corvane {

class TSourceSchemaOptions : public TDataConvertModel {
 public:
  // The schema starts as the source connection's current one.
  TSourceSchemaOptions();
  std::string ClassName() const override { return "TSourceSchemaOptions"; }

  const std::string& SourceSchema() const { return sourceSchema_; }
  void SetSourceSchema(const std::string& schema);
  bool ShowViews() const { return showViews_; }
  // Re-lists the tables when the flag changes.
  void SetShowViews(bool value);
  // Tables of the schema, then its views when ShowViews is set.
  const TStringList& TableList() const { return tableList_; }
  void RebuildTableList();

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;

 private:
  std::string sourceSchema_;
  bool showViews_ = false;
  TStringList tableList_;
};

}  // namespace corvane
