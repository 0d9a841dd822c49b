// TDestBatchDBOptions: the load type of a destination schema, for all its
// tables, as text: "Replace", "Append" or "Struct Only".
#pragma once

#include <string>

#include "model/DataConvertModel.h"

namespace corvane {

class TDestBatchDBOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TDestBatchDBOptions"; }

  std::string LoadType;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // Older files store a digit: "0" reads as "Replace" and "1" as "Append".
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
};

}  // namespace corvane
