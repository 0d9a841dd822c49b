// The settings store: the in-memory tree, its file form and the file store.
#include "app/Settings.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "app/AppData.h"
#include "app/Errors.h"
#include "app/FileDescriptor.h"
#include "app/Log.h"
#include "app/StrUtil.h"

namespace corvane {

namespace {

// Splits on "\" and drops empty parts. So "\a\\b\" gives {"a", "b"}, and "" gives no parts at all.
std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  for (auto& part : Split(path, '\\')) {
    if (!part.empty()) parts.push_back(std::move(part));
  }
  return parts;
}

// This is the canonical key form stored in keys_: "\a\\b\" becomes "a\b", and the root is "".
std::string NormalizePath(const std::string& path) { return Join(PathParts(path), "\\"); }

// Compares with letter case ignored first, then byte by byte as a tiebreak. So "abc" and "ABC"
// stay distinct keys but sort next to each other, which keeps the map's ordering strict.
int CompareName(const std::string& a, const std::string& b) {
  int c = CompareText(a, b);
  return c != 0 ? c : a.compare(b);
}

const char kHex[] = "0123456789ABCDEF";

// Writes each listed byte as "%" plus two upper-case hex digits. For example, "a=b" with the name
// specials gives "a%3Db". "%" is always escaped so that Unescape can reverse the result. Bytes of
// 0x80 and above pass unchanged. The c != 0 test keeps strchr from matching the terminating NUL;
// NUL is already escaped as a control byte.
std::string Escape(const std::string& s, const char* specials) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '%' || c < 0x20 || c == 0x7F || (c != 0 && std::strchr(specials, ch) != nullptr)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes %XX with either letter case. A "%" not followed by two hex digits is kept literally, so
// "%4" and "%zz" come back unchanged.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = HexDigit(s[i + 1]);
      int lo = HexDigit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// In a header, "\" separates parts, so it must be escaped inside a part. In a name, "=" ends the
// name, and a leading "[" or ";" would read as a header or a comment.
const char kPathSpecials[] = "]\\";
const char kNameSpecials[] = "=[;";

}  // namespace

// ---- TSettingsData

bool TSettingsData::TPathLess::operator()(const std::string& a, const std::string& b) const {
  // Part by part, so a key sorts directly before its own subkeys.
  std::vector<std::string> x = PathParts(a);
  std::vector<std::string> y = PathParts(b);
  // Compares part by part, with case-first ordering. So "a\b" sorts before "a-x", because "a" <
  // "a-x". Plain string order would put "a-x" first, since "-" is below "\".
  for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
    int c = CompareName(x[i], y[i]);
    if (c != 0) return c < 0;
  }
  // With equal leading parts, the shorter path sorts first, so a parent comes before its children.
  // Paths with the same parts are equivalent.
  return x.size() < y.size();
}

// Inserts each missing ancestor along the path. For "a\b\c" that is "a", "a\b" and "a\b\c", so
// every stored key has its parents. modified_ is set only when something was actually inserted.
// The root "" is created only when the path itself is empty.
TSettingsData::TKey& TSettingsData::Key(const std::string& normalizedPath) {
  auto it = keys_.find(normalizedPath);
  if (it != keys_.end()) return it->second;
  std::vector<std::string> parts = PathParts(normalizedPath);
  std::string path;
  for (const auto& part : parts) {
    path = path.empty() ? part : path + "\\" + part;
    if (keys_.emplace(path, TKey{}).second) modified_ = true;
  }
  if (parts.empty() && keys_.emplace("", TKey{}).second) modified_ = true;
  // Looks the key up again because the loop may have inserted it. Map references stay valid across
  // later inserts.
  return keys_.find(normalizedPath)->second;
}

const TSettingsData::TKey* TSettingsData::FindKey(const std::string& key) const {
  auto it = keys_.find(NormalizePath(key));
  return it == keys_.end() ? nullptr : &it->second;
}

bool TSettingsData::KeyExists(const std::string& key) const { return FindKey(key) != nullptr; }

void TSettingsData::CreateKey(const std::string& key) { Key(NormalizePath(key)); }

// The root is never deleted. Matching requires the full path or the path followed by "\". So
// deleting "a\b" removes "a\b\c" but not "a\bc".
void TSettingsData::DeleteKey(const std::string& key) {
  std::string path = NormalizePath(key);
  if (path.empty()) return;
  std::string prefix = path + "\\";
  for (auto it = keys_.begin(); it != keys_.end();) {
    if (it->first == path || it->first.compare(0, prefix.size(), prefix) == 0) {
      it = keys_.erase(it);
      modified_ = true;
    } else {
      ++it;
    }
  }
}

