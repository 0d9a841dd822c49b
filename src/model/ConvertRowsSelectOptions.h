// TConvertRowsSelectOptions: which rows of each item are converted. "All"
// takes every row; "Part" skips SkipRows leading rows and then takes at most
// LoadRows rows. The mode is compared without regard to case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/DataConvertModel.h"

namespace corvane {

class TDataReader;

class TConvertRowsSelectOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TConvertRowsSelectOptions"; }

  std::string LoadRowsType;
  int64_t LoadRows = 0;
  int64_t SkipRows = 0;

  // LoadRowsType is "Part" in any letter case.
  bool IsPartMode() const;
  // Fails with "Error: Skip rows (n) >= Total rows (m)" when the source has a
  // known total (> 0) that SkipRows uses up. -1 and 0 are not tested.
  void CheckTotal(int64_t totalRows) const;
  // Rows the window delivers over `totalRows` rows: min(LoadRows, total -
  // SkipRows), never below 0; LoadRows when the total is unknown (-1).
  int64_t WindowRowCount(int64_t totalRows) const;
  // The reader as an item converts it: in "Part" mode, after CheckTotal, a
  // row window over it from row SkipRows + 1 with at most LoadRows rows (the
  // window does not own the reader); otherwise null, meaning the reader
  // itself.
  std::unique_ptr<TDataReader> ApplyTo(TDataReader& reader) const;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
};

}  // namespace corvane
