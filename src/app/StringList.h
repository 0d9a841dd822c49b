// TStringList: an ordered list of text lines that doubles as a name=value
// list. Names compare case-insensitively, a missing name reads as "", and
// assigning "" to a name removes its line. Flags are written "-1"/"0" and read
// leniently (see ReadFlagText).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class TStringList {
 public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> lines) : lines_(lines) {}

  size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](size_t i) const { return lines_[i]; }
  std::string& operator[](size_t i) { return lines_[i]; }
  const std::vector<std::string>& Lines() const { return lines_; }
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }

  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Insert(size_t i, std::string line);
  void Delete(size_t i);
  void Clear() { lines_.clear(); }
  // Adds the line unless an equal line (case-insensitive) is there already.
  void AddUnique(std::string line);

  // Index of the line equal to s, case-insensitive; -1 when absent.
  int IndexOf(std::string_view s) const;
  bool Contains(std::string_view s) const { return IndexOf(s) >= 0; }

  // name=value access. A line without "=" is a name with an empty value.
  // Access by a name finds the line that starts with that name and "=", so a
  // name that itself contains "=" (a column may be called "a=b") keeps its
  // value; Name(i) and ValueFromIndex(i) split at the first "=".
  int IndexOfName(std::string_view name) const;
  std::string Name(size_t i) const;
  std::string ValueFromIndex(size_t i) const;
  std::string Value(std::string_view name) const;
  // Replaces the value of name, appends name=value when absent; "" removes the line.
  void SetValue(std::string_view name, std::string_view value);
  void SetValueFromIndex(size_t i, std::string_view value);
  bool HasName(std::string_view name) const { return IndexOfName(name) >= 0; }

  bool Flag(std::string_view name) const;
  void SetFlag(std::string_view name, bool value) { SetValue(name, value ? "-1" : "0"); }

  // Lines joined with sep (no trailing separator), and the reverse: split on
  // CR LF, LF or CR.
  std::string Text(std::string_view sep = "\r\n") const;
  void SetText(std::string_view text);
  // Comma-joined names; a name with blanks, commas or quotes is double-quoted.
  std::string CommaText() const;
  void SetCommaText(std::string_view text);

  // Just the names, in order.
  std::vector<std::string> Names() const;
  void Sort();

  bool operator==(const TStringList& other) const { return lines_ == other.lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace corvane
