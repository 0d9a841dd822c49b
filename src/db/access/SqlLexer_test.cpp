// SQL tokens, and the placeholders found in SQL texts.
#include "db/access/SqlLexer.h"

#include <gtest/gtest.h>

#include <string>

#include "db/access/Param.h"

namespace corvane {
namespace {

// Tokens written as kind letter + ":" + text, joined by blanks:
// I identifier, Q quoted identifier, N number, S string, Y symbol, C comment.
std::string Describe(std::string_view text, TSqlLexerOptions options = {}) {
  std::string out;
  for (const TSqlToken& t : TSqlLexer::Tokenize(text, options)) {
    const char* kind = "?";
    switch (t.Kind) {
      case TSqlTokenKind::Identifier: kind = "I"; break;
      case TSqlTokenKind::QuotedIdentifier: kind = "Q"; break;
      case TSqlTokenKind::Number: kind = "N"; break;
      case TSqlTokenKind::String: kind = "S"; break;
      case TSqlTokenKind::Symbol: kind = "Y"; break;
      case TSqlTokenKind::Comment: kind = "C"; break;
      default: break;
    }
    if (!out.empty()) out += ' ';
    out += kind;
    out += ':';
    out += t.Text;
  }
  return out;
}

TEST(SqlLexer, TokensOfEachKind) {
  struct Case {
    const char* name;
    const char* text;
    const char* tokens;
  } cases[] = {
      {"identifiers and symbols", "select a.b,c$1 from t#x", "I:select I:a Y:. I:b Y:, I:c$1 I:from I:t#x"},
      {"numbers", "1 2.5 .5 1e-3 7.", "N:1 N:2.5 N:.5 N:1e-3 N:7."},
      {"range is not a decimal point", "1..2", "N:1 Y:.. N:2"},
      {"blanks and comments skipped", "a -- note; b\n /* c; */ d", "I:a I:d"},
      {"doubled quote stays in string", "'it''s;' x", "S:'it''s;' I:x"},
      {"quoted identifiers", "\"a b\" [c d] `e`", "Q:\"a b\" Q:[c d] Q:`e`"},
      {"q-quote holds quotes and semicolons", "q'[it's; ok]' z", "S:q'[it's; ok]' I:z"},
      {"q-quote with own delimiter", "Q'!a'b!' nq'{x}'", "S:Q'!a'b!' S:nq'{x}'"},
      {"prefixed strings", "N'x' X'0A'", "S:N'x' S:X'0A'"},
      {"two-character symbols", "a:=b<>c||d=>e>=f", "I:a Y::= I:b Y:<> I:c Y:|| I:d Y:=> I:e Y:>= I:f"},
      {"hyphenated alias", "DB-1 = (", "I:DB Y:- N:1 Y:= Y:("},
      {"unterminated string runs to the end", "x 'abc", "I:x S:'abc"},
      {"non-ASCII letters in identifiers", "Straße", "I:Straße"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(c.text), c.tokens) << c.name;
}

TEST(SqlLexer, OptionsKeepCommentsAndSwitchQuoting) {
  TSqlLexerOptions keep;
  keep.KeepComments = true;
  EXPECT_EQ(Describe("a -- x\nb /*y*/", keep), "I:a C:-- x I:b C:/*y*/");
  TSqlLexerOptions plain;
  plain.AlternativeQuoting = false;
  plain.BracketIdentifiers = false;
  EXPECT_EQ(Describe("q'[x]' [y]", plain), "I:q S:'[x]' Y:[ I:y Y:]");
}

TEST(SqlLexer, ReportsOffsetsAndLines) {
  std::vector<TSqlToken> tokens = TSqlLexer::Tokenize("a\n  'x\ny'\n b");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[1].Offset, 4u);
  EXPECT_EQ(tokens[1].Line, 2);
  EXPECT_EQ(tokens[2].Line, 4);
}

std::string Placeholders(std::string_view sql) {
  TSqlParamLayout layout = ScanSqlParams(sql);
  std::string out;
  for (const TSqlPlaceholder& p : layout.Placeholders) {
    if (!out.empty()) out += ' ';
    out += std::string(sql.substr(p.Offset, p.Length)) + "=" + layout.Names[p.ParamIndex];
  }
  return out;
}

TEST(ScanSqlParams, FindsNamedAndNumberedPlaceholdersOnly) {
  struct Case {
    const char* name;
    const char* sql;
    const char* found;
  } cases[] = {
      {"named and numbered", "insert into t values (:p_a_0, :1, :B$2)", ":p_a_0=p_a_0 :1=1 :B$2=B$2"},
      {"repeated name without regard to case is one parameter", "select :a, :A from t", ":a=a :A=a"},
      {"not in strings, quoted names or comments",
       "select ':x', \":y\", q'[:z]' -- :w\n from t /* :v */ where c = :real", ":real=real"},
      {"not casts, assignments or times", "select a::text, x:=1, '12:30', b:c from t", ""},
      {"DDL takes no binds", "create trigger tr before insert on t begin :new.x := 1; end;", ""},
      {"PL/SQL block binds", "begin :out := 1; end;", ":out=out"},
  };
  for (const Case& c : cases) EXPECT_EQ(Placeholders(c.sql), c.found) << c.name;
  EXPECT_EQ(ScanSqlParams("select :a, :b, :a").Names, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace corvane
