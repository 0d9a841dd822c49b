/*
 * Implements the view's nested signal blocking and the shared controller lifecycle. InitUI keeps
 * the control set, lets the subclass build its view and wires the view's OnChange to ViewChanged,
 * which copies the controls into the model and then reports upwards through NotifyChange. Loading
 * and saving walk the sub-controllers in opposite orders, and Validate stops at the first failing
 * check. Check turns a failed TCheckResult into a message and moves the focus to the named
 * control.
 */
#include "ui/DataConvertController.h"

#include <QAbstractItemView>
#include <QTableWidget>
#include <QWidget>

#include "app/Errors.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "model/DataConvertModel.h"

namespace corvane {

// The three vectors are parallel: index i of controls_, names_ and saved_ describes the same
// registration.
void TDataConvertView::Register(QObject* control, const std::string& event) {
  controls_.push_back(control);
  names_.push_back(event);
  saved_.push_back(false);
}

// Only the outermost call blocks. Each control's earlier blocked state goes into saved_, so a
// control that was already silenced stays silenced after EnableEvents. For example, Disable,
// Disable, Enable leaves everything blocked, and the second Enable restores the saved states.
void TDataConvertView::DisableEvents() {
  if (disabled_++ > 0) return;
  for (size_t i = 0; i < controls_.size(); ++i) saved_[i] = controls_[i]->blockSignals(true);
}

void TDataConvertView::EnableEvents() {
  // An Enable without a matching Disable (counter at 0) is ignored, so the counter never goes
  // negative.
  if (disabled_ == 0 || --disabled_ > 0) return;
  for (size_t i = 0; i < controls_.size(); ++i) controls_[i]->blockSignals(saved_[i]);
}

// While any DisableEvents call is outstanding, changes are swallowed, so copying the model into
// the controls is not echoed back into the model.
void TDataConvertView::Changed() {
  if (disabled_ == 0 && OnChange) OnChange();
}

TDataConvertController::~TDataConvertController() = default;

void TDataConvertController::InitUIForSubControllers() {
  // Subclasses that add sub-controllers must override this to hand them control sets; the base
  // version only accepts a controller with none.
  if (!subs_.empty()) throw ECorvaneError("Should inherited InitUIForSubControllers for " + ClassName());
}

void TDataConvertController::InitUI(TUIPackage* package) {
  package_ = package;
  CreateView();
  // OnChange is wired before the sub-controllers get their control sets, so the view reports
  // changes from the start.
  if (view_) view_->OnChange = [this] { ViewChanged(); };
  InitUIForSubControllers();
}

void TDataConvertController::ViewChanged() {
  ViewToOptions();
  NotifyChange();
}

void TDataConvertController::NotifyChange() {
  if (!OnChange) return;
  // The model is refreshed only when someone listens, right before the listener runs.
  if (options_) options_->Refresh();
  OnChange();
}

void TDataConvertController::LoadSessionOptions() {
  try {
    if (view_) view_->DisableEvents();
    // The inner catch re-enables events before rethrowing, so a failed copy does not leave the
    // controls silenced. The outer catch then logs the failure and replaces it with a generic
    // error. Exceptions not derived from std::exception pass through unchanged.
    try {
      OptionsToView();
    } catch (...) {
      if (view_) view_->EnableEvents();
      throw;
    }
    if (view_) view_->EnableEvents();
    for (auto& sub : subs_) sub->LoadSessionOptions();
  } catch (const std::exception& e) {
    TLog::Global().Error("Class: " + ClassName() + ".LoadSessionOptions, " + e.what());
    throw ECorvaneError("Can not load session");
  }
}

void TDataConvertController::SaveSessionOptions() {
  try {
    // Sub-controllers save before this controller, the reverse of LoadSessionOptions.
    for (auto& sub : subs_) sub->SaveSessionOptions();
    ViewToOptions();
  } catch (const std::exception& e) {
    TLog::Global().Error("Class: " + ClassName() + ".SaveSessionOptions, " + e.what());
    throw ECorvaneError("Can not save session");
  }
}

bool TDataConvertController::Validate() {
  if (view_ && !view_->Validate()) return false;
  if (!ValidateOptions()) return false;
  for (auto& sub : subs_) {
    if (!sub->Validate()) return false;
  }
  return true;
}

void TDataConvertController::Apply() {
  SaveSessionOptions();
  NotifyChange();
}

TDataConvertController* TDataConvertController::AddSub(std::unique_ptr<TDataConvertController> sub) {
  subs_.push_back(std::move(sub));
  return subs_.back().get();
}

bool TDataConvertController::Check(const TCheckResult& result, QWidget* scope) {
  // An empty result means the check passed. Otherwise the control is looked up by object name
  // below scope, or is scope itself when its own name matches. A grid also gets the reported row
  // selected and scrolled into view when the row is 0 or more.
  if (!result) return true;
  Prompter().ShowMessage(result->Message);
  if (scope != nullptr && !result->Control.empty()) {
    QWidget* control = scope->findChild<QWidget*>(QString::fromStdString(result->Control));
    if (control == nullptr && scope->objectName().toStdString() == result->Control) control = scope;
    if (control != nullptr) {
      control->setFocus();
      if (auto* grid = qobject_cast<QTableWidget*>(control); grid && result->Row >= 0) {
        grid->selectRow(result->Row);
        if (grid->item(result->Row, 0)) grid->scrollToItem(grid->item(result->Row, 0));
      }
    }
  }
  return false;
}

}  // namespace corvane
