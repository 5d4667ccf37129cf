#include "conversion/check.h"

#include "conversion/row_groups.h"
#include "conversion/row_steps.h"
#include "conversion/write_road.h"

namespace ostconvert {

namespace {

TPassCheck CheckPass(TConversionComponents& c, const TConversionPass& pass, bool view, bool storedBytes,
                     TRowsLeft& left, const std::function<bool()>& stop) {
  auto stopIfAsked = [&] {
    if (stop && stop()) throw ERunInterrupted();
  };
  TpFIBQuery& select = c.pFIBQuery1;
  TPassCheck result{pass.CounterLabel};
  select.SQL.Assign(IdSelectionSql(pass));
  select.ExecQuery();
  const TSelectedRows rows = ReadSelection(select, stopIfAsked);
  result.Selected = rows.Count();

  // Each row read again by its id as the run reads it, under its lock (a view's
  // with its record version), in a transaction of its own that is then rolled
  // back. A row another connection holds is one the run would leave, as it does.
  TRowFinder finder(c, view ? TRowGuard::RecordVersion : TRowGuard::Lock, storedBytes);
  rows.ForEach([&](const TSelectedRow& row) {
    TRowOutcome outcome;
    if (!row.LeftBecause.empty()) {
      outcome = TRowOutcome::LeftBecause(std::string(row.LeftBecause));
    } else {
      c.pFIBTransaction2.SetActive(true);
      TRowFinder::TCurrent current = finder.Find(row);
      c.pFIBTransaction2.Rollback();
      outcome = current.Outcome;
      if (outcome.Kind == TRowOutcome::Written && !current.TextNull && RewriteTags(current.Text, pass) != current.Text)
        ++result.WouldChange;
    }
    if (outcome.Kind != TRowOutcome::Written) ++result.NotWritten;
    left.Add(row, outcome);
    stopIfAsked();
  });
  return result;
}

}  // namespace

TConversionCheck CheckConversion(const std::string& databaseName, TConversionComponents& c,
                                 const std::function<bool()>& stopRequested) {
  TConversionCheck check;
  const bool ownsConnection = !c.pFIBDatabase1.Connected();
  try {
    c.pFIBDatabase1.SetDBName(databaseName);
    c.pFIBDatabase1.Open();
    c.pFIBTransaction1.SetActive(true);
    // What would refuse the run refuses the check, before any row.
    const bool view = PrepareWriteBack(c);
    // Where the run takes groups for a text column described shorter than its
    // texts, it reads them as their stored bytes; so does the check.
    const bool storedBytes = GroupsNeeded(c);
    for (const TConversionPass& pass : ConversionPasses())
      check.Passes.push_back(CheckPass(c, pass, view, storedBytes, check.Left, stopRequested));
    c.pFIBTransaction1.Rollback();
    c.pFIBDatabase1.Close();
  } catch (...) {
    if (ownsConnection) c.EndAfterFailure();
    throw;
  }
  return check;
}

}  // namespace ostconvert
