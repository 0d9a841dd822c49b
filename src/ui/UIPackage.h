// Control sets: the controls of one area of a wizard, found on a page by
// their component names when the wizard is built. A controller works only
// through its control set, so the same controller serves any page that has
// the named controls.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "app/Errors.h"
#include "app/Object.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;
class QsciScintilla;

namespace corvane {

class TUIPackage : public TObject {
 public:
  std::string ClassName() const override { return "TUIPackage"; }
  // Looks up the set's controls on the page.
  virtual void Bind(QWidget* page) = 0;

 protected:
  // The page's control of that name. A required control that is missing
  // raises "Can not find 'name' in 'page'"; an optional one gives null.
  template <class T>
  static T* Find(QWidget* page, const char* name, bool required = true) {
    T* control = page->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr && required) {
      throw ECorvaneError(std::string("Can not find '") + name + "' in '" +
                          page->objectName().toStdString() + "'");
    }
    return control;
  }
};

// A control set of an area the page does not have.
class TPartUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TPartUIPackage"; }
  void Bind(QWidget*) override {}
};

// The control set as the class a controller expects; raises "Cast Error:
// ..." for any other.
template <class T>
T& PackageAs(TUIPackage* package, const char* base, const char* expected) {
  auto* typed = dynamic_cast<T*>(package);
  if (typed == nullptr) {
    throw ECorvaneError(std::string("Cast Error: ") + base + " to " + expected +
                        ", Real type: " + (package ? package->ClassName() : std::string("nil")));
  }
  return *typed;
}

class TSourceSchemaUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TSourceSchemaUIPackage"; }
  void Bind(QWidget* page) override;
  QLabel* lblSourceSchema = nullptr;
  QComboBox* cbbSourceSchema = nullptr;
  QCheckBox* chkShowViews = nullptr;
};

class TSourceTableUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TSourceTableUIPackage"; }
  void Bind(QWidget* page) override;
  QLabel* lblSourceTable = nullptr;
  QComboBox* cbbSourceTable = nullptr;
};

class TTableSourceUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TTableSourceUIPackage"; }
  void Bind(QWidget* page) override {
    Schema.Bind(page);
    Table.Bind(page);
  }
  TSourceSchemaUIPackage Schema;
  TSourceTableUIPackage Table;
};

class TSourceQueryUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TSourceQueryUIPackage"; }
  void Bind(QWidget* page) override;
  QsciScintilla* edtSql = nullptr;
  QPushButton* btnGetFields = nullptr;  // optional
};

class TQuerySourceUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TQuerySourceUIPackage"; }
  void Bind(QWidget* page) override { Query.Bind(page); }
  TSourceQueryUIPackage Query;
};

// The control set of a source that also shows its rows: the set of the
// plain source type and the data grid.
class TShowDataSourceUIPackage : public TUIPackage {
 public:
  explicit TShowDataSourceUIPackage(std::unique_ptr<TUIPackage> origin) : Origin(std::move(origin)) {}
  std::string ClassName() const override { return "TShowDataSourceUIPackage"; }
  void Bind(QWidget* page) override;
  std::unique_ptr<TUIPackage> Origin;
  QTableWidget* grdData = nullptr;  // optional
};

class TDestSchemaUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TDestSchemaUIPackage"; }
  void Bind(QWidget* page) override;
  QLabel* lblDestSchema = nullptr;
  QComboBox* cbbDestSchema = nullptr;
  QTableWidget* grdTableList = nullptr;  // optional
};

class TDestTableUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TDestTableUIPackage"; }
  void Bind(QWidget* page) override;
  QComboBox* cbbDestTable = nullptr;
  QToolButton* btnNewTable = nullptr;
  QToolButton* btnRefreshTables = nullptr;
  QComboBox* cbbLoadType = nullptr;
  QLabel* lblUpdateKey = nullptr;
  QComboBox* cbbUpdateKey = nullptr;
};

class TTableDestUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TTableDestUIPackage"; }
  void Bind(QWidget* page) override {
    Schema.Bind(page);
    Table.Bind(page);
  }
  TDestSchemaUIPackage Schema;
  TDestTableUIPackage Table;
};

class TFieldMapUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TFieldMapUIPackage"; }
  void Bind(QWidget* page) override;
  QTableWidget* grdFields = nullptr;
  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
};

class TConvertRowsSelectUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TConvertRowsSelectUIPackage"; }
  void Bind(QWidget* page) override;
  QComboBox* cbbConvertRows = nullptr;
  QSpinBox* edtConvertRows = nullptr;
  QSpinBox* edtSkipRows = nullptr;
  QLabel* lblSkipRows = nullptr;
};

class TConvertMiscUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TConvertMiscUIPackage"; }
  void Bind(QWidget* page) override;
  QSpinBox* edtErrorsToAllow = nullptr;
  QLineEdit* edtLogFile = nullptr;
};

class TGridPreviewUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TGridPreviewUIPackage"; }
  void Bind(QWidget* page) override;
  QTableWidget* grdPreview = nullptr;
};

class TOutputUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TOutputUIPackage"; }
  void Bind(QWidget* page) override;
  QProgressBar* pbConvert = nullptr;
  QLabel* lblMessage = nullptr;
  QLabel* lblNotify = nullptr;
  QLabel* lblPercent = nullptr;
  QPlainTextEdit* memOutput = nullptr;
};

class TConvertExecuteUIPackage : public TUIPackage {
 public:
  std::string ClassName() const override { return "TConvertExecuteUIPackage"; }
  void Bind(QWidget* page) override;
  TOutputUIPackage Output;
  QPushButton* btnView = nullptr;
};

// One control set per area of a wizard.
class TConvertUIPackage : public TObject {
 public:
  std::string ClassName() const override { return "TConvertUIPackage"; }
  std::unique_ptr<TUIPackage> SourceArea;
  std::unique_ptr<TUIPackage> DestArea;
  std::unique_ptr<TUIPackage> ItemMap;
  std::unique_ptr<TUIPackage> FieldMap;
  std::unique_ptr<TUIPackage> Preview;
  std::unique_ptr<TUIPackage> RowsSelect;
  std::unique_ptr<TUIPackage> Convert;
  std::unique_ptr<TUIPackage> Misc;
};

// Registers the control sets created by name with the class registry.
void RegisterUIPackageClasses();

}  // namespace corvane
