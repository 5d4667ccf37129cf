// ostconvert-bench: what our conversion costs next to the least that the same
// per-row work can cost on the client API, and next to one set-based update.
//
// It makes its databases through the engine, then times three ways of converting
// identical fresh copies of each (median of several runs):
//   ours   RunConversion of the core, wired as the command-line front end wires it;
//   floor  a bare loop on the client API doing the same per-row work (read-committed
//          reading transaction and cursor, the per-pass count(*), BLOB read, the
//          update prepared anew, BLOB create and write, execute, commit per row);
//   set    one "update ... set xmldsc = replace(replace(...))" statement.
// It prints figures and ratios; it asserts nothing.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/fb_direct.h"
#include "conversion/passes.h"
#include "conversion/run.h"
#include "settings/deployment_settings.h"

namespace fs = std::filesystem;
using namespace fbdirect;

namespace {

// ---- options ------------------------------------------------------------------

struct Options {
  int runs = 5;       // 5,000-row sets and the server; the 50,000-row set takes at most 3
  std::string work = "/tmp/ostconvert-bench";
  bool sync = true;
  bool server = true;
  bool large = true;
  bool big = true;
  bool verify = true;
  bool instructions = false;
};

// ---- data -----------------------------------------------------------------------

enum class Column { Blob, Varchar };
enum class Kind { Urlsub, Blanks, Neither };

Kind KindOfRow(long long id) {
  switch (id % 4) {
    case 0:
    case 1:
      return Kind::Urlsub;
    case 2:
      return Kind::Blanks;
    default:
      return Kind::Neither;
  }
}

// Cyrillic words in windows-1251 (bytes 0xC0..0xFF) between plain XML.
std::string CyrillicWord(std::mt19937& rng) {
  std::uniform_int_distribution<int> length(3, 9), letter(0xC0, 0xFF);
  std::string w;
  for (int n = length(rng); n > 0; --n) w += static_cast<char>(letter(rng));
  return w;
}

// About `size` bytes of XML; a tag pair of the row's kind every ~1 KB.
std::string RowText(long long id, Kind kind, size_t size) {
  std::mt19937 rng(static_cast<unsigned>(id * 2654435761u));
  std::string open = "<url>", close = "</url>";
  if (kind == Kind::Urlsub) open = "<urlsub>", close = "</urlsub>";
  if (kind == Kind::Blanks) open = "<url   >", close = "</url   >";
  std::string t = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><object id=\"" + std::to_string(id) + "\">";
  size_t nextTag = 0;
  while (t.size() + 40 < size) {
    if (t.size() >= nextTag) {
      t += open + "http://example.org/" + std::to_string(id) + "/" + std::to_string(t.size()) + close;
      nextTag = t.size() + 1000;
    }
    t += "<p>" + CyrillicWord(rng) + " " + CyrillicWord(rng) + "</p>";
  }
  t += "</object>";
  return t;
}

void Gfix(const std::string& path, const char* mode) {
  const std::string cmd = "gfix -user SYSDBA -password masterkey -write " + std::string(mode) + " '" + path + "'";
  if (std::system(cmd.c_str()) != 0) throw FbError("failed: " + cmd);
}

// A database with `rows` rows of about 4 KB (or one row of `bigSize` bytes).
void MakeDatabase(const std::string& path, Column column, long long rows, size_t rowSize) {
  fs::remove(path);
  CreateDatabase(path);
  Gfix(path, "async");  // loading is not what is measured
  isc_db_handle db = Attach(path);
  {
    isc_tr_handle tr = Start(db);
    Execute(db, tr,
            std::string("create table dbtable(id integer not null primary key, xmldsc ") +
                (column == Column::Blob ? "blob sub_type text" : "varchar(8000)") + ")");
    Commit(tr);
  }
  ISC_STATUS_ARRAY status{};
  isc_tr_handle tr = Start(db);
  isc_stmt_handle st = 0;
  isc_dsql_allocate_statement(status, &db, &st);
  Check(status, "allocate");
  isc_dsql_prepare(status, &tr, &st, 0, "insert into dbtable(id, xmldsc) values (?, ?)", SQL_DIALECT_V6, nullptr);
  Check(status, "prepare insert");
  Sqlda in(2);
  in->sqld = 2;
  ISC_LONG id = 0;
  ISC_QUAD blobId{};
  in->sqlvar[0].sqltype = SQL_LONG;
  in->sqlvar[0].sqllen = sizeof id;
  in->sqlvar[0].sqldata = reinterpret_cast<char*>(&id);
  for (long long i = 1; i <= rows; ++i) {
    id = static_cast<ISC_LONG>(i);
    std::string text = RowText(i, rows == 1 ? Kind::Urlsub : KindOfRow(i), rowSize);
    BindText(in->sqlvar[1], db, tr, column == Column::Blob, text, blobId);
    isc_dsql_execute(status, &tr, &st, SQL_DIALECT_V6, in.get());
    Check(status, "insert");
    if (i % 5000 == 0) {
      Commit(tr);
      tr = Start(db);
    }
  }
  Commit(tr);
  isc_dsql_free_statement(status, &st, DSQL_drop);
  Detach(db);
}

// ---- the three ways ---------------------------------------------------------------

// The core as the command-line front end runs it: deployment settings applied to
// the form's components, RunConversion with window operations that keep captions.
void RunOurs(const std::string& path) {
  using namespace ostconvert;
  TDeploymentSettings settings;
  settings.UserName = "SYSDBA";
  settings.Password = "masterkey";
  settings.LcCtype = "WIN1251";
  settings.LibraryName = "libfbclient.so.2";
  TConversionComponents components;
  ApplyDeploymentSettings(settings, fs::current_path().string(), components.pFIBDatabase1);
  std::string status, counter;
  TWindowOperations window{
      [] { throw FbError("the benchmark's database file is missing"); },
      [&](const std::string& text) { status = text; },
      [&](TCounterLabel, const std::string& text) { counter = text; },
      [] {},
  };
  RunConversion(path, components, window);
  if (status != kStatusDone) throw FbError("our run did not finish");
}

// The same per-row work, written straight on the client API.
void RunFloor(const std::string& path) {
  const auto& passes = ostconvert::ConversionPasses();
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = Attach(path);
  isc_tr_handle reading = Start(db);
  isc_stmt_handle select = 0, update = 0;
  isc_dsql_allocate_statement(status, &db, &select);
  Check(status, "allocate");
  isc_dsql_allocate_statement(status, &db, &update);
  Check(status, "allocate");

  for (const auto& pass : passes) {
    // The pass total, counted by the server right before the selection.
    {
      const std::string sql = ostconvert::PassCountSql(pass) + "\r\n";
      Sqlda out(1);
      isc_dsql_prepare(status, &reading, &select, 0, sql.c_str(), SQL_DIALECT_V6, out.get());
      Check(status, "prepare count");
      ISC_INT64 count = 0;
      short null = 0;
      out->sqlvar[0].sqltype = SQL_INT64 | 1;
      out->sqlvar[0].sqldata = reinterpret_cast<char*>(&count);
      out->sqlvar[0].sqlind = &null;
      isc_dsql_execute(status, &reading, &select, SQL_DIALECT_V6, nullptr);
      Check(status, "execute count");
      if (isc_dsql_fetch(status, &select, SQL_DIALECT_V6, out.get()) != 0) Check(status, "fetch count");
      isc_dsql_free_statement(status, &select, DSQL_close);
      Check(status, "close count");
    }

    const std::string sql = pass.SelectionSql + "\r\n";
    Sqlda out(2);
    isc_dsql_prepare(status, &reading, &select, 0, sql.c_str(), SQL_DIALECT_V6, out.get());
    Check(status, "prepare select");
    ISC_LONG id = 0;
    short nulls[2] = {};
    out->sqlvar[0].sqltype = SQL_LONG | 1;
    out->sqlvar[0].sqldata = reinterpret_cast<char*>(&id);
    out->sqlvar[0].sqlind = &nulls[0];
    const TextColumn column(out->sqlvar[1], &nulls[1]);
    isc_dsql_execute(status, &reading, &select, SQL_DIALECT_V6, nullptr);
    Check(status, "execute select");

    // The text our statement layer sends for the write-back, markers in place of names.
    const std::string updateText = "update dbtable set xmldsc=? where id=?;\r\n";
    std::string text;
    Sqlda in(2);
    in->sqld = 2;
    for (;;) {
      const ISC_STATUS r = isc_dsql_fetch(status, &select, SQL_DIALECT_V6, out.get());
      if (r == 100) break;
      Check(status, "fetch");
      column.Read(db, reading, text);
      std::string rewritten = ostconvert::RewriteTags(std::move(text), pass);
      const std::string idText = std::to_string(id);

      isc_tr_handle writing = Start(db);
      isc_dsql_prepare(status, &writing, &update, 0, updateText.c_str(), SQL_DIALECT_V6, nullptr);
      Check(status, "prepare update");
      ISC_QUAD blobId{};
      BindText(in->sqlvar[0], db, writing, column.IsBlob(), rewritten, blobId);
      XSQLVAR& k = in->sqlvar[1];
      k.sqltype = SQL_TEXT;
      k.sqllen = static_cast<short>(idText.size());
      k.sqldata = const_cast<char*>(idText.data());
      isc_dsql_execute(status, &writing, &update, SQL_DIALECT_V6, in.get());
      Check(status, "execute update");
      Commit(writing);
      text = std::move(rewritten);  // keeps the buffer for the next row
    }
    isc_dsql_free_statement(status, &select, DSQL_close);
    Check(status, "close select");
  }
  isc_dsql_free_statement(status, &select, DSQL_drop);
  isc_dsql_free_statement(status, &update, DSQL_drop);
  Rollback(reading);
  Detach(db);
}

void RunSetBased(const std::string& path) {
  isc_db_handle db = Attach(path);
  isc_tr_handle tr = Start(db);
  Execute(db, tr,
          "update dbtable set xmldsc = replace(replace(replace(replace(xmldsc, '<urlsub>', '<url>'), "
          "'</urlsub>', '</url>'), '<url   >', '<url>'), '</url   >', '</url>') "
          "where xmldsc like '%urlsub%' or xmldsc like '%url   %'");
  Commit(tr);
  Detach(db);
}

// ---- measuring ------------------------------------------------------------------

struct Dataset {
  std::string name;
  std::string label;
  Column column;
  long long rows;
  std::string path;  // template, forced writes off
  long long written = 0;  // rows both passes write back
};

struct Mode {
  std::string label;
  bool sync;
  bool server;
};

double CpuSeconds() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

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

struct Result {
  double seconds[3];
  double cpuSeconds[3];  // this process's user + system time: the engine runs in it when embedded
  // Medians of the ratios within each run, whose ways ran back to back: a machine
  // that speeds up or slows down between runs moves all three alike.
  double oursOverFloor, oursOverSet, cpuOursOverFloor;
  bool identical;
  long long leftOld;
};

using Way = void (*)(const std::string&);
constexpr Way kWays[3] = {RunOurs, RunFloor, RunSetBased};

Result Measure(const Dataset& d, const Mode& m, const Options& o) {
  const std::string base = o.work + "/" + d.name + (m.sync ? "-sync" : "-async") + ".fdb";
  fs::copy_file(d.path, base, fs::copy_options::overwrite_existing);
  if (m.sync) Gfix(base, "sync");
  std::vector<double> times[3], cpu[3];
  uint64_t prints[3] = {};
  Result result{{}, {}, 0, 0, 0, true, 0};
  const int runs = d.rows > 5000 ? std::min(o.runs, 3) : o.runs;
  for (int run = 0; run < runs; ++run) {
    // Each run starts with another way, so that no way always goes first.
    for (int turn = 0; turn < 3; ++turn) {
      const int w = (turn + run) % 3;
      const std::string copy = o.work + "/run-" + std::to_string(getpid()) + ".fdb";
      fs::remove(copy);
      fs::copy_file(base, copy);
      ::chmod(copy.c_str(), 0666);  // the server runs as its own user
      ::sync();
      isc_db_handle holder = 0;
      // With the server holding the file, the plain path falls through to it.
      if (m.server) holder = Attach("127.0.0.1:" + copy);
      const double cpuStart = CpuSeconds();
      const auto start = std::chrono::steady_clock::now();
      kWays[w](copy);
      const auto stop = std::chrono::steady_clock::now();
      cpu[w].push_back(CpuSeconds() - cpuStart);
      times[w].push_back(std::chrono::duration<double>(stop - start).count());
      if (run == 0 && o.verify) {
        const auto rows = ReadAll(m.server ? "127.0.0.1:" + copy : copy);
        prints[w] = Fingerprint(rows);
        result.leftOld += RowsStillOld(rows);
      }
      if (m.server) Detach(holder);
      fs::remove(copy);
    }
  }
  fs::remove(base);
  std::vector<double> overFloor, overSet, cpuOverFloor;
  for (size_t run = 0; run < times[0].size(); ++run) {
    overFloor.push_back(times[1][run] / times[0][run]);  // rows/s of ours over the floor's
    overSet.push_back(times[2][run] / times[0][run]);
    cpuOverFloor.push_back(cpu[1][run] / cpu[0][run]);
  }
  result.oursOverFloor = Median(overFloor);
  result.oursOverSet = Median(overSet);
  result.cpuOursOverFloor = Median(cpuOverFloor);
  for (int w = 0; w < 3; ++w) {
    result.seconds[w] = Median(times[w]);
    result.cpuSeconds[w] = Median(cpu[w]);
  }
  result.identical = !o.verify || (prints[0] == prints[1] && prints[1] == prints[2]);
  return result;
}

// ---- memory of the 64 MB row ------------------------------------------------------

// Runs a program to its end and returns its peak resident memory in bytes.
long long PeakMemory(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, STDERR_FILENO);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw FbError("child failed: " + argv[0] + " " + argv.back());
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

// ---- printing -----------------------------------------------------------------------

std::string Thousands(long long n) {
  const std::string digits = std::to_string(n);
  std::string s;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void PrintInstructions(const Options& o);

int Main(const Options& o) {
  fs::create_directories(o.work);
  ::chmod(o.work.c_str(), 0777);
  std::printf("ostconvert benchmark: %u cores, median of %d runs (%d for 50,000 rows), each on a fresh copy\n",
              std::thread::hardware_concurrency(), o.runs, std::min(o.runs, 3));
  std::printf("work folder %s\n\n", o.work.c_str());

  std::vector<Dataset> sets{{"blob-5k", "5,000 x 4 KB BLOB", Column::Blob, 5000, "", 0}};
  if (o.large) sets.push_back({"blob-50k", "50,000 x 4 KB BLOB", Column::Blob, 50000, "", 0});
  sets.push_back({"varchar-5k", "5,000 x 4 KB VARCHAR(8000)", Column::Varchar, 5000, "", 0});
  for (Dataset& d : sets) {
    d.path = o.work + "/template-" + d.name + ".fdb";
    const auto start = std::chrono::steady_clock::now();
    MakeDatabase(d.path, d.column, d.rows, 4096);
    for (long long i = 1; i <= d.rows; ++i) d.written += KindOfRow(i) != Kind::Neither;
    std::printf("made %-28s %s rows, %.0f MB, in %.1f s\n", d.label.c_str(), Thousands(d.rows).c_str(),
                static_cast<double>(fs::file_size(d.path)) / 1048576.0,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }

  // The first attach of a process loads the engine and its plugins: do it, and
  // each way once, before anything is timed.
  {
    const std::string warm = o.work + "/warm.fdb", copy = o.work + "/warm-run.fdb";
    MakeDatabase(warm, Column::Blob, 16, 4096);
    for (Way way : kWays) {
      fs::copy_file(warm, copy, fs::copy_options::overwrite_existing);
      way(copy);
    }
    fs::remove(copy);
    fs::remove(warm);
  }

  std::vector<std::pair<Mode, std::vector<const Dataset*>>> plan;
  plan.push_back({{"embedded, forced writes off", false, false}, {}});
  for (const Dataset& d : sets) plan.back().second.push_back(&d);
  if (o.sync) plan.push_back({{"embedded, forced writes on", true, false}, {&sets.front(), &sets.back()}});
  if (o.server) plan.push_back({{"loopback server, forced writes off", false, true}, {&sets.front()}});

  std::printf("\nrows/s: rows written back (both passes), median; ratios: of rows/s, the median of each run's\n");
  std::printf("own ratio; cpu o/f: likewise of this process's CPU time (embedded: the engine's included)\n");
  std::printf("%-35s %-27s %7s %10s %10s %10s %10s %9s %9s  %s\n", "mode", "data", "written", "ours r/s", "floor r/s",
              "set r/s", "ours/floor", "ours/set", "cpu o/f", "check");
  double worstRatio = 1e9, perRow5k = 0, perRow50k = 0, floorPerRow5k = 0, floorPerRow50k = 0;
  for (const auto& [mode, data] : plan) {
    // The private server of scripts/bench.sh: make sure it is up (starting is idempotent).
    const char* control = std::getenv("OSTCONVERT_SERVER_CONTROL");
    if (mode.server && control != nullptr) std::system(("'" + std::string(control) + "' start").c_str());
    for (const Dataset* d : data) {
      Result r;
      try {
        r = Measure(*d, mode, o);
      } catch (const std::exception& e) {
        std::printf("%-35s %-27s not measured: %s\n", mode.label.c_str(), d->label.c_str(), e.what());
        worstRatio = 0;
        continue;
      }
      const double rate[3] = {d->written / r.seconds[0], d->written / r.seconds[1], d->written / r.seconds[2]};
      const double ratio = r.oursOverFloor;
      worstRatio = std::min(worstRatio, ratio);
      if (!mode.sync && !mode.server && d->column == Column::Blob) {
        (d->rows == 5000 ? perRow5k : perRow50k) = r.seconds[0] / static_cast<double>(d->written) * 1e6;
        (d->rows == 5000 ? floorPerRow5k : floorPerRow50k) = r.seconds[1] / static_cast<double>(d->written) * 1e6;
      }
      std::printf("%-35s %-27s %7lld %10.0f %10.0f %10.0f %10.3f %9.3f %9.3f  %s\n", mode.label.c_str(),
                  d->label.c_str(), d->written, rate[0], rate[1], rate[2], ratio, r.oursOverSet,
                  r.cpuOursOverFloor,
                  !o.verify ? "-" : (r.identical && r.leftOld == 0) ? "same rows" : "RESULTS DIFFER");
      std::fflush(stdout);
    }
  }

  std::printf("\ntarget: ours at 0.95 of the floor or better in every mode: worst %.3f, %s\n", worstRatio,
              Verdict(worstRatio >= 0.95));
  if (perRow5k > 0 && perRow50k > 0) {
    const double growth = perRow50k / perRow5k;
    std::printf("target: per-row cost at 50,000 rows within 10 %% of 5,000: %.1f us vs %.1f us (x%.3f), %s\n",
                perRow50k, perRow5k, growth, Verdict(growth <= 1.10));
    std::printf("        (the floor, for comparison: %.1f us vs %.1f us, x%.3f)\n", floorPerRow50k, floorPerRow5k,
                floorPerRow50k / floorPerRow5k);
  }

  if (o.big) {
    const size_t blobSize = 64u << 20;
    const std::string bigTemplate = o.work + "/template-big.fdb";
    MakeDatabase(bigTemplate, Column::Blob, 1, blobSize);
    auto peak = [&](const std::vector<std::string>& argv) {
      const std::string copy = o.work + "/big-run.fdb";
      fs::copy_file(bigTemplate, copy, fs::copy_options::overwrite_existing);
      std::vector<std::string> full = argv;
      full.push_back(copy);
      const long long bytes = PeakMemory(full);
      fs::remove(copy);
      return bytes;
    };
    const long long baseline = peak({SelfPath(), "--child", "attach"});
    const long long floor = peak({SelfPath(), "--child", "floor"});
    const long long ours = peak({SelfPath(), "--child", "ours"});
    long long cli = -1;
#ifdef OSTCONVERT_CLI_PATH
    if (fs::exists(OSTCONVERT_CLI_PATH)) cli = peak({OSTCONVERT_CLI_PATH});
#endif
    const double mb = 1048576.0;
    const double limit = 2.5 * static_cast<double>(blobSize) + 30 * mb;
    std::printf("\none row of a %.0f MB BLOB, peak resident memory of a process converting it:\n",
                static_cast<double>(blobSize) / mb);
    std::printf("  attach and detach only  %7.1f MB\n", static_cast<double>(baseline) / mb);
    std::printf("  floor                   %7.1f MB  (%.2f x the BLOB)\n", static_cast<double>(floor) / mb,
                static_cast<double>(floor) / static_cast<double>(blobSize));
    std::printf("  ours (RunConversion)    %7.1f MB  (%.2f x the BLOB)\n", static_cast<double>(ours) / mb,
                static_cast<double>(ours) / static_cast<double>(blobSize));
    if (cli >= 0)
      std::printf("  ours (ostconvert-cli)   %7.1f MB  (%.2f x the BLOB)\n", static_cast<double>(cli) / mb,
                  static_cast<double>(cli) / static_cast<double>(blobSize));
    const long long worst = std::max(ours, cli);
    std::printf("target: peak under 2.5 x BLOB + 30 MB = %.0f MB: %.1f MB, %s\n", limit / mb,
                static_cast<double>(worst) / mb, Verdict(static_cast<double>(worst) < limit));
    fs::remove(bigTemplate);
  }
  for (const Dataset& d : sets) fs::remove(d.path);
  if (o.instructions) PrintInstructions(o);
  return 0;
}

// Instructions a way executes on a 2,000-row database, engine included, counted by
// callgrind: unlike times on a shared machine, this repeats to the last digits.
long long CountInstructions(const std::string& work, const char* column, const char* way) {
  const std::string db = work + "/count-" + way + "-" + column + ".fdb";
  const std::string out = work + "/count-" + way + "-" + column + ".callgrind";
  const std::string self = SelfPath();
  std::string cmd = "'" + self + "' --child make-" + column + " '" + db + "' && valgrind --tool=callgrind " +
                    "--callgrind-out-file='" + out + "' '" + self + "' --child " + way + " '" + db +
                    "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) throw FbError("failed: " + cmd);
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

void PrintInstructions(const Options& o) {
  std::printf("\ninstructions on 2,000 rows (callgrind, engine included):\n");
  for (const char* column : {"blob", "varchar"}) {
    long long counts[2] = {};
    std::thread floorCount([&] { counts[1] = CountInstructions(o.work, column, "floor"); });
    counts[0] = CountInstructions(o.work, column, "ours");
    floorCount.join();
    std::printf("  %-8s ours %15s  floor %15s  ours/floor %.4f\n", column, Thousands(counts[0]).c_str(),
                Thousands(counts[1]).c_str(), static_cast<double>(counts[0]) / static_cast<double>(counts[1]));
  }
}

int Child(const std::string& what, const std::string& path) {
  if (what == "make-blob" || what == "make-varchar") {
    // A 2,000-row database for profiling one way in isolation.
    MakeDatabase(path, what == "make-blob" ? Column::Blob : Column::Varchar, 2000, 4096);
  } else if (what == "set") {
    RunSetBased(path);
  } else if (what == "attach") {
    isc_db_handle db = Attach(path);
    Detach(db);
  } else if (what == "floor") {
    RunFloor(path);
  } else if (what == "ours") {
    RunOurs(path);
  } else {
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
      } else if (a == "--no-server") {
        o.server = false;
      } else if (a == "--no-sync") {
        o.sync = false;
      } else if (a == "--no-50k") {
        o.large = false;
      } else if (a == "--no-64mb") {
        o.big = false;
      } else if (a == "--no-verify") {
        o.verify = false;
      } else if (a == "--instructions") {
        o.instructions = true;
      } else {
        std::fprintf(stderr,
                     "usage: ostconvert-bench [--runs N] [--work DIR] [--quick] [--no-server] [--no-sync] "
                     "[--no-50k] [--no-64mb] [--no-verify] [--instructions]\n");
        return 2;
      }
    }
    return Main(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ostconvert-bench: %s\n", e.what());
    return 1;
  }
}
