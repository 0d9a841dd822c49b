/*
 * Runs a set session's conversion through one batch outputer that passes each event on to two
 * others: a progress outputer that drives the execute page's bars and labels, and a grid outputer
 * that writes results into the item map grid. The constructor wires the batch into the executor.
 * CreateView binds both outputers to the page's controls before the base view is built.
 * RunConversion records the planned items, clears the batch's memory of the previous run, runs the
 * base conversion, and then compares the plan with what the batch reported to find the items that
 * were never started.
 */
#include "ui/NItemConvertSessionExecuteController.h"

#include <QTableWidget>

#include "engine/ConvertSession.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ProgressConvertOutputer.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/ConvertTypeOptions.h"
#include "model/ItemMapOptions.h"
#include "model/SourceSetOptions.h"
#include "model/WizardChecks.h"
#include "ui/BatchConvertUIPackage.h"
#include "ui/GridBatchOutputer.h"

namespace corvane {

TNItemConvertSessionExecuteController::TNItemConvertSessionExecuteController()
    : progress_(std::make_unique<TProgressBatchOutputer>()),
      grid_(std::make_unique<TGridBatchOutputer>()),
      batch_(std::make_unique<TBatchOutputers>()) {
  // The batch keeps raw pointers to the two outputers, which are owned by this controller's own
  // members.
  batch_->Add(progress_.get());
  batch_->Add(grid_.get());
  // From here on the executor reports only to the batch, so every progress event reaches both the
  // bars and the grid.
  Executor().SetBatchOutputer(batch_.get());
}

TNItemConvertSessionExecuteController::~TNItemConvertSessionExecuteController() = default;

void TNItemConvertSessionExecuteController::CreateView() {
  auto& ui = PackageAs<TNItemConvertExecuteUIPackage>(package_, "TUIPackage", "TNItemConvertExecuteUIPackage");
  // Without a session, the source type "TableSet" is used to pick the word that labels the items.
  std::string sourceType = Session() ? Session()->ConvertType().SourceType : std::string("TableSet");
  progress_->SetControls(ui.Batch.pbBatch, ui.Batch.lblBatchMessage, ui.Batch.lblBatchPercent,
                         ui.Batch.lblBatchNotify, TConvertSessionObjectFactory::ItemsWord(sourceType));
  // Only some packages carry an item grid; without one, the grid outputer is left unbound.
  if (ui.ItemGrid) {
    const TItemMapColumnConfig& c = ui.ItemColumns;
    grid_->SetGrid(ui.ItemGrid, c.Source, c.Result, c.Rows, c.Dest);
  }
  // The base view is built only after both outputers have their controls.
  TConvertSessionExecuteController::CreateView();
}

std::vector<std::string> TNItemConvertSessionExecuteController::PlannedItems() const {
  std::vector<std::string> names;
  if (!Session()) return names;
  // Selected rows of an N-to-N item map take priority; otherwise the source set's chosen items are
  // used; with neither, the plan is empty.
  if (auto* map = dynamic_cast<TNToNItemMapOptions*>(&Session()->ItemMap())) {
    for (const auto& row : map->Rows()) {
      if (row.Selected) names.push_back(row.SourceItem);
    }
  } else if (auto* set = dynamic_cast<TNItemSourceSetOptions*>(&Session()->SourceSet())) {
    names = set->Choice().Items();
  }
  return names;
}

bool TNItemConvertSessionExecuteController::RunConversion() {
  notRun_.clear();
  // The plan is taken before the run, from the session as it stands when Run is pressed.
  std::vector<std::string> planned = PlannedItems();
  batch_->ForgetRun();
  bool ok = TConvertSessionExecuteController::RunConversion();
  // If the run failed before the batch began, nothing is marked, and notRun_ stays empty from the
  // clear above.
  if (!batch_->Began()) return ok;
  notRun_ = TBatchResults::NotRun(planned, batch_->Reported());
  if (!notRun_.empty()) {
    grid_->MarkNotRun(notRun_);
    // When there is no session, the fallback word is "tables".
    std::string word = Session() ? TConvertSessionObjectFactory::ItemsWord(Session()->ConvertType().SourceType)
                                 : std::string("tables");
    Outputer().Output("Not run " + word + ":");
    for (const auto& name : notRun_) Outputer().Output(name);
  }
  return ok;
}

}  // namespace corvane
