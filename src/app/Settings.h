// The per-user settings store: a tree of keys holding named string and DWORD
// values, addressed by key paths such as "Software\Brenlow\Corvane" (parts
// separated by "\"). It keeps what the program remembers between runs: logons,
// recent-file lists, the start dialog switch, the update check.
//
// Subkey names compare exactly (they may be file paths, and "/" in them is
// plain data); value names compare without regard to ASCII letter case.
// Subkeys list in a fixed order (letter case ignored first, then exact);
// values in the order they were created.
//
// TFileSettingsStore keeps the tree in one text file, by default
// $XDG_CONFIG_HOME/Brenlow/settings.ini (~/.config when unset), mode 0600:
//
//   ; comment
//   [Software\Brenlow\Corvane]
//   NotShowLaunch=s:
//   Width=d:640
//
// One "[path]" line per key (every key is listed, also keys without values),
// followed by its values as name=s:text (string) or name=d:number (DWORD).
// In paths, names and texts the bytes "%", control characters and DEL, and in
// paths also "]", in names also "=", "[" and ";", are written as %XX (two
// upper-case hex digits). Every change is a read-modify-write of the whole
// file under an exclusive flock on "settings.ini.lock" beside it, and the new
// file replaces the old one by rename, so concurrent programs never lose each
// other's values and a crash never leaves half a file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/Platform.h"

namespace corvane {

enum class TSettingKind { String, DWord };

struct TSettingValue {
  std::string name;
  TSettingKind kind = TSettingKind::String;
  std::string text;     // String
  uint32_t number = 0;  // DWord
};

// The tree itself, in memory. Empty path parts are ignored ("a\\b\" is "a\b").
class TSettingsData {
 public:
  bool KeyExists(const std::string& key) const;
  // Creates the key and any missing parents.
  void CreateKey(const std::string& key);
  // Removes the key with all its subkeys and values.
  void DeleteKey(const std::string& key);
  std::vector<std::string> SubKeys(const std::string& key) const;
  std::vector<std::string> ValueNames(const std::string& key) const;

  bool ValueExists(const std::string& key, const std::string& name) const;
  const TSettingValue* FindValue(const std::string& key, const std::string& name) const;
  // A string value; a DWORD reads as its decimal text. A missing value (and
  // its key) is created with empty text, and "" returned.
  std::string ReadString(const std::string& key, const std::string& name);
  // The same without creating anything; nullopt when missing.
  std::optional<std::string> GetString(const std::string& key, const std::string& name) const;
  void WriteString(const std::string& key, const std::string& name, const std::string& value);
  // A DWORD value; a string holding a number 0..4294967295 reads as it.
  // nullopt when missing or not a number.
  std::optional<uint32_t> ReadDWord(const std::string& key, const std::string& name) const;
  void WriteDWord(const std::string& key, const std::string& name, uint32_t value);
  void DeleteValue(const std::string& key, const std::string& name);

  // The file form described above, and back. Lines that do not parse are
  // skipped.
  std::string Serialize() const;
  void Parse(const std::string& text);

  bool Modified() const { return modified_; }
  void ClearModified() { modified_ = false; }

 private:
  struct TPathLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  struct TKey {
    std::vector<TSettingValue> values;
  };
  TKey& Key(const std::string& normalizedPath);
  const TKey* FindKey(const std::string& key) const;
  TSettingValue& Value(const std::string& key, const std::string& name);

  std::map<std::string, TKey, TPathLess> keys_;
  bool modified_ = false;
};

// The store interface. Every operation is one transaction; Update runs several
// as one.
class ISettingsStore {
 public:
  virtual ~ISettingsStore() = default;
  // Runs fn on the current tree; changes it makes are kept when it returns.
  virtual void Update(const std::function<void(TSettingsData&)>& fn) = 0;

  std::string ReadString(const std::string& key, const std::string& name);
  std::optional<std::string> GetString(const std::string& key, const std::string& name);
  void WriteString(const std::string& key, const std::string& name, const std::string& value);
  std::optional<uint32_t> ReadDWord(const std::string& key, const std::string& name);
  void WriteDWord(const std::string& key, const std::string& name, uint32_t value);
  bool KeyExists(const std::string& key);
  bool ValueExists(const std::string& key, const std::string& name);
  void CreateKey(const std::string& key);
  void DeleteKey(const std::string& key);
  void DeleteValue(const std::string& key, const std::string& name);
  std::vector<std::string> SubKeys(const std::string& key);
  std::vector<std::string> ValueNames(const std::string& key);
};

// In memory only; for tests.
class TMemorySettingsStore : public ISettingsStore {
 public:
  void Update(const std::function<void(TSettingsData&)>& fn) override;
  TSettingsData& Data() { return data_; }

 private:
  std::mutex mutex_;
  TSettingsData data_;
};

// One file, shared safely by concurrent processes. When the file or its
// folder cannot be read or written, the error is logged on "Global" at error
// level, reads see what could be read (else nothing) and changes are dropped.
class TFileSettingsStore : public ISettingsStore {
 public:
  explicit TFileSettingsStore(std::string fileName);
  const std::string& FileName() const { return fileName_; }
  void Update(const std::function<void(TSettingsData&)>& fn) override;

 private:
  std::string fileName_;
  std::mutex mutex_;
};

// ConfigHome() + "/Brenlow/settings.ini".
std::string DefaultSettingsFileName();

// The current store: a TFileSettingsStore on DefaultSettingsFileName() unless
// replaced. The setter takes a pointer the caller keeps alive (nullptr
// restores the default) and returns the previous replacement.
ISettingsStore& SettingsStore();
ISettingsStore* SetSettingsStore(ISettingsStore* store);
using TScopedSettingsStore = TScopedService<ISettingsStore, SetSettingsStore>;

// String values of the current store. Reading a value that does not exist
// creates it with empty text and returns "".
std::string ReadRegString(const std::string& key, const std::string& name);
void WriteRegString(const std::string& key, const std::string& name, const std::string& value);

}  // namespace corvane
