/*
 * Runs the passes over one connection and reading transaction, with a single TWriteBack counting
 * for them all and check.Left gathering their rows left.
 */
#include "conversion/check.h"

#include "conversion/selection.h"
#include "conversion/write_back.h"

namespace ostconvert {

TConversionCheck CheckConversion(const std::string& databaseName, TConversionComponents& c,
                                 const std::function<bool()>& stopRequested) {
  auto stopIfAsked = [&] {
    // Thrown inside the try below, so a stop takes the same clean-up as a failure.
    if (stopRequested && stopRequested()) throw ERunInterrupted();
  };
  TConversionCheck check;
  // Must be read before Open: on failure, a connection that was already open at entry is left to
  // the caller.
  const bool ownsConnection = !c.pFIBDatabase1.Connected();
  try {
    c.pFIBDatabase1.SetDBName(databaseName);
    c.pFIBDatabase1.Open();
    c.pFIBTransaction1.SetActive(true);
    // What would refuse the run refuses the check, before any row.
    TWriteBack writeBack(c, TWriteBack::Check);
    for (const TConversionPass& pass : ConversionPasses()) {
      const TSelectedRows rows = ReadSelection(c, pass, nullptr, stopIfAsked);
      const TRowsChecked checked = writeBack.CheckPass(pass, rows, check.Left, stopIfAsked);
      check.Left.EndPass();
      check.Passes.push_back({pass.CounterLabel, rows.Count(), checked.WouldChange, checked.NotWritten});
    }
    c.pFIBTransaction1.Rollback();
    c.pFIBDatabase1.Close();
  } catch (...) {
    if (ownsConnection) c.EndAfterFailure();
    throw;
  }
  return check;
}

}  // namespace ostconvert
