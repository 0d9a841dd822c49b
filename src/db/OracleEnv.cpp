// Oracle client lookups. The client's settings come from the environment
// (ORACLE_HOME, TNS_ADMIN); tnsnames.ora is read as UTF-8, a byte-order mark
// skipped.
#include "db/OracleEnv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/StrUtil.h"
#include "db/access/SqlLexer.h"

namespace corvane {

namespace {

// An unset variable and one set to empty both give "".
std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overload turns a missing path or an access error into false instead of an
  // exception. A directory of that name does not count.
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Skips the separator when the folder already ends in '/', so "admin/" and "admin" give the same
  // file. An empty folder returns the name alone.
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

std::string GetOracleHome() { return EnvValue("ORACLE_HOME"); }
std::string GetTnsAdmin() { return EnvValue("TNS_ADMIN"); }

bool SqlLoaderExists() {
  std::string home = GetOracleHome();
  return !home.empty() && FileExists(JoinPath(home, "bin/sqlldr"));
}

std::string FindTnsNamesFile(const std::string& oracleHome, const std::string& tnsAdmin) {
  // TNS_ADMIN is tried here even when oracleHome is empty. GetTnsAliases, however, stops earlier
  // when there is no home.
  if (!tnsAdmin.empty()) {
    std::string f = JoinPath(tnsAdmin, "tnsnames.ora");
    if (FileExists(f)) return f;
  }
  if (oracleHome.empty()) return "";
  for (const char* sub : {"network/admin/tnsnames.ora", "net80/admin/tnsnames.ora"}) {
    std::string f = JoinPath(oracleHome, sub);
    if (FileExists(f)) return f;
  }
  return "";
}

void ParseTnsAliases(std::string_view text, TStringList& list) {
  // Comment lines first: "#" is not a comment to the SQL lexer.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string kept;
  TStringList lines;
  lines.SetText(text);
  for (const auto& line : lines) {
    // Trim lets an indented "   # ..." line be dropped as well.
    if (StartsText("#", Trim(line))) continue;
    kept += line;
    kept += '\n';
  }
  list.Clear();
  TSqlLexerOptions options;
  options.AlternativeQuoting = false;
  options.BracketIdentifiers = false;
  TSqlLexer lexer(kept, options);
  // Counts open parentheses. Only tokens at depth 0 can build a name, so an "=" inside a
  // descriptor never ends one.
  int depth = 0;
  bool afterDot = false;
  std::string name;
  for (TSqlToken token; lexer.Next(token);) {
    if (token.Kind == TSqlTokenKind::Symbol) {
      if (token.Text == "(") {
        ++depth;
        continue;
      }
      if (token.Text == ")") {
        --depth;
        continue;
      }
    }
    if (depth != 0) continue;
    // A "-" symbol and number tokens are glued onto the name, so "DB-1", even when lexed as
    // several tokens, comes back whole.
    bool namePart = token.Kind == TSqlTokenKind::Identifier || token.Kind == TSqlTokenKind::Number ||
                    (token.Kind == TSqlTokenKind::Symbol && token.Text == "-");
    if (namePart) {
      if (afterDot) {
        // A ".WORLD" suffix in any case is dropped, while other suffixes are kept with their dot.
        // For example, "orcl.World" gives "orcl" and "SALES.EAST" gives "SALES.EAST".
        if (UpperCase(token.Text) != "WORLD") {
          name += ".";
          name += token.Text;
        }
        afterDot = false;
      } else {
        name += token.Text;
      }
    } else if (token.Kind == TSqlTokenKind::Symbol && token.Text == ".") {
      afterDot = true;
    } else if (token.Kind == TSqlTokenKind::Symbol && token.Text == "=") {
      // An "=" at depth 0 ends the current name. An "=" with no name before it adds nothing.
      if (!name.empty()) list.Add(name);
      name.clear();
      afterDot = false;
    }
  }
}

void GetTnsAliases(TStringList& list) {
  std::string home = GetOracleHome();
  if (home.empty()) return;
  // The alias list only helps the user pick; a file that cannot be read
  // leaves it empty (or with what was found) rather than failing the dialog.
  try {
    // Cleared inside the try, so a home with no tnsnames.ora returns an empty list.
    list.Clear();
    std::string file = FindTnsNamesFile(home, GetTnsAdmin());
    if (file.empty()) return;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    // A file that cannot be opened copies nothing, so the text is empty and the list stays empty.
    buffer << in.rdbuf();
    ParseTnsAliases(buffer.str(), list);
  } catch (const std::exception&) {
  }
}

}  // namespace corvane
