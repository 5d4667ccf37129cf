#include "database/fib_database.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <thread>

#include "database/errors.h"
#include "database/fib_query.h"
#include "database/fib_transaction.h"
#include "database/info_reply.h"
#include "database/parameter_blocks.h"
#include "database/status_vector.h"

namespace ostconvert {

TpFIBDatabase::~TpFIBDatabase() noexcept { CloseForced(); }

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

  handle_ = Attach(dpb);
  {
    std::lock_guard<std::mutex> guard(cancelLock_);
    cancelHandle_ = handle_;
  }
  try {
    ReadDialect();
    ReadImplementation();
  } catch (...) {
    // Half open is not open.
    Detach();
    throw;
  }
}

void TpFIBDatabase::ReadImplementation() {
  // The value is a count, then (implementation, class) pairs, the layers of the
  // attachment; the client's remote interface shows up as one of them.
  const char items[] = {isc_info_implementation, isc_info_end};
  char reply[64] = {};
  TStatusVector status;
  client_->isc_database_info(status.Data(), &handle_, sizeof items, items, sizeof reply, reply);
  remote_ = false;
  if (status.Failed()) return;
  const auto layers = TInfoReply::Find({reply, sizeof reply}, isc_info_implementation);
  if (!layers || layers->empty()) return;
  const size_t count = static_cast<unsigned char>((*layers)[0]);
  for (size_t i = 0; i < count && 2 + 2 * i < layers->size(); ++i)
    if (static_cast<unsigned char>((*layers)[2 + 2 * i]) == isc_info_db_class_rem_int) remote_ = true;
}

void TpFIBDatabase::ReadDialect() {
  const char items[] = {isc_info_db_sql_dialect, isc_info_end};
  char reply[64] = {};
  TStatusVector status;
  client_->isc_database_info(status.Data(), &handle_, sizeof items, items, sizeof reply, reply);
  status.RaiseIfFailed(*client_, NamePath());
  // A database that does not answer counts as dialect 1.
  const long long databaseDialect = TInfoReply::FindInteger({reply, sizeof reply}, isc_info_db_sql_dialect).value_or(1);
  if (databaseDialect < dialect_) dialect_ = static_cast<int>(databaseDialect);
}

bool TpFIBDatabase::ReadOnly() {
  const char items[] = {isc_info_db_read_only, isc_info_end};
  char reply[32] = {};
  TStatusVector status;
  Client().isc_database_info(status.Data(), &handle_, sizeof items, items, sizeof reply, reply);
  status.RaiseIfFailed(*client_, NamePath());
  return TInfoReply::FindInteger({reply, sizeof reply}, isc_info_db_read_only).value_or(0) != 0;
}

void TpFIBDatabase::Close() {
  if (!Connected()) return;
  if (!Alive()) {
    ForgetAll();
    return;
  }
  for (TpFIBTransaction* t : transactions_) t->EndForced();
  for (TpFIBQuery* q : queries_) q->FreeHandle();
  Detach();
}

void TpFIBDatabase::CloseForced() noexcept {
  if (!Connected()) return;
  if (!Alive()) {
    ForgetAll();
    return;
  }
  for (TpFIBTransaction* t : transactions_) t->RollbackForced();
  for (TpFIBQuery* q : queries_) {
    try {
      q->FreeHandle();
    } catch (...) {
      q->ForgetHandle();
    }
  }
  Detach();
}

bool TpFIBDatabase::Alive() noexcept {
  const char items[] = {isc_info_base_level, isc_info_end};
  char reply[32];
  TStatusVector alive;
  client_->isc_database_info(alive.Data(), &handle_, sizeof items, items, sizeof reply, reply);
  return !alive.Failed();
}

// A connection that no longer answers is dropped without a word, and so is all
// that stood on it. The client is told as well: it keeps the attachment's
// statements until the attachment goes, and then clears each statement's handle
// where it was given, which must happen while our components still exist, not
// at exit.
void TpFIBDatabase::ForgetAll() noexcept {
  for (TpFIBQuery* q : queries_) q->ForgetHandle();
  for (TpFIBTransaction* t : transactions_) t->ForgetHandle();
  Detach();
}

