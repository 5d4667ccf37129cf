// CheckConversion: the dry run of a conversion. It takes the run's road without
// writing: it asks and prepares what the run needs before its first row
// (TWriteBack, write_back.h: a read-only database, or a statement the engine
// refuses, fails the check as it would fail the run); then per pass it reads the
// selection of ids (selection.h), finds every selected row again by its id as
// the run does (under its lock, or with its record version on a view, in a
// transaction of its own) and reads its current text, and counts the rows the
// run would change and the rows it would leave or find gone, with their
// reasons. It writes nothing: every transaction is rolled back, then it
// detaches.
//
// The name goes to the client as it is (the caller checks a local file first).
// stopRequested (may be empty) is asked after each row; true ends the check with
// ERunInterrupted. Any failure propagates after everything opened is closed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "conversion/rows_left.h"
#include "conversion/run.h"

namespace ostconvert {

struct TPassCheck {
  TCounterLabel CounterLabel;
  int Selected = 0;     // rows the pass's selection returns
  int WouldChange = 0;  // of those, rows the run would write with a text the rewrite changed
  int NotWritten = 0;   // of those, rows the run would leave as they are, or not find
};

struct TConversionCheck {
  std::vector<TPassCheck> Passes;  // one entry per pass, in pass order
  TRowsLeft Left;                  // rows the run would leave as they are, or not find
};

TConversionCheck CheckConversion(const std::string& databaseName, TConversionComponents& components,
                                 const std::function<bool()>& stopRequested = {});

}  // namespace ostconvert
