#include "conversion/run.h"

#include <chrono>

#include "conversion/database_name.h"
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

// What a run knows of the database beyond the passes.
struct TRunState {
  bool IdIsUnique = false;  // an update by id cannot change two rows
  TRowsLeft Left;
};

// One row, in a transaction of its own: found again by its id under a row lock,
// its current text rewritten, written back and committed.
TRowOutcome ConvertRow(TConversionComponents& c, TRowFinder& finder, const TConversionPass& pass, const TRunState& run,
                       const TSelectedRow& row) {
  if (!row.LeftBecause.empty()) return TRowOutcome::LeftBecause(std::string(row.LeftBecause));
  TpFIBTransaction& transaction = c.pFIBTransaction2;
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
  update.ExecQuery();
  if (!run.IdIsUnique) {
    // Another connection may have committed a row with the same id since the read.
    const long changed = update.RowsAffected();
    if (changed != 1) {
      transaction.Rollback();
      if (changed == 0) return {TRowOutcome::Gone, {}};
      return TRowOutcome::SharedBy(changed);
    }
  }
  transaction.Commit();
  return {};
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

  // 2. The rows, one transaction each, counted whatever became of them.
  TRowFinder finder(c, TRowLock::Lock);
  int done = 0;
  rows.ForEach([&](const TSelectedRow& row) {
    if (StopRequested(window)) throw ERunInterrupted();
    run.Left.Add(row, ConvertRow(c, finder, pass, run, row));
    window.ProcessPendingMessages();
    ++done;
    window.PassProgress(pass, done, rows.Count());
  });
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
    PrepareWriteBack(c);  // refusals before any row; the update prepared once, for every row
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
