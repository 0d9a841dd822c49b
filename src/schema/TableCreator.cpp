// Statement building and name rules shared by every table creator.
#include "schema/TableCreator.h"

#include <algorithm>

#include "app/Config.h"
#include "app/Errors.h"
#include "app/StrUtil.h"
#include "app/TextRules.h"
#include "db/SqlExecutor.h"
#include "schema/DBHelper.h"

namespace corvane {

namespace {

// Ends each column line and separates the statements in GetFullSql.
const char* const kCrLf = "\r\n";

// A plain SQL identifier: an ASCII letter or "_", then letters, digits, "_".
bool IsPlainIdentifier(const std::string& name) {
  // An empty name is never plain, so NameForSql hands it to the helper for quoting.
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name[0])) return false;
  // The first character has already passed the letter test; any byte outside ASCII letters, digits
  // and "_" fails, so names with UTF-8 characters get quoted.
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

}  // namespace

// Example: " SYSTIMESTAMP(6) " is trimmed and lowered to "systimestamp(6)"; only digits sit
// between "(" and the final ")", so the text before "(" gives "systimestamp". "sysdate+1" has no
// "(" and matches no name, so the result is "".
std::string MomentFunctionName(const std::string& value) {
  static const char* const kNames[] = {"sysdate",           "systimestamp",  "current_date",
                                       "current_time",      "current_timestamp", "localtimestamp"};
  std::string v = LowerCase(Trim(value));
  size_t open = v.find('(');
  if (open != std::string::npos) {
    // Only a precision may follow: "systimestamp(6)".
    if (v.back() != ')') return "";
    // Only the characters between "(" and the final ")" are checked; empty parentheses pass, and a
    // second ")" inside fails as a non-digit.
    for (size_t i = open + 1; i + 1 < v.size(); ++i) {
      if (!(v[i] >= '0' && v[i] <= '9') && v[i] != ' ') return "";
    }
    v = Trim(std::string_view(v).substr(0, open));
  }
  for (const char* name : kNames) {
    if (v == name) return v;
  }
  return "";
}

// The order of each list is the order in which CleanName applies it and FindInvalidChars reports
// it.
TTableCreator::TTableCreator()
    : quoteChars_{"\"", "[", "]"},
      removedChars_{"(", ")", "'", "#", "$"},
      underscoreChars_{" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"},
      wideChars_{"\xEF\xBC\x88", "\xEF\xBC\x89"},  // U+FF08, U+FF09: full-width parentheses
      random_(std::random_device{}()) {}

TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize() {
  // Called from the descendant's constructor, so these virtual calls reach its overrides.
  InitDataTypes();
  InitLobTypes();
  dbHelper_ = CreateDBHelper();
  // A non-empty configured type replaces defaultType_; the tests see TEXT take the place of
  // NVARCHAR(255).
  if (!AppConfig().DefaultFieldType.empty()) defaultType_ = AppConfig().DefaultFieldType;
}

// ---- names ----

std::string TTableCreator::CleanName(const std::string& name, int maxLength) const {
  // The steps run in order, so each list sees the output of the earlier ones. "/" becomes "_"
  // before "<br/>" is looked for, which turns "a<br/>b" into "a<br_>b". Example: "Price ($)" loses
  // "(", "$" and ")", and its blank becomes "_", giving "Price_".
  std::string s = Trim(name);
  for (const std::string& c : quoteChars_) s = ReplaceAll(s, c, "");
  for (const std::string& c : removedChars_) s = ReplaceAll(s, c, "");
  for (const std::string& c : underscoreChars_) s = ReplaceAll(s, c, "_");
  for (const std::string& c : wideChars_) s = ReplaceAll(s, c, "_");
  // The cut counts UTF-8 characters, not bytes, so no character is split: 29 letters plus two "é"
  // become 29 letters plus one "é" at a limit of 30.
  if (Utf8Length(s) > static_cast<size_t>(maxLength)) s = Utf8Left(s, maxLength);
  return NormalizeNameCase(s);
}

std::string TTableCreator::CleanTableName(const std::string& name) const {
  return CleanName(name, MaxTableNameLength());
}

std::string TTableCreator::CleanFieldName(const std::string& name) const {
  return CleanName(name, MaxFieldNameLength());
}

std::string TTableCreator::FindInvalidChars(const std::string& name) const {
  std::string found;
  // Only the removed and underscore lists are searched. Quotes and full-width parentheses are
  // dropped silently by CleanName and are never reported. Each entry is reported once, in list
  // order, however often it occurs.
  for (const auto* list : {&removedChars_, &underscoreChars_}) {
    for (const std::string& c : *list) {
      if (name.find(c) != std::string::npos) found += c + " ";
    }
  }
  return found;
}

