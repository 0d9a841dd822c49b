/*
 * Binds the set wizards' control sets to controls looked up by name on a page, and builds the
 * source and destination set areas from class names that the session factory gives for a type with
 * its set marker stripped. Each wrapper area owns the package it was built around and passes Bind
 * on to it. HandItemGridToConvert is run once the item map and conversion areas are bound, and it
 * links the map's grid and column layout into the conversion area. RegisterBatchUIPackageClasses
 * makes the schema choice and schema contain packages creatable by their qualified names.
 */
#include "ui/BatchConvertUIPackage.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "app/RttiUtil.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/ConvertTypeOptions.h"

namespace corvane {

void TSourceItemsUIPackage::Bind(QWidget* page) {
  btnSelectAll = Find<QPushButton>(page, "btnSelectAll");
  btnSelectNone = Find<QPushButton>(page, "btnSelectNone");
  grdTableList = Find<QTableWidget>(page, "grdTableList", false);
}

void TDestBatchDBUIPackage::Bind(QWidget* page) { rgConvertType = Find<QGroupBox>(page, "rgConvertType"); }

void TItemMapUIPackage::Bind(QWidget* page) {
  grdTables = Find<QTableWidget>(page, "grdTables");
  btnSelectAll = Find<QPushButton>(page, "btnSelectAll");
  btnSelectNone = Find<QPushButton>(page, "btnSelectNone");
}

void TProgressBatchOutputUIPackage::Bind(QWidget* page) {
  pbBatch = Find<QProgressBar>(page, "pbBatch");
  lblBatchMessage = Find<QLabel>(page, "lblBatchMessage");
  lblBatchNotify = Find<QLabel>(page, "lblBatchNotify");
  lblBatchPercent = Find<QLabel>(page, "lblBatchPercent");
}

// Convert goes through PackageAs before map is checked; when ItemMap is not an item map package
// the method returns and convert keeps a null grid. Only the grid pointer and its column numbers
// are copied, and the grid still belongs to the page.
void TBatchConvertUIPackage::HandItemGridToConvert() {
  auto* map = dynamic_cast<TItemMapUIPackage*>(ItemMap.get());
  auto& convert = PackageAs<TNItemConvertExecuteUIPackage>(Convert.get(), "TUIPackage",
                                                           "TNItemConvertExecuteUIPackage");
  if (map == nullptr) return;
  convert.ItemGrid = map->grdTables;
  convert.ItemColumns = map->Columns;
}

// stem is the factory's class name for the stripped type with this suffix; it is qualified before
// the lookup, and the created package is wrapped so that Bind reaches it.
std::unique_ptr<TUIPackage> NewSourceSetUIPackage(TConvertSessionObjectFactory& factory,
                                                  const std::string& sourceType) {
  std::string stem = factory.GetSourceTypeClass(TConvertTypeOptions::StripSet(sourceType), "SourceSetChoiceUIPackage");
  return std::make_unique<TNItemSourceSetUIPackage>(
      CreateObjectAs<TUIPackage>(QualifiedClassName(stem), "TUIPackage"));
}

std::unique_ptr<TUIPackage> NewDestSetUIPackage(TConvertSessionObjectFactory& factory,
                                                const std::string& destType) {
  std::string stem = factory.GetDestTypeClass(TConvertTypeOptions::StripSet(destType), "DestSetContainUIPackage");
  return std::make_unique<TNItemDestSetUIPackage>(
      CreateObjectAs<TUIPackage>(QualifiedClassName(stem), "TUIPackage"));
}

// Both classes are registered under qualified names, so CreateObjectAs can build them when a
// factory lookup names them.
void RegisterBatchUIPackageClasses() {
  TRttiUtil::RegisterClass<TSchemaChoiceUIPackage>(QualifiedClassName("SchemaChoiceUIPackage"));
  TRttiUtil::RegisterClass<TSchemaContainUIPackage>(QualifiedClassName("SchemaContainUIPackage"));
}

}  // namespace corvane
