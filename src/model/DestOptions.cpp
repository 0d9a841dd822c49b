// TDestOptions.
#include "model/DestOptions.h"

#include "dataflow/DataWriter.h"

namespace corvane {

TDestOptions::TDestOptions() = default;
TDestOptions::~TDestOptions() = default;

void TDestOptions::AddDestField(const std::string& name, const std::string& format,
                                const std::string& nullIf, bool flag) {
  FieldNames.Add(name);
  // The base IsDateField always returns false, so only a subclass that knows its date fields keeps
  // formats; the NULLIF text and the flag do not depend on it.
  if (!format.empty() && IsDateField(name)) FieldFormats.SetValue(name, format);
  if (!nullIf.empty()) FieldNullIfs.SetValue(name, nullIf);
  if (flag) FieldFlags.Add(name);
}

void TDestOptions::ClearDestFields() {
  FieldNames.Clear();
  FieldFormats.Clear();
  FieldNullIfs.Clear();
  FieldFlags.Clear();
}

std::string TDestOptions::FieldName(int i) const {
  // An index out of range, negative or past the end, gives "", so FieldFormat and FieldNullIf then
  // look up an empty name.
  return i >= 0 && i < static_cast<int>(FieldNames.Count()) ? FieldNames[i] : std::string();
}

// Formats are keyed by field name, so position i is first resolved through FieldNames.
std::string TDestOptions::FieldFormat(int i) const { return FieldFormats.Value(FieldName(i)); }

std::string TDestOptions::FieldNullIf(int i) const { return FieldNullIfs.Value(FieldName(i)); }

bool TDestOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return FieldNames == o.FieldNames && FieldFormats == o.FieldFormats &&
         FieldNullIfs == o.FieldNullIfs;
}

void TDestOptions::PrepareConvert() {
  const bool kept = refreshKept_;
  // The flag is cleared before refreshing, so a kept refresh serves one PrepareConvert only; the
  // next one refreshes in full unless KeepRefreshForConvert is called again.
  refreshKept_ = false;
  RefreshForConvert(kept);
  // The writer is prepared after the refresh, so it works from the structure just read.
  PrepareWriter();
}

}  // namespace corvane
