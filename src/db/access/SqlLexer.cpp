// SQL tokenizer.
#include "db/access/SqlLexer.h"

namespace corvane {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c) || c == '$' || c == '#'; }
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

char ClosingDelimiter(char open) {
  switch (open) {
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    case '(': return ')';
    default: return open;
  }
}

}  // namespace

TSqlToken TSqlLexer::Next() {
  const std::string_view t = text_;
  for (;;) {
    TSqlToken token;
    token.Offset = pos_;
    token.Line = line_;
    if (pos_ >= t.size()) return token;  // End

    const size_t start = pos_;
    const char c = t[pos_];
    auto finish = [&](TSqlTokenKind kind) {
      token.Kind = kind;
      token.Text = t.substr(start, pos_ - start);
      for (char ch : token.Text) {
        if (ch == '\n') ++line_;
      }
      return token;
    };
    // Runs to the closing quote `q`, where a doubled quote stands for one.
    auto quoted = [&](size_t from, char q) {
      pos_ = from;
      while (pos_ < t.size()) {
        if (t[pos_] == q) {
          if (pos_ + 1 < t.size() && t[pos_ + 1] == q) {
            pos_ += 2;
            continue;
          }
          ++pos_;
          return;
        }
        ++pos_;
      }
    };

    if (IsBlank(c)) {
      while (pos_ < t.size() && IsBlank(t[pos_])) ++pos_;
      TSqlToken blank = finish(TSqlTokenKind::Blank);
      if (options_.KeepBlanks) return blank;
      continue;
    }
    if (c == '-' && pos_ + 1 < t.size() && t[pos_ + 1] == '-') {
      while (pos_ < t.size() && t[pos_] != '\n') ++pos_;
      TSqlToken comment = finish(TSqlTokenKind::Comment);
      if (options_.KeepComments) return comment;
      continue;
    }
    if (c == '/' && pos_ + 1 < t.size() && t[pos_ + 1] == '*') {
      size_t end = t.find("*/", pos_ + 2);
      pos_ = end == std::string_view::npos ? t.size() : end + 2;
      TSqlToken comment = finish(TSqlTokenKind::Comment);
      if (options_.KeepComments) return comment;
      continue;
    }
    // Prefixed strings: N'..', X'..', q'[..]', nq'[..]'.
    if (IsIdentStart(c)) {
      size_t p = pos_;
      if ((t[p] == 'n' || t[p] == 'N') && p + 1 < t.size() && (t[p + 1] == 'q' || t[p + 1] == 'Q'))
        ++p;
      if (options_.AlternativeQuoting && (t[p] == 'q' || t[p] == 'Q') && p + 2 < t.size() &&
          t[p + 1] == '\'' && !IsBlank(t[p + 2])) {
        char close = ClosingDelimiter(t[p + 2]);
        size_t q = p + 3;
        while (q < t.size() && !(t[q] == close && q + 1 < t.size() && t[q + 1] == '\'')) ++q;
        pos_ = q < t.size() ? q + 2 : t.size();
        return finish(TSqlTokenKind::String);
      }
      if ((c == 'n' || c == 'N' || c == 'x' || c == 'X') && pos_ + 1 < t.size() && t[pos_ + 1] == '\'') {
        quoted(pos_ + 2, '\'');
        return finish(TSqlTokenKind::String);
      }
      while (pos_ < t.size() && IsIdentChar(t[pos_])) ++pos_;
      return finish(TSqlTokenKind::Identifier);
    }
    if (IsDigit(c) || (c == '.' && pos_ + 1 < t.size() && IsDigit(t[pos_ + 1]))) {
      while (pos_ < t.size() && IsDigit(t[pos_])) ++pos_;
      if (pos_ < t.size() && t[pos_] == '.' && !(pos_ + 1 < t.size() && t[pos_ + 1] == '.')) {
        ++pos_;
        while (pos_ < t.size() && IsDigit(t[pos_])) ++pos_;
      }
      if (pos_ < t.size() && (t[pos_] == 'e' || t[pos_] == 'E')) {
        size_t p = pos_ + 1;
        if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
        if (p < t.size() && IsDigit(t[p])) {
          pos_ = p;
          while (pos_ < t.size() && IsDigit(t[pos_])) ++pos_;
        }
      }
      return finish(TSqlTokenKind::Number);
    }
    if (c == '\'') {
      quoted(pos_ + 1, '\'');
      return finish(TSqlTokenKind::String);
    }
    if (c == '"' || c == '`') {
      quoted(pos_ + 1, c);
      return finish(TSqlTokenKind::QuotedIdentifier);
    }
    if (c == '[' && options_.BracketIdentifiers) {
      size_t end = t.find(']', pos_ + 1);
      pos_ = end == std::string_view::npos ? t.size() : end + 1;
      return finish(TSqlTokenKind::QuotedIdentifier);
    }
    static const char* const kPairs[] = {":=", "=>", "<=", ">=", "<>", "!=", "^=", "||", "..", "::"};
    if (pos_ + 1 < t.size()) {
      for (const char* pair : kPairs) {
        if (t[pos_] == pair[0] && t[pos_ + 1] == pair[1]) {
          pos_ += 2;
          return finish(TSqlTokenKind::Symbol);
        }
      }
    }
    ++pos_;
    return finish(TSqlTokenKind::Symbol);
  }
}

std::vector<TSqlToken> TSqlLexer::Tokenize(std::string_view text, TSqlLexerOptions options) {
  std::vector<TSqlToken> tokens;
  TSqlLexer lexer(text, options);
  TSqlToken token;
  while (lexer.Next(token)) tokens.push_back(token);
  return tokens;
}

}  // namespace corvane
