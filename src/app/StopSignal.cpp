#include "app/StopSignal.h"

#include <signal.h>

#include <csignal>

namespace corvane {

namespace {

volatile std::sig_atomic_t stopSignal = 0;

// Only async-signal-safe work here: record the first signal; a second one
// restores the default action and raises itself, which ends the process.
extern "C" void OnStopSignal(int sig) {
  if (stopSignal != 0) {
    struct sigaction def = {};
    def.sa_handler = SIG_DFL;
    sigemptyset(&def.sa_mask);
    sigaction(sig, &def, nullptr);
    raise(sig);
    return;
  }
  stopSignal = sig;
}

}  // namespace

void InstallStopSignalHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume: a stop is noticed between rows, never as
  // a failed read or write.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() { return stopSignal; }
bool StopSignalled() { return stopSignal != 0; }

const char* StopSignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

void ResetStopSignal() { stopSignal = 0; }
void RaiseStopSignal(int signal) { stopSignal = signal; }

}  // namespace corvane
