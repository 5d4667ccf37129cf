// The write-back: a pass's selected rows, each found again by its id in a
// transaction of its own, its current text rewritten (RewriteTags), written
// back guarded against another connection's change, committed and counted. So a
// row is always rewritten from the version in the database when its turn comes,
// never from what the selection saw minutes before, and durable once counted.
//
// Two roads, the same guarantees:
// - one by one (pFIBTransaction2): the row read under its lock (pFIBQuery3; a
//   view's with its record version, which then guards the update), updated by
//   id (pFIBQuery2), committed;
// - in groups, through a server, where each round trip costs: per group one read
//   of the rows' texts and record versions (pFIBQuery4) and one EXECUTE BLOCK
//   (pFIBQuery5) that updates each row in an autonomous transaction of its own,
//   guarded by the version it was rewritten from, and says what became of it.
//
// A row that cannot be written back safely is left as it is; one that no row has
// any more is gone; one another connection holds is tried again at the pass's
// end, then left as held; the rows_left.h outcomes say which. The check takes the
// same road up to the write, and writes nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "conversion/components.h"
#include "conversion/passes.h"
#include "conversion/rows_left.h"
#include "conversion/selection.h"
#include "conversion/window_operations.h"

namespace ostconvert {

// The most rows of one group: the engine takes at most 256 contexts in a
// statement, and each row's write uses three on a table (its update two, the
// look for it one). A view's rows use more: the group is halved until its block
// fits.
inline constexpr int kMaxRowsPerGroup = 80;

// What finding a selected row again gave.
struct TFound {
  enum TKind {
    Found,  // with its current text (or none), and its version where that guards it
    Gone,   // no row has its id any more
    Held,   // another connection holds it with a change not yet committed
    Left,   // it cannot be written back safely: Why
  };
  TKind Kind = Found;
  TRowOutcome Why;  // Left
  bool TextNull = false;
  std::string Text;
  std::string Version;  // rdb$record_version, when that is the guard

  // The outcome of a row that ends at its find (every kind but Found).
  TRowOutcome Outcome() const;
};

// What the check found of a pass's rows.
struct TRowsChecked {
  int WouldChange = 0;  // rows the run would write with a text the rewrite changed
  int NotWritten = 0;   // rows the run would leave as they are, or not find
};

class TRowGroups;

class TWriteBack {
 public:
  enum TUse { Run, Check };

  // Asked and prepared once, before any row, the same for the run and the
  // check, so that whatever would refuse the run refuses the check as well: a
  // database that can be written to (EDatabaseReadOnly), the first pass's
  // selection, and the statements of a row's road (the engine's error of one it
  // refuses: a table whose rows cannot be locked, a right the user lacks, a view
  // that gives no record versions). pFIBDatabase1 must be open and
  // pFIBTransaction1 active; pFIBTransaction2 must be inactive.
  TWriteBack(TConversionComponents& c, TUse use);
  ~TWriteBack();

  // The run: the pass's rows written; after each row (each group) the window
  // is let through, asked whether to stop, and told the pass's progress. What
  // became of the rows that were not written goes to left.
  void WritePass(const TConversionPass& pass, const TSelectedRows& rows, TRowsLeft& left,
                 const TWindowOperations& window);

  // The check: the pass's rows found as the run finds them, each in a
  // transaction that is then rolled back; betweenRows after each row.
  TRowsChecked CheckPass(const TConversionPass& pass, const TSelectedRows& rows, TRowsLeft& left,
                         const std::function<void()>& betweenRows);

 private:
  void PrepareFind();
  TFound Find(const TSelectedRow& row);
  TRowOutcome WriteOne(const TConversionPass& pass, const TSelectedRow& row);
  void ChooseRoad();

  TConversionComponents& c_;
  bool view_ = false;        // dbtable is a view: no row lock, the record version guards
  bool idIsUnique_ = false;  // an update by id cannot change two rows
  bool storedBytes_ = false;
  bool roadChosen_ = false;
  std::string findSql_;  // the row's read, chosen once
  int textColumn_ = 0;
  std::unique_ptr<TRowGroups> groups_;  // set: the rows travel in groups (once chosen)
};

}  // namespace ostconvert
