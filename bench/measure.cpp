/*
 * Runs the entries of kWays on throwaway copies of a database file and turns what they cost into
 * figures. Wall and CPU time are taken in this process, while peak memory, round trips and
 * instruction counts come from child processes. When a server is involved, a holder connection to
 * the copy is opened before the way runs and closed before the copy is deleted. Copies made by
 * FreshCopy share one name per process, so the work goes strictly one copy at a time.
 */
#include "measure.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_client.h"
#include "ways.h"

namespace fs = std::filesystem;
using namespace ostconvert::testclient;

namespace ostconvert::bench {

std::string Mode::NameOf(const std::string& copy) const {
  if (reach == Reach::Relay) return "127.0.0.1/" + std::to_string(relay->Port()) + ":" + copy;
  return copy;
}

std::string AtServer(const std::string& copy) { return "127.0.0.1:" + copy; }

namespace {

// Covers all threads of this process, the relay's too, which is why WorkCpuSeconds takes that part
// off again.
double CpuSeconds() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The private server's process (scripts/bench.sh), or 0.
pid_t ServerPid() {
  // Without the variable or a readable pid the result is 0, and WorkCpuSeconds then counts no
  // server time.
  const char* dir = std::getenv("OSTCONVERT_ISOLATED_DIR");
  if (dir == nullptr) return 0;
  std::ifstream f(std::string(dir) + "/server.pid");
  long pid = 0;
  return f >> pid ? static_cast<pid_t>(pid) : 0;
}

// A process's user + system time, all its threads.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself hold spaces or a ')', so fields are
  // counted from the last one. Skipping ") " lands on field 3; fields 14 and 15 are user and
  // system time in clock ticks. At 100 ticks a second, 150 and 50 give 2.0 seconds.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The CPU time a way's figure counts: this process (less the relay's thread, which
// stands for the network) and the server's.
double WorkCpuSeconds(const Mode& m, pid_t server) {
  return CpuSeconds() - (m.relay != nullptr ? m.relay->CpuSeconds() : 0) + (server ? ProcessCpuSeconds(server) : 0);
}

// Takes its own copy because sorting would break the run order the callers index by. {3, 1, 2}
// gives 2, {1, 2, 3, 4} gives 2.5, and an empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Depends on the order of the rows as well as their content, so two results match only if read in
// the same order. The multiplication wraps modulo 2^64, which is defined for unsigned values.
uint64_t Fingerprint(const std::vector<Row>& rows) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
  };
  for (const Row& r : rows) {
    mix(reinterpret_cast<const char*>(&r.id), sizeof r.id);
    mix(r.text.data(), r.text.size());
  }
  return h;
}

long long RowsStillOld(const std::vector<Row>& rows) {
  long long n = 0;
  for (const Row& r : rows)
    if (r.text.find("urlsub") != std::string::npos || r.text.find("url   ") != std::string::npos) ++n;
  return n;
}

}  // namespace

bool Has(const std::vector<int>& ways, int w) { return std::find(ways.begin(), ways.end(), w) != ways.end(); }

std::string FreshCopy(const std::string& from, const std::string& work) {
  // The pid keeps concurrent processes apart, but a second call in this process replaces the first
  // copy. The sync below flushes the new file now, so that its writing does not fall into a timed
  // run.
  const std::string copy = work + "/run-" + std::to_string(getpid()) + ".fdb";
  fs::remove(copy);
  fs::copy_file(from, copy);
  ::chmod(copy.c_str(), 0666);  // the server runs as its own user
  ::sync();
  return copy;
}

void WarmUp(const std::string& warm, const Mode& mode, const Options& o) {
  for (const Way& way : kWays) {
    const std::string copy = FreshCopy(warm, o.work);
    isc_db_handle holder = 0;
    // Attached before the way runs, so that the server already has the file open when a plain path
    // is tried.
    if (mode.Server()) holder = Attach(AtServer(copy));
    way.run(mode.NameOf(copy));
    if (mode.Server()) Detach(holder);
    fs::remove(copy);
  }
}

