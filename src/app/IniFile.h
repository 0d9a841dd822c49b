// INI files: session files, batch-file logon sections and config.ini.
//
// A file is a list of lines kept as they were read. Section headers ("[Load]")
// and "key=value" lines are found by name without regard to ASCII letter case;
// values are read whole, at any length, with blanks trimmed from both ends.
// Lines starting with ";" or "#" are comments. Where a section or key occurs
// twice, the first occurrence counts.
//
// Writing changes one key in place and keeps every other line (comments,
// unknown keys, other sections): a present key is rewritten where it stands, a
// new key goes after the last key of its section, a new section at the end of
// the file. The file is written as UTF-8 without a byte-order mark and with
// CR LF line ends; a byte-order mark is skipped on reading. A value, key or
// section name that would break the line structure (a CR or LF, a "=" in a key,
// a "]" in a section name) is refused with EConfigError, so no value can forge
// another key or section.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "app/StringList.h"

namespace corvane {

class TIniFile {
 public:
  // Reads the file when it exists; a missing file reads as empty. The name is
  // made absolute against the current folder first. An existing file that
  // cannot be read throws EFileError.
  explicit TIniFile(const std::string& fileName);
  // A document built from text, not tied to a file until SaveToFile.
  static TIniFile FromText(const std::string& text);

  const std::string& FileName() const { return fileName_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue = "") const;
  // Decimal integer; the default when missing or not a number.
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
  long long ReadInt64(const std::string& section, const std::string& key,
                      long long defaultValue) const;
  // Read as an integer: not 0 is true; the default when missing or not a number.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::vector<std::string> ReadSections() const;
  // The key names of a section, in file order.
  std::vector<std::string> ReadSection(const std::string& section) const;
  // The section's keys as "key=value" lines (values trimmed).
  TStringList ReadSectionValues(const std::string& section) const;

  // Each writer changes the document and, outside BeginUpdate/EndUpdate,
  // writes the file at once. Throws EFileError when the file cannot be written
  // (keys written before stay in the file) and EConfigError for a value with a
  // line break or an unusable key or section name.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, long long value);
  // "1" or "0".
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void DeleteKey(const std::string& section, const std::string& key);
  void EraseSection(const std::string& section);

  // Collects writes and writes the file once at the matching EndUpdate.
  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate();

  // Writes the whole document to FileName(), or to another file.
  void UpdateFile();
  void SaveToFile(const std::string& fileName);
  // The document as it is written: lines ended by CR LF.
  std::string Text() const;

 private:
  TIniFile() = default;
  void SetText(const std::string& text);
  // Index of the first header line of `section`, or -1.
  int FindSection(const std::string& section) const;
  // One past the last line of the section that starts at headerIndex.
  size_t SectionEnd(size_t headerIndex) const;
  // Index of the key's line inside the section, or -1.
  int FindKey(const std::string& section, const std::string& key) const;
  // Marks the lines changed (the index is rebuilt on the next lookup) and
  // writes the file outside BeginUpdate/EndUpdate.
  void Changed();

  struct TIndexedSection {
    size_t header = 0;
    size_t end = 0;  // one past the section's last line
    std::unordered_map<std::string, size_t> keys;  // folded key -> first line
  };
  struct TIndex {
    std::unordered_map<std::string, TIndexedSection> sections;  // folded name
  };
  const TIndex& Index() const;

  std::string fileName_;
  std::vector<std::string> lines_;
  mutable TIndex index_;
  mutable bool indexValid_ = false;
  int updateDepth_ = 0;
  bool dirty_ = false;
};

}  // namespace corvane
