// The run's own failures, beside the database's (database/errors.h) that it
// lets through, and what it makes of the engine's.
#pragma once

#include <string>

#include "database/errors.h"
#include "platform/translation.h"

namespace ostconvert {

// The window asked the run to stop; it closed what it had opened.
class ERunInterrupted : public Exception {
 public:
  ERunInterrupted() : Exception(_("The run was interrupted.")) {}
};

// Start pressed again while a run lets messages through: that run owns the
// components, and the second one touches nothing.
class ERunInProgress : public Exception {
 public:
  explicit ERunInProgress(const std::string& databasePath)
      : Exception(Subst(_("{1}: a conversion run is already in progress; wait for it to end."), {databasePath})) {}
};

// The run ended with rows left as they were, or gone; the message says how many
// and why.
class ERowsLeft : public Exception {
 public:
  ERowsLeft(const std::string& message, int count) : Exception(message), Count(count) {}
  int Count;  // selected rows left, held or gone, each once over both passes
};

// The selection could not be read to its end: nothing of its pass is written.
// The message is the engine's with a line on what to do about a damaged file.
class ESelectionNotRead : public EFIBInterBaseError {
 public:
  explicit ESelectionNotRead(const EFIBInterBaseError& cause)
      : EFIBInterBaseError(std::string(cause.what()) +
                               _("The selection could not be read to its end, so no row of this pass was written. The "
                                 "database may be damaged: check it with gfix -v -full, then back it up with gbak and "
                                 "restore it.") +
                               "\r\n",
                           cause.SQLCode, cause.ErrorCodes) {}
};

// The database is read-only: no row can be written, so the run writes none and
// the check promises none.
class EDatabaseReadOnly : public EDatabaseError {
 public:
  explicit EDatabaseReadOnly(const std::string& databasePath)
      : EDatabaseError(Subst(_("{1}: the database is read-only, so nothing can be written to it and no row is "
                               "converted. Make it writable with gfix -mode read_write, then convert it."),
                             {databasePath})) {}
};

// The attachment is gone (shut down, the server stopped, the network lost): no
// fault of the row at hand, so a run fails rather than leave every later row.
inline bool IsConnectionLost(const EFIBInterBaseError& e) {
  for (long code : {isc_att_shutdown, isc_shutdown, isc_network_error, isc_lost_db_connection, isc_conn_lost,
                    isc_net_read_err, isc_net_write_err})
    if (e.HasErrorCode(code)) return true;
  return false;
}

// Another transaction holds the row with a change not yet committed (the no-wait
// transaction's lock conflict).
inline bool IsLockConflict(const EFIBInterBaseError& e) {
  for (long code : {isc_lock_conflict, isc_deadlock, isc_update_conflict})
    if (e.HasErrorCode(code)) return true;
  return false;
}

}  // namespace ostconvert
