// TDBWriteExecutor and TOneByOneExecutor.
#include "dataflow/WriteExecutor.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "app/Errors.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "app/TextRules.h"
#include "dataflow/NumberFormatParser.h"
#include "dataflow/SqlCreator.h"
#include "dataflow/TableStruct.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBHelper.h"

namespace corvane {

namespace {

// The rows whose date values a failed write logs: the first ones only.
constexpr int64_t kTracedRows = 20;

// Significant decimal digits every double keeps: a decimal text with no more
// than this many reads into a double and back unchanged.
constexpr int kDoubleDigits = 15;

// "-", "--", "" and "N/A" (any case) stand for no number.
bool IsNoNumber(std::string_view t) { return t.empty() || t == "-" || t == "--" || SameText(t, "N/A"); }

// The part between the first "(" and the ")" after it (to the end when there
// is none); the whole text when it has no "(".
std::string_view InsideParentheses(std::string_view t) {
  size_t open = t.find('(');
  if (open == std::string_view::npos) return t;
  size_t close = t.find(')', open + 1);
  return t.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign followed by digits only.
bool IsIntegerText(std::string_view s) {
  size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
  }
  return true;
}

bool ParseInt64(std::string_view s, int64_t* out) {
  // Up to 19 digits, the common case, add up in 64 bits without overflow.
  const size_t sign = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (s.size() > sign && s.size() - sign <= 19) {
    uint64_t v = 0;
    for (size_t i = sign; i < s.size(); ++i) {
      if (!IsDigit(s[i])) return false;
      v = v * 10 + uint64_t(s[i] - '0');
    }
    constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
    if (s[0] == '-') {
      if (v > kMax + 1) return false;
      *out = v == kMax + 1 ? std::numeric_limits<int64_t>::min() : -int64_t(v);
    } else {
      if (v > kMax) return false;
      *out = int64_t(v);
    }
    return true;
  }
  if (!IsIntegerText(s)) return false;
  if (s[0] == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && end == s.data() + s.size();
}

// An optional "-" or "+", digits, and at most one "." between digits: the
// shape a number already has when the plain number format leaves it as it is.
bool IsPlainNumber(std::string_view s) {
  size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  const size_t start = i;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) continue;
    if (s[i] != '.' || point || i == start || i + 1 == s.size()) return false;
    point = true;
  }
  return i > start;
}

// Sign, digits with at most one ".", optional exponent; *digits receives the
// number of significant digits of the mantissa.
bool IsDecimalText(std::string_view s, int* digits) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  int all = 0;
  int significant = 0;
  int trailingZeros = 0;
  bool seenNonZero = false;
  bool point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (IsDigit(c)) {
      ++all;
      if (c != '0') {
        seenNonZero = true;
        significant += trailingZeros + 1;
        trailingZeros = 0;
      } else if (seenNonZero) {
        ++trailingZeros;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (all == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == start) return false;
  }
  *digits = significant;
  return i == s.size();
}

// Pairs of hexadecimal digits (either case) to the bytes they stand for;
// false for anything else.
bool HexToBytes(std::string_view hex, std::string& out) {
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  out.clear();
  if (hex.size() % 2 != 0) return false;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]);
    const int lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi << 4 | lo));
  }
  return true;
}

std::string LinesWithCrLf(const std::string& text) {
  std::string out;
  for (const std::string& line : Split(ReplaceAll(text, "\r\n", "\n"), '\n')) out += line + "\r\n";
  return out;
}

}  // namespace

TDBWriteExecutor::~TDBWriteExecutor() = default;

TOneByOneExecutor::TOneByOneExecutor() = default;

TOneByOneExecutor::~TOneByOneExecutor() { Abort(); }

void TOneByOneExecutor::SetDataSet(TQuery* query) {
  TDBWriteExecutor::SetDataSet(query);
  helper_.reset();
  if (query && query->Connection()) {
    helper_ = CreateObjectAs<TDBHelper>(DBClassName(query->Connection()->ProviderName(), "DBHelper"),
                                        "TDBHelper");
  }
}

TConnection& TOneByOneExecutor::Connection() const {
  if (!query_ || !query_->Connection()) throw EDatabaseError("The write executor has no connection");
  return *query_->Connection();
}

