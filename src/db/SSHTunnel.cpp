// The tunnel seam and its built-in stand-in.
#include "db/SSHTunnel.h"

#include <mutex>

#include "app/Errors.h"

namespace corvane {

namespace {
// Guards gFactory. CreateSSHTunnel copies the factory under this lock and calls the copy after
// releasing it, so a factory may itself call SetSSHTunnelFactory without deadlocking.
std::mutex gMutex;
TSSHTunnelFactory gFactory;
}  // namespace

void TSSHTunnel::Open() {
  throw ECorvaneError("SSH tunnelling is not available in this build.");
}

void SetSSHTunnelFactory(TSSHTunnelFactory factory) {
  std::lock_guard lock(gMutex);
  gFactory = std::move(factory);
}

std::unique_ptr<TSSHTunnel> CreateSSHTunnel() {
  TSSHTunnelFactory factory;
  {
    std::lock_guard lock(gMutex);
    factory = gFactory;
  }
  if (factory) {
    // An empty factory, or one that returns null, falls back to the built-in tunnel.
    if (auto tunnel = factory()) return tunnel;
  }
  return std::make_unique<TSSHTunnel>();
}

}  // namespace corvane
