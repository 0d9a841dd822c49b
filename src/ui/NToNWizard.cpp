/*
 * Sets up the wizard that copies many tables into many. It has a source-set page and an item map
 * page between target and summary, across five steps, with each control package bound to its page.
 * Next on the target page checks the destination set and the field map, applies the field map, and
 * moves on to the map page.
 */
#include "ui/NToNWizard.h"

#include <QPushButton>

#include "model/ConvertTypeOptions.h"
#include "ui/ConvertSessionViewConfiguration.h"
#include "ui/DestController.h"
#include "ui/FieldMapController.h"
#include "ui/ItemMapDlg.h"
#include "ui/OutputDlg.h"
#include "ui/PreviewSummaryDlg.h"
#include "ui/UIPackage.h"

namespace corvane {

TNToNWizard::TNToNWizard(const std::string& convertType, QWidget* parent) : TConvertWizard(convertType, parent) {
  // Build runs here so this class's overrides are used; the button is renamed afterwards because
  // convertPage_ exists only once Build has run.
  Build();
  convertPage_->btnView->setText("View Last");
}

void TNToNWizard::CreateSourcePages() { AddPage(NewDialog(typeOptions_->SourceType, "SourceSet")); }

void TNToNWizard::CreateMapPage() {
  AddPage(std::make_unique<TItemMapDlg>());
  mapPage_ = pages_.back();
}

void TNToNWizard::FillSteps() {
  steps_ = {{"Open Source", "Open Source Set"},
            {"Target", "Set Target Set"},
            {"Map", "Map Items"},
            {"Summary", "Summary"},
            {"Convert", "Convert Data"}};
}

void TNToNWizard::BindControlSets() {
  packages_->SourceArea->Bind(pages_.front());
  packages_->DestArea->Bind(destPage_);
  packages_->ItemMap->Bind(mapPage_);
  packages_->RowsSelect->Bind(summaryPage_);
  packages_->Misc->Bind(summaryPage_);
  packages_->Convert->Bind(convertPage_);
}

void TNToNWizard::DestNext() {
  // `||` short-circuits, so the field map is not checked when the destination set fails. Either
  // failure keeps the user on the target page with nothing applied.
  if (!config_->DestSet().Validate() || !config_->FieldMap().Validate()) return;
  config_->FieldMap().Apply();
  ShowPage(mapPage_);
}

}  // namespace corvane
