#include "database/client_library.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/errors.h"
#include "platform/os.h"

namespace ostconvert {

namespace {

// path: the library as it was loaded, for the message that names it.
template <typename F>
void Bind(void* library, const std::string& path, F& slot, const char* name) {
  os::TOsError error;
  void* p = os::FindSymbol(library, name, &error);
  if (p == nullptr)
    throw EOSError("System Error.  Code: " + std::to_string(error.Code) + ".\n" + error.Text + "\n" + path +
                       " has no entry point " + name + ": it is no Firebird client library.",
                   error.Code);
  slot = reinterpret_cast<F>(p);
}

}  // namespace

const TFbClient& LoadClientLibrary(const std::string& libraryName, const std::string& programDirectory) {
  // The loaded libraries are process-wide by nature; the lock keeps the cache sound
  // should a front end ever open connections from two threads.
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<TFbClient>> loaded;
  std::lock_guard<std::mutex> guard(lock);

  auto found = loaded.find(libraryName);
  if (found != loaded.end()) return *found->second;

  const std::string path =
      os::IsRelativeWithFolder(libraryName) ? os::JoinPath(programDirectory, libraryName) : libraryName;
  os::TOsError error;
  void* library = os::LoadLibrary(path, &error);
  // The configured name first, as it stands; then the file tried and the reason.
  if (library == nullptr) throw Exception("Can't load library " + libraryName + " \n" + error.Text);

  // A library that lacks an entry point is not remembered (it is not unloaded
  // either), so every Open reports the same failure.
  auto client = std::make_unique<TFbClient>();
  Bind(library, path, client->isc_attach_database, "isc_attach_database");
  Bind(library, path, client->isc_detach_database, "isc_detach_database");
  Bind(library, path, client->isc_database_info, "isc_database_info");
  Bind(library, path, client->isc_start_multiple, "isc_start_multiple");
  Bind(library, path, client->isc_commit_transaction, "isc_commit_transaction");
  Bind(library, path, client->isc_rollback_transaction, "isc_rollback_transaction");
  Bind(library, path, client->isc_dsql_alloc_statement2, "isc_dsql_alloc_statement2");
  Bind(library, path, client->isc_dsql_prepare, "isc_dsql_prepare");
  Bind(library, path, client->isc_dsql_sql_info, "isc_dsql_sql_info");
  Bind(library, path, client->isc_dsql_describe_bind, "isc_dsql_describe_bind");
  Bind(library, path, client->isc_dsql_describe, "isc_dsql_describe");
  Bind(library, path, client->isc_dsql_execute, "isc_dsql_execute");
  Bind(library, path, client->isc_dsql_execute2, "isc_dsql_execute2");
  Bind(library, path, client->isc_dsql_fetch, "isc_dsql_fetch");
  Bind(library, path, client->isc_dsql_free_statement, "isc_dsql_free_statement");
  Bind(library, path, client->isc_create_blob2, "isc_create_blob2");
  Bind(library, path, client->isc_open_blob2, "isc_open_blob2");
  Bind(library, path, client->isc_get_segment, "isc_get_segment");
  Bind(library, path, client->isc_put_segment, "isc_put_segment");
  Bind(library, path, client->isc_blob_info, "isc_blob_info");
  Bind(library, path, client->isc_close_blob, "isc_close_blob");
  Bind(library, path, client->isc_cancel_blob, "isc_cancel_blob");
  Bind(library, path, client->isc_vax_integer, "isc_vax_integer");
  Bind(library, path, client->isc_sqlcode, "isc_sqlcode");
  Bind(library, path, client->isc_sql_interprete, "isc_sql_interprete");
  Bind(library, path, client->fb_interpret, "fb_interpret");
  os::TOsError ignored;
  client->fb_cancel_operation =
      reinterpret_cast<decltype(client->fb_cancel_operation)>(os::FindSymbol(library, "fb_cancel_operation", &ignored));
  return *loaded.emplace(libraryName, std::move(client)).first->second;
}

}  // namespace ostconvert
