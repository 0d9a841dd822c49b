// Decoders for Oracle's wire forms of dates, timestamps, intervals, binary
// floating point numbers, national character data and row ids, plus the type
// numbers the describe information names columns by. NUMBER has its own file
// (OracleNumber.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/access/Value.h"

namespace corvane {

// Oracle's internal type numbers as they appear on the wire.
enum TOracleTypeNum : uint8_t {
  otVarchar = 1,
  otNumber = 2,
  otBinaryInteger = 3,
  otLong = 8,
  otRowid = 11,
  otDate = 12,
  otRaw = 23,
  otLongRaw = 24,
  otChar = 96,
  otBinaryFloat = 100,
  otBinaryDouble = 101,
  otCursor = 102,
  otObject = 109,
  otClob = 112,
  otBlob = 113,
  otBfile = 114,
  otJson = 119,
  otVector = 127,
  otTimestamp = 180,
  otTimestampTZ = 181,
  otIntervalYM = 182,
  otIntervalDS = 183,
  otUrowid = 208,
  otTimestampLTZ = 231,
  otBoolean = 252,
};

// Character set forms: implicit (database character set) and national.
inline constexpr uint8_t kOracleCsfrmImplicit = 1;
inline constexpr uint8_t kOracleCsfrmNchar = 2;

// The SQL name of a type number and character set form ("VARCHAR2",
// "NCHAR", "TIMESTAMP WITH TIME ZONE"); "UNKNOWN(n)" for others.
std::string OracleTypeName(uint8_t typeNum, uint8_t csfrm);

// DATE (7 bytes), TIMESTAMP (7 or 11) and TIMESTAMP WITH LOCAL TIME ZONE as
// calendar fields; TIMESTAMP WITH TIME ZONE (13 bytes) as the local time of
// the value with its offset (a region id is resolved through the time zone
// database, and its name stored in `region` when given). Throws
// EDatabaseError on a malformed value.
void DecodeOracleDateTime(const uint8_t* p, size_t n, TDateTimeValue* value, std::string_view* region = nullptr);
// The wire form of a date (7 bytes) or timestamp (11 bytes).
std::string EncodeOracleDateTime(const TDateTimeValue& value, bool withFraction);

// Intervals; every field carries the sign of the interval.
struct TOracleIntervalYM {
  int Years = 0;
  int Months = 0;
};
struct TOracleIntervalDS {
  int Days = 0;
  int Hours = 0;
  int Minutes = 0;
  int Seconds = 0;
  int Nanoseconds = 0;
};
void DecodeOracleIntervalYM(const uint8_t* p, size_t n, TOracleIntervalYM* value);
void DecodeOracleIntervalDS(const uint8_t* p, size_t n, TOracleIntervalDS* value);
std::string EncodeOracleIntervalYM(const TOracleIntervalYM& value);
std::string EncodeOracleIntervalDS(const TOracleIntervalDS& value);
// "+YY-MM" ("-01-06"), years at least two digits.
void AppendOracleIntervalYM(const TOracleIntervalYM& v, std::string& out);
// "+D HH:MI:SS.fffffffff" ("+3 04:05:06.789000000").
void AppendOracleIntervalDS(const TOracleIntervalDS& v, std::string& out);
// Reads the two forms above back (a shorter fraction is allowed); false on
// anything else.
bool ParseOracleIntervalYM(std::string_view text, TOracleIntervalYM* value);
bool ParseOracleIntervalDS(std::string_view text, TOracleIntervalDS* value);

// BINARY_FLOAT (4 bytes) and BINARY_DOUBLE (8 bytes): IEEE big-endian with
// the sign bit flipped for positive values and every bit inverted for
// negative ones.
float DecodeOracleBinaryFloat(const uint8_t* p, size_t n);
double DecodeOracleBinaryDouble(const uint8_t* p, size_t n);
std::string EncodeOracleBinaryFloat(float value);
std::string EncodeOracleBinaryDouble(double value);

// Bytes as two upper-case hexadecimal digits each.
void AppendHex(const uint8_t* p, size_t n, std::string& out);
// UTF-16BE (national character data) to UTF-8; unpaired surrogates become
// U+FFFD.
void AppendUtf16BeAsUtf8(const uint8_t* p, size_t n, std::string& out);
// UTF-8 to UTF-16BE (for national character binds).
std::string Utf8ToUtf16Be(std::string_view utf8);

// The 18-character text of a physical row id from its four parts.
void AppendOracleRowid(uint32_t rba, uint16_t partition, uint32_t block, uint16_t slot, std::string& out);
// The text of a universal row id's bytes: a physical one (first byte 1) as
// above, a logical one as "*" and base-64 of the rest.
void AppendOracleUrowid(const uint8_t* p, size_t n, std::string& out);

}  // namespace corvane
