// The Oracle test server's conformance table (tests/oracle-server/
// conformance/*.json, the same data node-oracledb is checked with) run
// through this client: every case must give the value the table expects.
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <variant>

#include "app/Errors.h"
#include "db/access/oracle/OracleCursor.h"
#include "db/access/oracle/OracleLob.h"
#include "db/access/oracle/OracleSession.h"
#include "db/access/oracle/OracleTimeZone.h"
#include "db/access/oracle/OracleTypes.h"
#include "testing/OracleTestServer.h"
#include "testing/TestPaths.h"

namespace corvane {
namespace {

using testing::OracleTestServer;

// --- a small JSON reader ------------------------------------------------------

struct TJson {
  enum class TKind { Null, Bool, Number, String, Array, Object } Kind = TKind::Null;
  bool Bool = false;
  std::string Text;  // string value, or the number as written
  std::vector<TJson> Items;
  std::vector<std::pair<std::string, TJson>> Fields;

  bool IsNull() const { return Kind == TKind::Null; }
  bool IsString() const { return Kind == TKind::String; }
  bool IsObject() const { return Kind == TKind::Object; }
  bool Has(const std::string& key) const { return Find(key) != nullptr; }
  const TJson* Find(const std::string& key) const {
    for (const auto& f : Fields)
      if (f.first == key) return &f.second;
    return nullptr;
  }
  const TJson& operator[](const std::string& key) const {
    static const TJson null;
    const TJson* v = Find(key);
    return v ? *v : null;
  }
  long long Int() const { return std::stoll(Text); }
};

class TJsonParser {
 public:
  explicit TJsonParser(const std::string& s) : s_(s) {}
  TJson Parse() {
    TJson v = Value();
    Blank();
    if (i_ != s_.size()) throw std::runtime_error("trailing JSON text");
    return v;
  }

