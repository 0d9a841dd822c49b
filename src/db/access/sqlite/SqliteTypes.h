// How an SQLite column's declared type becomes a TFieldType, and how a
// declared type text splits into name, size, precision and scale.
#pragma once

#include <string>
#include <string_view>

#include "db/access/FieldType.h"

namespace corvane {

// "varchar(20)" → Name "varchar", Size 20; "numeric(12, 2)" → Name "numeric",
// Precision 12, Scale 2; "unsigned big int" → Name "unsigned big int".
// Absent parts stay -1; "(max)" gives Size -1 with HasSize set.
struct TSqliteDeclaredType {
  std::string Name;  // trimmed, case as written, inner blanks collapsed
  bool HasSize = false;
  int Size = -1;       // first number for text and binary types
  int Precision = -1;  // first number for numeric types
  int Scale = -1;      // second number
};
TSqliteDeclaredType ParseSqliteDeclaredType(std::string_view declared);

// The field type of a column declared `declared`; see the table in
// SqliteTypes.cpp. With useUnicode, text types give the wide members.
TFieldType SqliteFieldType(std::string_view declared, bool useUnicode);

}  // namespace corvane
