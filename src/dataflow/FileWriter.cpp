// TFileWriter.
#include "dataflow/FileWriter.h"

#include <cstdio>

#include "app/StrUtil.h"

namespace corvane {

namespace {

// Zero-pads value to width: 5 at width 2 gives "05", 2024 at width 4 gives "2024". A wider value
// is not cut. The 16-byte buffer holds any int.
std::string Padded(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// Finds the macro in a lower-cased copy, so "#YYYY#" and "#Mm#" match too. Text between matches is
// copied from the original, which keeps its case. The search resumes after each match, so
// "#yyyy#-#yyyy#" gives "2024-2024".
void ReplaceText(std::string& s, std::string_view macro, const std::string& value) {
  std::string lower = LowerCase(s);
  std::string out;
  size_t from = 0;
  for (size_t at = lower.find(macro); at != std::string::npos; at = lower.find(macro, at + macro.size())) {
    out.append(s, from, at - from);
    out += value;
    from = at + macro.size();
  }
  out.append(s, from, std::string::npos);
  s.swap(out);
}

}  // namespace

std::string ResolveDateMacros(std::string_view name, const TLocalTime& t) {
  std::string s(name);
  // A name without '#' holds no macro and is returned as it is.
  if (s.find('#') == std::string::npos) return s;
  // Only these six macros are known; "#yy#" is left as written.
  ReplaceText(s, "#yyyy#", Padded(t.year, 4));
  ReplaceText(s, "#mm#", Padded(t.month, 2));
  ReplaceText(s, "#dd#", Padded(t.day, 2));
  ReplaceText(s, "#hh#", Padded(t.hour, 2));
  ReplaceText(s, "#mi#", Padded(t.minute, 2));
  ReplaceText(s, "#ss#", Padded(t.second, 2));
  return s;
}

void TFileWriter::SetFileName(const std::string& name) {
  raw_file_name_ = name;
  // The time is read once, here. The resolved name then stays fixed until SetFileName is called
  // again.
  file_name_ = ResolveDateMacros(name, Clock().LocalNow());
}

void TFileWriter::InitBySourceTableStruct(const TTableStruct& source) {
  source_table_name_ = source.TableName;
  source_field_names_ = source.SelectedFields;
  source_field_types_ = source.FieldDataTypes;
}

}  // namespace corvane
