// Query columns -> proposed destination columns.
#include "schema/TableCreateHelper.h"

#include "app/Log.h"
#include "schema/DBHelper.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

void TTableCreateHelper::PrepareFieldTypes(const TStringList& fieldDataTypes,
                                           const std::string& destKind) {
  // The type map must know the destination kind before any type text is mapped below.
  typeMap_.SetDBType(destKind);
  TLog::Global().Debug("Source DB Type: Query");
  TLog::Global().Debug(fieldDataTypes.Text());
  // Cleared first, so a second call replaces the proposal rather than adding to it; each line
  // keeps the source field's name and position.
  FieldTypes.Clear();
  for (size_t i = 0; i < fieldDataTypes.Count(); ++i) {
    FieldTypes.Add(fieldDataTypes.Name(i) + "=" +
                   typeMap_.MapDelphiType(fieldDataTypes.ValueFromIndex(i)));
  }
  std::unique_ptr<TDBHelper> helper = TDBObjectFactory::CreateDBHelper(destKind);
  // The destination's helper then rewrites the mapped type texts in place.
  helper->AdjustFieldTypes(FieldTypes);
  TLog::Global().Debug("Dest DB Type: " + destKind);
  TLog::Global().Debug(FieldTypes.Text());
}

}  // namespace corvane
