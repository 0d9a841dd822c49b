// TSqlCreator.
#include "dataflow/SqlCreator.h"

#include "app/Errors.h"
#include "app/Log.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "app/TextRules.h"
#include "dataflow/DateFormatParser.h"
#include "dataflow/TableStruct.h"
#include "db/access/Param.h"
#include "schema/DBDictionary.h"
#include "schema/DBHelper.h"

namespace corvane {

namespace {

constexpr size_t kParamNameStem = 28;  // "p_" + name, before "_0"
constexpr size_t kParamNameKept = 26;  // kept when a counter is added

bool IsParamChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string ParamStem(std::string_view column) {
  std::string s;
  for (char c : column) {
    if (c != '\r' && c != '\n') s += c;
  }
  if (size_t slash = s.find('/'); slash != std::string::npos) s.erase(slash);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsParamChar(c)) {
      out += static_cast<char>(c);
    } else if ((c & 0xC0) != 0x80) {
      // One "_" per character: an ASCII one, or the lead byte of a UTF-8
      // sequence (its continuation bytes are skipped).
      out += '_';
    }
  }
  return out;
}

bool NameTaken(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& n : names) {
    if (SameText(n, name)) return true;
  }
  return false;
}

std::string Counter3(long long n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

// "'&" becomes "&", and with flatten each CR and LF a blank.
void CleanLiteralText(std::string_view v, bool flatten, std::string& out) {
  out.clear();
  for (size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (c == '\'' && i + 1 < v.size() && v[i + 1] == '&') continue;
    if (flatten && (c == '\r' || c == '\n')) c = ' ';
    out += c;
  }
}

std::string LowerTrimmed(std::string_view v) { return LowerCase(TrimView(v)); }

}  // namespace

std::vector<std::string> MakeParamNames(const std::vector<std::string>& columns) {
  std::vector<std::string> names;
  names.reserve(columns.size());
  for (const std::string& column : columns) {
    std::string name = "p_" + ParamStem(column);
    if (name.size() > kParamNameStem) name.erase(kParamNameStem);
    name += "_0";
    while (NameTaken(names, name)) {
      long long counter = 1;
      if (name.size() > kParamNameKept) {
        std::string_view rest = std::string_view(name).substr(kParamNameKept);
        long long k = 0;
        if (rest.size() > 1 && rest[0] == '_' && TryStrToInt64(rest.substr(1), &k) &&
            rest.substr(1).find_first_not_of("0123456789") == std::string_view::npos) {
          counter = k + 1;
        }
      }
      name = name.substr(0, kParamNameKept) + "_" + Counter3(counter);
    }
    names.push_back(std::move(name));
  }
  return names;
}

TSqlCreator::TSqlCreator() = default;
TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTableStruct(TTableStruct* structure) {
  struct_ = structure;
  helper_.reset();
  if (structure) {
    helper_ = CreateObjectAs<TDBHelper>(DBClassName(structure->DBType(), "DBHelper"), "TDBHelper");
  }
}

TDBHelper& TSqlCreator::Helper() const {
  if (!helper_) throw ECorvaneError("TSqlCreator: no table structure is set");
  return *helper_;
}

void TSqlCreator::SetSourceFieldTypes(const TFieldDataTypeMap& types) {
  source_numeric_columns_.Clear();
  for (const auto& [name, type] : types.Entries()) {
    if (!name.empty() && IsNumericType(type)) source_numeric_columns_.Add(name);
  }
}

void TSqlCreator::ReadSourceSample(const TSampleRows& samples) {
  if (!struct_) throw ECorvaneError("TSqlCreator: no table structure is set");
  struct_->ReadSourceSampleForToFile(samples);
  date_columns_.Clear();
  for (size_t i = 0; i < struct_->FieldFormats.Count(); ++i) date_columns_.Add(struct_->FieldFormats.Name(i));
}

