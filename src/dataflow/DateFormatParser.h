// Date format parsers: convert a date value written in one of the catalogue
// layouts into the text the destination stores, and detect layouts from
// values. Every table structure owns the parser of its database kind; the
// destination's TSqliteDateFormatParser writes "yyyy-mm-dd hh:mi:ss.f".
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Object.h"
#include "app/StringList.h"
#include "dataflow/DateFormatCatalogue.h"
#include "dataflow/DateFormatDetector.h"
#include "dataflow/DateLocaleTranslator.h"
#include "dataflow/Regex.h"

namespace corvane {

inline constexpr std::string_view kDefaultDateFormat = "yyyy-mm-dd hh24:mi:ss";
inline constexpr std::string_view kAutoDetectChoice = "Auto Detect";
inline constexpr std::string_view kDetectPerRecord = "detect per record";

class TDateFormatParser : public TObject {
 public:
  // Starts with the process's default locale names (DefaultDateLocaleNames).
  TDateFormatParser();
  explicit TDateFormatParser(TDateLocaleNames names);
  ~TDateFormatParser() override;
  TDateFormatParser(const TDateFormatParser&) = delete;
  TDateFormatParser& operator=(const TDateFormatParser&) = delete;

  std::string ClassName() const override { return "TDateFormatParser"; }

  // The value converted according to format. Empty stays empty; a value that
  // does not fit its format, and a format the parser does not convert
  // ("auto detect", "Cannot Detect", text outside the catalogue), leave the
  // value as it is. "detect per record" converts every value by the layout
  // detected for it. Raises EConvertError for a spreadsheet number outside
  // the calendar.
  std::string ConvertValue(std::string_view value, std::string_view format);
  // The same into a caller's buffer, which the row loop reuses.
  void ConvertValueTo(std::string_view value, std::string_view format, std::string& out);

  // The catalogue format of one value, or "Cannot Detect"; empties the caches.
  std::string DetectFormat(std::string_view value);
  // The layout of a sample column: the last sample that is neither empty nor
  // "N/A" decides; DefaultFormat when nothing is detected.
  std::string DetectFromSamples(const TSampleRows& samples, int column);
  // As above without fallback: "Cannot Detect" when the last non-empty sample
  // is undetectable, "CANNOT DETECT" when no sample has a value.
  std::string DetectFromSamplesStrict(const TSampleRows& samples, int column);

  std::string DefaultFormat() const { return std::string(kDefaultDateFormat); }
  // The format as this database writes it in its own date functions.
  virtual std::string DBFormat(std::string_view format) const { return std::string(format); }

  // Empties the caches of formats found to need month-name or AM/PM translation.
  void ResetCaches();
  bool InAmPmCache(std::string_view format) const;
  bool InMonthNameCache(std::string_view format) const;

  // "Auto Detect" followed by every catalogue format, in catalogue order.
  const TStringList& FormatChoices() const { return format_choices_; }
  // The formats this parser converts itself (compared without regard to case).
  const TStringList& NativeFormats() const { return native_formats_; }
  bool IsNativeFormat(std::string_view format) const;
  // The pattern of a catalogue format (any letter case); "" for other texts.
  std::string PatternOf(std::string_view format) const;

  TDateFormatDetector& Detector() { return detector_; }
  TDateLocaleTranslator& Translator() { return translator_; }
  const TDateLocaleTranslator& Translator() const { return translator_; }

 protected:
  void AddNativeFormat(int catalogueIndex);
  // Last step of every conversion.
  virtual void FinishValue(std::string& out) const {}
  // Conversion of a native format by its pattern's groups.
  virtual void DialectConvert(const TCompiledDateFormat& format, std::string_view value, std::string& out);

 private:
  void SpreadsheetConvert(const TCompiledDateFormat& format, std::string_view value, std::string& out) const;

  static constexpr int kPerRecord = -2;
  static constexpr int kNotMemoised = -3;
  struct FormatMemo {
    std::string text;
    int index = kNotMemoised;
    bool exact = false;
  };
  // Catalogue index of a requested format (kPerRecord for "detect per
  // record", -1 outside the catalogue); exactText tells whether the text is
  // the catalogue's own spelling.
  int LookupFormat(std::string_view format, bool* exactText);

  TDateFormatDetector detector_;
  TDateLocaleTranslator translator_;
  TStringList native_formats_;
  TStringList format_choices_;
  std::vector<char> native_;       // by catalogue index
  std::vector<char> ampm_cache_;   // by catalogue index
  std::vector<char> month_cache_;  // by catalogue index
  // Working state of one conversion, kept to reuse its buffers.
  TRegexMatch match_;
  std::string work_;
  std::array<FormatMemo, 8> memo_;
  size_t memo_next_ = 0;
};

// SQLite keeps dates as text: every catalogue layout except the spreadsheet
// numbers and "yyyymm" is rewritten as "yyyy-mm-dd hh:mi:ss.f", zero-padded.
class TSqliteDateFormatParser : public TDateFormatParser {
 public:
  TSqliteDateFormatParser();
  explicit TSqliteDateFormatParser(TDateLocaleNames names);
  std::string ClassName() const override { return "TSqliteDateFormatParser"; }

 protected:
  void FinishValue(std::string& out) const override;

 private:
  void FillNativeFormats();
};

// The source side's parser: detects layouts, converts only spreadsheet numbers.
class TOracleDateFormatParser : public TDateFormatParser {
 public:
  TOracleDateFormatParser() = default;
  std::string ClassName() const override { return "TOracleDateFormatParser"; }
};

// "U" + kind + "DateFormatParser" + "." + "T" + kind + "DateFormatParser".
std::string DateFormatParserClassName(std::string_view kind);
// The parser of a database kind, created through the class registry by its
// composed class name; the base parser for an empty kind. An unregistered
// name raises ENotFound "Can not find class type: " + name.
std::unique_ptr<TDateFormatParser> NewDateFormatParserOfKind(std::string_view kind);
// Makes TOracleDateFormatParser and TSqliteDateFormatParser creatable by name
// (part of the per-database class registration at start-up).
void RegisterDateFormatParserClasses();

}  // namespace corvane
