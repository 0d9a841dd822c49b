// The source area of the wizards that convert a set of tables:
// TNItemSourceSetController holds the choice controller of the stripped
// source type; for tables that is TSchemaChoiceController, which shows the
// schema list, "Show Views" and the grid of the schema's tables to tick.
// Ticks reach the model only when the page's choice is taken (Next).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/SourceController.h"

namespace corvane {

class TDBDictionary;
class TSchemaChoiceOptions;

class TSchemaChoiceController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TSchemaChoiceController"; }
  void CreateView() override;
  void ViewToOptions() override;
  void OptionsToView() override;
  bool ValidateOptions() override;

  void SelectAll(bool ticked);
  // Ticks exactly the named tables (letter case matters).
  void TickOnly(const std::vector<std::string>& names);
  // The ticked tables, in grid order.
  std::vector<std::string> TickedItems() const;

 private:
  TSchemaChoiceOptions& Choice() const;
  void FillSchemas();
  void SelectSchema(const std::string& name);
  void SchemaChanged();
  // The schema model's tables, every row ticked.
  void FillGrid();

  TDBDictionary* dictionary_ = nullptr;
};

class TNItemSourceSetController : public TSourceSetController {
 public:
  explicit TNItemSourceSetController(std::unique_ptr<TDataConvertController> choice);
  std::string ClassName() const override { return "TNItemSourceSetController"; }
  void SetOptions(TDataConvertModel* options) override;
  void InitUIForSubControllers() override;
  TDataConvertController& Choice() const { return *subs_.front(); }
  // Next on the page: the ticks into the model, checked; then the inner
  // source points at the first chosen table and the change goes out.
  bool TakeChoice();
};

// The set controller of a set source type, holding the choice controller
// registered for the stripped type.
std::unique_ptr<TSourceSetController> NewSourceSetController(TConvertSessionObjectFactory& factory,
                                                               const std::string& sourceType);
void RegisterNItemSourceControllerClasses();

}  // namespace corvane
