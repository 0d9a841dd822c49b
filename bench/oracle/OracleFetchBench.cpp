// Fetch benchmark of the Oracle client: every row of SCOTT.BIG (ten mixed
// columns) read through the access layer from the Oracle test server, each
// value turned into its text as the readers do, with the CPU time of this
// process compared to node-oracledb's for the same rows (node turns each value
// into a string too). The server's own time is not counted.
// Run: build/bench/bench_oracle_fetch [rows=1000000] [arraySize=100]
//      build/bench/bench_oracle_fetch --server HOST:PORT:SERVICE [arraySize=100]
// The second form fetches from a server that is already running and does
// nothing else, so that a caller can measure this process alone (bench/run);
// its last line is "RESULT {"rows":N,"textBytes":B}".
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "testing/OracleTestServer.h"
#include "testing/TestPaths.h"

using namespace corvane;

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

double JsonNumber(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\":");
  return at == std::string::npos ? -1 : std::atof(json.c_str() + at + key.size() + 3);
}

// Every row of SCOTT.BIG, every value as its text; returns the row count.
long FetchAll(TQuery& query, size_t& bytes) {
  long count = 0;
  for (query.Open(); !query.Eof(); query.Next()) {
    ++count;
    for (int i = 0; i < query.FieldCount(); ++i) bytes += query.Text(i).size();
  }
  return count;
}

int FetchFrom(const std::string& server, int arraySize) {
  TConnection connection("Oracle");
  connection.SetServer(server);
  connection.SetUserName("scott");
  connection.SetPassword("tiger");
  connection.Connect();
  TQuery query(connection);
  query.SetSql("SELECT * FROM SCOTT.BIG");
  query.SetFetchSize(arraySize);
  size_t bytes = 0;
  const long count = FetchAll(query, bytes);
  std::printf("RESULT {\"rows\":%ld,\"textBytes\":%zu}\n", count, bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--server") return FetchFrom(argv[2], argc > 3 ? std::atoi(argv[3]) : 100);
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int arraySize = argc > 2 ? std::atoi(argv[2]) : 100;
  std::printf("starting the test server with %ld rows...\n", rows);
  testing::OracleTestServer server({"--rows", std::to_string(rows)});

  TConnection connection("Oracle");
  connection.SetServer(server.HostPortName());
  connection.SetUserName("scott");
  connection.SetPassword("tiger");
  connection.Connect();
  TQuery query(connection);
  query.SetSql("SELECT * FROM SCOTT.BIG");
  query.SetFetchSize(arraySize);

  const double cpu0 = CpuSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  size_t bytes = 0;
  const long count = FetchAll(query, bytes);
  const double cpu = CpuSeconds() - cpu0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  std::printf("corvane        %ld rows  cpu %.3f s  wall %.3f s  %.0f rows/s of cpu  (%zu text bytes)\n", count,
              cpu, wall, count / cpu, bytes);

  const std::string node = Run("node " + testing::SourceDir() + "/bench/oracle/node_fetch.js " +
                               std::to_string(server.Port()) + " " + std::to_string(arraySize));
  const double nodeCpu = JsonNumber(node, "cpuMs") / 1000, nodeWall = JsonNumber(node, "wallMs") / 1000;
  if (nodeCpu > 0) {
    std::printf("node-oracledb  %ld rows  cpu %.3f s  wall %.3f s\n", long(JsonNumber(node, "rows")), nodeCpu,
                nodeWall);
    std::printf("cpu ratio corvane / node-oracledb: %.3f\n", cpu / nodeCpu);
  } else {
    std::printf("node-oracledb run failed: %s\n", node.c_str());
  }
  return 0;
}
