// DEFINE lines and "&&name" substitution.
#include "ui/DefinedValuesParser.h"

#include <cctype>

#include "app/Platform.h"
#include "app/StrUtil.h"

namespace corvane {

namespace {

bool IsNameChar(char c) {
  // Bytes 0x80 and above count as name characters, so a multibyte UTF-8 name is kept whole.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Every byte up to and including the space character separates tokens, control characters
// included.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// Quotes toggle a quoted state and are dropped, so blanks inside them stay in the token. For
// example, DEFINE a=1 "b=x y" splits into DEFINE, a=1 and b=x y.
std::vector<std::string> TDefinedValuesParser::SplitParams(const std::string& text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    // Blanks, control characters and "" pairs before a token are skipped.
    while (true) {
      while (i < text.size() && IsSeparator(text[i])) ++i;
      // A "" pair before a token is skipped, so an empty quoted argument yields no token.
      if (i + 1 < text.size() && text[i] == '"' && text[i + 1] == '"') {
        i += 2;
        continue;
      }
      break;
    }
    if (i >= text.size()) break;
    std::string token;
    bool quoted = false;
    while (i < text.size() && (quoted || !IsSeparator(text[i]))) {
      if (text[i] == '"') {
        quoted = !quoted;
      } else {
        token += text[i];
      }
      ++i;
    }
    tokens.push_back(token);
  }
  return tokens;
}

void TDefinedValuesParser::CollectDefinitions(const std::string& text) {
  definitions_.Clear();
  TStringList lines;
  lines.SetText(text);
  for (const auto& line : lines) {
    // The search is case-sensitive and may start mid-line; everything before "DEFINE" is ignored.
    size_t at = line.find("DEFINE");
    if (at == std::string::npos) continue;
    std::string part = ReplaceAll(ReplaceAll(line.substr(at), " =", "="), "= ", "=");
    std::vector<std::string> tokens = SplitParams(part);
    // Token 0 is the word starting at "DEFINE" itself, so it is skipped.
    for (size_t t = 1; t < tokens.size(); ++t) definitions_.Add(tokens[t]);
  }
}

std::string TDefinedValuesParser::SubstituteDefinitions(const std::string& text) const {
  if (definitions_.Empty()) return text;
  // The references of the original text, in order.
  std::vector<std::string> names;
  // Names are taken from the original text. A reference without any name characters after "&&" is
  // skipped.
  for (size_t i = text.find("&&"); i != std::string::npos; i = text.find("&&", i + 2)) {
    size_t end = i + 2;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    if (end > i + 2) names.push_back(text.substr(i + 2, end - i - 2));
  }
  std::string result = text;
  for (const auto& name : names) {
    int index = definitions_.IndexOfName(name);
    // References to undefined names stay as written.
    if (index < 0) continue;
    std::string value = definitions_.ValueFromIndex(index);
    std::string ref = "&&" + name;
    std::string out;
    size_t from = 0;
    for (size_t at = result.find(ref); at != std::string::npos; at = result.find(ref, from)) {
      size_t end = at + ref.size();
      // Only a whole reference: "&&d" is not the start of "&&dd".
      bool whole = end >= result.size() || !IsNameChar(result[end]);
      out.append(result, from, at - from);
      out += whole ? value : ref;
      from = end;
    }
    out.append(result, from, std::string::npos);
    result = std::move(out);
  }
  return result;
}

std::string TDefinedValuesParser::AskMacroValue(const std::string& name) {
  std::string value;
  // A cancelled prompt and an empty entry both give "".
  if (!Prompter().Input("Set Value", "Enter value for \"" + name + "\"", value)) return "";
  return value;
}

}  // namespace corvane
