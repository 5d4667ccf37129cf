#include "database/fib_transaction.h"

#include <algorithm>

#include "platform/errors.h"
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

TpFIBTransaction::~TpFIBTransaction() {
  if (Active()) EndForced();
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

  TTransactionEntry entry{database_.Handle(), static_cast<int>(tpb.size()), tpb.data()};
  TStatusVector status;
  database_.Client().isc_start_multiple(&status, &handle_, 1, &entry);
  if (status.Failed()) {
    handle_ = 0;
    status.Raise(database_.Client(), NamePath());
  }
}

void TpFIBTransaction::Commit() { End(true); }
void TpFIBTransaction::Rollback() { End(false); }

void TpFIBTransaction::End(bool commit) {
  if (!Active()) throw EFIBClientError(NamePath() + " :Transaction is not active.");
  CloseCursors(true);
  TStatusVector status;
  const TFbClient& client = database_.Client();
  if (commit)
    client.isc_commit_transaction(&status, &handle_);
  else
    client.isc_rollback_transaction(&status, &handle_);
  // On failure the client keeps the handle: the transaction stays active, its change pending.
  if (status.Failed()) status.Raise(client, NamePath());
  handle_ = 0;
}

void TpFIBTransaction::EndForced() {
  if (!Active()) return;
  CloseCursors(false);
  const TFbClient& client = database_.Client();
  const bool commit = TimeoutAction == TACommit || TimeoutAction == TACommitRetaining;
  for (int attempt = 0; attempt < 2 && handle_ != 0; ++attempt) {
    TStatusVector status;
    if (commit)
      client.isc_commit_transaction(&status, &handle_);
    else
      client.isc_rollback_transaction(&status, &handle_);
    if (!status.Failed()) break;
  }
  handle_ = 0;
}

void TpFIBTransaction::CloseCursors(bool raiseFailures) {
  for (TpFIBQuery* q : queries_) {
    if (!q->Open()) continue;
    if (raiseFailures) {
      q->Close();
    } else {
      try {
        q->Close();
      } catch (...) {
        // Ending by force: the cursor goes with the transaction anyway.
      }
    }
  }
}

void TpFIBTransaction::Register(TpFIBQuery* query) { queries_.push_back(query); }
void TpFIBTransaction::Unregister(TpFIBQuery* query) {
  queries_.erase(std::remove(queries_.begin(), queries_.end(), query), queries_.end());
}

}  // namespace ostconvert
