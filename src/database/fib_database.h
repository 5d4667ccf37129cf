// TpFIBDatabase: the one connection to a Firebird database file.
//
// Open attaches with the block built from DBParams, loads the client library named
// by LibraryName on first use, and lowers the dialect to the database's own. Close
// ends every registered transaction by its TimeoutAction (rollback here; a failed
// ending is not reported), releases every registered statement (a failure there is
// raised before the detach, and the connection stays open) and detaches; a
// connection found lost is dropped silently. CloseForced ends the same things,
// always by rollback and ignoring every failure: afterwards none of them holds a
// handle, whatever the server said. The destructor and the clean-up after a
// failed run use it. Open leaves nothing attached when it fails, so Connected()
// is true only after a whole Open.
//
// Lifetime: statements end before their transactions, transactions before the
// connection. The components keep one another by reference: destroy a statement
// before its transaction and its database, a transaction before its database.
// Close and CloseForced end the transactions (closing their cursors first),
// release the statements, then detach.
#pragma once

#include <ibase.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database/client_library.h"
#include "database/component.h"

namespace ostconvert {

class TpFIBTransaction;
class TpFIBQuery;

class TpFIBDatabase : public TComponent {
 public:
  using TComponent::TComponent;
  ~TpFIBDatabase() noexcept;  // CloseForced

  // Settings, given by the deployment before the first Open.
  std::vector<std::string> DBParams;
  int SQLDialect = 3;
  std::string LibraryName;
  std::string ProgramDirectory;  // where a relative LibraryName with a folder part is looked for

  const std::string& DBName() const { return dbName_; }
  void SetDBName(const std::string& name);

  void Open();
  void Close();
  void CloseForced() noexcept;
  bool Connected() const { return handle_ != 0; }
  int CurrentDialect() const { return dialect_; }
  // True when the attachment goes through the client's network layer (a server),
  // false for the embedded engine.
  bool IsRemote() const { return remote_; }
  // True when the database is read-only (gfix -mode read_only): no transaction
  // can write to it. Asks the engine (isc_info_db_read_only); fails as a
  // database call does.
  bool ReadOnly();

  // From any thread, while another one may be inside a call on this connection:
  // Raise asks the engine to cancel the call at work (it then fails with the
  // engine's "operation was cancelled"); Abandon drops the attachment on the
  // client's side at once (a call waiting on the network fails with a network
  // error; the server rolls back what was not committed once it sees the
  // connection go, and the embedded engine at once). An Open still waiting for
  // its attach is abandoned too: it fails at once with EFIBClientError, and the
  // attach, should it ever return, is detached. Nothing happens when the
  // connection is not open or the client cannot cancel; false then. Never throws.
  enum class TCancel { Raise, Abandon };
  bool CancelOperation(TCancel kind) noexcept;

  // For the transactions and statements of this layer.
  isc_db_handle* Handle() { return &handle_; }
  const TFbClient& Client() const;
  void Register(TpFIBTransaction* transaction);
  void Unregister(TpFIBTransaction* transaction);
  void Register(TpFIBQuery* query);
  void Unregister(TpFIBQuery* query);

 private:
  struct TAttachCall;
  isc_db_handle Attach(const std::string& dpb);
  void ReadDialect();
  void ReadImplementation();
  bool Alive() noexcept;
  void ForgetAll() noexcept;
  void Detach() noexcept;

  std::string dbName_;
  isc_db_handle handle_ = 0;
  // The attachment for CancelOperation: set once Open has it, cleared before the
  // detach, so that no cancel reaches a handle the client has let go (or given
  // to another attachment).
  std::mutex cancelLock_;
  isc_db_handle cancelHandle_ = 0;
  std::shared_ptr<TAttachCall> attachCall_;  // while Open waits for its attach
  const TFbClient* client_ = nullptr;
  int dialect_ = 3;
  bool remote_ = false;
  std::vector<TpFIBTransaction*> transactions_;
  std::vector<TpFIBQuery*> queries_;
};

// True while an attach that a stop abandoned is still inside the client library
// (it waits for a server that does not answer). The client's exit handlers wait
// for every call to return, so a program that ends then ends without them
// (std::_Exit): the abandoned attach holds nothing, and nothing else is attached.
bool AbandonedAttachPending();

// The program's exit code, given back for main to return; while an abandoned
// attach is pending, the program ends here with it instead (std::_Exit, output
// flushed).
int FinishProgram(int code);

}  // namespace ostconvert
