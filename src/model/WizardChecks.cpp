/*
 * Static checks that each return an empty optional when a wizard page may go on, or a
 * TCheckFailure with the message, the control to focus and, for grid checks, the 0-based row. Each
 * check returns on its first failing rule, so the order of tests inside a method decides which
 * message the user sees. Alongside them sit small helpers for the update-key list, and for
 * matching a batch run's reported items to grid rows and outcome colours.
 */
#include "model/WizardChecks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/StrUtil.h"

namespace corvane {

namespace {

// Row defaults to -1 for failures that point at a control rather than at a grid row.
TCheckResult Fail(std::string message, std::string control, int row = -1) {
  return TCheckFailure{std::move(message), std::move(control), row};
}

}  // namespace

// When the schema list is empty there is nothing to pick, so an empty schema passes; only a list
// with entries demands a choice.
TCheckResult TWizardChecks::SourceSchema(bool schemaListHasEntries, const std::string& schema) {
  if (schemaListHasEntries && schema.empty()) return Fail("choice or input schema name", "cbbSourceSchema");
  return std::nullopt;
}

TCheckResult TWizardChecks::SourceTable(const std::string& table) {
  if (table.empty()) return Fail("choice or input table name", "cbbSourceTable");
  return std::nullopt;
}

TCheckResult TWizardChecks::SourceQuery(const std::string& sql) {
  // The query is trimmed first, so text made only of spaces, tabs and line breaks counts as blank.
  if (Trim(sql).empty()) return Fail("Please input query.", "edtSql");
  return std::nullopt;
}

TCheckResult TWizardChecks::SourceItems(int tickedCount) {
  // Zero and negative counts both fail.
  if (tickedCount <= 0) return Fail("Please select items.", "grdTableList");
  return std::nullopt;
}

TCheckResult TWizardChecks::DestTable(const std::string& table, const std::string& loadType,
                                      const std::string& updateKey) {
  // The table and load type are trimmed before the emptiness test; the update key is only tested
  // for being empty, and only for load types that write by a key.
  if (Trim(table).empty()) return Fail("select table name", "cbbDestTable");
  if (Trim(loadType).empty()) return Fail("select load type", "cbbLoadType");
  if (UsesUpdateKey(loadType) && updateKey.empty()) return Fail("select update key", "cbbUpdateKey");
  return std::nullopt;
}

TCheckResult TWizardChecks::FieldMap(const TFieldMapRows& rows, const std::string& updateKey) {
  bool any = false;
  // The first pass only establishes that some row is ticked; the later passes rely on it.
  for (const auto& row : rows) any = any || row.Selected;
  if (!any) return Fail("please select table fields.", "grdFields");
  // Every ticked row is checked for a destination before any duplicate test runs, so rows A→X,
  // B→X, C→"" fail on row 3's missing field, not on the duplicate at row 2.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].Selected && rows[i].DestField.empty()) {
      return Fail("please config field #" + std::to_string(i + 1), "grdFields", static_cast<int>(i));
    }
  }
  // Each ticked row j is compared with every earlier ticked row i, exactly and case-sensitively;
  // the failure names and selects the later row, e.g. NAME at rows 1 and 3 gives "field #3 should
  // not same as field #1".
  for (size_t j = 0; j < rows.size(); ++j) {
    if (!rows[j].Selected) continue;
    for (size_t i = 0; i < j; ++i) {
      if (rows[i].Selected && rows[i].DestField == rows[j].DestField) {
        return Fail("field #" + std::to_string(j + 1) + " should not same as field #" +
                        std::to_string(i + 1) + " please change it.",
                    "grdFields", static_cast<int>(j));
      }
    }
  }
  if (!updateKey.empty()) {
    bool mapped = false;
    // The key must equal the destination of a ticked row; a matching unticked row does not count.
    for (const auto& row : rows) mapped = mapped || (row.Selected && row.DestField == updateKey);
    // No control is named, so the page focuses nothing for this failure.
    if (!mapped) return Fail("Please check Update Key: " + updateKey, "");
  }
  return std::nullopt;
}

