// INI reading and in-place writing.
#include "app/IniFile.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "app/Errors.h"
#include "app/FileDescriptor.h"
#include "app/StrUtil.h"

namespace corvane {

namespace {

// Skips leading bytes up to and including space (tabs and other control bytes too) and then needs
// a '['. The name is everything after it up to the first ']', trimmed. With no ']' the find gives
// npos and the rest of the line is taken. Text after ']' is ignored, so "  [ sourcedb ] x" yields
// "sourcedb".
bool ParseHeader(std::string_view line, std::string* name) {
  size_t start = 0;
  while (start < line.size() && static_cast<unsigned char>(line[start]) <= ' ') ++start;
  if (start == line.size() || line[start] != '[') return false;
  std::string_view t = line.substr(start + 1);
  *name = Trim(t.substr(0, t.find(']')));
  return true;
}

// Section and key names compare without regard to ASCII letter case.
std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    // Only the bytes A to Z change, so bytes of UTF-8 multibyte sequences pass through unchanged
    // and non-ASCII letters keep their case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Returns false for blank lines, for lines whose first non-blank character is ';', '#' or '['
// (comments and headers), and for lines without '='. The key is the text before the first '=', so
// "Equals=a=b" gives key "Equals" and value "a=b". Index and the insert scan in WriteString pass a
// null value because they only need the key.
bool ParseKey(const std::string& line, std::string* key, std::string* value) {
  size_t start = 0;
  while (start < line.size() && static_cast<unsigned char>(line[start]) <= ' ') ++start;
  if (start == line.size()) return false;
  char first = line[start];
  if (first == ';' || first == '#' || first == '[') return false;
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(std::string_view(line).substr(0, eq));
  if (value) *value = Trim(std::string_view(line).substr(eq + 1));
  return true;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Emptiness is judged on the trimmed names, while line breaks and the forbidden characters are
// searched for in the raw strings. The key rules match what ParseKey rejects, so the "key=value"
// line that WriteString builds parses back to the same key.
void CheckNames(const std::string& section, const std::string& key) {
  std::string s = Trim(section);
  if (s.empty() || HasLineBreak(section) || section.find(']') != std::string::npos) {
    throw EConfigError("Invalid INI section name \"" + section + "\"");
  }
  std::string k = Trim(key);
  if (k.empty() || HasLineBreak(key) || key.find('=') != std::string::npos || k[0] == '[' ||
      k[0] == ';' || k[0] == '#') {
    throw EConfigError("Invalid INI key name \"" + key + "\" in section [" + section + "]");
  }
}

// ENOENT and ENOTDIR (a path component is not a folder) read as a missing file: the result is
// empty and *exists stays false. Any other open failure throws. The file is read in 64 KiB chunks
// until read returns 0, and reads interrupted by EINTR are retried, so a value of any length
// arrives whole.
std::string ReadWholeFile(const std::string& path, bool* exists) {
  *exists = false;
  TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen()) {
    if (errno == ENOENT || errno == ENOTDIR) return "";
    throw EFileError("Cannot open file \"" + path + "\": " + std::strerror(errno));
  }
  *exists = true;
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.Get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EFileError("Cannot read file \"" + path + "\": " + std::strerror(errno));
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace

// absolute() with an error_code does not throw. If it fails, the name is kept as given. An
// absolute name keeps later saves aimed at the same file even if the current folder changes.
TIniFile::TIniFile(const std::string& fileName) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(fileName, ec);
  fileName_ = ec ? fileName : p.string();
  bool exists = false;
  SetText(ReadWholeFile(fileName_, &exists));
}

// fileName_ stays empty, so UpdateFile returns at once and writes change only the lines in memory.
TIniFile TIniFile::FromText(const std::string& text) {
  TIniFile ini;
  ini.SetText(text);
  return ini;
}

void TIniFile::SetText(const std::string& text) {
  indexValid_ = false;
  lines_.clear();
  // A leading byte-order mark of three bytes is skipped. On text shorter than three bytes, compare
  // simply gives a nonzero result.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  size_t i = start;
  // CR, LF and CR LF each end one line, so "a\r\nb\rc\n" gives "a", "b", "c". A trailing break
  // adds no empty line, and text "\r\n" gives exactly one empty line.
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines_.emplace_back(text, start, i - start);
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Keeps a last line that has no line break after it.
  if (start < text.size()) lines_.emplace_back(text, start, text.size() - start);
}

std::string TIniFile::Text() const {
  size_t size = 0;
  // Two bytes per line for the CR LF. Every line gets one, the last included; no lines give an
  // empty string.
  for (const auto& line : lines_) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// One pass over the lines finds every section and key; lookups then cost
// no more than a hash probe, however long the lines are.
const TIniFile::TIndex& TIniFile::Index() const {
  // The cache is cleared by SetText and Changed. The index members are mutable so that const
  // lookups can rebuild them.
  if (indexValid_) return index_;
  index_.sections.clear();
  std::string name;
  TIndexedSection* current = nullptr;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (ParseHeader(lines_[i], &name)) {
      // A header closes the section being filled. A repeated header leaves current null, so the
      // keys under it are not indexed until the next new section. Keys before the first header are
      // never indexed.
      if (current != nullptr) current->end = i;
      current = nullptr;
      // Where a section occurs twice, the first occurrence counts.
      auto [it, added] = index_.sections.try_emplace(Folded(name));
      if (added) {
        current = &it->second;
        current->header = i;
      }
    } else if (current != nullptr && ParseKey(lines_[i], &name, nullptr)) {
      // try_emplace keeps the line of the first occurrence, so a repeated key later in the section
      // is ignored.
      current->keys.try_emplace(Folded(name), i);
    }
  }
  // The last section runs to the end of the file.
  if (current != nullptr) current->end = lines_.size();
  indexValid_ = true;
  return index_;
}

int TIniFile::FindSection(const std::string& section) const {
  const TIndex& index = Index();
  auto it = index.sections.find(Folded(Trim(section)));
  return it == index.sections.end() ? -1 : static_cast<int>(it->second.header);
}

// A linear scan over the sections by header line. If no indexed section starts at headerIndex, it
// falls back to the end of the lines.
size_t TIniFile::SectionEnd(size_t headerIndex) const {
  for (const auto& [folded, section] : Index().sections) {
    if (section.header == headerIndex) return section.end;
  }
  return lines_.size();
}

int TIniFile::FindKey(const std::string& section, const std::string& key) const {
  const TIndex& index = Index();
  auto it = index.sections.find(Folded(Trim(section)));
  if (it == index.sections.end()) return -1;
  // Both names are trimmed and folded exactly as the index keys were, so " Load " and "LOAD" find
  // the same section.
  auto k = it->second.keys.find(Folded(Trim(key)));
  return k == it->second.keys.end() ? -1 : static_cast<int>(k->second);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  int i = FindKey(section, key);
  if (i < 0) return defaultValue;
  std::string name, value;
  // The line is parsed again to get the trimmed value. A present empty value ("Empty=") returns
  // "", not the default.
  ParseKey(lines_[static_cast<size_t>(i)], &name, &value);
  return value;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key,
                          int defaultValue) const {
  int value = 0;
  // Any text that TryStrToInt rejects gives the default; the tests show this for "abc", "True",
  // "99999999999" and a missing key.
  return TryStrToInt(ReadString(section, key), &value) ? value : defaultValue;
}

long long TIniFile::ReadInt64(const std::string& section, const std::string& key,
                              long long defaultValue) const {
  long long value = 0;
  return TryStrToInt64(ReadString(section, key), &value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
  // The default becomes 1 or 0, and any nonzero integer is true: "-1" is true, "0" is false, and
  // "True" falls back to the default.
  return ReadInt64(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const std::string& section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindKey(section, key) >= 0;
}

// Reads the lines directly rather than the index, so names keep the spelling of their first
// occurrence, trimmed. Duplicates are found with SameText, at a cost that grows with the square of
// the number of sections.
std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  std::string name;
  for (const auto& line : lines_) {
    if (!ParseHeader(line, &name)) continue;
    bool seen = false;
    for (const auto& n : names) seen = seen || SameText(n, name);
    if (!seen) names.push_back(name);
  }
  return names;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
  std::vector<std::string> keys;
  for (const auto& line : ReadSectionValues(section)) {
    // Each entry is "key=value" and the key holds no '=', so the text up to the first '=' is the
    // key.
    keys.push_back(line.substr(0, line.find('=')));
  }
  return keys;
}

TStringList TIniFile::ReadSectionValues(const std::string& section) const {
  TStringList values;
  int header = FindSection(section);
  if (header < 0) return values;
  std::string key, value;
  size_t end = SectionEnd(static_cast<size_t>(header));
  for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
    // HasName skips repeated keys, so the first occurrence wins, as it does in the index.
    if (!ParseKey(lines_[i], &key, &value) || values.HasName(key)) continue;
    values.Add(key + "=" + value);
  }
  return values;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  // All checks run before any line changes, so a refused write leaves the lines and the file as
  // they were.
  CheckNames(section, key);
  if (HasLineBreak(value)) {
    throw EConfigError("Cannot write key \"" + key + "\" of section [" + section +
                       "]: the value holds a line break");
  }
  // The key is trimmed but the value is not. A value " x" is stored as "K= x" and reads back as
  // "x".
  std::string line = Trim(key) + "=" + value;
  int at = FindKey(section, key);
  if (at >= 0) {
    // The replaced line uses the caller's spelling of the key, so "converttype" replaces
    // "ConvertType".
    lines_[static_cast<size_t>(at)] = std::move(line);
  } else if (int header = FindSection(section); header >= 0) {
    // After the section's last key, so blank lines and comments that lead into
    // the next section stay with it.
    size_t insertAt = static_cast<size_t>(header) + 1;
    size_t end = SectionEnd(static_cast<size_t>(header));
    std::string name;
    // insertAt starts right after the header and moves past each key line. In a section with no
    // keys the new key goes directly under the header.
    for (size_t i = insertAt; i < end; ++i) {
      if (ParseKey(lines_[i], &name, nullptr)) insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
  } else {
    // A blank line separates the new section, unless there are no lines yet or the last line is
    // already blank. A file holding one empty line therefore gets no second one.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + Trim(section) + "]");
    lines_.push_back(std::move(line));
  }
  Changed();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, long long value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  int at = FindKey(section, key);
  if (at < 0) return;
  // Only the indexed first occurrence is removed. A later duplicate of the key in that section
  // becomes the one found after the rebuild.
  lines_.erase(lines_.begin() + at);
  Changed();
}

void TIniFile::EraseSection(const std::string& section) {
  int header = FindSection(section);
  if (header < 0) return;
  size_t end = SectionEnd(static_cast<size_t>(header));
  // Removes the header and everything up to the next header, comments and blank lines included. A
  // later section with the same name then becomes the one found.
  lines_.erase(lines_.begin() + header, lines_.begin() + static_cast<std::ptrdiff_t>(end));
  Changed();
}

void TIniFile::Changed() {
  indexValid_ = false;
  if (updateDepth_ > 0) {
    // Inside BeginUpdate the change is only marked; EndUpdate saves it.
    dirty_ = true;
  } else {
    UpdateFile();
  }
}

void TIniFile::EndUpdate() {
  // A call at depth 0 is ignored. The file is saved only when the outermost update closes and
  // something changed.
  if (updateDepth_ > 0 && --updateDepth_ == 0 && dirty_) UpdateFile();
}

void TIniFile::UpdateFile() {
  if (fileName_.empty()) return;
  SaveToFile(fileName_);
  // If SaveToFile throws, dirty_ stays set.
  dirty_ = false;
}

// The new text goes to the file in one atomic replacement; an existing file
// keeps its permission bits (session files holding passwords stay 0600).
void TIniFile::SaveToFile(const std::string& fileName) { SaveFileAtomically(fileName, Text()); }

}  // namespace corvane
