// The SSH tunnel on libssh. Open sets the session up on the caller's thread;
// from then on the pump thread owns the session (libssh sessions are not
// shared between threads) until Close stops it.
#include "db/SSHConnection.h"

#include "app/App.h"
#include "app/AppData.h"
#include "app/Errors.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "db/access/oracle/OracleTransport.h"

#ifdef CORVANE_HAVE_LIBSSH

#include <arpa/inet.h>
#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// --- Handles -----------------------------------------------------------------

class TFd {
 public:
  TFd() = default;
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() { Reset(); }
  TFd(TFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  TFd& operator=(TFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct TSessionFree {
  void operator()(ssh_session s) const {
    ssh_disconnect(s);
    ssh_free(s);
  }
};
using TSession = std::unique_ptr<ssh_session_struct, TSessionFree>;

struct TKeyFree {
  void operator()(ssh_key k) const { ssh_key_free(k); }
};
using TKey = std::unique_ptr<ssh_key_struct, TKeyFree>;

// Freeing an open channel closes it first.
struct TChannelFree {
  void operator()(ssh_channel c) const { ssh_channel_free(c); }
};
using TChannel = std::unique_ptr<ssh_channel_struct, TChannelFree>;

struct TSshTextFree {
  void operator()(char* p) const { ssh_string_free_char(p); }
};
using TSshText = std::unique_ptr<char, TSshTextFree>;

std::string ErrnoText(int err) { return std::strerror(err); }

// --- Host keys ---------------------------------------------------------------

// "SHA256:" and the unpadded base64 of the key's SHA-256, as OpenSSH shows it.
std::string Fingerprint(ssh_key key) {
  unsigned char* hash = nullptr;
  size_t length = 0;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != 0) return "?";
  TSshText text(ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length));
  ssh_clean_pubkey_hash(&hash);
  return text ? std::string(text.get()) : std::string("?");
}

// Reads one SSH wire string (uint32 length, bytes) from `blob` at `pos`.
bool ReadWireString(const std::string& blob, size_t& pos, std::string& out) {
  if (blob.size() - pos < 4) return false;
  uint32_t n = (uint32_t(uint8_t(blob[pos])) << 24) | (uint32_t(uint8_t(blob[pos + 1])) << 16) |
               (uint32_t(uint8_t(blob[pos + 2])) << 8) | uint32_t(uint8_t(blob[pos + 3]));
  pos += 4;
  if (blob.size() - pos < n) return false;
  out.assign(blob, pos, n);
  pos += n;
  return true;
}

// Significant bits of a big-endian unsigned number.
int BitLength(const std::string& number) {
  size_t i = 0;
  while (i < number.size() && number[i] == 0) ++i;
  if (i == number.size()) return 0;
  int top = 0;
  for (unsigned v = uint8_t(number[i]); v != 0; v >>= 1) ++top;
  return int(number.size() - i - 1) * 8 + top;
}

// The key's size in bits: the curve's for elliptic keys, the modulus's
// (RSA) or the prime's (DSA) otherwise; 0 when it cannot be told.
int KeyBits(ssh_key key) {
  switch (ssh_key_type(key)) {
    case SSH_KEYTYPE_ED25519:
    case SSH_KEYTYPE_ECDSA_P256:
      return 256;
    case SSH_KEYTYPE_ECDSA_P384:
      return 384;
    case SSH_KEYTYPE_ECDSA_P521:
      return 521;
    case SSH_KEYTYPE_RSA:
    case SSH_KEYTYPE_DSS:
      break;
    default:
      return 0;
  }
  char* raw = nullptr;
  if (ssh_pki_export_pubkey_base64(key, &raw) != SSH_OK || raw == nullptr) return 0;
  TSshText base64(raw);
  const size_t inLength = std::strlen(base64.get());
  std::string blob(inLength / 4 * 3 + 3, '\0');
  int decoded =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(blob.data()),
                      reinterpret_cast<const unsigned char*>(base64.get()), int(inLength));
  if (decoded < 0) return 0;
  blob.resize(size_t(decoded));
  // RSA: string type, mpint e, mpint n. DSA: string type, mpint p, ...
  size_t pos = 0;
  std::string part;
  if (!ReadWireString(blob, pos, part)) return 0;
  if (ssh_key_type(key) == SSH_KEYTYPE_RSA && !ReadWireString(blob, pos, part)) return 0;
  if (!ReadWireString(blob, pos, part)) return 0;
  return BitLength(part);
}

