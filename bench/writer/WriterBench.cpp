// Writer throughput: rows of 10 columns from an in-memory reader through
// TSqliteWriter (text values, typed at bind time, committing as the shipped
// settings do: at a whole 1000 rows once CommitSeconds have passed since the
// last commit), against a plain loop of one prepared INSERT in one transaction
// binding the same values through libsqlite3 directly. A second plain loop
// commits every 1000 rows, as the writer does with CommitSeconds 0, which
// shows what a commit at every interval costs. Each loop writes a new
// database file in the same run; the best of the rounds counts. The times are wall clock inside this process
// (no server is involved); the loops run in a fixed order, or the reverse
// one with --reverse.
//
// After each round the files the loops wrote are read back and checked
// against the generator: the row count and a checksum over every value
// (numbers compared as numbers, date texts in one form). A loop whose data
// differs is named in RESULT ("...DataOk":false) and the program ends with
// exit code 3.
//
//   bench_writer [rows] [--commit-seconds=S] [--sync-off] [--rounds=N] [--reverse] [--break]
//
// The last line is "RESULT {...}" with the three rates in rows per second.
//
// --commit-seconds=S (or --commit-seconds S) gives the writer the config.ini
// setting [DBImport] CommitSeconds; without it the writer runs with the
// default. --sync-off sets PRAGMA synchronous=OFF on every connection, which
// takes the disk's flush time out of the commits. --break changes one value of the
// writer's file before the check, to show that the check catches it.
#include <sqlite3.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/Config.h"
#include "app/RttiUtil.h"
#include "dataflow/ConvertClassInit.h"
#include "dataflow/DataReader.h"
#include "dataflow/SqliteWriter.h"
#include "dataflow/TableStruct.h"
#include "db/access/Connection.h"
#include "schema/SqliteDBHelper.h"

using namespace corvane;

namespace {

constexpr int kColumns = 10;
constexpr int kPoolRows = 4096;

const char* const kNames[kColumns] = {"ID", "QTY", "CODE", "NAME", "CITY", "PRICE", "RATE", "CREATED", "FLAG", "NOTE"};
const char* const kDeclared[kColumns] = {"integer", "integer", "varchar(8)", "varchar(40)", "varchar(20)",
                                         "numeric(12,2)", "real", "datetime", "integer", "varchar(60)"};
const TFieldType kTypes[kColumns] = {ftLargeint, ftInteger, ftString, ftString, ftString,
                                     ftBCD, ftFloat, ftDateTime, ftInteger, ftString};
enum class Bind { Int, Real, Text };
const Bind kBinds[kColumns] = {Bind::Int, Bind::Int, Bind::Text, Bind::Text, Bind::Text,
                               Bind::Real, Bind::Real, Bind::Text, Bind::Int, Bind::Text};

// A source of `rows` rows: column 0 is the row number, the other columns come
// from a pool of distinct rows held in memory.
class TBenchReader : public TDataReader {
 public:
  explicit TBenchReader(int64_t rows) : rows_(rows) {
    const char* cities[] = {"Amsterdam", "Berlin", "Coimbra", "Dublin", "Espoo", "Florence", "Ghent"};
    pool_.resize(kPoolRows);
    for (int r = 0; r < kPoolRows; ++r) {
      auto& row = pool_[r];
      char buf[96];
      row[1] = std::to_string(r % 977);
      std::snprintf(buf, sizeof buf, "C%07d", r * 7919 % 10000000);
      row[2] = buf;
      std::snprintf(buf, sizeof buf, "Customer number %d", r);
      row[3] = buf;
      row[4] = cities[r % 7];
      std::snprintf(buf, sizeof buf, "%d.%02d", r * 31 % 100000, r % 100);
      row[5] = buf;
      std::snprintf(buf, sizeof buf, "0.%06d", r * 104729 % 1000000);
      row[6] = buf;
      std::snprintf(buf, sizeof buf, "2024-%02d-%02d %02d:%02d:%02d", r % 12 + 1, r % 28 + 1, r % 24, r % 60,
                    r * 7 % 60);
      row[7] = buf;
      row[8] = r % 2 ? "1" : "0";
      std::snprintf(buf, sizeof buf, "Delivered by courier, order %d of the week", r % 500);
      row[9] = buf;
    }
  }
  std::string ClassName() const override { return "TBenchReader"; }
  void Open() override { Move(1); }
  void Close() override {}
  void GotoIndex(int64_t i) override { Move(i); }
  bool HasNext() override { return row_index_ <= rows_; }
  void Next() override { Move(row_index_ + 1); }
  std::string ColumnName(int i) override { return kNames[i]; }
  const std::string& Value(int i) override { return i == 0 ? id_ : pool_[(row_index_ - 1) % kPoolRows][i]; }
  int64_t RowCount() override { return rows_; }
  int ColumnCount() override { return kColumns; }
  std::string SourceDescription() const override { return "From Memory"; }
  std::string BadFileName() const override { return ""; }

