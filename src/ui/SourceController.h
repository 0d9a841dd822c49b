// The controllers of the source pages. T1ItemSourceSetController is the
// source area of a one-item wizard; it holds the show-data controller of the
// source type, which keeps the page's data grid in step with the source and
// holds the plain controller of that type: the table source (schema, views,
// table) or the query source (the SQL editor and "Show Data").
#pragma once

#include <memory>
#include <string>

#include "ui/DataConvertController.h"

class QTableWidget;

namespace corvane {

class TDBDictionary;
class TSourceOptions;
class TTableSourceOptions;
class TQuerySourceOptions;
class TSourceSetOptions;
class TConvertSessionObjectFactory;

class TSourceController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TSourceController"; }
  TSourceOptions* SourceOptions() const;
};

// The schema list, "Show Views" and the table list of a table source.
class TTableSourceController : public TSourceController {
 public:
  std::string ClassName() const override { return "TTableSourceController"; }
  void CreateView() override;
  void ViewToOptions() override;
  void OptionsToView() override;
  bool ValidateOptions() override;

  // Chooses a table by name (letter case ignored), as the user would.
  bool SelectTable(const std::string& name);

 private:
  TTableSourceOptions& Table() const;
  void FillSchemas();
  // Shows the named schema; a name that is not listed says so and leaves no
  // schema selected.
  void SelectSchema(const std::string& name);
  // Re-lists the tables of the shown schema, keeping the shown table.
  void ListTables();
  void SchemaChanged();

  TDBDictionary* dictionary_ = nullptr;
  std::string listedSchema_;
  bool listedViews_ = false;
  bool listed_ = false;
};

class TQuerySourceController : public TSourceController {
 public:
  std::string ClassName() const override { return "TQuerySourceController"; }
  void CreateView() override;
  void ViewToOptions() override;
  void OptionsToView() override;
  bool ValidateOptions() override;

 private:
  TQuerySourceOptions& Query() const;
};

// The page's data grid: the source's columns and preview rows.
class TSourceDataGridMapper {
 public:
  explicit TSourceDataGridMapper(QTableWidget* grid) : grid_(grid) {}
  void Fill(const TSourceOptions& source);

 private:
  QTableWidget* grid_;
};

class TShowDataSourceController : public TSourceController {
 public:
  explicit TShowDataSourceController(std::unique_ptr<TDataConvertController> origin);
  std::string ClassName() const override { return "TShowDataSourceController"; }
  void SetOptions(TDataConvertModel* options) override;
  void InitUIForSubControllers() override;
  void CreateView() override;
  void OptionsToView() override;
  TDataConvertController& Origin() const { return *subs_.front(); }

 private:
  void SourceChanged();
  std::unique_ptr<TSourceDataGridMapper> grid_;
};

class TSourceSetController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TSourceSetController"; }
};

class T1ItemSourceSetController : public TSourceSetController {
 public:
  explicit T1ItemSourceSetController(std::unique_ptr<TDataConvertController> source);
  std::string ClassName() const override { return "T1ItemSourceSetController"; }
  void SetOptions(TDataConvertModel* options) override;
  void InitUIForSubControllers() override;
  TDataConvertController& Source() const { return *subs_.front(); }
};

// The source controller registered for a source type ("Table", "Query"):
// the show-data controller of its "_Origin" type where one is registered.
std::unique_ptr<TDataConvertController> NewSourceController(TConvertSessionObjectFactory& factory,
                                                            const std::string& sourceType);
// The control set of the same.
std::unique_ptr<TUIPackage> NewSourceUIPackage(TConvertSessionObjectFactory& factory,
                                               const std::string& sourceType);
void RegisterSourceControllerClasses();

}  // namespace corvane
