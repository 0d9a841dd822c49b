/*
 * Checks a table draft in a fixed order and stops at the first problem it finds: the table name,
 * then each column row in turn, then each index row. Problem() packs the place, row, cell and
 * message into the record the header declares. EarlierRowNamed() looks for a repeated trimmed name
 * among the rows before the current one. The creator, when given, adds its name rules and its
 * large object types. Without a creator, only blank names, a missing data type, missing index
 * columns and duplicate names are checked. A default record, whose Place is None, means the draft
 * passed.
 */
#include "schema/TableDraftCheck.h"

#include "app/StrUtil.h"
#include "schema/TableCreator.h"

namespace corvane {

namespace {

using TPlace = TTableDraftProblem::TPlace;
using TCell = TTableDraftProblem::TCell;

// Row is the zero-based position in Columns or Indexes, or -1 when the problem is not on a row.
TTableDraftProblem Problem(TPlace place, int row, TCell cell, std::string message) {
  TTableDraftProblem p;
  p.Place = place;
  p.Row = row;
  p.Cell = cell;
  p.Message = std::move(message);
  return p;
}

// The row (from 1) before `r` whose trimmed name is `name`; 0 when none.
template <class TRow>
size_t EarlierRowNamed(const std::vector<TRow>& rows, size_t r, const std::string& name) {
  // Only rows before r are searched, so the later of two equal names is the one reported. For
  // names ID, N and " ID " with r = 2, this returns 1. The comparison is exact after trimming, so
  // ID and id are different names.
  for (size_t e = 0; e < r; ++e) {
    if (Trim(rows[e].Name) == name) return e + 1;
  }
  return 0;
}

}  // namespace

TTableDraftProblem CheckTableDraft(const TTableDraft& draft, const TTableCreator* creator) {
  std::string table = Trim(draft.TableName);
  // A name made only of blanks or tabs trims to empty and is caught here, before the creator sees
  // it.
  if (table.empty()) return Problem(TPlace::TableName, -1, TCell::Name, "Please input Table Name");
  // With no creator, problem stays empty and any non-blank name passes.
  std::string problem = creator ? creator->ValidateTableName(table) : "";
  if (!problem.empty()) return Problem(TPlace::TableName, -1, TCell::Name, problem);
  // Row -1 because there is no row to point at.
  if (draft.Columns.empty()) return Problem(TPlace::Columns, -1, TCell::Name, "No Field, Please add");

  for (size_t r = 0; r < draft.Columns.size(); ++r) {
    const int row = static_cast<int>(r);
    const TTableDraft::TColumn& column = draft.Columns[r];
    // Messages count rows from 1 while Row stays zero-based, so row index 1 reads "Row: 2".
    std::string n = std::to_string(r + 1);
    std::string name = Trim(column.Name);
    if (name.empty()) return Problem(TPlace::Columns, row, TCell::Name, "Please input Field Name, Row: " + n);
    problem = creator ? creator->ValidateFieldName(name) : "";
    if (!problem.empty()) return Problem(TPlace::Columns, row, TCell::Name, problem + " Row: " + n);
    if (column.Type.empty()) {
      return Problem(TPlace::Columns, row, TCell::Type, "Please select Data Type, Row: " + n);
    }
    // Runs after the empty-type check, so Type is not empty here. A primary key is refused only
    // when the creator lists the type, as typed and untrimmed, among its large object types.
    if (creator && creator->LobTypes().Contains(column.Type) && column.PrimaryKey) {
      return Problem(TPlace::Columns, row, TCell::PrimaryKey,
                     "can not set primary key to data type " + column.Type);
    }
    // The duplicate test comes last in the row, so a blank or rejected name is reported before a
    // repeat. A nonzero result is the 1-based earlier row.
    if (size_t e = EarlierRowNamed(draft.Columns, r, name)) {
      return Problem(TPlace::Columns, row, TCell::Name,
                     "Duplicate column name \"" + name + "\" at row " + std::to_string(e) + " and row " + n);
    }
  }

  // Index rows are reached only when every column row passed. The Columns text of an index is
  // checked for emptiness only, not against the column names.
  for (size_t r = 0; r < draft.Indexes.size(); ++r) {
    const int row = static_cast<int>(r);
    const TTableDraft::TIndex& index = draft.Indexes[r];
    std::string n = std::to_string(r + 1);
    std::string name = Trim(index.Name);
    if (name.empty()) return Problem(TPlace::Indexes, row, TCell::Name, "Please input Index Name, Row: " + n);
    problem = creator ? creator->ValidateIndexName(name) : "";
    if (!problem.empty()) return Problem(TPlace::Indexes, row, TCell::Name, problem + " Row: " + n);
    // An index without columns is pointed out at its name.
    if (index.Columns.empty()) {
      return Problem(TPlace::Indexes, row, TCell::Name, "Please input Columns, Row: " + n);
    }
    if (size_t e = EarlierRowNamed(draft.Indexes, r, name)) {
      return Problem(TPlace::Indexes, row, TCell::Name,
                     "Duplicate index name \"" + name + "\" at row " + std::to_string(e) + " and row " + n);
    }
  }
  // Place None converts to false, meaning no problem.
  return {};
}

}  // namespace corvane