 private:
  void Move(int64_t row) {
    row_index_ = row;
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, row);
    id_.assign(buf, end);
  }
  int64_t rows_;
  std::vector<std::array<std::string, kColumns>> pool_;
  std::string id_;
};

void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

// One value in a form both sides agree on: a number as the double it is, a
// date text as "YYYY-MM-DD HH:MM:SS.fffffffff", any other text as itself.
std::string Canonical(const std::string& text) {
  if (!text.empty()) {
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str() + text.size()) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", d);
      return buf;
    }
  }
  int y, mo, da, h, mi, se, used = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%*1[ T]%2d:%2d:%2d%n", &y, &mo, &da, &h, &mi, &se, &used) == 6) {
    std::string fraction = text.size() > size_t(used) && text[used] == '.' ? text.substr(used + 1) : "";
    if (fraction.find_first_not_of("0123456789") == std::string::npos) {
      fraction.resize(9, '0');
      char buf[64];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%s", y, mo, da, h, mi, se, fraction.c_str());
      return buf;
    }
  }
  return text;
}

// FNV-1a over the canonical values, with separators between values and rows.
struct TChecksum {
  uint64_t hash = 1469598103934665603ull;
  int64_t rows = 0;
  void Add(const std::string& bytes) {
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  }
  void Value(const std::string* text) {
    Add(text ? Canonical(*text) : std::string("\\N"));
    Add("\x1f");
  }
  void EndRow() {
    Add("\x1e");
    ++rows;
  }
  bool operator==(const TChecksum& o) const { return hash == o.hash && rows == o.rows; }
};

// What the table T of the file holds, in row order.
TChecksum FileChecksum(const std::string& path) {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open for the check");
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v2(db, "select * from T order by rowid", -1, &stmt, nullptr), db, "prepare the check");
  TChecksum sum;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
        sum.Value(nullptr);
      } else {
        const std::string text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                               size_t(sqlite3_column_bytes(stmt, i)));
        sum.Value(&text);
      }
    }
    sum.EndRow();
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return sum;
}

// Changes one value of the file, as a faulty writer would.
void BreakFile(const std::string& path, int64_t rows) {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open to break");
  const std::string sql = "update T set NOTE = 'not what was read' where rowid = " + std::to_string(rows / 2 + 1);
  Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "break");
  sqlite3_close(db);
}

