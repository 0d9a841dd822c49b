// What a table typed into the create-table dialog must satisfy before it is
// built: a table name, a name and a data type per column and a name and
// columns per index, names the creator accepts, no primary key on a large
// object type, and no column or index name twice. The first problem found is
// reported with where it is, so the dialog can put the focus there.
#pragma once

#include <string>
#include <vector>

namespace corvane {

class TTableCreator;

// The dialog's rows as typed (names are trimmed by the check).
struct TTableDraft {
  struct TColumn {
    std::string Name;
    std::string Type;
    bool PrimaryKey = false;
  };
  struct TIndex {
    std::string Name;
    std::string Columns;
  };
  std::string TableName;
  std::vector<TColumn> Columns;
  std::vector<TIndex> Indexes;
};

struct TTableDraftProblem {
  enum class TPlace { None, TableName, Columns, Indexes };
  enum class TCell { Name, Type, PrimaryKey };
  TPlace Place = TPlace::None;
  // The row of Columns or Indexes; -1 for the table name and for "no columns".
  int Row = -1;
  TCell Cell = TCell::Name;
  std::string Message;

  explicit operator bool() const { return Place != TPlace::None; }
};

// The first problem of the draft; none when it can be built. The creator
// (optional) judges the names and knows the large object types.
TTableDraftProblem CheckTableDraft(const TTableDraft& draft, const TTableCreator* creator);

}  // namespace corvane
