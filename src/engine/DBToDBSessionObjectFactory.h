// TDBToDBSessionObjectFactory: the session object factory of this product.
// Its tables make the four session kinds (".uld", ".ulq", ".uls", ".ula")
// of database tables and queries into database tables, and its item-map
// columns serve table sets only. The user-interface stems in its tables
// (pages, controllers) are made creatable by the user interface itself.
#pragma once

#include "model/ConvertSessionObjectFactory.h"

namespace corvane {

class TDBToDBSessionObjectFactory : public TConvertSessionObjectFactory {
 public:
  // Fills the tables and registers the option model classes of its stems
  // with the class registry.
  TDBToDBSessionObjectFactory();
  std::string ClassName() const override { return "TDBToDBSessionObjectFactory"; }

  // "TableSet" only; "TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions
  // Error SourceType: " + type otherwise.
  std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(
      const std::string& sourceType) override;
  std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(
      const std::string& destType) override;
  // The destination table page hides its NULLIF column.
  bool ShowsNullIfColumn() const override { return false; }

 protected:
  void RegisterSessionExtensions() override;
  void RegisterSessionFileSettings() override;
  void RegisterFormClasses() override {}
  void RegisterTypeClasses() override;
};

// Makes the option model classes of the product's stems creatable by name
// ("UTableSourceOptions.TTableSourceOptions" ...). The factory calls it; it
// may be called again.
void RegisterSessionModelClasses();

}  // namespace corvane