// Keeps only direct children: paths that are longer than the prefix, start with it, and contain no
// further "\". With an empty key, the prefix is "" and top-level keys are listed, while the root
// entry itself is skipped. Names follow the map order.
std::vector<std::string> TSettingsData::SubKeys(const std::string& key) const {
  std::string path = NormalizePath(key);
  std::string prefix = path.empty() ? "" : path + "\\";
  std::vector<std::string> names;
  for (const auto& entry : keys_) {
    const std::string& p = entry.first;
    if (p.empty() || p.size() <= prefix.size() || p.compare(0, prefix.size(), prefix) != 0) continue;
    if (p.find('\\', prefix.size()) != std::string::npos) continue;
    names.push_back(p.substr(prefix.size()));
  }
  return names;
}

std::vector<std::string> TSettingsData::ValueNames(const std::string& key) const {
  std::vector<std::string> names;
  if (const TKey* k = FindKey(key)) {
    for (const auto& v : k->values) names.push_back(v.name);
  }
  return names;
}

// Value names compare with letter case ignored, and the first match is returned.
const TSettingValue* TSettingsData::FindValue(const std::string& key,
                                              const std::string& name) const {
  const TKey* k = FindKey(key);
  if (k == nullptr) return nullptr;
  for (const auto& v : k->values) {
    if (SameText(v.name, name)) return &v;
  }
  return nullptr;
}

bool TSettingsData::ValueExists(const std::string& key, const std::string& name) const {
  return FindValue(key, name) != nullptr;
}

// Creates the key and then an empty string value when either is missing. Both creations mark the
// tree as modified.
TSettingValue& TSettingsData::Value(const std::string& key, const std::string& name) {
  TKey& k = Key(NormalizePath(key));
  for (auto& v : k.values) {
    if (SameText(v.name, name)) return v;
  }
  k.values.push_back(TSettingValue{name, TSettingKind::String, "", 0});
  modified_ = true;
  return k.values.back();
}

std::optional<std::string> TSettingsData::GetString(const std::string& key,
                                                    const std::string& name) const {
  const TSettingValue* v = FindValue(key, name);
  if (v == nullptr) return std::nullopt;
  // A DWORD is returned as its decimal text, so 640 reads as "640".
  return v->kind == TSettingKind::DWord ? std::to_string(v->number) : v->text;
}

std::string TSettingsData::ReadString(const std::string& key, const std::string& name) {
  if (auto s = GetString(key, name)) return *s;
  // Reading a missing value creates it. A file store then writes it out, because the tree is
  // marked modified.
  Value(key, name);
  return "";
}

void TSettingsData::WriteString(const std::string& key, const std::string& name,
                                const std::string& value) {
  TSettingValue& v = Value(key, name);
  // Writing an identical value changes nothing and leaves modified_ alone, so a file store does
  // not rewrite the file.
  if (v.kind == TSettingKind::String && v.text == value) return;
  v.kind = TSettingKind::String;
  v.text = value;
  v.number = 0;
  modified_ = true;
}

std::optional<uint32_t> TSettingsData::ReadDWord(const std::string& key,
                                                 const std::string& name) const {
  const TSettingValue* v = FindValue(key, name);
  if (v == nullptr) return std::nullopt;
  if (v->kind == TSettingKind::DWord) return v->number;
  long long n = 0;
  // A string reads as a DWORD only when it holds a whole number in 0..4294967295. "-1" or
  // "4294967296" gives nullopt.
  if (TryStrToInt64(v->text, &n) && n >= 0 && n <= 0xFFFFFFFFll) return static_cast<uint32_t>(n);
  return std::nullopt;
}

void TSettingsData::WriteDWord(const std::string& key, const std::string& name, uint32_t value) {
  TSettingValue& v = Value(key, name);
  if (v.kind == TSettingKind::DWord && v.number == value) return;
  v.kind = TSettingKind::DWord;
  v.text.clear();
  v.number = value;
  modified_ = true;
}

void TSettingsData::DeleteValue(const std::string& key, const std::string& name) {
  auto it = keys_.find(NormalizePath(key));
  if (it == keys_.end()) return;
  auto& values = it->second.values;
  auto pos = std::find_if(values.begin(), values.end(),
                          [&](const TSettingValue& v) { return SameText(v.name, name); });
  if (pos == values.end()) return;
  values.erase(pos);
  modified_ = true;
}

