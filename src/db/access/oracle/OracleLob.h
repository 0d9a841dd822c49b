// Large objects read through their locators (the LOB_OP call): the length of
// a LOB and its whole content. Queries redefine LOB columns so their values
// arrive inline; this path serves locators that arrive anyway (rows sent
// before the redefinition took effect).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

class TOracleSession;

enum class TOracleLobKind { Blob, Clob, NClob };

// Length in bytes (BLOB) or characters (CLOB, NCLOB).
uint64_t OracleLobLength(TOracleSession& session, std::string_view locator);

// Appends the whole value: raw bytes for a BLOB, UTF-8 text for the others
// (character LOBs stored as UTF-16 are converted). `lengthHint` is the length
// sent with the locator when known (0: ask the server).
void ReadOracleLob(TOracleSession& session, std::string_view locator, TOracleLobKind kind, uint64_t lengthHint,
                   std::string& out);

// Appends `amount` bytes or characters from the 1-based `offset` on (fewer
// at the end of the value), in the same forms.
void ReadOracleLobPart(TOracleSession& session, std::string_view locator, TOracleLobKind kind, uint64_t offset,
                       uint64_t amount, std::string& out);

}  // namespace corvane
