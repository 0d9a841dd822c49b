// The interactive run's platform services: message boxes and input boxes for
// the prompter, and an idle pump that lets Qt process pending events.
#pragma once

#include "app/Platform.h"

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

}  // namespace corvane
