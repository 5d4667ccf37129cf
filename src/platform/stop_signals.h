// Ctrl-C (SIGINT) and SIGTERM, or on Windows Ctrl-C and Ctrl-Break, as a request
// to stop, asked for between rows. A stop is seen only at the points that ask (a
// run's rows, and its stop guard's thread, conversion/stop_guard.h).
//
// POSIX: the embedded engine's client library installs handlers of its own for
// both signals and answers them by shutting every connection down, mid-row;
// refusing that shutdown through its callback leaves the engine hung. So the
// program blocks both signals in every thread, before the library is loaded and
// starts its threads (they inherit the mask), and takes a waiting signal off the
// queue when it asks.
//
// Windows: a console control handler takes both events (the client library
// installs none there); closing the console still ends the program, and the
// server then rolls back the row's open transaction.
#pragma once

namespace ostconvert {

// Call first in main, before any thread exists.
void BlockStopSignals();

// True once a stop has arrived since the program started; stays true. Safe to
// ask from any thread.
bool StopSignalArrived();

// What stops a run, for the help text: "Ctrl-C or SIGTERM".
const char* StopSignalNames();

}  // namespace ostconvert
