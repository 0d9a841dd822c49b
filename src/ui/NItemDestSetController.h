// The destination area of the all-tables wizard: TNItemDestSetController
// holds the container controller of the stripped destination type; for
// tables that is TSchemaContainController, which shows the destination
// schema with its tables and the load type of every table.
#pragma once

#include <memory>
#include <string>

#include "ui/DestController.h"

namespace corvane {

class TDBDictionary;
class TSchemaContainOptions;

class TSchemaContainController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TSchemaContainController"; }
  void CreateView() override;
  void ViewToOptions() override;
  void OptionsToView() override;

  // Chooses a schema as the user would.
  bool SelectSchema(const std::string& name);

 private:
  TSchemaContainOptions& Contain() const;
  void FillSchemas();
  // The selection rule: the entry equal to the name (letter case ignored),
  // else the first entry for a name not listed.
  void ShowSchema(const std::string& name);
  void SchemaChanged();
  void ListTables();

  TDBDictionary* dictionary_ = nullptr;
};

class TNItemDestSetController : public TDestSetController {
 public:
  explicit TNItemDestSetController(std::unique_ptr<TDataConvertController> contain);
  std::string ClassName() const override { return "TNItemDestSetController"; }
  void SetOptions(TDataConvertModel* options) override;
  void InitUIForSubControllers() override;
  // The rows of the table the inner destination points at: after a run the
  // last table it converted.
  void ViewDestData() override;
  TDataConvertController& Contain() const { return *subs_.front(); }
};

std::unique_ptr<TDestSetController> NewDestSetController(TConvertSessionObjectFactory& factory,
                                                         const std::string& destType);
void RegisterNItemDestControllerClasses();

}  // namespace corvane
