// TDestSchemaOptions: the chosen destination schema; it starts as the
// destination connection's current schema.
#pragma once

#include <string>

#include "model/DataConvertModel.h"

namespace corvane {

class TDestSchemaOptions : public TDataConvertModel {
 public:
  TDestSchemaOptions();
  std::string ClassName() const override { return "TDestSchemaOptions"; }

  std::string DestSchema;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // DestSchema, else the older key Schema.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
};

}  // namespace corvane
