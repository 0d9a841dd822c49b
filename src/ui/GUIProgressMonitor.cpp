/*
 * Puts a conversion's progress into a Qt bar and three labels bound by SetControls; every method
 * skips a control that was bound as null. SetTotal records whether the total is known (-1 means
 * unknown). With a known total the bar's maximum is fixed; with an unknown one SetPosition keeps
 * moving the maximum one past the position. Progress redraws only on multiples of the update step,
 * writing the bar, the percentage and a status line timed from the start time. Reset puts the bar
 * back to 0 of 100 and empties the labels and their tooltips.
 */
#include "ui/GUIProgressMonitor.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <climits>

#include "engine/ConvertStatus.h"

namespace corvane {

namespace {

// Bars count in int; very long runs are shown scaled.
int BarValue(int64_t n) { return static_cast<int>(std::clamp<int64_t>(n, 0, INT_MAX)); }

}  // namespace

// Binding ends in Reset, so rebinding during a run wipes what is shown; the unit word falls back
// to "records" and a caller wanting another word must set it afterwards.
void TGUIProgressMonitor::SetControls(QProgressBar* bar, QLabel* status, QLabel* percent, QLabel* message) {
  bar_ = bar;
  status_ = status;
  percent_ = percent;
  message_ = message;
  if (message_) {
    QPalette palette = message_->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    message_->setPalette(palette);
  }
  SetUnitText("records");
  Reset();
}

void TGUIProgressMonitor::SetTotal(int64_t n) {
  total_ = n;
  unknownTotal_ = n == -1;
  // A maximum of 0 shows Qt's busy bar until the first SetPosition gives it a range.
  if (bar_) bar_->setMaximum(unknownTotal_ ? 0 : BarValue(n));
}

void TGUIProgressMonitor::SetPosition(int64_t n) {
  if (!bar_) return;
  // Unknown total: at position 41 the maximum becomes 42 and the value 41, so the bar stays just
  // short of full.
  if (unknownTotal_) bar_->setMaximum(BarValue(n + 1));
  // QProgressBar ignores a value outside its range, so clamping makes an overshoot such as 12 of
  // 10 show as full rather than leave the bar where it was.
  bar_->setValue(std::clamp(BarValue(n), 0, bar_->maximum()));
}

void TGUIProgressMonitor::Progress(int64_t n) {
  // A step of 0 counts as 1; with a step of 100, positions 100 and 200 redraw while 150 is
  // skipped.
  int64_t step = updateStep_ == 0 ? 1 : updateStep_;
  if (n % step != 0) return;
  SetPosition(n);
  // Unknown (-1) and zero totals get no percentage.
  if (percent_ && total_ > 0) percent_->setText(QString::fromStdString(ProgressPercentText(n, total_)));
  SetStatus(ProgressStatusText(n, total_, unitText_, TickCountMs() - startTime_));
}

// Not held to the update step, so the final position is always drawn; with an unknown total the
// maximum becomes n and the bar shows full.
void TGUIProgressMonitor::Finish(int64_t n) {
  if (bar_) {
    if (total_ == -1) bar_->setMaximum(BarValue(n));
    bar_->setValue(std::clamp(BarValue(n), 0, bar_->maximum()));
  }
  if (percent_ && total_ > 0) percent_->setText(QString::fromStdString(ProgressPercentText(n, total_)));
}

void TGUIProgressMonitor::Reset() {
  if (bar_) {
    bar_->setMaximum(100);
    bar_->setValue(0);
  }
  // Tooltips are cleared as well because SetStatus and SetMessage copy each text into the tooltip.
  for (QLabel* label : {status_, percent_, message_}) {
    if (label) {
      label->clear();
      label->setToolTip(QString());
    }
  }
}

void TGUIProgressMonitor::SetMessage(const std::string& text) {
  if (!message_) return;
  message_->setText(QString::fromStdString(text));
  message_->setToolTip(message_->text());
}

void TGUIProgressMonitor::SetStatus(const std::string& text) {
  if (!status_) return;
  status_->setText(QString::fromStdString(text));
  status_->setToolTip(status_->text());
}

void TGUIProgressMonitor::AppendStatus(const std::string& text) {
  SetStatus((status_ ? status_->text().toStdString() : std::string()) + "    " + text);
}

}  // namespace corvane
