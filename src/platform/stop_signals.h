// Ctrl-C (SIGINT) and SIGTERM as a request to stop, asked for between rows.
//
// The embedded engine's client library installs handlers of its own for both
// signals and answers them by shutting every connection down, mid-row; refusing
// that shutdown through its callback leaves the engine hung. So the program
// blocks both signals in every thread, before the library is loaded and starts
// its threads (they inherit the mask), and takes a waiting signal off the queue
// when it asks. A stop is therefore seen only at the points that ask.
#pragma once

namespace ostconvert {

// Call first in main, before any thread exists.
void BlockStopSignals();

// True once SIGINT or SIGTERM has arrived since the program started; stays true.
bool StopSignalArrived();

}  // namespace ostconvert
