// ctest-label: ssh
// The SSH tunnel against a real OpenSSH server on 127.0.0.1: bytes forwarded
// both ways for several clients, the local port search, host-key checks,
// authentication failures with their texts, and the tunnel of a database
// logon (opened by LogonByFile, closed by Logoff).
#include "db/SSHConnection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "app/Errors.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "db/DBLogon.h"
#include "db/DBLogonOption.h"
#include "db/OracleDBLogonOption.h"
#include "db/access/Connection.h"
#include "db/access/Provider.h"
#include "db/access/Query.h"
#include "schema/DBClassInit.h"
#include "testing/ErrorOf.h"
#include "testing/OracleTestServer.h"
#include "testing/SshServer.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::LocalAccount;
using testing::MakeSshKeyPair;
using testing::OracleTestServer;
using testing::ReadFileBytes;
using testing::SshKeyPair;
using testing::SshServer;
using testing::TempDir;
using testing::WriteFileBytes;

using testing::ErrorOf;

// --- Sockets -------------------------------------------------------------------

// A socket listening on 127.0.0.1:port (0: any free port), or -1.
int Listen(int port) {
  // The socket is close-on-exec, so no process started later inherits it. A failed socket() gives
  // -1, which then fails bind and also ends in -1. FreePortBlock reads -1 as "port taken".
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which PortOf reads back. The cast wraps values
  // outside 0..65535, so callers must pass a real port number.
  addr.sin_port = htons(uint16_t(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads back the port a socket is bound to, needed after Listen(0). The getsockname result is not
// checked; on failure addr stays zeroed and 0 is returned.
int PortOf(int fd) {
  sockaddr_in addr{};
  socklen_t length = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  return ntohs(addr.sin_port);
}

// A connection to 127.0.0.1:port, or -1 when refused.
int Connect(int port) {
  // Tests use the -1 result to prove a tunnel no longer listens, for example after Close or after
  // the server went away.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(uint16_t(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// send may accept only part of the buffer, so this loops until every byte is written. MSG_NOSIGNAL
// turns a write to a closed peer into an error, so SIGPIPE cannot kill the test process. Returns
// false on 0 or an error.
bool SendAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Up to `count` bytes, waiting at most ten seconds in all; less at EOF.
std::string Receive(int fd, size_t count) {
  std::string data;
  // A single deadline covers the whole call, not each recv. The remaining milliseconds are
  // recomputed on every pass, so a slow trickle still ends within ten seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char buffer[65536];
  while (data.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // A timeout, a poll error or a deadline already past ends the loop with what arrived so far. A
    // result shorter than count therefore means timeout or EOF.
    if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) break;
    // Asks for no more than the missing bytes, so data meant for a later Receive call stays in the
    // socket. Example: count 5 asks recv for at most 5 bytes, not 65536.
    ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - data.size()), 0);
    if (n <= 0) break;
    data.append(buffer, size_t(n));
  }
  return data;
}

// True when the peer ended the connection (EOF or reset) within ten seconds.
bool SeesEnd(int fd) {
  // If data arrives instead of an end, recv returns 1 and the result is false. One byte is
  // consumed either way.
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 10000) <= 0) return false;
  char c;
  return ::recv(fd, &c, 1, 0) <= 0;
}

// The fixed seed gives the same bytes on every run. Their randomness only matters for filling the
// forwarding windows with data that does not compress into a pattern.
std::string RandomBytes(size_t n) {
  std::mt19937 gen(12345);
  std::string s(n, '\0');
  for (auto& c : s) c = char(gen());
  return s;
}

// `count` consecutive ports of 127.0.0.1 that nothing listens on, somewhere
// above 20000 (not where the product's own 4217 lies).
int FreePortBlock(int count) {
  // Mixing the pid with random_device makes test processes running side by side start their
  // searches at different bases.
  std::mt19937 gen(unsigned(::getpid()) ^ unsigned(std::random_device{}()));
  for (int attempt = 0; attempt < 200; ++attempt) {
    // Bases run from 20000 to 49999. With count 21 the highest port probed is 49999 + 20 = 50019.
    const int base = 20000 + int(gen() % 30000);
    bool free = true;
    // Each port is probed by binding it and closing it again. The loop stops at the first taken
    // port, and the whole base is then dropped.
    for (int p = base; p < base + count && free; ++p) {
      int fd = Listen(p);
      free = fd >= 0;
      if (fd >= 0) ::close(fd);
    }
    if (free) return base;
  }
  // Reached only after 200 bases each had a taken port.
  throw std::runtime_error("no block of free ports");
}

// Every connection gets back what it sends; the database end of a tunnel.
class EchoServer {
 public:
  // listener_ is declared first, so it is initialised before port_ is read from it. The thread
  // starts in the body, after mutex_ and the vectors are built, so Serve never sees unconstructed
  // members.
  EchoServer() : listener_(Listen(0)) {
    port_ = PortOf(listener_);
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters. Shutting down the listener makes accept4 fail, so Serve returns and can be
  // joined. Only after that is clients_ final, and shutting down each client then wakes its
  // worker's recv so the join below cannot hang.
  ~EchoServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    {
      std::lock_guard lock(mutex_);
      // shutdown rather than close: each worker still owns its descriptor and closes it itself.
      for (int fd : clients_) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : workers_) t.join();
    ::close(listener_);
  }
  int Port() const { return port_; }

