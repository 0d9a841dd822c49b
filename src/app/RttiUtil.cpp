// The class registry and the database kind names.
#include "app/RttiUtil.h"

#include <map>
#include <mutex>

#include "app/Log.h"
#include "app/StrUtil.h"

namespace corvane {

namespace {

// Names are matched exactly, letter case included, and the std::map keeps them sorted, so
// RegisteredNames returns them in sorted order.
struct TClassTable {
  std::mutex mutex;
  std::map<std::string, TObjectConstructor> constructors;
};

TClassTable& Table() {
  static TClassTable table;
  return table;
}

}  // namespace

void TRttiUtil::RegisterClass(const std::string& qualifiedName, TObjectConstructor constructor) {
  TClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Registering a name a second time replaces the earlier constructor.
  t.constructors[qualifiedName] = std::move(constructor);
}

void TRttiUtil::UnregisterClass(const std::string& qualifiedName) {
  TClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Erasing a name that is not registered does nothing.
  t.constructors.erase(qualifiedName);
}

bool TRttiUtil::IsRegistered(const std::string& qualifiedName) {
  TClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.constructors.count(qualifiedName) != 0;
}

std::vector<std::string> TRttiUtil::RegisteredNames() {
  TClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::vector<std::string> names;
  for (const auto& entry : t.constructors) names.push_back(entry.first);
  return names;
}

std::unique_ptr<TObject> TRttiUtil::CreateObject(const std::string& name) {
  // The constructor is copied under the lock and run after the lock is released. So it may itself
  // register classes or create objects, and an unregister during construction does not affect it.
  TObjectConstructor constructor;
  {
    TClassTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.constructors.find(name);
    if (it != t.constructors.end()) constructor = it->second;
  }
  // This case covers both a missing name and an empty constructor that was registered. The message
  // is logged on Global before ENotFound is thrown.
  if (!constructor) {
    std::string message = "Can not find class type: " + name;
    TLog::Global().Error(message);
    throw ENotFound(message);
  }
  return constructor();
}

std::string CastErrorText(const std::string& expectedClassName, const std::string& actualClassName) {
  return "Cast Error: TObject to " + expectedClassName + ", Real type: " + actualClassName;
}

std::string QualifiedClassName(std::string_view stem) {
  std::string s(stem);
  // For example, stem "Foo" gives "UFoo.TFoo".
  return "U" + s + ".T" + s;
}

std::string NormalizeDBType(std::string_view name) {
  // The match is a case-insensitive substring test, and the first match wins. For example,
  // "Microsoft SQL Server" gives "MsSql" and "MySQL ODBC" gives "Mysql". A name that matches
  // nothing is returned unchanged, in its own letter case.
  std::string lower = LowerCase(name);
  if (lower.find("postgres") != std::string::npos) return "Postgres";
  if (lower.find("sql server") != std::string::npos) return "MsSql";
  if (lower.find("mysql") != std::string::npos) return "Mysql";
  if (lower.find("sqlite") != std::string::npos) return "Sqlite";
  if (lower.find("dbf") != std::string::npos) return "DBF";
  return std::string(name);
}

std::string DBTypeToProviderName(std::string_view kind) {
  // Only the four normalized kinds are mapped; any other kind, such as "DBF", is returned as it
  // is.
  if (kind == "MsSql") return "SQL Server";
  if (kind == "Mysql") return "MySQL";
  if (kind == "Postgres") return "PostgreSQL";
  if (kind == "Sqlite") return "SQLite";
  return std::string(kind);
}

std::string ExpandDBType(std::string_view kind) {
  // Only these exact abbreviations, in this letter case, are expanded; every other kind passes
  // through unchanged.
  if (kind == "My") return "Mysql";
  if (kind == "Ora") return "Oracle";
  if (kind == "PG") return "Postgres";
  if (kind == "Sql") return "MsSql";
  if (kind == "Mdb") return "Access";
  return std::string(kind);
}

std::string DBClassName(std::string_view kind, std::string_view role) {
  // The kind is normalized before the role is appended. For example, "postgresql" with role
  // "Reader" gives "UPostgresReader.TPostgresReader".
  return QualifiedClassName(NormalizeDBType(kind) + std::string(role));
}

}  // namespace corvane
