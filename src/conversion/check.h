// CheckConversion: the dry run of a conversion. It attaches, runs each pass's
// selection in the reading transaction and counts the rows the pass would select
// and how many of them its rewrite would really change; it writes nothing, starts
// no writing transaction, rolls the reading transaction back and detaches.
//
// The name goes to the client as it is (the caller checks a local file first).
// stopRequested (may be empty) is asked after each row read; true ends the check
// with ERunInterrupted. Any failure propagates after everything opened is closed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "conversion/run.h"

namespace ostconvert {

struct TPassCheck {
  TCounterLabel CounterLabel;
  int Selected = 0;     // rows the pass's selection returns
  int WouldChange = 0;  // of those, rows whose text the rewrite changes
};

// One entry per pass, in pass order.
std::vector<TPassCheck> CheckConversion(const std::string& databaseName, TConversionComponents& components,
                                        const std::function<bool()>& stopRequested = {});

}  // namespace ostconvert
