/*
 * Runs one transaction through the Firebird client: StartTransaction obtains handle_, and Commit
 * or Rollback hands the matching client function to End. A zero handle_ means inactive. There are
 * two ways out: End raises a failure and keeps the handle, while EndQuietly swallows failures and
 * drops it, which suits the noexcept paths such as the destructor. Both first close the open
 * cursors of the queries in queries_, raw pointers that are not owned and that come and go through
 * Register and Unregister.
 */
#include "database/fib_transaction.h"

#include <algorithm>

#include "database/errors.h"
#include "database/fib_database.h"
#include "database/fib_query.h"
#include "database/parameter_blocks.h"
#include "database/status_vector.h"

namespace ostconvert {

namespace {
// The client's entry for one database of isc_start_multiple.
struct TTransactionEntry {
  isc_db_handle* Database;
  int BlockLength;
  const char* Block;
};
}  // namespace

TpFIBTransaction::TpFIBTransaction(std::string name, std::string ownerPath, TpFIBDatabase& defaultDatabase)
    : TComponent(std::move(name), std::move(ownerPath)), database_(defaultDatabase) {
  database_.Register(this);
}

TpFIBTransaction::~TpFIBTransaction() noexcept {
  RollbackForced();
  database_.Unregister(this);
}

void TpFIBTransaction::SetActive(bool active) {
  if (active == Active()) return;
  if (active)
    StartTransaction();
  else
    Rollback();
}

void TpFIBTransaction::StartTransaction() {
  TRParams = {"write", "isc_tpb_nowait", "rec_version", "read_committed"};
  const std::string tpb = BuildTransactionParameterBlock(TRParams);
  if (!database_.Connected())
    throw EFIBClientError(database_.NamePath() + ": Cannot perform operation -- DB is not open.");

  // The entry only points at the bytes of tpb and at the database's handle, so tpb must live until
  // the call returns.
  TTransactionEntry entry{database_.Handle(), static_cast<int>(tpb.size()), tpb.data()};
  TStatusVector status;
  database_.Client().isc_start_multiple(status.Data(), &handle_, 1, &entry);
  if (status.Failed()) {
    // Active() tests nothing but the handle, so a failed start must leave it zero.
    handle_ = 0;
    status.Raise(database_.Client(), NamePath());
  }
}

void TpFIBTransaction::Commit() {
  if (!Active()) throw EFIBClientError(NamePath() + " :Transaction is not active.");
  End(database_.Client().isc_commit_transaction);
}

void TpFIBTransaction::Rollback() {
  if (!Active()) throw EFIBClientError(NamePath() + " :Transaction is not active.");
  End(database_.Client().isc_rollback_transaction);
}

void TpFIBTransaction::End(TEndEntry end) {
  // An exception from Close leaves before the server is asked to end anything, so the transaction
  // is still active then.
  CloseCursors();
  TStatusVector status;
  end(status.Data(), &handle_);
  // On failure the client keeps the handle: the transaction stays active, its change pending.
  status.RaiseIfFailed(database_.Client(), NamePath());
  handle_ = 0;
}

void TpFIBTransaction::EndForced() noexcept {
  if (!Active()) return;
  const TFbClient& client = database_.Client();  // an active transaction has a loaded client
  // The retaining actions have no path of their own: TACommitRetaining ends in a hard commit and
  // TARollbackRetaining in a plain rollback, since the handle must not survive this call.
  const bool commit = TimeoutAction == TACommit || TimeoutAction == TACommitRetaining;
  EndQuietly(commit ? client.isc_commit_transaction : client.isc_rollback_transaction);
}

void TpFIBTransaction::RollbackForced() noexcept {
  if (!Active()) return;
  EndQuietly(database_.Client().isc_rollback_transaction);
}

void TpFIBTransaction::EndQuietly(TEndEntry end) noexcept {
  CloseCursorsQuietly();
  for (int attempt = 0; attempt < 2 && handle_ != 0; ++attempt) {
    TStatusVector status;
    end(status.Data(), &handle_);
    if (!status.Failed()) break;
  }
  // After two failures the handle is given up, so a later forced end, the destructor's included,
  // returns at once.
  handle_ = 0;
}

void TpFIBTransaction::CloseCursors() {
  for (TpFIBQuery* q : queries_)
    if (q->IsOpen()) q->Close();
}

void TpFIBTransaction::CloseCursorsQuietly() noexcept {
  for (TpFIBQuery* q : queries_) {
    if (!q->IsOpen()) continue;
    try {
      q->Close();
    } catch (...) {
      // Ending by force: the cursor goes with the transaction anyway.
    }
  }
}

void TpFIBTransaction::Register(TpFIBQuery* query) { queries_.push_back(query); }
void TpFIBTransaction::Unregister(TpFIBQuery* query) {
  queries_.erase(std::remove(queries_.begin(), queries_.end(), query), queries_.end());
}

}  // namespace ostconvert