 private:
  void Serve() {
    while (!stop_) {
      // A failed accept, including the one caused by the destructor's shutdown, ends the acceptor.
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      // The lock keeps the vectors consistent with the destructor, which walks clients_ under the
      // same mutex.
      std::lock_guard lock(mutex_);
      clients_.push_back(fd);
      // One thread per client echoes until the peer sends EOF, an error occurs or a send fails.
      // Then it closes the descriptor, which passes the end back through the tunnel.
      workers_.emplace_back([fd] {
        char buffer[65536];
        for (;;) {
          ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
          if (n <= 0 || !SendAll(fd, std::string(buffer, size_t(n)))) break;
        }
        ::close(fd);
      });
    }
  }

  int listener_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<int> clients_;
  std::vector<std::thread> workers_;
};

// --- Test doubles ----------------------------------------------------------------

// The tunnel with the run's kind decided by the test.
class TestConnection : public TSSHConnection {
 public:
  // Defaults to an unattended run, where an unknown host key must be refused without asking.
  bool interactive = false;

 protected:
  // The host-key checks in Open consult this to decide between asking and refusing.
  bool CanAskUser() const override { return interactive; }
};

// Records the text of every Confirm call and answers each with `answer`. Input always declines and
// messages are dropped.
class ScriptedPrompter : public IPrompter {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&) override {}
  // The default-answer argument is ignored; the scripted answer always wins.
  TPromptAnswer Confirm(const std::string& text, bool) override {
    questions.push_back(text);
    return answer;
  }
  bool Input(const std::string&, const std::string&, std::string&) override { return false; }
  TPromptAnswer answer = TPromptAnswer::Yes;
  std::vector<std::string> questions;
};

// Error lines of the "Global" logger while it lives.
class ErrorLog {
 public:
  // Registered with the global logger for this object's lifetime. The destructor removes it, so
  // the logger never keeps a pointer to a destroyed appender.
  ErrorLog() : appender_(0, llError) { TLog::Global().AddAppender(&appender_); }
  ~ErrorLog() { TLog::Global().RemoveAppender(&appender_); }
  std::string Text() const { return appender_.GetText(); }

 private:
  TMemoryLogAppender appender_;
};

// --- Fixture -----------------------------------------------------------------------

class SSHConnectionTest : public ::testing::Test {
 protected:
  // XDG_DATA_HOME is set before any TSSHConnection is built, since the constructor derives its
  // known_hosts path from the product data folder.
  void SetUp() override {
    // The product data folder (and its known_hosts) inside the test's folder.
    const char* old = std::getenv("XDG_DATA_HOME");
    // Whether the variable existed is kept apart from its value, so TearDown can either restore it
    // or unset it again.
    if (old) oldDataHome_ = old;
    hadDataHome_ = old != nullptr;
    ::setenv("XDG_DATA_HOME", dir.path().string().c_str(), 1);
    server = std::make_unique<SshServer>();
    clientKey = MakeSshKeyPair(dir.File("id_ed25519"));
    // Key authentication works against this server with the fixture's key from the start.
    server->Authorize(clientKey);
    // This file is separate from the product data folder's known_hosts. Tunnels made by Tunnel()
    // point at it explicitly.
    knownHosts = dir.File("known_hosts");
  }
  void TearDown() override {
    if (hadDataHome_)
      ::setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }

  // The known_hosts name of the test server.
  std::string HostName() const { return "[127.0.0.1]:" + std::to_string(server->Port()); }
  // Target is the host:port used in error texts, while HostName is the bracketed known_hosts form
  // used for non-default ports.
  std::string Target() const { return "127.0.0.1:" + std::to_string(server->Port()); }

  // Creates the parent folder when missing and appends, so several keys can be listed for the same
  // name.
  void Trust(const std::string& file, const std::string& publicLine) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::app) << HostName() << " " << publicLine << "\n";
  }

  // A tunnel to the test server that logs on with the authorised key; the
  // server's host key is trusted unless told otherwise.
  std::unique_ptr<TestConnection> Tunnel(int destPort, bool trusted = true) {
    // The header forbids copying, so the tunnel is handed out through a unique_ptr.
    auto t = std::make_unique<TestConnection>();
    t->Host = "127.0.0.1";
    t->HostPort = server->Port();
    t->UserName = SshServer::CurrentUser();
    t->KeyFile = clientKey.privateFile;
    t->KnownHostsFile = knownHosts;
    t->DestPort = destPort;
    // A single port known free at the time; Open may still move on to later ports if it is taken
    // by then.
    t->LocalPort = FreePortBlock(1);
    // The key is written only when the file is missing, so a second Tunnel() in one test adds no
    // duplicate line.
    if (trusted && !std::filesystem::exists(knownHosts))
      Trust(knownHosts, server->HostKey().publicLine);
    return t;
  }

  TempDir dir;
  std::unique_ptr<SshServer> server;
  SshKeyPair clientKey;
  std::string knownHosts;

 private:
  std::string oldDataHome_;
  bool hadDataHome_ = false;
};

