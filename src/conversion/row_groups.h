// TRowGroups: a pass's rows taken many at a time, each still committed on its own.
//
// Per group, in pFIBTransaction2: one selection (pFIBQuery4) reads the rows'
// current texts and record versions by their ids; each text is rewritten here;
// one EXECUTE BLOCK (pFIBQuery5) writes the changed ones, each row's update in an
// autonomous transaction of its own and guarded by the record version it was
// rewritten from, and says what became of each. So a row is written exactly as
// rewritten from the version in the database, or not at all: an edit another
// connection committed after the read makes the row Changed (to be read again),
// an uncommitted one Held. Through a server a group costs about 5 round trips.
#pragma once

#include <string>
#include <vector>

#include "conversion/components.h"
#include "conversion/passes.h"
#include "conversion/rows_left.h"
#include "conversion/selected_rows.h"

namespace ostconvert {

// The most rows of one group: the engine takes at most 256 contexts in a
// statement, and each row's write uses three on a table (its update two, the
// look for it one). A view's rows use more: Prepare halves the group until the
// block fits.
inline constexpr int kMaxRowsPerGroup = 80;

struct TGroupOutcome {
  enum TKind {
    Done,      // Row says what: written (or nothing to write), gone, or left
    Changed,   // another connection committed a change since the read: read it again
    Held,      // another connection holds it with a change not yet committed
    Failed,    // its update failed otherwise (a trigger, a constraint): try it alone
    NotTried,  // after a Failed row of the same group: not written, take it again
  };
  TKind Kind = Done;
  TRowOutcome Row;
};

// How a group's texts travel (see GroupReadSql).
enum class TGroupText { InlineOrBlob, Blob, StoredBytes };

// True when the road one by one cannot carry every row, so that groups must take
// them embedded too: dbtable's text column is a CHAR or VARCHAR that the
// connection converts and may describe shorter than its stored texts, whose
// texts only groups read whole (as their stored bytes). Asked with pFIBQuery1
// in pFIBTransaction1, which must be active: no transaction of its own.
bool GroupsNeeded(TConversionComponents& c);

class TRowGroups {
 public:
  TRowGroups(TConversionComponents& c, int rowsPerGroup);

  // Prepares both statements, once per run, with pFIBTransaction2 inactive.
  // False when a group cannot carry the table's rows exactly (only integer ids
  // are carried, only texts that go back as read, only under dialect 3); then
  // every row takes the road one by one. A table that cannot give its rows'
  // record versions fails with EFIBClientError, before anything is written.
  bool Prepare();

  int RowsPerGroup() const { return rows_; }  // known once prepared

  // One group of at most RowsPerGroup rows, none left at the selection. Starts
  // and commits pFIBTransaction2. A failure of the read or of the block itself
  // (not of one row's update) is raised.
  std::vector<TGroupOutcome> Convert(const std::vector<TSelectedRow>& rows, const TConversionPass& pass);

 private:
  TConversionComponents& c_;
  int rows_;
  TGroupText text_ = TGroupText::InlineOrBlob;
};

}  // namespace ostconvert
