// The control sets of the wizards that convert a set of tables: the table
// grid of the source set page, the schema and load type of the destination
// set page, the item map grid, and the second progress bar of the
// conversion page. TBatchConvertUIPackage also hands the item map grid to
// the conversion area, so that each table's result shows in its row.
#pragma once

#include <memory>

#include "ui/UIPackage.h"

class QGroupBox;

namespace corvane {

class TSourceItemsUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TSourceItemsUIPackage"; }
  void Bind(QWidget* page) override;
  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
  QTableWidget* grdTableList = nullptr;  // optional
};

// The schema and the tables chosen from it.
class TSchemaChoiceUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TSchemaChoiceUIPackage"; }
  void Bind(QWidget* page) override {
    Schema.Bind(page);
    Items.Bind(page);
  }
  TSourceSchemaUIPackage Schema;
  TSourceItemsUIPackage Items;
};

class TNItemSourceSetUIPackage : public TUIPackage {
 public:
  explicit TNItemSourceSetUIPackage(std::unique_ptr<TUIPackage> choice) : Choice(std::move(choice)) {}
  std::string ClassName() const override { return "TNItemSourceSetUIPackage"; }
  void Bind(QWidget* page) override { Choice->Bind(page); }
  std::unique_ptr<TUIPackage> Choice;
};

class TDestBatchDBUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TDestBatchDBUIPackage"; }
  void Bind(QWidget* page) override;
  QGroupBox* rgConvertType = nullptr;
};

// The destination schema with its table list, and the load type of all tables.
class TSchemaContainUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TSchemaContainUIPackage"; }
  void Bind(QWidget* page) override {
    Schema.Bind(page);
    Batch.Bind(page);
  }
  TDestSchemaUIPackage Schema;
  TDestBatchDBUIPackage Batch;
};

class TNItemDestSetUIPackage : public TUIPackage {
 public:
  explicit TNItemDestSetUIPackage(std::unique_ptr<TUIPackage> contain) : Contain(std::move(contain)) {}
  std::string ClassName() const override { return "TNItemDestSetUIPackage"; }
  void Bind(QWidget* page) override { Contain->Bind(page); }
  std::unique_ptr<TUIPackage> Contain;
};

// The grid of the item map page and the column of each of its parts.
struct TItemMapColumnConfig {
  int Include = 0;
  int Source = 1;
  int Dest = 2;
  int Fields = 3;
  int Result = 4;
  int Rows = 5;
};

class TItemMapUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TItemMapUIPackage"; }
  void Bind(QWidget* page) override;
  QTableWidget* grdTables = nullptr;
  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
  TItemMapColumnConfig Columns;
};

class TProgressBatchOutputUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TProgressBatchOutputUIPackage"; }
  void Bind(QWidget* page) override;
  QProgressBar* pbBatch = nullptr;
  QLabel* lblBatchMessage = nullptr;
  QLabel* lblBatchNotify = nullptr;
  QLabel* lblBatchPercent = nullptr;
};

// The conversion area of a set session: the row bar, the item bar and,
// when the wizard has an item map page, that page's grid for the results.
class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage {
 public:
  std::string ClassName() const override { return "TNItemConvertExecuteUIPackage"; }
  void Bind(QWidget* page) override {
    TConvertExecuteUIPackage::Bind(page);
    Batch.Bind(page);
  }
  TProgressBatchOutputUIPackage Batch;
  QTableWidget* ItemGrid = nullptr;  // not bound: handed over
  TItemMapColumnConfig ItemColumns;
};

// The control sets of the all-tables wizard.
class TBatchConvertUIPackage : public TConvertUIPackage {
 public:
  std::string ClassName() const override { return "TBatchConvertUIPackage"; }
  // Once both areas are bound: the item map grid goes to the conversion area.
  void HandItemGridToConvert();
};

// The source area of a set source type ("TableSet"), the destination area
// of a set destination type, made through the factory's registrations of
// the stripped type.
class TConvertSessionObjectFactory;
std::unique_ptr<TUIPackage> NewSourceSetUIPackage(TConvertSessionObjectFactory& factory,
                                                  const std::string& sourceType);
std::unique_ptr<TUIPackage> NewDestSetUIPackage(TConvertSessionObjectFactory& factory,
                                                const std::string& destType);
void RegisterBatchUIPackageClasses();

}  // namespace corvane
