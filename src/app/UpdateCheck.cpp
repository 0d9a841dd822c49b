// The update check's rules and texts.
#include "app/UpdateCheck.h"

#include <algorithm>
#include <cstdio>

#include "app/Config.h"
#include "app/Errors.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "app/StrUtil.h"
#include "app/Version.h"

namespace corvane {

namespace {

constexpr const char* kProductName = "Corvane";
// `ParseVersion` rejects more parts than this. With at most nine digits per part, each part stays
// below 10^9, so `std::stol` cannot overflow.
constexpr size_t kMaxVersionParts = 8;
constexpr size_t kMaxPartDigits = 9;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
long DaysFromCivil(int y, int m, int d) {
  // Treats January and February as the last months of the previous year, so a leap day falls at
  // the end of a counted year.
  y -= m <= 2;
  // Integer division truncates toward zero, so negative years are shifted first to get the floor.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Traced for 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080; 4*146097+135080 is 719468,
  // so the result is 0.
  return era * 146097 + doe - 719468;
}

std::string DateText(const TLocalTime& t) {
  char buf[16];
  // Zero-padded, a four-digit year gives exactly eight characters, the same form `ParseDateText`
  // accepts.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
  return buf;
}

// "yyyymmdd" as days since 1970; nullopt when it is not a real date.
std::optional<long> ParseDateText(const std::string& text) {
  if (text.size() != 8) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // Every character is a digit here, so `std::stoi` cannot throw.
  const int y = std::stoi(text.substr(0, 4));
  const int m = std::stoi(text.substr(4, 2));
  const int d = std::stoi(text.substr(6, 2));
  // February allows 29 here; the next check rejects that day outside leap years.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return std::nullopt;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // "20240229" passes (2024 is divisible by 4, not by 100), "20230229" does not.
  if (m == 2 && d == 29 && !leap) return std::nullopt;
  return DaysFromCivil(y, m, d);
}

// "https://host:port/" of an address; "" when it has no "scheme://host".
std::string SiteOf(const std::string& url) {
  const size_t scheme = url.find("://");
  // A "://" at the start means there is no scheme.
  if (scheme == std::string::npos || scheme == 0) return "";
  const size_t end = url.find_first_of("/?#", scheme + 3);
  if (end == scheme + 3) return "";
  return url.substr(0, end) + "/";
}

}  // namespace

std::optional<std::vector<long>> ParseVersion(std::string_view text) {
  const std::string s = Trim(text);
  if (s.empty()) return std::nullopt;
  std::vector<long> parts;
  // Empty parts from "1..2", ".5" or "1." are rejected, as are signs, blanks and letters inside a
  // part.
  for (const std::string& part : Split(s, '.')) {
    if (part.empty() || part.size() > kMaxPartDigits) return std::nullopt;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    parts.push_back(std::stol(part));
  }
  if (parts.size() > kMaxVersionParts) return std::nullopt;
  return parts;
}

int CompareVersions(std::string_view a, std::string_view b) {
  // Text that does not parse becomes {0}, so "v1.2" compares equal to "0".
  const std::vector<long> va = ParseVersion(a).value_or(std::vector<long>{0});
  const std::vector<long> vb = ParseVersion(b).value_or(std::vector<long>{0});
  // The shorter list is padded with zeros: "1.2" against "1.2.0" compares 0 with 0 and returns 0.
  for (size_t i = 0; i < std::max(va.size(), vb.size()); ++i) {
    const long x = i < va.size() ? va[i] : 0;
    const long y = i < vb.size() ? vb[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool IsNewerVersion(std::string_view latest, std::string_view installed) {
  const auto parts = ParseVersion(latest);
  if (!parts) return false;
  bool zero = true;
  // Only a latest version that parses and has a non-zero part can be newer. "0" or "0.0" never is,
  // even over an installed text that counts as 0.
  for (long p : *parts) zero = zero && p == 0;
  return !zero && CompareVersions(latest, installed) > 0;
}

std::string ShortVersion(std::string_view version) {
  std::vector<std::string> parts = Split(Trim(version), '.');
  if (parts.size() > 2) parts.resize(2);
  return Join(parts, ".");
}

std::string InstalledVersion() { return ShortVersion(kVersion); }

TUpdateAddresses ReadUpdateAddresses(const std::string& configIniFileName) {
  TUpdateAddresses a;
  a.CheckUrl = ReadConfigIniString(configIniFileName, "Web", "UpdateCheckUrl", "");
  // With no `UpdateCheckUrl`, `CheckUrl` is "" and `SiteOf` gives "", so the two other addresses
  // also default to "".
  const std::string site = SiteOf(a.CheckUrl);
  a.DownloadUrl = ReadConfigIniString(configIniFileName, "Web", "DownloadUrl", site);
  a.NewsUrl = ReadConfigIniString(configIniFileName, "Web", "UpdateNewsUrl", site);
  return a;
}

TUpdateAddresses ReadUpdateAddresses() { return ReadUpdateAddresses(ConfigIniFileName()); }

// ---- TUpdateCheck

TUpdateCheck::TUpdateCheck(ISettingsStore& store, IClock& clock) : store_(store), clock_(clock) {}

bool TUpdateCheck::AutomaticCheckDue() {
  bool firstRun = false;
  const std::string notNotify = store_.ReadString(kProductRegistryKey, "NotNotifyUpdate");
  // An empty value marks the first run. Writing "False" ends that state, and the date handling
  // below still runs, so a first run also stores today's date.
  if (notNotify.empty()) {
    store_.WriteString(kProductRegistryKey, "NotNotifyUpdate", "False");
    firstRun = true;
  } else if (ReadFlagText(notNotify)) {
    return false;
  }
  const TLocalTime now = clock_.LocalNow();
  bool due = false;
  const auto last = ParseDateText(store_.ReadString(kProductRegistryKey, "CheckUpdateDate"));
  if (!last) {
    // A missing or invalid date is replaced by today and leaves `due` false, so the next check
    // comes a day later.
    store_.WriteString(kProductRegistryKey, "CheckUpdateDate", DateText(now));
  } else {
    // More than one day between the start of that day and now.
    const long long elapsed = (DaysFromCivil(now.year, now.month, now.day) - *last) * 86400LL +
                              now.hour * 3600LL + now.minute * 60LL + now.second;
    // Counts from midnight of the stored day. Stored 20260305 with now 2026-03-06 00:00:00 gives
    // exactly 86400, not due; at 00:01 it is 86460, due. A future date gives a negative value and
    // is never due.
    due = elapsed > 86400;
  }
  return firstRun || due;
}

void TUpdateCheck::MarkChecked() {
  // The date moves only when the caller calls this; `AutomaticCheckDue` alone writes it only when
  // it was missing or invalid.
  store_.WriteString(kProductRegistryKey, "CheckUpdateDate", DateText(clock_.LocalNow()));
}

void TUpdateCheck::SetNotNotify(bool notNotify) {
  // Writes "-1"/"0", not the "False" of a first run; all of these go through `ReadFlagText` when
  // read.
  store_.WriteString(kProductRegistryKey, "NotNotifyUpdate", notNotify ? "-1" : "0");
}

bool TUpdateCheck::NotNotify() {
  return ReadFlagText(store_.ReadString(kProductRegistryKey, "NotNotifyUpdate"));
}

std::string TUpdateCheck::QueryUrl(const std::string& checkUrl, const std::string& installed) {
  // An address that already has a query gets the parameters added with '&'.
  const char sep = checkUrl.find('?') == std::string::npos ? '?' : '&';
  return checkUrl + sep + "product=" + kProductName + "&version=" + installed;
}

TUpdateAnswer TUpdateCheck::Ask(IHttpClient& http, const std::string& checkUrl,
                                const std::string& installed) {
  TUpdateAnswer answer;
  try {
    THttpResponse r = http.Get(QueryUrl(checkUrl, installed));
    // Any status other than 200 sets `Error` and leaves `Latest` empty and `Newer` false.
    if (r.status != 200) {
      answer.Error = "The update check address answered with HTTP status " + std::to_string(r.status);
      return answer;
    }
    // Anything but a version (an error page, a long text) is ignored.
    if (ParseVersion(r.body)) {
      answer.Latest = Trim(r.body);
    } else {
      TLog::Global().Info("The update check's answer is not a version; ignored");
    }
    // With `Latest` still "", `IsNewerVersion` is false, so a body that is not a version gives
    // neither an error nor a newer version.
    answer.Newer = IsNewerVersion(answer.Latest, installed);
  } catch (const std::exception& e) {
    // Exceptions from the request or the string functions end up here, so `Ask` reports failures
    // only through `Error`.
    answer.Error = e.what();
  }
  return answer;
}

std::optional<TUpdateNotice> TUpdateCheck::NoticeFor(const TUpdateAnswer& answer, bool onDemand,
                                                     const TUpdateAddresses& addresses,
                                                     const std::string& installed) {
  TUpdateNotice n;
  n.Caption = onDemand ? "Check Update" : "Upgrade Notify";
  // A newer version is shown by the automatic and the on-demand check alike, with the download
  // address.
  if (answer.Error.empty() && answer.Newer) {
    n.Header = std::string("Updates are available for ") + kProductName + ", version " + answer.Latest;
    n.Notice = "Please download and install latest version from ";
    n.Link = addresses.DownloadUrl;
    return n;
  }
  // The automatic check stays silent when up to date, and any failure gives nullopt in both modes,
  // leaving `Error` for the caller to report.
  if (!onDemand || !answer.Error.empty()) return std::nullopt;
  n.Header = "This is the latest version (" + installed + ") of " + kProductName;
  n.Notice = "You can see update news on this page: ";
  n.Link = addresses.NewsUrl;
  return n;
}

std::string TUpdateCheck::NoAddressText(const std::string& configIniFileName) {
  return "No update check address is configured: set UpdateCheckUrl in the [Web] section of " +
         configIniFileName;
}

std::string TUpdateCheck::FailureText(const std::string& error) {
  return "Cannot check for updates: " + error;
}

}  // namespace corvane
