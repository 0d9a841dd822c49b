// Editable results and the statements of a post.
#include "schema/GridEditRules.h"

#include <charconv>

#include "app/Errors.h"
#include "app/Log.h"
#include "app/StrUtil.h"
#include "db/access/Connection.h"
#include "db/access/FieldType.h"
#include "db/access/Param.h"
#include "db/access/Query.h"
#include "db/access/SqlLexer.h"

namespace corvane {

namespace {

const char* const kNotOneTable = "Only the rows of one table, selected without grouping, can be edited";

bool IsName(const TSqlToken& t) {
  return t.Kind == TSqlTokenKind::Identifier || t.Kind == TSqlTokenKind::QuotedIdentifier;
}

bool IsWord(const TSqlToken& t, std::string_view word) {
  return t.Kind == TSqlTokenKind::Identifier && SameText(t.Text, word);
}

bool IsSymbol(const TSqlToken& t, std::string_view symbol) {
  return t.Kind == TSqlTokenKind::Symbol && t.Text == symbol;
}

bool IsOneOf(const TSqlToken& t, std::initializer_list<std::string_view> words) {
  for (auto w : words) {
    if (IsWord(t, w)) return true;
  }
  return false;
}

// Words that may follow the table: the clauses that keep one table's rows.
bool IsClauseAfterTable(const TSqlToken& t) {
  return IsOneOf(t, {"where", "order", "limit", "offset", "fetch", "for"});
}

// Clauses that make rows out of several tables or groups.
bool IsRowCombining(const TSqlToken& t) {
  return IsOneOf(t, {"group", "having", "union", "intersect", "minus", "except", "connect", "start",
                     "join", "natural", "inner", "left", "right", "full", "cross", "outer", "pivot",
                     "unpivot", "model", "window", "match_recognize", "distinct", "unique"});
}

// Names that look like columns but are computed by the database.
bool IsPseudoColumn(const TSqlToken& t) {
  return IsOneOf(t, {"null", "rowid", "_rowid_", "oid", "rownum", "level", "sysdate", "systimestamp",
                     "user", "uid", "current_date", "current_time", "current_timestamp",
                     "localtimestamp", "true", "false"});
}

}  // namespace

// Anything other than "Oracle", compared after trimming and ignoring case, is treated as SQLite.
// For example, " oracle " gives Oracle and "MySQL" gives Sqlite.
TRowIdDialect RowIdDialectOf(std::string_view dbType) {
  return SameText(Trim(dbType), "Oracle") ? TRowIdDialect::Oracle : TRowIdDialect::Sqlite;
}

std::unique_ptr<TGridEditRules> OpenWithRowIdentity(TQuery& query, const std::string& select,
                                                    std::string_view dbType, std::string& readOnlyReason) {
  readOnlyReason.clear();
  // When the select cannot be edited, the rules are returned with their own reason, the query is
  // left closed and readOnlyReason stays empty.
  query.Close();
  auto rules = std::make_unique<TGridEditRules>(select, RowIdDialectOf(dbType));
  if (!rules->Editable()) return rules;
  query.SetSql(rules->KeyedSelect());
  // If the keyed select fails to open, the result is null and readOnlyReason says why. By then the
  // query already holds the keyed select text.
  try {
    query.Open();
    return rules;
  } catch (const std::exception& e) {
    readOnlyReason = std::string("The rows' identity cannot be read: ") + e.what();
    TLog::Global().Debug(readOnlyReason);
    return nullptr;
  }
}

TGridEditRules::TGridEditRules(std::string_view select, TRowIdDialect dialect) : dialect_(dialect) {
  Parse(select);
  if (!Editable()) keyedSelect_.clear();
}

std::string TGridEditRules::KeyName() const {
  return dialect_ == TRowIdDialect::Oracle ? "ROWID" : "rowid";
}

// Embedded double quotes are doubled, so a"b becomes "a""b".
std::string TGridEditRules::Quoted(const std::string& name) const {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

void TGridEditRules::Parse(std::string_view select) {
  TSqlLexerOptions options;
  // The lexer follows the dialect: Oracle's alternative quoting, or SQLite's bracketed
  // identifiers.
  options.AlternativeQuoting = dialect_ == TRowIdDialect::Oracle;
  options.BracketIdentifiers = dialect_ == TRowIdDialect::Sqlite;
  std::vector<TSqlToken> tokens = TSqlLexer::Tokenize(select, options);
  // The text ends before a closing ";"; a comment after the last token stays.
  size_t textEnd = select.size();
  // Closing ";" tokens are dropped, and textEnd moves to the first one dropped. For example,
  // "select a from t;" then ends just before the ";".
  while (!tokens.empty() && IsSymbol(tokens.back(), ";")) {
    textEnd = tokens.back().Offset;
    tokens.pop_back();
  }
  const size_t n = tokens.size();
  // Past the last token, at gives a default-constructed token, so look-ahead needs no bounds
  // checks.
  auto at = [&](size_t i) -> const TSqlToken& {
    static const TSqlToken end;
    return i < n ? tokens[i] : end;
  };

  if (!IsWord(at(0), "select")) {
    reason_ = kNotOneTable;
    return;
  }
  size_t i = 1;
  // ALL is skipped. DISTINCT or UNIQUE in this position count as row-combining and refuse editing.
  if (IsWord(at(i), "all")) ++i;
  if (IsRowCombining(at(i))) {
    reason_ = kNotOneTable;
    return;
  }
  const size_t listStart = i;

  // The select list: items at depth 0 up to FROM.
  size_t from = n;
  {
    size_t itemStart = i;
    int depth = 0;
    // depth counts parentheses, so a comma inside a function call does not split an item. Items
    // end at a depth-0 comma or FROM.
    for (; i <= n; ++i) {
      const TSqlToken& t = at(i);
      if (t.Kind == TSqlTokenKind::End) break;
      if (IsSymbol(t, "(")) ++depth;
      if (IsSymbol(t, ")")) --depth;
      if (depth == 0 && (IsSymbol(t, ",") || IsWord(t, "from"))) {
        std::vector<TSqlToken> item(tokens.begin() + itemStart, tokens.begin() + i);
        TItem parsed;
        bool ok = true;
        // An item is accepted when it is "*", "q.*", or a name reached through any number of "q."
        // steps with an optional alias. For example, "s.t.col x" or "col AS x" is accepted. "col +
        // 1", "rownum" and "s.t.*" are refused.
        if (item.size() == 1 && IsSymbol(item[0], "*")) {
          parsed.Star = true;
        } else if (item.size() == 3 && IsName(item[0]) && IsSymbol(item[1], ".") && IsSymbol(item[2], "*")) {
          parsed.Star = true;
        } else {
          // [q.][q.]column [[AS] alias]
          size_t k = 0;
          while (k + 2 < item.size() && IsName(item[k]) && IsSymbol(item[k + 1], ".")) k += 2;
          if (k < item.size() && IsName(item[k]) && !IsPseudoColumn(item[k])) {
            parsed.Column = std::string(item[k].Text);
            size_t rest = item.size() - k - 1;
            bool alias = rest == 0 || (rest == 1 && IsName(item[k + 1])) ||
                         (rest == 2 && IsWord(item[k + 1], "as") && IsName(item[k + 2]));
            ok = alias;
          } else {
            ok = false;
          }
        }
        // An empty item, as in "select from t", gets the same refusal with empty column text.
        if (!ok || item.empty()) {
          std::string text = item.empty() ? std::string()
                                          : std::string(select.substr(item.front().Offset,
                                                                      item.back().Offset + item.back().Text.size() -
                                                                          item.front().Offset));
          reason_ = "Column " + text + " is computed, not read from the table: the rows cannot be edited";
          return;
        }
        items_.push_back(parsed);
        itemStart = i + 1;
        if (IsWord(t, "from")) {
          from = i;
          break;
        }
      }
    }
  }
  // Without a FROM at depth 0, the statement cannot be edited.
  if (from >= n) {
    reason_ = kNotOneTable;
    return;
  }
  int stars = 0;
  for (const auto& item : items_) stars += item.Star ? 1 : 0;
  // All stars share one width in BindResult, so a second star, as in "select *, t.* from t", could
  // not be split between them.
  if (stars > 1) {
    reason_ = kNotOneTable;
    return;
  }

  // FROM [schema.]table [[AS] alias]
  i = from + 1;
  if (!IsName(at(i))) {
    reason_ = kNotOneTable;
    return;
  }
  size_t tableStart = i;
  ++i;
  if (IsSymbol(at(i), ".") && IsName(at(i + 1))) i += 2;
  const TSqlToken& last = at(i - 1);
  // table_ keeps the source text from the first name to the last, quotes included, such as
  // "hr"."emp".
  table_ = std::string(select.substr(at(tableStart).Offset, last.Offset + last.Text.size() - at(tableStart).Offset));
  qualifier_ = table_;
  size_t fromEnd = last.Offset + last.Text.size();
  if (IsWord(at(i), "as") && IsName(at(i + 1))) {
    qualifier_ = std::string(at(i + 1).Text);
    fromEnd = at(i + 1).Offset + at(i + 1).Text.size();
    i += 2;
  } else if (IsName(at(i)) && !IsClauseAfterTable(at(i)) && !IsRowCombining(at(i))) {
    qualifier_ = std::string(at(i).Text);
    fromEnd = at(i).Offset + at(i).Text.size();
    ++i;
  }
  // Anything else after the table, such as a comma before a second table, refuses editing.
  if (at(i).Kind != TSqlTokenKind::End && !IsClauseAfterTable(at(i))) {
    reason_ = kNotOneTable;
    return;
  }
  int depth = 0;
  // Only row-combining words at depth 0 refuse editing. A subquery in WHERE may use them.
  for (size_t k = i; k < n; ++k) {
    if (IsSymbol(at(k), "(")) ++depth;
    if (IsSymbol(at(k), ")")) --depth;
    if (depth == 0 && IsRowCombining(at(k))) {
      reason_ = kNotOneTable;
      return;
    }
  }

  // The shown list as written; on Oracle a bare "*" beside another column
  // must be qualified.
  const size_t listBegin = at(listStart).Offset;
  std::string list;
  size_t copied = listBegin;
  for (size_t k = listStart; k < from; ++k) {
    const TSqlToken& t = at(k);
    // On Oracle a bare star is rewritten with the qualifier. For example, "select * from emp e" is
    // keyed as "select e.*, e.ROWID from emp e". On SQLite, "select * from t" becomes "select *,
    // t.rowid from t".
    bool bareStar = IsSymbol(t, "*") && (k == listStart || IsSymbol(at(k - 1), ","));
    if (dialect_ == TRowIdDialect::Oracle && bareStar) {
      list += std::string(select.substr(copied, t.Offset - copied)) + qualifier_ + ".*";
      copied = t.Offset + 1;
    }
  }
  list += std::string(select.substr(copied, at(from).Offset - copied));
  selectList_ = TrimRight(list);
  const std::string key = qualifier_ + "." + KeyName();
  // The key column is always appended last, which BindResult relies on. The rest of the text from
  // FROM onward is kept up to textEnd.
  keyedSelect_ = std::string(select.substr(0, listBegin)) + selectList_ + ", " + key + " " +
                 TrimRight(select.substr(at(from).Offset, textEnd - at(from).Offset));
  // fromClause_ ends after the table or its alias and drops the original WHERE and ORDER. This
  // lets RowSql add its own key condition.
  fromClause_ = std::string(select.substr(at(from).Offset, fromEnd - at(from).Offset));
}

void TGridEditRules::NoIdentity() {
  reason_ = "The rows' identity cannot be read: the database gives none for " + table_;
}

void TGridEditRules::BindResult(const std::vector<TFieldDef>& fields) {
  if (!Editable()) return;
  columns_.clear();
  // The last field is the appended key. Named items take one field each, and a star takes all the
  // rest. For example, items (*, name) with 5 fields give shown 4 and starWidth 3: the columns are
  // 0 to 2 from the star, then name. Without a star, the counts must match exactly.
  const int shown = static_cast<int>(fields.size()) - 1;
  int named = 0;
  bool star = false;
  for (const auto& item : items_) {
    if (item.Star) {
      star = true;
    } else {
      ++named;
    }
  }
  const int starWidth = shown - named;
  if (shown < 0 || starWidth < 0 || (!star && starWidth != 0)) {
    reason_ = "The result does not show its rows' identity: the rows cannot be edited";
    return;
  }
  int f = 0;
  for (const auto& item : items_) {
    if (item.Star) {
      // Star columns are named by their quoted result field names. A named item keeps the last
      // name token as written, without its qualifiers.
      for (int k = 0; k < starWidth; ++k, ++f) columns_.push_back({Quoted(fields[f].Name), fields[f].DataType});
    } else {
      columns_.push_back({item.Column, fields[f].DataType});
      ++f;
    }
  }
}

bool TGridEditRules::ColumnEditable(int column) const {
  if (!Editable() || column < 0 || column >= ColumnCount()) return false;
  TFieldType type = columns_[column].DataType;
  // Binary and large binary columns are never edited.
  return !(IsBinaryLobType(type) || type == ftBytes || type == ftVarBytes || type == ftBlob ||
           type == ftGraphic);
}

// Parameters are numbered :1 to :n in the order of the columns, and the key is :n+1. For example,
// columns {0, 2} give "UPDATE t SET a = :1, c = :2 WHERE rowid = :3".
std::string TGridEditRules::UpdateSql(const std::vector<int>& columns) const {
  std::string sql = "UPDATE " + table_ + " SET ";
  int p = 0;
  for (int c : columns) {
    if (p > 0) sql += ", ";
    sql += columns_.at(c).Sql + " = :" + std::to_string(++p);
  }
  return sql + " WHERE " + KeyName() + " = :" + std::to_string(p + 1);
}

std::string TGridEditRules::InsertSql(const std::vector<int>& columns) const {
  if (columns.empty()) {
    // A row with no values uses DEFAULT VALUES on SQLite. On Oracle it inserts NULL into the first
    // column.
    if (dialect_ == TRowIdDialect::Sqlite || columns_.empty()) return "INSERT INTO " + table_ + " DEFAULT VALUES";
    return "INSERT INTO " + table_ + " (" + columns_[0].Sql + ") VALUES (NULL)";
  }
  std::string names, values;
  int p = 0;
  for (int c : columns) {
    if (p > 0) {
      names += ", ";
      values += ", ";
    }
    names += columns_.at(c).Sql;
    values += ":" + std::to_string(++p);
  }
  return "INSERT INTO " + table_ + " (" + names + ") VALUES (" + values + ")";
}

std::string TGridEditRules::DeleteSql() const {
  return "DELETE FROM " + table_ + " WHERE " + KeyName() + " = :1";
}

std::string TGridEditRules::RowSql() const {
  const std::string key = qualifier_ + "." + KeyName();
  return "SELECT " + selectList_ + ", " + key + " " + fromClause_ + " WHERE " + key + " = :1";
}

std::string TGridEditRules::NewRowKeySql() const {
  // Only SQLite can read a new row's key. On Oracle the empty text makes Post return "" after an
  // insert.
  return dialect_ == TRowIdDialect::Sqlite ? "select last_insert_rowid()" : "";
}

void TGridEditRules::BindValue(TParam& param, int column, const TGridValue& value) const {
  TFieldType type = columns_.at(column).DataType;
  // An unknown type is bound as a string. A null or empty value binds a null of that type.
  if (type == ftUnknown) type = ftString;
  if (!value || value->empty()) {
    param.SetNull(type);
    return;
  }
  // On Oracle, date and time text is parsed before binding. Text that cannot be parsed raises
  // EConvertError.
  if (dialect_ == TRowIdDialect::Oracle && IsDateTimeType(type)) {
    TDateTimeValue date;
    if (!TryParseDateTime(Trim(*value), &date)) {
      throw EConvertError("'" + *value + "' is not a valid date and time");
    }
    param.SetDateTime(date, type);
    return;
  }
  if (IsTextLobType(type)) {
    param.SetClob(*value, type);
    return;
  }
  param.SetString(*value);
}

void TGridEditRules::BindKey(TParam& param, const std::string& key) const {
  // An Oracle ROWID is bound as text. A SQLite rowid must be a whole integer: "12" binds as 12,
  // while "12a" or "" raises EConvertError.
  if (dialect_ == TRowIdDialect::Oracle) {
    param.SetString(key);
    return;
  }
  int64_t id = 0;
  auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
  if (ec != std::errc() || end != key.data() + key.size()) {
    throw EConvertError("'" + key + "' is not a row identity");
  }
  param.SetInt64(id);
}

// ---- TGridRowWriter

std::string TGridRowWriter::Post(const TGridEditRow& row) {
  std::vector<int> columns;
  for (int c = 0; c < rules_.ColumnCount(); ++c) {
    // Changed may be shorter than the column list. Any column without an entry counts as
    // unchanged.
    bool changed = c < static_cast<int>(row.Changed.size()) && row.Changed[c];
    if (!changed || !rules_.ColumnEditable(c)) continue;
    // A new row leaves the columns the user left empty to their defaults.
    if (row.Key.empty() && (!row.Values[c] || row.Values[c]->empty())) continue;
    columns.push_back(c);
  }
  TQuery query(connection_);
  // An empty key marks a new row, which is inserted.
  if (row.Key.empty()) {
    query.SetSql(rules_.InsertSql(columns));
    // Parameter positions start at 0 here and follow the same order as columns, matching the :1 to
    // :n numbering of the SQL.
    for (size_t p = 0; p < columns.size(); ++p) rules_.BindValue(query.Param(static_cast<int>(p)), columns[p], row.Values[columns[p]]);
    query.Execute();
    const std::string keySql = rules_.NewRowKeySql();
    if (keySql.empty()) return "";
    TQuery key(connection_);
    key.SetSql(keySql);
    key.Open();
    // Returns the new row's key as text, or "" when none is read.
    return key.Eof() ? std::string() : key.AsString(0);
  }
  // An update with nothing to write does not touch the database, and the key is returned
  // unchanged.
  if (columns.empty()) return row.Key;
  query.SetSql(rules_.UpdateSql(columns));
  for (size_t p = 0; p < columns.size(); ++p) rules_.BindValue(query.Param(static_cast<int>(p)), columns[p], row.Values[columns[p]]);
  rules_.BindKey(query.Param(static_cast<int>(columns.size())), row.Key);
  query.Execute();
  // No affected row means no row has this key any more.
  if (query.RowsAffected() == 0) throw EDatabaseError("The row no longer exists");
  return row.Key;
}

void TGridRowWriter::Delete(const std::string& key) {
  TQuery query(connection_);
  query.SetSql(rules_.DeleteSql());
  rules_.BindKey(query.Param(0), key);
  query.Execute();
  if (query.RowsAffected() == 0) throw EDatabaseError("The row no longer exists");
}

// The caller owns the returned open query. Its columns follow the shown list with the key last.
std::unique_ptr<TQuery> TGridRowWriter::ReadRow(const std::string& key) {
  auto query = std::make_unique<TQuery>(connection_);
  query->SetSql(rules_.RowSql());
  rules_.BindKey(query->Param(0), key);
  query->Open();
  return query;
}

}  // namespace corvane