void TSqlCreator::Prepare() {
  if (!struct_) throw ECorvaneError("TSqlCreator: no table structure is set");
  TTableStruct& s = *struct_;
  s.DateFormatParser().ResetCaches();

  const std::vector<std::string>& fields = s.SelectedFields.Lines();
  std::vector<std::string> params = MakeParamNames(fields);

  date_columns_.Clear();
  numeric_columns_.Clear();
  lob_columns_.Clear();
  if (s.FieldDataTypes.Empty()) {
    for (size_t i = 0; i < s.FieldFormats.Count(); ++i) date_columns_.Add(s.FieldFormats.Name(i));
    numeric_columns_ = source_numeric_columns_.Empty() ? s.NumericFields : source_numeric_columns_;
  } else {
    for (const std::string& name : fields) {
      TFieldType type = ftUnknown;
      s.FieldDataTypes.TryGet(name, &type);
      if (IsDateTimeType(type)) date_columns_.Add(name);
      else if (IsNumericType(type)) numeric_columns_.Add(name);
      else if (IsLobType(type)) lob_columns_.Add(name);
    }
  }

  columns_.assign(fields.size(), TColumn());
  for (size_t i = 0; i < fields.size(); ++i) {
    TColumn& c = columns_[i];
    c.name = fields[i];
    c.param = params[i];
    s.FieldDataTypes.TryGet(c.name, &c.type);
    c.date = date_columns_.Contains(c.name);
    c.numeric = numeric_columns_.Contains(c.name);
    c.lob = lob_columns_.Contains(c.name);
    c.date_format = s.FieldFormats.Value(c.name);
    int nullIf = s.FieldNullIfs.IndexOfName(c.name);
    c.has_null_if = nullIf >= 0;
    c.null_if = c.has_null_if ? s.FieldNullIfs.ValueFromIndex(nullIf) : std::string();
    std::string dbType = s.FieldDBTypes.Value(c.name);
    const bool undeclared = s.FieldDBTypes.HasName(c.name) && Trim(dbType).empty();
    const TFieldType source = i < source_column_types_.size() ? source_column_types_[i] : ftUnknown;
    c.source_bytes = (source == ftBytes || source == ftVarBytes) &&
                     (IsBinaryLobType(c.type) || c.type == ftBytes || c.type == ftUnknown || undeclared);
    if (dbType.empty()) c.placeholder = ":" + c.param;
    else if (c.lob) c.placeholder = Helper().LobValueParam(c.param, dbType);
    else c.placeholder = Helper().ValueParam(c.param, dbType);
  }
  number_formats_.assign(fields.size(), nfUndefined);
}

