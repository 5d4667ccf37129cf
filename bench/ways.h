// The ways of converting a database that the benchmark times against each other.
// Each takes the name the client is given: a file (embedded, or through the
// loopback provider when a server holds it) or a name with a server part
// ("127.0.0.1/PORT:/path", the relay). Each attaches, does its work and detaches;
// a failure throws.
#pragma once

#include <string>

namespace ostconvert::bench {

// The core as ostconvert-cli runs it: deployment settings applied to the form's
// components, on the name the command line would give the client (NameForClient).
// Between its first counter (after its first row, or its first group) and its
// last a pass marks the row loop for the round trips' count: a call of access()
// on kRowLoopMark + "start", then + "end-N" for the N rows after the first
// counter's.
void RunOurs(const std::string& database);
inline constexpr const char* kRowLoopMark = "/ostconvert-bench-row-loop/";
// The environment variable that carries --group N to ours' child processes.
inline constexpr const char* kGroupVariable = "OSTCONVERT_BENCH_GROUP";
void MarkRowLoop(const std::string& mark);
// Our per-row work straight on the client API (read-committed reading transaction
// and cursor, BLOB read, the update prepared anew, BLOB create and write, execute,
// commit per row), with no pass total: the floor.
void RunFloorNoCount(const std::string& database);
// The same loop with a count(*) before each pass's selection.
void RunFloorWithCounts(const std::string& database);
// One "update ... set xmldsc = replace(replace(...))" statement.
void RunSetBased(const std::string& database);
// The two count(*) statements and nothing else (writes nothing).
void RunCountsAlone(const std::string& database);

enum WayIndex { kOurs, kFloorNoCount, kFloorWithCounts, kSetBased, kCountsAlone, kWayCount };
struct Way {
  const char* child;  // the --child name
  void (*run)(const std::string&);
  bool writes;
};
inline constexpr Way kWays[kWayCount] = {
    {"ours", RunOurs, true},    {"floor", RunFloorNoCount, true},  {"floor-counts", RunFloorWithCounts, true},
    {"set", RunSetBased, true}, {"counts", RunCountsAlone, false},
};

}  // namespace ostconvert::bench
