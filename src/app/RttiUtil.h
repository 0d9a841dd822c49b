// The class registry: a process-wide table from a qualified class name
// ("UOracleDBHelper.TOracleDBHelper") to a constructor. The framework creates
// per-database classes only by composed name, so no framework code names a
// database kind's classes. The table is filled at start-up, before any second
// thread exists, by explicit registration calls.
//
// Also here: the database kind names and the composed class names built from
// them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Errors.h"
#include "app/Object.h"

namespace corvane {

using TObjectConstructor = std::function<std::unique_ptr<TObject>()>;

class TRttiUtil {
 public:
  // Makes a class creatable under `qualifiedName` (compared exactly). A second
  // registration under the same name replaces the first.
  static void RegisterClass(const std::string& qualifiedName, TObjectConstructor constructor);
  // The same for a default-constructible T.
  template <class T>
  static void RegisterClass(const std::string& qualifiedName) {
    RegisterClass(qualifiedName, [] { return std::unique_ptr<TObject>(new T()); });
  }
  static void UnregisterClass(const std::string& qualifiedName);
  static bool IsRegistered(const std::string& qualifiedName);
  // Registered names, sorted.
  static std::vector<std::string> RegisteredNames();

  // A new instance of the class registered under `name`. Unknown names log
  // "Can not find class type: " + name at error level on "Global" and throw
  // ENotFound with the same message.
  static std::unique_ptr<TObject> CreateObject(const std::string& name);
};

// "Cast Error: TObject to " + expected + ", Real type: " + actual.
std::string CastErrorText(const std::string& expectedClassName, const std::string& actualClassName);

// Checks that an object created by name is a T (the base class the caller
// expects, named `expectedClassName` in the message) and hands it over as one.
// Throws ECorvaneError with CastErrorText otherwise; the object is released.
template <class T>
std::unique_ptr<T> CastTo(std::unique_ptr<TObject> object, const std::string& expectedClassName) {
  if (T* typed = dynamic_cast<T*>(object.get())) {
    object.release();
    return std::unique_ptr<T>(typed);
  }
  throw ECorvaneError(
      CastErrorText(expectedClassName, object ? object->ClassName() : std::string("nil")));
}

// CreateObject followed by CastTo.
template <class T>
std::unique_ptr<T> CreateObjectAs(const std::string& name, const std::string& expectedClassName) {
  return CastTo<T>(TRttiUtil::CreateObject(name), expectedClassName);
}

// "U" + stem + ".T" + stem: the registry key of the program's own class T<stem>.
std::string QualifiedClassName(std::string_view stem);

// A provider or kind name to the stem used in class names: contains
// "postgres" -> "Postgres", "sql server" -> "MsSql", "mysql" -> "Mysql",
// "sqlite" -> "Sqlite", "dbf" -> "DBF" (tested in that order, letter case
// ignored); anything else unchanged.
std::string NormalizeDBType(std::string_view name);

// A normalised kind to the access layer's provider name: "MsSql" -> "SQL
// Server", "Mysql" -> "MySQL", "Postgres" -> "PostgreSQL", "Sqlite" ->
// "SQLite"; anything else unchanged.
std::string DBTypeToProviderName(std::string_view kind);

// Short kind names to full ones: "My" -> "Mysql", "Ora" -> "Oracle", "PG" ->
// "Postgres", "Sql" -> "MsSql", "Mdb" -> "Access" (exact match); anything else
// unchanged.
std::string ExpandDBType(std::string_view kind);

// The composed class name of a database kind's role class:
// QualifiedClassName(NormalizeDBType(kind) + role).
std::string DBClassName(std::string_view kind, std::string_view role);

}  // namespace corvane
