// Oracle NUMBER values: the wire form to exact decimal text and back. Text is
// plain positional notation (never an exponent), so no digit is lost on the
// way from the database to the destination.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// Longest text a NUMBER renders to: sign, "0.", 129 zeros, 40 digits.
inline constexpr size_t kOracleNumberTextMax = 176;

// Writes the decimal text of the encoded number to `out` (at least
// kOracleNumberTextMax bytes) and returns its length. Infinity renders as
// "~" and "-~", as Oracle's own tools show it. Throws EDatabaseError on a
// malformed encoding.
size_t OracleNumberToText(const uint8_t* bytes, size_t length, char* out);
void AppendOracleNumber(const uint8_t* bytes, size_t length, std::string& out);

// When the encoded number is an integer within int64, stores it and returns
// true.
bool OracleNumberToInt64(const uint8_t* bytes, size_t length, int64_t* value);

// Encodes decimal text ("-12.5", "1e20", "0.000001", " 42 ") as NUMBER
// bytes. More than 40 significant digits are rounded half away from zero.
// Returns false when the text is not a number or its magnitude is outside
// what NUMBER holds.
bool EncodeOracleNumber(std::string_view text, std::string* bytes);
std::string EncodeOracleNumber(int64_t value);

}  // namespace corvane