namespace {

// The client library's by nature: one process, one library.
std::atomic<int> abandonedAttaches{0};

}  // namespace

bool AbandonedAttachPending() { return abandonedAttaches.load() > 0; }

int FinishProgram(int code) {
  if (!AbandonedAttachPending()) return code;
  std::fflush(nullptr);
  std::_Exit(code);
}

// What the caller and the thread of one attach share; it lives as long as the
// longer of the two needs it.
struct TpFIBDatabase::TAttachCall {
  std::mutex Lock;
  std::condition_variable Ended;
  bool Done = false, Abandoned = false;
  isc_db_handle Handle = 0;
  std::exception_ptr Failure;
};

// The attach runs on a thread of its own, so that a stop can abandon it while
// the server does not answer (there is no attachment yet to cancel). The
// thread owns nothing of ours: abandoned, it detaches what it got once the
// client returns. The message of a failure is made there, from that thread's
// status vector.
isc_db_handle TpFIBDatabase::Attach(const std::string& dpb) {
  auto call = std::make_shared<TAttachCall>();
  {
    std::lock_guard<std::mutex> guard(cancelLock_);
    attachCall_ = call;
  }
  const TFbClient* client = client_;
  auto attach = [call, client, name = dbName_, dpb, namePath = NamePath()] {
    TStatusVector status;
    isc_db_handle handle = 0;
    client->isc_attach_database(status.Data(), static_cast<short>(name.size()), name.data(), &handle,
                                static_cast<short>(dpb.size()), dpb.data());
    std::exception_ptr failure;
    if (status.Failed()) {
      handle = 0;
      try {
        status.Raise(*client, namePath);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    bool abandoned = false;
    {
      std::lock_guard<std::mutex> guard(call->Lock);
      call->Done = true;
      abandoned = call->Abandoned;
      call->Handle = handle;
      call->Failure = failure;
      call->Ended.notify_all();
    }
    if (!abandoned) return;
    TStatusVector ignored;
    if (handle != 0) client->isc_detach_database(ignored.Data(), &handle);
    --abandonedAttaches;
  };
  const auto forget = [&] {
    std::lock_guard<std::mutex> guard(cancelLock_);
    attachCall_.reset();
  };
  bool abandoned = false;
  try {
    std::thread thread(std::move(attach));
    thread.detach();
    std::unique_lock<std::mutex> wait(call->Lock);
    call->Ended.wait(wait, [&] { return call->Done || call->Abandoned; });
    abandoned = call->Abandoned;  // then the thread detaches what it gets, even if it got it already
  } catch (...) {
    forget();
    throw;
  }
  forget();
  if (abandoned) throw EFIBClientError(NamePath() + ": the attach was abandoned, since the server did not answer.");
  if (call->Failure) std::rethrow_exception(call->Failure);
  return call->Handle;
}

bool TpFIBDatabase::CancelOperation(TCancel kind) noexcept {
  std::lock_guard<std::mutex> guard(cancelLock_);
  if (cancelHandle_ == 0 && attachCall_ && kind == TCancel::Abandon) {
    std::lock_guard<std::mutex> attach(attachCall_->Lock);
    if (attachCall_->Done) return false;
    attachCall_->Abandoned = true;
    ++abandonedAttaches;
    attachCall_->Ended.notify_all();
    return true;
  }
  if (cancelHandle_ == 0 || client_ == nullptr || client_->fb_cancel_operation == nullptr) return false;
  isc_db_handle handle = cancelHandle_;
  TStatusVector status;
  client_->fb_cancel_operation(status.Data(), &handle, kind == TCancel::Raise ? fb_cancel_raise : fb_cancel_abort);
  return !status.Failed();
}

void TpFIBDatabase::Detach() noexcept {
  {
    std::lock_guard<std::mutex> guard(cancelLock_);
    cancelHandle_ = 0;
  }
  TStatusVector status;
  client_->isc_detach_database(status.Data(), &handle_);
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
