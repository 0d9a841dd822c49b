#include "ui/NToNWizard.h"

#include <QPushButton>

#include "engine/ConvertSession.h"
#include "model/DestSetOptions.h"
#include "ui/BatchConvertUIPackage.h"
#include "ui/ConvertSessionViewConfiguration.h"
#include "ui/FieldMapController.h"
#include "ui/ItemMapDlg.h"
#include "ui/OutputDlg.h"
#include "ui/PreviewSummaryDlg.h"
#include "ui/DestController.h"

namespace corvane {

// ---- tables to tables ----

TNToNWizard::TNToNWizard(const std::string& convertType, QWidget* parent) : TConvertWizard(convertType, parent) {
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
  if (!config_->DestSet().Validate() || !config_->FieldMap().Validate()) return;
  config_->FieldMap().Apply();
  ShowPage(mapPage_);
}

// ---- similar tables to one table ----

TNTo1Wizard::TNTo1Wizard(const std::string& convertType, QWidget* parent) : TConvertWizard(convertType, parent) {
  Build();
}

void TNTo1Wizard::CreateSourcePages() { AddPage(NewDialog(typeOptions_->SourceType, "SourceSet")); }

void TNTo1Wizard::FillSteps() {
  steps_ = {{"Open Source", "Open Source Set"}, {"Target", "Set Target"}, {"Summary", "Summary"}, {"Convert", "Convert Data"}};
}

void TNTo1Wizard::BindControlSets() {
  packages_->SourceArea->Bind(pages_.front());
  packages_->DestArea->Bind(destPage_);
  packages_->FieldMap->Bind(destPage_);
  packages_->Misc->Bind(summaryPage_);
  packages_->RowsSelect->Bind(summaryPage_);
  packages_->Preview->Bind(summaryPage_);
  packages_->Convert->Bind(convertPage_);
}

void TNTo1Wizard::AfterSessionCreated() { session_->DestSet().DestOptions().InSetMode = true; }

std::unique_ptr<TConvertWizard> NewConvertWizard(const std::string& convertType, QWidget* parent) {
  if (convertType == "TableSetToTableSet") return std::make_unique<TNToNWizard>(convertType, parent);
  if (convertType == "TableSetToTable") return std::make_unique<TNTo1Wizard>(convertType, parent);
  return std::make_unique<T1To1Wizard>(convertType, parent);
}

}  // namespace corvane
