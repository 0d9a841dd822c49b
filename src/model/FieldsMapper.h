// TFieldsMapper: edits the field map of one row of a many-to-many table map
// in the "Map Fields" dialog. The stored map of the source table is shown
// when there is one, otherwise the column matcher's proposal; what the
// dialog returns with OK becomes the stored map.
#pragma once

#include <string>

#include "app/StringList.h"
#include "model/ColumnMatcher.h"
#include "model/ItemMapItem.h"

namespace corvane {

class TNItemSourceSetOptions;
class TNItemDestSetOptions;

// The dialog, supplied by the user interface.
class IFieldsMapDialog {
 public:
  virtual ~IFieldsMapDialog() = default;
  // Shows the rows for editing against the destination's fields; true when
  // closed with OK, the rows then holding the user's map.
  virtual bool Execute(TFieldMapRows& rows, const TStringList& destFields) = 0;
};

class TFieldsMapper {
 public:
  // fieldsMaps: the map's FieldsMaps list (not owned).
  TFieldsMapper(TNItemSourceSetOptions& sourceSet, TNItemDestSetOptions& destSet,
                TStringList& fieldsMaps)
      : sourceSet_(sourceSet), destSet_(destSet), fieldsMaps_(fieldsMaps) {}

  // Selects the row's source table and destination table (both refreshed),
  // fills the dialog and stores its result under the source table's name.
  // True when the dialog ended with OK.
  bool Execute(const TItemMapItem& row, IFieldsMapDialog& dialog);

 private:
  TNItemSourceSetOptions& sourceSet_;
  TNItemDestSetOptions& destSet_;
  TStringList& fieldsMaps_;
};

}  // namespace corvane
