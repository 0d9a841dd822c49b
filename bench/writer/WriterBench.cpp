// Writer throughput: rows of 10 columns from an in-memory reader through
// TSqliteWriter (text values, typed at bind time, a commit every 1000 rows),
// against a plain loop of one prepared INSERT in one transaction binding the
// same values through libsqlite3 directly. A second plain loop commits every
// 1000 rows like the writer, which separates the cost of the commits from the
// writer's own. Each loop writes a new database file in the same run; the
// best of the rounds counts.
//
//   bench_writer [rows] [--sync-off] [--rounds=N]
//
// The last line is "RESULT {...}" with the three rates in rows per second.
//
// --sync-off sets PRAGMA synchronous=OFF on every connection, which takes
// the disk's flush time out of the commits.
#include <sqlite3.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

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
double WriterLoop(const std::string& path, int64_t rows, bool syncOff) {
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

}  // namespace

int main(int argc, char** argv) {
  int64_t rows = 1000000;
  bool syncOff = false;
  int rounds = 2;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--sync-off") syncOff = true;
    else if (a.rfind("--rounds=", 0) == 0) rounds = std::atoi(a.c_str() + 9);
    else rows = std::atoll(a.c_str());
  }
  TRttiUtil::RegisterClass<TSqliteDBHelper>(QualifiedClassName("SqliteDBHelper"));
  RegisterSqliteConvertClasses();

  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bench_writer_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  double plain = 1e300, plainCommits = 1e300, writer = 1e300;
  for (int r = 0; r < rounds; ++r) {
    for (const char* f : {"plain.db", "commits.db", "writer.db"}) std::filesystem::remove(dir / f);
    double p = PlainLoop((dir / "plain.db").string(), rows, syncOff);
    double c = PlainLoop((dir / "commits.db").string(), rows, syncOff, 1000);
    double w = WriterLoop((dir / "writer.db").string(), rows, syncOff);
    std::printf("round %d: plain loop %.3f s, plain loop committing every 1000 rows %.3f s, TSqliteWriter %.3f s\n",
                r + 1, p, c, w);
    plain = std::min(plain, p);
    plainCommits = std::min(plainCommits, c);
    writer = std::min(writer, w);
  }
  std::filesystem::remove_all(dir);
  std::printf("rows %lld x %d columns%s\n", static_cast<long long>(rows), kColumns,
              syncOff ? ", synchronous=OFF" : "");
  std::printf("plain loop, one transaction        %8.3f s  %8.0f rows/s\n", plain, rows / plain);
  std::printf("plain loop, commit every 1000 rows %8.3f s  %8.0f rows/s\n", plainCommits, rows / plainCommits);
  std::printf("TSqliteWriter                      %8.3f s  %8.0f rows/s\n", writer, rows / writer);
  std::printf("ratio, writer / plain loop in one transaction: %.2f\n", plain / writer);
  std::printf("ratio, writer / plain loop with the same commits: %.2f\n", plainCommits / writer);
  // One machine-readable line last, for bench/run.
  std::printf("RESULT {\"rows\":%lld,\"plainRowsPerSec\":%.1f,\"plainCommitsRowsPerSec\":%.1f,"
              "\"writerRowsPerSec\":%.1f}\n",
              static_cast<long long>(rows), rows / plain, rows / plainCommits, rows / writer);
  // And the ratio alone, as the very last line.
  std::printf("ratio=%.3f\n", plain / writer);
  return 0;
}
