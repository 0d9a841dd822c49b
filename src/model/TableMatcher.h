// The table matcher of the item-map page: pairs every source table with the
// destination table of the same name (ignoring case; a path and an
// extension are taken off the source name first), else with the table its
// name becomes under the destination's name rules, else with "To Be
// Created". It also shows a stored table map again against the tables the
// destination has now.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/StringList.h"
#include "model/ItemMapItem.h"

namespace corvane {

class TTableMatcher {
 public:
  // The destination's name rules for a new table (the table creator's
  // cleaning); may be empty.
  using TNameRule = std::function<std::string(const std::string& name)>;

  // The source name without its path (up to the last "\" or ":") and
  // without its extension (the text from the last "."; its first occurrence
  // in the name is deleted).
  static std::string CandidateName(const std::string& sourceName);
  // The destination list of the page: the tables followed by "To Be Created".
  static TStringList DestinationList(const TStringList& tables);

  // One included row per source name.
  static TItemMapItems Match(const std::vector<std::string>& sourceNames,
                             const TStringList& destTables, const TNameRule& nameRule);
  // The rows of a stored map shown again: a stored destination as it is; a
  // stored "To Be Created" as the table of the source's name when that
  // exists now; a destination that no longer exists as "To Be Created"; a
  // source without a stored row not included.
  static TItemMapItems ShowStored(const std::vector<std::string>& sourceNames,
                                  const TItemMapItems& stored, const TStringList& destTables);
};

}  // namespace corvane