int TSqlCreator::ColumnIndex(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (SameText(columns_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

std::string TSqlCreator::QualifiedTableName() const {
  return Helper().QualifiedName(struct_->SchemaName, struct_->TableName);
}

std::string TSqlCreator::BuildWriteSql() {
  Prepare();
  std::string load = LowerCase(struct_->LoadType);
  if (load == "update") return BuildUpdateSql();
  if (load == "upsert") return BuildUpsertSql();
  return BuildInsertSql();
}

std::string TSqlCreator::BuildInsertSql() const {
  std::string names;
  std::string values;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) {
      names += ",";
      values += ",";
    }
    names += Helper().QuoteName(columns_[i].name);
    values += columns_[i].placeholder;
  }
  return "insert into " + QualifiedTableName() + " (" + names + ") " + "\r\n" + "  values (" + values + ") ";
}

void TSqlCreator::CheckUpdateKey() const {
  const std::string& key = struct_->UpdateKey;
  for (const TColumn& c : columns_) {
    if (UpperCase(c.name) == UpperCase(key)) return;
  }
  if (Trim(key).empty()) throw EConfigError("No update key is set for table " + QualifiedTableName() + ".");
  throw EConfigError("The update key \"" + key + "\" is not a column of table " + QualifiedTableName() + ".");
}

std::string TSqlCreator::BuildUpdateSql() const {
  CheckUpdateKey();
  const int key = KeyColumn();
  std::string sets;
  for (int i = 0; i < ColumnCount(); ++i) {
    if (i == key) continue;
    sets += (sets.empty() ? "" : ",") + Helper().QuoteName(columns_[i].name) + "=" + columns_[i].placeholder;
  }
  const std::string keyName = Helper().QuoteName(columns_[key].name);
  if (sets.empty()) sets = keyName + "=" + columns_[key].placeholder;
  return "update " + QualifiedTableName() + " set " + sets + "\r\n" + "where " +
         Helper().KeyCondition(keyName, columns_[key].placeholder) + " ";
}

bool TSqlCreator::UpsertWithUpdate() const { return Helper().UpsertNeedsUniqueKey() && !key_unique_; }

std::string TSqlCreator::BuildUpsertSql() const {
  CheckUpdateKey();
  if (UpsertWithUpdate()) return BuildUpdateSql();
  std::vector<std::string> placeholders;
  placeholders.reserve(columns_.size());
  for (const TColumn& c : columns_) placeholders.push_back(c.placeholder);
  return Helper().GetUpsertSql(struct_->SchemaName, struct_->TableName, placeholders,
                               struct_->SelectedFields.Lines(), struct_->UpdateKey);
}

std::string TSqlCreator::BuildInsertWhenNothingChangedSql() const {
  std::string names;
  std::string values;
  for (size_t i = 0; i < columns_.size(); ++i) {
    names += (i ? "," : "") + Helper().QuoteName(columns_[i].name);
    values += (i ? "," : "") + columns_[i].placeholder;
  }
  return "insert into " + QualifiedTableName() + " (" + names + ") " + "\r\n" + "  select " + values +
         " where changes() = 0";
}

int TSqlCreator::KeyColumn() const {
  if (!struct_) return -1;
  return ColumnIndex(struct_->UpdateKey);
}

bool TSqlCreator::IsUniqueKey(TDBDictionary& dictionary, const std::string& schema, const std::string& table,
                              const std::string& key) {
  try {
    TStringList fields = dictionary.GetUniqueIndexFields(schema, table);
    if (fields.Count() == 1 && SameText(fields[0], key)) return true;
    TTableInfo info;
    dictionary.GetIndexes(schema, table, info);
    for (size_t i = 0; i < info.IndexKinds.Count(); ++i) {
      if (info.IndexKinds.ValueFromIndex(i) != "UNIQUE") continue;
      if (SameText(info.IndexColumns.Value(info.IndexKinds.Name(i)), key)) return true;
    }
  } catch (const std::exception& e) {
    // The keyed UPDATE and INSERT serve any key, unique or not.
    TLog::Global().Warn("Cannot read the keys of table " + table + ": " + e.what());
  }
  return false;
}

bool TSqlCreator::IsNullIfValue(std::string_view name, std::string_view value) const {
  int i = ColumnIndex(name);
  if (i >= 0) return IsNullIfValue(i, value);
  if (!struct_) return false;
  int line = struct_->FieldNullIfs.IndexOfName(name);
  return line >= 0 && SameText(struct_->FieldNullIfs.ValueFromIndex(line), value);
}

bool TSqlCreator::IsNullIfValue(int i, std::string_view value) const {
  const TColumn& c = columns_[i];
  return c.has_null_if && SameText(c.null_if, value);
}

bool TSqlCreator::IsEmptyDate(std::string_view v) {
  // Longer than every text below (a timestamp, say): not empty.
  if (v.size() > 21) return false;
  return v.empty() || v == "-" || v == "--" || v == "null" || SameText(v, "N/A") || v == "1899-12-31" ||
         v == "1899-12-31 00:00:00" || v == "1900-01-01" || v == "1900-01-01 00:00:00" ||
         v == "0000-00-00 00:00:00.0" || v == "00-00-0000" || v == "0/0/0 0:0:0.0";
}

std::string TSqlCreator::ConvertDate(std::string_view name, std::string_view value) {
  std::string out;
  int i = ColumnIndex(name);
  if (i >= 0) {
    ConvertDateTo(i, value, out);
  } else {
    struct_->DateFormatParser().ConvertValueTo(value, struct_->FieldFormats.Value(name), out);
  }
  return out;
}

void TSqlCreator::ConvertDateTo(int i, std::string_view value, std::string& out) {
  struct_->DateFormatParser().ConvertValueTo(value, columns_[i].date_format, out);
}

std::string TSqlCreator::ParseNumber(int i, std::string_view value, std::string_view mode) {
  std::string out;
  ParseNumberTo(i, value, mode == "DB" ? TNumberMode::DB : TNumberMode::SQL, out);
  return out;
}

void TSqlCreator::ParseNumberTo(int i, std::string_view value, TNumberMode mode, std::string& out) {
  TNumberFormat use = nfNormal;
  if (number_parser_.ResolveFormat(value, number_formats_[i], &use)) {
    TLog::Global().Debug("In TSqlCreator.ParseNumber, " + columns_[i].name + " => " +
                         std::string(NumberFormatName(use)));
  }
  number_parser_.ConvertNumberTo(value, use, mode, out);
}

std::string TSqlCreator::Literal(int i, std::string_view value) {
  std::string out;
  LiteralTo(i, value, out);
  return out;
}

void TSqlCreator::LiteralTo(int i, std::string_view value, std::string& out) {
  const TColumn& c = columns_[i];
  const bool nullIf = IsNullIfValue(i, value);
  const std::string_view v = nullIf ? std::string_view("null") : value;
  if (c.date) {
    CleanLiteralText(v, true, work_);
    if (IsEmptyDate(LowerTrimmed(work_))) {
      out = "null";
      return;
    }
    // The value is converted first and the result escaped, so whatever the
    // conversion gives stays inside the quotes.
    ConvertDateTo(i, work_, work2_);
    out = "'" + Helper().EscapeString(work2_) + "'";
  } else if (c.type == ftBoolean) {
    if (value.empty() || nullIf) {
      out = "null";
      return;
    }
    ParseNumberTo(i, value, TNumberMode::SQL, work_);
    long long n = 0;
    if (!TryStrToInt64(work_, &n)) throw EConvertError("'" + work_ + "' is not a valid integer value");
    out = std::to_string(n);
  } else if (c.numeric) {
    CleanLiteralText(v, true, work_);
    const std::string t = LowerTrimmed(work_);
    std::string_view number = work_;
    if (size_t open = t.find('('); open != std::string::npos) {
      size_t close = t.find(')', open + 1);
      number = std::string_view(t).substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    if (t == "null" || t == "n/a" || t == "na" || t == "nan" || t == "-" || t == "--" || t.empty()) {
      out = "null";
      return;
    }
    ParseNumberTo(i, number, TNumberMode::SQL, work2_);
    out = work2_;
  } else {
    if (v == "null") {
      out = "null";
      return;
    }
    CleanLiteralText(v, false, work_);
    out = "'" + Helper().EscapeString(work_) + "'";
  }
}

TSqlCreator::TLiteralTemplate TSqlCreator::SplitAtPlaceholders(const std::string& statement) const {
  TLiteralTemplate out;
  TSqlParamLayout layout = ScanSqlParams(statement);
  // Column of each parameter name; -1 for names that are not a column's.
  std::vector<int> columnOf(layout.Names.size(), -1);
  for (size_t p = 0; p < layout.Names.size(); ++p) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (SameText(columns_[i].param, layout.Names[p])) {
        columnOf[p] = static_cast<int>(i);
        break;
      }
    }
  }
  size_t from = 0;
  std::string text;
  for (const TSqlPlaceholder& ph : layout.Placeholders) {
    int column = columnOf[ph.ParamIndex];
    if (column < 0) continue;
    text.append(statement, from, ph.Offset - from);
    out.Texts.push_back(std::move(text));
    text.clear();
    out.Columns.push_back(column);
    from = ph.Offset + ph.Length;
  }
  text.append(statement, from, std::string::npos);
  out.Texts.push_back(std::move(text));
  return out;
}

std::string TSqlCreator::BindLiteral(const std::string& statement, int i, std::string_view value) {
  const std::string literal = Literal(i, value);
  const TSqlParamLayout layout = ScanSqlParams(statement);
  std::string out;
  size_t from = 0;
  for (const TSqlPlaceholder& ph : layout.Placeholders) {
    if (!SameText(layout.Names[ph.ParamIndex], columns_[i].param)) continue;
    out.append(statement, from, ph.Offset - from);
    out += literal;
    from = ph.Offset + ph.Length;
  }
  out.append(statement, from, std::string::npos);
  return out;
}

}  // namespace corvane
