// Query parameters: the named placeholders (":name", ":1") found in an SQL
// text, and the typed values bound to them. Parameters are addressed by index
// on the hot path (find the index once with IndexOf, then bind by index).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/access/FieldType.h"
#include "db/access/Value.h"

namespace corvane {

// One placeholder occurrence in the SQL text: the byte range of ":name"
// (colon included) and the parameter it stands for.
struct TSqlPlaceholder {
  size_t Offset = 0;
  size_t Length = 0;
  int ParamIndex = 0;
};

// Placeholders of an SQL text. Names are unique without regard to case, in
// order of first appearance; a name used twice is one parameter.
struct TSqlParamLayout {
  std::vector<std::string> Names;
  std::vector<TSqlPlaceholder> Placeholders;
};

// Finds the placeholders of `sql`: a ":" followed by a letter, digit or "_"
// (then letters, digits, "_", "$", "#"), outside quotes, quoted identifiers and
// comments, not after another ":" or an identifier character (so "::" casts,
// ":=" and "a:b" are not placeholders). Statements that take no binds (DDL:
// CREATE, ALTER, DROP, ...) yield no placeholders, so ":new" in a trigger body
// is left alone.
TSqlParamLayout ScanSqlParams(std::string_view sql);

class TParam {
 public:
  explicit TParam(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  // The type the value is bound as (ftUnknown until a setter gives one).
  TFieldType DataType() const { return type_; }
  const TCell& Value() const { return value_; }
  bool IsNull() const { return value_.IsNull(); }

  // NULL, keeping the current type.
  void Clear() { value_.SetNull(); }
  // NULL of a given type (a NULL CLOB, a NULL number, ...).
  void SetNull(TFieldType type) { type_ = type; value_.SetNull(); }
  void SetString(std::string_view utf8, TFieldType type = ftString) { type_ = type; value_.SetText(utf8); }
  // For callers that build a text in place: the value becomes an empty text
  // of the given type (the buffer keeps its capacity); append to it.
  std::string& TextBuffer(TFieldType type = ftString) { type_ = type; return value_.TextBuffer(); }
  void SetWideString(std::string_view utf8) { SetString(utf8, ftWideString); }
  void SetInt64(int64_t v, TFieldType type = ftLargeint) { type_ = type; value_.SetInt64(v); }
  void SetInteger(int32_t v) { SetInt64(v, ftInteger); }
  void SetDouble(double v, TFieldType type = ftFloat) { type_ = type; value_.SetDouble(v); }
  void SetBoolean(bool v) { type_ = ftBoolean; value_.SetInt64(v ? 1 : 0); }
  void SetDateTime(const TDateTimeValue& v, TFieldType type = ftDateTime) { type_ = type; value_.SetDateTime(v); }
  // Large objects from bytes. A binary type (ftBlob, ftOraBlob, ftGraphic,
  // ftBytes, ftVarBytes, ...) keeps the bytes as they are; a text type
  // (ftMemo, ftWideMemo, ftOraClob, ftString, ...) takes them as UTF-8 text.
  void LoadFromBytes(std::string_view bytes, TFieldType type);
  // A text value given as UTF-16LE bytes (no byte-order mark), stored as
  // UTF-8 text of the given type; a lone surrogate becomes U+FFFD.
  void LoadFromUtf16(std::string_view utf16le, TFieldType type);
  void SetBlob(std::string_view bytes, TFieldType type = ftBlob) { type_ = type; value_.SetBlob(bytes); }
  void SetClob(std::string_view utf8, TFieldType type = ftMemo) { type_ = type; value_.SetText(utf8); }

 private:
  std::string name_;
  TFieldType type_ = ftUnknown;
  TCell value_;
};

class TParams {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TParam& operator[](int i) { return items_[i]; }
  const TParam& operator[](int i) const { return items_[i]; }
  const std::vector<TParam>& Items() const { return items_; }
  // Index of the parameter, without regard to case; -1 when absent.
  int IndexOf(std::string_view name) const;
  TParam* Find(std::string_view name);
  // EDatabaseError "Parameter '<name>' not found" when absent.
  TParam& ByName(std::string_view name);

  // Rebuilds the list for new names; values of names kept are kept.
  void Reset(const std::vector<std::string>& names);

 private:
  std::vector<TParam> items_;
};

}  // namespace corvane
