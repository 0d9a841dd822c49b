// TSqlLexer: splits SQL (and SQL-like configuration text) into tokens:
// identifiers, numbers, quoted strings and identifiers, and symbols. Blanks
// and comments ("--" to the end of the line, "/* ... */") are skipped unless
// asked for. Tokens are views into the text, which must outlive them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace corvane {

enum class TSqlTokenKind {
  End,               // no more tokens
  Identifier,        // letters, digits, "_", "$", "#" and non-ASCII bytes, not starting with a digit
  QuotedIdentifier,  // "name", [name] or `name`, quotes included
  Number,            // 12, 1.5, .5, 1e-3, 2.
  String,            // 'text' with '' inside; N'..', q'[..]' (when enabled), X'..'
  Symbol,            // one character, or one of := => <= >= <> != ^= || .. ::
  Comment,           // only with KeepComments
  Blank,             // only with KeepBlanks
};

struct TSqlToken {
  TSqlTokenKind Kind = TSqlTokenKind::End;
  std::string_view Text;
  size_t Offset = 0;  // byte offset in the text
  int Line = 1;       // 1-based line of the first character
};

struct TSqlLexerOptions {
  bool KeepComments = false;
  bool KeepBlanks = false;
  // Oracle's alternative quoting: q'[...]', q'{...}', q'<...>', q'(...)',
  // q'!...!' (any other delimiter character closes itself), also nq'...'.
  bool AlternativeQuoting = true;
  // "[name]" as a quoted identifier (SQLite, SQL Server); when off "[" is a symbol.
  bool BracketIdentifiers = true;
};

class TSqlLexer {
 public:
  explicit TSqlLexer(std::string_view text, TSqlLexerOptions options = {})
      : text_(text), options_(options) {}

  // The next token; Kind End at the end of the text. An unterminated string,
  // quoted identifier or comment runs to the end of the text.
  TSqlToken Next();
  bool Next(TSqlToken& token) { token = Next(); return token.Kind != TSqlTokenKind::End; }
  size_t Position() const { return pos_; }
  // Continues lexing at `offset`, which lies on 1-based line `line`.
  void Seek(size_t offset, int line) { pos_ = offset; line_ = line; }

  // Every token of a text.
  static std::vector<TSqlToken> Tokenize(std::string_view text, TSqlLexerOptions options = {});

 private:
  std::string_view text_;
  TSqlLexerOptions options_;
  size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace corvane