Result Measure(const Dataset& d, const Mode& m, const std::vector<int>& ways, const Options& o) {
  const std::string base = o.work + "/" + d.name + (m.sync ? "-sync" : "-async") + ".fdb";
  fs::copy_file(d.path, base, fs::copy_options::overwrite_existing);
  // Set once on the base rather than on the dataset: the dataset stays as it was, and the copies
  // made from the base carry the setting.
  if (m.sync) Gfix(base, "sync");
  // Indexed by way, then by run. The ratios below pair entries of the same run, so a way may
  // appear only once in `ways`.
  std::vector<double> times[kWayCount], cpu[kWayCount];
  uint64_t prints[kWayCount] = {};
  Result result;
  // With o.runs at 5, a slow case gets 3 runs; an o.runs of 2 stays 2.
  result.runs = d.rows > 20000 || m.sync || m.Server() ? std::min(o.runs, 3) : o.runs;
  const pid_t server = m.Server() ? ServerPid() : 0;
  for (int run = 0; run < result.runs; ++run) {
    // Each run starts with another way, so that no way always goes first.
    for (size_t turn = 0; turn < ways.size(); ++turn) {
      // For ways {a, b, c}, run 0 goes a, b, c and run 1 goes b, c, a.
      const int w = ways[(turn + static_cast<size_t>(run)) % ways.size()];
      const std::string copy = FreshCopy(base, o.work);
      isc_db_handle holder = 0;
      // With the server holding the file, the plain path falls through to it.
      if (m.Server()) holder = Attach(AtServer(copy));
      // The CPU figures are read outside the two clock readings, so that parsing /proc adds
      // nothing to the wall time.
      const double cpuStart = WorkCpuSeconds(m, server);
      const auto start = std::chrono::steady_clock::now();
      kWays[w].run(m.NameOf(copy));
      const auto stop = std::chrono::steady_clock::now();
      cpu[w].push_back(WorkCpuSeconds(m, server) - cpuStart);
      times[w].push_back(std::chrono::duration<double>(stop - start).count());
      // Reading the rows back comes after both figures are taken, and one run is enough for it.
      if (run == 0 && o.verify && kWays[w].writes) {
        const auto rows = ReadAll(m.Server() ? AtServer(copy) : copy);
        prints[w] = Fingerprint(rows);
        result.leftOld += RowsStillOld(rows);
      }
      if (m.Server()) Detach(holder);
      fs::remove(copy);
    }
  }
  fs::remove(base);
  // Per run: f(ours' figure, the other way's figure); the median of those.
  auto ratio = [&](const std::vector<double>* of, int w, double (*f)(double, double)) {
    if (!Has(ways, kOurs) || !Has(ways, w)) return std::nan("");
    std::vector<double> each;
    // Pairs by run before taking the median: ours 2, 4, 2 s against 1, 2, 1.5 s gives 0.5, 0.5,
    // 0.75, so 0.5.
    for (int run = 0; run < result.runs; ++run) each.push_back(f(of[kOurs][run], of[w][run]));
    return Median(each);
  };
  const auto overOurs = [](double ours, double other) { return other / ours; };  // as rows/s of ours over theirs
  // The share of ours' time above the other's: 2 s against 1.5 s gives 0.25. It is negative when
  // ours is faster.
  const auto beyond = [](double ours, double other) { return (ours - other) / ours; };
  result.overFloor = ratio(times, kFloorNoCount, overOurs);
  if (Has(ways, kFloorNoCount)) {
    result.overFloorLow = result.overFloorHigh = times[kFloorNoCount][0] / times[kOurs][0];
    for (int run = 1; run < result.runs; ++run) {
      result.overFloorLow = std::min(result.overFloorLow, times[kFloorNoCount][run] / times[kOurs][run]);
      result.overFloorHigh = std::max(result.overFloorHigh, times[kFloorNoCount][run] / times[kOurs][run]);
    }
  }
  result.cpuOverFloor = ratio(cpu, kFloorNoCount, overOurs);
  result.overFloorCounts = ratio(times, kFloorWithCounts, overOurs);
  result.cpuOverFloorCounts = ratio(cpu, kFloorWithCounts, overOurs);
  result.overSet = ratio(times, kSetBased, overOurs);
  result.beyondFloor = ratio(times, kFloorNoCount, beyond);
  result.countsShare = ratio(times, kCountsAlone, overOurs);
  for (int w : ways) {
    result.seconds[w] = Median(times[w]);
    result.cpuSeconds[w] = Median(cpu[w]);
  }
  for (int w : ways)
    if (kWays[w].writes && prints[w] != prints[ways.front()]) result.identical = false;
  return result;
}