std::string TTableCreator::ValidateName(const std::string& name, const char* what,
                                        int maxLength) const {
  // Length is checked first, so a name that is too long and also holds bad characters gets only
  // the length message.
  if (Utf8Length(name) > static_cast<size_t>(maxLength)) {
    return std::string(what) + " length can not > " + std::to_string(maxLength) + ".";
  }
  std::string chars = FindInvalidChars(name);
  // chars ends with a blank, so "A(B" yields `char " (  ".`, with two blanks before the closing
  // quote.
  if (!chars.empty()) return std::string(what) + " can not contain char \" " + chars + " \".";
  return "";
}

std::string TTableCreator::ValidateTableName(const std::string& name) const {
  return ValidateName(name, "Table Name", MaxTableNameLength());
}

std::string TTableCreator::ValidateFieldName(const std::string& name) const {
  return ValidateName(name, "Field Name", MaxFieldNameLength());
}

std::string TTableCreator::ValidateIndexName(const std::string& name) const {
  return ValidateName(name, "Index Name", MaxFieldNameLength());
}

std::string TTableCreator::NameForSql(const std::string& name) const {
  // Example: "EMP_NAME_UK_EMP" goes in bare, while "ix(ref)_ORDERS" and "pk_we_ird.table" are
  // quoted by the helper.
  return IsPlainIdentifier(name) ? name : dbHelper_->QuoteName(name);
}

// ---- statements ----

std::string TTableCreator::GetQualifiedTableName() const {
  // The helper decides the form. The tests show [EMP] for SQLite with no schema and "SCOTT"."EMP"
  // for Oracle.
  return dbHelper_->QualifiedName(tableInfo_->SchemaName, tableInfo_->TableName);
}

std::string TTableCreator::QuotedDefault() const {
  // The helper escapes the text before the quotes are added; for SQLite the tests show O'Neil
  // become 'O''Neil'.
  return "'" + dbHelper_->EscapeString(fieldInfo_.DefaultValue) + "'";
}

void TTableCreator::PrepareKeyFlags() {
  TTableInfo& info = *tableInfo_;
  // Key columns are NOT NULL; every other column is created nullable, since
  // the conversion may store NULL for values it reads as empty (dates such as
  // 1900-01-01, "-" in a number column). A column that alone forms a unique
  // index stays NOT NULL only when it was declared so: a unique index allows
  // any number of NULLs, and forcing NOT NULL would reject those rows.
  TStringList declared = info.NotNulls;
  // The declared flags were copied first because NotNulls is rebuilt from nothing here, and the
  // unique-index rule below still needs them.
  info.NotNulls.Clear();
  for (size_t i = 0; i < info.PrimaryKeys.Count(); ++i) {
    // Only key entries whose value reads as a flag count; the tests use both "1" and key positions
    // such as "2".
    if (ReadFlagText(info.PrimaryKeys.ValueFromIndex(i))) {
      info.NotNulls.SetFlag(info.PrimaryKeys.Name(i), true);
    }
  }
  for (size_t i = 0; i < info.IndexColumns.Count(); ++i) {
    std::string columns = info.IndexColumns.ValueFromIndex(i);
    // Example: T_MAIL=MAIL and T_TAG=TAG are both UNIQUE, and only TAG and NOTE are declared. TAG
    // stays NOT NULL, MAIL stays nullable, and NOTE loses its flag because no unique index holds
    // it alone.
    if (!SameText(info.IndexKinds.Value(info.IndexColumns.Name(i)), "UNIQUE")) continue;
    // A unique index over several columns makes none of its columns NOT NULL.
    if (columns.find(',') != std::string::npos) continue;
    if (declared.Flag(Trim(columns))) info.NotNulls.SetFlag(Trim(columns), true);
  }
}

