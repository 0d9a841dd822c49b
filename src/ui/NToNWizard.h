// The "Tables To Tables" wizard: copies each chosen table of a schema into a
// table of the destination schema (an existing one, or one made from the
// source table), with the pairs and their field maps on an item map page.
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

}  // namespace corvane
