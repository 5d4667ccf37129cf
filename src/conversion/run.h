// RunConversion: the whole conversion of one database file, as the Start button
// runs it.
//
// It checks the file, attaches, runs both passes, detaches and reports "Готово".
// Each pass reads its selection of ids once, whole (so the pass total is exact
// before the first row is written), then takes the rows, each in a transaction of
// its own and from its version of that moment: through a server in groups
// (row_groups.h: one read and one block per group, each row's update committed
// on its own and guarded by the record version it was rewritten from),
// embedded one by one (found again by its id under a row lock, or a view's with
// its record version, which then guards the update; rewritten, written back,
// committed) unless a group must carry them (a text column described shorter
// than its texts: GroupsNeeded). So a row is durable once counted and no edit
// another connection committed meanwhile is lost. A row that cannot be written back
// safely (no id, an id shared by several rows, an id or text that cannot be read
// or given back exactly) is left as it is; one that no row has any more (deleted
// or renumbered meanwhile) is gone; one another connection holds with an
// uncommitted change is tried again at the pass's end, then left as held. The
// run goes on and then ends with ERowsLeft instead of "Готово". A window takes
// part only through the operations it hands in. A failure propagates unchanged,
// after the run has closed the cursor, rolled back both transactions and
// detached, so that the next run starts clean; rows committed before it stay.
#pragma once

#include <functional>
#include <string>

#include "conversion/components.h"
#include "conversion/errors.h"
#include "conversion/passes.h"

namespace ostconvert {

// What the window does for a run. Texts are UTF-8.
struct TWindowOperations {
  std::function<void()> ShowMissingFileBox;
  std::function<void(const std::string&)> SetStatusCaption;  // Label1
  // After each row (each group, through a server): the rows the pass has done,
  // and its total. The window shows them in the pass's CounterLabel.
  std::function<void(const TConversionPass& pass, int done, int total)> PassProgress;
  std::function<void()> ProcessPendingMessages;
  // Asked before each row's (each group's) transaction begins, so a stop before
  // the first row writes nothing, and while a selection is read; true ends the
  // run with ERunInterrupted. May be empty.
  std::function<bool()> StopRequested = nullptr;
};

inline constexpr const char* kStatusWorking = "Работаем";
inline constexpr const char* kStatusDone = "Готово";

void RunConversion(const std::string& fileName, TConversionComponents& components, const TWindowOperations& window);

// The same run on a name that goes to the client as it is, with no local file
// check: a name with a server part ("host:path", "inet://host/path"), or a file
// name already checked (NameForClient, database_name.h).
void RunConversionAsNamed(const std::string& databaseName, TConversionComponents& components,
                          const TWindowOperations& window);

}  // namespace ostconvert
