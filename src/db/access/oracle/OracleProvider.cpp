// The Oracle provider: access-layer sessions and statements over
// TOracleSession / TOracleCursor, and the catalogue requests answered from
// Oracle's ALL_* dictionary views.
//
// Field data type of each Oracle type, as the readers see it:
//
//   Oracle type                          TFieldType          (UseUnicode)
//   -----------------------------------  ------------------  ----------------
//   VARCHAR2, ROWID, UROWID              ftString            ftWideString
//   NVARCHAR2                            ftWideString
//   CHAR                                 ftFixedChar         ftFixedWideChar
//   NCHAR                                ftFixedWideChar
//   LONG, CLOB                           ftMemo / ftOraClob  ftWideMemo
//   NCLOB                                ftWideMemo
//   NUMBER(p,0), p <= 9                  ftInteger
//   NUMBER(p,0), 10 <= p <= 18           ftLargeint
//   NUMBER(p,0), p > 18                  ftFMTBcd
//   NUMBER(p,s), s > 0, p <= 15          ftFloat
//   NUMBER(p,s), s > 0, p > 15           ftFMTBcd
//   NUMBER (no precision), FLOAT         ftFloat
//   BINARY_FLOAT                         ftSingle
//   BINARY_DOUBLE                        ftFloat
//   DATE                                 ftDateTime
//   TIMESTAMP, TIMESTAMP WITH LOCAL TZ   ftTimeStamp
//   TIMESTAMP WITH TIME ZONE             ftTimeStampOffset
//   INTERVAL YEAR TO MONTH / DAY TO SEC  ftOraInterval
//   RAW                                  ftVarBytes
//   LONG RAW, BFILE                      ftBlob
//   BLOB                                 ftOraBlob
//   BOOLEAN                              ftBoolean
//
// Values travel in the cells as: NUMBER as exact decimal text (never through
// a double), character data as UTF-8 text, dates and timestamps as date-time
// values (zone offset kept), BINARY_FLOAT/DOUBLE as doubles, intervals and row
// ids as text, RAW/LONG RAW/BLOB as bytes.
#include "db/access/oracle/OracleProvider.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "db/access/Provider.h"
#include "db/access/oracle/OracleSession.h"

namespace corvane {
namespace {

// Reads an option as whole seconds. A blank value, text that is not an integer, or a negative
// number gives the fallback, so "-5" or "abc" for ConnectionTimeout both yield 20; an explicit 0
// is kept.
int SecondsOption(const TStringList& options, std::string_view name, int fallback) {
  const std::string text = Trim(options.Value(name));
  int seconds = 0;
  if (text.empty() || !TryStrToInt(text, &seconds) || seconds < 0) return fallback;
  return seconds;
}

// Adapts one TOracleCursor to the access layer. Prepare fixes the bind order once, each Execute
// rebinds every position and, for a query, rebuilds the field list, and Fetch copies the current
// row into the caller's cells; Prepare must come before Execute, and Execute before Fetch.
class TOracleStatementImpl final : public IStatementImpl {
 public:
  // unicode_ is the connection's UseUnicode flag as it stood when the statement was created; it
  // only changes which field types Execute reports.
  TOracleStatementImpl(TOracleSession& session, bool unicode) : cursor_(session), unicode_(unicode) {}

  // positions_ maps each bind position to an index into the params span. For "WHERE ID = :id OR
  // NAME = :name OR ID = :id + 10" the three placeholders carry ParamIndex 0, 1, 0, so positions_
  // is {0, 1, 0}; a PL/SQL block with the same two names gets {0, 1}.
  void Prepare(const std::string& sql, const TSqlParamLayout& layout) override {
    cursor_.Prepare(sql);
    // SQL statements bind every placeholder occurrence; PL/SQL blocks bind
    // each name once.
    positions_.clear();
    if (cursor_.Kind() == TOracleStatementKind::PlSql) {
      for (size_t i = 0; i < layout.Names.size(); ++i) positions_.push_back(int(i));
    } else {
      for (const TSqlPlaceholder& p : layout.Placeholders) positions_.push_back(p.ParamIndex);
    }
  }

