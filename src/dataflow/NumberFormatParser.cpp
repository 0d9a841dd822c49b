// Number text classification and normalisation.

#include "dataflow/NumberFormatParser.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cstdint>

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "app/TextRules.h"

namespace corvane {

namespace {

// -1 means no override. Any other value is the separator byte taken as unsigned (0..255), so a
// negative char cannot collide with -1.
std::atomic<int> g_separator_override{-1};

char SeparatorFromEnvironment() {
  // Reads the environment's numeric locale into a private locale object, so the process locale
  // stays as it is. If that fails, the separator is '.'.
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  // A separator of more than one byte (some scripts have their own) cannot
  // be represented here; such locales read numbers with ".".
  char c = (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') ? radix[0] : '.';
  // The byte is copied into c before freelocale, because radix points into storage that belongs to
  // loc.
  freelocale(loc);
  return c;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Matches trimmed text with case ignored. IsTrueWord accepts only the true half of this list, so
// every word it accepts also passes here.
bool IsBooleanWord(std::string_view text) {
  std::string t = LowerCase(TrimView(text));
  return t == "true" || t == "false" || t == "y" || t == "n" || t == "yes" || t == "no" || t == "是" ||
         t == "否";
}

bool IsTrueWord(std::string_view text) {
  std::string t = LowerCase(TrimView(text));
  return t == "true" || t == "y" || t == "yes" || t == "是";
}

// Only uppercase A-F count, so "ff" is not hexadecimal here and is detected as nfNormal.
// HexToDecimal itself also accepts lowercase digits.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Empty text is not hex. Plain digits such as "123" pass here, but DetectNumberFormat also needs a
// letter before it picks nfHex.
bool AllHexDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsHexDigit(c)) return false;
  return true;
}

// Only the start of the trimmed text counts: "US$12.50" and "$ 3" qualify, "12$" does not.
bool IsDollarText(std::string_view text) {
  std::string_view t = TrimView(text);
  return StartsWith(t, "$") || StartsWith(t, "US$");
}

void RemoveChar(std::string& s, char c) { std::erase(s, c); }

void ReplaceChar(std::string& s, char from, char to) {
  for (char& ch : s)
    if (ch == from) ch = to;
}

// "1.234,56" -> "1234.56"; a trailing minus moves to the front.
void CommaToPoint(std::string& s) {
  // "123-" becomes "-" + "123" = "-123". The cut is made at the first '-', which is the trailing
  // one only when it is the sole minus. Then grouping points go and the comma becomes the point:
  // "1.234,56" -> "1234,56" -> "1234.56".
  if (!s.empty() && s.back() == '-') s = "-" + s.substr(0, s.find('-'));
  RemoveChar(s, '.');
  ReplaceChar(s, ',', '.');
}

void Unwrap(std::string& s, std::string_view opening) {
  // Keeps what follows the opening and drops one trailing ')': "NumberInt(5)" gives "5". Text
  // without the opening becomes empty.
  size_t at = s.find(opening);
  if (at == std::string::npos) {
    s.clear();
    return;
  }
  s.erase(0, at + opening.size());
  if (!s.empty() && s.back() == ')') s.pop_back();
}

void HexToDecimal(std::string& s) {
  std::uint64_t n = 0;
  bool any = false;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else throw EConvertError("'" + s + "' is not a valid integer value");
    // Checked before shifting, so n never passes INT64_MAX. With 15 'F' digits n is 2^60-1, above
    // INT64_MAX >> 4 = 2^59-1, so a sixteenth digit throws.
    if (n > (static_cast<std::uint64_t>(INT64_MAX) >> 4)) throw EConvertError("'" + s + "' is not a valid integer value");
    n = (n << 4) | static_cast<std::uint64_t>(d);
    any = true;
  }
  // Empty text is not a number either.
  if (!any) throw EConvertError("'" + s + "' is not a valid integer value");
  s = std::to_string(n);
}

void Dequote(std::string& s, char quote) {
  // Only text that both starts and ends with the quote is changed. Inside it, a doubled quote
  // collapses to one: 'it''s' becomes it's.
  if (s.size() < 2 || s.front() != quote || s.back() != quote) return;
  std::string out;
  out.reserve(s.size() - 2);
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    out.push_back(s[i]);
    if (s[i] == quote && i + 2 < s.size() && s[i + 1] == quote) ++i;
  }
  s.swap(out);
}

void TrimInPlace(std::string& s) { s = std::string(TrimView(s)); }

}  // namespace

std::string_view NumberFormatName(TNumberFormat format) {
  switch (format) {
    case nfUndefined: return "nfUndefined";
    case nfNethedland: return "nfNethedland";
    case nfBoolean: return "nfBoolean";
    case nfHex: return "nfHex";
    case nfDollar: return "nfDollar";
    case nfNumberInt: return "nfNumberInt";
    case nfNumberLong: return "nfNumberLong";
    case nfNormal: return "nfNormal";
  }
  return "";
}

char SystemDecimalSeparator() {
  // The environment is read once, on the first call, while the override is checked on every call.
  // Each parser copies the value in its constructor, so a change only affects parsers created
  // later.
  static const char fromEnvironment = SeparatorFromEnvironment();
  int o = g_separator_override.load();
  return o >= 0 ? static_cast<char>(o) : fromEnvironment;
}

