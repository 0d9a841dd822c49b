// The interactive run's platform services: message boxes and input boxes for
// the prompter, and an idle pump that lets Qt process pending events.
#pragma once

#include <functional>

#include "app/Platform.h"

class QUrl;

namespace corvane {

class TDialogPrompter : public IPrompter {
 public:
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  TPromptAnswer Confirm(const std::string& text, bool withCancel) override;
  bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;
};

class TQtIdlePump : public IIdlePump {
 public:
  void ProcessMessages() override;
};

// Opens a document or address with the desktop's default program (help
// pages, the exception log, the home page). Tests replace the opener.
bool OpenDesktopUrl(const QUrl& url);
void SetDesktopUrlOpener(std::function<bool(const QUrl&)> opener);

}  // namespace corvane