std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

long long PeakMemory(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // execv wants non-const pointers but does not write through them. They point into argv's
  // strings, which must outlive the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, STDERR_FILENO);
    execv(args[0], args.data());
    // Reached only if execv fails. _exit skips the exit handlers and stdio buffers inherited from
    // the parent, and the 127 makes the parent throw.
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 reports the usage of this one child, where RUSAGE_CHILDREN would mix in earlier ones.
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw ClientError("child failed: " + argv[0] + " " + argv.back());
  // Linux gives ru_maxrss in kilobytes.
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

long long RoundTrips(const std::string& from, const Mode& mode, const Options& o, const char* way,
                     TRowLoopTrips* rowLoop) {
  const std::string copy = FreshCopy(from, o.work);
  const std::string trace = o.work + "/trace-" + way + ".txt";
  // Goes straight to the server even in relay mode, and belongs to this process, so its traffic is
  // not in the child's trace.
  isc_db_handle holder = Attach(AtServer(copy));
  const std::string cmd =
      "strace -f -qq -e trace=sendto,recvfrom,sendmsg,recvmsg,send,recv,access,faccessat,faccessat2 -o '" + trace +
      "' '" + SelfPath() + "' --child " + way + " '" + mode.NameOf(copy) + "' >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  Detach(holder);
  fs::remove(copy);
  long long trips = -1;
  // strace passes on the exit status of the program it runs, so a failing child also leaves -1.
  if (rc == 0) {
    trips = 0;
    std::ifstream f(trace);
    std::string line;
    bool sent = false, inRowLoop = false;
    long long loopTrips = 0;
    while (std::getline(f, line)) {
      if (line.find("resumed>") != std::string::npos) continue;  // the rest of a call already counted
      if (const size_t mark = line.find(kRowLoopMark); mark != std::string::npos) {
        const std::string what = line.substr(mark + std::strlen(kRowLoopMark));
        if (what.rfind("start", 0) == 0) {
          inRowLoop = true;
          loopTrips = 0;
        } else if (what.rfind("end-", 0) == 0 && rowLoop != nullptr) {
          rowLoop->Trips += loopTrips;
          // atoll stops at the first non-digit, so "end-500" followed by a quote adds 500. Both
          // totals add up over the passes, so the caller's struct must start at zero.
          rowLoop->Rows += std::atoll(what.c_str() + 4);
          inRowLoop = false;
        }
        continue;
      }
      // The leading space matches because strace -f with -o puts the process id before the call's
      // name.
      const bool isSend = line.find(" send") != std::string::npos;
      const bool isReceive = line.find(" recv") != std::string::npos;
      if (isSend) sent = true;
      // Only the first receive after a send counts: send, send, recv, recv, send, recv makes 2
      // trips.
      if (isReceive && sent) {
        ++trips;
        if (inRowLoop) ++loopTrips;
        sent = false;
      }
    }
  }
  fs::remove(trace);
  return trips;
}

long long CountInstructions(const std::string& work, const std::string& from, const std::string& tag, const char* way) {
  const std::string db = work + "/count-" + way + "-" + tag + ".fdb";
  const std::string out = work + "/count-" + way + "-" + tag + ".callgrind";
  const std::string self = SelfPath();
  std::string cmd;
  // The set is made outside valgrind, so its instructions are not counted; if that fails, && skips
  // the measurement and the call throws.
  if (from.empty())  // a 2,000-row set of its own, made by a child
    cmd = "'" + self + "' --child make-" + tag + " '" + db + "' && ";
  else
    fs::copy_file(from, db, fs::copy_options::overwrite_existing);
  cmd += "valgrind --tool=callgrind --callgrind-out-file='" + out + "' '" + self + "' --child " + way + " '" + db +
         "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) throw ClientError("failed: " + cmd);
  // Stays -1 if the output cannot be opened or has no matching line; with several, the last one
  // wins. "summary: 12345" gives 12345.
  long long total = -1;
  std::FILE* f = std::fopen(out.c_str(), "r");
  char line[512];
  while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, "summary:", 8) == 0 || std::strncmp(line, "totals:", 7) == 0)
      total = std::atoll(std::strchr(line, ':') + 1);
  if (f != nullptr) std::fclose(f);
  fs::remove(db);
  fs::remove(out);
  return total;
}

}  // namespace ostconvert::bench
