// TTaskSession: the file side of a session, which every session kind
// shares. It knows the kind's file filter, default extension, INI section
// and recent-file list, and the file the session was last saved to or
// loaded from. Saving keeps one backup generation (FileName + ".bak") and
// replaces the file in one step, so a crash never leaves half a session
// file; a file that holds a password is readable by its owner only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/MruList.h"
#include "model/ConvertSessionObjectFactory.h"

namespace corvane {

class TTaskSession {
 public:
  TTaskSession();
  virtual ~TTaskSession();
  TTaskSession(const TTaskSession&) = delete;
  TTaskSession& operator=(const TTaskSession&) = delete;

  // The kind's recent list key, filter, default extension and section.
  void ApplyFileSetting(const TSessionFileSetting& setting);

  const std::string& FileName() const { return fileName_; }
  const TSessionFileSetting& FileSetting() const { return setting_; }
  const std::string& Filter() const { return setting_.Filter; }
  const std::string& DefaultExt() const { return setting_.DefaultExt; }
  // The kind's recent-file list ("Software\Brenlow\Corvane\" + its subkey).
  TMruList RecentList() const;

  // Remembers the name, keeps the previous file as FileName + ".bak", adds
  // the name to the recent list and writes the session (SaveModels) into a
  // copy of the old file that then replaces it. Throws EFileError when the
  // file cannot be written; the old file and its backup are then untouched.
  virtual void SaveToFile(const std::string& fileName);
  // Remembers the name and adds it to the recent list; the kind reads its
  // models after this. The name stays set and listed when reading fails.
  virtual void LoadFromFile(const std::string& fileName);
  virtual bool SameAs(const TTaskSession& other) const = 0;
  // Writes the session's keys into the file as it stands (no backup, no
  // recent list).
  virtual void SaveModels(const std::string& fileName) = 0;
  virtual bool IsBlank() const = 0;
  // A new session of the same kind with nothing in it.
  virtual std::shared_ptr<TTaskSession> NewEmpty() const = 0;
  virtual void Describe(std::string& text) const = 0;

  // True without a file name; otherwise whether the session differs from a
  // fresh copy of the same kind loaded from its file.
  bool IsChanged() const;
  // The file name, else the Describe text.
  std::string DisplayName() const;

 protected:
  void SetFileName(const std::string& fileName) { fileName_ = fileName; }

 private:
  void AddToRecentList(const std::string& fileName);

  TSessionFileSetting setting_;
  std::string fileName_;
};

// Whether an INI text keeps a password in a logon section ("SourceDB",
// "TargetDB"), stored plainly or scrambled.
bool SessionTextHoldsPassword(const std::string& text);

// Replaces the file at `fileName` with what `write` puts into a private copy
// of it: the copy starts as the old file's text (other sections and keys
// stay), `write` changes it in place, and the result replaces the file in
// one step. The file is made 0600 when the result holds a password; other
// files keep their permission bits. Throws EFileError "Cannot write file
// ..." when the folder or the file cannot be written.
void RewriteSessionFile(const std::string& fileName, const std::function<void(const std::string&)>& write);

}  // namespace corvane