void TOneByOneExecutor::Prepare() {
  if (!sql_creator_ || !field_names_ || !helper_) throw ECorvaneError("The write executor is not set up");
  TConnection& connection = Connection();
  date_trace_.clear();
  lost_.clear();
  committed_rows_ = 0;
  pending_rows_ = 0;
  unsynced_rows_ = 0;
  last_row_ = -1;
  provider_ = LowerCase(connection.ProviderName());
  commit_interval_ = helper_->CommitCount();
  use_transactions_ = helper_->UseTransactions();
  use_unicode_ = ReadFlagText(connection.ProviderOption("UseUnicode"));
  plain_decimal_point_ = sql_creator_->NumberParser().DecimalSeparator() == '.';
  // A transaction left open by a run that never finished holds rows nobody
  // counted: they go. (In a shared transaction that is the savepoint of the
  // run, not the shared transaction.)
  if (use_transactions_ && connection.InTransaction()) connection.Rollback();
  shared_ = use_transactions_ && connection.InSharedTransaction();
  transaction_open_ = false;
  if (query_->Prepared()) query_->Unprepare();

  query_->SetSql(sql_creator_->BuildWriteSql());
  statement_text_ = LinesWithCrLf(query_->Sql());
  const std::string load = LowerCase(sql_creator_->TableStruct()->LoadType);
  key_column_ = sql_creator_->KeyColumn();
  if (load == "update") mode_ = TMode::Update;
  else if (load != "upsert") mode_ = TMode::Insert;
  else if (sql_creator_->UpsertWithUpdate()) mode_ = TMode::UpsertByUpdate;
  else if (helper_->UpsertNeedsUniqueKey()) mode_ = TMode::UpsertOnConflict;
  else mode_ = TMode::Insert;  // the dialect's upsert serves any key
  unmatched_rows_ = 0;
  second_.reset();
  try {
    query_->Prepare();
    const int n = static_cast<int>(field_names_->Count());
    params_.assign(n, -1);
    types_.assign(n, ftUnknown);
    for (int i = 0; i < n; ++i) {
      params_[i] = query_->Params().IndexOf(sql_creator_->ParamName(i));
      if (params_[i] < 0) throw EDatabaseError("Parameter '" + sql_creator_->ParamName(i) + "' not found");
      types_[i] = sql_creator_->FieldType(i);
    }
  } catch (const std::exception& e) {
    Abort();
    throw EDatabaseError(statement_text_ + "\r\n" + e.what());
  }
  if (mode_ == TMode::UpsertByUpdate) PrepareSecond(sql_creator_->BuildInsertSql());
  if (mode_ == TMode::UpsertOnConflict) PrepareSecond(sql_creator_->BuildUpdateSql());
  if (use_transactions_) StartTransaction();
}

void TOneByOneExecutor::PrepareSecond(const std::string& sql) {
  second_ = std::make_unique<TQuery>(Connection());
  second_->SetSql(sql);
  second_text_ = LinesWithCrLf(second_->Sql());
  try {
    second_->Prepare();
    const int n = static_cast<int>(params_.size());
    second_params_.assign(n, -1);
    for (int i = 0; i < n; ++i) {
      second_params_[i] = second_->Params().IndexOf(sql_creator_->ParamName(i));
      if (second_params_[i] < 0) throw EDatabaseError("Parameter '" + sql_creator_->ParamName(i) + "' not found");
    }
  } catch (const std::exception& e) {
    second_.reset();
    throw EDatabaseError(second_text_ + "\r\n" + e.what());
  }
}

void TOneByOneExecutor::ExecuteSecond() {
  for (size_t i = 0; i < params_.size(); ++i) second_->Param(second_params_[i]) = query_->Param(params_[i]);
  second_->Execute();
}

void TOneByOneExecutor::StartTransaction() {
  try {
    Connection().StartTransaction();
  } catch (const std::exception& e) {
    RowsLost("Cannot start a transaction: " + std::string(e.what()));
  }
  transaction_open_ = true;
  // In a shared transaction the seconds count from its last commit to storage.
  if (commit_seconds_ > 0) transaction_start_ = shared_ ? Connection().SharedSince() : Clock().Now();
}

bool TOneByOneExecutor::CommitDue() {
  if (commit_seconds_ <= 0) return true;
  const auto now = Clock().Now();
  // A wall clock set back would hold every commit off for as long: the
  // seconds count again from the time it now shows.
  if (now < transaction_start_) {
    transaction_start_ = now;
    return false;
  }
  return std::chrono::duration<double>(now - transaction_start_).count() >= commit_seconds_;
}

void TOneByOneExecutor::RowsLost(std::string message) {
  lost_ = std::move(message);
  pending_rows_ = 0;
  throw ETransactionError(lost_);
}

