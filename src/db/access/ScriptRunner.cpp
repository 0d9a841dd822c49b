// Script splitting, DEFINE lines, substitution macros and the script runner.
#include "db/access/ScriptRunner.h"

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "db/access/SqlLexer.h"

namespace corvane {

namespace {

// Every byte up to and including the space counts as blank, so tab, CR and LF do too.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
// A name may start only with an ASCII letter, digit or "_". The characters "$" and "#" are allowed
// only after the first one.
bool IsMacroStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsMacroChar(char c) { return IsMacroStart(c) || c == '$' || c == '#'; }

// True when the token at `offset` (length `len`) stands alone on its line.
bool AloneOnLine(std::string_view text, size_t offset, size_t len) {
  // Walks back to the start of the line, then forward to its end. Any non-blank byte on either
  // side means the token shares its line; for example "  /  " counts as alone, but "/ 2" does not.
  for (size_t i = offset; i > 0 && text[i - 1] != '\n'; --i) {
    if (!IsBlank(text[i - 1])) return false;
  }
  for (size_t i = offset + len; i < text.size() && text[i] != '\n'; ++i) {
    if (!IsBlank(text[i])) return false;
  }
  return true;
}

// Used to end a statement before the slash's line, so the slash and the spaces in front of it are
// not part of the statement.
size_t LineStart(std::string_view text, size_t offset) {
  while (offset > 0 && text[offset - 1] != '\n') --offset;
  return offset;
}

size_t LineEnd(std::string_view text, size_t offset) {
  size_t end = text.find('\n', offset);
  return end == std::string_view::npos ? text.size() : end;
}

bool IsDefineWord(std::string_view word) {
  return SameText(word, "DEFINE") || SameText(word, "DEF") || SameText(word, "UNDEFINE") ||
         SameText(word, "UNDEF");
}

// Oracle program units that SQL*Plus-style scripts end with "/".
bool IsPlSqlUnitWord(std::string_view word) {
  static const char* const kWords[] = {"PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "TYPE", "LIBRARY"};
  for (const char* w : kWords) {
    if (SameText(word, w)) return true;
  }
  return false;
}

// Normal ends at ";"; Block ends only at a slash line or the end of the text; Trigger ends at a
// ";" once the BEGIN/CASE depth is back to zero.
enum class TMode { Open, Normal, Block, Trigger };

}  // namespace

std::vector<TScriptStatement> SplitSqlScript(std::string_view text, TScriptDialect dialect) {
  std::vector<TScriptStatement> out;
  TSqlLexerOptions options;
  // Only the Oracle dialect lexes q'[...]' quoting.
  options.AlternativeQuoting = dialect == TScriptDialect::Oracle;
  TSqlLexer lexer(text, options);

  TMode mode = TMode::Normal;
  bool started = false;     // the current statement has a token
  size_t start = 0;         // offset of its first token
  int startLine = 1;
  std::vector<std::string> words;  // its leading identifiers, upper-cased
  bool classified = false;
  int depth = 0;  // BEGIN/CASE ... END depth inside a SQLite trigger

  // Bodies that are empty after trimming are dropped. Every per-statement field is reset here, so
  // the next token starts a fresh statement in Normal mode.
  auto emit = [&](size_t end, TScriptStatementKind kind) {
    std::string body = Trim(text.substr(start, end - start));
    if (!body.empty()) out.push_back({std::move(body), kind, startLine, start});
    started = false;
    words.clear();
    classified = false;
    mode = TMode::Normal;
    depth = 0;
  };
  auto kindOf = [&]() {
    return mode == TMode::Block || mode == TMode::Trigger ? TScriptStatementKind::Block
                                                          : TScriptStatementKind::Sql;
  };
  // Decides from the leading words whether the statement is a block.
  auto classify = [&]() {
    // Runs again each time a leading identifier arrives. It returns without setting classified
    // while the words so far cannot decide: "CREATE OR" and "CREATE OR REPLACE" both wait for the
    // next word.
    if (classified || words.empty()) return;
    const std::string& w0 = words[0];
    if (dialect == TScriptDialect::Oracle) {
      if (w0 == "DECLARE" || w0 == "BEGIN") {
        mode = TMode::Block;
        classified = true;
        return;
      }
      if (w0 != "CREATE") {
        classified = true;
        return;
      }
      size_t i = 1;
      if (i < words.size() && words[i] == "OR") {
        if (i + 1 >= words.size()) return;
        // Skips OR and the word after it without checking that this word is REPLACE.
        i += 2;  // OR REPLACE
      }
      if (i < words.size() && (words[i] == "EDITIONABLE" || words[i] == "NONEDITIONABLE" ||
                               words[i] == "EDITIONING"))
        ++i;
      if (i >= words.size()) return;
      // For example, CREATE OR REPLACE PROCEDURE gives Block, while CREATE OR REPLACE VIEW stays
      // Normal and ends at its ";".
      if (IsPlSqlUnitWord(words[i])) mode = TMode::Block;
      classified = true;
    } else {
      if (w0 != "CREATE") {
        classified = true;
        return;
      }
      size_t i = 1;
      // For example, CREATE TEMP TRIGGER gives i = 2, which names TRIGGER, so the mode becomes
      // Trigger.
      if (i < words.size() && (words[i] == "TEMP" || words[i] == "TEMPORARY")) ++i;
      if (i >= words.size()) return;
      if (words[i] == "TRIGGER") mode = TMode::Trigger;
      classified = true;
    }
  };

  TSqlToken token;
  while (lexer.Next(token)) {
    // "/" alone on a line ends whatever statement is open.
    if (token.Kind == TSqlTokenKind::Symbol && token.Text == "/" &&
        AloneOnLine(text, token.Offset, 1)) {
      if (started) emit(LineStart(text, token.Offset), kindOf());
      continue;
    }
    if (!started) {
      // Semicolons before any token are empty statements. They are skipped without starting one.
      if (token.Kind == TSqlTokenKind::Symbol && token.Text == ";") continue;  // empty statement
      started = true;
      start = token.Offset;
      startLine = token.Line;
      // A DEFINE word as a statement's first token takes the rest of its line. The lexer seeks
      // past that line, so a value such as 'a;b' is neither lexed as SQL nor split at its ";".
      if (token.Kind == TSqlTokenKind::Identifier && IsDefineWord(token.Text)) {
        size_t end = LineEnd(text, token.Offset);
        out.push_back({Trim(text.substr(start, end - start)), TScriptStatementKind::Define, startLine, start});
        started = false;
        lexer.Seek(end, token.Line);
        continue;
      }
    }
    if (!classified && token.Kind == TSqlTokenKind::Identifier) {
      words.push_back(UpperCase(token.Text));
      classify();
    } else if (!classified) {
      classify();
      classified = true;
    }
    // In a trigger, BEGIN and CASE each open a level and END closes one. In "BEGIN ... CASE ...
    // END; ... END;" the depth goes 1, 2, 1, 0, so only the ";" after the last END ends the
    // statement.
    if (mode == TMode::Trigger && token.Kind == TSqlTokenKind::Identifier) {
      if (SameText(token.Text, "BEGIN") || SameText(token.Text, "CASE")) ++depth;
      else if (SameText(token.Text, "END") && depth > 0) --depth;
    }
    // In Block mode a ";" never ends the statement, so a PL/SQL unit keeps its inner semicolons
    // until a slash line or the end of the text.
    if (token.Kind == TSqlTokenKind::Symbol && token.Text == ";") {
      if (mode == TMode::Normal) {
        emit(token.Offset, TScriptStatementKind::Sql);
      } else if (mode == TMode::Trigger && depth == 0) {
        emit(token.Offset, TScriptStatementKind::Block);
      }
    }
  }
  // A statement still open at the end of the text is kept with its current kind, so a missing
  // final ";" or "/" loses nothing.
  if (started) emit(text.size(), kindOf());
  return out;
}

std::vector<TDefinition> ParseDefineLine(std::string_view line) {
  std::vector<TDefinition> out;
  size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
  };
  skipBlanks();
  size_t wordEnd = pos;
  while (wordEnd < line.size() && !IsBlank(line[wordEnd])) ++wordEnd;
  std::string_view word = line.substr(pos, wordEnd - pos);
  bool undefine = SameText(word, "UNDEFINE") || SameText(word, "UNDEF");
  // The first word must be DEFINE, DEF, UNDEFINE or UNDEF in any case; any other line yields no
  // definitions.
  if (!undefine && !SameText(word, "DEFINE") && !SameText(word, "DEF")) return out;
  pos = wordEnd;
  for (;;) {
    skipBlanks();
    if (pos >= line.size()) break;
    size_t nameStart = pos;
    while (pos < line.size() && IsMacroChar(line[pos])) ++pos;
    // A word that cannot start a name, such as a stray "=5", is skipped whole.
    if (pos == nameStart) {  // not a name: skip one word
      while (pos < line.size() && !IsBlank(line[pos])) ++pos;
      continue;
    }
    std::string name(line.substr(nameStart, pos - nameStart));
    if (undefine) {
      out.push_back({name, "", true});
      continue;
    }
    size_t afterName = pos;
    skipBlanks();
    if (pos >= line.size() || line[pos] != '=') {
      // Going back to just after the name lets the next word be read as a new name. In "a = 1
      // lone", for example, "lone" ends the line and adds nothing.
      pos = afterName;  // "DEFINE name" shows a value; it defines nothing
      continue;
    }
    ++pos;
    skipBlanks();
    std::string value;
    // In a quoted value a doubled quote stands for one quote character, so 'it''s' gives it's. A
    // quote left open takes the value to the end of the line.
    if (pos < line.size() && (line[pos] == '"' || line[pos] == '\'')) {
      char q = line[pos++];
      while (pos < line.size()) {
        if (line[pos] == q) {
          if (pos + 1 < line.size() && line[pos + 1] == q) {
            value += q;
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        value += line[pos++];
      }
    } else {
      while (pos < line.size() && !IsBlank(line[pos])) value += line[pos++];
    }
    out.push_back({std::move(name), std::move(value), false});
  }
  return out;
}

std::vector<TMacroRef> FindMacroRefs(std::string_view text) {
  std::vector<TMacroRef> refs;
  TSqlLexerOptions options;
  options.KeepComments = true;
  // Comments are kept as tokens only so they can be stepped over; references are searched in the
  // text between comments. Quoted text lies between comments too, so references inside quotes are
  // found.
  TSqlLexer lexer(text, options);
  TSqlToken token;
  size_t from = 0;
  auto scan = [&](size_t end) {
    for (size_t i = from; i < end; ++i) {
      if (text[i] != '&') continue;
      size_t p = i + 1;
      bool dbl = p < end && text[p] == '&';
      if (dbl) ++p;
      // An ampersand not followed by a name character is not a reference, so "&& c" yields
      // nothing. Setting i to p - 1 lets the loop continue after the ampersands.
      if (p >= end || !IsMacroStart(text[p])) {
        i = p - 1;
        continue;
      }
      size_t nameStart = p;
      while (p < end && IsMacroChar(text[p])) ++p;
      TMacroRef ref;
      ref.Name = std::string(text.substr(nameStart, p - nameStart));
      // One closing "." is consumed, so "&owner..t" covers "&owner." and leaves ".t" in the text.
      if (p < end && text[p] == '.') ++p;
      ref.Offset = i;
      // For example, "&&dd" at offset 7 gives Offset 7, Length 4, Name "dd" and Double true.
      ref.Length = p - i;
      ref.Double = dbl;
      refs.push_back(std::move(ref));
      i = p - 1;
    }
  };
  while (lexer.Next(token)) {
    if (token.Kind != TSqlTokenKind::Comment) continue;
    // Scans up to the comment's start, then resumes after it. This relies on the token's Text
    // spanning the whole comment as written.
    scan(token.Offset);
    from = token.Offset + token.Text.size();
  }
  scan(text.size());
  return refs;
}

// The references arrive in rising offset order, so the output is built by copying the stretches
// between them.
std::string SubstituteMacros(std::string_view text, const std::vector<TMacro>& macros) {
  std::vector<TMacroRef> refs = FindMacroRefs(text);
  if (refs.empty()) return std::string(text);
  std::string out;
  size_t from = 0;
  for (const TMacroRef& ref : refs) {
    const TMacro* found = nullptr;
    for (const TMacro& m : macros) {
      // Only macros with a value match, and the first case-insensitive match wins.
      if (m.HasValue && SameText(m.Name, ref.Name)) {
        found = &m;
        break;
      }
    }
    // Leaving from where it is keeps an unmatched reference in the text exactly as written.
    if (!found) continue;
    out.append(text.substr(from, ref.Offset - from));
    out += found->Value;
    from = ref.Offset + ref.Length;
  }
  out.append(text.substr(from));
  return out;
}

// --- TScriptRunner ---

TScriptRunner::TScriptRunner() = default;

TScriptRunner::TScriptRunner(TConnection& connection) { SetConnection(&connection); }

TScriptRunner::~TScriptRunner() = default;

void TScriptRunner::SetConnection(TConnection* connection) {
  connection_ = connection;
  if (own_query_) own_query_->SetConnection(connection);
  // When no dialect was set, it follows the connection's provider, and the split can differ
  // between dialects. The text is therefore scanned again for the new connection.
  if (!dialect_set_ && !sql_.empty()) SetSql(sql_);
}

void TScriptRunner::SetDataSet(TQuery* query) { data_set_ = query; }

TQuery& TScriptRunner::DataSet() {
  if (data_set_) return *data_set_;
  // The runner's own query is created on first use and follows the runner's connection.
  if (!own_query_) {
    own_query_ = std::make_unique<TQuery>();
    own_query_->SetConnection(connection_);
  }
  return *own_query_;
}

TScriptDialect TScriptRunner::Dialect() const {
  if (dialect_set_) return dialect_;
  if (connection_ && SameText(connection_->ProviderName(), "SQLite")) return TScriptDialect::Sqlite;
  return TScriptDialect::Oracle;
}

void TScriptRunner::SetSql(std::string text) {
  sql_ = std::move(text);
  std::vector<TMacro> found;
  // The first pass collects every name that any DEFINE line of the script defines, even one after
  // the reference. The second pass lists the other referenced names once each, compared without
  // regard to case, in order of first reference. A name already present keeps its earlier entry,
  // including its value.
  if (macros_enabled_) {
    std::vector<std::string> defined;
    std::vector<TScriptStatement> statements = SplitSqlScript(sql_, Dialect());
    for (const TScriptStatement& s : statements) {
      if (s.Kind == TScriptStatementKind::Define) {
        for (const TDefinition& d : ParseDefineLine(s.Text)) defined.push_back(d.Name);
      }
    }
    auto isDefined = [&](const std::string& name) {
      for (const std::string& d : defined) {
        if (SameText(d, name)) return true;
      }
      return false;
    };
    for (const TScriptStatement& s : statements) {
      if (s.Kind == TScriptStatementKind::Define) continue;
      for (const TMacroRef& ref : FindMacroRefs(s.Text)) {
        if (isDefined(ref.Name)) continue;
        bool seen = false;
        for (const TMacro& m : found) seen = seen || SameText(m.Name, ref.Name);
        if (seen) continue;
        TMacro macro;
        macro.Name = ref.Name;
        if (const TMacro* old = FindMacro(ref.Name)) macro = *old;
        found.push_back(std::move(macro));
      }
    }
  }
  // With macros disabled, the list ends up empty.
  macros_ = std::move(found);
}

TMacro* TScriptRunner::FindMacro(std::string_view name) {
  for (TMacro& m : macros_) {
    if (SameText(m.Name, name)) return &m;
  }
  return nullptr;
}

void TScriptRunner::SetMacroValue(std::string_view name, std::string_view value) {
  TMacro* m = FindMacro(name);
  if (!m) {
    // A name not in the list is added as given, so values can be set for names the text does not
    // reference.
    macros_.push_back({std::string(name), "", false});
    m = &macros_.back();
  }
  m->Value = value;
  m->HasValue = true;
}

void TScriptRunner::Execute() {
  // The counters are reset before the connection check, so a throw here leaves StatementsRun at 0.
  stop_ = false;
  statements_run_ = 0;
  if (!connection_) throw EDatabaseError("Script has no connection");
  TQuery& query = DataSet();
  if (query.Connection() != connection_) query.SetConnection(connection_);

  // DEFINE lines change only this run's copy, so Macros() keeps the caller's values for the next
  // Execute.
  std::vector<TMacro> values = macros_;
  // DEFINE replaces a value and UNDEFINE clears HasValue, so later references stay as written.
  // UNDEFINE of an unknown name adds nothing.
  auto define = [&](const TDefinition& d) {
    for (TMacro& m : values) {
      if (SameText(m.Name, d.Name)) {
        m.Value = d.Value;
        m.HasValue = !d.Undefine;
        return;
      }
    }
    if (!d.Undefine) values.push_back({d.Name, d.Value, true});
  };

  // Counts the statements run, failed ones included; DEFINE lines do not count.
  int index = 0;
  for (const TScriptStatement& s : SplitSqlScript(sql_, Dialect())) {
    // Checked before each statement, so Stop from a callback takes effect after the current
    // statement.
    if (stop_) break;
    if (s.Kind == TScriptStatementKind::Define) {
      if (macros_enabled_) {
        for (const TDefinition& d : ParseDefineLine(s.Text)) define(d);
      }
      continue;
    }
    TScriptStatement run = s;
    if (macros_enabled_) run.Text = SubstituteMacros(s.Text, values);
    bool hasRows = false;
    // Counted before the statement runs, so a failing statement is counted as well.
    ++statements_run_;
    try {
      // SetSql closes the previous statement's rows, so only the last row set stays open in the
      // query.
      query.SetSql(run.Text);
      hasRows = query.Open();
    } catch (const EDatabaseError& e) {
      // Without a handler the action is Fail. The index advances before the decision, so the next
      // statement gets the next index.
      TScriptErrorAction action = TScriptErrorAction::Fail;
      if (OnError) action = OnError(TScriptError{run, index, e.what(), e.code()});
      ++index;
      if (action == TScriptErrorAction::Continue) continue;
      // Abort and Fail both set Stopped. Abort returns quietly, while Fail raises a new
      // EDatabaseError with the same message and code.
      stop_ = true;
      if (action == TScriptErrorAction::Abort) break;
      throw EDatabaseError(e.what(), e.code());
    }
    if (OnStatement) {
      // RowsAffected is reported as 0 whenever the statement returned rows.
      OnStatement(TScriptStatementResult{run, index, hasRows, hasRows ? 0 : query.RowsAffected(), query});
    }
    ++index;
  }
}

}  // namespace corvane
