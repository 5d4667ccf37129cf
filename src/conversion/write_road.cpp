#include "conversion/write_road.h"

#include "conversion/errors.h"
#include "conversion/passes.h"
#include "conversion/row_groups.h"
#include "conversion/row_steps.h"

namespace ostconvert {

bool PrepareWriteBack(TConversionComponents& c) {
  // Asked, not tried: the first write would fail as well, but with nothing that
  // tells the user what to do about it.
  if (c.pFIBDatabase1.ReadOnly()) throw EDatabaseReadOnly(c.pFIBDatabase1.NamePath());
  // In the order the run meets them: the first pass's selection (in the
  // reading transaction, which is active), then the row's statements.
  c.pFIBQuery1.SQL.Assign(IdSelectionSql(ConversionPasses().front()));
  c.pFIBQuery1.Prepare();
  c.pFIBQuery1.SQL.Clear();
  TpFIBTransaction& transaction = c.pFIBTransaction2;
  const bool started = !transaction.Active();
  transaction.SetActive(true);
  // A view takes no row lock (WITH LOCK needs a table): its rows travel in
  // groups, each guarded by the record version it was rewritten from, whose
  // statements are prepared below.
  const bool view = DbtableIsView(c);
  if (!view) TRowFinder(c, TRowLock::Lock).Prepare();
  c.pFIBQuery2.SQL.Assign(RowUpdateSql);
  c.pFIBQuery2.Prepare();
  if (started) transaction.Rollback();
  // So that a view that cannot give its rows' record versions is refused here,
  // by the check as by the run.
  if (view && started) TRowGroups(c, kMaxRowsPerGroup).Prepare();
  return view;
}

}  // namespace ostconvert
