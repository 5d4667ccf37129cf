#include "conversion/run.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "conversion/database_name.h"
#include "conversion/row_groups.h"
#include "conversion/row_steps.h"
#include "conversion/rows_left.h"
#include "conversion/selected_rows.h"
#include "conversion/write_road.h"
#include "platform/translation.h"

namespace ostconvert {

namespace {

using Clock = std::chrono::steady_clock;
// The longest the window waits for its messages while a selection is read.
constexpr auto kPumpInterval = std::chrono::milliseconds(50);

bool StopRequested(const TWindowOperations& window) { return window.StopRequested && window.StopRequested(); }

// Rows in a group, as measured through a relay that delays each direction
// 0.25 ms (a LAN) and 5 ms (a WAN): see the README's benchmark.
constexpr int kRowsPerGroup = 50;
// A row found changed by another connection this many times in a row is left:
// the run must end even if the product keeps editing it.
constexpr int kMostReads = 5;

// What a run knows of the database beyond the passes.
struct TRunState {
  bool IdIsUnique = false;  // an update by id cannot change two rows
  bool DbtableIsView = false;
  bool RoadChosen = false;
  std::optional<TRowGroups> Groups;  // set: the rows travel in groups
  TRowsLeft Left;
};

// Once the first selection is read, so that its messages have been let through
// before these prepares. Through a server each round trip costs; embedded, one
// row at a time is as fast, where it can carry every row (GroupsNeeded).
void ChooseRoad(TConversionComponents& c, TRunState& run) {
  using TRoad = TConversionComponents::TRowRoad;
  run.RoadChosen = true;
  if (c.RowRoad == TRoad::OneByOne) return;
  if (c.RowRoad == TRoad::ByConnection && !c.pFIBDatabase1.IsRemote() && !GroupsNeeded(c)) return;
  run.Groups.emplace(c, c.RowsPerGroup > 0 ? std::min(c.RowsPerGroup, kMaxRowsPerGroup) : kRowsPerGroup);
  if (!run.Groups->Prepare()) run.Groups.reset();
}

TRowOutcome ChangedEachTime() {
  return TRowOutcome::LeftBecause(_("another connection changed it each time it was read; a new run converts it"));
}

// One row, in a transaction of its own: found again by its id under a row lock
// (a view's row with its record version), its current text rewritten, written
// back and committed. A view's row changed since its read is read again.
TRowOutcome ConvertRow(TConversionComponents& c, TRowFinder& finder, const TConversionPass& pass, const TRunState& run,
                       const TSelectedRow& row) {
  if (!row.LeftBecause.empty()) return TRowOutcome::LeftBecause(std::string(row.LeftBecause));
  TpFIBTransaction& transaction = c.pFIBTransaction2;
  for (int reads = 1;; ++reads) {
    transaction.SetActive(true);
    TRowFinder::TCurrent current = finder.Find(row);
    if (current.Outcome.Kind != TRowOutcome::Written || current.TextNull) {
      // Nothing to write: a NULL text holds no tag, and writing it would make it empty.
      transaction.Rollback();
      return current.Outcome;
    }
    TpFIBQuery& update = c.pFIBQuery2;
    update.SetParamAsString("xmldsc", RewriteTags(std::move(current.Text), pass));
    SetIdParam(update, row);
    if (run.DbtableIsView) update.SetParamAsString("version", current.Version);
    update.ExecQuery();
    if (!run.IdIsUnique || run.DbtableIsView) {
      // Another connection may have committed a row with the same id since the
      // read, or (on a view) a change of this row.
      const long changed = update.RowsAffected();
      if (changed != 1) {
        transaction.Rollback();
        if (changed > 1) return TRowOutcome::SharedBy(changed);
        if (!run.DbtableIsView) return {TRowOutcome::Gone, {}};
        if (reads == kMostReads) return ChangedEachTime();
        continue;  // changed or gone: the next read tells
      }
    }
    transaction.Commit();
    return {};
  }
}

// The pass's rows in groups. A row changed since its group read it goes into a
// later group; one held by another connection is tried again when the pass's
// other rows are done, and left if it is still held; one whose update failed
// otherwise is tried alone, on the one-by-one road, whose failure ends the run.
void RunPassInGroups(TConversionComponents& c, TRowFinder& finder, const TConversionPass& pass,
                     const TSelectedRows& rows, TRunState& run, const TWindowOperations& window) {
  TRowGroups& groups = *run.Groups;
  struct TPending {
    TSelectedRow Row;
    int Reads = 0;
  };
  std::vector<TPending> group, again, held;
  bool lastTry = false;  // the held rows' second try
  int done = 0, shown = 0;
  auto finish = [&](const TSelectedRow& row, const TRowOutcome& outcome) {
    run.Left.Add(row, outcome);
    ++done;
  };
  auto convert = [&] {
    if (group.empty()) return;
    if (StopRequested(window)) throw ERunInterrupted();
    std::vector<TSelectedRow> selected;
    for (const TPending& p : group) selected.push_back(p.Row);
    const std::vector<TGroupOutcome> outcomes = groups.Convert(selected, pass);
    for (size_t i = 0; i < group.size(); ++i) {
      TPending p = group[i];
      switch (outcomes[i].Kind) {
        case TGroupOutcome::Done:
          finish(p.Row, outcomes[i].Row);
          break;
        case TGroupOutcome::Changed:
          if (++p.Reads < kMostReads)
            again.push_back(p);
          else
            finish(p.Row, ChangedEachTime());
          break;
        case TGroupOutcome::Held:
          if (lastTry)
            finish(p.Row, {TRowOutcome::Held, {}});
          else
            held.push_back(p);
          break;
        case TGroupOutcome::Failed: {
          // The one-by-one road gives the failure its own message, or writes it.
          const TRowOutcome alone = ConvertRow(c, finder, pass, run, p.Row);
          if (alone.Kind == TRowOutcome::Held && !lastTry)
            held.push_back(p);
          else
            finish(p.Row, alone);
          break;
        }
        case TGroupOutcome::NotTried:
          again.push_back(p);
          break;
      }
    }
    group.clear();
    window.ProcessPendingMessages();
    window.PassProgress(pass, shown = done, rows.Count());
  };
  auto add = [&](const TPending& p) {
    group.push_back(p);
    if (static_cast<int>(group.size()) == groups.RowsPerGroup()) convert();
  };
  auto drainAgain = [&] {
    while (!again.empty()) {
      std::vector<TPending> rest;
      rest.swap(again);
      for (const TPending& p : rest) add(p);
      convert();
    }
  };
  rows.ForEach([&](const TSelectedRow& row) {
    if (!row.LeftBecause.empty()) {
      finish(row, TRowOutcome::LeftBecause(std::string(row.LeftBecause)));
      return;
    }
    add({row, 0});
  });
  convert();
  drainAgain();
  lastTry = true;
  std::vector<TPending> heldRows;
  heldRows.swap(held);
  for (const TPending& p : heldRows) add(p);
  convert();
  drainAgain();
  if (shown != done) window.PassProgress(pass, done, rows.Count());  // rows left at the selection, last
}

// The first pass lets messages through once its selection is executed, so that
// the window shows "Работаем" before the rows are read; the second follows on at
// once from the first one's last row, which let them through.
enum class TPassPlace { First, Later };

void RunPass(TConversionComponents& c, const TConversionPass& pass, TPassPlace place, TRunState& run,
             const TWindowOperations& window) {
  // 1. The selection: every id the pass will take, read whole.
  TpFIBQuery& select = c.pFIBQuery1;
  c.pFIBTransaction1.SetActive(true);
  select.SQL.Assign(IdSelectionSql(pass));
  select.ExecQuery();
  if (place == TPassPlace::First) window.ProcessPendingMessages();
  auto lastPump = Clock::now();
  const TSelectedRows rows = ReadSelection(select, [&] {
    if (Clock::now() - lastPump < kPumpInterval) return;
    window.ProcessPendingMessages();
    if (StopRequested(window)) throw ERunInterrupted();
    lastPump = Clock::now();
  });

  if (!run.RoadChosen) ChooseRoad(c, run);

  // 2. The rows, one transaction each, counted whatever became of them.
  TRowFinder finder(c, run.DbtableIsView ? TRowGuard::RecordVersion : TRowGuard::Lock);
  int done = 0;
  if (!run.Groups) {
    // A row another connection holds is tried again once the others are done.
    std::vector<TSelectedRow> held;
    auto convert = [&](const TSelectedRow& row, bool lastTry) {
      if (StopRequested(window)) throw ERunInterrupted();
      const TRowOutcome outcome = ConvertRow(c, finder, pass, run, row);
      if (outcome.Kind == TRowOutcome::Held && !lastTry) {
        held.push_back(row);
        return;
      }
      run.Left.Add(row, outcome);
      window.ProcessPendingMessages();
      ++done;
      window.PassProgress(pass, done, rows.Count());
    };
    rows.ForEach([&](const TSelectedRow& row) { convert(row, false); });
    for (const TSelectedRow& row : std::vector<TSelectedRow>(std::move(held))) convert(row, true);
    return;
  }
  RunPassInGroups(c, finder, pass, rows, run, window);
}

// The run itself, on a name that goes to the client as it is.
void Run(const std::string& databaseName, TConversionComponents& c, const TWindowOperations& window) {
  // Start pressed again while a run lets messages through: that run owns the
  // components, and this one must not touch them.
  if (c.RunInProgress)
    throw EFIBClientError(
        Subst(_("{1}: a conversion run is already in progress; wait for it to end."), {c.pFIBDatabase1.NamePath()}));
  struct TInProgress {
    explicit TInProgress(bool& flag) : flag_(flag) { flag_ = true; }
    ~TInProgress() { flag_ = false; }
    bool& flag_;
  } inProgress(c.RunInProgress);

  window.SetStatusCaption(kStatusWorking);
  // Components connected before the run are someone else's: a failure here must
  // leave them open.
  const bool ownsConnection = !c.pFIBDatabase1.Connected();
  TRunState run;
  try {
    c.pFIBDatabase1.SetDBName(databaseName);
    c.pFIBDatabase1.Open();
    c.pFIBTransaction1.SetActive(true);
    run.IdIsUnique = IdIsUnique(c);
    run.DbtableIsView = PrepareWriteBack(c);  // refusals before any row; the update prepared once, for every row
    const auto& passes = ConversionPasses();
    for (size_t i = 0; i < passes.size(); ++i)
      RunPass(c, passes[i], i == 0 ? TPassPlace::First : TPassPlace::Later, run, window);
    c.pFIBDatabase1.Close();
  } catch (...) {
    if (ownsConnection) c.EndAfterFailure();
    throw;
  }
  if (run.Left.Count() > 0) throw ERowsLeft(run.Left.Message(), run.Left.Count());
  window.SetStatusCaption(kStatusDone);
}

}  // namespace

void RunConversion(const std::string& fileName, TConversionComponents& c, const TWindowOperations& window) {
  const std::optional<std::string> name = NameForClient(fileName, false);
  if (!name) {
    window.ShowMissingFileBox();
    return;
  }
  Run(*name, c, window);
}

void RunConversionAsNamed(const std::string& databaseName, TConversionComponents& c, const TWindowOperations& window) {
  Run(databaseName, c, window);
}

}  // namespace ostconvert
