// The wizards that convert a set of tables. "Tables To Tables" copies each
// chosen table of a schema into a table of the destination schema (an
// existing one, or one made from the source table), with the pairs and
// their field maps on an item map page. "Similar Tables To 1 Table" copies
// tables of the same shape one after the other into one destination table.
#pragma once

#include "ui/ConvertWizard.h"

namespace corvane {

// "TableSetToTableSet".
class TNToNWizard : public TConvertWizard {
  Q_OBJECT
 public:
  explicit TNToNWizard(const std::string& convertType = "TableSetToTableSet", QWidget* parent = nullptr);

 protected:
  void CreateSourcePages() override;
  void CreateMapPage() override;
  void FillSteps() override;
  void BindControlSets() override;
  void DestNext() override;
};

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

// The wizard of a conversion type: one-table kinds, "TableSetToTable" or
// "TableSetToTableSet".
std::unique_ptr<TConvertWizard> NewConvertWizard(const std::string& convertType, QWidget* parent = nullptr);

}  // namespace corvane
