// The "Similar Tables To 1 Table" wizard: copies tables of the same shape,
// chosen from one schema, one after the other into one destination table.
#pragma once

#include "ui/ConvertWizard.h"

namespace corvane {

// "TableSetToTable".
class TNTo1Wizard : public TConvertWizard {
  Q_OBJECT
 public:
  explicit TNTo1Wizard(const std::string& convertType = "TableSetToTable", QWidget* parent = nullptr);

 protected:
  void CreateSourcePages() override;
  void FillSteps() override;
  void BindControlSets() override;
  // The destination table receives every table of the set.
  void AfterSessionCreated() override;
};

}  // namespace corvane
