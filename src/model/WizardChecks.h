// The checks a wizard page runs before Next lets the user on, and the small
// decisions its lists depend on (when the update key shows, what it offers).
// Pages show the failure's message, focus the named control (and select the
// row for the field map grid) and stay where they are.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/StringList.h"
#include "model/ColumnMatcher.h"
#include "model/ItemMapItem.h"

namespace corvane {

// A failed check: the message for the user and the control that gets the
// focus (its component name; "" for none), with the 0-based grid row.
struct TCheckFailure {
  std::string Message;
  std::string Control;
  int Row = -1;

  bool operator==(const TCheckFailure& other) const = default;
};

using TCheckResult = std::optional<TCheckFailure>;

class TWizardChecks {
 public:
  // Source pages. The schema check applies only when the list has entries.
  static TCheckResult SourceSchema(bool schemaListHasEntries, const std::string& schema);
  static TCheckResult SourceTable(const std::string& table);
  static TCheckResult SourceQuery(const std::string& sql);
  // The set page: at least one table ticked.
  static TCheckResult SourceItems(int tickedCount);

  // The destination table page: the table, the load type, the update key.
  static TCheckResult DestTable(const std::string& table, const std::string& loadType,
                                const std::string& updateKey);
  // The field map grid against the update key: something ticked, every
  // ticked row mapped, no field fed twice, the key among the mapped fields.
  static TCheckResult FieldMap(const TFieldMapRows& rows, const std::string& updateKey);

  // A log file that cannot be created or opened for appending (an existing
  // file keeps its content). An empty name means no log file and passes.
  static TCheckResult LogFile(const std::string& fileName);

  // The item map page: something ticked, every ticked pair with a
  // destination, and every pair into an existing table with a complete field
  // map (fieldsMaps: source table name = field map text). Pairs into "To Be
  // Created" need no field map: their table is made from the source.
  static TCheckResult ItemMap(const TItemMapItems& rows, const TStringList& fieldsMaps);
  // "Update" and "Upsert" write by a key.
  static bool UsesUpdateKey(const std::string& loadType);
  // The key choices of a table: its single-column unique index fields, then
  // every other field in table order.
  static TStringList UpdateKeyChoices(const TStringList& uniqueFields, const TStringList& fieldNames);
};

// What a run of many items reports per item, for the grid that shows it.
class TBatchResults {
 public:
  // The row whose name equals `name` exactly, else ignoring letter case; -1.
  static int FindRow(const std::vector<std::string>& names, const std::string& name);
  // The colour of an outcome text as 0xRRGGBB: "Failed" red, "Partly"
  // purple, "Success" green, anything else olive.
  static unsigned OutcomeColor(const std::string& outcome);
  // The outcome of an item the run did not reach (a Stop, or a failure that
  // ended the run).
  static constexpr const char* kNotRun = "Not Run";
  // The items of `planned` that were never reported, in planned order.
  static std::vector<std::string> NotRun(const std::vector<std::string>& planned,
                                         const std::vector<std::string>& reported);
};

}  // namespace corvane
