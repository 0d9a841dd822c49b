// The "Create Batch File" step of the program: the application's creator
// holds the two databases' logon options and opens the batch file dialog
// with them, empty or for a session file just saved. The dialog belongs to
// the user interface, which installs it through SetLogonBatchFileDialog;
// without one nothing is shown (an unattended run never asks).
#pragma once

#include <string>

#include "app/Platform.h"
#include "engine/BatchOptions.h"

namespace corvane {

class TLogonOption;

class ILogonBatchFileDialog {
 public:
  virtual ~ILogonBatchFileDialog() = default;
  // Shows the dialog for `options`; it validates and writes through them.
  virtual void Execute(TLogonBatchOptions& options) = 0;
};

class TNoLogonBatchFileDialog : public ILogonBatchFileDialog {
 public:
  void Execute(TLogonBatchOptions& options) override {}
};

ILogonBatchFileDialog& LogonBatchFileDialog();
ILogonBatchFileDialog* SetLogonBatchFileDialog(ILogonBatchFileDialog* dialog);
using TScopedLogonBatchFileDialog = TScopedService<ILogonBatchFileDialog, SetLogonBatchFileDialog>;

class TLogonBatchFileCreator {
 public:
  // Neither option is owned; either may be null.
  TLogonBatchFileCreator(TLogonOption* source, TLogonOption* dest) : source_(source), dest_(dest) {}

  // The dialog with empty file fields.
  void Show();
  // The dialog with the session file filled in and the log and batch files
  // named after it.
  void ShowFor(const std::string& sessionFile);

 private:
  TLogonOption* source_;
  TLogonOption* dest_;
};

}  // namespace corvane
