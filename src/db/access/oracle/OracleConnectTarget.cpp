// Connect target resolution: the name-value syntax of connect descriptors and
// tnsnames.ora, the EZConnect form, and the host:port:name form.
#include "db/access/oracle/OracleConnectTarget.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "db/access/oracle/OracleTls.h"

namespace corvane {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw EDatabaseError(what); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t SkipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && IsBlank(s[i])) ++i;
  return i;
}

// Text that goes into a connect descriptor verbatim must not be able to
// change its structure.
void CheckDescriptorText(std::string_view what, std::string_view value) {
  for (char c : value) {
    if (c == '(' || c == ')' || c == '=' || c == '"' || c == '\'' || static_cast<unsigned char>(c) < 0x20 ||
        c == ' ')
      Fail("The Oracle connect target has a " + std::string(what) + " with a character that is not allowed: \"" +
           std::string(value) + "\"");
  }
}

// Recursive descent over one "(NAME=value)" or "(NAME=(...)(...))" node. On success *pos moves
// just past the closing ")"; on failure *pos is left alone, though `node` may be partly filled.
// Nesting deeper than 32 levels fails, so hostile input cannot exhaust the stack. Example:
// "(A=(B=1)(C= x y ))" gives A with children B="1" and C="x y".
bool ParseNode(std::string_view s, size_t* pos, TOracleNvNode* node, int depth) {
  if (depth > 32) return false;
  size_t i = SkipBlanks(s, *pos);
  if (i >= s.size() || s[i] != '(') return false;
  ++i;
  // The name runs up to the first '=' after the "(", so in "(A)(B=1)" it would take in "A)(B". The
  // parenthesis test on the next line rejects such names.
  const size_t eq = s.find('=', i);
  if (eq == std::string_view::npos) return false;
  node->Name = Trim(s.substr(i, eq - i));
  if (node->Name.empty() || node->Name.find_first_of("()") != std::string::npos) return false;
  i = SkipBlanks(s, eq + 1);
  // A value that starts with '(' makes the node a list of children. A node never holds both text
  // and children.
  if (i < s.size() && s[i] == '(') {
    while (i < s.size() && s[i] == '(') {
      TOracleNvNode child;
      if (!ParseNode(s, &i, &child, depth + 1)) return false;
      node->Children.push_back(std::move(child));
      i = SkipBlanks(s, i);
    }
  } else {
    std::string value;
    while (i < s.size() && s[i] != ')') {
      // A quoted part is copied without its quotes and may contain parentheses, so (HOST="a)b")
      // yields "a)b". A quote with no closing partner fails the parse.
      if (s[i] == '"') {
        const size_t close = s.find('"', i + 1);
        if (close == std::string_view::npos) return false;
        value.append(s.substr(i + 1, close - i - 1));
        i = close + 1;
      } else if (s[i] == '(') {
        return false;
      } else {
        value.push_back(s[i++]);
      }
    }
    // Trimming after the parts are joined drops only the outer blanks; "x y" keeps its inner
    // space.
    node->Value = Trim(value);
  }
  i = SkipBlanks(s, i);
  if (i >= s.size() || s[i] != ')') return false;
  *pos = i + 1;
  return true;
}

// --- tnsnames.ora ---------------------------------------------------------

struct TTnsEntry {
  // "A, B = ..." gives one entry with the names A and B, and either name finds it.
  std::vector<std::string> Names;
  std::string Value;  // a "(...)" descriptor or an EZConnect text
};

// A missing or unreadable file gives empty text, which parses to no entries rather than an error.
// A UTF-8 byte order mark is dropped so that the first alias name still matches.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

// Each '#' starts a comment running to the end of its line. The newline is checked first, so it is
// still copied out and ParseEntries keeps its line ends.
std::string StripComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool inComment = false;
  for (char c : text) {
    if (c == '\n') inComment = false;
    if (c == '#') inComment = true;
    if (!inComment) out.push_back(c);
  }
  return out;
}

