// Ctrl-C (SIGINT) and SIGTERM in the unattended run. The first one asks the
// running conversion to stop as the progress dialog's Stop button does: the
// current item ends after its current row, its writer is finished (the rows
// written so far are committed) and the run reports what happened. A second
// signal ends the process at once.
//
// The handler only records the signal and raises the stop request; the
// conversion reads the signal between rows. The stop request also reaches a
// wait on the network that may last long (a server that stops answering): it
// watches StopWakeDescriptor() beside its socket and gives up with EStopped.
#pragma once

#include "app/Errors.h"

namespace corvane {

// Installs the handlers for SIGINT and SIGTERM.
void InstallStopSignalHandlers();

// The signal that asked to stop, 0 when none has.
int StopSignal();
bool StopSignalled();
// "SIGINT", "SIGTERM" or "a signal".
const char* StopSignalName(int signal);

// Forgets a recorded signal (tests), and records one as the handler does.
void ResetStopSignal();
void RaiseStopSignal(int signal);

// A wait given up because a stop was asked for.
class EStopped : public ECorvaneError {
 public:
  using ECorvaneError::ECorvaneError;
};

// The stop request: raised by the first signal and by a conversion's Stop,
// lowered when a run starts or ends (a recorded signal keeps it raised).
// RequestStop is safe in a signal handler.
void RequestStop();
bool StopRequested();
void ClearStopRequest();
// Readable while the stop request is raised; -1 when it could not be made.
int StopWakeDescriptor();

// While one lives (a conversion run), long waits on the thread that made it
// give the idle pump a turn a few times a second, so that a Stop button is
// seen while the program waits.
class TStoppableWaits {
 public:
  TStoppableWaits();
  ~TStoppableWaits();
  TStoppableWaits(const TStoppableWaits&) = delete;
  TStoppableWaits& operator=(const TStoppableWaits&) = delete;
};
bool WaitsPumpIdle();

}  // namespace corvane