void TOneByOneExecutor::CommitRows(bool sync) {
  TConnection& connection = Connection();
  transaction_open_ = false;
  try {
    connection.Commit();
  } catch (const std::exception& e) {
    try {
      if (connection.InTransaction()) connection.Rollback();
    } catch (const std::exception&) {
      // The commit's error is the one to report; the database ends the
      // transaction at the latest when the session closes.
    }
    const int64_t lost = pending_rows_ + ForgetUnsyncedRows();
    RowsLost("Commit failed, the last " + std::to_string(lost) + " rows written are not stored: " + e.what());
  }
  committed_rows_ += pending_rows_;
  if (shared_) unsynced_rows_ += pending_rows_;
  pending_rows_ = 0;
  if (shared_ && sync) SyncRows();
}

void TOneByOneExecutor::SyncRows() {
  try {
    Connection().CommitShared();
  } catch (const std::exception& e) {
    const int64_t lost = ForgetUnsyncedRows();
    RowsLost("Commit failed, the last " + std::to_string(lost) + " rows written are not stored: " + e.what());
  }
  unsynced_rows_ = 0;
  if (commit_seconds_ > 0) transaction_start_ = Connection().SharedSince();
}

int64_t TOneByOneExecutor::ForgetUnsyncedRows() {
  const int64_t lost = unsynced_rows_;
  committed_rows_ -= unsynced_rows_;
  unsynced_rows_ = 0;
  return lost;
}

void TOneByOneExecutor::Write(int64_t rowCounter) {
  if (!lost_.empty()) throw ETransactionError(lost_);
  last_row_ = rowCounter;
  bool written = true;
  const std::string* text = &statement_text_;
  try {
    switch (mode_) {
      case TMode::Insert:
        query_->Execute();
        break;
      case TMode::Update:
        query_->Execute();
        written = query_->RowsAffected() > 0;
        break;
      case TMode::UpsertByUpdate:
        query_->Execute();
        if (query_->RowsAffected() == 0) {
          text = &second_text_;
          ExecuteSecond();
        }
        break;
      case TMode::UpsertOnConflict:
        // A unique key lets any number of NULLs by, so ON CONFLICT never
        // sees one: a NULL key is matched by the keyed UPDATE, as in Update.
        if (key_column_ >= 0 && query_->Param(params_[key_column_]).IsNull()) {
          text = &second_text_;
          ExecuteSecond();
          if (second_->RowsAffected() > 0) break;
          text = &statement_text_;
        }
        query_->Execute();
        break;
    }
  } catch (const std::exception& e) {
    if (rowCounter <= kTracedRows && !date_trace_.empty()) {
      TLog::Global().Error("In TUniDBWriter.Write, All Date: " + date_trace_);
    }
    date_trace_.clear();
    // Some failures make SQLite roll the whole transaction back (a full disk,
    // an I/O error, RAISE(ROLLBACK)); the rows before this one went with it.
    if (use_transactions_ && transaction_open_ && !Connection().CheckTransaction()) {
      transaction_open_ = false;
      const int64_t lost = pending_rows_ + ForgetUnsyncedRows();
      RowsLost("The database rolled back the transaction, the last " + std::to_string(lost) +
               " rows written are not stored:\r\n" + *text + "\r\n" + e.what());
    }
    throw EDatabaseError(*text + "\r\n" + e.what());
  }
  date_trace_.clear();
  if (!written) ++unmatched_rows_;
  else if (use_transactions_) ++pending_rows_;
  else ++committed_rows_;
  if (use_transactions_ && commit_interval_ > 0 && (rowCounter + 1) % commit_interval_ == 0 && CommitDue()) {
    CommitRows(true);
    StartTransaction();
  }
}

void TOneByOneExecutor::Finish() {
  if (!lost_.empty()) throw ETransactionError(lost_);
  // The end of the run is a commit point like the others: in a shared
  // transaction it reaches storage once the commit seconds have passed.
  if (use_transactions_ && transaction_open_) CommitRows(CommitDue());
  if (query_->Prepared()) query_->Unprepare();
  second_.reset();
  date_trace_.clear();
}

void TOneByOneExecutor::Abort() noexcept {
  if (!transaction_open_) return;
  transaction_open_ = false;
  pending_rows_ = 0;
  try {
    if (query_ && query_->Connection() && query_->Connection()->InTransaction()) {
      query_->Connection()->Rollback();
    }
  } catch (const std::exception& e) {
    TLog::Global().Error("TOneByOneExecutor.Abort: " + std::string(e.what()));
  }
}

