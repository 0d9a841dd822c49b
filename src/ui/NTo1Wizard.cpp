/*
 * Sets up the wizard that copies many tables into one: a single source-set page for the source
 * type, four steps, and each control package bound to its page. Once the session exists, its
 * destination options are put in set mode.
 */
#include "ui/NTo1Wizard.h"

#include "engine/ConvertSession.h"
#include "model/ConvertTypeOptions.h"
#include "model/DestSetOptions.h"
#include "ui/OutputDlg.h"
#include "ui/PreviewSummaryDlg.h"
#include "ui/UIPackage.h"

namespace corvane {

TNTo1Wizard::TNTo1Wizard(const std::string& convertType, QWidget* parent) : TConvertWizard(convertType, parent) {
  // Build is called from this constructor's body, so the overrides below are the ones it calls.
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

}  // namespace corvane