  bool Execute(std::span<const TParam> params, int fetchSize) override {
    // Binds are cleared and redone on every call, so re-executing with new parameter values never
    // reuses an earlier value.
    cursor_.ClearBinds();
    for (size_t pos = 0; pos < positions_.size(); ++pos) {
      const int index = positions_[pos];
      // A position whose parameter index falls outside params is bound as NULL instead of raising
      // an error.
      if (index < 0 || size_t(index) >= params.size()) {
        cursor_.BindNull(pos);
        continue;
      }
      Bind(pos, params[size_t(index)]);
    }
    // Clamped to 1..65535 before the unsigned cast, e.g. 0 becomes 1 and 100000 becomes 65535.
    cursor_.SetFetchSize(uint32_t(fetchSize < 1 ? 1 : fetchSize > 65535 ? 65535 : fetchSize));
    cursor_.Execute();
    // DML, DDL and PL/SQL report false here, so the caller reads RowsAffected instead of Fields.
    if (!cursor_.IsQuery()) return false;
    fields_.clear();
    for (const TOracleColumn& c : cursor_.Columns()) {
      TFieldDef f;
      f.Name = c.Name;
      f.DataType = OracleFieldType(c, unicode_);
      f.DeclaredType = c.TypeName();
      f.Nullable = c.Nullable;
      // An unconstrained NUMBER has no positive precision or scale and so reports 0 for both. Size
      // is set only for VARCHAR, CHAR and RAW, from MaxSize. Timestamps carry their
      // fractional-second digits in Scale.
      if (c.TypeNum == otNumber) {
        f.Precision = c.Precision > 0 ? c.Precision : 0;
        f.Scale = c.Scale > 0 ? c.Scale : 0;
      } else if (c.TypeNum == otVarchar || c.TypeNum == otChar || c.TypeNum == otRaw) {
        f.Size = int(c.MaxSize);
      } else if (c.TypeNum == otTimestamp || c.TypeNum == otTimestampTZ || c.TypeNum == otTimestampLTZ) {
        f.Scale = c.Scale;
      }
      fields_.push_back(std::move(f));
    }
    return true;
  }

  const std::vector<TFieldDef>& Fields() const override { return fields_; }

  // Only the first min(row size, column count) cells are written. A shorter row buffer receives
  // the leading columns, and cells past the column count are left as they were.
  bool Fetch(std::span<TCell> row) override {
    if (!cursor_.Next()) return false;
    const size_t n = std::min(row.size(), cursor_.Columns().size());
    for (size_t i = 0; i < n; ++i) cursor_.ReadValue(i, row[i]);
    return true;
  }

  void CloseCursor() override { cursor_.Close(); }

  // The cursor's row count is passed on as a signed 64-bit value; after a DML statement it is the
  // number of rows changed.
  int64_t RowsAffected() const override { return int64_t(cursor_.RowCount()); }
  int64_t RowsWhenAllReceived() const override { return cursor_.RowsWhenAllReceived(); }

 private:
  // Picks the cursor's bind call from the kind of the cell's value rather than from the
  // parameter's declared type. The one exception is Text, which the declared type can turn into a
  // numeric bind.
  void Bind(size_t pos, const TParam& p) {
    const TCell& v = p.Value();
    switch (v.Kind()) {
      case TValueKind::Null: cursor_.BindNull(pos); return;
      case TValueKind::Int64: cursor_.BindInt64(pos, v.Int64()); return;
      case TValueKind::Double: {
        const double d = v.Double();
        // Infinities and NaN have no decimal text, so they are the only doubles sent in binary
        // form.
        if (!std::isfinite(d)) return cursor_.BindDouble(pos, d);
        // The shortest text that reads back as the double is the number
        // the caller meant ("0.1", not 0.1000000000000000055...).
        return cursor_.BindNumber(pos, FormatDouble(d));
      }
      case TValueKind::Text:
        // Text such as "12345.67" on an ftFMTBcd or ftBCD parameter is bound as exact number text;
        // the same text on an ftString parameter is bound as character data.
        if (p.DataType() == ftFMTBcd || p.DataType() == ftBCD) return cursor_.BindNumber(pos, v.Bytes());
        return cursor_.BindText(pos, v.Bytes());
      case TValueKind::Blob: cursor_.BindRaw(pos, v.Bytes()); return;
      case TValueKind::DateTime: {
        const TDateTimeValue& d = v.DateTime();
        // The last argument tells the cursor whether the value has no fractional seconds
        // (Nanosecond == 0).
        cursor_.BindDateTime(pos, d, d.Nanosecond == 0);
        return;
      }
    }
  }