void TOneByOneExecutor::CheckColumn(int column) const {
  if (column < 0 || column >= static_cast<int>(params_.size())) {
    throw ECorvaneError("Column index out of range: " + std::to_string(column));
  }
}

void TOneByOneExecutor::SetNull(int64_t, int column) {
  CheckColumn(column);
  if (column == 0) date_trace_.clear();
  TParam& p = query_->Param(params_[column]);
  p.SetNull(types_[column]);
}

void TOneByOneExecutor::SetValue(int64_t rowCounter, int column, std::string_view value) {
  CheckColumn(column);
  if (column == 0) date_trace_.clear();
  trace_dates_ = rowCounter <= kTracedRows;
  try {
    Bind(column, value);
  } catch (const std::exception& e) {
    throw EConvertError("TOneByOneExecutor.SetValue " + (*field_names_)[column] + "\r\n" + e.what());
  }
}

void TOneByOneExecutor::Bind(int column, std::string_view value) {
  TParam& p = query_->Param(params_[column]);
  const TFieldType type = types_[column];
  p.Clear();
  if (value == "null" || value == "(null)" || sql_creator_->IsNullIfValue(column, value)) {
    p.SetNull(type);
    return;
  }
  if (sql_creator_->TakesSourceBytes(column)) {
    // A byte string the reader wrote as hexadecimal goes in as its bytes.
    if (!HexToBytes(value, bytes_)) throw EConvertError("'" + std::string(value) + "' is not hexadecimal bytes");
    p.SetBlob(bytes_, IsBinaryLobType(type) || type == ftBytes ? type : ftBlob);
    return;
  }
  if (IsLobType(type)) {
    // Values are UTF-8 texts, so a text large object always takes them as
    // text, whatever the column's width of characters.
    if (IsTextLobType(type)) {
      p.SetClob(value, use_unicode_ && type == ftOraClob ? ftWideMemo : type);
    } else if (type == ftVarBytes) {
      p.SetString(value);
    } else {
      p.LoadFromBytes(value, type);
    }
    return;
  }
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint: {
      std::string_view t = TrimView(value);
      if (IsNoNumber(t)) {
        p.SetNull(type);
        return;
      }
      std::string_view number = InsideParentheses(t);
      // Once a column is known to hold plain numbers and the decimal
      // separator is ".", the format would hand such a text back unchanged.
      if (!(plain_decimal_point_ && IsPlainNumber(number) && sql_creator_->NumberFormatOf(column) == nfNormal)) {
        sql_creator_->ParseNumberTo(column, number, TNumberMode::DB, number_);
        number = number_;
      }
      if (type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc) {
        BindInteger(column, number);
      } else {
        BindDecimal(column, number);
      }
      return;
    }
    case ftBoolean:
      BindBoolean(column, value);
      return;
    default:
      break;
  }
  if (IsDateTimeType(type)) {
    std::string_view t = TrimView(value);
    if (trace_dates_) {
      date_trace_ += (*field_names_)[column];
      date_trace_ += "=>\"";
      date_trace_ += t;
      date_trace_ += "\"    ";
    }
    if (TSqlCreator::IsEmptyDate(t)) {
      p.SetNull(type);
      return;
    }
    sql_creator_->ConvertDateTo(column, t, p.TextBuffer());
    return;
  }
  if (use_unicode_) p.SetWideString(value);
  else p.SetString(value);
}

// Integer columns: a whole number binds as a 64-bit integer; one beyond 64
// bits binds as its text, which keeps every digit. A number with a fraction
// binds as the decimal it is: an Oracle NUMBER without precision maps to an
// integer column yet holds fractions, and rounding or refusing them would lose
// the value. Anything else is refused.
void TOneByOneExecutor::BindInteger(int column, std::string_view text) {
  TParam& p = query_->Param(params_[column]);
  std::string_view s = TrimView(text);
  int64_t v = 0;
  if (ParseInt64(s, &v)) {
    p.SetInt64(v, types_[column]);
  } else if (IsIntegerText(s)) {
    p.SetString(s, types_[column]);
  } else if (IsDecimalNumber(s)) {
    BindDecimal(column, s);
  } else {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  }
}

bool TOneByOneExecutor::IsDecimalNumber(std::string_view text) {
  std::string_view decimal = text;
  if (!plain_decimal_point_) {
    const char separator = sql_creator_->NumberParser().DecimalSeparator();
    decimal_.assign(text);
    for (char& c : decimal_) {
      if (c == separator) c = '.';
    }
    decimal = decimal_;
  }
  int digits = 0;
  return IsDecimalText(decimal, &digits);
}