// --- Forwarding --------------------------------------------------------------------

TEST_F(SSHConnectionTest, ForwardsBothWaysForSeveralClientsUntilClosed) {
  EchoServer echo;
  auto tunnel = Tunnel(echo.Port());
  ASSERT_FALSE(tunnel->IsActive());
  tunnel->Open();
  ASSERT_TRUE(tunnel->IsActive()) << server->Log();

  // A large transfer (more than the channel windows) beside a small one.
  const std::string big = RandomBytes(3 << 20);
  int a = Connect(tunnel->LocalPort);
  int b = Connect(tunnel->LocalPort);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  // Sending on its own thread is needed. Once socket buffers and channel windows fill, SendAll
  // would block, because nobody reads the echoed data until Receive below runs.
  std::thread sender([&] { SendAll(a, big); });
  ASSERT_TRUE(SendAll(b, "hello"));
  // The small exchange completes while the large one is still in flight, so one busy channel does
  // not hold up another.
  EXPECT_EQ(Receive(b, 5), "hello");
  std::string back = Receive(a, big.size());
  sender.join();
  EXPECT_EQ(back.size(), big.size());
  // A plain comparison instead of EXPECT_EQ keeps a failure from printing 3 MiB.
  EXPECT_TRUE(back == big);

  // A client's end of sending ends its forwarded connection; the other
  // goes on.
  ::shutdown(a, SHUT_WR);
  // All echoed bytes were read above, so the next recv can only report the end that came back from
  // the echo server.
  EXPECT_TRUE(SeesEnd(a));
  ::close(a);
  ASSERT_TRUE(SendAll(b, "again"));
  EXPECT_EQ(Receive(b, 5), "again");

  // Closing cuts the remaining client off and stops listening.
  tunnel->Close();
  EXPECT_FALSE(tunnel->IsActive());
  EXPECT_TRUE(SeesEnd(b));
  ::close(b);
  // -1 here means the local listener is gone, not just the clients.
  EXPECT_EQ(Connect(tunnel->LocalPort), -1);
  tunnel->Close();  // again: nothing happens
}

TEST_F(SSHConnectionTest, ReopeningReplacesTheOpenTunnel) {
  EchoServer echo;
  auto tunnel = Tunnel(echo.Port());
  tunnel->Open();
  const int first = tunnel->LocalPort;
  // Open keeps the found port in LocalPort and starts the search there. The reopened tunnel gets
  // the same port only because Close released it first.
  tunnel->Open();  // closes the first tunnel, so its port is free again
  EXPECT_EQ(tunnel->LocalPort, first);
  int c = Connect(tunnel->LocalPort);
  ASSERT_GE(c, 0);
  ASSERT_TRUE(SendAll(c, "x"));
  EXPECT_EQ(Receive(c, 1), "x");
  ::close(c);
}

