#include "app/StopSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>

namespace corvane {

namespace {

volatile std::sig_atomic_t stopSignal = 0;
std::atomic<bool> stopRequested{false};
// The pipe behind StopWakeDescriptor: a byte waits in it while the request
// is raised.
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};
// The idle pump belongs to the thread that runs the conversion: a wait on
// another thread (a source read ahead) never gives it a turn.
thread_local int stoppableWaits = 0;

void MakeWakePipe() {
  static std::once_flag once;
  std::call_once(once, [] {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wakeRead = fds[0];
    wakeWrite = fds[1];
  });
}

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
  RequestStop();
}

}  // namespace

void InstallStopSignalHandlers() {
  MakeWakePipe();
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume: a stop is noticed between rows, or by
  // a wait through StopWakeDescriptor, never as a failed read or write.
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

void ResetStopSignal() {
  stopSignal = 0;
  ClearStopRequest();
}

void RaiseStopSignal(int signal) {
  stopSignal = signal;
  RequestStop();
}

void RequestStop() {
  if (stopRequested.exchange(true)) return;
  const int fd = wakeWrite.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
}

bool StopRequested() { return stopRequested.load(); }

void ClearStopRequest() {
  if (stopSignal != 0) return;
  stopRequested = false;
  const int fd = wakeRead.load();
  if (fd < 0) return;
  char sink[16];
  while (::read(fd, sink, sizeof sink) > 0) {
  }
  // A request raised while the pipe was drained keeps its byte.
  if (stopRequested.load()) {
    stopRequested = false;
    RequestStop();
  }
}

int StopWakeDescriptor() {
  MakeWakePipe();
  return wakeRead.load();
}

TStoppableWaits::TStoppableWaits() {
  ClearStopRequest();
  ++stoppableWaits;
}

TStoppableWaits::~TStoppableWaits() {
  --stoppableWaits;
  ClearStopRequest();
}

bool WaitsPumpIdle() { return stoppableWaits > 0; }

}  // namespace corvane
