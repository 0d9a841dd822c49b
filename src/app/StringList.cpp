// TStringList.
#include "app/StringList.h"

#include <algorithm>

#include "app/StrUtil.h"
#include "app/TextRules.h"

namespace corvane {

void TStringList::Insert(size_t i, std::string line) {
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(std::min(i, lines_.size())),
                std::move(line));
}

void TStringList::Delete(size_t i) {
  if (i < lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

void TStringList::AddUnique(std::string line) {
  if (IndexOf(line) < 0) lines_.push_back(std::move(line));
}

int TStringList::IndexOf(std::string_view s) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (SameText(lines_[i], s)) return static_cast<int>(i);
  }
  return -1;
}

int TStringList::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view line = lines_[i];
    if (line.size() < name.size() || !SameText(line.substr(0, name.size()), name)) continue;
    if (line.size() == name.size() ? line.find('=') == std::string_view::npos
                                   : line[name.size()] == '=') {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string TStringList::Name(size_t i) const {
  const std::string& line = lines_[i];
  size_t eq = line.find('=');
  return eq == std::string::npos ? line : line.substr(0, eq);
}

std::string TStringList::ValueFromIndex(size_t i) const {
  const std::string& line = lines_[i];
  size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string TStringList::Value(std::string_view name) const {
  int i = IndexOfName(name);
  if (i < 0) return std::string();
  const std::string& line = lines_[static_cast<size_t>(i)];
  return line.size() > name.size() ? line.substr(name.size() + 1) : std::string();
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(static_cast<size_t>(i));
    return;
  }
  std::string line(name);
  line += '=';
  line += value;
  if (i >= 0) {
    lines_[static_cast<size_t>(i)] = std::move(line);
  } else {
    lines_.push_back(std::move(line));
  }
}

void TStringList::SetValueFromIndex(size_t i, std::string_view value) {
  if (i >= lines_.size()) return;
  if (value.empty()) {
    Delete(i);
    return;
  }
  lines_[i] = Name(i) + "=" + std::string(value);
}

bool TStringList::Flag(std::string_view name) const { return ReadFlagText(Value(name)); }

std::string TStringList::Text(std::string_view sep) const { return Join(lines_, sep); }

void TStringList::SetText(std::string_view text) {
  lines_.clear();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines_.emplace_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines_.emplace_back(text.substr(start));
}

std::string TStringList::CommaText() const {
  return JoinQuotedCommaList(lines_, [](std::string_view s) {
    return s.empty() || s.find_first_of(" ,\"") != std::string_view::npos;
  });
}

void TStringList::SetCommaText(std::string_view text) {
  lines_.clear();
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::string item;
    if (i < text.size() && text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      while (i < text.size() && text[i] != ',') ++i;
    } else {
      while (i < text.size() && text[i] != ',') item += text[i++];
      item = TrimRight(item);
    }
    lines_.push_back(std::move(item));
    if (i < text.size() && text[i] == ',') {
      ++i;
      if (i == text.size()) lines_.emplace_back();
    }
  }
}

std::vector<std::string> TStringList::Names() const {
  std::vector<std::string> names;
  names.reserve(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) names.push_back(Name(i));
  return names;
}

void TStringList::Sort() {
  std::stable_sort(lines_.begin(), lines_.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
}

}  // namespace corvane
