// Start-up settings from config.ini and the settings store.
#include "app/Config.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>

#include "app/AppData.h"
#include "app/Errors.h"
#include "app/IniFile.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "app/StrUtil.h"

namespace corvane {

namespace {

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A number of seconds written with "." as the decimal point, whatever the
// locale; `defaultValue` for any other text and for a negative number.
double SecondsOrDefault(const std::string& text, double defaultValue) {
  const std::string t = Trim(text);
  double value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value) || value < 0) {
    return defaultValue;
  }
  return value;
}

}  // namespace

TAppConfig& AppConfig() {
  static TAppConfig config;
  return config;
}

std::string ConfigIniFileName() { return ProductDataFolder() + "config.ini"; }

void LoadConfigIni(TAppConfig& config, const std::string& configIniFileName) {
  config.DefaultFieldType.clear();
  config.CommitSeconds = kDefaultCommitSeconds;
  config.ReadBuffer = kDefaultReadBuffer;
  if (!FileExists(configIniFileName)) return;
  try {
    TIniFile ini(configIniFileName);
    config.DefaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
    config.CommitSeconds = SecondsOrDefault(ini.ReadString("DBImport", "CommitSeconds", ""), kDefaultCommitSeconds);
    config.ReadBuffer = ini.ReadInteger("DBRead", "ReadBuffer", kDefaultReadBuffer);
    if (config.ReadBuffer == kDefaultReadBuffer) {
      config.ReadBuffer = ini.ReadInteger("Unload", "ReadBuffer", kDefaultReadBuffer);
    }
  } catch (const ECorvaneError& e) {
    TLog::Global().Error(e.what());
  }
}

void LoadShowLaunch(TAppConfig& config, ISettingsStore& store) {
  config.ShowLaunch = !ReadFlagText(store.ReadString(kProductRegistryKey, "NotShowLaunch"));
}

void LoadAppConfig(TAppConfig& config) {
  LoadConfigIni(config, ConfigIniFileName());
  LoadShowLaunch(config, SettingsStore());
}

std::string ReadConfigIniString(const std::string& configIniFileName, const std::string& section,
                                const std::string& key, const std::string& defaultValue) {
  if (!FileExists(configIniFileName)) return defaultValue;
  try {
    return TIniFile(configIniFileName).ReadString(section, key, defaultValue);
  } catch (const ECorvaneError& e) {
    TLog::Global().Error(e.what());
    return defaultValue;
  }
}

std::string ReadConfigIniString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) {
  return ReadConfigIniString(ConfigIniFileName(), section, key, defaultValue);
}

}  // namespace corvane
