// SQLite declared types and the field types they report.
//
// SQLite stores any value in any column; the declared type is only a name.
// The field type a result column reports comes from that name through the
// table below, looked up by the name without its size part, upper-cased and
// with inner blanks collapsed. Names missing from the table fall back to
// SQLite's own affinity rules, in this order: a name containing "INT" is an
// integer, one containing "CHAR", "CLOB" or "TEXT" text, "BLOB" binary,
// "REAL", "FLOA" or "DOUB" floating point; anything else reads as a string,
// which keeps every stored value intact.
//
//   Declared name                                   Field type
//   ----------------------------------------------  ----------------------------
//   INTEGER, INT, MEDIUMINT                         ftInteger
//   TINYINT, SMALLINT, INT2                         ftSmallint
//   BIGINT, INT8, UNSIGNED BIG INT                  ftLargeint
//   BOOLEAN, BOOL, BIT                              ftBoolean
//   REAL, FLOAT, DOUBLE, DOUBLE PRECISION           ftFloat
//   NUMERIC, DECIMAL, NUMBER                        ftFloat
//   MONEY, CURRENCY                                 ftCurrency
//   CHAR, CHARACTER, NCHAR, NATIVE CHARACTER        ftFixedChar  (wide: ftFixedWideChar)
//   VARCHAR, VARCHAR2, NVARCHAR, NVARCHAR2,
//     VARYING CHARACTER, VARGRAPHIC, STRING         ftString     (wide: ftWideString)
//   TEXT, CLOB, NTEXT, NCLOB, MEMO, LONGTEXT,
//     MEDIUMTEXT, TINYTEXT                          ftMemo       (wide: ftWideMemo)
//   BLOB, LONGBLOB, MEDIUMBLOB, TINYBLOB, IMAGE     ftBlob
//   BINARY                                          ftBytes
//   VARBINARY, BIT VARYING, RAW                     ftVarBytes
//   DATE                                            ftDate
//   TIME                                            ftTime
//   DATETIME, TIMESTAMP                             ftDateTime
//   GUID, UNIQUEIDENTIFIER                          ftGuid
//   (no declared type)                              decided by the first value read:
//                                                   integer ftLargeint, real ftFloat,
//                                                   blob ftBlob, text or none ftString
//                                                   (wide: ftWideString)
//
// "wide": the connection's "UseUnicode" option is on.
#include "db/access/sqlite/SqliteTypes.h"

#include "app/StrUtil.h"

