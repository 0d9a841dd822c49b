// The interactive run: what the user interface installs before the
// application object runs, and the main window's message loop.
#pragma once

#include <string>

namespace corvane {

class TApp;

// Registers the logon dialogs with the class registry under their composed
// names ("UOracleLogonForm.TOracleLogonForm", "USqliteLogonForm.TSqliteLogonForm").
void RegisterLogonForms();

// The dialogs and platform services of the interactive run: logon dialogs,
// the create-table dialog, the prompter (message boxes), the idle pump, the
// error report dialog, the session save dialog, and AppHooks().RunGUI.
// Needs a QApplication.
void InstallUserInterface();

// A session file for the main window to open in its wizard once logged on
// (a session file given alone on the command line).
void SetStartupSessionFile(const std::string& fileName);

// AppHooks().RunGUI: the main window over the process-wide database
// factories, and the message loop until it closes.
void RunMainWindow(TApp& app);

}  // namespace corvane
