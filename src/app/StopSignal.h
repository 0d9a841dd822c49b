// Ctrl-C (SIGINT) and SIGTERM in the unattended run. The first one asks the
// running conversion to stop as the progress dialog's Stop button does: the
// current item ends after its current row, its writer is finished (the rows
// written so far are committed) and the run reports what happened. A second
// signal ends the process at once.
//
// The handler only records the signal; the conversion reads it between rows.
#pragma once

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

}  // namespace corvane