// --- Local port --------------------------------------------------------------

// A listening socket on 127.0.0.1:port, or none when the port is taken (or
// cannot be used). Binding is the test: nothing else may listen there.
TFd ListenOn(int port) {
  TFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) throw ECorvaneError("Cannot create a socket: " + ErrnoText(errno));
  // Lets the port be taken again while connections of an earlier tunnel
  // linger in TIME_WAIT; a live listener still refuses the bind.
  int one = 1;
  ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(uint16_t(port));
  if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return TFd();
  if (::listen(fd.Get(), SOMAXCONN) != 0) return TFd();
  return fd;
}

}  // namespace

// --- The pump ----------------------------------------------------------------

// Owns the session, the listening socket and the forwarded connections, and
// runs the thread that serves them.
class TSSHConnection::TPump {
 public:
  TPump(TSession session, TFd listener, std::string destHost, int destPort, std::string label)
      : session_(std::move(session)),
        listener_(std::move(listener)),
        destHost_(std::move(destHost)),
        destPort_(destPort),
        label_(std::move(label)) {
    wake_ = TFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wake_) throw ECorvaneError("Cannot create an event descriptor: " + ErrnoText(errno));
    thread_ = std::thread([this] { Run(); });
  }

  ~TPump() {
    stop_.store(true);
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_.Get(), &one, sizeof one);
    if (thread_.joinable()) thread_.join();
  }

  bool Active() const { return active_.load(); }

  // The next local client is forwarded to host:port instead of the
  // tunnel's own destination (a database listener's redirect, followed
  // through the tunnel).
  void ForwardNextTo(const std::string& host, int port) {
    std::lock_guard<std::mutex> hold(nextLock_);
    nextHost_ = host;
    nextPort_ = port;
  }

 private:
  // One local client and its channel.
  struct TForward {
    ~TForward() {
      if (channel) ssh_remove_channel_callbacks(channel.get(), &news);
    }
    TFd client;
    ssh_channel_callbacks_struct news{};
    TChannel channel;
    std::string toClient;     // read from the channel, not yet written
    bool clientEof = false;   // the client finished sending; EOF sent on
    bool serverEof = false;   // the channel finished; no more to read
    bool clientShut = false;  // the client was told (write side shut)
    bool broken = false;
  };

  static constexpr size_t kChunk = 32768;
  // Channel data held for a slow client before reading stops (and with it
  // the window the server may fill).
  static constexpr size_t kMaxPending = 1 << 20;

  // libssh takes in whatever the server sent whenever it is called, also
  // for channels other than the one asked about; what arrived that way is
  // no longer announced by the socket. These note it, so the loop looks
  // again before it sleeps.
  static int OnData(ssh_session, ssh_channel, void*, uint32_t, int, void* pump) {
    static_cast<TPump*>(pump)->news_ = true;
    return 0;  // the bytes stay in the channel for the next read
  }
  static void OnEnd(ssh_session, ssh_channel, void* pump) {
    static_cast<TPump*>(pump)->news_ = true;
  }
  static int OnWindow(ssh_session, ssh_channel, uint32_t, void* pump) {
    static_cast<TPump*>(pump)->news_ = true;
    return 0;
  }

  bool SessionEnded() const {
    ssh_session s = session_.get();
    return (ssh_get_status(s) & (SSH_CLOSED | SSH_CLOSED_ERROR)) != 0 || !ssh_is_connected(s);
  }

  void Run() {
    ssh_event event = ssh_event_new();
    if (event != nullptr) ssh_event_add_session(event, session_.get());
    std::vector<pollfd> fds;
    std::vector<char> buffer(kChunk);
    std::string ended;
    bool busy = false;
    while (!stop_.load()) {
      fds.clear();
      fds.push_back({wake_.Get(), POLLIN, 0});
      fds.push_back({listener_.Get(), POLLIN, 0});
      fds.push_back({ssh_get_fd(session_.get()), POLLIN, 0});
      for (auto& f : forwards_) {
        short events = 0;
        if (!f->clientEof && ssh_channel_window_size(f->channel.get()) > 0) events |= POLLIN;
        if (!f->toClient.empty()) events |= POLLOUT;
        // A client that finished sending stays in for the hang-up and error
        // reports, which end it. One that waits for window is left out until
        // the window opens, or such a report would wake the poll again and
        // again.
        const bool watch = events != 0 || f->clientEof;
        fds.push_back({watch ? f->client.Get() : -1, events, 0});
      }
      int ready = ::poll(fds.data(), fds.size(), busy ? 0 : 1000);
      if (ready < 0 && errno != EINTR) {
        ended = "poll failed: " + ErrnoText(errno);
        break;
      }
      if (stop_.load()) break;
      busy = false;
      // Packets from the server: window adjustments, channel data, EOF and
      // close, keep-alives. Reading a channel also handles them, but with no
      // channel open only this does.
      if (ready > 0 && fds[2].revents != 0 && event != nullptr) ssh_event_dopoll(event, 0);
      if (SessionEnded()) {
        ended = ssh_get_error(session_.get());
        if (ended.empty()) ended = "the server closed the connection";
        break;
      }
      news_ = false;
      for (size_t i = 0; i < forwards_.size(); ++i) {
        short revents = ready > 0 ? fds[i + 3].revents : 0;
        busy |= Move(*forwards_[i], revents, buffer);
      }
      std::erase_if(forwards_, [](const std::unique_ptr<TForward>& f) {
        bool done = f->broken || (f->clientEof && f->clientShut) ||
                    (f->clientShut && ssh_channel_is_closed(f->channel.get()));
        return done;
      });
      if (ready > 0 && (fds[1].revents & POLLIN) != 0) busy |= Accept();
      busy |= news_;
    }
    active_.store(false);
    if (!ended.empty()) TLog::Global().Error("SSH tunnel " + label_ + " ended: " + ended);
    forwards_.clear();
    listener_.Reset();
    if (event != nullptr) {
      ssh_event_remove_session(event, session_.get());
      ssh_event_free(event);
    }
    session_.reset();
  }

  // Takes every waiting client and opens its channel. True when one came.
  bool Accept() {
    bool any = false;
    for (;;) {
      sockaddr_in peer{};
      socklen_t length = sizeof peer;
      int fd = ::accept4(listener_.Get(), reinterpret_cast<sockaddr*>(&peer), &length,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
          TLog::Global().Error("SSH tunnel " + label_ +
                               ": cannot accept a connection: " + ErrnoText(errno));
          // Out of descriptors, say: the listener stays readable, so wait a
          // little instead of spinning.
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return any;
      }
      any = true;
      auto forward = std::make_unique<TForward>();
      forward->client = TFd(fd);
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::string host = destHost_;
      int port = destPort_;
      {
        std::lock_guard<std::mutex> hold(nextLock_);
        if (nextPort_ > 0) {
          host = nextHost_;
          port = nextPort_;
          nextPort_ = 0;
        }
      }
      forward->channel.reset(ssh_channel_new(session_.get()));
      if (!forward->channel ||
          ssh_channel_open_forward(forward->channel.get(), host.c_str(), port, "127.0.0.1",
                                   ntohs(peer.sin_port)) != SSH_OK) {
        // The client's connection is dropped; its own error follows.
        TLog::Global().Error("SSH tunnel " + label_ + ": the server opened no channel to " + host + ":" +
                             std::to_string(port) + ": " + ssh_get_error(session_.get()));
        continue;
      }
      ssh_callbacks_init(&forward->news);
      forward->news.userdata = this;
      forward->news.channel_data_function = OnData;
      forward->news.channel_eof_function = OnEnd;
      forward->news.channel_close_function = OnEnd;
      forward->news.channel_write_wontblock_function = OnWindow;
      ssh_add_channel_callbacks(forward->channel.get(), &forward->news);
      TLog::Global().Debug("SSH tunnel " + label_ + ": client from port " +
                           std::to_string(ntohs(peer.sin_port)));
      forwards_.push_back(std::move(forward));
    }
  }

  // Moves what is ready between one client and its channel. True when any
  // byte or end moved.
  bool Move(TForward& f, short revents, std::vector<char>& buffer) {
    bool moved = false;
    ssh_channel channel = f.channel.get();
    // After its EOF a hang-up or error means the client reset the
    // connection: nothing more can reach it.
    if (f.clientEof && (revents & (POLLHUP | POLLERR)) != 0) {
      f.broken = true;
      return true;
    }
    // Client to server, no more than the channel's window, so the write
    // does not wait for the server.
    if (!f.clientEof && (revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      uint32_t window = ssh_channel_window_size(channel);
      if (window > 0) {
        ssize_t got =
            ::recv(f.client.Get(), buffer.data(), std::min<size_t>(window, buffer.size()), 0);
        if (got > 0) {
          if (ssh_channel_write(channel, buffer.data(), uint32_t(got)) == SSH_ERROR)
            f.broken = true;
          moved = true;
        } else if (got == 0) {
          ssh_channel_send_eof(channel);
          f.clientEof = true;
          moved = true;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          f.broken = true;
        }
      }
    }
    // Server to client.
    while (!f.broken && !f.serverEof && f.toClient.size() < kMaxPending) {
      int got = ssh_channel_read_nonblocking(channel, buffer.data(), uint32_t(buffer.size()), 0);
      if (got > 0) {
        f.toClient.append(buffer.data(), size_t(got));
        moved = true;
      } else if (got == SSH_EOF) {
        f.serverEof = true;
      } else if (got == 0) {
        break;
      } else {
        f.broken = true;
      }
    }
    if (!f.broken && !f.toClient.empty()) {
      ssize_t sent = ::send(f.client.Get(), f.toClient.data(), f.toClient.size(), MSG_NOSIGNAL);
      if (sent > 0) {
        f.toClient.erase(0, size_t(sent));
        moved = true;
      } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        f.broken = true;
      }
    }
    if (!f.broken && f.serverEof && f.toClient.empty() && !f.clientShut) {
      ::shutdown(f.client.Get(), SHUT_WR);
      f.clientShut = true;
      moved = true;
    }
    return moved;
  }

  TSession session_;
  TFd listener_;
  TFd wake_;
  std::string destHost_;
  int destPort_;
  std::string label_;
  std::vector<std::unique_ptr<TForward>> forwards_;
  std::mutex nextLock_;
  std::string nextHost_;
  int nextPort_ = 0;
  bool news_ = false;  // pump thread only
  std::atomic<bool> stop_{false};
  std::atomic<bool> active_{true};
  std::thread thread_;
};

