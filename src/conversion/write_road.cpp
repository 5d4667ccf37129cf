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
  // A view takes no row lock (WITH LOCK needs a table): each of its rows is
  // guarded by the record version it was rewritten from instead.
  const bool view = DbtableIsView(c);
  TpFIBTransaction& transaction = c.pFIBTransaction2;
  // The groups' read says why a view that cannot give its rows' record
  // versions is refused, by the check as by the run.
  if (view && !transaction.Active()) TRowGroups(c, kMaxRowsPerGroup).Prepare();
  const bool started = !transaction.Active();
  transaction.SetActive(true);
  TRowFinder(c, view ? TRowGuard::RecordVersion : TRowGuard::Lock).Prepare();
  c.pFIBQuery2.SQL.Assign(view ? RowUpdateByVersionSql : RowUpdateSql);
  c.pFIBQuery2.Prepare();
  if (started) transaction.Rollback();
  return view;
}

}  // namespace ostconvert