void TTableCreator::MakeUniqueColumnNames() {
  const size_t maxLength = static_cast<size_t>(MaxFieldNameLength());
  uniqueColumnNames_.Clear();
  lookupNames_.clear();
  TStringList seenOriginals;
  for (const std::string& original : tableInfo_->FieldNames) {
    // The name is cut to the limit before the repeat check, so names that differ only past the
    // limit collide here.
    std::string name = Utf8Left(original, maxLength);
    // The tests show this match ignoring case: "id" after "ID" becomes "id_2".
    if (uniqueColumnNames_.Contains(name)) {
      std::string candidate;
      for (int n = 2;; ++n) {
        std::string suffix = "_" + std::to_string(n);
        std::string base = name;
        // The suffix takes its room from the name. With Oracle's limit of 30, a repeated
        // 30-character name becomes its first 28 characters plus "_2".
        if (Utf8Length(base) + suffix.size() > maxLength) {
          base = Utf8Left(base, maxLength > suffix.size() ? maxLength - suffix.size() : 0);
        }
        candidate = base + suffix;
        // Tries "_2", "_3", ... until a name is free, so ID, NAME, id, NAME, NAME become ID, NAME,
        // id_2, NAME_2, NAME_3.
        if (!uniqueColumnNames_.Contains(candidate)) break;
      }
      name = candidate;
    }
    uniqueColumnNames_.Add(name);
    // A repeated source name has no entries of its own: the lists hold one
    // line per name. A name that only collided after cutting keeps its own.
    lookupNames_.push_back(seenOriginals.Contains(original) ? std::string() : original);
    seenOriginals.Add(original);
  }
}

void TTableCreator::LoadFieldInfo(size_t i) {
  const TTableInfo& info = *tableInfo_;
  // Cleared so nothing carries over from the previous column, above all to a repeated name that
  // loads no entries.
  fieldInfo_.Clear();
  fieldInfo_.FieldName = uniqueColumnNames_[i];
  const std::string& key = lookupNames_[i];
  // An empty key marks a repeated name: it keeps only its numbered name and falls to the default
  // type below.
  if (!key.empty()) {
    fieldInfo_.FieldType = info.FieldTypes.Value(key);
    fieldInfo_.NotNull = info.NotNulls.Flag(key);
    fieldInfo_.IsPrimaryKey = info.PrimaryKeys.Flag(key);
    fieldInfo_.IsAutoIncrement = info.AutoIncrements.Flag(key);
    // Trimmed so that "0 " and "sysdate\n" from a dictionary reach the clause as "0" and
    // "sysdate".
    fieldInfo_.DefaultValue = Trim(info.DefaultValues.Value(key));
  }
  if (fieldInfo_.FieldType.empty()) fieldInfo_.FieldType = defaultType_;
}

void TTableCreator::BuildCreateSql() {
  const TTableInfo& info = *tableInfo_;
  // Each column line ends in "," plus CR LF; the tail is repaired after the loop.
  std::string sql = "create table " + GetQualifiedTableName() + " (" + kCrLf;
  std::string keys;
  bool keyInColumn = false;
  for (size_t i = 0; i < info.FieldNames.Count(); ++i) {
    // Sets fieldInfo_, which GetDefaultClause and GetAutoIncrementClause read, so it must run
    // first in each pass.
    LoadFieldInfo(i);
    std::string line = dbHelper_->QuoteName(fieldInfo_.FieldName) + " " +
                       MapFieldType(fieldInfo_.FieldType);
    if (!fieldInfo_.DefaultValue.empty()) line += GetDefaultClause();
    // Has blanks on both sides, so a NOT NULL last column keeps a trailing blank before the line
    // end.
    if (fieldInfo_.NotNull) line += " not null ";
    if (fieldInfo_.IsAutoIncrement) {
      std::string clause = GetAutoIncrementClause();
      // Only the auto-increment clause is searched, so a default text saying "primary key" does
      // not suppress the constraint.
      if (ContainsText(clause, "PRIMARY KEY")) keyInColumn = true;
      line += clause;
    }
    // Key columns are collected in column order, each followed by a comma.
    if (fieldInfo_.IsPrimaryKey) keys += dbHelper_->QuoteName(fieldInfo_.FieldName) + ",";
    line += std::string(",") + kCrLf;
    sql += line;
  }
  // The key goes into a constraint unless a column clause already declared
  // it (SQLite's "PRIMARY KEY AUTOINCREMENT").
  if (!keys.empty() && !keyInColumn) {
    // Drops the comma after the last key column.
    keys.pop_back();
    std::string constraint =
        "pk_" + ReplaceAll(ReplaceAll(info.TableName, " ", ""), "-", "_");
    constraint = Utf8Left(constraint, MaxFieldNameLength());
    sql += "CONSTRAINT " + NameForSql(constraint) + " PRIMARY KEY(" + keys + ")";
  } else {
    // Trim strips the final CR LF, so the last character is the comma to drop; the closing line
    // end is added back below.
    sql = Trim(sql);
    if (!sql.empty() && sql.back() == ',') sql.pop_back();
  }
  sql += std::string(kCrLf) + ")" + GetTableOptions();
  createSql_ = std::move(sql);
}