// --- TSSHConnection ------------------------------------------------------------

TSSHConnection::TSSHConnection() : KnownHostsFile(ProductDataFolder() + "known_hosts") {}

TSSHConnection::~TSSHConnection() { Close(); }

bool TSSHConnection::CanAskUser() const { return TApp::IsGUI(); }

bool TSSHConnection::IsActive() const { return pump_ && pump_->Active(); }

void TSSHConnection::Close() {
  if (pump_) UnregisterOracleTunnel(LocalPort);
  pump_.reset();
}

namespace {

// Connects, checks the host key and logs on; everything that needs the
// connection's own settings.
class TSessionSetup {
 public:
  TSessionSetup(TSSHConnection& owner, bool canAsk) : owner_(owner), canAsk_(canAsk) {}

  TSession Run() {
    const int port = owner_.HostPort > 0 ? owner_.HostPort : 22;
    target_ = owner_.Host + ":" + std::to_string(port);
    if (owner_.Host.empty())
      throw ECorvaneError("Cannot connect to the SSH server: no host is set.");
    TSession session(ssh_new());
    if (!session)
      throw ECorvaneError("Cannot connect to the SSH server " + target_ + ": out of memory.");
    ssh_session s = session.get();
    // Only the logon's settings count: no ~/.ssh/config, no default keys.
    bool processConfig = false;
    long timeout = TSSHConnection::kTimeoutSeconds;
    int noDelay = 1;
    Set(s, SSH_OPTIONS_HOST, owner_.Host.c_str());
    Set(s, SSH_OPTIONS_PORT, &port);
    if (!owner_.UserName.empty()) Set(s, SSH_OPTIONS_USER, owner_.UserName.c_str());
    Set(s, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    Set(s, SSH_OPTIONS_TIMEOUT, &timeout);
    Set(s, SSH_OPTIONS_NODELAY, &noDelay);
    Set(s, SSH_OPTIONS_KNOWNHOSTS, owner_.KnownHostsFile.c_str());
    Set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, owner_.KnownHostsFile.c_str());
    if (ssh_connect(s) != SSH_OK) {
      throw ECorvaneError("Cannot connect to the SSH server " + target_ + ": " + ssh_get_error(s));
    }
    CheckHostKey(s);
    Authenticate(s);
    return session;
  }

