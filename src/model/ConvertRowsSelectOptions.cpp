// TConvertRowsSelectOptions.
#include "model/ConvertRowsSelectOptions.h"

#include <algorithm>
#include <limits>

#include "app/Errors.h"
#include "app/IniFile.h"
#include "app/StrUtil.h"
#include "dataflow/PartRowDataReader.h"

namespace corvane {

namespace {

// Rows skipped as a count the arithmetic can carry: never below 0, and one
// below the largest value, so "skipped + 1" (the first row shown) still fits.
int64_t SkipCount(int64_t skipRows) {
  // For example, a skip of the int64 minimum becomes 0, and the maximum becomes maximum - 1, so
  // ApplyTo's start row SkipCount + 1 cannot overflow.
  return std::clamp<int64_t>(skipRows, 0, std::numeric_limits<int64_t>::max() - 1);
}

}  // namespace

// Both "" and "All" count as not Part, and so does any other text.
bool TConvertRowsSelectOptions::IsPartMode() const { return LowerCase(LoadRowsType) == "part"; }

void TConvertRowsSelectOptions::CheckTotal(int64_t totalRows) const {
  // The raw SkipRows is compared, not the clamped count, so a negative skip never fails here. For
  // example, skip 10 over 10 rows throws, while skip 9 passes.
  if (totalRows > 0 && SkipRows >= totalRows) {
    throw ECorvaneError("Error: Skip rows (" + std::to_string(SkipRows) + ") >= Total rows (" +
                        std::to_string(totalRows) + ")");
  }
}

int64_t TConvertRowsSelectOptions::WindowRowCount(int64_t totalRows) const {
  // A negative LoadRows counts as 0. For example, skip 5 and load 10 over 8 rows gives min(10, 3)
  // = 3; over 3 rows the difference is -2 and the result is 0.
  int64_t load = std::max<int64_t>(LoadRows, 0);
  if (totalRows < 0) return load;
  return std::max<int64_t>(0, std::min(load, totalRows - SkipCount(SkipRows)));
}

std::unique_ptr<TDataReader> TConvertRowsSelectOptions::ApplyTo(TDataReader& reader) const {
  // Outside Part mode the caller keeps using the reader itself. CheckTotal runs before the window
  // is built, so a used-up total throws and no window exists.
  if (!IsPartMode()) return nullptr;
  CheckTotal(reader.RowCount());
  // The start row is one-based: a skip of 2 starts the window at row 3.
  return std::make_unique<TPartRowDataReader>(&reader, std::max<int64_t>(LoadRows, 0),
                                              SkipCount(SkipRows) + 1);
}

void TConvertRowsSelectOptions::SaveToFile(const std::string& fileName,
                                           const std::string& section) {
  TIniFile ini(fileName);
  ini.BeginUpdate();
  ini.WriteString(section, "LoadRowsType", LoadRowsType);
  ini.WriteInteger(section, "LoadRows", LoadRows);
  ini.WriteInteger(section, "SkipRows", SkipRows);
  ini.EndUpdate();
}

void TConvertRowsSelectOptions::LoadFromFile(const std::string& fileName,
                                             const std::string& section) {
  TIniFile ini(fileName);
  LoadRowsType = ini.ReadString(section, "LoadRowsType");
  // Missing counts read as 0, which WindowRowCount reports as an empty window in Part mode.
  LoadRows = ini.ReadInt64(section, "LoadRows", 0);
  SkipRows = ini.ReadInt64(section, "SkipRows", 0);
}

bool TConvertRowsSelectOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return LoadRowsType == o.LoadRowsType && LoadRows == o.LoadRows && SkipRows == o.SkipRows;
}

}  // namespace corvane
