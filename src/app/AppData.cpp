// Per-user folders and file tests.
#include "app/AppData.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/Errors.h"
#include "app/FileDescriptor.h"
#include "app/StrUtil.h"

namespace corvane {

namespace {

// Yields the variable only when it is set and starts with "/", with trailing slashes cut, so
// "/data//" gives "/data" while "/" stays "/"; unset or relative values give "" and the caller
// falls back to its default.
std::string EnvAbsolute(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || v[0] != '/') return "";
  std::string s(v);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Adds exactly one "/" unless the path already ends in one, so "" becomes "/".
std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

std::string HomeFolder() {
  std::string home = EnvAbsolute("HOME");
  if (!home.empty()) return home;
  // Reached when $HOME is unset or relative; the password database entry for the real user id is
  // the fallback.
  if (struct passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  // The last resort when neither source names a folder.
  return "/tmp";
}

std::string DataHome() {
  std::string dir = EnvAbsolute("XDG_DATA_HOME");
  return dir.empty() ? HomeFolder() + "/.local/share" : dir;
}

std::string ConfigHome() {
  std::string dir = EnvAbsolute("XDG_CONFIG_HOME");
  return dir.empty() ? HomeFolder() + "/.config" : dir;
}

// Trailing slashes are cut first so that stat and the prefix walk see "/a/b" and not "/a/b/"; the
// error text still shows the caller's path.
void ForceFolder(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  // Create each missing level from the top down.
  for (size_t pos = 1; pos <= p.size(); ++pos) {
    // Only prefixes ending just before a "/" or at the very end are tried; starting at 1 skips the
    // empty prefix of an absolute path, so "/a/b" tries "/a" and then "/a/b".
    if (pos != p.size() && p[pos] != '/') continue;
    std::string part = p.substr(0, pos);
    // EEXIST passes here even when the existing entry is a regular file; the checks that follow
    // catch that case.
    if (::mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    // A level that cannot be made but already exists as a folder, for example under a parent
    // without write rights, is still accepted.
    if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    throw EFileError("Cannot create \"" + WithSlash(path) + "\"");
  }
  // Catches a final path that exists as something other than a folder, which mkdir reports only as
  // EEXIST.
  if (::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw EFileError("Cannot create \"" + WithSlash(path) + "\"");
  }
}

std::string GetAppDataFolder(const std::string& name) {
  std::string folder = WithSlash(DataHome() + "/" + name);
  ForceFolder(folder);
  return folder;
}

std::string ProductDataFolder() { return GetAppDataFolder("Corvane"); }

std::string GetDocumentsFolder() {
  std::string home = HomeFolder();
  std::ifstream in(ConfigHome() + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (!StartsText("XDG_DOCUMENTS_DIR=", t)) continue;
    std::string value = t.substr(std::strlen("XDG_DOCUMENTS_DIR="));
    // Quotes are removed only when they wrap the whole value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // A leading "$HOME" (5 characters) becomes the home folder, so "$HOME/Docs" gives home +
    // "/Docs".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // Relative or empty values are skipped and the search goes on through the later lines.
    if (!value.empty() && value[0] == '/') return WithSlash(value);
  }
  return home + "/Documents/";
}

std::string GetDocumentsProductFolder() {
  std::string folder = GetDocumentsFolder() + "Corvane/";
  ForceFolder(folder);
  return folder;
}

bool TestCreateFile(const std::string& path, std::string* errorText) {
  TFileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  bool ok = fd.IsOpen() && WriteAll(fd.Get(), "\r\n");
  // errno is saved before Close, which could change it.
  int err = errno;
  // A close error counts only when the open and the write both succeeded, so the first error's
  // text is the one kept.
  if (fd.IsOpen() && !fd.Close() && ok) {
    ok = false;
    err = errno;
  }
  if (!ok && errorText) *errorText = std::strerror(err);
  return ok;
}

bool TestWritableFile(const std::string& path, std::string* errorText) {
  // O_APPEND without O_CREAT or O_TRUNC opens an existing file and leaves its contents unchanged.
  if (TFileDescriptor(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)).IsOpen()) return true;
  // Any error except a missing file ends the test here; only ENOENT goes on to the creation probe.
  if (errno != ENOENT) {
    if (errorText) *errorText = std::strerror(errno);
    return false;
  }
  // O_EXCL makes the probe fail rather than touch a file that appeared since the first open.
  TFileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd.IsOpen()) {
    if (errorText) *errorText = std::strerror(errno);
    return false;
  }
  fd.Close();
  ::unlink(path.c_str());
  return true;
}

}  // namespace corvane
