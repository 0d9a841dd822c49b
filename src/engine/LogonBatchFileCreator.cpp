/*
 * Keeps one process-wide pointer to the installed batch file dialog, with a do-nothing dialog as
 * fallback when none is set. The creator builds options from its two logon options and hands them
 * to whichever dialog is current at that moment.
 */
#include "engine/LogonBatchFileCreator.h"

namespace corvane {

namespace {

ILogonBatchFileDialog* currentDialog = nullptr;

}  // namespace

ILogonBatchFileDialog& LogonBatchFileDialog() {
  static TNoLogonBatchFileDialog none;
  return currentDialog != nullptr ? *currentDialog : none;
}

// The previous dialog is returned so that a scoped installer can put it back.
ILogonBatchFileDialog* SetLogonBatchFileDialog(ILogonBatchFileDialog* dialog) {
  ILogonBatchFileDialog* previous = currentDialog;
  currentDialog = dialog;
  return previous;
}

void TLogonBatchFileCreator::Show() {
  TLogonBatchOptions options(source_, dest_);
  LogonBatchFileDialog().Execute(options);
}

void TLogonBatchFileCreator::ShowFor(const std::string& sessionFile) {
  TLogonBatchOptions options(source_, dest_);
  options.SetSessionFile(sessionFile);
  LogonBatchFileDialog().Execute(options);
}

}  // namespace corvane
