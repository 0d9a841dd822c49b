// Text rules every layer shares, kept in one place: trimming without a copy,
// what reads as a number, UTF-8 character counts and quoted comma lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The view of `s` without the blanks and control characters (<= ' ') at
// either end; Trim() is the same as a string.
std::string_view TrimView(std::string_view s);

// A decimal number as it may stand bare in a statement, the whole text with
// no blanks: optional sign, digits with at most one `separator`, optional
// exponent ("1", "-2.5", ".5", "1e-3"; not "e3", "1e"). Callers that read the
// user's locale pass its separator; blanks around are the caller's to trim.
bool IsNumberText(std::string_view s, char separator = '.');

// Characters of a UTF-8 text (code points, counted by their lead bytes).
size_t Utf8Length(std::string_view text);
// The first n characters of a UTF-8 text.
std::string Utf8Left(std::string_view text, size_t n);

// Items joined by ","; each item `needsQuotes` picks stands in double quotes
// with its inner double quotes doubled. Lists differ in which items they quote.
std::string JoinQuotedCommaList(const std::vector<std::string>& items,
                                bool (*needsQuotes)(std::string_view item));

}  // namespace corvane
