// Measuring the ways: wall and CPU time on fresh copies of a set (medians, each way
// first in turn, the rows compared), peak memory and round trips of a child
// process, and instructions under callgrind.
#pragma once

#include <string>
#include <vector>

#include "datasets.h"
#include "relay.h"
#include "ways.h"

namespace ostconvert::bench {

struct Options {
  int runs = 5;  // sets up to 20,000 rows; the 50,000-row set, forced writes and servers take at most 3
  std::string work = "/tmp/ostconvert-bench";
  bool sync = true;
  bool server = true;
  bool relay = true;    // through the delay relay to the private server
  bool large = true;    // the 50,000-row set
  bool million = true;  // the memory figure of many short rows
  long long shortRows = 1000000;
  bool quick = false;
  bool big = true;  // the 64 MB row
  bool verify = true;
  bool instructions = false;
};

// How the ways reach a database: the embedded engine opens the file; through the
// loopback server the plain path falls through to the server that holds it; through
// the relay the name carries the relay's port ("127.0.0.1/PORT:/path").
enum class Reach { Embedded, Loopback, Relay };

struct Mode {
  std::string label;
  bool sync;
  Reach reach = Reach::Embedded;
  const DelayRelay* relay = nullptr;  // Reach::Relay

  bool Server() const { return reach != Reach::Embedded; }
  // The name the ways are given for a copy.
  std::string NameOf(const std::string& copy) const;
};

// The name of a copy at the private server, straight (no relay).
std::string AtServer(const std::string& copy);

struct Result {
  double seconds[kWayCount] = {};
  double cpuSeconds[kWayCount] = {};  // embedded: this process, the engine included; server: client + server
  // Medians of the ratios within each run, whose ways ran back to back: a machine
  // that speeds up or slows down between runs moves all of them alike.
  double overFloor = 0, cpuOverFloor = 0;              // ours against the floor with no count
  double overFloorCounts = 0, cpuOverFloorCounts = 0;  // ours against the floor with counts
  double overSet = 0;
  double beyondFloor = 0;                      // (ours - floor, no count) / ours
  double overFloorLow = 0, overFloorHigh = 0;  // the spread of the runs' wall ratios
  double countsShare = 0;                      // counts alone / ours
  int runs = 0;
  bool identical = true;
  long long leftOld = 0;
};

bool Has(const std::vector<int>& ways, int w);

// A copy of `from` in the work folder that the server may open too.
std::string FreshCopy(const std::string& from, const std::string& work);

// Runs every way once on a small copy (a server holding it when `mode` has one):
// the first attach of a process, or through a server, loads the engine and plugins.
void WarmUp(const std::string& warm, const Mode& mode, const Options& o);

// Times `ways` on fresh copies of the set; ratios of ways not run stay NaN.
Result Measure(const Dataset& d, const Mode& m, const std::vector<int>& ways, const Options& o);

// This program's own path, for its child processes.
std::string SelfPath();

// Runs a program to its end and returns its peak resident memory in bytes.
long long PeakMemory(const std::vector<std::string>& argv);

// Round trips of a child that runs `way` ("attach": attach and detach only) on a
// copy of `from` that the server holds, reached as `mode` reaches it: the times it
// sent to the server and then waited for its answer (a send followed by a receive),
// counted from the client's socket calls with strace. -1 when strace fails.
// With rowLoop, also the round trips of ours' row loop alone: from each pass's
// first row to its last (the marks of RunOurs), and the rows they served.
struct TRowLoopTrips {
  long long Trips = 0, Rows = 0;
};
long long RoundTrips(const std::string& from, const Mode& mode, const Options& o, const char* way,
                     TRowLoopTrips* rowLoop = nullptr);

// Instructions a way executes on a copy of `from` (empty: a 2,000-row set of the
// `tag` column made by a child), engine included, counted by callgrind.
long long CountInstructions(const std::string& work, const std::string& from, const std::string& tag, const char* way);

}  // namespace ostconvert::bench
