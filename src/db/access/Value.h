// Values as they travel through the access layer: one cell of a result row or
// one parameter value. A cell keeps its storage between rows so that reading
// millions of rows reuses the same buffers instead of allocating per value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// What a cell holds right now. Text is UTF-8; Blob is raw bytes.
enum class TValueKind : uint8_t { Null, Int64, Double, Text, Blob, DateTime };

// A calendar date and time of day, with an optional zone offset. Providers
// that have native date types deliver them in this form.
struct TDateTimeValue {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Nanosecond = 0;
  bool HasOffset = false;
  int OffsetHour = 0;    // signed, -12..14
  int OffsetMinute = 0;  // carries the sign of OffsetHour when OffsetHour is 0

  bool operator==(const TDateTimeValue&) const = default;
};

// "yyyy-mm-dd hh:nn:ss", then ".fffffffff" (trailing zeros dropped) when
// there is a fraction, then " +hh:mm" when there is an offset.
std::string FormatDateTime(const TDateTimeValue& value);
// Reads "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.f...]]" (a "T" may stand for the
// blank) and "hh:nn[:ss[.f...]]"; a trailing "Z" or "+hh:mm"/"-hh:mm" sets the
// offset. False on anything else, including out-of-range fields.
bool TryParseDateTime(std::string_view text, TDateTimeValue* value);

// One value. Setters reuse the byte buffer's capacity.
class TCell {
 public:
  TValueKind Kind() const { return kind_; }
  bool IsNull() const { return kind_ == TValueKind::Null; }

  void SetNull() { kind_ = TValueKind::Null; }
  void SetInt64(int64_t v) { kind_ = TValueKind::Int64; int_ = v; }
  void SetDouble(double v) { kind_ = TValueKind::Double; real_ = v; }
  void SetText(std::string_view utf8) { kind_ = TValueKind::Text; bytes_.assign(utf8); }
  void SetBlob(std::string_view bytes) { kind_ = TValueKind::Blob; bytes_.assign(bytes); }
  void SetDateTime(const TDateTimeValue& v) { kind_ = TValueKind::DateTime; date_ = v; }
  // For providers that decode straight into the buffer: the kind is set and
  // the buffer emptied (capacity kept); append to it afterwards.
  std::string& TextBuffer() { kind_ = TValueKind::Text; bytes_.clear(); return bytes_; }
  std::string& BlobBuffer() { kind_ = TValueKind::Blob; bytes_.clear(); return bytes_; }

  // Raw accessors: meaningful only for the matching kind.
  int64_t Int64() const { return int_; }
  double Double() const { return real_; }
  std::string_view Bytes() const { return bytes_; }
  // The buffer behind Bytes(), for readers that hand a text on as it is
  // kept; valid until the cell is set again.
  const std::string& BytesBuffer() const { return bytes_; }
  const TDateTimeValue& DateTime() const { return date_; }

  // Conversions used by queries and parameters. Text: integers in decimal,
  // doubles in the shortest form that reads back to the same value, dates by
  // FormatDateTime, text and blobs as their bytes, NULL as "". The result
  // points into `scratch` or into the cell.
  std::string_view ToText(std::string& scratch) const;
  // Strict conversions; EConvertError when the value has no such reading.
  // NULL reads as 0 / 0.0 / false.
  int64_t ToInt64() const;
  double ToDouble() const;
  bool ToBoolean() const;
  TDateTimeValue ToDateTime() const;

 private:
  TValueKind kind_ = TValueKind::Null;
  int64_t int_ = 0;
  double real_ = 0;
  std::string bytes_;
  TDateTimeValue date_;
};

// Formats a double in the shortest text that reads back exactly ("0.1", "1e+20").
std::string FormatDouble(double v);

}  // namespace corvane
