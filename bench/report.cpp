/*
 * Turns measured figures into printf output and judges them against the constants in report.h. A
 * mode's table comes from PrintTableHead and then PrintRow or PrintNotMeasured, while the Add...
 * functions collect target lines in a vector that PrintNotes writes out afterwards. NaN stands for
 * a figure not measured: Figure shows it as "-", and it fails every >= test, so Verdict reads
 * MISSED. Nothing is kept between calls, so the order of the calls is the order of the report.
 * PrintInstructions differs from the rest in that it also gathers its own figures, on three
 * threads per data set.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace ostconvert::bench {

namespace {

// Bytes in the MB printed here (1024 x 1024); a double, so dividing by it keeps the fraction.
constexpr double kMb = 1048576.0;

// The three lines both memory sections share; the notes follow the figures.
void PrintPeaks(const TPeaks& p, const std::string& floorNote, const std::string& oursNote) {
  std::printf("  attach and detach only  %7.1f MB\n", static_cast<double>(p.attach) / kMb);
  std::printf("  floor, no count         %7.1f MB  (%s)\n", static_cast<double>(p.floor) / kMb, floorNote.c_str());
  std::printf("  ours (RunConversion)    %7.1f MB  (%s)\n", static_cast<double>(p.ours) / kMb, oursNote.c_str());
}

// The format may hold one or two conversions, both for doubles; printf ignores an argument the
// format doesn't use, so b can be left out. Text beyond 199 characters is cut off.
std::string Format(const char* format, double a, double b = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Attaching and detaching are taken off first, so the rest is spread over the rows: 8,020 trips
// with 20 for the attach and 1,000 rows written give 8.00. The statements and selections a run
// needs once are still in it, unlike in PerLoopRow.
double PerRow(long long trips, long long attach, long long written) {
  return static_cast<double>(trips - attach) / static_cast<double>(written);
}

// A row's own round trips: those of the row loop, without what a run spends once
// (its statements, the selections, the transactions around them).
double PerLoopRow(const TRowLoopTrips& loop) {
  // No rows gives NaN rather than a division by zero, so a loop that was not counted can't pass
  // for one that cost nothing.
  return loop.Rows > 0 ? static_cast<double>(loop.Trips) / static_cast<double>(loop.Rows) : std::nan("");
}

}  // namespace

// A comma goes before a digit when the digits from there to the end are a multiple of three. For
// 1234567 that is at i = 1 (six left) and i = 4 (three left), giving 1,234,567; the i > 0 test
// keeps 123456 from starting with a comma.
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

// The width is a minimum: a longer figure is printed whole and pushes its line to the right. Width
// 0 serves for figures inside a sentence.
std::string Figure(double value, int width, int decimals) {
  char text[64];
  if (std::isnan(value))
    std::snprintf(text, sizeof text, "%*s", width, "-");
  else
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

// The smaller number of runs is capped at 3 but never exceeds what was asked for: 5 runs print as
// 5 and 3, 2 runs as 2 and 2. The core count may print as 0, which the library returns when it
// can't tell.
void PrintHeading(const Options& o) {
  std::printf("ostconvert benchmark: %u cores; medians of %d runs (%d for 50,000 rows, forced writes\n",
              std::thread::hardware_concurrency(), o.runs, std::min(o.runs, 3));
  std::printf("and the server), each way on a fresh copy, each way first in turn; work folder %s\n\n", o.work.c_str());
}

// The file must already be at d.path: file_size throws when it can't read the size.
void PrintMadeSet(const Dataset& d, double seconds) {
  std::printf("made %-30s %s rows, %s selected, %.0f MB, in %.1f s\n", d.label.c_str(), Thousands(d.rows).c_str(),
              Thousands(d.written).c_str(), static_cast<double>(std::filesystem::file_size(d.path)) / kMb, seconds);
}

// Explains the short column heads of PrintTableHead; a column renamed there has to be renamed here
// too.
void PrintLegend() {
  std::printf("\nr/s: rows written back per second (both passes), median. Ratios are medians of each run's own\n");
  std::printf("ratio of rows/s: o/nc ours over the floor with no count, o/wc over the floor with counts, o/set\n");
  std::printf("over the set-based update; cpu: the same of CPU time (embedded: this process, the engine's\n");
  std::printf("included; server: this process and the server's).\n");
}

// The widths must match PrintRow's: 30 for the label, 7 for the rows written, 9 for each of the
// four rates and 6, Figure's default, for each of the five ratios.
void PrintTableHead(const Mode& mode) {
  std::printf("\n%s\n", mode.label.c_str());
  std::printf("  %-30s %7s %9s %9s %9s %9s %6s %6s %6s %6s %6s  %s\n", "data", "written", "ours r/s", "floor nc",
              "floor wc", "set r/s", "o/nc", "cpu", "o/wc", "cpu", "o/set", "check");
}

// The label keeps the table's column width, so the line sits among the measured rows with the
// reason in place of the figures.
void PrintNotMeasured(const Dataset& d, const std::string& why) {
  std::printf("  %-30s not measured: %s\n", d.label.c_str(), why.c_str());
}

void PrintRow(const Dataset& d, const std::vector<int>& ways, const Result& r, const Options& o) {
  // Rows written over the median seconds of one way: 5,000 rows in 0.25 s give 20000. A way that
  // was not run becomes NaN before its time is looked at, so it shows as "-".
  const auto rate = [&](int w) {
    return Figure(Has(ways, w) ? static_cast<double>(d.written) / r.seconds[w] : std::nan(""), 9, 0);
  };
  // The last column reads "same rows" when the results were identical and no old tags were left;
  // either one failing gives RESULTS DIFFER. Without verification it is "-", which claims neither.
  std::printf("  %-30s %7lld %s %s %s %s %s %s %s %s %s  %s\n", d.label.c_str(), d.written, rate(kOurs).c_str(),
              rate(kFloorNoCount).c_str(), rate(kFloorWithCounts).c_str(), rate(kSetBased).c_str(),
              Figure(r.overFloor).c_str(), Figure(r.cpuOverFloor).c_str(), Figure(r.overFloorCounts).c_str(),
              Figure(r.cpuOverFloorCounts).c_str(), Figure(r.overSet).c_str(),
              !o.verify                         ? "-"
              : (r.identical && r.leftOld == 0) ? "same rows"
                                                : "RESULTS DIFFER");
  // Output to a file or pipe is buffered; flushing shows each row as soon as it is ready during a
  // long benchmark.
  std::fflush(stdout);
}

// Reads the times of ours and of the no-count floor without asking `ways`, so both must have been
// measured. Notes are appended in reading order, the indented ones explaining the target above
// them.
bool AddRealisticNotes(const Dataset& d, const std::vector<int>& ways, const Result& r,
                       std::vector<std::string>& notes) {
  // Both ways are needed: the floor with counts for its time, the counts alone for their share of
  // our run.
  const bool counts = Has(ways, kFloorWithCounts) && Has(ways, kCountsAlone);
  const bool wallMet = r.overFloor >= kTargetRatio, cpuMet = r.cpuOverFloor >= kTargetRatio;
  char line[400];
  // `line` is reused for every note; push_back makes a string of its own from it each time, so
  // overwriting it later leaves the earlier notes intact.
  std::snprintf(line, sizeof line,
                "  target: ours at %.2f of the floor, no count, or better (realistic set, %d runs): "
                "wall %.3f %s, cpu %.3f %s",
                kTargetRatio, r.runs, r.overFloor, Verdict(wallMet), r.cpuOverFloor, Verdict(cpuMet));
  notes.push_back(line);
  std::snprintf(line, sizeof line, "          (wall ratio of single runs from %.3f to %.3f)", r.overFloorLow,
                r.overFloorHigh);
  notes.push_back(line);
  std::snprintf(line, sizeof line, "          ours %.0f ms (cpu %.0f ms), floor no count %.0f ms (cpu %.0f ms)",
                r.seconds[kOurs] * 1e3, r.cpuSeconds[kOurs] * 1e3, r.seconds[kFloorNoCount] * 1e3,
                r.cpuSeconds[kFloorNoCount] * 1e3);
  notes.push_back(line);
  // Extends the note just pushed instead of adding one, so it must directly follow that push_back.
  if (counts) notes.back() += Format(", with counts %.0f ms", r.seconds[kFloorWithCounts] * 1e3);
  // Rows the run goes through, selected or not: what an administrator waits for.
  std::snprintf(line, sizeof line, "          ours %.0f table rows per second (%s rows in the table)",
                static_cast<double>(d.rows) / r.seconds[kOurs], Thousands(d.rows).c_str());
  notes.push_back(line);
  // Without the counts the totals target is left out, not reported as missed.
  if (!counts) return wallMet && cpuMet;
  // The share must stay strictly below the limit, while the ratio targets are met at equality. It
  // is a fraction, printed times 100: 0.03 shows as 3.0 %.
  std::snprintf(line, sizeof line,
                "  target: the exact totals' work under %.0f %% of a run (ours beyond the no-count floor): "
                "%.1f %%, %s",
                kTargetTotalsShare * 100, r.beyondFloor * 100, Verdict(r.beyondFloor < kTargetTotalsShare));
  notes.push_back(line);
  std::snprintf(line, sizeof line, "          (the two count(*) statements alone: %.0f ms, %.1f %% of ours)",
                r.seconds[kCountsAlone] * 1e3, r.countsShare * 100);
  notes.push_back(line);
  // The totals target has its own verdict in the notes but doesn't change the result.
  return wallMet && cpuMet;
}

void AddBeforeNote(bool sync, const Result& r, std::vector<std::string>& notes) {
  const double before = sync ? kBeforeOverFloorSync : kBeforeOverFloorAsync;
  // With forced writes off this is 1.000 x 0.97 = 0.970, with them on 0.995 x 0.97 = 0.96515. The
  // comparison uses the unrounded value, so a ratio of 0.9650 misses although both print as 0.965.
  const double least = before * (1 - kRatioNoise);
  char line[400];
  std::snprintf(line, sizeof line,
                "  target: no slower against the floor than the run of %s (realistic set, wall): "
                "o/nc %.3f, then %.3f less %.0f %% = %.3f, %s",
                kBeforeCommit, r.overFloor, before, kRatioNoise * 100, least, Verdict(r.overFloor >= least));
  notes.push_back(line);
  // The verdict above is still given; this line only warns how little it weighs.
  if (r.runs < 3)
    notes.push_back("          (of too few runs to tell: single runs stray by up to 30 %; judge by a full run)");
}

// The loopback server is asked for first and has one reference for both settings of forced writes;
// `sync` matters for the other modes. The lowest passing ratios come to about 1.539 for loopback,
// 1.143 with forced writes and 1.040 without.
void AddBeforeGroupsNote(const Mode& mode, const Result& r, std::vector<std::string>& notes) {
  const double before = mode.reach == Reach::Loopback ? kBeforeGroupsLoopback
                        : mode.sync                   ? kBeforeGroupsEmbeddedSync
                                                      : kBeforeGroupsEmbeddedAsync;
  const double least = before * (1 - kRatioNoise);
  char line[400];
  std::snprintf(line, sizeof line,
                "  target: no slower against the floor than before groups, %s (realistic set, wall): "
                "o/nc %.3f, then %.3f less %.0f %% = %.3f, %s",
                kBeforeGroupsCommit, r.overFloor, before, kRatioNoise * 100, least, Verdict(r.overFloor >= least));
  notes.push_back(line);
}

// The notes contain percent signs, so they go through "%s" and must not be used as the format
// themselves.
void PrintNotes(const std::vector<std::string>& notes) {
  for (const std::string& n : notes) std::printf("%s\n", n.c_str());
  std::fflush(stdout);
}

void PrintRoundTrips(long long attach, long long ours, long long floor, long long written,
                     const TRowLoopTrips& oursLoop) {
  // A negative number marks a count that failed; zero is a valid count.
  if (ours < 0 || attach < 0) {
    std::printf("  round trips: not counted (strace failed)\n");
    return;
  }
  std::printf("  round trips per written row (realistic set, beyond attach and detach, %lld):\n", attach);
  // The first per-row figure spreads the whole run beyond the attach over the rows written, the
  // second takes just the trips between the row loop's marks, so the gap between them is what the
  // run spends once.
  std::printf("    %-18s %8lld in all, %6.2f per row; in the row loop %.2f (%lld for %lld rows)\n", kWays[kOurs].child,
              ours, PerRow(ours, attach, written), PerLoopRow(oursLoop), oursLoop.Trips, oursLoop.Rows);
  std::printf("    %-18s %8lld in all, %6.2f per row\n", kWays[kFloorNoCount].child, floor,
              PerRow(floor, attach, written));
}

// Works in two rounds over the same sets: first the speeds and round trips beside the earlier
// figures, then the targets, so that the verdicts stand together at the end.
void PrintRelayFigures(const DelayRelay& relay, const TRelayFigures& primary, const TRelayFigures& notUnique) {
  const double delayMs = static_cast<double>(relay.Delay().count()) / 1e3;
  // The delay alone tells the relays apart: 1 ms or more each way is judged as the WAN, so 250
  // microseconds (0.25 ms) gets the LAN's targets.
  const bool wan = delayMs >= 1;
  std::printf("  (the relay held each chunk %.3f ms beyond the %.2f ms on average)\n",
              relay.MeanLateMicroseconds() / 1e3, delayMs);
  // Holds references to the arguments and to constants, so a Set must not outlive this call.
  struct Set {
    const TRelayFigures& f;
    const TBeforeThroughRelay* beforeC64;  // not measured through the WAN relay
    const TBeforeThroughRelay& beforeGroups;
    const char* key;
  };
  const Set sets[] = {{primary, wan ? nullptr : &kBeforeRelayPrimaryKey,
                       wan ? kBeforeGroupsWan : kBeforeGroupsLanPrimaryKey, "id the primary key"},
                      {notUnique, &kBeforeRelayNotUnique, kBeforeGroupsLanNotUnique, "no unique key on id"}};
  for (const Set& s : sets) {
    // A null set means it was not measured; the caller can pass a default TRelayFigures and both
    // rounds pass over it.
    if (s.f.set == nullptr) continue;
    std::printf("  %s (%s):\n", s.f.set->label.c_str(), s.key);
    std::printf("    ours %.0f r/s, floor %.0f r/s: o/nc %.3f", s.f.oursRate, s.f.floorRate, s.f.overFloor);
    std::printf("  (%s: %.0f, %.0f, %.3f", kBeforeGroupsCommit, s.beforeGroups.oursRowsPerSecond,
                s.beforeGroups.floorRowsPerSecond, s.beforeGroups.overFloor);
    if (s.beforeC64 != nullptr)
      std::printf("; %s: %.0f, %.0f, %.3f", kBeforeCommit, s.beforeC64->oursRowsPerSecond,
                  s.beforeC64->floorRowsPerSecond, s.beforeC64->overFloor);
    std::printf(")\n");
    // The speeds are already printed and still count; just the trip lines are given up for this
    // set, and its target is judged in the second round.
    if (s.f.oursTrips < 0 || s.f.floorTrips < 0 || s.f.attach < 0) {
      std::printf("    round trips: not counted (strace failed)\n");
      continue;
    }
    const long long written = s.f.set->written;
    const double ours = PerRow(s.f.oursTrips, s.f.attach, written), floor = PerRow(s.f.floorTrips, s.f.attach, written);
    std::printf(
        "    round trips per written row, beyond attach and detach (%lld): ours %.2f (%lld in all), "
        "floor %.2f (%lld in all)",
        s.f.attach, ours, s.f.oursTrips, floor, s.f.floorTrips);
    std::printf("  (%s: %.2f, %.2f", kBeforeGroupsCommit, s.beforeGroups.oursTripsPerRow,
                s.beforeGroups.floorTripsPerRow);
    if (s.beforeC64 != nullptr)
      std::printf("; %s: %.2f, %.2f", kBeforeCommit, s.beforeC64->oursTripsPerRow, s.beforeC64->floorTripsPerRow);
    // Closes the bracket of earlier figures, then gives the number the trip target is judged by:
    // 100 trips for 1,000 rows print as 0.100.
    std::printf(")\n    ours in the row loop alone: %.3f per row (%lld for %lld rows)\n", PerLoopRow(s.f.oursLoop),
                s.f.oursLoop.Trips, s.f.oursLoop.Rows);
  }
  // Both sets are judged: in groups a row without a unique key on id costs no
  // round trip more.
  const double ratioTarget = wan ? kTargetWanRatio : kTargetLanRatio;
  for (const Set& s : sets) {
    if (s.f.set == nullptr) continue;
    // Both conditions are needed: a failed trace leaves the trips negative, and a loop without
    // rows has no figure per row.
    const bool counted = s.f.oursTrips >= 0 && s.f.oursLoop.Rows > 0;
    const double trips = counted ? PerLoopRow(s.f.oursLoop) : std::nan("");
    // Through the WAN relay the ratio alone decides; the trips are shown for information.
    if (wan) {
      std::printf("  target: ours at %.0f times the floor, no count, or better through the WAN relay (%s): %.2f, %s\n",
                  ratioTarget, s.f.set->label.c_str(), s.f.overFloor, Verdict(s.f.overFloor >= ratioTarget));
      std::printf("          (round trips per written row in the row loop: %s)\n", Figure(trips, 0, 3).c_str());
    } else {
      // Both halves must hold, each met at equality: 8.50 at 0.150 trips is met, 8.50 at 0.250 is
      // MISSED. Trips that were not counted show as "-" and miss the target whatever the ratio.
      std::printf(
          "  target: ours at %.0f times the floor, no count, or better through the LAN relay, at most %.1f round "
          "trips per written row in the row loop (%s): %.2f at %s, %s\n",
          ratioTarget, kTargetLanTrips, s.f.set->label.c_str(), s.f.overFloor, Figure(trips, 0, 3).c_str(),
          Verdict(s.f.overFloor >= ratioTarget && counted && trips <= kTargetLanTrips));
    }
  }
  std::fflush(stdout);
}

void PrintOverallTargets(const TTotals& t) {
  std::printf("\ntarget: ours at %.2f of the no-count floor or better in every mode (realistic set): %s\n",
              kTargetRatio, Verdict(t.allRatiosMet));
  // Zero marks a cost not measured, so both are checked before one divides the other. The limit is
  // one-sided: 5.0 us growing to 5.4 us (x1.080) is met, 5.6 us (x1.120) is missed, and a cost
  // that falls is met too.
  if (t.perRow5k > 0 && t.perRow50k > 0) {
    const double growth = t.perRow50k / t.perRow5k;
    std::printf("target: per-row cost at 50,000 rows within 10 %% of 5,000: %.1f us vs %.1f us (x%.3f), %s\n",
                t.perRow50k, t.perRow5k, growth, Verdict(growth <= 1.10));
    // The floor's growth carries no verdict; it shows how much per-row cost rises without our
    // code.
    std::printf("        (the floor, no count, for comparison: %.1f us vs %.1f us, x%.3f)\n", t.floorPerRow50k,
                t.floorPerRow5k, t.floorPerRow50k / t.floorPerRow5k);
  }
}

// The peaks come in a later call, PrintShortRowsMemory; the flush shows the heading in the
// meantime.
void PrintShortRowsHeading(long long rows, long long selected, double madeSeconds, double fileBytes) {
  std::printf("\n%s rows of about 200 bytes in a BLOB, %s selected (made in %.1f s, %.0f MB),\n",
              Thousands(rows).c_str(), Thousands(selected).c_str(), madeSeconds, fileBytes / kMb);
  std::printf("peak resident memory of a process converting them:\n");
  std::fflush(stdout);
}

// What ours needs beyond the floor is spread over the selected rows, not all rows in the table.
// For 1,000,000 selected rows the 64 bytes allow 64,000,000 bytes, printed as 61.0 MB. Ours may
// also be below the floor: the difference is then negative, which the note's forced sign shows,
// and the target is met.
void PrintShortRowsMemory(long long selected, const TPeaks& p) {
  const double perRow = static_cast<double>(p.ours - p.floor) / static_cast<double>(selected);
  PrintPeaks(p, "one row at a time: the baseline",
             Format("%+.1f MB, ", static_cast<double>(p.ours - p.floor) / kMb) +
                 Format("%.1f bytes per selected row", perRow));
  std::printf("target: at most %.0f bytes per selected row beyond the floor (%.1f MB here): %.1f, %s\n",
              kBytesPerSelectedRow, kBytesPerSelectedRow * static_cast<double>(selected) / kMb, perRow,
              Verdict(perRow <= kBytesPerSelectedRow));
}

void PrintBigRowMemory(size_t blobSize, const TPeaks& p) {
  const double blob = static_cast<double>(blobSize);
  // A 100 MB BLOB allows 2.5 x 100 + 30 = 280 MB; a peak of exactly that is a miss.
  const double limit = 2.5 * blob + 30 * kMb;
  std::printf("\none row of a %.0f MB BLOB, peak resident memory of a process converting it:\n", blob / kMb);
  PrintPeaks(p, Format("%.2f x the BLOB", static_cast<double>(p.floor) / blob),
             Format("%.2f x the BLOB", static_cast<double>(p.ours) / blob));
  if (p.cli >= 0)
    std::printf("  ours (ostconvert-cli)   %7.1f MB  (%.2f x the BLOB)\n", static_cast<double>(p.cli) / kMb,
                static_cast<double>(p.cli) / blob);
  // An unmeasured cli is -1 and loses to any real peak, so ours is judged alone; otherwise the
  // larger of the two has to meet the limit.
  const long long worst = std::max(p.ours, p.cli);
  std::printf("target: peak under 2.5 x BLOB + 30 MB = %.0f MB: %.1f MB, %s\n", limit / kMb,
              static_cast<double>(worst) / kMb, Verdict(static_cast<double>(worst) < limit));
}

void PrintInstructions(const Options& o, const Dataset& realistic) {
  std::printf("\ninstructions (callgrind, engine included, embedded):\n");
  std::printf("  %-30s %16s %16s %16s %8s %8s\n", "data", "ours", "floor nc", "floor wc", "o/nc", "o/wc");
  struct Set {
    std::string label, from, tag;
  };
  // The tag goes to CountInstructions and also picks out, further down, the set whose ratio the
  // targets use.
  const std::vector<Set> sets{{realistic.label, realistic.path, "realistic"},
                              {"2,000 x 4 KB BLOB", "", "blob"},
                              {"2,000 x 4 KB VARCHAR(8000)", "", "varchar"}};
  double realisticRatio = 0;
  for (const Set& s : sets) {
    // The two arrays go together by index: 0 ours, 1 the floor without counts, 2 the floor with
    // counts. The ratios below rely on that order.
    long long counts[3] = {};
    const char* ways[3] = {"ours", "floor", "floor-counts"};
    std::vector<std::thread> threads;
    // The three ways are counted side by side, so CountInstructions must bear being called at once
    // with the same folder and tag. Each thread writes its own element, which needs no lock; i is
    // captured by value because the loop goes on changing it.
    for (int i = 0; i < 3; ++i)
      threads.emplace_back([&, i] { counts[i] = CountInstructions(o.work, s.from, s.tag, ways[i]); });
    // Must come before the counts are read, and before the arrays the threads refer to go out of
    // scope.
    for (std::thread& t : threads) t.join();
    // As rows/s would be: the floor's count over ours, so that above 1 is ours the cheaper.
    const double overFloor = static_cast<double>(counts[1]) / static_cast<double>(counts[0]);
    // Keeps the one ratio both targets below are judged by: 95 million for the floor against 100
    // million for ours gives 0.95, just enough for the first.
    if (s.tag == "realistic") realisticRatio = overFloor;
    std::printf("  %-30s %16s %16s %16s %8.4f %8.4f\n", s.label.c_str(), Thousands(counts[0]).c_str(),
                Thousands(counts[1]).c_str(), Thousands(counts[2]).c_str(), overFloor,
                static_cast<double>(counts[2]) / static_cast<double>(counts[0]));
    std::fflush(stdout);
  }
  std::printf("target: ours at %.2f of the floor, no count, or better by instructions (realistic set): %.4f, %s\n",
              kTargetRatio, realisticRatio, Verdict(realisticRatio >= kTargetRatio));
  // Comes to 0.9916 x 0.995 = 0.9866, a stricter limit than the 0.95 above, so a run can meet that
  // target and still miss this one.
  const double least = kBeforeInstructionsOverFloor * (1 - kInstructionsNoise);
  std::printf(
      "target: no more instructions against the floor than the run of %s (realistic set): "
      "%.4f, then %.4f less %.1f %% = %.4f, %s\n",
      kBeforeCommit, realisticRatio, kBeforeInstructionsOverFloor, kInstructionsNoise * 100, least,
      Verdict(realisticRatio >= least));
}

}  // namespace ostconvert::bench
