// TSourceQueryOptions: the text of a source query. It may span lines; the
// file keeps it on one line with "{<br>}" for each line break.
#pragma once

#include <string>

#include "model/DataConvertModel.h"

namespace corvane {

class TSourceQueryOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TSourceQueryOptions"; }

  std::string Sql;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  // The same text once trimmed.
  bool SameAs(const TDataConvertModel& other) const override;
};

}  // namespace corvane
