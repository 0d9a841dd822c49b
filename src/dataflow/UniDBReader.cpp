// TUniDBReader.
#include "dataflow/UniDBReader.h"

#include <cstdio>
#include <cstring>

#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "app/Log.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "db/access/ScriptRunner.h"
#include "schema/DBHelper.h"
#include "schema/SelectRules.h"

namespace corvane {

namespace {

// "00" to "99", two characters each.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The fixed texts of dates and times are written into a small buffer and
// copied into the value's string once: every date and time value of a fetch
// passes here.
struct TDateText {
  char buf[128];  // room for every field at its widest (eleven characters of a negative int)
  int len = 0;

  void Put(char c) { buf[len++] = c; }
  // value in decimal, with leading zeros up to width digits (as "%0*d").
  void PutPadded(int value, int width) {
    // Months, days, hours, ... and years: the widths almost every value has.
    if (width == 2 && static_cast<unsigned>(value) < 100) {
      std::memcpy(buf + len, kDigitPairs + 2 * value, 2);
      len += 2;
      return;
    }
    if (width == 4 && static_cast<unsigned>(value) < 10000) {
      std::memcpy(buf + len, kDigitPairs + 2 * (value / 100), 2);
      std::memcpy(buf + len + 2, kDigitPairs + 2 * (value % 100), 2);
      len += 4;
      return;
    }
    PutPaddedRare(value, width);
  }
  [[gnu::noinline]] void PutPaddedRare(int value, int width) {
    if (value < 0 || value > 999999) {
      len += std::snprintf(buf + len, sizeof buf - len, "%0*d", width, value);
      return;
    }
    char digits[8];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i) buf[len++] = '0';
    while (n > 0) buf[len++] = digits[--n];
  }
};

void AppendDate(TDateText& out, const TDateTimeValue& v) {
  out.PutPadded(v.Year, 4);
  out.Put('-');
  out.PutPadded(v.Month, 2);
  out.Put('-');
  out.PutPadded(v.Day, 2);
}

void AppendTime(TDateText& out, const TDateTimeValue& v) {
  out.PutPadded(v.Hour, 2);
  out.Put(':');
  out.PutPadded(v.Minute, 2);
  out.Put(':');
  out.PutPadded(v.Second, 2);
}

// "." and the fraction of the second: nine digits cut back to the last
// non-zero one, but never fewer than three, so 50 ms is ".050".
void AppendFraction(TDateText& out, int nanosecond) {
  char buf[9];
  int value = nanosecond < 0 ? 0 : nanosecond % 1000000000;
  buf[0] = static_cast<char>('0' + value / 100000000);
  value %= 100000000;
  for (int i = 7; i >= 1; i -= 2, value /= 100) std::memcpy(buf + i, kDigitPairs + 2 * (value % 100), 2);
  int len = 9;
  while (len > 3 && buf[len - 1] == '0') --len;
  out.Put('.');
  for (int i = 0; i < len; ++i) out.Put(buf[i]);
}

// " +hh:mm" or " -hh:mm". The sign is always written: SQLite's date
// functions read a signed offset and reject an unsigned one.
void AppendOffset(TDateText& out, const TDateTimeValue& v) {
  bool negative = v.OffsetHour < 0 || v.OffsetMinute < 0;
  out.Put(' ');
  out.Put(negative ? '-' : '+');
  out.PutPadded(v.OffsetHour < 0 ? -v.OffsetHour : v.OffsetHour, 2);
  out.Put(':');
  out.PutPadded(v.OffsetMinute < 0 ? -v.OffsetMinute : v.OffsetMinute, 2);
}

void AppendHex(std::string& out, std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  out.reserve(out.size() + bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
}

bool IsFixedDateType(TFieldType type) {
  return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp ||
         type == ftTimeStampOffset;
}

}  // namespace

int ReaderFetchRows(int readBuffer) {
  return readBuffer <= 0 || readBuffer > 65535 ? kDefaultFetchRows : readBuffer;
}

void FieldValueText(const TCell& cell, TFieldType type, bool fixedDateTime, std::string& out) {
  out.clear();
  if (cell.IsNull()) return;
  if (type == ftBytes || type == ftVarBytes) {
    if (cell.Kind() == TValueKind::Blob || cell.Kind() == TValueKind::Text) {
      AppendHex(out, cell.Bytes());
      return;
    }
  } else if (fixedDateTime && IsFixedDateType(type)) {
    TDateTimeValue v;
    bool have = false;
    if (cell.Kind() == TValueKind::DateTime) {
      v = cell.DateTime();
      have = true;
    } else if (cell.Kind() == TValueKind::Text) {
      have = TryParseDateTime(cell.Bytes(), &v);
    }
    if (have) {
      TDateText text;
      switch (type) {
        case ftDate: AppendDate(text, v); break;
        case ftTime: AppendTime(text, v); break;
        case ftDateTime:
          AppendDate(text, v);
          text.Put(' ');
          AppendTime(text, v);
          break;
        default:
          AppendDate(text, v);
          text.Put(' ');
          AppendTime(text, v);
          AppendFraction(text, v.Nanosecond);
          if (type == ftTimeStampOffset) AppendOffset(text, v);
          break;
      }
      out.assign(text.buf, text.len);
      return;
    }
  }
  // Numbers are formatted into a buffer kept between calls; texts are read
  // where the cell holds them.
  thread_local std::string scratch;
  out.assign(cell.ToText(scratch));
}

TUniDBReader::TUniDBReader() : query_(std::make_unique<TQuery>()), script_(std::make_unique<TScriptRunner>()) {
  query_->SetFetchSize(kDefaultFetchRows);
  script_->SetDataSet(query_.get());
  script_->OnError = [](const TScriptError& e) {
    TLog::Global().Debug("Script Error: " + e.Statement.Text + "\r\n" + e.Message);
    TLog::GetLogger("cmdline").Error("Run sql error: " + e.Statement.Text + "\r\n" + e.Message);
    return TScriptErrorAction::Fail;
  };
}

TUniDBReader::~TUniDBReader() = default;

void TUniDBReader::SetConnection(TConnection* connection) {
  connection_ = connection;
  query_->SetConnection(connection);
  query_->SpecificOptions().SetValue("FetchAll", "False");
  query_rec_count_ = true;
  script_->SetConnection(connection);
  helper_.reset();
  if (connection) {
    helper_ = CreateObjectAs<TDBHelper>(DBClassName(connection->ProviderName(), "DBHelper"), "TDBHelper");
  }
}

void TUniDBReader::SetFetchRows(int rows) {
  fetch_rows_ = rows;
  query_->SetFetchSize(rows);
}

std::unique_ptr<TQuery> TUniDBReader::NewQuery() const {
  auto query = std::make_unique<TQuery>();
  query->SetConnection(connection_);
  query->SetFetchSize(fetch_rows_);
  query->SpecificOptions().SetValue("FetchAll", "False");
  return query;
}

void TUniDBReader::FillFieldNames() {
  if (!FieldNames.Empty() || !query_->Active()) return;
  for (const TFieldDef& f : query_->Fields()) FieldNames.Add(f.Name);
}

void TUniDBReader::Open() {
  TLog::Global().Debug("TUniDBReader.Open");
  TLog::Global().Debug(Sql);
  query_->Close();
  // Every open starts from a new query, so nothing of an earlier statement
  // (parameters, a prepared plan, an open cursor) carries over.
  std::unique_ptr<TQuery> fresh = NewQuery();
  script_->SetDataSet(fresh.get());
  query_ = std::move(fresh);
  const std::string lower = LowerCase(Sql);
  bidirectional_ = lower.find("declare ") != std::string::npos;
  query_rec_count_ = CanCountSelect(Sql);
  script_->SetSql(Sql);
  script_->Execute();
  texts_.assign(query_->FieldCount(), std::string());
  FillFieldNames();
  CalcRecordCount();
  row_index_ = 1;
}

void TUniDBReader::OpenFirst(int n) {
  SampleColumns.clear();
  SampleSchemaName.clear();
  SampleTableName.clear();
  if (SameText(SourceType, "Query")) {
    Open();
    return;
  }
  if (helper_) Sql = helper_->LimitRows(Sql, n);
  TLog::Global().Debug("TUniDBReader.OpenFirst");
  TLog::Global().Debug(Sql);
  query_->Close();
  bidirectional_ = false;
  query_->SetSql(Sql);
  try {
    query_->Open();
  } catch (const ECorvaneError& e) {
    if (IsPassingOpenError(e.what())) {
      query_->Open();
    } else {
      // The sample read goes on with what it has; the full read reports
      // the statement's error.
      TLog::Global().Error("TUniDBReader.OpenFirst: " + std::string(e.what()));
    }
  }
  texts_.assign(query_->Active() ? query_->FieldCount() : 0, std::string());
  FillFieldNames();
  if (query_->Active()) {
    SampleColumns = query_->Fields();
    SampleSchemaName = SchemaName;
    SampleTableName = TableName;
  }
  // The first rows are read while there are any; counting them would cost
  // a round trip of its own.
  RecordCount = -1;
}

void TUniDBReader::CalcRecordCount() {
  bool canCount = query_rec_count_ && connection_ && helper_ && helper_->CanCountRecords(*connection_, Sql);
  if (!canCount) {
    CountQuery();
    return;
  }
  try {
    RecordCount = query_->RecordCount();
  } catch (const std::exception&) {
    CountQuery();
  }
}

void TUniDBReader::CountQuery() {
  const std::string sql = "select count(1) from (" + Sql + ") a";
  try {
    std::unique_ptr<TQuery> count = NewQuery();
    count->SetSql(sql);
    if (!count->Open() || count->Eof()) throw EDatabaseError("The count statement returned no row");
    RecordCount = count->AsInt64(0);
  } catch (const std::exception& e) {
    TLog::Global().Debug("count query error: " + sql + "\r\n" + e.what());
    RecordCount = -1;
  }
}

void TUniDBReader::Close() {
  FieldNames.Clear();
  query_->Close();
  RecordCount = 0;
}

void TUniDBReader::GotoIndex(int64_t i) {
  TLog::Global().Debug("TUniDBReader.GotoIndex, param index: " + std::to_string(i) +
                       ", self index: " + std::to_string(row_index_) +
                       ", RecNo: " + std::to_string(query_ ? query_->RecNo() : 0));
  if (i == 1 && i != row_index_) {
    if (!query_) throw ECorvaneError("Query is nil");
    if (!query_->Active()) throw ECorvaneError("Query is not active");
    if (query_->Eof()) throw ECorvaneError("Query is end");
  }
  while (row_index_ < i) Next();
}

bool TUniDBReader::HasNext() { return !query_->Eof(); }

void TUniDBReader::Next() {
  ++row_index_;
  query_->Next();
}

void TUniDBReader::CheckColumn(int i) const {
  if (!query_->Active() || i < 0 || i >= query_->FieldCount()) {
    throw ECorvaneError("Column index out of range: " + std::to_string(i));
  }
}

std::string TUniDBReader::ColumnName(int i) {
  CheckColumn(i);
  return query_->Field(i).Name;
}

const std::string& TUniDBReader::Value(int i) {
  CheckColumn(i);
  const TCell& cell = query_->Value(i);
  const TFieldType type = query_->Field(i).DataType;
  // Every value of a copy passes here. A NULL and a text that
  // FieldValueText would copy unchanged are handed out without a copy.
  if (cell.IsNull()) return EmptyValueText();
  if (cell.Kind() == TValueKind::Text && type != ftBytes && type != ftVarBytes &&
      !(FixedDateTimeText && IsFixedDateType(type)))
    return cell.BytesBuffer();
  std::string& out = texts_[i];
  FieldValueText(cell, type, FixedDateTimeText, out);
  return out;
}

bool TUniDBReader::IsNull(int i) {
  CheckColumn(i);
  return query_->IsNull(i);
}

}  // namespace corvane