// Writes a comment line, then every key in map order, each with its own header. The root, when
// present, is written as "[]". String text escapes only the base set, since it runs to the end of
// the line.
std::string TSettingsData::Serialize() const {
  std::string out =
      "; Per-user settings. Edit only while the program is not running.\n";
  for (const auto& entry : keys_) {
    std::vector<std::string> parts = PathParts(entry.first);
    for (auto& part : parts) part = Escape(part, kPathSpecials);
    out += "[" + Join(parts, "\\") + "]\n";
    for (const auto& v : entry.second.values) {
      out += Escape(v.name, kNameSpecials);
      if (v.kind == TSettingKind::DWord) {
        out += "=d:" + std::to_string(v.number) + "\n";
      } else {
        out += "=s:" + Escape(v.text, "") + "\n";
      }
    }
  }
  return out;
}

// Rebuilds the tree from scratch. Lines split on "\n", and a trailing "\r" is dropped.
void TSettingsData::Parse(const std::string& text) {
  keys_.clear();
  TKey* current = nullptr;
  for (const auto& raw : Split(text, '\n')) {
    std::string_view line(raw);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // A malformed header turns off current, so the values after it are skipped until the next
      // valid header.
      if (line.back() != ']') {
        current = nullptr;
        continue;
      }
      std::vector<std::string> parts;
      for (const auto& part : Split(line.substr(1, line.size() - 2), '\\')) {
        if (!part.empty()) parts.push_back(Unescape(part));
      }
      // A part cannot hold "\"; one that does after unescaping is dropped.
      bool bad = std::any_of(parts.begin(), parts.end(),
                             [](const std::string& p) { return p.find('\\') != std::string::npos; });
      // Key creates any missing parents and sets modified_, which is cleared at the end.
      current = bad ? nullptr : &Key(Join(parts, "\\"));
      continue;
    }
    size_t eq = line.find('=');
    // A value line needs "=", a type letter and ":". For "Width=d:640", eq is 5, the type is 'd'
    // and the data is "640". "x=s:" is accepted, with empty text.
    if (current == nullptr || eq == std::string_view::npos || line.size() < eq + 3 ||
        line[eq + 2] != ':') {
      continue;
    }
    TSettingValue v;
    v.name = Unescape(line.substr(0, eq));
    char type = line[eq + 1];
    std::string_view data = line.substr(eq + 3);
    if (type == 's') {
      v.text = Unescape(data);
    } else if (type == 'd') {
      long long n = 0;
      // A number outside the DWORD range skips the line rather than being truncated.
      if (!TryStrToInt64(data, &n) || n < 0 || n > 0xFFFFFFFFll) continue;
      v.kind = TSettingKind::DWord;
      v.number = static_cast<uint32_t>(n);
    } else {
      continue;
    }
    auto same = std::find_if(current->values.begin(), current->values.end(),
                             [&](const TSettingValue& x) { return SameText(x.name, v.name); });
    // Among names that differ only in letter case, the first one in the file is kept.
    if (same == current->values.end()) current->values.push_back(std::move(v));
  }
  // A freshly parsed tree counts as unchanged, even though Key marked it during the parse.
  modified_ = false;
}

// ---- ISettingsStore

std::string ISettingsStore::ReadString(const std::string& key, const std::string& name) {
  std::string result;
  // Each convenience method runs as its own Update call, so it is one transaction. Its result is
  // captured by reference.
  Update([&](TSettingsData& d) { result = d.ReadString(key, name); });
  return result;
}

std::optional<std::string> ISettingsStore::GetString(const std::string& key,
                                                     const std::string& name) {
  std::optional<std::string> result;
  Update([&](TSettingsData& d) { result = d.GetString(key, name); });
  return result;
}

void ISettingsStore::WriteString(const std::string& key, const std::string& name,
                                 const std::string& value) {
  Update([&](TSettingsData& d) { d.WriteString(key, name, value); });
}

std::optional<uint32_t> ISettingsStore::ReadDWord(const std::string& key, const std::string& name) {
  std::optional<uint32_t> result;
  Update([&](TSettingsData& d) { result = d.ReadDWord(key, name); });
  return result;
}

void ISettingsStore::WriteDWord(const std::string& key, const std::string& name, uint32_t value) {
  Update([&](TSettingsData& d) { d.WriteDWord(key, name, value); });
}

bool ISettingsStore::KeyExists(const std::string& key) {
  bool result = false;
  Update([&](TSettingsData& d) { result = d.KeyExists(key); });
  return result;
}

bool ISettingsStore::ValueExists(const std::string& key, const std::string& name) {
  bool result = false;
  Update([&](TSettingsData& d) { result = d.ValueExists(key, name); });
  return result;
}

