// RunConversion: the whole conversion of one database file, as the Start button
// runs it.
//
// It checks the file, attaches, runs both passes, detaches and reports "Готово".
// Each pass reads its selection once, whole, keeping per row only what the
// write-back needs (so the pass total is exact before the first row is written),
// then rewrites every row and writes it back in a transaction of its own, so it
// is durable once counted. A write-back is committed only when it changed at most
// one row. A row that cannot be written back safely (no id, an id shared by
// several rows, an id or text that cannot be read or given back exactly) is left
// as it is; the run goes on and ends with ERowsLeft instead of "Готово". A window
// takes part only through the operations it hands in. A failure propagates
// unchanged, after the run has closed the cursor, rolled back both transactions
// and detached, so that the next run starts clean; rows committed before it stay.
#pragma once

#include <functional>
#include <string>

#include "conversion/passes.h"
#include "database/fib_database.h"
#include "database/fib_query.h"
#include "database/fib_transaction.h"
#include "platform/errors.h"

namespace ostconvert {

// The database components that the main window owns, wired as its form
// describes them; ownerName heads their name paths ("Form1.pFIBQuery1").
struct TConversionComponents {
  explicit TConversionComponents(const std::string& ownerName = "Form1");

  // Declared in this order so that destruction frees the statements, then rolls
  // back the transactions, then detaches.
  TpFIBDatabase pFIBDatabase1;
  TpFIBTransaction pFIBTransaction1;  // reading: the selections and their cursors
  TpFIBTransaction pFIBTransaction2;  // writing: one row at a time
  TpFIBQuery pFIBQuery1;              // the selection of each pass
  TpFIBQuery pFIBQuery2;              // the write-back of one row

  // Ends whatever a failed run or check left open (the cursor, both transactions
  // rolled back, the connection), so that the next one starts clean. Fails never,
  // so that it cannot hide the failure that got us here.
  void EndAfterFailure() noexcept;

  // True while RunConversion works with these components.
  bool RunInProgress = false;
};

// What the window does for a run. Texts are UTF-8.
struct TWindowOperations {
  std::function<void()> ShowMissingFileBox;
  std::function<void(const std::string&)> SetStatusCaption;  // Label1
  std::function<void(TCounterLabel, const std::string&)> SetCounterCaption;
  std::function<void()> ProcessPendingMessages;
  // Asked after each row's transaction has ended and its counter is written, and
  // while a selection is read; true ends the run with ERunInterrupted. May be empty.
  std::function<bool()> StopRequested = nullptr;
};

// The window asked the run to stop; it closed what it had opened.
class ERunInterrupted : public Exception {
 public:
  ERunInterrupted() : Exception("The run was interrupted.") {}
};

// The run ended with rows left as they were; the message says how many and why.
class ERowsLeft : public Exception {
 public:
  ERowsLeft(const std::string& message, int count) : Exception(message), Count(count) {}
  int Count;  // selected rows left, over both passes
};

inline constexpr const char* kStatusWorking = "Работаем";
inline constexpr const char* kStatusDone = "Готово";

void RunConversion(const std::string& fileName, TConversionComponents& components, const TWindowOperations& window);

// The same run for a database named with a server part ("host:path",
// "inet://host/path"): no local file check, the name goes to the client as it is.
void RunConversionOnServer(const std::string& databaseName, TConversionComponents& components,
                           const TWindowOperations& window);

}  // namespace ostconvert
