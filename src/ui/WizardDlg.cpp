/*
 * Builds the frame of a wizard page and renders the step list as rich text in the left panel. The
 * constructor places the step panel beside an empty work area, then a separator line and the
 * button row; each button only re-emits its own signal. SetSteps fills the panel and sets the
 * caption and window title, so until it is called the panel is empty and the caption blank.
 */
#include "ui/WizardDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TWizardDlg::TWizardDlg(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout();
  outer->addLayout(body, 1);
  pnlSteps = new QLabel(this);
  pnlSteps->setObjectName("pnlSteps");
  pnlSteps->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  pnlSteps->setTextFormat(Qt::RichText);
  pnlSteps->setFixedWidth(170);
  pnlSteps->setMargin(8);
  pnlSteps->setAutoFillBackground(true);
  QPalette palette = pnlSteps->palette();
  palette.setColor(QPalette::Window, QColor(0xE8, 0xEE, 0xF6));
  pnlSteps->setPalette(palette);
  body->addWidget(pnlSteps);
  work_ = new QVBoxLayout();
  body->addLayout(work_, 1);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  outer->addWidget(line);
  buttons_ = new QHBoxLayout();
  // The stretch comes first and pushes the buttons to the right edge; buttons a page adds through
  // ButtonRow land after Cancel.
  buttons_->addStretch(1);
  btnBack = new QPushButton("< Back", this);
  btnBack->setObjectName("btnBack");
  btnNext = new QPushButton("Next >", this);
  btnNext->setObjectName("btnNext");
  btnNext->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  buttons_->addWidget(btnBack);
  buttons_->addWidget(btnNext);
  buttons_->addWidget(btnCancel);
  outer->addLayout(buttons_);
  connect(btnBack, &QPushButton::clicked, this, &TWizardDlg::backClicked);
  connect(btnNext, &QPushButton::clicked, this, &TWizardDlg::nextClicked);
  connect(btnCancel, &QPushButton::clicked, this, &TWizardDlg::closeClicked);
}

void TWizardDlg::SetSteps(const TWizardSteps& steps, int index) {
  index_ = index;
  // An index outside the steps leaves the caption empty and marks no step; for example index 5
  // with three steps gives an empty window title and all steps grey.
  caption_ = index >= 0 && index < static_cast<int>(steps.size()) ? steps[index].first : "";
  QString html;
  for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
    // Names and comments are escaped so that characters such as < or & show literally in the rich
    // text.
    QString name = QString::fromStdString(steps[i].first).toHtmlEscaped();
    QString comment = QString::fromStdString(steps[i].second).toHtmlEscaped();
    if (i == index) {
      // Numbering is one-based: with index 1 the second step shows bold as "2. name", every other
      // step in grey.
      html += QString("<p><b>%1. %2</b><br><b>%3</b></p>").arg(i + 1).arg(name, comment);
    } else {
      html += QString("<p><span style='color:#667'>%1. %2<br>%3</span></p>").arg(i + 1).arg(name, comment);
    }
  }
  pnlSteps->setText(html);
  setWindowTitle(QString::fromStdString(caption_));
}

}  // namespace corvane