void ISettingsStore::CreateKey(const std::string& key) {
  Update([&](TSettingsData& d) { d.CreateKey(key); });
}

void ISettingsStore::DeleteKey(const std::string& key) {
  Update([&](TSettingsData& d) { d.DeleteKey(key); });
}

void ISettingsStore::DeleteValue(const std::string& key, const std::string& name) {
  Update([&](TSettingsData& d) { d.DeleteValue(key, name); });
}

std::vector<std::string> ISettingsStore::SubKeys(const std::string& key) {
  std::vector<std::string> result;
  Update([&](TSettingsData& d) { result = d.SubKeys(key); });
  return result;
}

std::vector<std::string> ISettingsStore::ValueNames(const std::string& key) {
  std::vector<std::string> result;
  Update([&](TSettingsData& d) { result = d.ValueNames(key); });
  return result;
}

// ---- TMemorySettingsStore

void TMemorySettingsStore::Update(const std::function<void(TSettingsData&)>& fn) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Clearing the flag after each call makes every Update start unmodified, since there is nothing
  // to save.
  fn(data_);
  data_.ClearModified();
}

// ---- TFileSettingsStore

namespace {

// Reads errno when called. So it must be called right after the failing system call, before
// anything else can change errno.
std::string ErrorText(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}

// The file's text; "" when it does not exist. Throws EFileError otherwise.
std::string ReadSettingsFile(const std::string& path) {
  TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    // A missing file counts as empty, so the first run starts with an empty tree.
    if (errno == ENOENT) return "";
    throw EFileError(ErrorText("Cannot read settings file", path));
  }
  std::string text;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd.Get(), buf, sizeof buf);
    // A read interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EFileError(ErrorText("Cannot read settings file", path));
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

// The settings hold logon details, so the file is its owner's alone.
void ReplaceSettingsFile(const std::string& path, const std::string& text) {
  SaveFileAtomically(path, text, 0600, "Cannot write settings file");
}

// "dir/f" gives "dir", "/f" gives "/", and "f" gives ".".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

TFileSettingsStore::TFileSettingsStore(std::string fileName) : fileName_(std::move(fileName)) {}

// The mutex serialises threads in this process, and the flock serialises processes. The lock sits
// on a separate file because the settings file is replaced by rename, and a lock held on it would
// stay with the old inode.
void TFileSettingsStore::Update(const std::function<void(TSettingsData&)>& fn) {
  std::lock_guard<std::mutex> lock(mutex_);
  TSettingsData data;
  bool canWrite = false;
  TFileDescriptor lockFd;
  try {
    ForceFolder(FolderOf(fileName_));
    std::string lockName = fileName_ + ".lock";
    lockFd.Reset(::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lockFd.Get() < 0) throw EFileError(ErrorText("Cannot open settings lock", lockName));
    while (::flock(lockFd.Get(), LOCK_EX) != 0) {
      if (errno != EINTR) throw EFileError(ErrorText("Cannot lock settings file", lockName));
    }
    data.Parse(ReadSettingsFile(fileName_));
    canWrite = true;
  } catch (const ECorvaneError& e) {
    TLog::Global().Error(e.what());
  }
  fn(data);
  if (!canWrite || !data.Modified()) return;
  try {
    ReplaceSettingsFile(fileName_, data.Serialize());
  } catch (const ECorvaneError& e) {
    TLog::Global().Error(e.what());
  }
  // The lock is released when lockFd closes.
}

std::string DefaultSettingsFileName() { return ConfigHome() + "/Brenlow/settings.ini"; }

namespace {

std::atomic<ISettingsStore*>& CurrentStore() {
  // nullptr means no replacement has been set.
  static std::atomic<ISettingsStore*> store{nullptr};
  return store;
}

}  // namespace

ISettingsStore& SettingsStore() {
  if (ISettingsStore* store = CurrentStore().load()) return *store;
  // Built on first use, and only if no replacement is set by then.
  static TFileSettingsStore defaultStore(DefaultSettingsFileName());
  return defaultStore;
}

// Returns the previous pointer so that a scoped replacement can restore it.
ISettingsStore* SetSettingsStore(ISettingsStore* store) { return CurrentStore().exchange(store); }

std::string ReadRegString(const std::string& key, const std::string& name) {
  // Goes through ReadString, so a missing value is created and saved.
  return SettingsStore().ReadString(key, name);
}

void WriteRegString(const std::string& key, const std::string& name, const std::string& value) {
  SettingsStore().WriteString(key, name, value);
}

}  // namespace corvane
