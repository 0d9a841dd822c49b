// TWizardDlg: one page of a conversion wizard. A step panel on the left lists
// every step with its comment and marks the page's own; the work area holds
// the page's controls; Back, Next and Cancel sit at the bottom. The page
// only raises its events: the wizard decides what they do.
#pragma once

#include <QWidget>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace corvane {

// Step name and step comment, in step order.
using TWizardSteps = std::vector<std::pair<std::string, std::string>>;

class TWizardDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TWizardDlg(QWidget* parent = nullptr);

  // The steps and this page's place among them; the page's caption becomes
  // its step name.
  void SetSteps(const TWizardSteps& steps, int index);
  std::string Caption() const { return caption_; }
  int StepIndex() const { return index_; }

  QLabel* pnlSteps = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnCancel = nullptr;

 signals:
  void backClicked();
  void nextClicked();
  void closeClicked();

 protected:
  // The page's own controls go here.
  QVBoxLayout* WorkArea() const { return work_; }
  // The row of buttons, for pages that add their own.
  QHBoxLayout* ButtonRow() const { return buttons_; }

 private:
  QVBoxLayout* work_ = nullptr;
  QHBoxLayout* buttons_ = nullptr;
  std::string caption_;
  int index_ = 0;
};

}  // namespace corvane