TCheckResult TWizardChecks::LogFile(const std::string& fileName) {
  // An empty name passes without touching the file system.
  if (fileName.empty()) return std::nullopt;
  // Append mode creates a missing file but leaves an existing file's content in place; the handle
  // is closed at once because only the ability to open is being tested.
  FILE* file = std::fopen(fileName.c_str(), "a");
  if (file == nullptr) {
    // strerror(errno) adds the system's reason for the failure to the message.
    return Fail("Can not create log file \"" + fileName + "\": " + std::strerror(errno) +
                    ", please select another file.",
                "edtLogFile");
  }
  std::fclose(file);
  return std::nullopt;
}

bool TWizardChecks::UsesUpdateKey(const std::string& loadType) {
  // Compared exactly, so letter case matters.
  return loadType == "Update" || loadType == "Upsert";
}

TStringList TWizardChecks::UpdateKeyChoices(const TStringList& uniqueFields, const TStringList& fieldNames) {
  TStringList choices;
  // AddUnique keeps the first occurrence, so a unique field that is also in fieldNames stays at
  // the front: {ID} and {NAME, ID, CREATED} give ID, NAME, CREATED.
  for (const auto& name : uniqueFields) choices.AddUnique(name);
  for (const auto& name : fieldNames) choices.AddUnique(name);
  return choices;
}

TCheckResult TWizardChecks::ItemMap(const TItemMapItems& rows, const TStringList& fieldsMaps) {
  bool any = false;
  for (const auto& row : rows) any = any || row.Selected;
  // An empty row list fails here too, since nothing is ticked.
  if (!any) return Fail("please select items", "grdTables");
  for (size_t i = 0; i < rows.size(); ++i) {
    // Destinations are trimmed, so spaces alone count as missing; every pair is checked for a
    // destination before any field map is looked at.
    if (rows[i].Selected && Trim(rows[i].DestItem).empty()) {
      return Fail("please config dest table #" + std::to_string(i + 1), "grdTables", static_cast<int>(i));
    }
  }
  if (!any) return Fail("please select tables", "grdTables");
  for (size_t i = 0; i < rows.size(); ++i) {
    const TItemMapItem& row = rows[i];
    // Pairs into kToBeCreated are skipped: their table is made from the source, so no field map is
    // checked.
    if (!row.Selected || row.DestItem == kToBeCreated) continue;
    const std::string head = "please config table #" + std::to_string(i + 1) + " " + row.SourceItem;
    // The field map text is looked up by the source table name; a table with no entry yields empty
    // text and fails naming that pair.
    std::string text = fieldsMaps.Value(row.SourceItem);
    if (text.empty()) return Fail(head + " fields", "grdTables", static_cast<int>(i));
    TFieldMapRows fields = FieldMapRowsFromText(text);
    for (size_t j = 0; j < fields.size(); ++j) {
      // A ticked field needs both a source and a destination; unticked fields may stay unmapped.
      // The failure selects the table's row i, while the message names field j+1.
      if (fields[j].Selected && (fields[j].SourceField.empty() || fields[j].DestField.empty())) {
        return Fail(head + " field #" + std::to_string(j + 1) + " " + fields[j].SourceField, "grdTables",
                    static_cast<int>(i));
      }
    }
  }
  return std::nullopt;
}

int TBatchResults::FindRow(const std::vector<std::string>& names, const std::string& name) {
  // All names are searched for an exact match first, so with "emp" and "EMP" present, "EMP" finds
  // row 1 rather than row 0.
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    // Only then a case-blind search, returning the first match.
    if (SameText(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

unsigned TBatchResults::OutcomeColor(const std::string& outcome) {
  // Comparisons are exact and case-sensitive; any other text, kNotRun included, falls through to
  // the last colour.
  if (outcome == "Failed") return 0xFF0000;
  if (outcome == "Partly") return 0x800080;
  if (outcome == "Success") return 0x008000;
  return 0x808000;
}

std::vector<std::string> TBatchResults::NotRun(const std::vector<std::string>& planned,
                                               const std::vector<std::string>& reported) {
  std::vector<std::string> missing;
  for (const auto& name : planned) {
    // Through FindRow's case-blind fallback a reported "big" accounts for a planned "BIG", so only
    // names with no match of either kind are returned.
    if (FindRow(reported, name) < 0) missing.push_back(name);
  }
  return missing;
}

}  // namespace corvane
