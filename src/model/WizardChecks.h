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

  // The destination table page: the table, the load type, the update key.
  static TCheckResult DestTable(const std::string& table, const std::string& loadType,
                                const std::string& updateKey);
  // The field map grid against the update key: something ticked, every
  // ticked row mapped, no field fed twice, the key among the mapped fields.
  static TCheckResult FieldMap(const TFieldMapRows& rows, const std::string& updateKey);

  // A log file that cannot be created or opened for appending (an existing
  // file keeps its content). An empty name means no log file and passes.
  static TCheckResult LogFile(const std::string& fileName);

  // "Update" and "Upsert" write by a key.
  static bool UsesUpdateKey(const std::string& loadType);
  // The key choices of a table: its single-column unique index fields, then
  // every other field in table order.
  static TStringList UpdateKeyChoices(const TStringList& uniqueFields, const TStringList& fieldNames);
};

}  // namespace corvane
