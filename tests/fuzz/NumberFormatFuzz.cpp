// Number texts: every input line is detected, checked against every format,
// resolved against a column's cached format and converted for binding ("DB")
// and for a statement literal ("SQL") by a parser with a point and one with a
// comma decimal separator. An "SQL" result goes bare into a statement, so
// anything but sign, digits, point and exponent in it is a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Errors.h"
#include "dataflow/NumberFormatParser.h"

using namespace corvane;

namespace {

void CheckLiteral(std::string_view text, const std::string& out) {
  for (char c : out) {
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E') continue;
    std::fprintf(stderr, "SQL-mode result \"%s\" of \"%.*s\" is not a number literal\n", out.c_str(),
                 int(text.size()), text.data());
    std::abort();
  }
}

void Run(const TNumberFormatParser& parser, std::string_view text, TNumberFormat& cached) {
  const TNumberFormat detected = parser.DetectNumberFormat(text);
  (void)NumberFormatName(detected);
  for (int f = nfUndefined; f <= nfNormal; ++f) (void)parser.FitsFormat(text, TNumberFormat(f));
  TNumberFormat use = nfUndefined;
  (void)parser.ResolveFormat(text, cached, &use);
  for (TNumberFormat format : {detected, use}) {
    try {
      (void)parser.ConvertNumber(text, format, TNumberMode::DB);
    } catch (const ECorvaneError&) {
    }
    try {
      CheckLiteral(text, parser.ConvertNumber(text, format, TNumberMode::SQL));
    } catch (const ECorvaneError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TNumberFormatParser point('.');
  static const TNumberFormatParser comma(',');
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TNumberFormat pointColumn = nfUndefined, commaColumn = nfUndefined;
  size_t lines = 0;
  for (size_t at = 0; at <= text.size() && lines < 64; ++lines) {
    const size_t nl = text.find('\n', at);
    const size_t end = nl == std::string_view::npos ? text.size() : nl;
    const std::string_view line = text.substr(at, end - at);
    Run(point, line, pointColumn);
    Run(comma, line, commaColumn);
    at = end + 1;
  }
  return 0;
}
