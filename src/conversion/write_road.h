// What a run needs before it writes its first row, asked and prepared once, the
// same for the run and the check, so that whatever would refuse the run refuses
// the check as well, before any row: a database that can be written to, the
// first pass's selection, and the statements the run executes for every row (the
// row's read under its lock, or with its record version for a view, and the
// update by id), prepared in pFIBTransaction2.
#pragma once

#include "conversion/components.h"

namespace ostconvert {

// pFIBDatabase1 must be open and pFIBTransaction1 active. Fails with EDatabaseReadOnly for a read-only
// database, and with the engine's error of the statement it refuses (a table
// whose rows cannot be locked, a right the user lacks). pFIBTransaction2 is
// started for the prepares when it is inactive, and then rolled back. Returns
// whether dbtable is a view (DbtableIsView), asked here once for the run or check.
bool PrepareWriteBack(TConversionComponents& c);

}  // namespace ostconvert
