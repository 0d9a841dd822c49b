/*
 * Binds each control set to a page by looking up its controls by object name, and registers the
 * three top-level source and destination sets with the class registry so that they can be created
 * by name. Composite sets bind their parts in turn, so one Bind call on a page fills every field
 * beneath it. Controls passed false to Find are optional and stay null when the page lacks them.
 * Any other missing control throws at bind time, before a controller can use the set.
 */
#include "ui/UIPackage.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include "app/RttiUtil.h"

namespace corvane {

void TSourceSchemaUIPackage::Bind(QWidget* page) {
  lblSourceSchema = Find<QLabel>(page, "lblSourceSchema");
  cbbSourceSchema = Find<QComboBox>(page, "cbbSourceSchema");
  chkShowViews = Find<QCheckBox>(page, "chkShowViews");
}

void TSourceTableUIPackage::Bind(QWidget* page) {
  lblSourceTable = Find<QLabel>(page, "lblSourceTable");
  cbbSourceTable = Find<QComboBox>(page, "cbbSourceTable");
}

void TSourceQueryUIPackage::Bind(QWidget* page) {
  edtSql = Find<QsciScintilla>(page, "edtSql");
  // A query page may lack the fields button, so btnGetFields can be null after binding and users
  // of the set must check it.
  btnGetFields = Find<QPushButton>(page, "btnGetFields", false);
}

void TShowDataSourceUIPackage::Bind(QWidget* page) {
  // The wrapped set binds first on the same page, so its required controls are checked before the
  // optional data grid; a null Origin is skipped.
  if (Origin) Origin->Bind(page);
  grdData = Find<QTableWidget>(page, "grdData", false);
}

void TDestSchemaUIPackage::Bind(QWidget* page) {
  lblDestSchema = Find<QLabel>(page, "lblDestSchema");
  cbbDestSchema = Find<QComboBox>(page, "cbbDestSchema");
  grdTableList = Find<QTableWidget>(page, "grdTableList", false);
}

void TDestTableUIPackage::Bind(QWidget* page) {
  cbbDestTable = Find<QComboBox>(page, "cbbDestTable");
  btnNewTable = Find<QToolButton>(page, "btnNewTable");
  btnRefreshTables = Find<QToolButton>(page, "btnRefreshTables");
  cbbLoadType = Find<QComboBox>(page, "cbbLoadType");
  lblUpdateKey = Find<QLabel>(page, "lblUpdateKey");
  cbbUpdateKey = Find<QComboBox>(page, "cbbUpdateKey");
}

void TFieldMapUIPackage::Bind(QWidget* page) {
  grdFields = Find<QTableWidget>(page, "grdFields");
  btnSelectAll = Find<QPushButton>(page, "btnSelectAll");
  btnSelectNone = Find<QPushButton>(page, "btnSelectNone");
}

void TConvertRowsSelectUIPackage::Bind(QWidget* page) {
  cbbConvertRows = Find<QComboBox>(page, "cbbConvertRows");
  edtConvertRows = Find<QSpinBox>(page, "edtConvertRows");
  edtSkipRows = Find<QSpinBox>(page, "edtSkipRows");
  lblSkipRows = Find<QLabel>(page, "lblSkipRows");
}

void TConvertMiscUIPackage::Bind(QWidget* page) {
  edtErrorsToAllow = Find<QSpinBox>(page, "edtErrorsToAllow");
  edtLogFile = Find<QLineEdit>(page, "edtLogFile");
}

void TGridPreviewUIPackage::Bind(QWidget* page) { grdPreview = Find<QTableWidget>(page, "grdPreview"); }

void TOutputUIPackage::Bind(QWidget* page) {
  pbConvert = Find<QProgressBar>(page, "pbConvert");
  lblMessage = Find<QLabel>(page, "lblMessage");
  lblNotify = Find<QLabel>(page, "lblNotify");
  lblPercent = Find<QLabel>(page, "lblPercent");
  memOutput = Find<QPlainTextEdit>(page, "memOutput");
}

void TConvertExecuteUIPackage::Bind(QWidget* page) {
  // The output controls are looked up on the same page as the view button, so the execute page
  // must carry both groups.
  Output.Bind(page);
  btnView = Find<QPushButton>(page, "btnView");
}

void RegisterUIPackageClasses() {
  // The registry name drops the leading T of the class, so TTableSourceUIPackage is registered
  // under QualifiedClassName("TableSourceUIPackage").
  TRttiUtil::RegisterClass<TTableSourceUIPackage>(QualifiedClassName("TableSourceUIPackage"));
  TRttiUtil::RegisterClass<TQuerySourceUIPackage>(QualifiedClassName("QuerySourceUIPackage"));
  TRttiUtil::RegisterClass<TTableDestUIPackage>(QualifiedClassName("TableDestUIPackage"));
}

}  // namespace corvane
