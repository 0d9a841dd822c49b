// TItemMapItem: one row of a table map, the pairing of a source table with
// its destination table ("To Be Created" when the table does not exist yet).
// Also the TableMaps value form: a bar list of "selected;source;dest"
// records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

inline constexpr std::string_view kToBeCreated = "To Be Created";

struct TItemMapItem {
  bool Selected = false;
  std::string SourceItem;
  std::string DestItem;

  bool operator==(const TItemMapItem& other) const = default;
};

using TItemMapItems = std::vector<TItemMapItem>;

// The TableMaps value of the rows: every row, selected or not.
std::string FormatTableMaps(const TItemMapItems& rows);
// The selected entries of a TableMaps value, in order. Fields may be
// separated by "#" when the value holds no ";". An empty value has no
// entries. An entry whose first field is no map flag raises EConvertError;
// one with fewer than three fields raises EFileError.
TItemMapItems ParseTableMaps(std::string_view value);

}  // namespace corvane
