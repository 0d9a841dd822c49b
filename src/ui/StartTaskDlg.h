// The start dialog ("Start a task - Corvane"), shown once the main window has
// logged on (unless switched off) and again by "Select Task": the four
// wizards for a new session, and for a saved one the four open commands,
// each with a "..." list of its kind's recent session files. Every choice
// closes the dialog; the main window then acts on it.
#pragma once

#include <QDialog>
#include <map>
#include <string>

class QCheckBox;
class QCommandLinkButton;
class QToolButton;

namespace corvane {

struct TStartTaskChoice {
  enum TAction { None, NewSession, OpenSession, OpenFile };
  TAction Action = None;
  std::string ConvertType;
  std::string FileName;  // OpenFile
};

class TStartTaskDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TStartTaskDlg(QWidget* parent = nullptr);

  const TStartTaskChoice& Choice() const { return choice_; }

  // Per conversion type: the wizard link, the open link and its "..." list.
  std::map<std::string, QCommandLinkButton*> WizardLinks;
  std::map<std::string, QCommandLinkButton*> SessionLinks;
  std::map<std::string, QToolButton*> RecentButtons;
  QCheckBox* chkNotShowLaunch = nullptr;

 private:
  void Choose(TStartTaskChoice::TAction action, const std::string& convertType, const std::string& fileName = "");

  TStartTaskChoice choice_;
};

// Whether the start dialog is shown at launch: "NotShowLaunch" under the
// program's settings key, "-1" (ticked) or "0"; missing counts as shown.
bool ShowLaunchSetting();
// Stores the tick at once, and makes the running program follow it.
void SetNotShowLaunch(bool notShow);

}  // namespace corvane