namespace corvane {

namespace {

struct TTypeRow {
  const char* Name;
  TFieldType Type;
  TFieldType WideType;
};

constexpr TTypeRow kTypes[] = {
    {"INTEGER", ftInteger, ftInteger},
    {"INT", ftInteger, ftInteger},
    {"MEDIUMINT", ftInteger, ftInteger},
    {"TINYINT", ftSmallint, ftSmallint},
    {"SMALLINT", ftSmallint, ftSmallint},
    {"INT2", ftSmallint, ftSmallint},
    {"BIGINT", ftLargeint, ftLargeint},
    {"INT8", ftLargeint, ftLargeint},
    {"UNSIGNED BIG INT", ftLargeint, ftLargeint},
    {"BOOLEAN", ftBoolean, ftBoolean},
    {"BOOL", ftBoolean, ftBoolean},
    {"BIT", ftBoolean, ftBoolean},
    {"REAL", ftFloat, ftFloat},
    {"FLOAT", ftFloat, ftFloat},
    {"DOUBLE", ftFloat, ftFloat},
    {"DOUBLE PRECISION", ftFloat, ftFloat},
    {"NUMERIC", ftFloat, ftFloat},
    {"DECIMAL", ftFloat, ftFloat},
    {"NUMBER", ftFloat, ftFloat},
    {"MONEY", ftCurrency, ftCurrency},
    {"CURRENCY", ftCurrency, ftCurrency},
    {"CHAR", ftFixedChar, ftFixedWideChar},
    {"CHARACTER", ftFixedChar, ftFixedWideChar},
    {"NCHAR", ftFixedChar, ftFixedWideChar},
    {"NATIVE CHARACTER", ftFixedChar, ftFixedWideChar},
    {"VARCHAR", ftString, ftWideString},
    {"VARCHAR2", ftString, ftWideString},
    {"NVARCHAR", ftString, ftWideString},
    {"NVARCHAR2", ftString, ftWideString},
    {"VARYING CHARACTER", ftString, ftWideString},
    {"VARGRAPHIC", ftString, ftWideString},
    {"STRING", ftString, ftWideString},
    {"TEXT", ftMemo, ftWideMemo},
    {"CLOB", ftMemo, ftWideMemo},
    {"NTEXT", ftMemo, ftWideMemo},
    {"NCLOB", ftMemo, ftWideMemo},
    {"MEMO", ftMemo, ftWideMemo},
    {"LONGTEXT", ftMemo, ftWideMemo},
    {"MEDIUMTEXT", ftMemo, ftWideMemo},
    {"TINYTEXT", ftMemo, ftWideMemo},
    {"BLOB", ftBlob, ftBlob},
    {"LONGBLOB", ftBlob, ftBlob},
    {"MEDIUMBLOB", ftBlob, ftBlob},
    {"TINYBLOB", ftBlob, ftBlob},
    {"IMAGE", ftBlob, ftBlob},
    {"BINARY", ftBytes, ftBytes},
    {"VARBINARY", ftVarBytes, ftVarBytes},
    {"BIT VARYING", ftVarBytes, ftVarBytes},
    {"RAW", ftVarBytes, ftVarBytes},
    {"DATE", ftDate, ftDate},
    {"TIME", ftTime, ftTime},
    {"DATETIME", ftDateTime, ftDateTime},
    {"TIMESTAMP", ftDateTime, ftDateTime},
    {"GUID", ftGuid, ftGuid},
    {"UNIQUEIDENTIFIER", ftGuid, ftGuid},
};

bool ReadInt(std::string_view s, int* out) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  int v = 0;
  if (!TryStrToInt(t, &v)) return false;
  *out = v;
  return true;
}

}  // namespace

TSqliteDeclaredType ParseSqliteDeclaredType(std::string_view declared) {
  TSqliteDeclaredType out;
  size_t open = declared.find('(');
  std::string name = Trim(declared.substr(0, open));
  // Collapse runs of blanks so "DOUBLE  PRECISION" finds its row.
  std::string collapsed;
  for (char c : name) {
    bool blank = static_cast<unsigned char>(c) <= ' ';
    if (blank) {
      if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
    } else {
      collapsed += c;
    }
  }
  out.Name = collapsed;
  if (open == std::string_view::npos) return out;
  size_t close = declared.find(')', open);
  std::string_view inner = declared.substr(open + 1, close == std::string_view::npos
                                                         ? std::string_view::npos
                                                         : close - open - 1);
  std::vector<std::string> parts = Split(inner, ',');
  int first = -1;
  bool max = SameText(Trim(parts[0]), "max");
  if (max || ReadInt(parts[0], &first)) {
    out.HasSize = true;
    out.Size = max ? -1 : first;
    out.Precision = max ? -1 : first;
  }
  int second = -1;
  if (parts.size() > 1 && ReadInt(parts[1], &second)) out.Scale = second;
  return out;
}

TFieldType SqliteFieldType(std::string_view declared, bool useUnicode) {
  std::string name = UpperCase(ParseSqliteDeclaredType(declared).Name);
  for (const TTypeRow& row : kTypes) {
    if (name == row.Name) return useUnicode ? row.WideType : row.Type;
  }
  if (name.empty()) return ftUnknown;  // the caller decides from the values
  if (name.find("INT") != std::string::npos) return ftLargeint;
  if (name.find("CHAR") != std::string::npos) return useUnicode ? ftWideString : ftString;
  if (name.find("CLOB") != std::string::npos || name.find("TEXT") != std::string::npos)
    return useUnicode ? ftWideMemo : ftMemo;
  if (name.find("BLOB") != std::string::npos) return ftBlob;
  if (name.find("REAL") != std::string::npos || name.find("FLOA") != std::string::npos ||
      name.find("DOUB") != std::string::npos)
    return ftFloat;
  return useUnicode ? ftWideString : ftString;
}

}  // namespace corvane
