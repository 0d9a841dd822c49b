// The logon dialog the user sees: the source and the destination logon
// dialogs embedded in two tabs. It closes on "Ok" only when both databases
// are connected.
#pragma once

#include <QDialog>
#include <string>

class QPushButton;
class QTabWidget;

namespace corvane {

class TDBLogonDialog;
class TDBObjectFactory;

class TDBToDBLogonForm : public QDialog {
  Q_OBJECT
 public:
  // The factories' logons supply the two embedded dialogs (not owned; they
  // live as long as their logons and are handed back when this form goes).
  TDBToDBLogonForm(TDBObjectFactory* source, TDBObjectFactory* dest, QWidget* parent = nullptr);
  ~TDBToDBLogonForm() override;

  // Shows the dialog modally; true when both connections are connected
  // afterwards, whichever button closed it.
  bool ShowAndCheck();
  // True when both connections are connected.
  bool BothConnected() const;

  // "Ok": the first side not connected gets its tab and the message "Please
  // log on to source " / "Please log on to target " + its provider name.
  void OkClicked();
  // The help topic of the active tab ("<lower-cased tab caption>_logon.html").
  std::string HelpTopic() const;

  TDBLogonDialog* SourceForm() const { return source_; }
  TDBLogonDialog* DestForm() const { return dest_; }

  QTabWidget* pgcDB = nullptr;
  QPushButton* btConnect = nullptr;
  QPushButton* btCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TDBLogonDialog* Embed(TDBObjectFactory* factory, const char* suffix);

  TDBObjectFactory* sourceFactory_;
  TDBObjectFactory* destFactory_;
  TDBLogonDialog* source_ = nullptr;
  TDBLogonDialog* dest_ = nullptr;
};

}  // namespace corvane
