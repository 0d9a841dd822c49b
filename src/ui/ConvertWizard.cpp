/*
 * Creates and runs a conversion wizard: a dialog that stacks one page per step, makes the control
 * sets for the conversion type, and creates the session through the global session object factory.
 * Both the control sets and the session go to a view configuration whose controllers do the work.
 * Build must run from a subclass constructor, since page creation, steps and bindings are virtual
 * hooks. Its order matters: the packages must exist before the configuration binds to them, and
 * the save/load agent needs the form mapper made from that configuration. The running_ flag is
 * held true only while RunConversion is on the stack, and it makes navigation, closing, Escape and
 * saving refuse to act.
 */
#include "ui/ConvertWizard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <chrono>

#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "app/Log.h"
#include "app/ThrottledIdlePump.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertSessionSaveLoadAgent.h"
#include "engine/SessionManager.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/ConvertTypeOptions.h"
#include "ui/BatchConvertUIPackage.h"
#include "ui/ConvertSessionExecuteController.h"
#include "ui/ConvertSessionViewConfiguration.h"
#include "ui/DestController.h"
#include "ui/FieldMapController.h"
#include "ui/ItemMapController.h"
#include "ui/NItemDestSetController.h"
#include "ui/NItemSourceSetController.h"
#include "ui/OpenQueryDlg.h"
#include "ui/OpenTableDlg.h"
#include "ui/OutputAllDlg.h"
#include "ui/OutputDlg.h"
#include "ui/PreviewSummaryDlg.h"
#include "ui/SelectDestDBSchemaDlg.h"
#include "ui/SelectSourceDBSchemaDlg.h"
#include "ui/SetTableDlg.h"
#include "ui/SlotGuard.h"
#include "ui/SourceController.h"
#include "ui/SummaryController.h"
#include "ui/UIPackage.h"

namespace corvane {

namespace {

// While a conversion runs the row loop asks for idle processing after every
// row; the display needs it only this often.
constexpr std::chrono::milliseconds kIdleInterval{40};

// The session agent's view of the wizard's pages.
class TWizardFormMapper : public ISessionFormMapper {
 public:
  // Holds a reference, so the configuration that owns the form mapper must outlive this adapter;
  // the wizard's destructor resets them in that order.
  explicit TWizardFormMapper(TConvertSessionFormMapper& mapper) : mapper_(mapper) {}
  void LoadAll() override { mapper_.LoadAll(); }
  void SaveAll() override { mapper_.SaveAll(); }
  bool ValidateAll() override { return mapper_.ValidateAll(); }

 private:
  TConvertSessionFormMapper& mapper_;
};

}  // namespace

// Matches both strings exactly, and the first matching pair wins; e.g. ("TableSet", "DestSet")
// gives the destination schema page, while ("Query", "Dest") matches nothing and throws.
std::unique_ptr<TWizardDlg> NewDialog(const std::string& itemType, const std::string& dlgType) {
  if (dlgType == "Source" && itemType == "Table") return std::make_unique<TOpenTableDlg>();
  if (dlgType == "Source" && itemType == "Query") return std::make_unique<TOpenQueryDlg>();
  if (dlgType == "SourceSet" && itemType == "TableSet") return std::make_unique<TSelectSourceDBSchemaDlg>();
  if (dlgType == "Dest" && itemType == "Table") return std::make_unique<TSetTableDlg>();
  if (dlgType == "DestSet" && itemType == "TableSet") return std::make_unique<TSelectDestDBSchemaDlg>();
  // Summary and Convert accept any item type: a table destination gets the summary with a preview,
  // and a set source gets the all-items output page.
  if (dlgType == "Summary") {
    if (itemType == "Table") return std::make_unique<TPreviewSummaryDlg>();
    return std::make_unique<TSimpleSummaryDlg>();
  }
  if (dlgType == "Convert") {
    if (TConvertTypeOptions::IsSetType(itemType)) return std::make_unique<TOutputAllDlg>();
    return std::make_unique<TOutputDlg>();
  }
  throw ECorvaneError("Error ItemType/DlgType: " + itemType + "/" + dlgType);
}

void RegisterWizardClasses() {
  // The static flag makes repeat calls no-ops, so every wizard's Build can call this.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterUIPackageClasses();
  RegisterSourceControllerClasses();
  RegisterDestControllerClasses();
  RegisterBatchUIPackageClasses();
  RegisterNItemSourceControllerClasses();
  RegisterNItemDestControllerClasses();
}

TConvertWizard::TConvertWizard(const std::string& convertType, QWidget* parent)
    : QDialog(parent), convertType_(convertType) {
  setObjectName("ConvertWizard");
  typeOptions_ = TConvertTypeOptions::CreateFromConvertType(convertType);
  // The factory comes from a global; a null global and one of another class both end in the throw
  // below, before any widget is built.
  factory_ = dynamic_cast<TConvertSessionObjectFactory*>(SessionObjectFactory);
  if (factory_ == nullptr) throw ECorvaneError("No session object factory for " + convertType);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_);
  resize(900, 660);
}

