// The controllers of the destination table page: T1ItemDestSetController is
// the destination area of a one-item wizard and holds the destination
// controller of the destination type; TTableDestController shows the schema
// and table lists, "New Table" and "Refresh", the load type and the update
// key of a table destination.
#pragma once

#include <memory>
#include <string>

#include "ui/DataConvertController.h"

namespace corvane {

class TConvertSessionObjectFactory;
class TDBDictionary;
class TDestTableCreator;
class TSourceOptions;
class TSourceSetOptions;
class TTableDestOptions;

class TDestController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TDestController"; }
  // The source a new destination table is made from (not owned).
  void SetSourceOptions(TSourceOptions* source) { source_ = source; }
  TSourceOptions* SourceOptions() const { return source_; }
  // The source set changed: the table named like the source item is chosen
  // when the list has one (a change), else none.
  virtual void SourceSetChanged() {}
  // The destination rows in the SQL window.
  virtual void ViewDestData() {}

 protected:
  TSourceOptions* source_ = nullptr;
};

class TTableDestController : public TDestController {
 public:
  TTableDestController();
  ~TTableDestController() override;
  std::string ClassName() const override { return "TTableDestController"; }
  void CreateView() override;
  void ViewToOptions() override;
  void OptionsToView() override;
  bool ValidateOptions() override;
  void SourceSetChanged() override;
  void ViewDestData() override;

  // "New Table": the create-table dialog filled from the source; a created
  // table is listed and chosen.
  void NewTable();
  // Re-lists the tables, keeping the shown one.
  void RefreshTables();
  // Chooses a table by name (letter case ignored), as the user would.
  bool SelectTable(const std::string& name);
  // The schema the lists and new tables use ("" without schemas).
  std::string CurrentSchema() const;

 private:
  TTableDestOptions& Dest() const;
  void FillSchemas();
  void ListTables();
  void TableChosen();
  void LoadTypeChosen();
  void FillUpdateKeys();

  TDBDictionary* dictionary_ = nullptr;
  std::unique_ptr<TDestTableCreator> creator_;
};

class TDestSetController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TDestSetController"; }
  virtual void SetSourceSet(TSourceSetOptions* sourceSet) {}
  virtual void SourceSetChanged() {}
  virtual void ViewDestData() {}
};

class T1ItemDestSetController : public TDestSetController {
 public:
  explicit T1ItemDestSetController(std::unique_ptr<TDestController> dest);
  std::string ClassName() const override { return "T1ItemDestSetController"; }
  void SetOptions(TDataConvertModel* options) override;
  void InitUIForSubControllers() override;
  void SetSourceSet(TSourceSetOptions* sourceSet) override;
  void SourceSetChanged() override { Dest().SourceSetChanged(); }
  void ViewDestData() override { Dest().ViewDestData(); }
  TDestController& Dest() const { return static_cast<TDestController&>(*subs_.front()); }
};

std::unique_ptr<TDestController> NewDestController(TConvertSessionObjectFactory& factory,
                                                   const std::string& destType);
std::unique_ptr<TUIPackage> NewDestUIPackage(TConvertSessionObjectFactory& factory, const std::string& destType);
void RegisterDestControllerClasses();

}  // namespace corvane
