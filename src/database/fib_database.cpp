#include "database/fib_database.h"

#include <algorithm>

#include "platform/errors.h"
#include "database/fib_query.h"
#include "database/fib_transaction.h"
#include "database/parameter_blocks.h"
#include "database/status_vector.h"

namespace ostconvert {

TpFIBDatabase::~TpFIBDatabase() {
  try {
    CloseConnection(false);
  } catch (...) {
    // Shutting down: nothing can be reported any more.
  }
}

const TFbClient& TpFIBDatabase::Client() const {
  if (client_ == nullptr) throw EFIBClientError(NamePath() + ": Cannot perform operation -- DB is not open.");
  return *client_;
}

void TpFIBDatabase::SetDBName(const std::string& name) {
  if (name == dbName_) return;
  if (Connected()) throw EFIBClientError("Cannot perform operation -- DB is currently open.");
  dbName_ = name;
}

void TpFIBDatabase::Open() {
  if (Connected()) return;
  if (dbName_.empty()) throw EFIBClientError("Database name is missing.");
  if (client_ == nullptr) client_ = &LoadClientLibrary(LibraryName, ProgramDirectory);
  const std::string dpb = BuildDatabaseParameterBlock(DBParams);
  dialect_ = SQLDialect;

  TStatusVector status;
  client_->isc_attach_database(&status, static_cast<short>(dbName_.size()), dbName_.data(), &handle_,
                               static_cast<short>(dpb.size()), dpb.data());
  if (status.Failed()) {
    handle_ = 0;
    status.Raise(*client_, NamePath());
  }
  ReadDialect();
  ReadImplementation();
}

void TpFIBDatabase::ReadImplementation() {
  // The reply lists the layers of the attachment, (implementation, class) pairs;
  // the client's remote interface shows up as one of them.
  const char items[] = {isc_info_implementation, isc_info_end};
  unsigned char reply[64] = {};
  TStatusVector status;
  client_->isc_database_info(&status, &handle_, sizeof items, items, sizeof reply, reinterpret_cast<char*>(reply));
  remote_ = false;
  if (status.Failed() || reply[0] != isc_info_implementation) return;
  const size_t length = static_cast<size_t>(reply[1] | (reply[2] << 8));
  const size_t count = reply[3];
  for (size_t i = 0; i < count && 5 + 2 * i < std::min(length + 3, sizeof reply); ++i)
    if (reply[5 + 2 * i] == isc_info_db_class_rem_int) remote_ = true;
}

void TpFIBDatabase::ReadDialect() {
  const char items[] = {isc_info_db_sql_dialect, isc_info_end};
  char reply[64] = {};
  TStatusVector status;
  client_->isc_database_info(&status, &handle_, sizeof items, items, sizeof reply, reply);
  if (status.Failed()) status.Raise(*client_, NamePath());
  int databaseDialect = 1;  // a database that does not answer counts as dialect 1
  if (reply[0] == isc_info_db_sql_dialect) {
    const short length = static_cast<short>(client_->isc_vax_integer(reply + 1, 2));
    databaseDialect = static_cast<int>(client_->isc_vax_integer(reply + 3, length));
  }
  if (databaseDialect < dialect_) dialect_ = databaseDialect;
}

void TpFIBDatabase::Close() { CloseConnection(true); }

void TpFIBDatabase::CloseConnection(bool raiseStatementFailures) {
  if (!Connected()) return;

  // Alive check: a connection that no longer answers is dropped without a word.
  const char items[] = {isc_info_base_level, isc_info_end};
  char reply[32];
  TStatusVector alive;
  client_->isc_database_info(&alive, &handle_, sizeof items, items, sizeof reply, reply);
  if (alive.Failed()) {
    handle_ = 0;
    for (TpFIBQuery* q : queries_) q->ForgetHandle();
    for (TpFIBTransaction* t : transactions_) t->ForgetHandle();
    return;
  }

  for (TpFIBTransaction* t : transactions_)
    if (t->Active()) t->EndForced();

  for (TpFIBQuery* q : queries_) {
    if (raiseStatementFailures) {
      q->FreeHandle();
    } else {
      try {
        q->FreeHandle();
      } catch (...) {
        q->ForgetHandle();
      }
    }
  }

  TStatusVector status;
  client_->isc_detach_database(&status, &handle_);
  handle_ = 0;  // a failing detach leaves nothing we could use
}

void TpFIBDatabase::Register(TpFIBTransaction* transaction) { transactions_.push_back(transaction); }
void TpFIBDatabase::Unregister(TpFIBTransaction* transaction) {
  transactions_.erase(std::remove(transactions_.begin(), transactions_.end(), transaction), transactions_.end());
}
void TpFIBDatabase::Register(TpFIBQuery* query) { queries_.push_back(query); }
void TpFIBDatabase::Unregister(TpFIBQuery* query) {
  queries_.erase(std::remove(queries_.begin(), queries_.end(), query), queries_.end());
}

}  // namespace ostconvert