  // The cursor is owned by this statement. Prepare fills positions_ and Execute reads it; fields_
  // is rebuilt by every Execute that opens a query.
  TOracleCursor cursor_;
  bool unicode_;
  std::vector<int> positions_;
  std::vector<TFieldDef> fields_;
};

// Owns the one TOracleSession used by every statement this connection creates and by its catalogue
// queries.
class TOracleConnectionImpl final : public IConnectionImpl {
 public:
  void Connect(const TConnectionSettings& settings) override {
    TOracleLogon logon;
    logon.Target = OracleTargetFromSettings(settings.Server, settings.Port, settings.Database);
    logon.User = settings.UserName;
    logon.Password = settings.Password;
    // The mode is trimmed and lowercased, so "cmSysDBA" and " SYSDBA " both select SysDba. Any
    // other text, including "cmNormal" or an empty value, leaves logon.Mode at its default.
    const std::string mode = LowerCase(Trim(settings.Options.Value("ConnectMode")));
    if (mode == "cmsysdba" || mode == "sysdba") logon.Mode = TOracleConnectMode::SysDba;
    if (mode == "cmsysoper" || mode == "sysoper") logon.Mode = TOracleConnectMode::SysOper;
    logon.Net.ConnectTimeoutMs = SecondsOption(settings.Options, "ConnectionTimeout", 20) * 1000;
    // Both timeouts are converted from seconds to milliseconds. A CommandTimeout of 0 stays 0.
    logon.Net.ReadTimeoutMs = SecondsOption(settings.Options, "CommandTimeout", 0) * 1000;
    logon.WalletFolder = Trim(settings.Options.Value("WalletFolder"));
    logon.WalletPassword = settings.Options.Value("WalletPassword");
    unicode_ = ReadFlagText(settings.Options.Value("UseUnicode"));
    // The target is checked after every option has been read but before session_.Connect, so an
    // empty target fails without any network attempt.
    if (Trim(logon.Target).empty()) throw EDatabaseError("No Oracle server is given");
    session_.Connect(logon);
  }

  void Disconnect() noexcept override { session_.Close(); }

  std::string ServerVersion() override { return session_.ServerVersion(); }

  // Oracle starts a transaction with the first change; nothing to send.
  void StartTransaction() override {}
  void Commit() override { session_.Commit(); }
  void Rollback() override { session_.Rollback(); }

  std::unique_ptr<IStatementImpl> CreateStatement() override {
    // Each statement receives the connection's unicode_ flag as it stands at this call.
    return std::make_unique<TOracleStatementImpl>(session_, unicode_);
  }

  TMetadataTable GetMetadata(std::string_view kind, const TStringList& restrictions) override;

 private:
  // Runs a catalogue query with text binds and hands each row to `take`.
  template <typename F>
  void Query(const std::string& sql, const std::vector<std::string>& binds, F take) {
    // Each catalogue request uses a fresh cursor with a fetch size of 500. The binds go to
    // positions 0..n-1 in the same order as TFilter's :1..:n placeholders.
    TOracleCursor c(session_);
    c.SetFetchSize(500);
    c.Prepare(sql);
    for (size_t i = 0; i < binds.size(); ++i) c.BindText(i, binds[i]);
    c.Execute();
    while (c.Next()) take(c);
  }

