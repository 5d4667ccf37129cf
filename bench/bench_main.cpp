// ostconvert-bench: what our conversion costs next to the least that the same
// per-row work can cost on the client API, and next to one set-based update.
//
// It makes its databases through the engine, then times these ways of converting
// identical fresh copies of each (median of several runs, each way first in turn):
//   ours               RunConversion of the core, wired as the command-line front end
//                      wires it;
//   floor, no count    a bare loop on the client API doing the same per-row work
//                      (read-committed reading transaction and cursor, BLOB read, the
//                      update prepared anew, BLOB create and write, execute, commit
//                      per row), with no pass total;
//   floor with counts  the same loop with a count(*) before each pass's selection;
//   set-based          one "update ... set xmldsc = replace(replace(...))" statement;
//   counts alone       the two count(*) statements and nothing else (writes nothing).
// It also measures peak memory (a million short rows, one 64 MB row), round trips
// per written row through a server, and on request instructions (callgrind).
// It prints figures, ratios and targets ("met" / "MISSED"); it asserts nothing.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "conversion/passes.h"
#include "conversion/run.h"
#include "conversion/start.h"
#include "test_client.h"
#include "window/window_texts.h"

namespace fs = std::filesystem;
using namespace ostconvert::testclient;

namespace {

// ---- options ------------------------------------------------------------------

struct Options {
  int runs = 5;  // sets up to 20,000 rows; the 50,000-row set and forced writes take at most 3
  std::string work = "/tmp/ostconvert-bench";
  bool sync = true;
  bool server = true;
  bool large = true;    // the 50,000-row set
  bool million = true;  // the memory figure of many short rows
  long long shortRows = 1000000;
  bool quick = false;
  bool big = true;  // the 64 MB row
  bool verify = true;
  bool instructions = false;
};

// ---- data -----------------------------------------------------------------------

enum class Column { Blob, Varchar };
enum class Kind { Urlsub, Blanks, Neither };
// Which rows hold which tag: three in four selected (the per-row stress sets), or
// the realistic 5 % <urlsub> and 5 % <url   > (the rest hold <url> already).
enum class Mix { ThreeQuarters, Realistic };

Kind KindOfRow(Mix mix, long long id) {
  if (mix == Mix::Realistic) return id % 20 == 0 ? Kind::Urlsub : id % 20 == 10 ? Kind::Blanks : Kind::Neither;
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

long long RowsSelected(Mix mix, long long rows) {
  long long n = 0;
  for (long long i = 1; i <= rows; ++i) n += KindOfRow(mix, i) != Kind::Neither;
  return n;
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
  if (std::system(cmd.c_str()) != 0) throw ClientError("failed: " + cmd);
}

void CreateTable(const std::string& path, Column column) {
  fs::remove(path);
  CreateDatabase(path);
  Gfix(path, "async");  // loading is not what is measured
  isc_db_handle db = Attach(path);
  isc_tr_handle tr = Start(db);
  Execute(db, tr,
          std::string("create table dbtable(id integer not null primary key, xmldsc ") +
              (column == Column::Blob ? "blob sub_type text" : "varchar(8000)") + ")");
  Commit(tr);
  Detach(db);
}

// A database with `rows` rows of about `rowSize` bytes (one row: <urlsub>).
void MakeDatabase(const std::string& path, Column column, long long rows, size_t rowSize, Mix mix) {
  CreateTable(path, column);
  isc_db_handle db = Attach(path);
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
    std::string text = RowText(i, rows == 1 ? Kind::Urlsub : KindOfRow(mix, i), rowSize);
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

// `rows` BLOB rows of about 200 bytes, the realistic mix, made by the engine in one
// statement: a million rows through the client one by one would take minutes.
void MakeShortTexts(const std::string& path, long long rows) {
  CreateTable(path, Column::Blob);
  std::mt19937 rng(7);
  std::string cyrillic;
  while (cyrillic.size() < 140) cyrillic += CyrillicWord(rng) + " ";
  isc_db_handle db = Attach(path);
  isc_tr_handle tr = Start(db);
  Execute(db, tr,
          "execute block as\n"
          "declare i integer = 1;\n"
          "declare tag varchar(6);\n"
          "declare words varchar(200) = '" +
              cyrillic +
              "';\n"
              "begin\n"
              "  while (i <= " +
              std::to_string(rows) +
              ") do begin\n"
              // Separate assignments: a CASE of literals would pad 'url' to CHAR(6).
              "    if (mod(i, 20) = 0) then tag = 'urlsub';\n"
              "    else if (mod(i, 20) = 10) then tag = 'url   ';\n"
              "    else tag = 'url';\n"
              "    insert into dbtable(id, xmldsc) values (:i,\n"
              "      '<?xml version=\"1.0\" encoding=\"windows-1251\"?><object id=\"' || :i || '\"><p>' ||\n"
              "      substring(:words from 1 + mod(:i, 50) for 80) || '</p><' || :tag ||\n"
              "      '>http://example.org/' || :i || '/a</' || :tag || '></object>');\n"
              "    i = i + 1;\n"
              "  end\n"
              "end");
  Commit(tr);
  Detach(db);
}

// ---- the ways ---------------------------------------------------------------------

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
      [] { throw ClientError("the benchmark's database file is missing"); },
      [&](const std::string& text) { status = text; },
      [&](const ostconvert::TConversionPass&, int done, int total) { counter = CounterText(done, total); },
      [] {},
  };
  RunConversion(path, components, window);
  if (status != kStatusDone) throw ClientError("our run did not finish");
}

// A pass's total as a server count: its selection's table and condition.
std::string CountSql(const ostconvert::TConversionPass& pass) {
  const std::string& sql = pass.SelectionSql;
  return "select count(*)" + sql.substr(sql.find(" from ")) + "\r\n";
}

ISC_INT64 CountRows(isc_tr_handle& tr, isc_stmt_handle& st, const ostconvert::TConversionPass& pass) {
  ISC_STATUS_ARRAY status{};
  const std::string sql = CountSql(pass);
  Sqlda out(1);
  isc_dsql_prepare(status, &tr, &st, 0, sql.c_str(), SQL_DIALECT_V6, out.get());
  Check(status, "prepare count");
  ISC_INT64 count = 0;
  short null = 0;
  out->sqlvar[0].sqltype = SQL_INT64 | 1;
  out->sqlvar[0].sqldata = reinterpret_cast<char*>(&count);
  out->sqlvar[0].sqlind = &null;
  isc_dsql_execute(status, &tr, &st, SQL_DIALECT_V6, nullptr);
  Check(status, "execute count");
  if (isc_dsql_fetch(status, &st, SQL_DIALECT_V6, out.get()) != 0) Check(status, "fetch count");
  isc_dsql_free_statement(status, &st, DSQL_close);
  Check(status, "close count");
  return count;
}

// Our per-row work, written straight on the client API; `counts`: the pass total
// counted by the server right before each selection, as a count-first run does.
void RunFloor(const std::string& path, bool counts) {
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
    if (counts) CountRows(reading, select, pass);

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

void RunFloorNoCount(const std::string& path) { RunFloor(path, false); }
void RunFloorWithCounts(const std::string& path) { RunFloor(path, true); }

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

// What the pass totals cost a count-first run: both counts in one reading transaction.
void RunCountsAlone(const std::string& path) {
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = Attach(path);
  isc_tr_handle tr = Start(db);
  isc_stmt_handle st = 0;
  isc_dsql_allocate_statement(status, &db, &st);
  Check(status, "allocate");
  for (const auto& pass : ostconvert::ConversionPasses()) CountRows(tr, st, pass);
  isc_dsql_free_statement(status, &st, DSQL_drop);
  Rollback(tr);
  Detach(db);
}

enum WayIndex { kOurs, kFloorNoCount, kFloorWithCounts, kSetBased, kCountsAlone, kWayCount };
struct Way {
  const char* child;  // the --child name
  void (*run)(const std::string&);
  bool writes;
};
constexpr Way kWays[kWayCount] = {
    {"ours", RunOurs, true},    {"floor", RunFloorNoCount, true},  {"floor-counts", RunFloorWithCounts, true},
    {"set", RunSetBased, true}, {"counts", RunCountsAlone, false},
};

// ---- measuring ------------------------------------------------------------------

struct Dataset {
  std::string name;
  std::string label;
  Column column;
  long long rows;
  Mix mix;
  std::string path;       // template, forced writes off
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

// The private server's process (scripts/bench.sh), or 0.
pid_t ServerPid() {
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
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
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

std::string FreshCopy(const std::string& from, const std::string& work) {
  const std::string copy = work + "/run-" + std::to_string(getpid()) + ".fdb";
  fs::remove(copy);
  fs::copy_file(from, copy);
  ::chmod(copy.c_str(), 0666);  // the server runs as its own user
  ::sync();
  return copy;
}

bool Has(const std::vector<int>& ways, int w) { return std::find(ways.begin(), ways.end(), w) != ways.end(); }

// Times `ways` on fresh copies of the set; ratios of ways not run stay NaN.
Result Measure(const Dataset& d, const Mode& m, const std::vector<int>& ways, const Options& o) {
  const std::string base = o.work + "/" + d.name + (m.sync ? "-sync" : "-async") + ".fdb";
  fs::copy_file(d.path, base, fs::copy_options::overwrite_existing);
  if (m.sync) Gfix(base, "sync");
  std::vector<double> times[kWayCount], cpu[kWayCount];
  uint64_t prints[kWayCount] = {};
  Result result;
  result.runs = d.rows > 20000 || m.sync || m.server ? std::min(o.runs, 3) : o.runs;
  const pid_t server = m.server ? ServerPid() : 0;
  for (int run = 0; run < result.runs; ++run) {
    // Each run starts with another way, so that no way always goes first.
    for (size_t turn = 0; turn < ways.size(); ++turn) {
      const int w = ways[(turn + static_cast<size_t>(run)) % ways.size()];
      const std::string copy = FreshCopy(base, o.work);
      isc_db_handle holder = 0;
      // With the server holding the file, the plain path falls through to it.
      if (m.server) holder = Attach("127.0.0.1:" + copy);
      const double cpuStart = CpuSeconds() + (server ? ProcessCpuSeconds(server) : 0);
      const auto start = std::chrono::steady_clock::now();
      kWays[w].run(copy);
      const auto stop = std::chrono::steady_clock::now();
      cpu[w].push_back(CpuSeconds() + (server ? ProcessCpuSeconds(server) : 0) - cpuStart);
      times[w].push_back(std::chrono::duration<double>(stop - start).count());
      if (run == 0 && o.verify && kWays[w].writes) {
        const auto rows = ReadAll(m.server ? "127.0.0.1:" + copy : copy);
        prints[w] = Fingerprint(rows);
        result.leftOld += RowsStillOld(rows);
      }
      if (m.server) Detach(holder);
      fs::remove(copy);
    }
  }
  fs::remove(base);
  // Per run: f(ours' figure, the other way's figure); the median of those.
  auto ratio = [&](const std::vector<double>* of, int w, double (*f)(double, double)) {
    if (!Has(ways, kOurs) || !Has(ways, w)) return std::nan("");
    std::vector<double> each;
    for (int run = 0; run < result.runs; ++run) each.push_back(f(of[kOurs][run], of[w][run]));
    return Median(each);
  };
  const auto overOurs = [](double ours, double other) { return other / ours; };  // as rows/s of ours over theirs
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

// ---- child processes: memory, round trips ---------------------------------------------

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
    throw ClientError("child failed: " + argv[0] + " " + argv.back());
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

// Round trips of a child that runs `way` on a copy the server holds: the times it
// sent to the server and then waited for its answer (a send followed by a receive),
// counted from the client's socket calls with strace. -1 when strace fails.
long long RoundTrips(const std::string& from, const std::string& work, const char* way) {
  const std::string copy = FreshCopy(from, work);
  const std::string trace = work + "/trace-" + way + ".txt";
  isc_db_handle holder = Attach("127.0.0.1:" + copy);
  const std::string cmd = "strace -f -qq -e trace=sendto,recvfrom,sendmsg,recvmsg,send,recv -o '" + trace + "' '" +
                          SelfPath() + "' --child " + way + " '" + copy + "' >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  Detach(holder);
  fs::remove(copy);
  long long trips = -1;
  if (rc == 0) {
    trips = 0;
    std::ifstream f(trace);
    std::string line;
    bool sent = false;
    while (std::getline(f, line)) {
      if (line.find("resumed>") != std::string::npos) continue;  // the rest of a call already counted
      const bool isSend = line.find(" send") != std::string::npos;
      const bool isReceive = line.find(" recv") != std::string::npos;
      if (isSend) sent = true;
      if (isReceive && sent) {
        ++trips;
        sent = false;
      }
    }
  }
  fs::remove(trace);
  return trips;
}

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

// A right-aligned figure, "-" for one not measured (NaN).
std::string Figure(double value, int width = 6, int decimals = 3) {
  char text[64];
  if (std::isnan(value))
    std::snprintf(text, sizeof text, "%*s", width, "-");
  else
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

void PrintInstructions(const Options& o, const Dataset& realistic);

constexpr double kTargetRatio = 0.95;
constexpr double kTargetTotalsShare = 0.05;
constexpr double kBytesPerSelectedRow = 64;

int Main(const Options& o) {
  fs::create_directories(o.work);
  ::chmod(o.work.c_str(), 0777);
  std::printf("ostconvert benchmark: %u cores; medians of %d runs (%d for 50,000 rows, forced writes\n",
              std::thread::hardware_concurrency(), o.runs, std::min(o.runs, 3));
  std::printf("and the server), each way on a fresh copy, each way first in turn; work folder %s\n\n", o.work.c_str());

  std::vector<Dataset> sets{
      {"realistic-20k", "realistic 20,000 x 4 KB BLOB", Column::Blob, 20000, Mix::Realistic, "", 0}};
  if (!o.quick) sets.push_back({"blob-5k", "5,000 x 4 KB BLOB", Column::Blob, 5000, Mix::ThreeQuarters, "", 0});
  if (o.large) sets.push_back({"blob-50k", "50,000 x 4 KB BLOB", Column::Blob, 50000, Mix::ThreeQuarters, "", 0});
  if (!o.quick)
    sets.push_back({"varchar-5k", "5,000 x 4 KB VARCHAR(8000)", Column::Varchar, 5000, Mix::ThreeQuarters, "", 0});
  const Dataset& realistic = sets.front();
  for (Dataset& d : sets) {
    d.path = o.work + "/template-" + d.name + ".fdb";
    const auto start = std::chrono::steady_clock::now();
    MakeDatabase(d.path, d.column, d.rows, 4096, d.mix);
    d.written = RowsSelected(d.mix, d.rows);
    std::printf("made %-30s %s rows, %s selected, %.0f MB, in %.1f s\n", d.label.c_str(), Thousands(d.rows).c_str(),
                Thousands(d.written).c_str(), static_cast<double>(fs::file_size(d.path)) / 1048576.0,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }

  // The first attach of a process (or through a server) loads the engine and its
  // plugins: do it, and each way once, before anything is timed.
  const std::string warm = o.work + "/warm.fdb";
  MakeDatabase(warm, Column::Blob, 16, 4096, Mix::ThreeQuarters);
  auto warmUp = [&](bool server) {
    for (const Way& way : kWays) {
      const std::string copy = FreshCopy(warm, o.work);
      isc_db_handle holder = 0;
      if (server) holder = Attach("127.0.0.1:" + copy);
      way.run(copy);
      if (server) Detach(holder);
      fs::remove(copy);
    }
  };
  warmUp(false);

  std::vector<std::pair<Mode, std::vector<const Dataset*>>> plan;
  plan.push_back({{"embedded, forced writes off", false, false}, {}});
  for (const Dataset& d : sets) plan.back().second.push_back(&d);
  // Forced writes make every commit wait for the disk: the realistic set alone keeps
  // that mode within minutes.
  if (o.sync) plan.push_back({{"embedded, forced writes on", true, false}, {&sets[0]}});
  if (o.server) {
    plan.push_back({{"loopback server, forced writes off", false, true}, {&sets[0]}});
    if (!o.quick) plan.back().second.push_back(&sets[1]);
  }

  std::printf("\nr/s: rows written back per second (both passes), median. Ratios are medians of each run's own\n");
  std::printf("ratio of rows/s: o/nc ours over the floor with no count, o/wc over the floor with counts, o/set\n");
  std::printf("over the set-based update; cpu: the same of CPU time (embedded: this process, the engine's\n");
  std::printf("included; server: this process and the server's).\n");
  bool allRatiosMet = true;
  double perRow5k = 0, perRow50k = 0, floorPerRow5k = 0, floorPerRow50k = 0;
  for (const auto& [mode, data] : plan) {
    // The private server of scripts/bench.sh: make sure it is up (starting is idempotent).
    const char* control = std::getenv("OSTCONVERT_SERVER_CONTROL");
    if (mode.server && control != nullptr) std::system(("'" + std::string(control) + "' start").c_str());
    if (mode.server) {
      try {
        warmUp(true);
      } catch (const std::exception&) {
        // Measure reports what fails.
      }
    }
    std::printf("\n%s\n", mode.label.c_str());
    std::printf("  %-30s %7s %9s %9s %9s %9s %6s %6s %6s %6s %6s  %s\n", "data", "written", "ours r/s", "floor nc",
                "floor wc", "set r/s", "o/nc", "cpu", "o/wc", "cpu", "o/set", "check");
    std::vector<std::string> notes;
    for (const Dataset* d : data) {
      // All ways on the realistic set; the others keep to what their figures need.
      std::vector<int> ways{kOurs, kFloorNoCount, kFloorWithCounts, kSetBased};
      if (d == &realistic) ways.push_back(kCountsAlone);
      if (d->rows > 20000 || (mode.server && d != &realistic)) ways = {kOurs, kFloorNoCount};
      Result r;
      try {
        r = Measure(*d, mode, ways, o);
      } catch (const std::exception& e) {
        std::printf("  %-30s not measured: %s\n", d->label.c_str(), e.what());
        if (d == &realistic) allRatiosMet = false;
        continue;
      }
      const auto rate = [&](int w) {
        return Figure(Has(ways, w) ? static_cast<double>(d->written) / r.seconds[w] : std::nan(""), 9, 0);
      };
      if (!mode.sync && !mode.server && d->mix == Mix::ThreeQuarters && d->column == Column::Blob) {
        (d->rows == 5000 ? perRow5k : perRow50k) = r.seconds[kOurs] / static_cast<double>(d->written) * 1e6;
        (d->rows == 5000 ? floorPerRow5k : floorPerRow50k) =
            r.seconds[kFloorNoCount] / static_cast<double>(d->written) * 1e6;
      }
      std::printf("  %-30s %7lld %s %s %s %s %s %s %s %s %s  %s\n", d->label.c_str(), d->written, rate(kOurs).c_str(),
                  rate(kFloorNoCount).c_str(), rate(kFloorWithCounts).c_str(), rate(kSetBased).c_str(),
                  Figure(r.overFloor).c_str(), Figure(r.cpuOverFloor).c_str(), Figure(r.overFloorCounts).c_str(),
                  Figure(r.cpuOverFloorCounts).c_str(), Figure(r.overSet).c_str(),
                  !o.verify                         ? "-"
                  : (r.identical && r.leftOld == 0) ? "same rows"
                                                    : "RESULTS DIFFER");
      std::fflush(stdout);
      if (d != &realistic) continue;
      const bool wallMet = r.overFloor >= kTargetRatio, cpuMet = r.cpuOverFloor >= kTargetRatio;
      allRatiosMet = allRatiosMet && wallMet && cpuMet;
      char line[400];
      std::snprintf(line, sizeof line,
                    "  target: ours at %.2f of the floor, no count, or better (realistic set, %d runs): "
                    "wall %.3f %s, cpu %.3f %s",
                    kTargetRatio, r.runs, r.overFloor, Verdict(wallMet), r.cpuOverFloor, Verdict(cpuMet));
      notes.push_back(line);
      std::snprintf(line, sizeof line, "          (wall ratio of single runs from %.3f to %.3f)", r.overFloorLow,
                    r.overFloorHigh);
      notes.push_back(line);
      std::snprintf(line, sizeof line,
                    "          ours %.0f ms (cpu %.0f ms), floor no count %.0f ms (cpu %.0f ms), "
                    "with counts %.0f ms",
                    r.seconds[kOurs] * 1e3, r.cpuSeconds[kOurs] * 1e3, r.seconds[kFloorNoCount] * 1e3,
                    r.cpuSeconds[kFloorNoCount] * 1e3, r.seconds[kFloorWithCounts] * 1e3);
      notes.push_back(line);
      // Rows the run goes through, selected or not: what an administrator waits for.
      std::snprintf(line, sizeof line, "          ours %.0f table rows per second (%s rows in the table)",
                    static_cast<double>(d->rows) / r.seconds[kOurs], Thousands(d->rows).c_str());
      notes.push_back(line);
      std::snprintf(line, sizeof line,
                    "  target: the exact totals' work under %.0f %% of a run (ours beyond the no-count floor): "
                    "%.1f %%, %s",
                    kTargetTotalsShare * 100, r.beyondFloor * 100, Verdict(r.beyondFloor < kTargetTotalsShare));
      notes.push_back(line);
      std::snprintf(line, sizeof line, "          (the two count(*) statements alone: %.0f ms, %.1f %% of ours)",
                    r.seconds[kCountsAlone] * 1e3, r.countsShare * 100);
      notes.push_back(line);
    }
    for (const std::string& n : notes) std::printf("%s\n", n.c_str());
    std::fflush(stdout);
    if (mode.server) {
      // Not timed: strace slows the client down; only the calls are counted.
      long long trips[kWayCount];
      for (int w : {kOurs, kFloorNoCount}) trips[w] = RoundTrips(realistic.path, o.work, kWays[w].child);
      const long long attach = RoundTrips(realistic.path, o.work, "attach");
      if (trips[kOurs] < 0 || attach < 0) {
        std::printf("  round trips: not counted (strace failed)\n");
      } else {
        std::printf("  round trips per written row (realistic set, beyond attach and detach, %lld):\n", attach);
        for (int w : {kOurs, kFloorNoCount})
          std::printf("    %-18s %8lld in all, %6.2f per row\n", kWays[w].child, trips[w],
                      static_cast<double>(trips[w] - attach) / static_cast<double>(realistic.written));
      }
    }
  }

  std::printf("\ntarget: ours at %.2f of the no-count floor or better in every mode (realistic set): %s\n",
              kTargetRatio, Verdict(allRatiosMet));
  if (perRow5k > 0 && perRow50k > 0) {
    const double growth = perRow50k / perRow5k;
    std::printf("target: per-row cost at 50,000 rows within 10 %% of 5,000: %.1f us vs %.1f us (x%.3f), %s\n",
                perRow50k, perRow5k, growth, Verdict(growth <= 1.10));
    std::printf("        (the floor, no count, for comparison: %.1f us vs %.1f us, x%.3f)\n", floorPerRow50k,
                floorPerRow5k, floorPerRow50k / floorPerRow5k);
  }

  const double mb = 1048576.0;
  auto peakOn = [&](const std::string& from, const std::vector<std::string>& argv) {
    const std::string copy = o.work + "/memory-run.fdb";
    fs::copy_file(from, copy, fs::copy_options::overwrite_existing);
    std::vector<std::string> full = argv;
    full.push_back(copy);
    const long long bytes = PeakMemory(full);
    fs::remove(copy);
    return bytes;
  };

  if (o.million) {
    const long long rows = o.shortRows;
    const std::string path = o.work + "/template-short.fdb";
    const auto start = std::chrono::steady_clock::now();
    MakeShortTexts(path, rows);
    const long long selected = RowsSelected(Mix::Realistic, rows);
    std::printf("\n%s rows of about 200 bytes in a BLOB, %s selected (made in %.1f s, %.0f MB),\n",
                Thousands(rows).c_str(), Thousands(selected).c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                static_cast<double>(fs::file_size(path)) / mb);
    std::printf("peak resident memory of a process converting them:\n");
    const long long baseline = peakOn(path, {SelfPath(), "--child", "attach"});
    const long long floor = peakOn(path, {SelfPath(), "--child", "floor"});
    const long long ours = peakOn(path, {SelfPath(), "--child", "ours"});
    std::printf("  attach and detach only  %7.1f MB\n", static_cast<double>(baseline) / mb);
    std::printf("  floor, no count         %7.1f MB  (one row at a time: the baseline)\n",
                static_cast<double>(floor) / mb);
    const double perRow = static_cast<double>(ours - floor) / static_cast<double>(selected);
    std::printf("  ours (RunConversion)    %7.1f MB  (%+.1f MB, %.1f bytes per selected row)\n",
                static_cast<double>(ours) / mb, static_cast<double>(ours - floor) / mb, perRow);
    std::printf("target: at most %.0f bytes per selected row beyond the floor (%.1f MB here): %.1f, %s\n",
                kBytesPerSelectedRow, kBytesPerSelectedRow * static_cast<double>(selected) / mb, perRow,
                Verdict(perRow <= kBytesPerSelectedRow));
    fs::remove(path);
  }

  if (o.big) {
    const size_t blobSize = 64u << 20;
    const std::string bigTemplate = o.work + "/template-big.fdb";
    MakeDatabase(bigTemplate, Column::Blob, 1, blobSize, Mix::ThreeQuarters);
    const long long baseline = peakOn(bigTemplate, {SelfPath(), "--child", "attach"});
    const long long floor = peakOn(bigTemplate, {SelfPath(), "--child", "floor"});
    const long long ours = peakOn(bigTemplate, {SelfPath(), "--child", "ours"});
    long long cli = -1;
#ifdef OSTCONVERT_CLI_PATH
    if (fs::exists(OSTCONVERT_CLI_PATH)) cli = peakOn(bigTemplate, {OSTCONVERT_CLI_PATH});
#endif
    const double limit = 2.5 * static_cast<double>(blobSize) + 30 * mb;
    std::printf("\none row of a %.0f MB BLOB, peak resident memory of a process converting it:\n",
                static_cast<double>(blobSize) / mb);
    std::printf("  attach and detach only  %7.1f MB\n", static_cast<double>(baseline) / mb);
    std::printf("  floor, no count         %7.1f MB  (%.2f x the BLOB)\n", static_cast<double>(floor) / mb,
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
  fs::remove(warm);
  if (o.instructions) PrintInstructions(o, realistic);
  for (const Dataset& d : sets) fs::remove(d.path);
  return 0;
}

// Instructions a way executes on a copy of `from`, engine included, counted by
// callgrind: unlike times on a shared machine, this repeats to the last digits.
long long CountInstructions(const std::string& work, const std::string& from, const std::string& tag, const char* way) {
  const std::string db = work + "/count-" + way + "-" + tag + ".fdb";
  const std::string out = work + "/count-" + way + "-" + tag + ".callgrind";
  const std::string self = SelfPath();
  std::string cmd;
  if (from.empty())  // a 2,000-row set of its own, made by a child
    cmd = "'" + self + "' --child make-" + tag + " '" + db + "' && ";
  else
    fs::copy_file(from, db, fs::copy_options::overwrite_existing);
  cmd += "valgrind --tool=callgrind --callgrind-out-file='" + out + "' '" + self + "' --child " + way + " '" + db +
         "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) throw ClientError("failed: " + cmd);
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

void PrintInstructions(const Options& o, const Dataset& realistic) {
  std::printf("\ninstructions (callgrind, engine included, embedded):\n");
  std::printf("  %-30s %16s %16s %16s %8s %8s\n", "data", "ours", "floor nc", "floor wc", "o/nc", "o/wc");
  struct Set {
    std::string label, from, tag;
  };
  const std::vector<Set> sets{{realistic.label, realistic.path, "realistic"},
                              {"2,000 x 4 KB BLOB", "", "blob"},
                              {"2,000 x 4 KB VARCHAR(8000)", "", "varchar"}};
  double realisticRatio = 0;
  for (const Set& s : sets) {
    long long counts[3] = {};
    const char* ways[3] = {"ours", "floor", "floor-counts"};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
      threads.emplace_back([&, i] { counts[i] = CountInstructions(o.work, s.from, s.tag, ways[i]); });
    for (std::thread& t : threads) t.join();
    // As rows/s would be: the floor's count over ours, so that above 1 is ours the cheaper.
    const double overFloor = static_cast<double>(counts[1]) / static_cast<double>(counts[0]);
    if (s.tag == "realistic") realisticRatio = overFloor;
    std::printf("  %-30s %16s %16s %16s %8.4f %8.4f\n", s.label.c_str(), Thousands(counts[0]).c_str(),
                Thousands(counts[1]).c_str(), Thousands(counts[2]).c_str(), overFloor,
                static_cast<double>(counts[2]) / static_cast<double>(counts[0]));
    std::fflush(stdout);
  }
  std::printf("target: ours at %.2f of the floor, no count, or better by instructions (realistic set): %.4f, %s\n",
              kTargetRatio, realisticRatio, Verdict(realisticRatio >= kTargetRatio));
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
        o.shortRows = 200000;
        o.big = false;
        o.quick = true;
      } else if (a == "--no-server") {
        o.server = false;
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
      } else if (a == "--instructions") {
        o.instructions = true;
      } else {
        std::fprintf(stderr,
                     "usage: ostconvert-bench [--runs N] [--work DIR] [--quick] [--no-server] [--no-sync] "
                     "[--no-50k] [--no-1m] [--no-64mb] [--no-verify] [--instructions]\n");
        return 2;
      }
    }
    return Main(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ostconvert-bench: %s\n", e.what());
    return 1;
  }
}
