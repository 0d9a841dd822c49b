// The table matcher.
#include "model/TableMatcher.h"

#include "app/StrUtil.h"

namespace corvane {

namespace {

// The table of the list equal to name ignoring case, with the list's
// spelling; "" when none.
std::string FindTable(const TStringList& tables, const std::string& name) {
  int i = tables.IndexOf(name);
  return i >= 0 ? tables[i] : std::string();
}

}  // namespace

std::string TTableMatcher::CandidateName(const std::string& sourceName) {
  std::string name = sourceName;
  // Only "\" and ":" end a path here; "/" does not. For example, "C:\data\emp.csv" becomes
  // "emp.csv".
  size_t cut = name.find_last_of("\\:");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    std::string extension = name.substr(dot);
    // For example, "x.csv.csv" yields extension ".csv", whose first occurrence is at 1, so the
    // result is "x.csv".
    name.erase(name.find(extension), extension.size());
  }
  return name;
}

TStringList TTableMatcher::DestinationList(const TStringList& tables) {
  TStringList list = tables;
  // "To Be Created" always comes last, after every table.
  list.Add(std::string(kToBeCreated));
  return list;
}

TItemMapItems TTableMatcher::Match(const std::vector<std::string>& sourceNames,
                                   const TStringList& destTables, const TNameRule& nameRule) {
  TItemMapItems rows;
  rows.reserve(sourceNames.size());
  for (const std::string& source : sourceNames) {
    std::string candidate = CandidateName(source);
    std::string dest = FindTable(destTables, candidate);
    // The name rule is tried only when the plain candidate has no table and a rule is given.
    if (dest.empty() && nameRule) dest = FindTable(destTables, nameRule(candidate));
    if (dest.empty()) dest = std::string(kToBeCreated);
    rows.push_back({true, source, dest});
  }
  return rows;
}

TItemMapItems TTableMatcher::ShowStored(const std::vector<std::string>& sourceNames,
                                        const TItemMapItems& stored, const TStringList& destTables) {
  TItemMapItems rows;
  rows.reserve(sourceNames.size());
  for (const std::string& source : sourceNames) {
    const TItemMapItem* found = nullptr;
    for (const auto& row : stored) {
      // Source names are compared exactly, and the first stored row with that name wins.
      if (row.SourceItem == source) {
        found = &row;
        break;
      }
    }
    if (!found) {
      // A source without a stored row is matched freshly without the name rule, then excluded.
      TItemMapItem row = Match({source}, destTables, nullptr).front();
      row.Selected = false;
      rows.push_back(std::move(row));
      continue;
    }
    std::string dest = found->DestItem;
    if (SameText(dest, kToBeCreated)) {
      // The lookup uses the whole source name, not CandidateName, so a path or an extension stays
      // part of it.
      std::string existing = FindTable(destTables, source);
      dest = existing.empty() ? std::string(kToBeCreated) : existing;
    } else if (FindTable(destTables, dest).empty()) {
      dest = std::string(kToBeCreated);
    }
    rows.push_back({found->Selected, source, dest});
  }
  return rows;
}

}  // namespace corvane
