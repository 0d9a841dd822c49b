// The provider registry.
#include "db/access/Provider.h"

#include <mutex>

#include "app/Errors.h"
#include "app/StrUtil.h"

namespace corvane {

namespace {

// One factory per name; Register keeps names unique without regard to case.
struct TEntry {
  std::string Name;
  TProviderFactory Factory;
};

struct TRegistry {
  // Guards Entries. The registry is a function-local static, built on first use.
  std::mutex Lock;
  std::vector<TEntry> Entries;
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

}  // namespace

// These default bodies throw, so a provider that answers false from SupportsSavepoints need not
// override them.
void IConnectionImpl::Savepoint() { throw EDatabaseError("The database takes no savepoints"); }
void IConnectionImpl::ReleaseSavepoint() { throw EDatabaseError("The database takes no savepoints"); }
void IConnectionImpl::RollbackToSavepoint() { throw EDatabaseError("The database takes no savepoints"); }

void TProviderRegistry::Register(std::string_view name, TProviderFactory factory) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> hold(r.Lock);
  for (TEntry& e : r.Entries) {
    // Registering a name again replaces only the factory; the first spelling and position of the
    // name stay.
    if (SameText(e.Name, name)) {
      e.Factory = std::move(factory);
      return;
    }
  }
  r.Entries.push_back({std::string(name), std::move(factory)});
}

bool TProviderRegistry::IsRegistered(std::string_view name) {
  // This is called before the lock is taken. std::mutex is not recursive, so a registration
  // through Register while the lock is held would deadlock.
  RegisterBuiltinProviders();
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> hold(r.Lock);
  for (const TEntry& e : r.Entries) {
    if (SameText(e.Name, name)) return true;
  }
  return false;
}

std::vector<std::string> TProviderRegistry::Names() {
  RegisterBuiltinProviders();
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> hold(r.Lock);
  std::vector<std::string> names;
  for (const TEntry& e : r.Entries) names.push_back(e.Name);
  return names;
}

std::unique_ptr<IConnectionImpl> TProviderRegistry::Create(std::string_view name) {
  RegisterBuiltinProviders();
  // The factory is copied out, so the provider is built after the lock is released.
  TProviderFactory factory;
  {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.Lock);
    for (const TEntry& e : r.Entries) {
      if (SameText(e.Name, name)) factory = e.Factory;
    }
  }
  // An empty std::function tests false, so an unknown name and a name registered with an empty
  // factory both end here.
  if (!factory) throw EDatabaseError("Provider \"" + std::string(name) + "\" is not available");
  return factory();
}

}  // namespace corvane