void SetSystemDecimalSeparator(std::optional<char> separator) {
  g_separator_override.store(separator ? static_cast<unsigned char>(*separator) : -1);
}

TNumberFormatParser::TNumberFormatParser() : system_decimal_separator_(SystemDecimalSeparator()) {}

TNumberFormatParser::TNumberFormatParser(char decimalSeparator) : system_decimal_separator_(decimalSeparator) {}

TNumberFormat TNumberFormatParser::DetectNumberFormat(std::string_view text) const {
  // The checks run in order and the first one that holds decides; a trailing minus wins over
  // everything else.
  if (!text.empty() && text.back() == '-') return nfNethedland;
  // Only the first comma counts. Exactly three characters after it mean grouping ("1,234" stays
  // nfNormal), unless the head is "0" or the separator is ','. Any other non-empty tail without a
  // second comma is a decimal ("1,5"). "12," and "1,234,567" fall through to the later checks.
  if (size_t comma = text.find(','); comma != std::string_view::npos) {
    std::string_view head = text.substr(0, comma);
    std::string_view tail = text.substr(comma + 1);
    if (tail.size() == 3) {
      if (head == "0" || system_decimal_separator_ == ',') return nfNethedland;
    } else if (!tail.empty() && tail.find(',') == std::string_view::npos) {
      return nfNethedland;
    }
  }
  if (IsBooleanWord(text)) return nfBoolean;
  // Uppercase hex text is nfHex only if it holds a letter, so pure digits remain normal.
  if (AllHexDigits(text)) {
    for (char c : text)
      if (c >= 'A') return nfHex;
  }
  std::string_view t = TrimView(text);
  if (IsDollarText(t)) return nfDollar;
  if (StartsWith(t, "NumberInt")) return nfNumberInt;
  if (StartsWith(t, "NumberLong")) return nfNumberLong;
  return nfNormal;
}

bool TNumberFormatParser::FitsFormat(std::string_view text, TNumberFormat format) const {
  switch (format) {
    case nfBoolean: return IsBooleanWord(text);
    case nfHex: return AllHexDigits(text);
    case nfDollar: return IsDollarText(text);
    case nfNumberInt: return StartsWith(TrimView(text), "NumberInt");
    case nfNumberLong: return StartsWith(TrimView(text), "NumberLong");
    case nfUndefined:
    case nfNethedland:
    case nfNormal: return true;
  }
  return true;
}

// A value that does not fit uses its own detection for this value only, so cached keeps the format
// of the column's first value.
bool TNumberFormatParser::ResolveFormat(std::string_view text, TNumberFormat& cached, TNumberFormat* use) const {
  if (cached == nfUndefined) {
    cached = DetectNumberFormat(text);
    *use = cached;
    return true;
  }
  *use = FitsFormat(text, cached) ? cached : DetectNumberFormat(text);
  return false;
}

std::string TNumberFormatParser::ConvertNumber(std::string_view text, TNumberFormat format, TNumberMode mode) const {
  std::string out;
  ConvertNumberTo(text, format, mode, out);
  return out;
}

std::string TNumberFormatParser::ConvertNumber(std::string_view text, TNumberFormat format,
                                               std::string_view mode) const {
  return ConvertNumber(text, format, mode == "DB" ? TNumberMode::DB : TNumberMode::SQL);
}

void TNumberFormatParser::ConvertNumberTo(std::string_view text, TNumberFormat format, TNumberMode mode,
                                          std::string& out) const {
  const char sep = system_decimal_separator_;
  const bool db = mode == TNumberMode::DB;
  out.assign(text);
  // In DB mode with a comma separator, the point becomes a comma. In every other case commas are
  // grouping and are removed: "1,234,567" -> "1234567".
  auto plain = [&] {
    if (db && sep == ',') ReplaceChar(out, '.', ',');
    else RemoveChar(out, ',');
  };
  switch (format) {
    case nfNethedland:
      CommaToPoint(out);
      // A comma locale reads the point-decimal text back with its own
      // separator; grouping points and a trailing sign would not read.
      if (db && sep == ',') ReplaceChar(out, '.', ',');
      break;
    // Every boolean word outside the true list gives "0".
    case nfBoolean: out = IsTrueWord(out) ? "1" : "0"; break;
    case nfHex: HexToDecimal(out); break;
    case nfDollar: {
      size_t at = out.find('$');
      if (at == std::string::npos) out.clear();
      else out.erase(0, at + 1);
      plain();  // "$1,234.50" groups like a plain number
      break;
    }
    case nfNumberInt: Unwrap(out, "NumberInt("); break;
    case nfNumberLong: Unwrap(out, "NumberLong("); break;
    case nfNormal:
    case nfUndefined: plain(); break;
  }
  // Any separator other than space, comma and point replaces the decimal point in DB results: with
  // '\'' as separator, "12.5" becomes "12'5".
  if (db && sep != ' ' && sep != ',' && sep != '.') ReplaceChar(out, '.', sep);
  // Quotes are stripped after the conversion, so "'42'" passes through plain unchanged and ends as
  // 42.
  Dequote(out, '\'');
  Dequote(out, '"');
  TrimInPlace(out);
  // SQL results are written bare into statements, so anything that is not a number literal throws.
  // DB results are bound as they are and are not checked.
  if (!db && !IsNumberText(out)) throw EConvertError("'" + out + "' is not a valid floating point value");
}

}  // namespace corvane