namespace {

// The texts a binary float or double gives for its special values.
bool ParseSpecialDouble(std::string_view s, double* d) {
  std::string_view body = s;
  bool negative = false;
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (SameText(body, "inf") || SameText(body, "infinity")) {
    *d = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  return false;
}

// A decimal without exponent ("-12.345") whose digits fit a double's
// mantissa and whose fraction has at most 22 digits: the whole digits and the
// power of ten are both exact doubles, so one division gives the correctly
// rounded value, the very double from_chars reads. False for anything else.
bool ShortDecimalToDouble(std::string_view s, double* out) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) i = 1;
  uint64_t mantissa = 0;
  int digits = 0;     // significant ones
  bool any = false;
  int fraction = -1;  // digits after the point; -1 while there is no point
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (IsDigit(c)) {
      any = true;
      if (mantissa != 0 || c != '0') ++digits;
      mantissa = mantissa * 10 + uint64_t(c - '0');
      if (fraction >= 0) ++fraction;
      if (digits > kDoubleDigits || fraction > 22) return false;
    } else if (c == '.' && fraction < 0) {
      fraction = 0;
    } else {
      return false;
    }
  }
  if (!any) return false;
  const double value = double(mantissa) / kPowers[fraction < 0 ? 0 : fraction];
  *out = negative ? -value : value;
  return true;
}

}  // namespace

// Decimal columns: whole numbers as 64-bit integers, decimals a double holds
// exactly as doubles, longer ones as their text (with "." as the decimal
// point), so no digit is lost on the way.
void TOneByOneExecutor::BindDecimal(int column, std::string_view text) {
  TParam& p = query_->Param(params_[column]);
  std::string_view s = TrimView(text);
  int64_t v = 0;
  if (ParseInt64(s, &v)) {
    p.SetInt64(v, types_[column]);
    return;
  }
  std::string_view decimal = s;
  if (!plain_decimal_point_) {
    const char separator = sql_creator_->NumberParser().DecimalSeparator();
    decimal_.assign(s);
    for (char& c : decimal_) {
      if (c == separator) c = '.';
    }
    decimal = decimal_;
  }
  int digits = 0;
  if (!IsDecimalText(decimal, &digits)) {
    // Infinities keep their value; NaN, which SQLite would store as NULL,
    // keeps its text.
    double special = 0;
    if (ParseSpecialDouble(decimal, &special)) {
      p.SetDouble(special, types_[column]);
      return;
    }
    if (SameText(decimal, "nan")) {
      p.SetString("NaN", types_[column]);
      return;
    }
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  }
  if (IsIntegerText(decimal)) {
    p.SetString(decimal, types_[column]);
    return;
  }
  if (digits > kDoubleDigits) {
    p.SetString(decimal, types_[column]);
    return;
  }
  double d = 0;
  if (ShortDecimalToDouble(decimal, &d)) {
    p.SetDouble(d, types_[column]);
    return;
  }
  const char* begin = decimal.data() + (decimal[0] == '+' ? 1 : 0);
  const char* last = decimal.data() + decimal.size();
  auto [end, ec] = std::from_chars(begin, last, d);
  if (ec == std::errc() && end == last && std::isfinite(d) &&
      (d == 0 || std::fabs(d) >= 2.2250738585072014e-308)) {
    p.SetDouble(d, types_[column]);
  } else {
    p.SetString(decimal, types_[column]);
  }
}

// Booleans: the boolean words the number parser knows (true/false, yes/no,
// y/n, ...) and numbers (non-zero is true). Any other text is refused rather
// than stored as false.
void TOneByOneExecutor::BindBoolean(int column, std::string_view value) {
  TParam& p = query_->Param(params_[column]);
  std::string_view t = TrimView(value);
  if (t.empty() || SameText(t, "N/A")) {
    p.SetNull(ftBoolean);
    return;
  }
  const TNumberFormatParser& parser = sql_creator_->NumberParser();
  if (parser.DetectNumberFormat(t) == nfBoolean) {
    p.SetBoolean(parser.ConvertNumber(t, nfBoolean, TNumberMode::SQL) == "1");
    return;
  }
  int64_t n = 0;
  if (ParseInt64(t, &n)) {
    p.SetBoolean(n != 0);
    return;
  }
  int digits = 0;
  if (IsDecimalText(t, &digits)) {
    double d = 0;
    const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
    std::from_chars(begin, t.data() + t.size(), d);
    p.SetBoolean(d != 0);
    return;
  }
  throw EConvertError("'" + std::string(value) + "' is not a valid boolean value");
}

}  // namespace corvane
