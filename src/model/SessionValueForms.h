// The value forms of session files: how lists, records, flags and multi-line
// texts are put into one INI value and read back. Every option model writes
// and reads its keys through these, so the forms are the same in every file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Bar lists: items joined by "|" without escaping. Reading trims the whole
// value and splits at every "|"; an empty value gives no items.
std::string JoinBarList(const std::vector<std::string>& items);
std::vector<std::string> SplitBarList(std::string_view value);

// Records: the fields of one bar-list item joined by sep.
std::string JoinRecord(const std::vector<std::string>& fields, char sep = ';');
std::vector<std::string> SplitRecord(std::string_view item, char sep = ';');

// Comma lists. An item holding a blank, a control character, a comma or a
// double quote is quoted with inner quotes doubled; an empty list is "", a
// list of one empty item is two double quotes. Reading splits at commas and,
// outside quotes, at blanks and control characters, and unquotes.
std::string JoinCommaList(const std::vector<std::string>& items);
std::vector<std::string> SplitCommaList(std::string_view value);

// Multi-line texts: each line break becomes "{<br>}". CR LF, a lone LF and a
// lone CR all count as one line break, so a text typed with any convention
// fits on the one line of its key. Reading gives CR LF.
std::string EncodeLineBreaks(std::string_view text);
std::string DecodeLineBreaks(std::string_view value);

// Flags inside map texts: "-1" for true and "0" for false. Reading accepts a
// number (0 false, any other true) or "True"/"False" in any case; anything
// else raises EConvertError.
std::string MapBoolText(bool value);
bool ParseMapBool(std::string_view text);

// The field separator of a DestFields value: ";" when the value holds one
// anywhere, else the first of ",", "#", "*" found in it, else ";".
char SniffFieldSeparator(std::string_view value);

// Map values (TableMaps, FieldsMaps) written by older versions separate their
// fields with "#": a value without any ";" has every "#" taken as ";".
std::string NormalizeMapSeparators(std::string_view value);

}  // namespace corvane