  TOracleSession session_;
  bool unicode_ = false;
};

// "WHERE 1=1 AND col = :n ..." for the restrictions given, with their values.
struct TFilter {
  std::string Sql;
  std::vector<std::string> Binds;
  // An empty value adds no condition, so a restriction that is not given matches every row. The
  // placeholder number is the bind count after the push. For example, Add("OWNER", "SCOTT")
  // followed by Add("TABLE_NAME", "") yields " AND OWNER = :1" with Binds {"SCOTT"}. Column names
  // are pasted into the SQL; only the values are bound.
  void Add(const std::string& column, const std::string& value) {
    if (value.empty()) return;
    Binds.push_back(value);
    Sql += " AND " + column + " = :" + std::to_string(Binds.size());
  }
};

// A SQL NULL becomes an empty optional, so the metadata cell stays null rather than holding empty
// text.
std::optional<std::string> Value(TOracleCursor& c, size_t i) {
  if (c.IsNull(i)) return std::nullopt;
  return c.Text(i);
}

// The result layout comes from TMetadataTable::ForKind, and every cell is addressed through
// ColumnIndex by its metadata name. The row lambda appends a row with one null cell per column,
// and each branch fills the cells it knows.
TMetadataTable TOracleConnectionImpl::GetMetadata(std::string_view kind, const TStringList& r) {
  TMetadataTable table = TMetadataTable::ForKind(kind);
  const std::string schema = r.Value(meta::kTableSchema);
  const std::string name = r.Value(meta::kTableName);
  const int cSchema = table.ColumnIndex(meta::kTableSchema), cTable = table.ColumnIndex(meta::kTableName);
  auto row = [&table]() -> std::vector<std::optional<std::string>>& {
    table.Rows.emplace_back(table.Columns.size());
    return table.Rows.back();
  };
  if (SameText(kind, meta::kTables)) {
    // The type restriction is trimmed and uppercased, so "view" selects only views. A type that is
    // neither TABLE nor VIEW matches neither query and returns an empty table.
    const std::string type = UpperCase(Trim(r.Value(meta::kTableType)));
    const int cType = table.ColumnIndex(meta::kTableType);
    for (const char* source : {"TABLE", "VIEW"}) {
      if (!type.empty() && type != source) continue;
      const bool view = std::string(source) == "VIEW";
      const std::string nameColumn = view ? "VIEW_NAME" : "TABLE_NAME";
      TFilter f;
      f.Add("OWNER", schema);
      f.Add(nameColumn, name);
      Query("SELECT OWNER, " + nameColumn + " FROM " + (view ? "ALL_VIEWS" : "ALL_TABLES") + " WHERE 1=1" + f.Sql,
            f.Binds, [&](TOracleCursor& c) {
              auto& out = row();
              out[size_t(cSchema)] = Value(c, 0);
              out[size_t(cTable)] = Value(c, 1);
              out[size_t(cType)] = std::string(source);
            });
    }
    // Tables and views are fetched by separate queries and merged here. The sort is by name in
    // byte order, with null names treated as "". Being stable, it keeps a TABLE row ahead of a
    // VIEW row that has the same name.
    std::stable_sort(table.Rows.begin(), table.Rows.end(), [cTable](const auto& a, const auto& b) {
      return a[size_t(cTable)].value_or("") < b[size_t(cTable)].value_or("");
    });
  } else if (SameText(kind, meta::kColumns)) {
    TFilter f;
    f.Add("OWNER", schema);
    f.Add("TABLE_NAME", name);
    Query("SELECT OWNER, TABLE_NAME, COLUMN_NAME, COLUMN_ID, DATA_TYPE, DATA_LENGTH, CHAR_LENGTH, DATA_PRECISION, "
          "DATA_SCALE, NULLABLE, DATA_DEFAULT FROM ALL_TAB_COLUMNS WHERE 1=1" +
              f.Sql + " ORDER BY OWNER, TABLE_NAME, COLUMN_ID",
          f.Binds, [&](TOracleCursor& c) {
            auto& out = row();
            out[size_t(cSchema)] = Value(c, 0);
            out[size_t(cTable)] = Value(c, 1);
            out[size_t(table.ColumnIndex(meta::kColumnName))] = Value(c, 2);
            out[size_t(table.ColumnIndex(meta::kPosition))] = Value(c, 3);
            const std::string type = c.IsNull(4) ? std::string() : c.Text(4);
            out[size_t(table.ColumnIndex(meta::kDataType))] = type;
            // Any type name containing CHAR (CHAR, VARCHAR2, NCHAR, NVARCHAR2) reports
            // CHAR_LENGTH, column 6; all other types report DATA_LENGTH, column 5. The test
            // expects VARCHAR2(14) to give 14 and NUMBER to give 22.
            const bool chars = ContainsText(type, "CHAR");
            out[size_t(table.ColumnIndex(meta::kDataLength))] = Value(c, chars ? 6 : 5);
            out[size_t(table.ColumnIndex(meta::kDataPrecision))] = Value(c, 7);
            out[size_t(table.ColumnIndex(meta::kDataScale))] = Value(c, 8);
            // Only NULLABLE "N" maps to "0"; any other value maps to "1".
            out[size_t(table.ColumnIndex(meta::kNullable))] = std::string(c.Text(9) == "N" ? "0" : "1");
            out[size_t(table.ColumnIndex(meta::kDefaultValue))] = Value(c, 10);
          });
  } else if (SameText(kind, meta::kIndexes)) {
    TFilter f;
    f.Add("TABLE_OWNER", schema);
    f.Add("TABLE_NAME", name);
    f.Add("INDEX_NAME", r.Value(meta::kIndexName));
    Query("SELECT TABLE_OWNER, TABLE_NAME, INDEX_NAME, UNIQUENESS FROM ALL_INDEXES WHERE 1=1" + f.Sql +
              " ORDER BY INDEX_NAME",
          f.Binds, [&](TOracleCursor& c) {
            auto& out = row();
            out[size_t(cSchema)] = Value(c, 0);
            out[size_t(cTable)] = Value(c, 1);
            out[size_t(table.ColumnIndex(meta::kIndexName))] = Value(c, 2);
            // UNIQUENESS "UNIQUE" maps to "1"; any other value maps to "0".
            out[size_t(table.ColumnIndex(meta::kUnique))] = std::string(c.Text(3) == "UNIQUE" ? "1" : "0");
          });
  } else if (SameText(kind, meta::kIndexColumns)) {
    TFilter f;
    f.Add("TABLE_OWNER", schema);
    f.Add("TABLE_NAME", name);
    f.Add("INDEX_NAME", r.Value(meta::kIndexName));
    Query("SELECT TABLE_OWNER, TABLE_NAME, INDEX_NAME, COLUMN_NAME, COLUMN_POSITION, DESCEND FROM ALL_IND_COLUMNS "
          "WHERE 1=1" +
              f.Sql + " ORDER BY INDEX_NAME, COLUMN_POSITION",
          f.Binds, [&](TOracleCursor& c) {
            auto& out = row();
            out[size_t(cSchema)] = Value(c, 0);
            out[size_t(cTable)] = Value(c, 1);
            out[size_t(table.ColumnIndex(meta::kIndexName))] = Value(c, 2);
            out[size_t(table.ColumnIndex(meta::kColumnName))] = Value(c, 3);
            out[size_t(table.ColumnIndex(meta::kColumnPosition))] = Value(c, 4);
            // Only DESCEND "DESC" reports DESC; any other value reports ASC.
            out[size_t(table.ColumnIndex(meta::kSortOrder))] = std::string(c.Text(5) == "DESC" ? "DESC" : "ASC");
          });
  } else {
    // An unrecognised kind throws here, so the partly built table is never returned.
    throw EDatabaseError("Unknown metadata kind \"" + std::string(kind) + "\"");
  }
  return table;
}

}  // namespace

// A national character-set form forces the wide types for VARCHAR, CHAR and CLOB whatever the flag
// says; ROWID, UROWID and LONG follow only the flag. For NUMBER: NUMBER(4) gives ftInteger,
// NUMBER(12) gives ftLargeint, and NUMBER(7,2) gives ftFloat because 7 <= 15. NUMBER(20,2) gives
// ftFMTBcd, while plain NUMBER (precision 0) and any negative scale fall through to ftFloat. Type
// numbers not listed give ftUnknown.
TFieldType OracleFieldType(const TOracleColumn& c, bool unicode) {
  const bool nchar = c.Csfrm == kOracleCsfrmNchar;
  switch (c.TypeNum) {
    case otVarchar: return nchar || unicode ? ftWideString : ftString;
    case otRowid:
    case otUrowid: return unicode ? ftWideString : ftString;
    case otChar: return nchar || unicode ? ftFixedWideChar : ftFixedChar;
    case otLong: return unicode ? ftWideMemo : ftMemo;
    case otClob: return nchar || unicode ? ftWideMemo : ftOraClob;
    case otNumber:
    case otBinaryInteger:
      if (c.Scale == 0 && c.Precision > 0) {
        if (c.Precision <= 9) return ftInteger;
        if (c.Precision <= 18) return ftLargeint;
        return ftFMTBcd;
      }
      if (c.Scale > 0 && c.Precision > 15) return ftFMTBcd;
      return ftFloat;
    case otBinaryFloat: return ftSingle;
    case otBinaryDouble: return ftFloat;
    case otDate: return ftDateTime;
    case otTimestamp:
    case otTimestampLTZ: return ftTimeStamp;
    case otTimestampTZ: return ftTimeStampOffset;
    case otIntervalYM:
    case otIntervalDS: return ftOraInterval;
    case otRaw: return ftVarBytes;
    case otLongRaw:
    case otBfile: return ftBlob;
    case otBlob: return ftOraBlob;
    case otBoolean: return ftBoolean;
  }
  return ftUnknown;
}

std::string OracleTargetFromSettings(const std::string& server, int port, const std::string& database) {
  const std::string s = Trim(server);
  if (s.empty()) return Trim(database);
  // Any of ":/()" in the server marks a full target, which is returned unchanged, ignoring port
  // and database. For example, "db1/svc" with port 1600 stays "db1/svc". A bare host is combined
  // only when the port is positive and the database is non-blank. Otherwise it is returned alone,
  // as "SALES.EAST" is, and is taken as an alias.
  const bool bareHost = s.find_first_of(":/()") == std::string::npos;
  if (bareHost && port > 0 && !Trim(database).empty()) return s + ":" + std::to_string(port) + ":" + Trim(database);
  return s;
}

void RegisterOracleProvider() {
  // The lambda runs only on the first call, so later calls register nothing more. C++ runs a local
  // static's initializer once even when first calls overlap.
  static const bool done = [] {
    TProviderRegistry::Register(kOracleProviderName, [] { return std::make_unique<TOracleConnectionImpl>(); });
    return true;
  }();
  (void)done;
}

}  // namespace corvane
