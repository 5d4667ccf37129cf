// TConversionComponents: the database components that the main window owns,
// wired as its form describes them, and the one clean-up after a failure.
#pragma once

#include <string>

#include "database/fib_database.h"
#include "database/fib_query.h"
#include "database/fib_transaction.h"

namespace ostconvert {

// ownerName heads the components' name paths ("Form1.pFIBQuery1").
struct TConversionComponents {
  explicit TConversionComponents(const std::string& ownerName = "Form1");

  // Declared in this order so that destruction frees the statements, then rolls
  // back the transactions, then detaches.
  TpFIBDatabase pFIBDatabase1;
  TpFIBTransaction pFIBTransaction1;  // reading: the selections and their cursors
  TpFIBTransaction pFIBTransaction2;  // writing: one row at a time
  TpFIBQuery pFIBQuery1;              // the selection of each pass
  TpFIBQuery pFIBQuery2;              // the write-back of one row
  TpFIBQuery pFIBQuery3;              // the row's current text, read by its id in the row's transaction
  TpFIBQuery pFIBQuery4;              // a group's current texts and record versions, read by their ids
  TpFIBQuery pFIBQuery5;              // a group's write-back: one block, a transaction of its own per row

  // Ends whatever a failed run or check left open (the cursor, both transactions
  // rolled back, the connection), so that the next one starts clean. Fails never,
  // so that it cannot hide the failure that got us here.
  void EndAfterFailure() noexcept;

  // True while RunConversion works with these components.
  bool RunInProgress = false;

  // How a run takes its rows: by the connection (in groups through a server, one
  // by one embedded, where no round trip costs, unless GroupsNeeded), or always
  // one way. Tests choose.
  enum class TRowRoad { ByConnection, OneByOne, InGroups };
  TRowRoad RowRoad = TRowRoad::ByConnection;
  int RowsPerGroup = 0;  // 0: the run's own choice
};

}  // namespace ostconvert
