// The benchmark's printed report: its tables, figures and targets ("met" /
// "MISSED"), and the constants the targets are judged by.
#pragma once

#include <string>
#include <vector>

#include "measure.h"

namespace ostconvert::bench {

constexpr double kTargetRatio = 0.95;  // ours over the no-count floor, every mode
constexpr double kTargetTotalsShare = 0.05;
constexpr double kBytesPerSelectedRow = 64;

// Through the relays, where round trips are the cost: ours over the no-count
// floor, and ours' round trips per written row in the row loop (rows in groups).
constexpr double kTargetLanRatio = 8;
constexpr double kTargetLanTrips = 0.2;
constexpr double kTargetWanRatio = 20;

// Ours over the no-count floor embedded (realistic set, wall; medians of 5 runs
// with forced writes off, of 3 with them on), as the run stood before it read,
// rewrote and wrote each row in its own transaction with statements reused across
// rows: kBeforeCommit, scripts/bench.sh, 2026-12-18. The run must not lose ground
// against the floor: a later run's figure must reach these less kRatioNoise.
constexpr const char* kBeforeCommit = "c64bf86";
constexpr double kBeforeOverFloorAsync = 1.000;
constexpr double kBeforeOverFloorSync = 0.995;
// Whole runs of that code (medians of 5, 3 with forced writes, or 7) came within
// 3 % below these in all but one of 12 on this shared machine: off 1.000, 1.022,
// 1.033, 1.031, 1.054, 0.976, 1.066 (and 0.776 while other builds ran); on 0.995,
// 0.989, 1.030, 0.968, 1.308. Less than 3 % is noise. Single runs stray by up to
// 30 % (each table shows their spread): a figure of fewer than 3 runs is no verdict.
constexpr double kRatioNoise = 0.03;

// The same by instructions (callgrind, --instructions: the floor's count over
// ours), measured then too. Counts repeat to the last digits: a small margin.
constexpr double kBeforeInstructionsOverFloor = 0.9916;
constexpr double kInstructionsNoise = 0.005;

// The same run through the relay, measured then with this benchmark (a full run,
// medians of 3): rows written per second, ours over the floor, round trips per
// written row. Over five whole runs its o/nc went from 0.85 to 0.99 with a
// primary key and from 0.87 to 0.96 without.
struct TBeforeThroughRelay {
  double oursRowsPerSecond, floorRowsPerSecond, overFloor;
  double oursTripsPerRow, floorTripsPerRow;
};
constexpr TBeforeThroughRelay kBeforeRelayPrimaryKey{114, 133, 0.900, 9.01, 8.00};
constexpr TBeforeThroughRelay kBeforeRelayNotUnique{113, 122, 0.911, 9.03, 8.01};

// The run as it stood before rows travelled in groups (kBeforeGroupsCommit: each
// row found under a lock, written and committed on its own, 4 round trips a row
// with a primary key), 2026-12-19. Embedded ours over the no-count floor: the
// median of three whole runs' medians (forced writes off 1.072, 1.063, 1.086 of
// 3 and 5 runs; on 1.286, 1.178, 0.999 of 3, single runs from 0.910 to 1.321);
// through the loopback server one whole run's median of 3 (single runs 1.407 to
// 1.816). A later run must reach them less kRatioNoise. Through the relays: one
// run each (the WAN's with --group one-by-one, which takes that road).
constexpr const char* kBeforeGroupsCommit = "daceaea";
constexpr double kBeforeGroupsEmbeddedAsync = 1.072;
constexpr double kBeforeGroupsEmbeddedSync = 1.178;
constexpr double kBeforeGroupsLoopback = 1.587;
constexpr TBeforeThroughRelay kBeforeGroupsLanPrimaryKey{369, 186, 1.980, 4.01, 8.00};
constexpr TBeforeThroughRelay kBeforeGroupsLanNotUnique{290, 190, 1.530, 5.05, 8.01};
constexpr TBeforeThroughRelay kBeforeGroupsWan{23, 12, 1.917, 4.12, 8.03};

std::string Thousands(long long n);
const char* Verdict(bool met);
// A right-aligned figure, "-" for one not measured (NaN).
std::string Figure(double value, int width = 6, int decimals = 3);

void PrintHeading(const Options& o);
void PrintMadeSet(const Dataset& d, double seconds);
void PrintLegend();
void PrintTableHead(const Mode& mode);
void PrintNotMeasured(const Dataset& d, const std::string& why);
void PrintRow(const Dataset& d, const std::vector<int>& ways, const Result& r, const Options& o);
// The targets and figures of ours on the realistic set (those of the counts when
// `ways` has them); true when the 0.95 targets (wall and CPU) are met.
bool AddRealisticNotes(const Dataset& d, const std::vector<int>& ways, const Result& r,
                       std::vector<std::string>& notes);
// Ours against today's ratio (embedded, forced writes `sync`).
void AddBeforeNote(bool sync, const Result& r, std::vector<std::string>& notes);
// Ours against the ratio before groups (embedded, or through the loopback server).
void AddBeforeGroupsNote(const Mode& mode, const Result& r, std::vector<std::string>& notes);
void PrintNotes(const std::vector<std::string>& notes);

// The round trips of the loopback mode: ours and the floor on the realistic set.
void PrintRoundTrips(long long attach, long long ours, long long floor, long long written,
                     const TRowLoopTrips& oursLoop);

// What the relay mode measured of one set.
struct TRelayFigures {
  const Dataset* set = nullptr;
  double overFloor = 0;                // NaN when not measured
  double oursRate = 0, floorRate = 0;  // rows written per second
  long long attach = -1, oursTrips = -1, floorTrips = -1;
  TRowLoopTrips oursLoop;  // from each pass's first row to its last
};
void PrintRelayFigures(const DelayRelay& relay, const TRelayFigures& primary, const TRelayFigures& notUnique);

// What the modes add up to, for the closing targets.
struct TTotals {
  bool allRatiosMet = true;
  // Microseconds per written row, embedded, forced writes off; 0 when not measured.
  double perRow5k = 0, perRow50k = 0, floorPerRow5k = 0, floorPerRow50k = 0;
};
void PrintOverallTargets(const TTotals& t);

// Peak resident memory of a process attaching only, of the floor and of ours
// (RunConversion; ostconvert-cli too when cli >= 0), in bytes.
struct TPeaks {
  long long attach = 0, floor = 0, ours = 0, cli = -1;
};
void PrintShortRowsHeading(long long rows, long long selected, double madeSeconds, double fileBytes);
void PrintShortRowsMemory(long long selected, const TPeaks& p);
void PrintBigRowMemory(size_t blobSize, const TPeaks& p);

void PrintInstructions(const Options& o, const Dataset& realistic);

}  // namespace ostconvert::bench
