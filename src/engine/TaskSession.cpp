/*
 * Implements the file side shared by session kinds. SaveToFile first copies the current file to
 * FileName + ".bak". RewriteSessionFile then copies the old text into a hidden work file in the
 * same folder, lets the kind's SaveModels change it, and passes the result to SaveFileAtomically,
 * with mode 0600 when SessionTextHoldsPassword finds a logon password. The recent list is keyed
 * per kind by the file setting, and IsChanged compares the session with a fresh copy of the same
 * kind loaded from its file.
 */
#include "engine/TaskSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/Config.h"
#include "app/Errors.h"
#include "app/FileDescriptor.h"
#include "app/IniFile.h"
#include "app/Log.h"

namespace corvane {

namespace {

// The whole file, or nullopt when it does not exist. Throws EFileError when
// it exists but cannot be read.
std::optional<std::string> ReadExisting(const std::string& fileName) {
  std::error_code ec;
  // If the check itself fails, for example on a path through a plain file, exists returns false,
  // so the file counts as absent and no error is thrown.
  if (!std::filesystem::exists(fileName, ec)) return std::nullopt;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EFileError("Cannot read file \"" + fileName + "\": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReadWhole(const std::string& fileName) {
  auto text = ReadExisting(fileName);
  // Used only on the work file just written, so its absence means it vanished while it was being
  // written.
  if (!text) throw EFileError("Cannot read file \"" + fileName + "\": it has gone");
  return *text;
}

// A new, empty file with an unpredictable name in `folder`, readable by
// its owner only.
std::string NewPrivateFile(const std::string& folder, const std::string& base, const std::string& target) {
  // The leading dot hides the work file; the tests check that none is left beside the session
  // file.
  std::string pattern = folder + "/." + base + ".XXXXXX";
  TFileDescriptor fd(::mkstemp(pattern.data()));
  if (!fd.IsOpen()) throw EFileError("Cannot write file \"" + target + "\": " + std::strerror(errno));
  // The descriptor is not passed on; only the name that mkstemp filled into the pattern is
  // returned, and the empty file stays on disk.
  return pattern;
}

}  // namespace

// True when either section has a non-empty Password value; the tests count a scrambled "0F1E2D" as
// well as a plain one.
bool SessionTextHoldsPassword(const std::string& text) {
  TIniFile ini = TIniFile::FromText(text);
  for (const char* section : {"SourceDB", "TargetDB"}) {
    if (!ini.ReadString(section, "Password").empty()) return true;
  }
  return false;
}

void RewriteSessionFile(const std::string& fileName, const std::function<void(const std::string&)>& write) {
  std::filesystem::path path(fileName);
  std::string folder = path.parent_path().string();
  // A bare name such as "emp.uld" has an empty parent, so the work file goes into the current
  // folder.
  if (folder.empty()) folder = ".";
  const std::optional<std::string> old = ReadExisting(fileName);
  const std::string work = NewPrivateFile(folder, path.filename().string(), fileName);
  // Unlinks the work file on every exit from this function, including when write or a save throws.
  struct TRemove {
    const std::string& name;
    ~TRemove() { ::unlink(name.c_str()); }
  } removeWork{work};
  // Starting from the old text keeps the sections and keys that SaveModels does not write.
  if (old) SaveFileAtomically(work, *old, 0600, "Cannot write file");
  write(work);
  // Read back from disk so that the password check sees what write actually stored.
  const std::string text = ReadWhole(work);
  std::optional<mode_t> mode;
  // nullopt leaves the mode to SaveFileAtomically; the tests expect an existing file to keep its
  // bits and a new one to get 0666 less the umask.
  if (SessionTextHoldsPassword(text)) mode = 0600;
  SaveFileAtomically(fileName, text, mode, "Cannot write file");
}

TTaskSession::TTaskSession() = default;
TTaskSession::~TTaskSession() = default;

void TTaskSession::ApplyFileSetting(const TSessionFileSetting& setting) { setting_ = setting; }

TMruList TTaskSession::RecentList() const {
  return TMruList(std::string(kProductRegistryKey) + "\\" + setting_.RegistrySubKey);
}

void TTaskSession::SaveToFile(const std::string& fileName) {
  // Set before anything can throw, so a failed save still leaves this name.
  fileName_ = fileName;
  // One backup generation; a backup that cannot be made does not stop the save.
  try {
    if (auto old = ReadExisting(fileName)) {
      struct stat st {};
      std::optional<mode_t> mode;
      // The backup takes the old file's permission bits, unless the old text holds a password.
      if (::stat(fileName.c_str(), &st) == 0) mode = st.st_mode & 07777;
      if (SessionTextHoldsPassword(*old)) mode = 0600;
      SaveFileAtomically(fileName + ".bak", *old, mode, "Cannot write file");
    }
  } catch (const std::exception& e) {
    // Only logged at debug level; the save goes on without a backup.
    TLog::Global().Debug(std::string("No backup of the session file: ") + e.what());
  }
  // Listed before the write, so a file whose save fails still shows in the recent list.
  AddToRecentList(fileName);
  RewriteSessionFile(fileName, [this](const std::string& work) { SaveModels(work); });
}

void TTaskSession::LoadFromFile(const std::string& fileName) {
  fileName_ = fileName;
  AddToRecentList(fileName);
}

void TTaskSession::AddToRecentList(const std::string& fileName) {
  // A session without a kind's file setting has no list.
  if (!setting_.RegistrySubKey.empty()) RecentList().AddFile(fileName);
}

bool TTaskSession::IsChanged() const {
  // The fresh copy is loaded through the virtual LoadFromFile of the kind that NewEmpty builds;
  // nothing here catches an error from reading the file.
  if (fileName_.empty()) return true;
  std::shared_ptr<TTaskSession> saved = NewEmpty();
  saved->LoadFromFile(fileName_);
  return !saved->SameAs(*this);
}

std::string TTaskSession::DisplayName() const {
  if (!fileName_.empty()) return fileName_;
  std::string text;
  Describe(text);
  return text;
}

}  // namespace corvane
