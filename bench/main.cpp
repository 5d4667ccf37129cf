// ostconvert-bench: what our conversion costs next to the least that the same
// per-row work can cost on the client API, and next to one set-based update.
//
// It makes its databases through the engine (datasets.h), then times the ways of
// converting identical fresh copies of each (ways.h; median of several runs, each
// way first in turn: measure.h): ours (RunConversion as the command-line front end
// runs it), the floor with no count and with counts, the set-based update and the
// counts alone. It does so embedded (forced writes off and on), through the private
// loopback server, and through that server behind a relay of its own that delays
// each direction by 0.25 ms, as a LAN would (relay.h). It also measures peak memory
// (a million short rows, one 64 MB row), round trips per written row through a
// server, and on request instructions (callgrind). It prints figures, ratios and
// targets ("met" / "MISSED": report.h); it asserts nothing.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datasets.h"
#include "measure.h"
#include "relay.h"
#include "report.h"
#include "test_client.h"
#include "ways.h"

namespace fs = std::filesystem;
using namespace ostconvert::testclient;

namespace ostconvert::bench {

namespace {

// The private server of scripts/isolated-server.sh listens here, in its own network
// namespace; the relay forwards to it.
constexpr int kServerPort = 3050;
constexpr std::chrono::microseconds kLanDelay(250);
constexpr std::chrono::microseconds kWanDelay(5000);

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const Dataset* Find(const std::vector<Dataset>& sets, const std::string& name) {
  for (const Dataset& d : sets)
    if (d.name == name) return &d;
  return nullptr;
}

bool RelayRuns(const Options& o) { return o.server && o.relay; }

std::vector<Dataset> MakeDataSets(const Options& o) {
  std::vector<Dataset> sets{
      {"realistic-20k", "realistic 20,000 x 4 KB BLOB", Column::Blob, 20000, Mix::Realistic, Key::Primary, "", 0}};
  if (!o.quick)
    sets.push_back({"blob-5k", "5,000 x 4 KB BLOB", Column::Blob, 5000, Mix::ThreeQuarters, Key::Primary, "", 0});
  if (o.large)
    sets.push_back({"blob-50k", "50,000 x 4 KB BLOB", Column::Blob, 50000, Mix::ThreeQuarters, Key::Primary, "", 0});
  if (!o.quick)
    sets.push_back(
        {"varchar-5k", "5,000 x 4 KB VARCHAR(8000)", Column::Varchar, 5000, Mix::ThreeQuarters, Key::Primary, "", 0});
  // The realistic mix with no unique key on id: the write-back has to ask for its
  // row count, a round trip more than with a primary key.
  if (!o.quick || RelayRuns(o))
    sets.push_back(
        {"nokey-5k", "realistic 5,000 BLOB, no key", Column::Blob, 5000, Mix::Realistic, Key::NotUnique, "", 0});
  // Through the WAN relay the floor's 8 round trips a row take 80 ms: a tenth of
  // the realistic set keeps it within a minute.
  if (RelayRuns(o))
    sets.push_back({"wan-2k", "realistic 2,000 x 4 KB BLOB", Column::Blob, 2000, Mix::Realistic, Key::Primary, "", 0});
  for (Dataset& d : sets) {
    d.path = o.work + "/template-" + d.name + ".fdb";
    const auto start = std::chrono::steady_clock::now();
    MakeDatabase(d.path, d.column, d.rows, 4096, d.mix, d.key);
    d.written = RowsSelected(d.mix, d.rows);
    PrintMadeSet(d, SecondsSince(start));
  }
  return sets;
}

using Plan = std::vector<std::pair<Mode, std::vector<const Dataset*>>>;

Plan MakePlan(const Options& o, const std::vector<Dataset>& sets, const DelayRelay* lan, const DelayRelay* wan) {
  const Dataset* realistic = &sets.front();
  Plan plan;
  plan.push_back({{"embedded, forced writes off", false}, {}});
  for (const Dataset& d : sets)
    if ((!o.quick || &d == realistic) && d.name != "wan-2k") plan.back().second.push_back(&d);
  // Forced writes make every commit wait for the disk: the realistic set alone keeps
  // that mode within minutes.
  if (o.sync) plan.push_back({{"embedded, forced writes on", true}, {realistic}});
  if (o.server) {
    plan.push_back({{"loopback server, forced writes off", false, Reach::Loopback}, {realistic}});
    if (!o.quick) plan.back().second.push_back(Find(sets, "blob-5k"));
  }
  if (lan != nullptr)
    plan.push_back({{"through a relay to the loopback server, 0.25 ms each way (a LAN), forced writes off", false,
                     Reach::Relay, lan},
                    {realistic, Find(sets, "nokey-5k")}});
  if (wan != nullptr)
    plan.push_back(
        {{"through a relay to the loopback server, 5 ms each way (a WAN), forced writes off", false, Reach::Relay, wan},
         {Find(sets, "wan-2k")}});
  return plan;
}

// All ways on the realistic set; the others, and the relay, where a way takes ten
// times as long, keep to what their figures need.
std::vector<int> WaysFor(const Dataset& d, const Mode& mode, const Dataset& realistic) {
  std::vector<int> ways{kOurs, kFloorNoCount, kFloorWithCounts, kSetBased};
  if (&d == &realistic) ways.push_back(kCountsAlone);
  if (d.rows > 20000 || (mode.Server() && &d != &realistic) || mode.reach == Reach::Relay)
    ways = {kOurs, kFloorNoCount};
  return ways;
}

// Makes sure the private server of scripts/bench.sh is up (starting is idempotent),
// then warms it up; a failure shows in what Measure reports.
void PrepareServer(const Mode& mode, const std::string& warm, const Options& o) {
  const char* control = std::getenv("OSTCONVERT_SERVER_CONTROL");
  if (control != nullptr) {
    const std::string start = std::string("'").append(control).append("' start");
    std::system(start.c_str());
  }
  try {
    WarmUp(warm, mode, o);
  } catch (const std::exception&) {
  }
}

// Times the mode's sets, prints its table and notes, and counts its round trips.
void MeasureMode(const Mode& mode, const std::vector<const Dataset*>& data, const Dataset& realistic,
                 const std::string& warm, const Options& o, TTotals& totals) {
  if (mode.Server()) PrepareServer(mode, warm, o);
  PrintTableHead(mode);
  std::vector<std::string> notes;
  TRelayFigures primary, notUnique;
  for (const Dataset* d : data) {
    const std::vector<int> ways = WaysFor(*d, mode, realistic);
    Result r;
    try {
      r = Measure(*d, mode, ways, o);
    } catch (const std::exception& e) {
      PrintNotMeasured(*d, e.what());
      if (d == &realistic) totals.allRatiosMet = false;
      continue;
    }
    if (!mode.sync && !mode.Server() && d->mix == Mix::ThreeQuarters && d->column == Column::Blob) {
      (d->rows == 5000 ? totals.perRow5k : totals.perRow50k) = r.seconds[kOurs] / static_cast<double>(d->written) * 1e6;
      (d->rows == 5000 ? totals.floorPerRow5k : totals.floorPerRow50k) =
          r.seconds[kFloorNoCount] / static_cast<double>(d->written) * 1e6;
    }
    PrintRow(*d, ways, r, o);
    if (mode.reach == Reach::Relay) {
      TRelayFigures& f = d->key == Key::Primary ? primary : notUnique;
      f.set = d;
      f.overFloor = r.overFloor;
      f.oursRate = static_cast<double>(d->written) / r.seconds[kOurs];
      f.floorRate = static_cast<double>(d->written) / r.seconds[kFloorNoCount];
    }
    if (d != &realistic) continue;
    totals.allRatiosMet = AddRealisticNotes(*d, ways, r, notes) && totals.allRatiosMet;
    if (mode.reach == Reach::Embedded) AddBeforeNote(mode.sync, r, notes);
    if (mode.reach != Reach::Relay) AddBeforeGroupsNote(mode, r, notes);
  }
  PrintNotes(notes);
  if (mode.reach == Reach::Loopback) {
    // Not timed: strace slows the client down; only the calls are counted.
    TRowLoopTrips loop;
    const long long ours = RoundTrips(realistic.path, mode, o, kWays[kOurs].child, &loop);
    const long long floor = RoundTrips(realistic.path, mode, o, kWays[kFloorNoCount].child);
    const long long attach = RoundTrips(realistic.path, mode, o, "attach");
    PrintRoundTrips(attach, ours, floor, realistic.written, loop);
  }
  if (mode.reach == Reach::Relay) {
    const long long attach = RoundTrips(realistic.path, mode, o, "attach");
    for (TRelayFigures* f : {&primary, &notUnique}) {
      if (f->set == nullptr) continue;
      f->attach = attach;
      f->oursTrips = RoundTrips(f->set->path, mode, o, kWays[kOurs].child, &f->oursLoop);
      f->floorTrips = RoundTrips(f->set->path, mode, o, kWays[kFloorNoCount].child);
    }
    PrintRelayFigures(*mode.relay, primary, notUnique);
  }
}

// Peak memory of converting a copy of `from`: attaching only, the floor, ours, and
// ostconvert-cli when asked and built.
TPeaks MeasurePeaks(const std::string& from, const Options& o, bool cli) {
  auto peakOn = [&](const std::vector<std::string>& argv) {
    const std::string copy = o.work + "/memory-run.fdb";
    fs::copy_file(from, copy, fs::copy_options::overwrite_existing);
    std::vector<std::string> full = argv;
    full.push_back(copy);
    const long long bytes = PeakMemory(full);
    fs::remove(copy);
    return bytes;
  };
  TPeaks p;
  p.attach = peakOn({SelfPath(), "--child", "attach"});
  p.floor = peakOn({SelfPath(), "--child", "floor"});
  p.ours = peakOn({SelfPath(), "--child", "ours"});
#ifdef OSTCONVERT_CLI_PATH
  if (cli && fs::exists(OSTCONVERT_CLI_PATH)) p.cli = peakOn({OSTCONVERT_CLI_PATH});
#else
  (void)cli;
#endif
  return p;
}

void ShortRowsMemory(const Options& o) {
  const long long rows = o.shortRows;
  const std::string path = o.work + "/template-short.fdb";
  const auto start = std::chrono::steady_clock::now();
  MakeShortTexts(path, rows);
  const long long selected = RowsSelected(Mix::Realistic, rows);
  PrintShortRowsHeading(rows, selected, SecondsSince(start), static_cast<double>(fs::file_size(path)));
  PrintShortRowsMemory(selected, MeasurePeaks(path, o, false));
  fs::remove(path);
}

void BigRowMemory(const Options& o) {
  const size_t blobSize = 64u << 20;
  const std::string path = o.work + "/template-big.fdb";
  MakeDatabase(path, Column::Blob, 1, blobSize, Mix::ThreeQuarters);
  PrintBigRowMemory(blobSize, MeasurePeaks(path, o, true));
  fs::remove(path);
}

void PrepareWorkFolder(const Options& o) {
  fs::create_directories(o.work);
  ::chmod(o.work.c_str(), 0777);  // the server runs as its own user
}

// The first attach of a process (or through a server) loads the engine and its
// plugins: a small set on which each way runs once before anything is timed.
std::string MakeWarmUpSet(const Options& o) {
  const std::string warm = o.work + "/warm.fdb";
  MakeDatabase(warm, Column::Blob, 16, 4096, Mix::ThreeQuarters);
  WarmUp(warm, Mode{"", false}, o);
  return warm;
}

std::unique_ptr<DelayRelay> StartRelay(const Options& o, std::chrono::microseconds delay) {
  return RelayRuns(o) ? std::make_unique<DelayRelay>(kServerPort, delay) : nullptr;
}

TTotals MeasureModes(const Plan& plan, const Dataset& realistic, const std::string& warm, const Options& o) {
  PrintLegend();
  TTotals totals;
  for (const auto& [mode, data] : plan) MeasureMode(mode, data, realistic, warm, o, totals);
  return totals;
}

void RemoveFiles(const std::vector<Dataset>& sets, const std::string& warm) {
  fs::remove(warm);
  for (const Dataset& d : sets) fs::remove(d.path);
}

int Main(const Options& o) {
  PrepareWorkFolder(o);
  PrintHeading(o);
  const std::vector<Dataset> sets = MakeDataSets(o);
  const std::string warm = MakeWarmUpSet(o);
  const std::unique_ptr<DelayRelay> lan = StartRelay(o, kLanDelay), wan = StartRelay(o, kWanDelay);
  PrintOverallTargets(MeasureModes(MakePlan(o, sets, lan.get(), wan.get()), sets.front(), warm, o));
  if (o.million) ShortRowsMemory(o);
  if (o.big) BigRowMemory(o);
  if (o.instructions) PrintInstructions(o, sets.front());
  RemoveFiles(sets, warm);
  return 0;
}

int Child(const std::string& what, const std::string& path) {
  if (what == "make-blob" || what == "make-varchar") {
    // A 2,000-row database for profiling one way in isolation.
    MakeDatabase(path, what == "make-blob" ? Column::Blob : Column::Varchar, 2000, 4096, Mix::ThreeQuarters);
    return 0;
  }
  if (what == "make-short") {  // the 1,000,000-row set, for looking at it by hand
    MakeShortTexts(path, 1000000);
    return 0;
  }
  if (what == "make-realistic") {
    MakeDatabase(path, Column::Blob, 20000, 4096, Mix::Realistic);
    return 0;
  }
  if (what == "attach") {
    isc_db_handle db = Attach(path);
    Detach(db);
    return 0;
  }
  for (const Way& way : kWays) {
    if (what == way.child) {
      way.run(path);
      return 0;
    }
  }
  return 2;
}

}  // namespace

}  // namespace ostconvert::bench