std::string CreateTableSql() {
  std::string sql = "create table T (";
  for (int i = 0; i < kColumns; ++i) sql += std::string(i ? ", " : "") + kNames[i] + " " + kDeclared[i];
  return sql + ")";
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One prepared INSERT, values converted the plain way; one transaction, or a
// commit every commitEvery rows.
double PlainLoop(const std::string& path, int64_t rows, bool syncOff, int64_t commitEvery = 0) {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db, "open");
  if (syncOff) Check(sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr), db, "pragma");
  Check(sqlite3_exec(db, CreateTableSql().c_str(), nullptr, nullptr, nullptr), db, "create");
  TBenchReader reader(rows);
  auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v2(db, "insert into T values (?,?,?,?,?,?,?,?,?,?)", -1, &stmt, nullptr), db, "prepare");
  Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  for (reader.Open(); reader.HasNext(); reader.Next()) {
    for (int i = 0; i < kColumns; ++i) {
      const std::string& v = reader.Value(i);
      switch (kBinds[i]) {
        case Bind::Int: sqlite3_bind_int64(stmt, i + 1, std::strtoll(v.c_str(), nullptr, 10)); break;
        case Bind::Real: sqlite3_bind_double(stmt, i + 1, std::strtod(v.c_str(), nullptr)); break;
        case Bind::Text: sqlite3_bind_text(stmt, i + 1, v.data(), static_cast<int>(v.size()), SQLITE_STATIC); break;
      }
    }
    Check(sqlite3_step(stmt), db, "step");
    sqlite3_reset(stmt);
    if (commitEvery > 0 && reader.RowIndex() % commitEvery == 0) {
      Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
      Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    }
  }
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_finalize(stmt);
  double s = Seconds(start);
  sqlite3_close(db);
  return s;
}

// The row loop of a conversion: every column's text from the reader to the
// writer, then Write.
double WriterLoop(const std::string& path, int64_t rows, bool syncOff, double commitSeconds) {
  TConnection connection("SQLite");
  connection.SetDatabase(path);
  connection.SetProviderOption("ForceCreateDatabase", "True");
  connection.Connect();
  if (syncOff) connection.ExecSql("PRAGMA synchronous=OFF");
  connection.ExecSql(CreateTableSql());
  TTableStruct structure;
  structure.SetDBType("Sqlite");
  structure.TableName = "T";
  structure.LoadType = "Append";
  for (int i = 0; i < kColumns; ++i) {
    structure.SelectedFields.Add(kNames[i]);
    structure.FieldDataTypes.Set(kNames[i], kTypes[i]);
  }
  auto writer = CastTo<TUniDBWriter>(TRttiUtil::CreateObject(QualifiedClassName("SqliteWriter")), "TUniDBWriter");
  writer->SetConnection(&connection);
  writer->SetTableStruct(&structure);
  writer->SetCommitSeconds(commitSeconds);
  TBenchReader reader(rows);
  auto start = std::chrono::steady_clock::now();
  writer->BeforeWork();
  reader.Open();
  while (reader.HasNext()) {
    writer->BeginRow();
    for (int i = 0; i < kColumns; ++i) {
      if (reader.IsNull(i)) writer->SetNull(i);
      else writer->SetValue(i, reader.FilteredValue(i));
    }
    writer->Write();
    reader.Next();
  }
  writer->AfterWork();
  double s = Seconds(start);
  if (writer->CommittedRowCount() != rows) {
    std::fprintf(stderr, "writer committed %lld of %lld rows\n", static_cast<long long>(writer->CommittedRowCount()),
                 static_cast<long long>(rows));
    std::exit(1);
  }
  return s;
}

