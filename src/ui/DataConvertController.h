// Controllers bind an option model to the controls of a control set:
// ViewToOptions copies the controls into the model, OptionsToView the model
// into the controls, Validate runs the controller's checks (showing their
// message). A controller may own sub-controllers for parts of its model; a
// change in the controls is copied into the model and reported upwards
// through OnChange. Views hold the controls' change handlers and switch them
// off while the model is being copied into the controls.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Object.h"
#include "model/WizardChecks.h"

class QWidget;

namespace corvane {

class TDataConvertModel;
class TUIPackage;

class TDataConvertView : public TObject {
 public:
  std::string ClassName() const override { return "TDataConvertView"; }
  std::function<void()> OnChange;

  // A control whose change signals belong to this view, and the event name
  // ("cbbSourceTable.OnChange").
  void Register(QObject* control, const std::string& event);
  const std::vector<std::string>& Registrations() const { return names_; }
  // Silences / restores every registered control's signals.
  void DisableEvents();
  void EnableEvents();
  virtual bool Validate() { return true; }

 protected:
  // Raises OnChange unless events are disabled.
  void Changed();

 private:
  std::vector<QObject*> controls_;
  std::vector<std::string> names_;
  std::vector<bool> saved_;
  int disabled_ = 0;
};

class TDataConvertController : public TObject {
 public:
  ~TDataConvertController() override;
  std::string ClassName() const override { return "TDataConvertController"; }

  std::function<void()> OnChange;

  virtual void ViewToOptions() {}
  virtual void OptionsToView() {}
  virtual void CreateView() {}
  // Hands control sets to sub-controllers; a controller with any must do it.
  virtual void InitUIForSubControllers();
  virtual bool ValidateOptions() { return true; }
  virtual void SetOptions(TDataConvertModel* options) { options_ = options; }

  // Keeps the control set, builds the view and hands sets on.
  void InitUI(TUIPackage* package);
  // Controls into the model, then NotifyChange.
  void ViewChanged();
  // Refreshes the model and raises OnChange (when someone listens).
  void NotifyChange();
  // The model into the controls, this controller first ("Can not load
  // session" on failure, logged with the reason).
  void LoadSessionOptions();
  // The controls into the model, sub-controllers first ("Can not save
  // session").
  void SaveSessionOptions();
  // The view's, this controller's and every sub-controller's checks, up to
  // the first that fails.
  bool Validate();
  void Apply();

  TUIPackage* Package() const { return package_; }
  TDataConvertView* View() const { return view_.get(); }
  TDataConvertModel* Options() const { return options_; }
  const std::vector<std::unique_ptr<TDataConvertController>>& SubControllers() const { return subs_; }

 protected:
  TDataConvertController* AddSub(std::unique_ptr<TDataConvertController> sub);
  // Shows a failed check's message, focuses its control (selecting the row
  // of a grid) and returns false; true when the check passed.
  static bool Check(const TCheckResult& result, QWidget* scope);

  TUIPackage* package_ = nullptr;
  std::unique_ptr<TDataConvertView> view_;
  TDataConvertModel* options_ = nullptr;
  std::vector<std::unique_ptr<TDataConvertController>> subs_;
};

// A controller of an area the wizard does not have.
class TNullController : public TDataConvertController {
 public:
  explicit TNullController(std::string className) : className_(std::move(className)) {}
  std::string ClassName() const override { return className_; }

 private:
  std::string className_;
};

}  // namespace corvane
