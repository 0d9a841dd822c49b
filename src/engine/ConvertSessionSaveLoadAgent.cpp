/*
 * Carries out the wizard's session file commands. The mapper copies pages into the session and
 * checks them, and the session manager asks the question and saves. On load, the session is read
 * from the file first and then copied into the pages. Any error during a save becomes a warning
 * line and a shown message.
 */
#include "engine/ConvertSessionSaveLoadAgent.h"

#include <exception>

#include "app/Log.h"
#include "app/Platform.h"
#include "engine/ConvertSession.h"
#include "engine/SessionManager.h"

namespace corvane {

bool TConvertSessionSaveLoadAgent::ShowFailure(const std::exception& e) {
  // Shown at once; an error-level line would come up again in the next
  // run's error report.
  TLog::Global().Warn(std::string("Save session: ") + e.what());
  Prompter().ShowError(e.what());
  return false;
}

bool TConvertSessionSaveLoadAgent::SaveIfChanged() {
  try {
    // The pages are stored before the question, so the session the manager is asked about holds
    // the pages' current values.
    mapper_.SaveAll();
    switch (manager_.AskSaveChanged(session_)) {
      case TSaveChangedAnswer::Discard:
        return true;
      case TSaveChangedAnswer::Cancel:
        return false;
      case TSaveChangedAnswer::Save:
        break;
    }
    if (!mapper_.ValidateAll()) return false;
    manager_.SaveSession(session_);
    return true;
  } catch (const std::exception& e) {
    return ShowFailure(e);
  }
}

bool TConvertSessionSaveLoadAgent::Save() {
  try {
    if (!mapper_.ValidateAll()) return false;
    mapper_.SaveAll();
    return manager_.SaveSession(session_);
  } catch (const std::exception& e) {
    return ShowFailure(e);
  }
}

void TConvertSessionSaveLoadAgent::Load(const std::string& fileName) {
  session_.LoadFromFile(fileName);
  mapper_.LoadAll();
}

}  // namespace corvane