 private:
  void Set(ssh_session s, ssh_options_e option, const void* value) {
    if (ssh_options_set(s, option, value) < 0) {
      throw ECorvaneError("Cannot connect to the SSH server " + target_ + ": " + ssh_get_error(s));
    }
  }

  std::string User(ssh_session s) {
    if (!owner_.UserName.empty()) return owner_.UserName;
    char* name = nullptr;
    if (ssh_options_get(s, SSH_OPTIONS_USER, &name) != SSH_OK || name == nullptr) return "";
    TSshText text(name);
    return text.get();
  }

  void CheckHostKey(ssh_session s) {
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(s, &raw) != SSH_OK) {
      throw ECorvaneError("Cannot read the host key of SSH server " + target_ + ": " +
                          ssh_get_error(s));
    }
    TKey key(raw);
    const std::string fingerprint = Fingerprint(key.get());
    switch (ssh_session_is_known_server(s)) {
      case SSH_KNOWN_HOSTS_OK:
        return;
      case SSH_KNOWN_HOSTS_CHANGED:
      case SSH_KNOWN_HOSTS_OTHER: {
        // Someone may be in the middle; never accepted, whoever asks.
        std::string message = "The host key of SSH server " + target_ +
                              " has changed (it now sends " + fingerprint +
                              "). The connection is refused. If the server's key was replaced on "
                              "purpose, remove its old key from " +
                              owner_.KnownHostsFile + ".";
        TLog::Global().Error(message);
        throw ECorvaneError(message);
      }
      case SSH_KNOWN_HOSTS_UNKNOWN:
      case SSH_KNOWN_HOSTS_NOT_FOUND:
        break;
      case SSH_KNOWN_HOSTS_ERROR:
      default:
        throw ECorvaneError("Cannot check the host key of SSH server " + target_ + " against " +
                            owner_.KnownHostsFile + ": " + ssh_get_error(s));
    }
    if (!canAsk_) {
      std::string message = "The host key of SSH server " + target_ + " (" + fingerprint +
                            ") is not known, and an unattended run does not accept new keys. "
                            "Connect once from the logon dialog to confirm it.";
      TLog::Global().Error(message);
      throw ECorvaneError(message);
    }
    const std::string question = TSSHConnection::HostKeyQuestion(fingerprint, KeyBits(key.get()));
    if (Prompter().Confirm(question, false) != TPromptAnswer::Yes) {
      throw ECorvaneError("The host key of SSH server " + target_ + " was not accepted.");
    }
    if (ssh_session_update_known_hosts(s) != SSH_OK) {
      throw ECorvaneError("Cannot store the host key of SSH server " + target_ + ": " +
                          ssh_get_error(s));
    }
    TLog::Global().Info("Host key of SSH server " + target_ + " (" + fingerprint + ") stored in " +
                        owner_.KnownHostsFile);
  }

