// TDBToDBSessionObjectFactory: this product's tables.
#include "engine/DBToDBSessionObjectFactory.h"

#include "app/Errors.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "model/DestSetContainOptions.h"
#include "model/ItemMapColumnOptions.h"
#include "model/QuerySourceOptions.h"
#include "model/SourceSetChoiceOptions.h"
#include "model/TableDestOptions.h"
#include "model/TableSourceOptions.h"

namespace corvane {

void RegisterSessionModelClasses() {
  TRttiUtil::RegisterClass<TTableSourceOptions>(QualifiedClassName("TableSourceOptions"));
  TRttiUtil::RegisterClass<TQuerySourceOptions>(QualifiedClassName("QuerySourceOptions"));
  TRttiUtil::RegisterClass<TSchemaChoiceOptions>(QualifiedClassName("SchemaChoiceOptions"));
  TRttiUtil::RegisterClass<TTableDestOptions>(QualifiedClassName("TableDestOptions"));
  TRttiUtil::RegisterClass<TSchemaContainOptions>(QualifiedClassName("SchemaContainOptions"));
}

TDBToDBSessionObjectFactory::TDBToDBSessionObjectFactory() { Initialize(); }

void TDBToDBSessionObjectFactory::RegisterSessionExtensions() {
  RegisterSessionExtension(".uld", "TableToTable");
  RegisterSessionExtension(".ulq", "QueryToTable");
  RegisterSessionExtension(".uls", "TableSetToTable");
  RegisterSessionExtension(".ula", "TableSetToTableSet");
}

void TDBToDBSessionObjectFactory::RegisterSessionFileSettings() {
  RegisterSessionFileSetting("TableToTable", {"TableSessions", "Import From Table Session(*.uld)|*.uld",
                                              "uld", "Load"});
  RegisterSessionFileSetting("QueryToTable", {"QuerySessions", "Import From Query Session(*.ulq)|*.ulq",
                                              "ulq", "Load"});
  RegisterSessionFileSetting("TableSetToTableSet",
                             {"AllSessions", "Batch Table Import Session(*.ula)|*.ula", "ula", "Load"});
  RegisterSessionFileSetting(
      "TableSetToTable",
      {"SimilarTablesSessions", "Similar Tables To 1 Table Import Session(*.uls)|*.uls", "uls", "Load"});
}

void TDBToDBSessionObjectFactory::RegisterTypeClasses() {
  struct Row {
    bool source;
    const char* type;
    const char* role;
    const char* stem;
  };
  static const Row kRows[] = {
      {true, "Table_Origin", "SourceUIPackage", "TableSourceUIPackage"},
      {true, "Table_Origin", "SourceOptions", "TableSourceOptions"},
      {true, "Table_Origin", "SourceController", "TableSourceController"},
      {true, "Query_Origin", "SourceUIPackage", "QuerySourceUIPackage"},
      {true, "Query_Origin", "SourceOptions", "QuerySourceOptions"},
      {true, "Query_Origin", "SourceController", "QuerySourceController"},
      {true, "Table", "SourceUIPackage", "ShowDataSourceUIPackage"},
      {true, "Table", "SourceOptions", "TableSourceOptions"},
      {true, "Table", "SourceController", "ShowDataSourceController"},
      {true, "Query", "SourceUIPackage", "ShowDataSourceUIPackage"},
      {true, "Query", "SourceOptions", "QuerySourceOptions"},
      {true, "Query", "SourceController", "ShowDataSourceController"},
      {true, "Table", "SourceSetChoiceUIPackage", "SchemaChoiceUIPackage"},
      {true, "Table", "SourceSetChoiceOptions", "SchemaChoiceOptions"},
      {true, "Table", "SourceSetChoiceController", "SchemaChoiceController"},
      {false, "Table", "DestUIPackage", "TableDestUIPackage"},
      {false, "Table", "DestOptions", "TableDestOptions"},
      {false, "Table", "DestController", "TableDestController"},
      {false, "Table", "DestSetContainUIPackage", "SchemaContainUIPackage"},
      {false, "Table", "DestSetContainOptions", "SchemaContainOptions"},
      {false, "Table", "DestSetContainController", "SchemaContainController"},
  };
  for (const Row& row : kRows) {
    if (row.source) {
      RegisterSourceTypeClass(row.type, row.role, row.stem);
    } else {
      RegisterDestTypeClass(row.type, row.role, row.stem);
    }
  }
  // The page and controller stems are registered by the user interface.
  RegisterSessionModelClasses();
}

std::unique_ptr<TItemMapSourceColumnOptions> TDBToDBSessionObjectFactory::NewItemMapSourceColumnOptions(
    const std::string& sourceType) {
  if (sourceType != "TableSet") {
    throw ECorvaneError("TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: " +
                        sourceType);
  }
  return std::make_unique<TTableItemMapSourceColumnOptions>();
}

std::unique_ptr<TItemMapDestColumnOptions> TDBToDBSessionObjectFactory::NewItemMapDestColumnOptions(
    const std::string& destType) {
  if (destType != "TableSet") {
    throw ECorvaneError("TDBToDBSessionObjectFactory.NewItemMapDestColumnOptions Error DestType: " +
                        destType);
  }
  return std::make_unique<TTableItemMapDestColumnOptions>();
}

}  // namespace corvane
