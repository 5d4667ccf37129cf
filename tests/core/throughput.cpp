// Rows per second of an embedded run: 5,000 rows of 4 KB BLOB text, half of
// them holding urlsub tags. Prints figures; asserts nothing.
//   core_throughput [ROWS] [--async-writes]
// --async-writes turns the file's forced writes off first, to show how much of
// the time goes into the disk flush of the one commit per row.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "run_support.h"

int main(int argc, char** argv) {
  using namespace ostconvert;
  using namespace ostconvert::test;
  int rows = 5000;
  bool asyncWrites = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--async-writes")
      asyncWrites = true;
    else
      rows = std::atoi(argv[i]);
  }
  fx::TempDir dir;
  const std::string db = dir.File("bench.fdb");
  fx::CreateDbtable(db);
  // Every row is 4,096 bytes of windows-1251 text; even rows carry two tag pairs.
  fx::Execute(db, {"execute block as declare i integer = 1; declare head varchar(200); begin "
                   "while (i <= " +
                   std::to_string(rows) +
                   ") do begin "
                   "head = iif(mod(i, 2) = 0, '<doc><urlsub>http://example.org/' || i || '</urlsub>"
                   "<urlsub>mirror</urlsub>', '<doc><url>http://example.org/' || i || '</url>'); "
                   "insert into dbtable values (:i, rpad(:head, 4090, '\xcf\xf0\xe8\xe2\xe5\xf2 ') || '</doc>'); "
                   "i = i + 1; end end"});

  // The path is the test's own temporary folder: no outside text reaches the shell.
  if (asyncWrites && std::system(("gfix -user SYSDBA -write async " + db).c_str()) != 0) {
    std::fprintf(stderr, "gfix failed\n");
    return 1;
  }

  auto components = MakeComponents();
  TRecordedWindow window;
  const auto start = std::chrono::steady_clock::now();
  RunConversion(db, *components, window.Operations());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const auto written = window.CountersOf("Label5");
  const int converted = written.empty() ? 0 : static_cast<int>(written.size());
  std::printf("embedded run%s: %d rows in the table, %d rows written back, %.3f s\n",
              asyncWrites ? " (forced writes off)" : "", rows, converted, seconds);
  std::printf("  %.0f table rows per second, %.0f written rows per second\n", rows / seconds, converted / seconds);
  std::printf("  last counter: %s\n", written.empty() ? "(none)" : written.back().c_str());
  return 0;
}