// The NAME = value entries of tnsnames.ora or sqlnet.ora text, comments
// removed; a malformed "(...)" value is skipped up to the next line.
std::vector<TTnsEntry> ParseEntries(const std::string& raw) {
  // The name part is the text up to the next '='. A "(" value takes exactly one balanced node, so
  // a descriptor may span lines; any other value takes the rest of its line. Example: "A,B =
  // h:1521/s\nC=(ADDRESS=(HOST=x))" gives [A,B]→"h:1521/s" and [C]→"(ADDRESS=(HOST=x))".
  const std::string text = StripComments(raw);
  std::vector<TTnsEntry> entries;
  size_t i = 0;
  while (true) {
    i = SkipBlanks(text, i);
    if (i >= text.size()) break;
    const size_t eq = text.find('=', i);
    // Trailing text with no further '=' is ignored.
    if (eq == std::string::npos) break;
    TTnsEntry entry;
    for (const std::string& name : Split(std::string_view(text).substr(i, eq - i), ',')) {
      const std::string n = Trim(name);
      if (!n.empty()) entry.Names.push_back(n);
    }
    size_t j = SkipBlanks(text, eq + 1);
    if (j < text.size() && text[j] == '(') {
      TOracleNvNode node;
      size_t end = j;
      // The broken entry is dropped, and scanning resumes at the next line end after its '='.
      // Later aliases in the file still resolve.
      if (!ParseNode(text, &end, &node, 0)) {
        const size_t next = text.find("\n", j);
        i = next == std::string::npos ? text.size() : next;
        continue;
      }
      // The raw descriptor text is kept; TargetFromDescriptor parses it again later.
      entry.Value = text.substr(j, end - j);
      i = end;
    } else {
      const size_t eol = text.find('\n', j);
      entry.Value = Trim(std::string_view(text).substr(j, eol == std::string::npos ? std::string::npos : eol - j));
      i = eol == std::string::npos ? text.size() : eol;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Each file is read once: a file included again (by itself, or by several
// IFILE lines) would only repeat entries that an earlier match already
// wins, and rereading it at every level multiplies the work without bound.
void ReadTnsFile(const std::string& path, std::vector<TTnsEntry>* entries, int depth,
                 std::set<std::string>* read) {
  // The depth cap and the set of files already read both bound the recursion, so two files that
  // include each other end after one read of each.
  if (depth > 8) return;
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  // The key is the canonical path when it can be worked out, otherwise the path as given. insert's
  // second is false for a file already read.
  if (!read->insert(ec ? path : canonical.string()).second) return;
  for (TTnsEntry& entry : ParseEntries(ReadText(path))) {
    // Only an entry whose single name is IFILE includes a file. The included entries take its
    // place in order, so file order, with includes expanded, decides which match comes first.
    if (entry.Names.size() == 1 && SameText(entry.Names[0], "IFILE")) {
      std::filesystem::path included(entry.Value);
      // A relative include is taken from the including file's folder, not the working directory.
      if (included.is_relative()) included = std::filesystem::path(path).parent_path() / included;
      ReadTnsFile(included.string(), entries, depth + 1, read);
      continue;
    }
    entries->push_back(std::move(entry));
  }
}

// TNS_ADMIN is searched before ORACLE_HOME/network/admin. A file-system error counts as not found,
// and "" means neither folder has the file.
std::string FindConfigFile(const TOracleNamesEnv& env, const char* name) {
  std::error_code ec;
  if (!env.TnsAdmin.empty()) {
    const auto p = std::filesystem::path(env.TnsAdmin) / name;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  if (!env.OracleHome.empty()) {
    const auto p = std::filesystem::path(env.OracleHome) / "network" / "admin" / name;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

// --- descriptors ---------------------------------------------------------

int ParsePort(std::string_view text, std::string_view context) {
  // Non-numeric text, "0" and "70000" all fail with an error naming the whole target.
  int port = 0;
  if (!TryStrToInt(text, &port) || port <= 0 || port > 65535)
    Fail("The Oracle connect target \"" + std::string(context) + "\" has an invalid port \"" + std::string(text) +
         "\"");
  return port;
}

// An address with another protocol, or with no HOST, is skipped silently. No PROTOCOL counts as
// plain TCP, and a missing PORT keeps 1521 from TOracleAddress.
void CollectAddress(const TOracleNvNode& node, std::string_view context, TOracleDescription* d) {
  const std::string protocol = node.Find("PROTOCOL");
  const bool tls = SameText(protocol, "tcps");
  if (!protocol.empty() && !tls && !SameText(protocol, "tcp")) return;
  TOracleAddress a;
  a.Host = node.Find("HOST");
  if (a.Host.empty()) return;
  CheckDescriptorText("host", a.Host);
  const std::string port = node.Find("PORT");
  if (!port.empty()) a.Port = ParsePort(port, context);
  a.Tls = tls;
  d->Addresses.push_back(std::move(a));
}

// (SECURITY=(SSL_SERVER_DN_MATCH=...)(SSL_SERVER_CERT_DN=...)
// (MY_WALLET_DIRECTORY=...)) or WALLET_LOCATION's
// (SOURCE=(METHOD=FILE)(METHOD_DATA=(DIRECTORY=...))).
void CollectSecurity(const TOracleNvNode& node, TOracleSecurity* s) {
  // Later children overwrite earlier ones. MY_WALLET_DIRECTORY and WALLET_LOCATION fill the same
  // field, so the last one written wins.
  for (const TOracleNvNode& c : node.Children) {
    if (SameText(c.Name, "SSL_SERVER_DN_MATCH")) s->ServerDnMatch = c.Value;
    if (SameText(c.Name, "SSL_SERVER_CERT_DN")) s->ServerCertDn = c.Value;
    if (SameText(c.Name, "MY_WALLET_DIRECTORY")) s->WalletFolder = c.Value;
    if (SameText(c.Name, "WALLET_LOCATION")) {
      // WALLET_LOCATION may be a plain value or the SOURCE/METHOD_DATA/DIRECTORY structure.
      const std::string folder = c.Children.empty() ? c.Value : c.Find("SOURCE/METHOD_DATA/DIRECTORY");
      if (!folder.empty()) s->WalletFolder = folder;
    }
  }
}

TOracleDescription DescriptionFromNode(const TOracleNvNode& node, std::string_view context) {
  TOracleDescription d;
  // A root that is a bare ADDRESS gives a description with that address and nothing to ask for.
  if (SameText(node.Name, "ADDRESS")) {
    CollectAddress(node, context, &d);
    return d;
  }
  // Children not named below are ignored.
  for (const TOracleNvNode& child : node.Children) {
    if (SameText(child.Name, "ADDRESS")) {
      CollectAddress(child, context, &d);
    } else if (SameText(child.Name, "ADDRESS_LIST")) {
      for (const TOracleNvNode& a : child.Children)
        if (SameText(a.Name, "ADDRESS")) CollectAddress(a, context, &d);
    } else if (SameText(child.Name, "CONNECT_DATA")) {
      d.ServiceName = child.Find("SERVICE_NAME");
      d.Sid = child.Find("SID");
      d.InstanceName = child.Find("INSTANCE_NAME");
      d.Server = child.Find("SERVER");
      CheckDescriptorText("service name", d.ServiceName);
      CheckDescriptorText("SID", d.Sid);
      CheckDescriptorText("instance name", d.InstanceName);
      CheckDescriptorText("server type", d.Server);
    } else if (SameText(child.Name, "SDU")) {
      TryStrToInt(child.Value, &d.Sdu);
    } else if (SameText(child.Name, "SECURITY")) {
      CollectSecurity(child, &d.Security);
      // WalletSource is text for messages, telling the user where the wallet folder came from.
      if (!d.Security.WalletFolder.empty()) d.Security.WalletSource = "the connect descriptor";
    }
  }
  return d;
}

TOracleConnectTarget TargetFromDescriptor(std::string_view text, std::string_view context) {
  TOracleNvNode root;
  size_t consumed = 0;
  // The whole text must be one node, with only blanks after it; "(A=1)(B=2)" fails.
  if (!ParseOracleNv(text, &root, &consumed) || SkipBlanks(text, consumed) != text.size())
    Fail("The Oracle connect descriptor \"" + std::string(context) + "\" cannot be read");
  TOracleConnectTarget target;
  // Children of DESCRIPTION_LIST other than DESCRIPTION are ignored.
  if (SameText(root.Name, "DESCRIPTION_LIST")) {
    for (const TOracleNvNode& child : root.Children)
      if (SameText(child.Name, "DESCRIPTION")) target.Descriptions.push_back(DescriptionFromNode(child, context));
  } else {
    target.Descriptions.push_back(DescriptionFromNode(root, context));
  }
  // Each description may lack addresses and still stays in the list, but all of them together must
  // name at least one TCP or TCPS address.
  bool any = false;
  for (const auto& d : target.Descriptions) any = any || !d.Addresses.empty();
  if (!any) Fail("The Oracle connect descriptor \"" + std::string(context) + "\" names no TCP address");
  return target;
}

// The protocol prefix of an EZConnect text ("tcps://", "tcp://"), removed
// from `s`; false when there is none.
bool TakeProtocol(std::string_view* s, bool* tls) {
  // When the prefix is not tcp or tcps, case ignored, `s` is left unchanged.
  const size_t sep = s->find("://");
  if (sep == std::string_view::npos) return false;
  const std::string_view protocol = s->substr(0, sep);
  if (!SameText(protocol, "tcp") && !SameText(protocol, "tcps")) return false;
  *tls = SameText(protocol, "tcps");
  s->remove_prefix(sep + 3);
  return true;
}

// "?wallet_location=...&ssl_server_dn_match=...&ssl_server_cert_dn=...";
// other parameters are not this client's business.
void ReadEzConnectParameters(std::string_view query, TOracleSecurity* s) {
  // Pairs with no '=' are skipped, and surrounding double quotes are removed from values. When a
  // name is repeated, its last value wins.
  for (const std::string& pair : Split(query, '&')) {
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = Trim(pair.substr(0, eq));
    std::string value = Trim(pair.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (SameText(name, "wallet_location") || SameText(name, "my_wallet_directory")) s->WalletFolder = value;
    if (SameText(name, "ssl_server_dn_match")) s->ServerDnMatch = value;
    if (SameText(name, "ssl_server_cert_dn")) s->ServerCertDn = value;
  }
  if (!s->WalletFolder.empty()) s->WalletSource = "the connect text";
}

// [tcps://|tcp://][//]host[:port][/service][:server][/instance][?params];
// host may be "[v6]" and a comma-separated list.
TOracleConnectTarget TargetFromEzConnect(std::string_view text) {
  std::string_view s = text;
  bool tls = false;
  TakeProtocol(&s, &tls);
  if (s.substr(0, 2) == "//") s.remove_prefix(2);
  TOracleSecurity security;
  const size_t query = s.find('?');
  if (query != std::string_view::npos) {
    ReadEzConnectParameters(s.substr(query + 1), &security);
    s = s.substr(0, query);
  }
  std::string_view hostPart = s, rest;
  size_t slash = std::string_view::npos;
  // The first '/' outside square brackets splits the hosts from the service part.
  size_t depth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '[') ++depth;
    if (s[i] == ']' && depth) --depth;
    if (s[i] == '/' && !depth) {
      slash = i;
      break;
    }
  }
  if (slash != std::string_view::npos) {
    hostPart = s.substr(0, slash);
    rest = s.substr(slash + 1);
  }
  TOracleDescription d;
  // Port after the last ':' outside brackets applies to every host.
  int port = 1521;
  std::string_view hosts = hostPart;
  // A ':' counts as a port separator only after the last ']'. So "[::1]" keeps 1521 and
  // "[::1]:1522" gets 1522.
  const size_t bracket = hostPart.rfind(']');
  const size_t colon = hostPart.rfind(':');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    port = ParsePort(hostPart.substr(colon + 1), text);
    hosts = hostPart.substr(0, colon);
  }
  for (std::string host : Split(hosts, ',')) {
    host = Trim(host);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // An empty item, as in "a,,b" or ":1521/x", fails.
    if (host.empty()) Fail("The Oracle connect target \"" + std::string(text) + "\" names no host");
    CheckDescriptorText("host", host);
    d.Addresses.push_back({host, port, tls});
  }
  d.Security = security;
  if (!rest.empty()) {
    std::string_view service = rest, instance;
    const size_t slash2 = rest.find('/');
    if (slash2 != std::string_view::npos) {
      service = rest.substr(0, slash2);
      instance = rest.substr(slash2 + 1);
    }
    // A ':' in the service part starts the server type, as in "sales:POOLED".
    const size_t colon2 = service.find(':');
    if (colon2 != std::string_view::npos) {
      d.Server = std::string(service.substr(colon2 + 1));
      service = service.substr(0, colon2);
    }
    d.ServiceName = std::string(service);
    d.InstanceName = std::string(instance);
  }
  // These checks also run when no service part was given; empty values pass them.
  CheckDescriptorText("service name", d.ServiceName);
  CheckDescriptorText("server type", d.Server);
  CheckDescriptorText("instance name", d.InstanceName);
  TOracleConnectTarget target;
  target.Descriptions.push_back(std::move(d));
  return target;
}

}  // namespace

// Returns the first child whose name matches with case ignored, or nullptr when there is none.
const TOracleNvNode* TOracleNvNode::Child(std::string_view name) const {
  for (const auto& c : Children)
    if (SameText(c.Name, name)) return &c;
  return nullptr;
}

// Walks one name per level, taking the first match at each level. The result is "" when a step is
// missing, and also when the last node has children instead of a value.
std::string TOracleNvNode::Find(std::string_view path) const {
  const TOracleNvNode* node = this;
  for (const std::string& part : Split(path, '/')) {
    node = node->Child(part);
    if (!node) return {};
  }
  return node->Value;
}

// Parsing goes into a temporary, so *node and *consumed are written only on success. Text after
// the node is not checked here; callers compare `consumed` against the length.
bool ParseOracleNv(std::string_view text, TOracleNvNode* node, size_t* consumed) {
  size_t pos = 0;
  TOracleNvNode parsed;
  if (!ParseNode(text, &pos, &parsed, 0)) return false;
  *node = std::move(parsed);
  *consumed = pos;
  return true;
}

// An unset variable leaves its field empty, and FindConfigFile skips empty fields.
TOracleNamesEnv TOracleNamesEnv::FromEnvironment() {
  TOracleNamesEnv env;
  if (const char* v = std::getenv("TNS_ADMIN")) env.TnsAdmin = v;
  if (const char* v = std::getenv("ORACLE_HOME")) env.OracleHome = v;
  return env;
}

std::string FindTnsNamesFile(const TOracleNamesEnv& env) { return FindConfigFile(env, "tnsnames.ora"); }

std::string FindSqlNetFile(const TOracleNamesEnv& env) { return FindConfigFile(env, "sqlnet.ora"); }

bool OracleDnMatchOn(const std::string& value) {
  const std::string v = LowerCase(Trim(value));
  // Case and outer blanks are ignored. An empty value therefore keeps the check on.
  return !(v == "no" || v == "off" || v == "false" || v == "0");
}

// Entries with several names are skipped, and later entries override earlier ones.
TOracleSecurity ReadOracleSqlNet(const std::string& text, const std::string& fileFolder,
                                 const std::string& oracleHome) {
  // Only a matched pair of outer double quotes is removed.
  auto unquote = [](std::string v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
  };
  TOracleSecurity s;
  for (const TTnsEntry& e : ParseEntries(text)) {
    if (e.Names.size() != 1) continue;
    const std::string& name = e.Names[0];
    if (SameText(name, "SSL_SERVER_DN_MATCH")) s.ServerDnMatch = unquote(e.Value);
    if (SameText(name, "SSL_SERVER_CERT_DN")) s.ServerCertDn = unquote(e.Value);
    std::string folder;
    // The parsed root here is SOURCE itself, so the path starts at METHOD_DATA. A value that fails
    // to parse leaves no folder.
    if (SameText(name, "WALLET_LOCATION") && !e.Value.empty() && e.Value.front() == '(') {
      TOracleNvNode node;
      size_t used = 0;
      if (ParseOracleNv(e.Value, &node, &used)) folder = node.Find("METHOD_DATA/DIRECTORY");
    } else if (SameText(name, "WALLET_LOCATION") || SameText(name, "MY_WALLET_DIRECTORY")) {
      folder = unquote(e.Value);
    }
    if (folder.empty()) continue;
    // Example: "?/wallet" with ORACLE_HOME "/u01/app" becomes "/u01/app/wallet". A relative result
    // is then taken from the sqlnet.ora folder and normalized.
    if (folder[0] == '?' && !oracleHome.empty()) folder = oracleHome + folder.substr(1);
    std::filesystem::path p(folder);
    if (p.is_relative() && !fileFolder.empty()) p = std::filesystem::path(fileFolder) / p;
    s.WalletFolder = p.lexically_normal().string();
  }
  return s;
}

namespace {

// Declared here so the public function below can call it; it is defined further down.
TOracleConnectTarget ResolveTargetText(std::string_view input, const TOracleNamesEnv& env);

}  // namespace

// sqlnet.ora is read whatever form the target took. ConfigFolder is set from it first and then
// replaced by the tnsnames.ora folder when an alias was used, so the tnsnames.ora folder wins.
TOracleConnectTarget ResolveOracleConnectTarget(std::string_view input, const TOracleNamesEnv& env) {
  TOracleConnectTarget target = ResolveTargetText(input, env);
  const std::string sqlnet = FindSqlNetFile(env);
  if (!sqlnet.empty()) {
    const std::string folder = std::filesystem::path(sqlnet).parent_path().string();
    target.NetSecurity = ReadOracleSqlNet(ReadText(sqlnet), folder, env.OracleHome);
    if (!target.NetSecurity.WalletFolder.empty()) target.NetSecurity.WalletSource = sqlnet;
    target.ConfigFolder = folder;
  }
  if (!target.TnsFile.empty()) target.ConfigFolder = std::filesystem::path(target.TnsFile).parent_path().string();
  return target;
}

// The wallet folder is taken from the first of these that gives one: the description, the logon,
// sqlnet.ora, then a wallet file in ConfigFolder. A file-system error in the last test counts as
// no wallet. DN matching uses the description's value when set, else sqlnet.ora's; both empty
// means on.
TOracleTlsOptions OracleTlsOptionsFor(const TOracleConnectTarget& target, const TOracleDescription& d,
                                      const std::string& logonWalletFolder, const std::string& walletPassword) {
  TOracleTlsOptions o;
  o.WalletPassword = walletPassword;
  const TOracleSecurity& own = d.Security;
  const TOracleSecurity& net = target.NetSecurity;
  std::error_code ec;
  if (!own.WalletFolder.empty()) {
    o.WalletFolder = own.WalletFolder;
  } else if (!Trim(logonWalletFolder).empty()) {
    o.WalletFolder = Trim(logonWalletFolder);
  } else if (!net.WalletFolder.empty()) {
    o.WalletFolder = net.WalletFolder;
  } else if (!target.ConfigFolder.empty() &&
             std::filesystem::exists(std::filesystem::path(target.ConfigFolder) / kOracleWalletFile, ec)) {
    o.WalletFolder = target.ConfigFolder;
  }
  o.ServerDnMatch = OracleDnMatchOn(!own.ServerDnMatch.empty() ? own.ServerDnMatch : net.ServerDnMatch);
  o.ServerCertDn = !own.ServerCertDn.empty() ? own.ServerCertDn : net.ServerCertDn;
  return o;
}

namespace {

// The forms are tested in order: "(" means a descriptor; exactly two colons with no '/' or '['
// means host:port:name; any '/' or ':' means EZConnect; anything else is an alias. So
// "db:1521:ORCL" is host:port:name, "db:1521/ORCL" is EZConnect, and "ORCL" is looked up.
TOracleConnectTarget ResolveTargetText(std::string_view input, const TOracleNamesEnv& env) {
  const std::string text = Trim(input);
  if (text.empty()) Fail("No Oracle connect target was given");
  if (text.front() == '(') return TargetFromDescriptor(text, text);

  const size_t colons = std::count(text.begin(), text.end(), ':');
  const bool hasSlash = text.find('/') != std::string::npos;
  if (!hasSlash && colons == 2 && text.find('[') == std::string::npos) {
    // host:port:name, the name being a service name or a SID.
    const std::vector<std::string> parts = Split(text, ':');
    TOracleDescription d;
    // Two colons always split into three parts. The address gets plain TCP.
    d.Addresses.push_back({Trim(parts[0]), ParsePort(Trim(parts[1]), text)});
    d.ServiceName = Trim(parts[2]);
    if (d.Addresses[0].Host.empty() || d.ServiceName.empty())
      Fail("The Oracle connect target \"" + text + "\" needs host:port:service (or SID)");
    CheckDescriptorText("host", d.Addresses[0].Host);
    CheckDescriptorText("service name", d.ServiceName);
    TOracleConnectTarget target;
    target.Descriptions.push_back(std::move(d));
    // A caller can retry with useSid set; BuildOracleConnectData then sends this ServiceName as
    // the SID.
    target.NameMayBeSid = true;
    return target;
  }
  if (hasSlash || colons > 0) return TargetFromEzConnect(text);

  // A net service alias.
  const std::string file = FindTnsNamesFile(env);
  if (file.empty()) {
    Fail("Cannot resolve the Oracle net service name \"" + text +
         "\": no tnsnames.ora found (looked in " +
         (env.TnsAdmin.empty() ? std::string("TNS_ADMIN (not set)") : "TNS_ADMIN " + env.TnsAdmin) + " and " +
         (env.OracleHome.empty() ? std::string("ORACLE_HOME (not set)")
                                 : "ORACLE_HOME " + env.OracleHome + "/network/admin") +
         ")");
  }
  std::vector<TTnsEntry> entries;
  std::set<std::string> read;
  // The set of files read is fresh for each resolution, so each call rereads the files.
  ReadTnsFile(file, &entries, 0, &read);
  const TTnsEntry* match = nullptr;
  // The first pass looks for the exact name and the second for NAME.WORLD. An exact match anywhere
  // beats a .WORLD entry earlier in the file; within a pass the first entry in order wins.
  for (int pass = 0; pass < 2 && !match; ++pass) {
    for (const auto& e : entries) {
      for (const auto& name : e.Names) {
        if (pass == 0 ? SameText(name, text) : SameText(name, text + ".WORLD")) match = &e;
        if (match) break;
      }
      if (match) break;
    }
  }
  if (!match) Fail("The Oracle net service name \"" + text + "\" is not in " + file);
  // A value that does not start with "(" is read as EZConnect text.
  TOracleConnectTarget target = match->Value.empty() || match->Value.front() != '('
                                    ? TargetFromEzConnect(match->Value)
                                    : TargetFromDescriptor(match->Value, text);
  // This names the top-level tnsnames.ora, even when the entry came from an IFILE.
  target.TnsFile = file;
  return target;
}

}  // namespace

TOracleClientIdentity TOracleClientIdentity::FromSystem() {
  TOracleClientIdentity id;
  char host[256] = {};
  // Passing one byte less than the zeroed buffer keeps the name terminated even if it is cut
  // short. When a call fails, Host or User stays empty.
  if (gethostname(host, sizeof host - 1) == 0) id.Host = host;
  if (const passwd* pw = getpwuid(getuid())) id.User = pw->pw_name;
  return id;
}

// Builds a descriptor with only the one address given. Example: tcp, db, 1521 and service "sales"
// give
// "(DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=db)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=sales)(CID=(PROGRAM=corvane)(HOST=h)(USER=u))))".
std::string BuildOracleConnectData(const TOracleDescription& d, const TOracleAddress& a, bool useSid,
                                   const TOracleClientIdentity& identity) {
  // Identity texts come from the system; drop anything that would break the
  // descriptor rather than refuse to connect.
  auto clean = [](std::string s) {
    for (char& c : s)
      if (c == '(' || c == ')' || c == '=' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return s;
  };
  std::string out = std::string("(DESCRIPTION=(ADDRESS=(PROTOCOL=") + (a.Tls ? "tcps" : "tcp") + ")(HOST=" + a.Host + ")(PORT=" + std::to_string(a.Port) +
                    "))(CONNECT_DATA=";
  if (useSid) {
    // With useSid and no SID, the service name is sent as the SID; this is how a host:port:name
    // target tries its name as a SID.
    out += "(SID=" + (d.Sid.empty() ? d.ServiceName : d.Sid) + ")";
  } else if (!d.ServiceName.empty()) {
    out += "(SERVICE_NAME=" + d.ServiceName + ")";
  } else if (!d.Sid.empty()) {
    out += "(SID=" + d.Sid + ")";
  }
  if (!d.InstanceName.empty()) out += "(INSTANCE_NAME=" + d.InstanceName + ")";
  if (!d.Server.empty()) out += "(SERVER=" + d.Server + ")";
  out += "(CID=(PROGRAM=" + clean(identity.Program) + ")(HOST=" + clean(identity.Host) + ")(USER=" +
         clean(identity.User) + "))))";
  return out;
}

}  // namespace corvane
