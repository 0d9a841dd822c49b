// TConvertSessionSaveLoadAgent: what a wizard does with session files. It
// stores the pages into the session before a save, checks them, asks the
// session manager, and after a load copies the session into every page. The
// pages are reached through ISessionFormMapper, which the wizard provides.
#pragma once

#include <string>

namespace corvane {

class TConvertSession;
class TSessionManager;

class ISessionFormMapper {
 public:
  virtual ~ISessionFormMapper() = default;
  // Every page from the session.
  virtual void LoadAll() = 0;
  // Every page into the session.
  virtual void SaveAll() = 0;
  // Every page's checks, up to the first that fails (it has shown why).
  virtual bool ValidateAll() = 0;
};

class TConvertSessionSaveLoadAgent {
 public:
  TConvertSessionSaveLoadAgent(TConvertSession& session, ISessionFormMapper& mapper, TSessionManager& manager)
      : session_(session), mapper_(mapper), manager_(manager) {}

  // Asked when the wizard is about to close; true lets it close. A changed
  // session brings the question "Save changed session now?": No closes
  // without saving, Cancel keeps the wizard, Yes checks the pages (a page
  // that refuses keeps the wizard) and shows the save dialog, whose Cancel
  // still closes. Any error is shown and keeps the wizard open.
  bool SaveIfChanged();
  // The wizard's save command: every page checked, stored, then the save
  // dialog. True when the session's file exists afterwards; an error is
  // shown and gives false.
  bool Save();
  // The session from the file, then every page from the session.
  void Load(const std::string& fileName);

 private:
  bool ShowFailure(const std::exception& e);

  TConvertSession& session_;
  ISessionFormMapper& mapper_;
  TSessionManager& manager_;
};

}  // namespace corvane
