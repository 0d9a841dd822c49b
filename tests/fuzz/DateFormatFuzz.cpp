// Date layouts: the first input line is a format (a catalogue layout, "Auto
// Detect", "detect per record" or any text), the other lines are values.
// Each value is detected on its own, converted by the given format and by the
// detected one, by the destination's and the source's parser; the values
// together are detected as a sample column. The first byte picks the locale
// names the parsers translate month names and AM/PM designators with.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Errors.h"
#include "dataflow/DateFormatParser.h"

using namespace corvane;

namespace {

TDateLocaleNames LocaleNames(int which) {
  TDateLocaleNames n = TDateLocaleNames::English();
  if (which == 1) {
    n.TimeAMString = "";
    n.TimePMString = "";
    n.ShortMonthNames = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    n.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                        "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  } else if (which == 2) {
    n.TimeAMString = "上午";
    n.TimePMString = "下午";
    n.ShortMonthNames = {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.",
                         "nov.", "déc."};
  }
  return n;
}

struct Parsers {
  std::unique_ptr<TSqliteDateFormatParser> dest;
  std::unique_ptr<TOracleDateFormatParser> source;
};

Parsers& ParsersFor(int which) {
  static Parsers all[3];
  Parsers& p = all[which];
  if (!p.dest) {
    p.dest = std::make_unique<TSqliteDateFormatParser>(LocaleNames(which));
    p.source = std::make_unique<TOracleDateFormatParser>();
    p.source->Translator().SetNames(LocaleNames(which));
  }
  return p;
}

void Convert(TDateFormatParser& parser, std::string_view value, std::string_view format) {
  try {
    (void)parser.ConvertValue(value, format);
  } catch (const ECorvaneError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Parsers& p = ParsersFor(data[0] % 3);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> lines;
  for (size_t at = 0; at <= text.size() && lines.size() < 64;) {
    const size_t nl = text.find('\n', at);
    const size_t end = nl == std::string_view::npos ? text.size() : nl;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  const std::string_view format = lines[0];
  TSampleRows samples;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view value = lines[i];
    samples.push_back({std::string(value), std::string(format)});
    for (TDateFormatParser* parser : {static_cast<TDateFormatParser*>(p.dest.get()),
                                      static_cast<TDateFormatParser*>(p.source.get())}) {
      parser->ResetCaches();
      Convert(*parser, value, format);
      const std::string detected = parser->DetectFormat(value);
      Convert(*parser, value, detected);
      Convert(*parser, value, kDetectPerRecord);
      (void)parser->PatternOf(format);
      (void)parser->IsNativeFormat(format);
      (void)parser->DBFormat(format);
    }
  }
  (void)p.dest->DetectFromSamples(samples, 0);
  (void)p.dest->DetectFromSamplesStrict(samples, 0);
  (void)p.dest->DetectFromSamples(samples, 1);
  (void)TDateFormatDetector::Normalize(text);
  (void)DequotedText(text, '\'');
  return 0;
}
