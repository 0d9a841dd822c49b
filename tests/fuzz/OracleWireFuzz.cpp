// The Oracle thin client fed arbitrary server answers after a valid logon.
// A loopback peer (OracleWirePeer.h) logs the client on properly; the input
// is then everything the server says next: the answers to an execute and to
// the fetches, LOB reads, redefinitions, breaks and logoff that follow. The
// client runs a statement and reads every value of every row in every form.
//
// Input: the first byte chooses what the client runs (bits 0-1) and whether
// the rest goes out as it is, packet headers included (bit 2), or as TTC
// payloads, each wrapped in a DATA packet; payloads are separated by
// kDelimiter. Errors of our own family are fine answers; crashes, hangs,
// sanitizer reports and runaway allocations are faults.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "app/Errors.h"
#include "db/access/oracle/OracleCursor.h"
#include "db/access/oracle/OracleSession.h"
#include "OracleWirePeer.h"

using namespace corvane;

namespace {

constexpr std::string_view kDelimiter = "\xFF\xFE\xFD\xFC";

std::string Stream(std::string_view rest, bool raw) {
  if (raw) return std::string(rest);
  std::string out;
  size_t at = 0;
  while (true) {
    const size_t next = rest.find(kDelimiter, at);
    out += fuzz::DataPacket(std::string(rest.substr(at, next == std::string_view::npos ? next : next - at)));
    if (next == std::string_view::npos) break;
    at = next + kDelimiter.size();
  }
  return out;
}

// Every accessor on its own: one refusing a column (dates of a number
// column) must not keep the others from running.
template <typename F>
void Try(F f) {
  try {
    f();
  } catch (const ECorvaneError& e) {
    if (std::getenv("CORVANE_FUZZ_VERBOSE")) std::fprintf(stderr, "value: %s\n", e.what());
  }
}

void ReadRows(TOracleCursor& c) {
  for (int row = 0; row < 1000 && c.Next(); ++row) {
    for (size_t i = 0; i < c.Columns().size(); ++i) {
      (void)c.Columns()[i].TypeName();
      Try([&] { (void)c.IsNull(i); });
      Try([&] { (void)c.RawValue(i); });
      Try([&] {
        TDateTimeValue dt;
        std::string_view region;
        (void)c.ReadDateTime(i, &dt, &region);
      });
      Try([&] {
        std::string locator;
        TOracleLobKind kind;
        uint64_t length = 0;
        (void)c.LobLocator(i, &locator, &kind, &length);
      });
      Try([&] { (void)c.Text(i); });
    }
  }
}

void RunClient(int port, uint8_t mode) {
  TOracleSession session;
  TOracleLogon logon;
  logon.Target = "127.0.0.1:" + std::to_string(port) + "/SVC";
  logon.User = "scott";
  logon.Password = fuzz::kPassword;
  logon.TimeZone = "+00:00";
  logon.Names = {};
  logon.Identity = {"corvane", "fuzz", "fuzz"};
  // The peer ends the stream, so nothing waits for long; this is a backstop.
  logon.Net.ConnectTimeoutMs = logon.Net.ReadTimeoutMs = 5000;
  session.Connect(logon);
  try {
    switch (mode & 3) {
      case 0: {  // a query, LOBs inline
        TOracleCursor c(session);
        c.Prepare("SELECT ID, C FROM T");
        c.Execute();
        ReadRows(c);
        break;
      }
      case 1: {  // a query with LOB locators and small fetches
        TOracleCursor c(session);
        c.SetLobsInline(false);
        c.SetFetchSize(2);
        c.SetPrefetchRows(1);
        c.Prepare("SELECT * FROM T");
        c.Execute();
        ReadRows(c);
        break;
      }
      case 2: {  // DML with two rows of binds, then commit
        TOracleCursor c(session);
        c.Prepare("UPDATE T SET A = :1, B = :2 WHERE ID = :3");
        c.BindText(0, "x");
        c.BindNumber(1, "1.5");
        c.BindInt64(2, 7);
        c.AddBindRow();
        c.BindNull(0);
        c.BindRaw(1, "\x01\x02");
        c.BindDouble(2, 2.5);
        c.Execute();
        (void)c.RowCount();
        session.Commit();
        break;
      }
      default:  // the session's own calls
        session.Ping();
        session.Commit();
        session.Rollback();
        break;
    }
  } catch (const ECorvaneError& e) {
    if (std::getenv("CORVANE_FUZZ_VERBOSE")) std::fprintf(stderr, "answer: %s\n", e.what());
  }
  session.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static fuzz::TWirePeer peer;
  const uint8_t mode = data[0];
  const std::string stream = Stream(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), mode & 4);
  std::thread server([&] { peer.Serve(stream); });
  try {
    RunClient(peer.Port(), mode);
  } catch (const ECorvaneError&) {
    // The logon itself must not fail: that would be the peer's fault.
    server.join();
    throw;
  }
  server.join();
  return 0;
}