TConvertWizard::~TConvertWizard() {
  // The controllers refer to the pages' controls and to the session.
  agent_.reset();
  // The agent refers to the mapper, and the mapper to the configuration's form mapper, so each
  // goes before what it points into; all go before QDialog deletes the page widgets.
  mapper_.reset();
  config_.reset();
  packages_.reset();
}

void TConvertWizard::AddPage(std::unique_ptr<TWizardDlg> page) {
  // Ownership leaves the unique_ptr: the stacked widget becomes the page's Qt parent and deletes
  // it, while pages_ keeps a raw pointer in step order.
  TWizardDlg* raw = page.release();
  stack_->addWidget(raw);
  pages_.push_back(raw);
}

void TConvertWizard::Build() {
  RegisterWizardClasses();
  const std::string& sourceType = typeOptions_->SourceType;
  const std::string& destType = typeOptions_->DestType;
  // Pages.
  CreateSourcePages();
  // The destination page is a set page when the destination type is a set type.
  AddPage(NewDialog(destType, TConvertTypeOptions::IsSetType(destType) ? "DestSet" : "Dest"));
  // pages_.back() names the page just added, so each special page must be read right after its own
  // AddPage.
  destPage_ = pages_.back();
  CreateMapPage();
  AddPage(NewDialog(destType, "Summary"));
  summaryPage_ = static_cast<TSummaryDlg*>(pages_.back());
  // The conversion page is chosen by the source type, not the destination type.
  AddPage(NewDialog(sourceType, "Convert"));
  convertPage_ = static_cast<TConvertDlg*>(pages_.back());

  // Events.
  for (TWizardDlg* page : pages_) {
    // Back on every page, the convert page included, goes through Back, which refuses while
    // running.
    connect(page, &TWizardDlg::backClicked, this, [this] { Guarded([this] { Back(); }); });
    if (page == convertPage_) {
      connect(page, &TWizardDlg::closeClicked, this, [this] {
        // canClose starts false, so the wizard stays open unless CanClose ran and returned true.
        bool canClose = false;
        Guarded([&] { canClose = CanClose(); });
        if (canClose) close();
      });
    } else {
      // Other pages close without the offer to save.
      connect(page, &TWizardDlg::closeClicked, this, [this] { close(); });
    }
    // The convert page gets no Next handler, and the destination and summary pages skip Next's
    // page dispatch.
    if (page == destPage_) {
      connect(page, &TWizardDlg::nextClicked, this, [this] { Guarded([this] { DestNext(); }); });
    } else if (page == summaryPage_) {
      connect(page, &TWizardDlg::nextClicked, this, [this] { Guarded([this] { StartConversion(); }); });
    } else if (page != convertPage_) {
      connect(page, &TWizardDlg::nextClicked, this, [this] { Guarded([this] { Next(); }); });
    }
  }
  connect(convertPage_, &TConvertDlg::stopClicked, this, [this] { Guarded([this] { StopConversion(); }); });
  connect(convertPage_, &TConvertDlg::viewClicked, this,
          [this] { Guarded([this] { config_->DestSet().ViewDestData(); }); });
  connect(convertPage_, &TConvertDlg::saveClicked, this, [this] { Guarded([this] { SaveSession(); }); });

  // Control sets.
  const bool manyToMany = typeOptions_->IsManyToMany();
  const bool setSource = TConvertTypeOptions::IsSetType(sourceType);
  // A many-to-many type gets the batch package; the members below are filled the same way for both
  // classes.
  packages_ = manyToMany ? std::make_unique<TBatchConvertUIPackage>() : std::make_unique<TConvertUIPackage>();
  packages_->SourceArea =
      setSource ? NewSourceSetUIPackage(*factory_, sourceType) : NewSourceUIPackage(*factory_, sourceType);
  packages_->DestArea = TConvertTypeOptions::IsSetType(destType) ? NewDestSetUIPackage(*factory_, destType)
                                                                 : NewDestUIPackage(*factory_, destType);
  // Areas a type does not use get a plain part package, so every member is set before the
  // configuration calls InitUI on each.
  packages_->ItemMap = manyToMany ? std::unique_ptr<TUIPackage>(std::make_unique<TItemMapUIPackage>())
                                  : std::make_unique<TPartUIPackage>();
  bool tableDest = destType == "Table";
  packages_->FieldMap = tableDest ? std::unique_ptr<TUIPackage>(std::make_unique<TFieldMapUIPackage>())
                                  : std::make_unique<TPartUIPackage>();
  packages_->Preview = tableDest ? std::unique_ptr<TUIPackage>(std::make_unique<TGridPreviewUIPackage>())
                                 : std::make_unique<TPartUIPackage>();
  packages_->RowsSelect = std::make_unique<TConvertRowsSelectUIPackage>();
  // The execute package follows whether the source is a set, matching the choice of Convert page
  // above.
  packages_->Convert = setSource ? std::make_unique<TNItemConvertExecuteUIPackage>()
                                 : std::make_unique<TConvertExecuteUIPackage>();
  packages_->Misc = std::make_unique<TConvertMiscUIPackage>();
  AfterControlSetsCreated();
  BindControlSets();
  // Only the batch package has this step, and it runs after the control sets are bound to pages.
  if (auto* batch = dynamic_cast<TBatchConvertUIPackage*>(packages_.get())) batch->HandItemGridToConvert();

  // Session and configuration.
  session_ = factory_->NewSession(typeOptions_->Copy());
  AfterSessionCreated();
  // The configuration binds controllers to the session and to the packages, so it can come only
  // after both exist.
  config_ = std::make_unique<TConvertSessionViewConfiguration>(*factory_, *session_, *packages_);
  mapper_ = std::make_unique<TWizardFormMapper>(config_->FormMapper());
  agent_ = std::make_unique<TConvertSessionSaveLoadAgent>(*session_, *mapper_, CurrentSessionManager());

  FillSteps();
  // Every page gets the same step list plus its own index.
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->SetSteps(steps_, static_cast<int>(i));
  ShowPage(pages_.front());
}