TEST_F(SSHConnectionTest, TheServerGoingAwayEndsTheTunnel) {
  EchoServer echo;
  auto tunnel = Tunnel(echo.Port());
  ErrorLog log;
  tunnel->Open();
  int c = Connect(tunnel->LocalPort);
  ASSERT_GE(c, 0);
  // Stops the SSH server while a forwarded client is connected.
  server->Stop();
  EXPECT_TRUE(SeesEnd(c));
  ::close(c);
  // Allows the pump up to 100 × 50 ms = 5 s to notice the lost session.
  for (int i = 0; i < 100 && tunnel->IsActive(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(tunnel->IsActive());
  EXPECT_EQ(Connect(tunnel->LocalPort), -1);
  // The log line names both ends: the local port and the destination, taken from the tunnel's
  // fields.
  EXPECT_NE(log.Text().find("[error]\tSSH tunnel 127.0.0.1:" + std::to_string(tunnel->LocalPort) +
                            " -> 127.0.0.1:" + std::to_string(echo.Port()) + " ended: "),
            std::string::npos)
      << log.Text();
}

TEST_F(SSHConnectionTest, AClientTheServerCannotForwardIsDroppedAlone) {
  // Nothing listens at the database end: the SSH part opens, but the server
  // cannot open a channel for the client, which is dropped with a log line.
  EchoServer echo;
  // A port found free with nothing listening on it, so the server's forwarding connect is refused.
  const int nowhere = FreePortBlock(1);
  auto tunnel = Tunnel(nowhere);
  ErrorLog log;
  tunnel->Open();
  int c = Connect(tunnel->LocalPort);
  ASSERT_GE(c, 0);
  EXPECT_TRUE(SeesEnd(c));
  ::close(c);
  // Only that client is dropped; the SSH session and its listener stay up.
  EXPECT_TRUE(tunnel->IsActive());
  EXPECT_NE(log.Text().find("the server opened no channel to 127.0.0.1:" + std::to_string(nowhere)),
            std::string::npos)
      << log.Text();
}

TEST_F(SSHConnectionTest, ClientsTakingTurnsDoNotWaitForEachOther) {
  // Request and answer, many times, on several connections at once: the way
  // database clients talk. Normally a few hundred milliseconds in all; an
  // answer left waiting in the tunnel until its idle wake-up costs a second.
  EchoServer echo;
  auto tunnel = Tunnel(echo.Port());
  tunnel->Open();
  constexpr int kClients = 3;
  constexpr int kTurns = 100;
  std::atomic<int> failures{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    // i is captured by value so each thread sends its own letter. Everything else is captured by
    // reference and outlives the joins.
    clients.emplace_back([&, i] {
      int fd = Connect(tunnel->LocalPort);
      // Each client sends a different letter, 'a', 'b' or 'c', so an answer delivered to the wrong
      // client shows up as a mismatch.
      const std::string request = std::string(100, char('a' + i));
      for (int turn = 0; turn < kTurns; ++turn) {
        // A failed Connect gives -1, and SendAll on it fails. That is counted as a failure rather
        // than crashing.
        if (!SendAll(fd, request) || Receive(fd, request.size()) != request) {
          ++failures;
          break;
        }
      }
      ::close(fd);
    });
  }
  for (auto& t : clients) t.join();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  EXPECT_EQ(failures.load(), 0);
  EXPECT_LT(took.count(), 5000) << "the turns took " << took.count() << " ms";
}

// CPU time of the whole process, in seconds.
double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // Seconds and microseconds are summed separately. A microsecond sum above 1e6 still gives the
  // right total after dividing: 0.7 s + 0.6 s gives 1.3.
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(SSHConnectionTest, AnIdleTunnelDoesNotBusyWait) {
  // A bare listener instead of EchoServer, so the test decides when the database side answers and
  // holds its connections open.
  int db = Listen(0);
  auto tunnel = Tunnel(PortOf(db));
  tunnel->Open();
  auto accept = [db] { return ::accept4(db, nullptr, nullptr, SOCK_CLOEXEC); };

  // One client waits for an answer.
  int waiting = Connect(tunnel->LocalPort);
  ASSERT_TRUE(SendAll(waiting, "question"));
  // Accepts the connection the SSH server makes to the database port for this client's channel.
  int waitingDb = accept();
  EXPECT_EQ(Receive(waitingDb, 8), "question");

  // Another finishes sending and then resets its connection, while the
  // database end still holds its side open.
  int gone = Connect(tunnel->LocalPort);
  ASSERT_TRUE(SendAll(gone, "bye"));
  ::shutdown(gone, SHUT_WR);
  int goneDb = accept();
  EXPECT_EQ(Receive(goneDb, 10), "bye");
  // Linger on with a zero timeout makes close send a reset instead of a normal end.
  linger reset{1, 0};
  ::setsockopt(gone, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(gone);
  // Gives the pump time to handle the reset before CPU time is measured.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  const double before = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // Over 2 s of sleep the whole process may use under 0.2 s of CPU. A pump spinning on the reset
  // channel or the waiting one would use close to the full 2 s.
  EXPECT_LT(ProcessCpuSeconds() - before, 0.2);

  // The waiting client still gets its answer.
  ASSERT_TRUE(SendAll(waitingDb, "answer"));
  EXPECT_EQ(Receive(waiting, 6), "answer");
  // The reset client's descriptor was already closed above.
  for (int fd : {waiting, waitingDb, goneDb, db}) ::close(fd);
}

// --- Local port ----------------------------------------------------------------------

TEST_F(SSHConnectionTest, LocalPortSearch) {
  EchoServer echo;
  struct Case {
    const char* name;
    int taken;  // consecutive ports from the first one already in use
  } cases[] = {
      {"first port free", 0},
      {"two taken, skipped", 2},
      {"nineteen taken, the last one tried", 19},
      {"all twenty taken", 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 21 ports: the 20 that Open tries, plus one more to prove the search stops at 20.
    const int base = FreePortBlock(21);
    std::vector<int> busy;
    // The taken ports stay bound until the end of this case.
    for (int i = 0; i < c.taken; ++i) busy.push_back(Listen(base + i));
    auto tunnel = Tunnel(echo.Port());
    tunnel->LocalPort = base;
    // Example: taken 2 opens on base + 2. Taken 19 opens on base + 19, the last of the 20 tried.
    if (c.taken < TSSHConnection::kPortTries) {
      tunnel->Open();
      EXPECT_EQ(tunnel->LocalPort, base + c.taken);
      int s = Connect(tunnel->LocalPort);
      EXPECT_TRUE(SendAll(s, "p"));
      EXPECT_EQ(Receive(s, 1), "p");
      ::close(s);
    } else {
      EXPECT_EQ(ErrorOf([&] { tunnel->Open(); }),
                "Can not use SSH tunneling: bing listen port error.");
      EXPECT_FALSE(tunnel->IsActive());
      // A failed Open leaves LocalPort at the start of the search.
      EXPECT_EQ(tunnel->LocalPort, base);
      // The 21st port was free but is not tried.
      int probe = Listen(base + 20);
      EXPECT_GE(probe, 0);
      ::close(probe);
    }
    for (int fd : busy) ::close(fd);
  }
}

TEST_F(SSHConnectionTest, FirstTunnelListensOn4217) {
  // What logons get once start-up installed the tunnel.
  InstallSSHConnection();
  // The factory is reset at once, so later tests get no SSH tunnel from it.
  std::unique_ptr<TSSHTunnel> made = CreateSSHTunnel();
  SetSSHTunnelFactory(nullptr);
  auto* plain = dynamic_cast<TSSHConnection*>(made.get());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->LocalPort, 4217);
  // The path comes from XDG_DATA_HOME, which SetUp points at the test folder.
  EXPECT_EQ(plain->KnownHostsFile, dir.File("Corvane/known_hosts"));
  int probe = Listen(4217);
  // The tunnel would otherwise move to 4218, which is not what this test checks.
  if (probe < 0) GTEST_SKIP() << "port 4217 is in use on this machine";
  ::close(probe);
  EchoServer echo;
  auto tunnel = Tunnel(echo.Port());
  tunnel->LocalPort = 4217;
  tunnel->Open();
  EXPECT_EQ(tunnel->LocalPort, 4217);
}

TEST_F(SSHConnectionTest, NoDatabasePortIsRefusedBeforeConnecting) {
  // DestPort 0 is refused with its own message, before any connection to the server.
  auto tunnel = Tunnel(0);
  EXPECT_EQ(ErrorOf([&] { tunnel->Open(); }), "The SSH tunnel has no database port to forward to.");
}

// --- Host keys -----------------------------------------------------------------------

TEST_F(SSHConnectionTest, HostKeyChecks) {
  EchoServer echo;
  // Same key type but different key material gives the "changed key" case.
  const SshKeyPair otherEd25519 = MakeSshKeyPair(dir.File("other_ed25519"));
  // An ECDSA entry under the server's name gives a stored key of another type. The expected text
  // treats that as a changed key too.
  const SshKeyPair otherEcdsa = MakeSshKeyPair(dir.File("other_ecdsa"), "ecdsa");
  const std::string fp = server->HostKey().fingerprint;
  const std::string changed =
      "The host key of SSH server " + Target() + " has changed (it now sends " + fp +
      "). The connection is refused. If the server's key was replaced on purpose, "
      "remove its old key from " +
      knownHosts + ".";
  struct Case {
    const char* name;
    std::string storedKey;  // public line in known_hosts, "" for none
    bool interactive;
    TPromptAnswer answer;
    std::string error;  // "" when it opens
    bool asked;
    bool logged;  // the refusal is on the error log
  } cases[] = {
      {"known key, unattended", server->HostKey().publicLine, false, TPromptAnswer::No, "", false,
       false},
      {"first contact, confirmed", "", true, TPromptAnswer::Yes, "", true, false},
      {"first contact, declined", "", true, TPromptAnswer::No,
       "The host key of SSH server " + Target() + " was not accepted.", true, false},
      {"first contact, unattended", "", false, TPromptAnswer::Yes,
       "The host key of SSH server " + Target() + " (" + fp +
           ") is not known, and an unattended run does not accept new keys. "
           "Connect once from the logon dialog to confirm it.",
       false, true},
      {"changed key", otherEd25519.publicLine, true, TPromptAnswer::Yes, changed, false, true},
      {"key of another type stored", otherEcdsa.publicLine, true, TPromptAnswer::Yes, changed,
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty known_hosts, plus at most its one stored key.
    std::filesystem::remove(knownHosts);
    if (!c.storedKey.empty()) Trust(knownHosts, c.storedKey);
    ScriptedPrompter prompter;
    prompter.answer = c.answer;
    // Confirm calls made during Open are expected to reach this prompter, as the recorded question
    // count shows.
    TScopedPrompter use(&prompter);
    ErrorLog log;
    // trusted=false, so Tunnel() does not write the server's key. Only the case's stored key is in
    // the file.
    auto tunnel = Tunnel(echo.Port(), false);
    tunnel->interactive = c.interactive;
    // Snapshot used to prove that a refused key leaves the file byte for byte unchanged.
    const std::string before = ReadFileBytes(knownHosts);
    EXPECT_EQ(ErrorOf([&] { tunnel->Open(); }), c.error.empty() ? "(no error)" : c.error);
    EXPECT_EQ(tunnel->IsActive(), c.error.empty());
    // ASSERT rather than EXPECT, so questions[0] below is never read from an empty vector.
    ASSERT_EQ(prompter.questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      // The question uses CRLF line breaks and gives 256 bits for the ed25519 host key.
      EXPECT_EQ(prompter.questions[0],
                "The authenticity of server can not be verified.\r\n"
                "Fingerprint for the key received from server: " +
                    fp +
                    ".\r\n"
                    "Key length: 256 bits.\r\n"
                    "Are you sure you want to continue connecting?");
    }
    // Only unattended refusals and changed keys reach the error log. A key the user declined is
    // not logged.
    EXPECT_EQ(log.Text().find("[error]\t" + c.error) != std::string::npos, c.logged) << log.Text();
    // The accepted key is appended under the bracketed host name, and a second Open must not ask:
    // the count stays at 1.
    if (c.asked && c.answer == TPromptAnswer::Yes) {
      // Stored, so the next connection does not ask again.
      EXPECT_NE(ReadFileBytes(knownHosts).find(HostName() + " ssh-ed25519 "), std::string::npos);
      tunnel->Open();
      EXPECT_EQ(prompter.questions.size(), 1u);
    } else {
      // A refused key is never stored.
      EXPECT_EQ(ReadFileBytes(knownHosts), before);
    }
  }
}

TEST_F(SSHConnectionTest, TheQuestionGivesTheKeyLengthOfAnRsaHostKey) {
  // A separate server with an RSA host key.
  SshServer rsaServer(SshServer::Options{"rsa", true});
  ScriptedPrompter prompter;
  TScopedPrompter use(&prompter);
  EchoServer echo;
  auto tunnel = Tunnel(echo.Port(), false);
  // The same tunnel setup is pointed at the RSA server. The key is not trusted, so Open has to
  // ask.
  rsaServer.Authorize(clientKey);
  tunnel->HostPort = rsaServer.Port();
  tunnel->interactive = true;
  tunnel->Open();
  ASSERT_EQ(prompter.questions.size(), 1u);
  EXPECT_EQ(rsaServer.HostKey().bits, 3072);
  // The helper built with the true bit length gives exactly the asked text, so the question
  // reports the real length of the RSA key.
  EXPECT_EQ(TSSHConnection::HostKeyQuestion(rsaServer.HostKey().fingerprint, 3072),
            prompter.questions[0]);
}

// --- Authentication --------------------------------------------------------------------

TEST_F(SSHConnectionTest, KeyAuthentication) {
  EchoServer echo;
  const SshKeyPair stranger = MakeSshKeyPair(dir.File("stranger"));
  // The passphrase-protected key is also authorised, so only its decryption can fail.
  const SshKeyPair locked = MakeSshKeyPair(dir.File("locked"), "ed25519", "open sesame");
  server->Authorize(locked);
  const std::string notAKey = dir.File("not_a_key");
  WriteFileBytes(notAKey, "hello\n");
  const std::string missing = dir.File("missing_key");
  const std::string user = SshServer::CurrentUser();
  // One suffix for three cases: without a passphrase, with a wrong passphrase, or with a file that
  // is not a key, the messages cannot be told apart.
  const std::string unreadable = "\": it is not a private key, or the passphrase is wrong.";
  struct Case {
    const char* name;
    std::string keyFile;
    std::string password;  // the key's passphrase
    std::string error;     // "" when it opens
  } cases[] = {
      {"authorised key", clientKey.privateFile, "", ""},
      {"protected key with its passphrase", locked.privateFile, "open sesame", ""},
      {"key the server does not know", stranger.privateFile, "",
       "SSH authentication of user \"" + user + "\" at " + Target() +
           " failed: the server did not accept the key \"" + stranger.privateFile + "\"."},
      {"protected key without passphrase", locked.privateFile, "",
       "Cannot read the SSH key file \"" + locked.privateFile + unreadable},
      {"protected key, wrong passphrase", locked.privateFile, "open barley",
       "Cannot read the SSH key file \"" + locked.privateFile + unreadable},
      {"not a key file", notAKey, "", "Cannot read the SSH key file \"" + notAKey + unreadable},
      {"missing key file", missing, "",
       "Cannot read the SSH key file \"" + missing + "\": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tunnel = Tunnel(echo.Port());
    tunnel->KeyFile = c.keyFile;
    // When KeyFile is set, Password acts as the key's passphrase.
    tunnel->Password = c.password;
    EXPECT_EQ(ErrorOf([&] { tunnel->Open(); }), c.error.empty() ? "(no error)" : c.error);
    EXPECT_EQ(tunnel->IsActive(), c.error.empty());
  }
}

TEST_F(SSHConnectionTest, PasswordAuthentication) {
  std::string why;
  // Needs an account with a known password; without one the test is skipped with the reason.
  auto account = LocalAccount::Create(&why);
  if (!account) GTEST_SKIP() << "password logons not tested: " << why;
  EchoServer echo;
  const std::string wrong = "SSH authentication of user \"" + account->Name() + "\" at " +
                            Target() + " failed: wrong user name or password.";
  struct Case {
    const char* name;
    std::string user;
    std::string password;
    std::string error;
  } cases[] = {
      {"right password", account->Name(), account->Password(), ""},
      {"wrong password", account->Name(), account->Password() + "x", wrong},
      {"empty password", account->Name(), "", wrong},
      {"unknown user", account->Name() + "x", account->Password(),
       "SSH authentication of user \"" + account->Name() + "x\" at " + Target() +
           " failed: wrong user name or password."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tunnel = Tunnel(echo.Port());
    // An empty KeyFile selects password authentication.
    tunnel->KeyFile.clear();
    tunnel->UserName = c.user;
    tunnel->Password = c.password;
    EXPECT_EQ(ErrorOf([&] { tunnel->Open(); }), c.error.empty() ? "(no error)" : c.error);
    if (c.error.empty()) {
      int s = Connect(tunnel->LocalPort);
      EXPECT_TRUE(SendAll(s, "pw"));
      EXPECT_EQ(Receive(s, 2), "pw");
      ::close(s);
    }
  }
}

TEST_F(SSHConnectionTest, ConnectFailureNamesTheServer) {
  // Nothing listens on the port of a stopped server.
  const int port = server->Port();
  server->Stop();
  // DestPort 1 only needs to be nonzero, so the earlier check for a missing database port does not
  // fire.
  auto tunnel = Tunnel(1);
  std::string error = ErrorOf([&] { tunnel->Open(); });
  // rfind(…, 0) == 0 checks for a prefix only. The system's reason after the colon differs between
  // machines.
  EXPECT_EQ(
      error.rfind("Cannot connect to the SSH server 127.0.0.1:" + std::to_string(port) + ": ", 0),
      0u)
      << error;
  EXPECT_FALSE(tunnel->IsActive());
}

// --- The tunnel of a database logon ------------------------------------------------------

class SSHLogonTest : public SSHConnectionTest {
 protected:
  void SetUp() override {
    SSHConnectionTest::SetUp();
    // A fatal failure in the base SetUp leaves no server, so the rest is skipped.
    if (HasFatalFailure()) return;
    RegisterOracleDBClasses();
    RegisterSqliteDBClasses();
    RegisterBuiltinProviders();
    // Logons get the real tunnel; its host keys live in the product data
    // folder, where the test server's key is known. Its local port is moved
    // off 4217, which another test checks.
    SetSSHTunnelFactory([] {
      auto tunnel = std::make_unique<TSSHConnection>();
      // A fresh 20-port block for each tunnel the logon creates, kept away from 4217.
      tunnel->LocalPort = FreePortBlock(TSSHConnection::kPortTries);
      return tunnel;
    });
    // Logon tunnels use the default KnownHostsFile, so the key goes into the product data folder
    // under XDG_DATA_HOME.
    Trust(dir.File("Corvane/known_hosts"), server->HostKey().publicLine);
  }
  void TearDown() override {
    // Reset before the base TearDown, so no later test inherits this factory.
    SetSSHTunnelFactory(nullptr);
    SSHConnectionTest::TearDown();
  }

  std::string SessionFile(int dbPort, const std::string& keyFile,
                          const std::string& service = "ORCL") {
    // The int form forwards to the string form, which also allows an empty Port line.
    return SessionFile(std::to_string(dbPort), keyFile, service);
  }
  std::string SessionFile(const std::string& dbPort, const std::string& keyFile,
                          const std::string& service) {
    std::string file = dir.File("session.uld");
    // Lines are separated by CRLF. The SSH keys of the section point at the test server and the
    // given key file.
    WriteFileBytes(
        file,
        "[SourceDB]\r\nUsername=scott\r\nPassword=tiger\r\nProtocol=TCP/IP Connect\r\n"
        "Server=127.0.0.1\r\nPort=" +
            dbPort + "\r\nDatabase=" + service +
            "\r\nUseSSH=1\r\nSSHHost=127.0.0.1\r\nSSHPort=" + std::to_string(server->Port()) +
            "\r\nSSHUserName=" + SshServer::CurrentUser() + "\r\nSSHKeyFile=" + keyFile + "\r\n");
    return file;
  }
};

TEST_F(SSHLogonTest, SSHFailureIsPrefixedByTheLogon) {
  TDBLogon logon("Oracle");
  const SshKeyPair stranger = MakeSshKeyPair(dir.File("stranger"));
  EXPECT_EQ(
      ErrorOf([&] { logon.LogonByFile(SessionFile(1521, stranger.privateFile), "SourceDB"); }),
      "Can not via ini login database . At SSH connect: SSH authentication of user \"" +
          SshServer::CurrentUser() + "\" at " + Target() +
          " failed: the server did not accept the key \"" + stranger.privateFile + "\".");
  EXPECT_FALSE(logon.SSHTunnel().IsActive());
}

TEST_F(SSHLogonTest, LogoffClosesTheTunnel) {
  // A database end that hangs up at once: the tunnel opens, the database
  // logon through it fails, and the tunnel stays until Logoff.
  int db = Listen(0);
  const int dbPort = PortOf(db);
  // Accepts one connection and closes it at once, so the database logon through the tunnel fails.
  std::thread hangUp([db] {
    int c = ::accept4(db, nullptr, nullptr, SOCK_CLOEXEC);
    if (c >= 0) ::close(c);
  });
  TDBLogon logon("Oracle");
  const std::string error =
      ErrorOf([&] { logon.LogonByFile(SessionFile(dbPort, clientKey.privateFile), "SourceDB"); });
  ::shutdown(db, SHUT_RDWR);
  hangUp.join();
  ::close(db);
  EXPECT_EQ(error.rfind("Can not via ini login database . ", 0), 0u) << error;
  // The failure comes from the database layer; the SSH part succeeded.
  EXPECT_EQ(error.find("At SSH connect"), std::string::npos) << error;

  TSSHTunnel& tunnel = logon.SSHTunnel();
  ASSERT_TRUE(tunnel.IsActive());
  EXPECT_EQ(tunnel.DestPort, dbPort);
  // The database connection is aimed at the tunnel's local port on 127.0.0.1.
  EXPECT_EQ(logon.Connection().Server(), "127.0.0.1:" + std::to_string(tunnel.LocalPort) + ":ORCL");
  // Remembered under the database's own address, not the tunnel's.
  EXPECT_EQ(logon.GetDescription(), "scott@127.0.0.1:" + std::to_string(dbPort) + ":ORCL");

  logon.Logoff();
  EXPECT_FALSE(tunnel.IsActive());
  EXPECT_EQ(Connect(tunnel.LocalPort), -1);
}

TEST_F(SSHLogonTest, AnEmptyPortIsTheListenersDefault) {
  TDBLogon logon("Oracle");
  // The logon's own outcome is ignored; only the tunnel's destination is checked.
  ErrorOf([&] { logon.LogonByFile(SessionFile("", clientKey.privateFile, "ORCL"), "SourceDB"); });
  EXPECT_TRUE(logon.SSHTunnel().IsActive());
  // An empty Port becomes 1521 for the tunnel's destination.
  EXPECT_EQ(logon.SSHTunnel().DestPort, 1521);
  EXPECT_EQ(logon.Connection().Server(),
            "127.0.0.1:" + std::to_string(logon.SSHTunnel().LocalPort) + ":ORCL");
  logon.Logoff();
}

TEST_F(SSHLogonTest, OracleSessionThroughTheTunnel) {
  OracleTestServer oracle;
  TDBLogon logon("Oracle");
  ASSERT_TRUE(
      logon.LogonByFile(SessionFile(oracle.Port(), clientKey.privateFile, "FREEPDB1"), "SourceDB"));
  EXPECT_TRUE(logon.SSHTunnel().IsActive());
  EXPECT_EQ(logon.Connection().Server(),
            "127.0.0.1:" + std::to_string(logon.SSHTunnel().LocalPort) + ":FREEPDB1");
  EXPECT_EQ(logon.GetDescription(), "scott@" + oracle.HostPortName());

  // The rows of a table, read through the tunnel into an SQLite table.
  TConnection lite("SQLite");
  lite.SetDatabase(dir.File("dest.db"));
  lite.SetProviderOption("ForceCreateDatabase", "True");
  lite.Connect();
  lite.ExecSql("CREATE TABLE DEPT (DEPTNO INTEGER, DNAME TEXT, LOC TEXT)");
  TQuery source(logon.Connection());
  source.SetSql("select DEPTNO, DNAME, LOC from SCOTT.DEPT order by DEPTNO");
  source.Open();
  for (; !source.Eof(); source.Next()) {
    // The values are pasted into the SQL as text. This is only correct for the known DEPT rows,
    // which contain no quotes.
    lite.ExecSql("insert into DEPT values (" + source.AsString(0) + ", '" + source.AsString(1) +
                 "', '" + source.AsString(2) + "')");
  }
  TQuery check(lite);
  check.SetSql("select group_concat(DEPTNO || ' ' || DNAME || ' ' || LOC, ', ') from DEPT");
  check.Open();
  EXPECT_EQ(check.AsString(0),
            "10 ACCOUNTING NEW YORK, 20 RESEARCH DALLAS, 30 SALES CHICAGO, 40 OPERATIONS BOSTON");

  logon.Logoff();
  EXPECT_FALSE(logon.IsConnected());
  EXPECT_FALSE(logon.SSHTunnel().IsActive());
}

// --- The key file setting ------------------------------------------------------------------

TEST(SSHKeyFileSetting, SessionFileSectionsKeepItOnlyWhenSet) {
  TempDir dir;
  const std::string file = dir.File("s.uld");
  TOracleDBLogonOption o;
  o.Username = "scott";
  o.UseSSH = true;
  o.SSHOption.SSHHost = "gate";
  o.SSHOption.SSHKeyFile = "/home/me/.ssh/id_ed25519";
  o.SaveToFile(file, "SourceDB");
  EXPECT_NE(ReadFileBytes(file).find("SSHKeyFile=/home/me/.ssh/id_ed25519"), std::string::npos);
  TOracleDBLogonOption back;
  back.LoadFromFile(file, "SourceDB");
  EXPECT_EQ(back.SSHOption.SSHKeyFile, "/home/me/.ssh/id_ed25519");

  // Password logons write no key line, and drop one left from before.
  o.SSHOption.SSHKeyFile.clear();
  o.SaveToFile(file, "SourceDB");
  EXPECT_EQ(ReadFileBytes(file).find("SSHKeyFile"), std::string::npos);
  // Written by hand without SSHKeyFile or SSHPort, so loading gives an empty key file and port 22.
  WriteFileBytes(file, "[SourceDB]\r\nUseSSH=1\r\nSSHHost=gate\r\nSSHUserName=me\r\n");
  back.LoadFromFile(file, "SourceDB");
  EXPECT_EQ(back.SSHOption.SSHKeyFile, "");
  EXPECT_EQ(back.SSHOption.SSHPort, 22);

  // The logon hands it to its tunnel and reads it back.
  TSSHTunnel tunnel;
  TConnection connection("Oracle");
  o.SSHOption.SSHKeyFile = "/k";
  o.ApplyToLogon(connection, tunnel);
  EXPECT_EQ(tunnel.KeyFile, "/k");
  // Changed on the tunnel to show that LoadFromLogon reads the tunnel's field and not the value
  // applied before.
  tunnel.KeyFile = "/other";
  back.LoadFromLogon(connection, tunnel);
  EXPECT_EQ(back.SSHOption.SSHKeyFile, "/other");
}

}  // namespace
}  // namespace corvane