// What the generator produces, row by row.
TChecksum GeneratedChecksum(int64_t rows) {
  TChecksum sum;
  TBenchReader reader(rows);
  for (reader.Open(); reader.HasNext(); reader.Next()) {
    for (int i = 0; i < kColumns; ++i) sum.Value(reader.IsNull(i) ? nullptr : &reader.Value(i));
    sum.EndRow();
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t rows = 1000000;
  bool syncOff = false;
  int rounds = 2;
  bool reverse = false, breakWriter = false;
  double commitSeconds = kDefaultCommitSeconds;
  auto readSeconds = [](const char* text) {
    char* end = nullptr;
    const double d = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(d >= 0)) {
      std::fprintf(stderr, "--commit-seconds takes a number of seconds, not '%s'\n", text);
      std::exit(2);
    }
    return d;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--sync-off") syncOff = true;
    else if (a.rfind("--commit-seconds=", 0) == 0) commitSeconds = readSeconds(a.c_str() + 17);
    else if (a == "--commit-seconds" && i + 1 < argc) commitSeconds = readSeconds(argv[++i]);
    else if (a == "--reverse") reverse = true;
    else if (a == "--break") breakWriter = true;
    else if (a.rfind("--rounds=", 0) == 0) rounds = std::atoi(a.c_str() + 9);
    else rows = std::atoll(a.c_str());
  }
  TRttiUtil::RegisterClass<TSqliteDBHelper>(QualifiedClassName("SqliteDBHelper"));
  RegisterSqliteConvertClasses();

  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bench_writer_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const TChecksum expected = GeneratedChecksum(rows);
  bool plainOk = true, commitsOk = true, writerOk = true;
  double plain = 1e300, plainCommits = 1e300, writer = 1e300;
  for (int r = 0; r < rounds; ++r) {
    for (const char* f : {"plain.db", "commits.db", "writer.db"}) std::filesystem::remove(dir / f);
    double p = 0, c = 0, w = 0;
    auto runPlain = [&] { p = PlainLoop((dir / "plain.db").string(), rows, syncOff); };
    auto runCommits = [&] { c = PlainLoop((dir / "commits.db").string(), rows, syncOff, 1000); };
    auto runWriter = [&] { w = WriterLoop((dir / "writer.db").string(), rows, syncOff, commitSeconds); };
    if (reverse) {
      runWriter();
      runCommits();
      runPlain();
    } else {
      runPlain();
      runCommits();
      runWriter();
    }
    if (breakWriter) BreakFile((dir / "writer.db").string(), rows);
    plainOk = plainOk && FileChecksum((dir / "plain.db").string()) == expected;
    commitsOk = commitsOk && FileChecksum((dir / "commits.db").string()) == expected;
    writerOk = writerOk && FileChecksum((dir / "writer.db").string()) == expected;
    std::printf("round %d: plain loop %.3f s, plain loop committing every 1000 rows %.3f s, TSqliteWriter %.3f s\n",
                r + 1, p, c, w);
    plain = std::min(plain, p);
    plainCommits = std::min(plainCommits, c);
    writer = std::min(writer, w);
  }
  std::filesystem::remove_all(dir);
  std::printf("rows %lld x %d columns%s, writer with CommitSeconds=%g\n", static_cast<long long>(rows), kColumns,
              syncOff ? ", synchronous=OFF" : "", commitSeconds);
  std::printf("plain loop, one transaction        %8.3f s  %8.0f rows/s\n", plain, rows / plain);
  std::printf("plain loop, commit every 1000 rows %8.3f s  %8.0f rows/s\n", plainCommits, rows / plainCommits);
  std::printf("TSqliteWriter                      %8.3f s  %8.0f rows/s\n", writer, rows / writer);
  std::printf("ratio, writer / plain loop in one transaction: %.2f\n", plain / writer);
  std::printf("ratio, writer / plain loop committing every 1000 rows: %.2f\n", plainCommits / writer);
  const std::pair<bool, const char*> checks[] = {
      {plainOk, "plain loop"}, {commitsOk, "plain loop with commits"}, {writerOk, "TSqliteWriter"}};
  for (const auto& [ok, name] : checks) {
    if (!ok) std::printf("data differs: the file of the %s does not hold the generated rows\n", name);
  }
  // One machine-readable line last, for bench/run.
  std::printf("RESULT {\"rows\":%lld,\"plainRowsPerSec\":%.1f,\"plainCommitsRowsPerSec\":%.1f,"
              "\"writerRowsPerSec\":%.1f,\"commitSeconds\":%g,\"plainDataOk\":%s,\"plainCommitsDataOk\":%s,"
              "\"writerDataOk\":%s}\n",
              static_cast<long long>(rows), rows / plain, rows / plainCommits, rows / writer, commitSeconds,
              plainOk ? "true" : "false", commitsOk ? "true" : "false", writerOk ? "true" : "false");
  // And the ratio alone, as the very last line.
  std::printf("ratio=%.3f\n", plain / writer);
  return plainOk && commitsOk && writerOk ? 0 : 3;
}