int main(int argc, char** argv) {
  using namespace ostconvert::bench;
  Options o;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      if (a == "--child" && i + 2 < argc) return Child(argv[i + 1], argv[i + 2]);
      if (a == "--runs" && i + 1 < argc) {
        o.runs = std::max(1, std::atoi(argv[++i]));
      } else if (a == "--work" && i + 1 < argc) {
        o.work = argv[++i];
      } else if (a == "--quick") {
        o.runs = 1;
        o.large = false;
        o.sync = false;
        o.shortRows = 200000;
        o.big = false;
        o.quick = true;
      } else if (a == "--no-server") {
        o.server = false;
      } else if (a == "--no-relay") {
        o.relay = false;
      } else if (a == "--no-sync") {
        o.sync = false;
      } else if (a == "--no-50k") {
        o.large = false;
      } else if (a == "--no-1m") {
        o.million = false;
      } else if (a == "--no-64mb") {
        o.big = false;
      } else if (a == "--no-verify") {
        o.verify = false;
      } else if (a == "--group" && i + 1 < argc) {
        setenv(kGroupVariable, argv[++i], 1);
      } else if (a == "--instructions") {
        o.instructions = true;
      } else {
        std::fprintf(stderr,
                     "usage: ostconvert-bench [--runs N] [--work DIR] [--quick] [--no-server] [--no-relay] "
                     "[--no-sync] [--no-50k] [--no-1m] [--no-64mb] [--no-verify] [--instructions] [--group N]\n");
        return 2;
      }
    }
    return Main(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ostconvert-bench: %s\n", e.what());
    return 1;
  }
}