  void Authenticate(ssh_session s) {
    const std::string failed =
        "SSH authentication of user \"" + User(s) + "\" at " + target_ + " failed: ";
    int rc;
    if (!owner_.KeyFile.empty()) {
      if (::access(owner_.KeyFile.c_str(), R_OK) != 0) {
        throw ECorvaneError("Cannot read the SSH key file \"" + owner_.KeyFile +
                            "\": " + ErrnoText(errno));
      }
      ssh_key raw = nullptr;
      const char* passphrase = owner_.Password.empty() ? nullptr : owner_.Password.c_str();
      if (ssh_pki_import_privkey_file(owner_.KeyFile.c_str(), passphrase, nullptr, nullptr, &raw) !=
          SSH_OK) {
        throw ECorvaneError("Cannot read the SSH key file \"" + owner_.KeyFile +
                            "\": it is not a private key, or the passphrase is wrong.");
      }
      TKey key(raw);
      rc = ssh_userauth_publickey(s, nullptr, key.get());
      if (rc == SSH_AUTH_DENIED || rc == SSH_AUTH_PARTIAL) {
        throw ECorvaneError(failed + "the server did not accept the key \"" + owner_.KeyFile +
                            "\".");
      }
    } else {
      rc = ssh_userauth_password(s, nullptr, owner_.Password.c_str());
      if (rc == SSH_AUTH_DENIED || rc == SSH_AUTH_PARTIAL) {
        throw ECorvaneError(failed + "wrong user name or password.");
      }
    }
    if (rc != SSH_AUTH_SUCCESS) throw ECorvaneError(failed + ssh_get_error(s));
  }

