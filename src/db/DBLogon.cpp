// Logging on from files and the command line, logging off, and the
// connection check.
#include "db/DBLogon.h"

#include <algorithm>

#include "app/Errors.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "db/DBLogonForm.h"
#include "db/DBLogonOption.h"
#include "db/SSHTunnel.h"
#include "db/UniProvider.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "db/access/oracle/OracleTransport.h"

namespace corvane {

namespace {

// The port an Oracle listener takes when none is given.
constexpr int kOracleListenerPort = 1521;

// The code of a database error is carried over when an error is rewrapped with a logon message;
// any other exception gives 0.
int ErrorCode(const std::exception& e) {
  if (auto* db = dynamic_cast<const EDatabaseError*>(&e)) return db->code();
  return 0;
}

}  // namespace

// The provider component, connection, tunnel and option are made here in that order, and the
// option then sets its defaults on the connection; the dialog waits until GetLogonForm.
TDBLogon::TDBLogon(const std::string& kind) : dbType_(kind) {
  provider_ = CreateObjectAs<TUniProvider>(ProviderComponentClassName(kind), "TUniProvider");
  connection_ = CreateConnection(kind);
  tunnel_ = CreateSSHTunnel();
  option_ = CreateDBLogonOption(kind);
  option_->InitConnection(*connection_);
}

TDBLogon::~TDBLogon() {
  // The dialog holds plain pointers to the tunnel, the option and the connection, so it goes
  // first; the connection goes last.
  dialog_.reset();
  option_.reset();
  if (tunnel_) {
    // Closing the tunnel may raise, but a destructor must not, so the failure is only logged.
    try {
      tunnel_->Close();
    } catch (const std::exception& e) {
      TLog::Global().Error(e.what());
    }
    tunnel_.reset();
  }
  provider_.reset();
  connection_.reset();
}

std::unique_ptr<TConnection> TDBLogon::CreateConnection(const std::string& kind) {
  auto connection = std::make_unique<TConnection>(DBTypeToProviderName(NormalizeDBType(kind)));
  // The login prompt is switched off: credentials come from the option or the dialog.
  connection->SetLoginPrompt(false);
  return connection;
}

std::unique_ptr<TDBLogonOption> TDBLogon::CreateDBLogonOption(const std::string& kind) {
  return CreateObjectAs<TDBLogonOption>(DBClassName(kind, "DBLogonOption"), "TDBLogonOption");
}

std::unique_ptr<TDBLogonForm> TDBLogon::CreateLogonForm(const std::string& kind) {
  std::unique_ptr<TObject> object = TRttiUtil::CreateObject(DBClassName(kind, "LogonForm"));
  if (auto* form = dynamic_cast<TDBLogonForm*>(object.get())) {
    // Ownership moves to the returned pointer only after the cast succeeds; on the throw below the
    // object is destroyed with `object`.
    object.release();
    return std::unique_ptr<TDBLogonForm>(form);
  }
  // Dialogs are components; the message names that base.
  throw ECorvaneError("Cast Error: TComponent to TDBLogonForm, Real type: " +
                      (object ? object->ClassName() : std::string("nil")));
}

TDBLogonForm& TDBLogon::GetLogonForm() {
  if (!dialog_) {
    dialog_ = CreateLogonForm(dbType_);
    dialog_->SetSSHTunnel(tunnel_.get());
    dialog_->SetLogonOption(option_.get());
  }
  // This is bound again on every call, so the dialog always works on this logon's connection.
  dialog_->SetConnection(connection_.get());
  return *dialog_;
}

void RouteThroughTunnel(TConnection& c, TSSHTunnel& tunnel) {
  // tcps://host[:port]/service (or tcp://): the tunnel's end replaces host
  // and port; a TLS certificate is still checked against host.
  const std::string server = c.Server();
  const size_t scheme = server.find("://");
  if (c.Port() <= 0 && scheme != std::string::npos &&
      (SameText(server.substr(0, scheme), "tcps") || SameText(server.substr(0, scheme), "tcp"))) {
    const size_t start = scheme + 3;
    const size_t slash = server.find('/', start);
    const std::string hostPort = server.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const size_t colon = hostPort.rfind(':');
    int port = kOracleListenerPort;
    // A port text that is not a number gives 0, which the tunnel refuses when opened.
    if (colon != std::string::npos && !TryStrToInt(hostPort.substr(colon + 1), &port)) port = 0;
    const std::string host = hostPort.substr(0, colon);
    tunnel.DestPort = port;
    tunnel.Open();
    // The host is recorded against the local port, so the certificate check still sees it though
    // the server text now names 127.0.0.1.
    SetOracleTunnelHost(tunnel.LocalPort, host);
    c.SetServer(server.substr(0, start) + "127.0.0.1:" + std::to_string(tunnel.LocalPort) +
                (slash == std::string::npos ? std::string() : server.substr(slash)));
    return;
  }
  if (c.Port() > 0) {
    tunnel.DestPort = c.Port();
    tunnel.Open();
    c.SetServer("127.0.0.1");
    c.SetPort(tunnel.LocalPort);
    return;
  }
  std::vector<std::string> parts = Split(c.Server(), ':');
  int port = 0;
  if (parts.size() >= 3) {
    std::string text = Trim(parts[1]);
    if (text.empty()) port = kOracleListenerPort;
    else if (!TryStrToInt(text, &port)) port = 0;
  }
  if (port > 0) {
    tunnel.DestPort = port;
    tunnel.Open();
    SetOracleTunnelHost(tunnel.LocalPort, Trim(parts[0]));
    parts[0] = "127.0.0.1";
    parts[1] = std::to_string(tunnel.LocalPort);
    c.SetServer(Join(parts, ":"));
    return;
  }
  // No database port: the tunnel itself refuses to open (or says first that
  // it cannot tunnel at all).
  tunnel.DestPort = c.Port();
  tunnel.Open();
  c.SetServer("127.0.0.1");
  c.SetPort(tunnel.LocalPort);
}

bool TDBLogon::LogonByFile(const std::string& fileName, const std::string& section) {
  option_->LoadFromFile(fileName, section);
  option_->ApplyToLogon(*connection_, *tunnel_);
  // Only the file logon routes through the tunnel; a tunnel failure is reported apart from a
  // connect failure, with the database name.
  if (option_->UseSSH) {
    try {
      RouteThroughTunnel(*connection_, *tunnel_);
    } catch (const std::exception& e) {
      throw EDatabaseError("Can not via ini login database " + connection_->Database() +
                               ". At SSH connect: " + e.what(),
                           ErrorCode(e));
    }
  }
  try {
    connection_->Connect();
  } catch (const std::exception& e) {
    throw EDatabaseError(
        "Can not via ini login database " + connection_->Database() + ". " + e.what(), ErrorCode(e));
  }
  // AfterConnect runs whatever the connected state is; the result is read before it.
  bool connected = connection_->Connected();
  option_->AfterConnect(*connection_);
  return connected;
}

bool TDBLogon::LogonByCmdLine(const TStringList& params) {
  option_->LoadFromCmdLine(params);
  option_->ApplyToLogon(*connection_, *tunnel_);
  try {
    connection_->Connect();
  } catch (const std::exception& e) {
    throw EDatabaseError(
        "Can not via cmd login database " + connection_->Database() + ". " + e.what(), ErrorCode(e));
  }
  bool connected = connection_->Connected();
  option_->AfterConnect(*connection_);
  return connected;
}

void TDBLogon::Logoff() {
  connection_->Disconnect();
  tunnel_->Close();
}

bool TDBLogon::IsConnected() const { return connection_->Connected(); }

bool TDBLogon::CheckConnection() {
  bool alive = false;
  try {
    // The probe is asked for inside the try, so a raising probeSqlOf_ counts as a failed check
    // rather than escaping.
    std::string probe = probeSqlOf_ ? probeSqlOf_(connection_->ProviderName()) : std::string();
    if (probe.empty()) {
      alive = connection_->Connected();
    } else if (connection_->Connected()) {
      TQuery query(*connection_);
      query.SetSql(probe);
      query.Open();
      alive = true;
    }
  } catch (const std::exception& e) {
    TLog::Global().Debug(std::string("Connection check failed: ") + e.what());
  }
  // For example, a probe that raises on a dropped session is logged at debug level, then
  // Disconnect and Connect run; when Connect fails the user sees its message and false is
  // returned.
  if (alive) return true;
  // A session that failed its probe is dropped, so the reopen makes a new one.
  connection_->Disconnect();
  try {
    connection_->Connect();
  } catch (const std::exception& e) {
    Prompter().ShowError(e.what());
  }
  return connection_->Connected();
}

std::string TDBLogon::GetDescription() const {
  return option_->GetConnectionDescription(*connection_);
}

}  // namespace corvane
