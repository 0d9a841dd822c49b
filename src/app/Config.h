// Start-up settings: DefaultFieldType, CommitSeconds and ReadBuffer from
// config.ini in the product data folder, ShowLaunch from the settings store.
// They are read once by the start-up steps and then read everywhere through
// AppConfig().
#pragma once

#include <string>

namespace corvane {

class ISettingsStore;

// The settings store key of the program's own values.
inline constexpr const char* kProductRegistryKey = "Software\\Brenlow\\Corvane";

// Seconds a database writer lets pass between two commits when none is set.
inline constexpr double kDefaultCommitSeconds = 1.0;

// Rows the readers fetch per round trip when config.ini does not say
// otherwise ([DBRead] ReadBuffer). Larger batches mean fewer round trips,
// which is what a copy waits on; bench/run's array-size figures chose it.
inline constexpr int kDefaultReadBuffer = 500;

struct TAppConfig {
  // [DBImport] DefaultFieldType: the type given to string source columns and
  // to created columns without a type; empty for none.
  std::string DefaultFieldType;
  // [DBImport] CommitSeconds: a database writer commits at a whole number of
  // its commit interval, and only once this many seconds have passed since
  // its last commit; 0 commits at every interval.
  double CommitSeconds = kDefaultCommitSeconds;
  // Rows fetched per round trip by the readers.
  int ReadBuffer = kDefaultReadBuffer;
  // Whether the main window shows its start dialog.
  bool ShowLaunch = true;
};

// The process-wide settings.
TAppConfig& AppConfig();

// ProductDataFolder() + "config.ini" (creates the folder when missing; throws
// EFileError "Cannot create ..." when that fails).
std::string ConfigIniFileName();

// DefaultFieldType, CommitSeconds and ReadBuffer from the given config.ini,
// when it exists: ReadBuffer is [DBRead] ReadBuffer (default
// kDefaultReadBuffer) and, when that is the default, [Unload] ReadBuffer
// (default kDefaultReadBuffer); CommitSeconds is a decimal number of seconds,
// not below 0 (any other text gives the default). A missing file leaves the
// defaults. A file that cannot be read is logged on "Global" and leaves the
// defaults too.
void LoadConfigIni(TAppConfig& config, const std::string& configIniFileName);

// ShowLaunch: the inverse of the flag text of "NotShowLaunch" under
// kProductRegistryKey (read with its create-when-missing rule); empty or not a
// flag counts as false, so ShowLaunch is then true.
void LoadShowLaunch(TAppConfig& config, ISettingsStore& store);

// Both, from ConfigIniFileName() and the current settings store.
void LoadAppConfig(TAppConfig& config);

// One value of config.ini (values trimmed); `defaultValue` when the file or
// the key is missing or the file cannot be read.
std::string ReadConfigIniString(const std::string& configIniFileName, const std::string& section,
                                const std::string& key, const std::string& defaultValue = "");
// The same for the config.ini in the product data folder.
std::string ReadConfigIniString(const std::string& section, const std::string& key,
                                const std::string& defaultValue = "");

}  // namespace corvane