TWizardDlg* TConvertWizard::CurrentPage() const { return static_cast<TWizardDlg*>(stack_->currentWidget()); }

void TConvertWizard::ShowPage(TWizardDlg* page) {
  stack_->setCurrentWidget(page);
  setWindowTitle(QString::fromStdString(page->Caption()));
}

int TConvertWizard::Execute() {
  ShowPage(pages_.front());
  return exec();
}

void TConvertWizard::ShowWizard() { show(); }

void TConvertWizard::LoadSession(const std::string& fileName) {
  TLog::Global().Info("Load session file: " + fileName);
  agent_->Load(fileName);
  ShowLoadedSession();
}

bool TConvertWizard::SaveSession() {
  // Refused outright during a run: returns false without touching the agent.
  if (running_) return false;
  return agent_->Save();
}

bool TConvertWizard::CanClose() {
  if (running_) return false;
  // During a run the wizard may not close; otherwise the agent decides, offering to save a changed
  // session.
  return agent_->SaveIfChanged();
}

void TConvertWizard::ShowLoadedSession() {
  summaryPage_->FillSummary(*session_);
  ShowPage(summaryPage_);
}

// Dispatches on the page shown: the destination, summary and map pages have their own gates, and
// any other page but the first does nothing. On the first page, a multi-item source set must
// accept its choice, and any other source set must validate, before the destination page is shown.
void TConvertWizard::Next() {
  if (running_) return;
  TWizardDlg* page = CurrentPage();
  if (page == destPage_) {
    DestNext();
    return;
  }
  if (page == summaryPage_) {
    StartConversion();
    return;
  }
  // mapPage_ is null for wizards without a map page; the null check keeps a null current page from
  // matching it.
  if (page != nullptr && page == mapPage_) {
    MapNext();
    return;
  }
  if (page != pages_.front()) return;
  if (auto* set = dynamic_cast<TNItemSourceSetController*>(&config_->SourceSet())) {
    if (!set->TakeChoice()) return;
  } else if (!config_->SourceSet().Validate()) {
    return;
  }
  ShowPage(destPage_);
}

void TConvertWizard::DestNext() {
  // Both the destination and the field map must validate, and only then is the field map applied,
  // so the summary is filled from the applied map.
  if (!config_->DestSet().Validate() || !config_->FieldMap().Validate()) return;
  config_->FieldMap().Apply();
  summaryPage_->FillSummary(*session_);
  ShowPage(summaryPage_);
}