std::string TTableCreator::MakeIndexName(const std::string& indexName) const {
  std::string name = indexName;
  // Example for SQLite, which does not keep names: "IX CUST" on ORDERS becomes "IX CUST_ORDERS",
  // then "IXCUST_ORDERS". "IX_REF_ORDERS" already ends with the table name and gets no suffix.
  if (!KeepIndexNames() && !EndsText(tableInfo_->TableName, name)) {
    name += "_" + tableInfo_->TableName;
  }
  name = ReplaceAll(name, " ", "");
  name = Utf8Left(name, MaxFieldNameLength());
  // Dots are replaced after the cut, so the length stays the same: "main.ix" ends as
  // "main_ix_ORDERS".
  return ReplaceAll(name, ".", "_");
}

void TTableCreator::BuildIndexSqls() {
  const TTableInfo& info = *tableInfo_;
  indexSqls_.clear();
  TStringList used;
  for (size_t i = 0; i < info.IndexColumns.Count(); ++i) {
    std::string indexName = info.IndexColumns.Name(i);
    std::vector<std::string> columns = Split(info.IndexColumns.ValueFromIndex(i), ',');
    // "CUST, DAY" gives the columns CUST and DAY.
    for (std::string& column : columns) column = Trim(column);
    // The primary key has its own index.
    bool onKey = std::any_of(columns.begin(), columns.end(),
                             [&](const std::string& c) { return info.PrimaryKeys.Flag(c); });
    // One key column excludes the whole index: in a table keyed on ID, both "ID" and "ID,DAY" are
    // skipped.
    if (onKey) continue;

    std::string name = MakeIndexName(indexName);
    // A repeat loses its last three characters and takes "_" plus a number, so "IXA_T" seen a
    // second time becomes "IX_" plus 0 to 99. Names of three characters or fewer are kept as they
    // are.
    if (Utf8Length(name) > 3 && used.Contains(name)) {
      std::string stem = Utf8Left(name, Utf8Length(name) - 3);
      std::uniform_int_distribution<int> pick(0, 99);
      for (int attempt = 0; used.Contains(name); ++attempt) {
        // Past 100 attempts the random suffixes are nearly used up; count on.
        int n = attempt < 100 ? pick(random_) : attempt;
        name = stem + "_" + std::to_string(n);
      }
    }
    // Records the final name, so later indexes are checked against renamed ones as well.
    used.Add(name);

    std::string sql = "create ";
    // Only UNIQUE, in any case, makes a unique index; NON_UNIQUE or a missing kind gives a plain
    // one.
    if (SameText(info.IndexKinds.Value(indexName), "UNIQUE")) sql += "unique ";
    sql += "index " + NameForSql(name) + " on " + GetQualifiedTableName() + " (" +
           dbHelper_->QuoteNameList(columns) + ")";
    indexSqls_.push_back(std::move(sql));
  }
}

void TTableCreator::BuildStatements() {
  // Fails before anything is built when no table was set.
  if (!tableInfo_) throw ECorvaneError("TTableCreator: no table to create");
  // Order matters: BuildCreateSql, through LoadFieldInfo, reads the NotNulls set here and the
  // column names and lookup keys made next.
  PrepareKeyFlags();
  MakeUniqueColumnNames();
  BuildCreateSql();
  BuildIndexSqls();
}

void TTableCreator::Execute(const std::string& sql) {
  if (!sqlExecutor_) throw ECorvaneError("TTableCreator: no SQL executor");
  sqlExecutor_->Execute(sql);
}

bool TTableCreator::CreateTable() {
  BuildStatements();
  // Runs after the build and before the executor check.
  BeforeCreate();
  if (!sqlExecutor_) throw ECorvaneError("TTableCreator: no SQL executor");
  // Index statements run only when the table statement reports success; AfterCreate runs either
  // way unless an exception leaves first.
  bool ok = sqlExecutor_->Execute(createSql_);
  if (ok) {
    for (const std::string& sql : indexSqls_) Execute(sql);
  }
  AfterCreate();
  return ok;
}

bool TTableCreator::CreateTableOnly() {
  BuildStatements();
  BeforeCreate();
  if (!sqlExecutor_) throw ECorvaneError("TTableCreator: no SQL executor");
  bool ok = sqlExecutor_->Execute(createSql_);
  AfterCreate();
  return ok;
}

void TTableCreator::CreateIndexes() {
  // Uses the statements of the last build; before any build the list is empty and nothing runs.
  for (const std::string& sql : indexSqls_) Execute(sql);
}

std::string TTableCreator::GetFullSql() const {
  // Example: with one index the text is the create statement, CR LF, the index statement, CR LF.
  std::string text = createSql_ + kCrLf;
  for (const std::string& sql : indexSqls_) text += sql + kCrLf;
  return text;
}

}  // namespace corvane
