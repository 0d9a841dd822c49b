// Small text helpers used everywhere. Case folding is ASCII only: names in
// databases and files compare case-insensitively in the ASCII range, and other
// UTF-8 bytes compare exactly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
bool ContainsText(std::string_view s, std::string_view part);
// Case-insensitive ordering: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);

// Blanks and control characters (<= ' ') off both ends, or one end.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Every occurrence of `from` replaced by `to` (exact match).
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// Splits at every `sep`; "a,,b" gives three parts, "" gives one empty part.
std::vector<std::string> Split(std::string_view s, char sep);
std::string Join(const std::vector<std::string>& parts, std::string_view sep);

// Strict integer parse of the whole text (blanks around allowed); false on
// anything else, including overflow.
bool TryStrToInt64(std::string_view s, long long* out);
bool TryStrToInt(std::string_view s, int* out);
// The integer, or `fallback` when the text is not one.
long long StrToInt64Def(std::string_view s, long long fallback);

// Lenient boolean reading: "true"/"false" in any case, and integers (0 is
// false, any other integer true). Anything else, "" included, is false.
bool ReadFlagText(std::string_view s);

// Appends the UTF-8 form of UTF-16 code units, big- or little-endian. A
// surrogate without its partner becomes U+FFFD; an odd last byte is ignored.
void AppendUtf16AsUtf8(std::string_view utf16, bool bigEndian, std::string& out);

}  // namespace corvane