 private:
  void Blank() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  TJson Value() {
    Blank();
    TJson v;
    const char c = s_.at(i_);
    if (c == '{') {
      v.Kind = TJson::TKind::Object;
      ++i_;
      Blank();
      if (s_[i_] == '}') return ++i_, v;
      for (;;) {
        Blank();
        std::string key = String();
        Blank();
        if (s_[i_++] != ':') throw std::runtime_error("JSON: ':' expected");
        v.Fields.emplace_back(std::move(key), Value());
        Blank();
        if (s_[i_] == ',') {
          ++i_;
          continue;
        }
        if (s_[i_++] != '}') throw std::runtime_error("JSON: '}' expected");
        return v;
      }
    }
    if (c == '[') {
      v.Kind = TJson::TKind::Array;
      ++i_;
      Blank();
      if (s_[i_] == ']') return ++i_, v;
      for (;;) {
        v.Items.push_back(Value());
        Blank();
        if (s_[i_] == ',') {
          ++i_;
          continue;
        }
        if (s_[i_++] != ']') throw std::runtime_error("JSON: ']' expected");
        return v;
      }
    }
    if (c == '"') {
      v.Kind = TJson::TKind::String;
      v.Text = String();
      return v;
    }
    if (s_.compare(i_, 4, "null") == 0) return i_ += 4, v;
    if (s_.compare(i_, 4, "true") == 0) {
      v.Kind = TJson::TKind::Bool;
      v.Bool = true;
      return i_ += 4, v;
    }
    if (s_.compare(i_, 5, "false") == 0) {
      v.Kind = TJson::TKind::Bool;
      return i_ += 5, v;
    }
    v.Kind = TJson::TKind::Number;
    const size_t start = i_;
    while (i_ < s_.size() && std::strchr("+-0123456789.eE", s_[i_])) ++i_;
    v.Text = s_.substr(start, i_ - start);
    return v;
  }
  void Put(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | cp >> 6);
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | cp >> 12);
      out += char(0x80 | (cp >> 6 & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | cp >> 18);
      out += char(0x80 | (cp >> 12 & 0x3F));
      out += char(0x80 | (cp >> 6 & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  std::string String() {
    if (s_[i_++] != '"') throw std::runtime_error("JSON: string expected");
    std::string out;
    for (;;) {
      const char c = s_.at(i_++);
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      const char e = s_.at(i_++);
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          uint32_t cp = std::stoul(s_.substr(i_, 4), nullptr, 16);
          i_ += 4;
          if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(i_, 2, "\\u") == 0) {
            const uint32_t low = std::stoul(s_.substr(i_ + 2, 4), nullptr, 16);
            i_ += 6;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          Put(cp, out);
          break;
        }
        default: out += e;
      }
    }
  }
  const std::string& s_;
  size_t i_ = 0;
};

TJson LoadTable(const std::string& name) {
  std::ifstream in(testing::SourceDir() + "/tests/oracle-server/conformance/" + name + ".json");
  std::stringstream ss;
  ss << in.rdbuf();
  return TJsonParser(ss.str()).Parse();
}

// --- texts the table compares ------------------------------------------------------

// A double as JavaScript's String(number) writes it.
std::string JsNumber(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
  if (d == 0) return "0";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string sci(buf, r.ptr);
  std::string sign;
  if (sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  const size_t e = sci.find('e');
  std::string digits = sci.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exp = std::stoi(sci.substr(e + 1));
  const int k = int(digits.size()), n = exp + 1;
  std::string out;
  if (k <= n && n <= 21) {
    out = digits + std::string(size_t(n - k), '0');
  } else if (0 < n && n <= 21) {
    out = digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
  } else if (-6 < n && n <= 0) {
    out = "0." + std::string(size_t(-n), '0') + digits;
  } else {
    out = digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += std::string("e") + (n - 1 < 0 ? "-" : "+") + std::to_string(std::abs(n - 1));
  }
  return sign + out;
}

std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

std::string DateText(const TDateTimeValue& v) {
  char b[64];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", v.Year, v.Month, v.Day, v.Hour, v.Minute, v.Second);
  return b;
}

// The value of column `col` in the table's text form; nullopt for NULL.
std::optional<std::string> Comparable(TOracleCursor& c, size_t col) {
  if (c.IsNull(col)) return std::nullopt;
  const TOracleColumn& info = c.Columns()[col];
  switch (info.TypeNum) {
    case otDate: {
      TDateTimeValue v;
      c.ReadDateTime(col, &v);
      return DateText(v);
    }
    case otTimestamp:
    case otTimestampLTZ:
    case otTimestampTZ: {
      TDateTimeValue v;
      std::string_view region;
      c.ReadDateTime(col, &v, &region);
      char frac[16];
      std::snprintf(frac, sizeof frac, ".%09d", v.Nanosecond);
      std::string out = DateText(v) + frac;
      if (info.TypeNum == otTimestampTZ) {
        if (!region.empty()) {
          out += " " + std::string(region);
        } else {
          const bool negative = v.OffsetHour < 0 || v.OffsetMinute < 0;
          out += std::string(" ") + (negative ? "-" : "+") + Two(std::abs(v.OffsetHour)) + ":" +
                 Two(std::abs(v.OffsetMinute));
        }
      }
      return out;
    }
    default: break;
  }
  TCell cell;
  c.ReadValue(col, cell);
  switch (cell.Kind()) {
    case TValueKind::Double: return JsNumber(cell.Double());
    case TValueKind::Blob: {
      std::string hex;
      AppendHex(reinterpret_cast<const uint8_t*>(cell.Bytes().data()), cell.Bytes().size(), hex);
      return hex;
    }
    case TValueKind::Int64: return std::to_string(cell.Int64());
    default: return std::string(cell.Bytes());
  }
}

std::optional<std::string> Expected(const TJson& e) {
  if (e.IsNull()) return std::nullopt;
  if (e.IsString()) return e.Text;
  std::string out;
  if (e.Has("repeat")) {
    for (long long i = 0; i < e["count"].Int(); ++i) out += e["repeat"].Text;
  } else if (e.Has("repeatHex")) {
    std::string unit = e["repeatHex"].Text;
    for (char& ch : unit) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    for (long long i = 0; i < e["count"].Int(); ++i) out += unit;
  }
  return out;
}

// A value stored with a time zone region may come back with the region's
// offset at that moment instead of its name (the test server keeps offsets
// only); the local time must agree and the offset must be the region's.
bool SameInstantInRegion(const std::optional<std::string>& have, const std::optional<std::string>& want) {
  if (!have || !want || want->size() < 31 || have->size() != 36 || want->compare(0, 30, *have, 0, 30) != 0)
    return false;
  const std::string region = want->substr(30);
  if (region.find('/') == std::string::npos) return false;
  TDateTimeValue local;
  if (!TryParseDateTime(want->substr(0, 19), &local)) return false;
  const int64_t days = [&] {
    int y = local.Year, m = local.Month;
    y -= m <= 2;
    const int era = y / 400, yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + local.Day - 1;
    return int64_t(era) * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
  }();
  int offset = 0;
  if (!TimeZoneOffsetAtLocal(region, days * 86400 + local.Hour * 3600 + local.Minute * 60 + local.Second, &offset))
    return false;
  const char sign = offset < 0 ? '-' : '+';
  offset = std::abs(offset);
  return have->substr(30) == std::string(1, sign) + Two(offset / 3600) + ":" + Two(offset % 3600 / 60);
}

std::string Show(const std::optional<std::string>& v) {
  if (!v) return "<null>";
  return v->size() > 120 ? v->substr(0, 120) + "... (" + std::to_string(v->size()) + " bytes)" : *v;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Binds one value written in the table's text forms.
void Bind(TOracleCursor& c, size_t position, const TJson& v) {
  if (v.IsNull()) return c.BindNull(position);
  if (v.IsString()) return c.BindText(position, v.Text);
  if (v.Has("nchar")) return c.BindNText(position, v["nchar"].Text);
  if (v.Has("date") || v.Has("timestamp")) {
    TDateTimeValue d;
    ASSERT_TRUE(TryParseDateTime(v.Has("date") ? v["date"].Text : v["timestamp"].Text, &d));
    return c.BindDateTime(position, d, v.Has("date"));
  }
  if (v.Has("binary_float")) return c.BindFloat(position, std::stof(v["binary_float"].Text));
  if (v.Has("binary_double")) return c.BindDouble(position, std::stod(v["binary_double"].Text));
  if (v.Has("hex")) return c.BindRaw(position, FromHex(v["hex"].Text));
  if (v.Has("interval_ym")) {
    TOracleIntervalYM ym;
    ASSERT_TRUE(ParseOracleIntervalYM(v["interval_ym"].Text, &ym));
    return c.BindIntervalYM(position, ym);
  }
  if (v.Has("interval_ds")) {
    TOracleIntervalDS ds;
    ASSERT_TRUE(ParseOracleIntervalDS(v["interval_ds"].Text, &ds));
    return c.BindIntervalDS(position, ds);
  }
  FAIL() << "bind form not known to this runner";
}

TOracleLogon Logon(int port, const TJson& client) {
  TOracleLogon logon;
  std::string target = client.Has("connect") ? client["connect"].Text : "127.0.0.1:{port}/FREEPDB1";
  const size_t at = target.find("{port}");
  if (at != std::string::npos) target.replace(at, 6, std::to_string(port));
  logon.Target = OracleTestServer::TlsRoute(target);
  logon.WalletFolder = OracleTestServer::TlsWallet();
  logon.User = client.Has("user") ? client["user"].Text : "scott";
  logon.Password = client.Has("password") ? client["password"].Text : "tiger";
  if (client["privilege"].Text == "SYSDBA") logon.Mode = TOracleConnectMode::SysDba;
  if (client["privilege"].Text == "SYSOPER") logon.Mode = TOracleConnectMode::SysOper;
  logon.Net.ConnectTimeoutMs = 10000;
  logon.Net.ReadTimeoutMs = 60000;
  return logon;
}

std::vector<std::string> Strings(const TJson& list) {
  std::vector<std::string> out;
  for (const auto& v : list.Items) out.push_back(v.Text);
  return out;
}

// --- connect ------------------------------------------------------------------------

TEST(OracleConformance, ConnectCases) {
  const TJson table = LoadTable("connect");
  for (const TJson& c : table["cases"].Items) {
    SCOPED_TRACE(c["name"].Text);
    OracleTestServer server(Strings(c["server"]));
    TOracleSession s;
    const TJson& expect = c["expect"];
    try {
      s.Connect(Logon(server.Port(), c["client"]));
    } catch (const EDatabaseError& e) {
      EXPECT_FALSE(expect.Has("ok")) << e.what();
      if (expect.Has("ora")) EXPECT_EQ(e.code(), expect["ora"].Int()) << e.what();
      if (expect.Has("listener")) EXPECT_EQ(e.code(), expect["listener"].Int()) << e.what();
      continue;
    }
    ASSERT_TRUE(expect.Has("ok")) << "connected although an error was expected";
    TOracleCursor q(s);
    q.Prepare("SELECT 1 FROM DUAL");
    q.Execute();
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Text(0), "1");
    EXPECT_EQ(s.ServerVersion(), "23.4.0.24.5");
  }
}

// --- types --------------------------------------------------------------------------

TEST(OracleConformance, TypeCases) {
  const TJson table = LoadTable("types");
  OracleTestServer server({"--user", "scott/tiger"});
  TOracleSession s;
  s.Connect(Logon(server.Port(), TJson{}));
  for (const TJson& g : table["groups"].Items) {
    SCOPED_TRACE(g["name"].Text);
    const std::string name = g["table"].Text;
    TOracleCursor c(s);
    c.Prepare("CREATE TABLE " + name + " (ID NUMBER(4) PRIMARY KEY, V " + g["column"].Text + ")");
    c.Execute();
    for (const TJson& k : g["cases"].Items) {
      SCOPED_TRACE(k["name"].Text);
      if (k.Has("bind")) {
        const std::string value = *Expected(k["bind"]);
        c.Prepare("INSERT INTO " + name + " VALUES (:1, :2)");
        c.BindNumber(0, k["id"].Text);
        if (k["bind"].Has("repeatHex")) {
          c.BindRaw(1, FromHex(value));
        } else {
          c.BindText(1, value);
        }
      } else {
        c.Prepare("INSERT INTO " + name + " VALUES (" + k["id"].Text + ", " + k["literal"].Text + ")");
      }
      EXPECT_NO_THROW(c.Execute());
    }
    s.Commit();
    const bool lob = g["lob"].Bool;
    for (int mode = 0; mode < (lob ? 2 : 1); ++mode) {
      SCOPED_TRACE(lob ? (mode == 0 ? "LOBs inline" : "LOBs through locators") : "");
      TOracleCursor q(s);
      q.SetLobsInline(mode == 0);
      q.Prepare("SELECT ID, V FROM " + name + " ORDER BY ID");
      q.Execute();
      std::map<long long, std::optional<std::string>> got;
      while (q.Next()) got[std::stoll(q.Text(0))] = Comparable(q, 1);
      for (const TJson& k : g["cases"].Items) {
        SCOPED_TRACE(k["name"].Text);
        ASSERT_TRUE(got.count(k["id"].Int())) << "row missing";
        const auto want = Expected(k["expect"]);
        const auto& have = got[k["id"].Int()];
        if (SameInstantInRegion(have, want)) continue;
        EXPECT_EQ(have, want) << "got " << Show(have) << "\nwant " << Show(want);
      }
    }
    c.Prepare("DROP TABLE " + name);
    c.Execute();
  }
}

// --- scripts ------------------------------------------------------------------------

std::string FillValue(long long i, int column) {
  switch (column) {
    case 0: return std::to_string(i);
    case 1: return "row " + std::to_string(i);
    case 2: return "g" + std::to_string(i / 3);
    case 3: return i % 5 == 0 ? std::string() : std::to_string(i * 10);
    default: return "same";
  }
}

class TScriptRunner {
 public:
  TScriptRunner(int port) : port_(port) { Reconnect(); }

  void Reconnect() {
    session_ = std::make_unique<TOracleSession>();
    session_->Connect(Logon(port_, TJson{}));
  }

  void Run(const TJson& steps) {
    for (const TJson& step : steps.Items) {
      SCOPED_TRACE(step.Has("sql") ? step["sql"].Text : step.Has("many") ? step["many"].Text : "");
      if (step.Has("commit")) {
        session_->Commit();
      } else if (step.Has("rollback")) {
        session_->Rollback();
      } else if (step.Has("sleepMs")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(step["sleepMs"].Int()));
      } else if (step.Has("logoff")) {
        session_->Close();
        Reconnect();
      } else if (step.Has("newConnection")) {
        TScriptRunner other(port_);
        other.Sql(step["newConnection"]);
      } else if (step.Has("many")) {
        TOracleCursor c(*session_);
        c.Prepare(step["many"].Text);
        bool first = true;
        for (const TJson& row : step["rows"].Items) {
          if (!first) c.AddBindRow();
          first = false;
          for (size_t i = 0; i < row.Items.size(); ++i) Bind(c, i, row.Items[i]);
        }
        c.Execute();
        EXPECT_EQ(c.RowCount(), uint64_t(step["expect"]["rowsAffected"].Int()));
      } else if (step.Has("fill")) {
        const TJson& f = step["fill"];
        TOracleCursor c(*session_);
        c.Prepare("INSERT INTO " + f["table"].Text + " VALUES (:1, :2, :3, :4, :5)");
        for (long long i = 1; i <= f["count"].Int(); ++i) {
          if (i > 1) c.AddBindRow();
          for (int col = 0; col < 5; ++col) c.BindText(size_t(col), FillValue(i, col));
        }
        c.Execute();
        session_->Commit();
      } else if (step.Has("fetchAll")) {
        const TJson& f = step["fetchAll"];
        TOracleCursor c(*session_);
        c.SetFetchSize(uint32_t(f["arraySize"].Int()));
        c.SetPrefetchRows(int(f["prefetchRows"].Int()));
        c.Prepare("SELECT ID, NAME, GRP, MAYBE, SAME FROM " + f["table"].Text + " ORDER BY ID");
        c.Execute();
        long long i = 0;
        while (c.Next()) {
          ++i;
          for (int col = 0; col < 5; ++col) {
            const std::string want = FillValue(i, col);
            ASSERT_EQ(c.IsNull(size_t(col)) ? std::string() : c.Text(size_t(col)), want)
                << "row " << i << " column " << col << " (array size " << f["arraySize"].Text << ", prefetch "
                << f["prefetchRows"].Text << ")";
          }
        }
        EXPECT_EQ(i, f["count"].Int());
      } else if (step.Has("lobRead")) {
        const TJson& l = step["lobRead"];
        TOracleCursor c(*session_);
        c.SetLobsInline(false);
        c.Prepare(l["sql"].Text);
        c.Execute();
        ASSERT_TRUE(c.Next());
        std::string locator;
        TOracleLobKind kind;
        uint64_t length = 0;
        ASSERT_TRUE(c.LobLocator(0, &locator, &kind, &length));
        EXPECT_EQ(length, uint64_t(l["length"].Int()));
        EXPECT_EQ(OracleLobLength(*session_, locator), uint64_t(l["length"].Int()));
        std::string data;
        ReadOracleLobPart(*session_, locator, kind, uint64_t(l["offset"].Int()), uint64_t(l["amount"].Int()), data);
        if (kind == TOracleLobKind::Blob) {
          std::string hex;
          AppendHex(reinterpret_cast<const uint8_t*>(data.data()), data.size(), hex);
          data = hex;
        }
        EXPECT_EQ(data, l["expect"].Text);
      } else if (step.Has("sql")) {
        Sql(step);
      } else {
        ADD_FAILURE() << "step kind not known to this runner";
      }
      if (!session_->IsConnected()) Reconnect();
    }
  }

  void Sql(const TJson& step) {
    const TJson& e = step["expect"];
    TOracleCursor c(*session_);
    if (step["options"].Has("arraySize")) c.SetFetchSize(uint32_t(step["options"]["arraySize"].Int()));
    if (step["options"].Has("prefetchRows")) c.SetPrefetchRows(int(step["options"]["prefetchRows"].Int()));
    if (step["options"].Has("autoCommit")) c.SetAutoCommit(step["options"]["autoCommit"].Bool);
    if (step["options"]["locators"].Bool) c.SetLobsInline(false);
    c.Prepare(step["sql"].Text);
    for (size_t i = 0; i < step["binds"].Items.size(); ++i) Bind(c, i, step["binds"].Items[i]);
    using TRows = std::vector<std::vector<std::optional<std::string>>>;
    TRows rows;
    std::vector<TRows> implicitResults;
    auto readRows = [&c](TRows& into) {
      while (c.Next()) {
        std::vector<std::optional<std::string>> row;
        for (size_t i = 0; i < c.Columns().size(); ++i) row.push_back(Comparable(c, i));
        into.push_back(std::move(row));
      }
    };
    try {
      c.Execute();
      readRows(rows);
      while (e.Has("implicitResults") && c.NextImplicitResult()) readRows(implicitResults.emplace_back());
    } catch (const EDatabaseError& err) {
      if (e.Has("lost")) {
        EXPECT_FALSE(session_->IsConnected()) << err.what();
        return;
      }
      if (e.Has("inband")) {
        // the server's reason, by its number, not a bare end-of-file
        EXPECT_EQ(err.code(), e["inband"].Int()) << err.what();
        EXPECT_NE(std::string(err.what()).find("ended the session"), std::string::npos) << err.what();
        EXPECT_FALSE(session_->IsConnected());
        return;
      }
      ASSERT_TRUE(e.Has("ora")) << err.what();
      EXPECT_EQ(err.code(), e["ora"].Int()) << err.what();
      if (e.Has("rowsBefore")) EXPECT_EQ(rows.size(), size_t(e["rowsBefore"].Int()));
      return;
    }
    ASSERT_FALSE(e.Has("ora")) << "expected ORA-" << e["ora"].Text;
    ASSERT_FALSE(e.Has("lost")) << "expected the connection to break";
    if (e.Has("rowsAffected")) EXPECT_EQ(c.RowCount(), uint64_t(e["rowsAffected"].Int()));
    if (e.Has("rowCount")) EXPECT_EQ(rows.size(), size_t(e["rowCount"].Int()));
    if (e.Has("columns")) {
      std::vector<std::string> names;
      for (const auto& col : c.Columns()) names.push_back(col.Name);
      EXPECT_EQ(names, Strings(e["columns"]));
    }
    if (e.Has("implicitResults")) {
      std::vector<TRows> want;
      for (const TJson& set : e["implicitResults"].Items) {
        TRows& wanted = want.emplace_back();
        for (const TJson& row : set.Items) {
          auto& values = wanted.emplace_back();
          for (const TJson& v : row.Items) values.push_back(Expected(v));
        }
      }
      EXPECT_EQ(implicitResults, want);
    }
    if (e.Has("rows")) {
      ASSERT_EQ(rows.size(), e["rows"].Items.size());
      for (size_t i = 0; i < rows.size(); ++i) {
        const TJson& want = e["rows"].Items[i];
        ASSERT_EQ(rows[i].size(), want.Items.size());
        for (size_t j = 0; j < rows[i].size(); ++j)
          EXPECT_EQ(rows[i][j], Expected(want.Items[j])) << "row " << i + 1 << " column " << c.Columns()[j].Name
                                                         << ": got " << Show(rows[i][j]);
      }
    }
  }

 private:
  int port_;
  std::unique_ptr<TOracleSession> session_;
};

TEST(OracleConformance, QueryScripts) {
  const TJson table = LoadTable("queries");
  OracleTestServer server({"--user", "scott/tiger"});
  for (const TJson& script : table["scripts"].Items) {
    SCOPED_TRACE(script["name"].Text);
    if (script.Has("server")) {
      std::vector<std::string> args{"--user", "scott/tiger"};
      for (const std::string& a : Strings(script["server"])) args.push_back(a);
      OracleTestServer own(args);
      TScriptRunner runner(own.Port());
      runner.Run(script["steps"]);
      continue;
    }
    TScriptRunner runner(server.Port());
    runner.Run(script["steps"]);
  }
}

TEST(OracleConformance, FaultCases) {
  const TJson table = LoadTable("faults");
  for (const TJson& c : table["cases"].Items) {
    SCOPED_TRACE(c["name"].Text);
    OracleTestServer server({"--user", "scott/tiger", "--fault", c["fault"].Text});
    if (c.Has("connect")) {
      TOracleSession s;
      try {
        s.Connect(Logon(server.Port(), TJson{}));
        ADD_FAILURE() << "connected although the server demands network encryption";
      } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.code(), c["connect"]["nne"].Int()) << e.what();
        EXPECT_NE(std::string(e.what()).find("native network encryption"), std::string::npos) << e.what();
      }
      continue;
    }
    TScriptRunner runner(server.Port());
    runner.Run(c["steps"]);
  }
}

}  // namespace
}  // namespace corvane
