// TScriptRunner: runs a text of several SQL statements on a connection, one
// statement after the other. It splits the text (quotes, comments, Oracle's
// q'[...]' quoting and PL/SQL blocks ended by "/" on a line of its own),
// handles DEFINE lines and "&name" / "&&name" substitution macros, and reports
// each statement's outcome and error to the caller, who may stop the run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class TConnection;
class TQuery;

// How statements are delimited.
//  Oracle: ";" ends a statement; a PL/SQL unit (a text starting with DECLARE,
//    BEGIN or CREATE [OR REPLACE] [[NON]EDITIONABLE] PROCEDURE / FUNCTION /
//    PACKAGE / TRIGGER / TYPE / LIBRARY) runs to a "/" on a line of its own;
//    q'[...]' quoting is honoured.
//  Sqlite: ";" ends a statement, except inside the BEGIN ... END of CREATE
//    TRIGGER; no q-quoting.
// In both, a "/" alone on a line also ends an ordinary statement, and a line
// starting with DEFINE (or UNDEFINE) is a command of the runner, not SQL.
enum class TScriptDialect { Oracle, Sqlite };

enum class TScriptStatementKind {
  Sql,       // an ordinary statement, without its ";"
  Block,     // a PL/SQL unit or SQLite trigger, with its inner ";" and final "END;"
  Define,    // a DEFINE or UNDEFINE line (the whole line)
};

struct TScriptStatement {
  std::string Text;  // trimmed; comments before the statement left out
  TScriptStatementKind Kind = TScriptStatementKind::Sql;
  int Line = 1;        // 1-based line where the statement starts
  size_t Offset = 0;   // byte offset where the statement starts
};

std::vector<TScriptStatement> SplitSqlScript(std::string_view text,
                                             TScriptDialect dialect = TScriptDialect::Oracle);

// The definitions of a DEFINE line: "DEFINE a = 1 b=2 c = \"x y\"" gives
// a=1, b=2, c=x y; values may be quoted with ' or ". "UNDEFINE a b" gives
// a and b with Undefine set. A DEFINE name without "=" defines nothing.
struct TDefinition {
  std::string Name;
  std::string Value;
  bool Undefine = false;
};
std::vector<TDefinition> ParseDefineLine(std::string_view line);

// One macro reference in a text: "&name" or "&&name", with the one "." that
// may close it ("&tab._x") when present. Names are letters, digits, "_", "$",
// "#", taken whole: "&&dd" names dd, never d followed by "d". References
// inside comments are not macros; inside quotes they are.
struct TMacroRef {
  std::string Name;
  size_t Offset = 0;
  size_t Length = 0;  // including "&" or "&&" and a closing "."
  bool Double = false;
};
std::vector<TMacroRef> FindMacroRefs(std::string_view text);

// A substitution macro and its value.
struct TMacro {
  std::string Name;
  std::string Value;
  bool HasValue = false;
};

// Replaces every reference whose name has a value in `macros` (names
// compared without regard to case); references without a value stay as
// written.
std::string SubstituteMacros(std::string_view text, const std::vector<TMacro>& macros);

// What the statement callback receives.
struct TScriptStatementResult {
  const TScriptStatement& Statement;
  int Index;             // 0-based among the statements run
  bool HasRows;          // the statement returned a row set, open in Query
  int64_t RowsAffected;  // rows changed (0 with HasRows)
  TQuery& Query;
};

struct TScriptError {
  const TScriptStatement& Statement;  // with macros substituted
  int Index;
  std::string Message;  // the database's message
  int Code;
};

enum class TScriptErrorAction {
  Fail,      // stop and raise EDatabaseError with the database's message (default)
  Continue,  // go on with the next statement
  Abort,     // stop quietly
};

class TScriptRunner {
 public:
  TScriptRunner();
  explicit TScriptRunner(TConnection& connection);
  ~TScriptRunner();
  TScriptRunner(const TScriptRunner&) = delete;
  TScriptRunner& operator=(const TScriptRunner&) = delete;

  void SetConnection(TConnection* connection);
  TConnection* Connection() const { return connection_; }
  // The query that runs each statement; a row set stays open in it after the
  // statement that returned it (so after Execute, the last SELECT's rows).
  // Null: the runner's own query.
  void SetDataSet(TQuery* query);
  TQuery& DataSet();

  // The dialect is taken from the connection's provider ("SQLite" → Sqlite,
  // anything else → Oracle) unless set here.
  void SetDialect(TScriptDialect dialect) { dialect_ = dialect; dialect_set_ = true; }
  TScriptDialect Dialect() const;

  // Setting the text finds its macros anew (values of names that stay are kept).
  void SetSql(std::string text);
  const std::string& Sql() const { return sql_; }

  // The names referenced by "&" or "&&" in the text that no DEFINE line of the
  // text defines, in order of first appearance. Give each a value before
  // Execute; a macro without a value stays in the SQL as written.
  std::vector<TMacro>& Macros() { return macros_; }
  TMacro* FindMacro(std::string_view name);
  void SetMacroValue(std::string_view name, std::string_view value);
  // Off: "&" is never special (for texts that are not scripts).
  void SetMacrosEnabled(bool on) { macros_enabled_ = on; }

  std::function<void(const TScriptStatementResult&)> OnStatement;
  std::function<TScriptErrorAction(const TScriptError&)> OnError;

  // Runs the statements in order. DEFINE lines set macro values for the
  // statements after them. A failing statement goes to OnError; with Fail
  // (or no handler) the run stops and EDatabaseError with the database's
  // message and code is raised.
  void Execute();
  // From a callback: no further statement runs.
  void Stop() { stop_ = true; }
  bool Stopped() const { return stop_; }
  // Statements run by the last Execute (failed ones included).
  int StatementsRun() const { return statements_run_; }

 private:
  TConnection* connection_ = nullptr;
  TQuery* data_set_ = nullptr;
  std::unique_ptr<TQuery> own_query_;
  TScriptDialect dialect_ = TScriptDialect::Oracle;
  bool dialect_set_ = false;
  bool macros_enabled_ = true;
  std::string sql_;
  std::vector<TMacro> macros_;
  bool stop_ = false;
  int statements_run_ = 0;
};

}  // namespace corvane
