// Operating system, language and number format of this machine.
#include "app/SystemInfo.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/StrUtil.h"

namespace corvane {

namespace {

std::string OsReleaseValue(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.compare(0, key.size() + 1, key + "=") != 0) continue;
    std::string value = t.substr(key.size() + 1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return "";
}

struct TName {
  const char* code;
  const char* name;
};

const TName kLanguages[] = {
    {"ar", "Arabic"},     {"bg", "Bulgarian"},  {"ca", "Catalan"},   {"cs", "Czech"},
    {"da", "Danish"},     {"de", "German"},     {"el", "Greek"},     {"en", "English"},
    {"es", "Spanish"},    {"et", "Estonian"},   {"fa", "Persian"},   {"fi", "Finnish"},
    {"fr", "French"},     {"he", "Hebrew"},     {"hi", "Hindi"},     {"hr", "Croatian"},
    {"hu", "Hungarian"},  {"id", "Indonesian"}, {"is", "Icelandic"}, {"it", "Italian"},
    {"ja", "Japanese"},   {"ko", "Korean"},     {"lt", "Lithuanian"}, {"lv", "Latvian"},
    {"nb", "Norwegian Bokmål"}, {"nl", "Dutch"}, {"nn", "Norwegian Nynorsk"}, {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},   {"sk", "Slovak"},
    {"sl", "Slovenian"},  {"sr", "Serbian"},    {"sv", "Swedish"},   {"th", "Thai"},
    {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"zh", "Chinese"},
};

const TName kCountries[] = {
    {"AR", "Argentina"},   {"AT", "Austria"},       {"AU", "Australia"},    {"BE", "Belgium"},
    {"BG", "Bulgaria"},    {"BR", "Brazil"},        {"CA", "Canada"},       {"CH", "Switzerland"},
    {"CL", "Chile"},       {"CN", "China"},         {"CO", "Colombia"},     {"CZ", "Czechia"},
    {"DE", "Germany"},     {"DK", "Denmark"},       {"EE", "Estonia"},      {"ES", "Spain"},
    {"FI", "Finland"},     {"FR", "France"},        {"GB", "United Kingdom"}, {"GR", "Greece"},
    {"HK", "Hong Kong"},   {"HR", "Croatia"},       {"HU", "Hungary"},      {"ID", "Indonesia"},
    {"IE", "Ireland"},     {"IL", "Israel"},        {"IN", "India"},        {"IS", "Iceland"},
    {"IT", "Italy"},       {"JP", "Japan"},         {"KR", "South Korea"},  {"LT", "Lithuania"},
    {"LU", "Luxembourg"},  {"LV", "Latvia"},        {"MX", "Mexico"},       {"NL", "Netherlands"},
    {"NO", "Norway"},      {"NZ", "New Zealand"},   {"PL", "Poland"},       {"PT", "Portugal"},
    {"RO", "Romania"},     {"RS", "Serbia"},        {"RU", "Russia"},       {"SA", "Saudi Arabia"},
    {"SE", "Sweden"},      {"SG", "Singapore"},     {"SI", "Slovenia"},     {"SK", "Slovakia"},
    {"TH", "Thailand"},    {"TR", "Türkiye"},       {"TW", "Taiwan"},       {"UA", "Ukraine"},
    {"US", "United States"}, {"VN", "Vietnam"},     {"ZA", "South Africa"},
};

template <size_t N>
const char* Lookup(const TName (&table)[N], const std::string& code) {
  for (const auto& entry : table) {
    if (code == entry.code) return entry.name;
  }
  return nullptr;
}

}  // namespace

TOsInfo ParseOsInfo(const std::string& osRelease, const std::string& kernelRelease,
                    const std::string& machine) {
  TOsInfo info;
  info.name = OsReleaseValue(osRelease, "PRETTY_NAME");
  if (info.name.empty()) info.name = OsReleaseValue(osRelease, "NAME");
  if (info.name.empty()) info.name = "Linux";
  int* parts[] = {&info.major, &info.minor, &info.build};
  size_t pos = 0;
  for (int* part : parts) {
    size_t end = pos;
    while (end < kernelRelease.size() && kernelRelease[end] >= '0' && kernelRelease[end] <= '9') {
      ++end;
    }
    if (end == pos) break;
    *part = static_cast<int>(StrToInt64Def(kernelRelease.substr(pos, end - pos), 0));
    if (end >= kernelRelease.size() || kernelRelease[end] != '.') break;
    pos = end + 1;
  }
  info.is64Bit = machine.size() >= 2 && (machine.compare(machine.size() - 2, 2, "64") == 0 ||
                                         machine == "s390x");
  return info;
}

TOsInfo CurrentOsInfo() {
  std::string osRelease;
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(path);
    if (!in) continue;
    std::ostringstream text;
    text << in.rdbuf();
    osRelease = text.str();
    break;
  }
  struct utsname u {};
  if (uname(&u) != 0) return ParseOsInfo(osRelease, "", "");
  return ParseOsInfo(osRelease, u.release, u.machine);
}

std::string FormatOsLine(const TOsInfo& info) {
  return info.name + " (Version " + std::to_string(info.major) + "." + std::to_string(info.minor) +
         ", Build " + std::to_string(info.build) + ", " +
         (info.is64Bit ? "64-bit Edition" : "32-bit Edition") + ")";
}

std::string DefaultLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && v[0] != '\0') return v;
  }
  return "C";
}

std::string LanguageDisplayName(const std::string& localeName) {
  // language[_TERRITORY][.codeset][@modifier]
  std::string base = localeName.substr(0, localeName.find_first_of(".@"));
  size_t underscore = base.find('_');
  std::string language = base.substr(0, underscore);
  std::string territory = underscore == std::string::npos ? "" : base.substr(underscore + 1);
  const char* languageName = Lookup(kLanguages, language);
  if (languageName == nullptr) return localeName;
  std::string text = languageName;
  if (!territory.empty()) {
    const char* territoryName = Lookup(kCountries, territory);
    text += " (" + std::string(territoryName ? territoryName : territory) + ")";
  }
  return text;
}

std::string LocaleDecimalSeparator() {
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return ".";
  std::string sep = nl_langinfo_l(RADIXCHAR, loc);
  freelocale(loc);
  return sep.empty() ? "." : sep;
}

std::string GetSystemInfoText() {
  return FormatOsLine(CurrentOsInfo()) + "\r\n" + "System Language: " +
         LanguageDisplayName(DefaultLocaleName()) + "\r\n" + "System Decimal Separator: " +
         LocaleDecimalSeparator();
}

}  // namespace corvane