  TSSHConnection& owner_;
  bool canAsk_;
  std::string target_;
};

}  // namespace

void TSSHConnection::Open() {
  Close();
  if (DestPort <= 0 || DestPort > 65535) {
    throw ECorvaneError("The SSH tunnel has no database port to forward to.");
  }
  TSession session = TSessionSetup(*this, CanAskUser()).Run();

  // The first free local port from LocalPort on.
  const int first = LocalPort;
  TFd listener;
  for (int i = 0; i < kPortTries && !listener; ++i) {
    const int port = first + i;
    if (port <= 0 || port > 65535) break;
    listener = ListenOn(port);
    if (listener) LocalPort = port;
  }
  if (!listener) throw ECorvaneError("Can not use SSH tunneling: bing listen port error.");

  const std::string label =
      "127.0.0.1:" + std::to_string(LocalPort) + " -> " + Host + ":" + std::to_string(DestPort);
  pump_ = std::make_unique<TPump>(std::move(session), std::move(listener), Host, DestPort, label);
  // A database listener that redirects a connection made through the
  // tunnel is reached through the tunnel too.
  TPump* pump = pump_.get();
  const int localPort = LocalPort;
  RegisterOracleTunnel(localPort, [pump, localPort](const TOracleAddress& target) {
    pump->ForwardNextTo(target.Host, target.Port);
    return TOracleAddress{"127.0.0.1", localPort};
  });
  TLog::Global().Debug("SSH tunnel " + label + " open");
}

void InstallSSHConnection() {
  SetSSHTunnelFactory([] { return std::make_unique<TSSHConnection>(); });
}

}  // namespace corvane

#else  // !CORVANE_HAVE_LIBSSH

namespace corvane {

class TSSHConnection::TPump {
 public:
  bool Active() const { return false; }
};

TSSHConnection::TSSHConnection() : KnownHostsFile(ProductDataFolder() + "known_hosts") {}
TSSHConnection::~TSSHConnection() = default;
bool TSSHConnection::CanAskUser() const { return TApp::IsGUI(); }
bool TSSHConnection::IsActive() const { return false; }
void TSSHConnection::Close() { pump_.reset(); }
void TSSHConnection::Open() { TSSHTunnel::Open(); }
void InstallSSHConnection() {}

}  // namespace corvane

#endif  // CORVANE_HAVE_LIBSSH

namespace corvane {

std::string TSSHConnection::HostKeyQuestion(const std::string& fingerprint, int bits) {
  return "The authenticity of server can not be verified.\r\n"
         "Fingerprint for the key received from server: " +
         fingerprint +
         ".\r\n"
         "Key length: " +
         std::to_string(bits) +
         " bits.\r\n"
         "Are you sure you want to continue connecting?";
}

}  // namespace corvane
