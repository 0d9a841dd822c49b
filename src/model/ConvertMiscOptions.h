// TConvertMiscOptions: how many failed rows an item tolerates (0: no limit)
// and the log file that a run's progress lines are also appended to.
#pragma once

#include <string>

#include "model/DataConvertModel.h"

namespace corvane {

class TConvertMiscOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TConvertMiscOptions"; }

  static constexpr int kDefaultErrorsToAllow = 50;

  int ErrorsToAllow = kDefaultErrorsToAllow;
  std::string LogFile;

  // The log file offered for a new session: the product data folder and
  // today's date as "yyyymmdd.log". Throws EFileError "Cannot create ..."
  // when the folder cannot be made.
  static std::string DefaultLogFileName();

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // A file without ErrorsToAllow reads as 50.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
};

}  // namespace corvane
