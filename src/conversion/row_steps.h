// The steps that the run and the check take with a pass's rows: the selection
// read whole, then each selected row found again by its id in the row's own
// transaction (pFIBTransaction2) and its current text read there. So a row is
// always rewritten from the version that is in the database when its turn
// comes, never from what the selection saw minutes before.
#pragma once

#include <functional>
#include <string>

#include "conversion/components.h"
#include "conversion/errors.h"
#include "conversion/passes.h"
#include "conversion/rows_left.h"
#include "conversion/selected_rows.h"

namespace ostconvert {

// Reads the whole selection, its cursor standing on its first row, and closes
// the cursor. betweenRows is called after each row; it lets the window's
// messages through now and then, and may throw to end the reading.
TSelectedRows ReadSelection(TpFIBQuery& select, const std::function<void()>& betweenRows);

// Gives the selected row's id to the statement's "id" parameter: a floating-point
// id as its own 8 bytes, any other as its text.
void SetIdParam(TpFIBQuery& query, const TSelectedRow& row);

// The attachment is gone (shut down, the server stopped, the network lost).
bool IsConnectionLost(const EFIBInterBaseError& e);

// Another transaction holds the row with a change not yet committed (the no-wait
// transaction's lock conflict).
bool IsLockConflict(const EFIBInterBaseError& e);

// A selected row's current text, read with pFIBQuery3 in pFIBTransaction2.
class TRowFinder {
 public:
  // guard: how the row's write is to be kept from another connection's change
  // (TRowGuard). storedBytes: a CHAR or VARCHAR text is read as its stored
  // bytes, whole even where the connection describes the column shorter than
  // its texts (for the check, which never writes them back).
  TRowFinder(TConversionComponents& c, TRowGuard guard, bool storedBytes = false)
      : c_(c), guard_(guard), storedBytes_(storedBytes) {}

  struct TCurrent {
    TRowOutcome Outcome;  // Written: found, with Text (or TextNull)
    bool TextNull = false;
    std::string Text;
    std::string Version;  // its record version, when that is the guard
  };
  // pFIBTransaction2 must be active. A text the connection's character set
  // cannot carry, or a lost connection, fail with the engine's error; a row that
  // another transaction holds (a lock conflict) comes back Held; one whose id
  // several rows share, or whose text cannot be read exactly, Left; one that no
  // row has any more, Gone.
  TCurrent Find(const TSelectedRow& row);
  // Prepares the reading statement; Find does it before the first row.
  void Prepare();

 private:
  std::string CountRows(const TSelectedRow& row);

  TConversionComponents& c_;
  TRowGuard guard_;
  bool storedBytes_ = false;
  std::string sql_;  // the reading statement, chosen once
  int textColumn_ = 0;
};

// True when no two rows of dbtable can have the same id (a primary key or unique
// index on id alone); asked once per run in pFIBTransaction1, with pFIBQuery1.
bool IdIsUnique(TConversionComponents& c);

// True when dbtable is a view, whose rows cannot be read "with lock"; asked once
// per run and per check (PrepareWriteBack), in pFIBTransaction1 with pFIBQuery1.
bool DbtableIsView(TConversionComponents& c);

}  // namespace ostconvert
