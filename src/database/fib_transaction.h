// TpFIBTransaction: a read-committed, record-version, no-wait, read-write
// transaction on one database.
//
// StartTransaction always sends the 5-byte block 3, 9, 7, 17, 15. Commit is the
// hard commit; a failed commit leaves the transaction active with its change
// pending. Ending a transaction first closes the open cursors of its statements.
// The destructor rolls back what is still active, silently; it never commits.
#pragma once

#include <ibase.h>

#include <string>
#include <vector>

#include "database/component.h"

namespace ostconvert {

class TpFIBDatabase;
class TpFIBQuery;

enum TTimeoutAction { TARollback, TARollbackRetaining, TACommit, TACommitRetaining };

class TpFIBTransaction : public TComponent {
 public:
  TpFIBTransaction(std::string name, std::string ownerPath, TpFIBDatabase& defaultDatabase);
  ~TpFIBTransaction() noexcept;

  TTimeoutAction TimeoutAction = TARollback;
  std::vector<std::string> TRParams;  // replaced at every start

  bool Active() const { return handle_ != 0; }
  void SetActive(bool active);  // true: start unless active; false: roll back if active
  void StartTransaction();
  void Commit();
  void Rollback();
  // Ends an active transaction by TimeoutAction, reporting nothing; the handle is
  // zero afterwards whatever the server said (a failed ending is tried once more).
  void EndForced() noexcept;
  // The same, always by rollback.
  void RollbackForced() noexcept;

  isc_tr_handle* Handle() { return &handle_; }
  void Register(TpFIBQuery* query);
  void Unregister(TpFIBQuery* query);

 private:
  friend class TpFIBDatabase;
  using TEndEntry = decltype(&::isc_commit_transaction);  // commit or rollback
  // The connection is gone: forget the handle without calling the server.
  void ForgetHandle() noexcept { handle_ = 0; }
  void CloseCursors();
  void CloseCursorsQuietly() noexcept;
  void End(TEndEntry end);
  void EndQuietly(TEndEntry end) noexcept;

  TpFIBDatabase& database_;
  isc_tr_handle handle_ = 0;
  std::vector<TpFIBQuery*> queries_;
};

}  // namespace ostconvert
