// The update check: asks the version-check address (config.ini [Web]
// UpdateCheckUrl) for the latest version and decides what the notify dialog
// says. The automatic check at start-up runs at most once a day and not at all
// once the user has switched it off (settings values NotNotifyUpdate and
// CheckUpdateDate under the program's key); the Help menu's check runs on
// demand. Versions compare as numbers, part by part.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Platform.h"

namespace corvane {

class ISettingsStore;

// "1.2.3" as {1, 2, 3}; nullopt for anything that is not numbers of at most
// nine digits joined by single points (at most eight of them), blanks around
// allowed.
std::optional<std::vector<long>> ParseVersion(std::string_view text);
// <0, 0 or >0 as a is older than, the same as or newer than b; missing parts
// count as 0 ("1.2" is "1.2.0"). Text that is not a version counts as "0".
int CompareVersions(std::string_view a, std::string_view b);
// True when latest is a version other than 0 and newer than installed.
bool IsNewerVersion(std::string_view latest, std::string_view installed);
// The first two numbers of a version text, "3.4" from "3.4.0.12".
std::string ShortVersion(std::string_view version);
// ShortVersion of the program's own version.
std::string InstalledVersion();

// The addresses, from config.ini [Web]. DownloadUrl and UpdateNewsUrl default
// to the site of UpdateCheckUrl ("https://host/").
struct TUpdateAddresses {
  std::string CheckUrl;
  std::string DownloadUrl;
  std::string NewsUrl;
};
TUpdateAddresses ReadUpdateAddresses(const std::string& configIniFileName);
TUpdateAddresses ReadUpdateAddresses();

// What the version-check address said.
struct TUpdateAnswer {
  // Empty when the address answered with status 200; else why not.
  std::string Error;
  // The latest version, "" when the answer was not a version.
  std::string Latest;
  bool Newer = false;
};

// The texts of the notify dialog.
struct TUpdateNotice {
  std::string Caption;
  std::string Header;
  std::string Notice;
  std::string Link;
};

class TUpdateCheck {
 public:
  TUpdateCheck(ISettingsStore& store, IClock& clock);

  // At the start of the interactive run: whether the automatic check asks
  // now. The first run ever writes NotNotifyUpdate "False" and asks; a run
  // with the reminder switched off never asks; otherwise it asks when the last
  // check was more than a day ago. An empty or unreadable CheckUpdateDate
  // becomes today and no check is due.
  bool AutomaticCheckDue();
  // Records today as the day of the last check.
  void MarkChecked();
  // "Do not remind me again": "-1" ticked, "0" unticked.
  void SetNotNotify(bool notNotify);
  bool NotNotify();

  // The check address with the product and the installed version in its query.
  static std::string QueryUrl(const std::string& checkUrl, const std::string& installed);
  // Asks the address (blocks; run it off the user interface thread). Never
  // throws: failures are in the answer's Error.
  static TUpdateAnswer Ask(IHttpClient& http, const std::string& checkUrl, const std::string& installed);
  // The dialog's texts: for a newer version, and for the on-demand check also
  // when the installed version is the latest. nullopt when there is nothing
  // to show.
  static std::optional<TUpdateNotice> NoticeFor(const TUpdateAnswer& answer, bool onDemand,
                                                const TUpdateAddresses& addresses,
                                                const std::string& installed);
  // The on-demand check's message without an address, and after a failure.
  static std::string NoAddressText(const std::string& configIniFileName);
  static std::string FailureText(const std::string& error);

 private:
  ISettingsStore& store_;
  IClock& clock_;
};

}  // namespace corvane