void TConvertWizard::MapNext() {
  if (!config_->ItemMap().Validate()) return;
  summaryPage_->FillSummary(*session_);
  ShowPage(summaryPage_);
}

void TConvertWizard::Back() {
  if (running_) return;
  // Steps back one place in pages_; on the first page, or a page not in the list, nothing happens.
  auto it = std::find(pages_.begin(), pages_.end(), CurrentPage());
  if (it == pages_.end() || it == pages_.begin()) return;
  ShowPage(*(it - 1));
}

void TConvertWizard::StartConversion() {
  // The convert page is shown before running_ is set. running_ then stays true across the whole
  // run. The throttled pump limits idle processing to kIdleInterval while the scope lives, which
  // ends with this function, after the cleanup.
  if (running_) return;
  ShowPage(convertPage_);
  running_ = true;
  lastRun_ = false;
  TThrottledIdlePump pump(IdlePump(), kIdleInterval);
  TScopedIdlePump scope(&pump);
  try {
    // Options from every page are saved first, so the run uses what the pages show.
    config_->FormMapper().SaveAll();
    convertPage_->BeforeRun();
    lastRun_ = config_->Convert().RunConversion();
  } catch (...) {
    running_ = false;
    convertPage_->AfterRun();
    config_->ItemMap().RunFinished();
    throw;
  }
  running_ = false;
  convertPage_->AfterRun();
  config_->ItemMap().RunFinished();
}

void TConvertWizard::StopConversion() {
  // Only asks the controller to stop; running_ is cleared by StartConversion once RunConversion
  // returns.
  if (!running_) return;
  config_->Convert().StopConversion();
  convertPage_->ShowStopped();
}

bool TConvertWizard::PreselectSourceTable(const std::string& name) {
  // Works only for a one-item source set. A show-data controller wraps the table controller, so
  // its origin is tried. The result is false when there is no table controller or the table could
  // not be selected.
  auto* set = dynamic_cast<T1ItemSourceSetController*>(&config_->SourceSet());
  if (!set) return false;
  auto* show = dynamic_cast<TShowDataSourceController*>(&set->Source());
  auto* table = dynamic_cast<TTableSourceController*>(show ? &show->Origin() : &set->Source());
  return table && table->SelectTable(name);
}

bool TConvertWizard::PreselectDestTable(const std::string& name) {
  // Works only for a one-item destination set whose destination controller is a table controller.
  auto* set = dynamic_cast<T1ItemDestSetController*>(&config_->DestSet());
  auto* table = set ? dynamic_cast<TTableDestController*>(&set->Dest()) : nullptr;
  return table && table->SelectTable(name);
}

void TConvertWizard::reject() {
  // Stop is the way out of a running conversion.
  if (running_) return;
  QDialog::reject();
}

void TConvertWizard::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open during a run, whatever asked for the close.
  if (running_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TConvertWizard::keyPressEvent(QKeyEvent* event) {
  // Escape is swallowed during a run, and Return/Enter always, so QDialog's default-button and
  // reject handling never see them.
  if (running_ && event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  // Enter in a page's lists must not end the wizard.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

T1To1Wizard::T1To1Wizard(const std::string& convertType, QWidget* parent) : TConvertWizard(convertType, parent) {
  Build();
}

void T1To1Wizard::CreateSourcePages() {
  AddPage(NewDialog(typeOptions_->SourceType, "Source"));
  // The source page is first in pages_, so there is nothing to go back to and its Back button is
  // hidden.
  pages_.front()->btnBack->hide();
}

void T1To1Wizard::FillSteps() {
  // Four steps, one per page; this wizard has no map page.
  steps_ = {{"Source", "Open Source"}, {"Target", "Set Target"}, {"Summary", "Summary"}, {"Convert", "Convert Data"}};
}

void T1To1Wizard::BindControlSets() {
  // The destination page carries the field map, and the summary page carries row selection, misc
  // options and the preview.
  packages_->SourceArea->Bind(pages_.front());
  packages_->DestArea->Bind(destPage_);
  packages_->FieldMap->Bind(destPage_);
  packages_->RowsSelect->Bind(summaryPage_);
  packages_->Misc->Bind(summaryPage_);
  packages_->Preview->Bind(summaryPage_);
  packages_->Convert->Bind(convertPage_);
}

}  // namespace corvane
