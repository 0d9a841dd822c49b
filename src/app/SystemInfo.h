// The environment text of error reports: operating system, language and
// decimal separator. The pieces are split out so they can be checked on fixed
// input.
#pragma once

#include <string>

namespace corvane {

struct TOsInfo {
  std::string name;  // os-release PRETTY_NAME, else NAME, else "Linux"
  int major = 0;     // kernel release numbers: 6.1.0-18-amd64 gives 6, 1, 0
  int minor = 0;
  int build = 0;
  bool is64Bit = false;
};

// From the text of /etc/os-release and the kernel's release and machine names.
TOsInfo ParseOsInfo(const std::string& osRelease, const std::string& kernelRelease,
                    const std::string& machine);
// This system's.
TOsInfo CurrentOsInfo();
// "<name> (Version <major>.<minor>, Build <build>, 64-bit Edition)" (or
// "32-bit Edition").
std::string FormatOsLine(const TOsInfo& info);

// The locale that names the user's language: LC_ALL, LC_MESSAGES or LANG, the
// first that is set and not empty; "C" otherwise.
std::string DefaultLocaleName();
// "de_AT.UTF-8" -> "German (Austria)", "fi" -> "Finnish", "C" -> "C"; a code
// without a known name is shown as is.
std::string LanguageDisplayName(const std::string& localeName);
// The decimal separator of the user's number format settings ("." or ",").
std::string LocaleDecimalSeparator();

// The lines, joined by CR LF: the OS line, "System Language: " + name,
// "System Decimal Separator: " + separator.
std::string GetSystemInfoText();

}  // namespace corvane
