// The Firebird client library, loaded at run time by the name in the settings.
//
// LoadClientLibrary returns the entry points of the library; a library is loaded
// once per name for the whole process and stays loaded until it ends. Failures:
// Exception "Can't load library NAME " and on a second line the file tried and
// the system's reason (nothing remembered, the next call tries again); EOSError
// "System Error.  Code: N.\n<system text>" and a line that names the library's
// file and the entry point, for a missing entry.
#pragma once

#include <ibase.h>

#include <string>

namespace ostconvert {

struct TFbClient {
  decltype(&::isc_attach_database) isc_attach_database;
  decltype(&::isc_detach_database) isc_detach_database;
  decltype(&::isc_database_info) isc_database_info;
  decltype(&::isc_start_multiple) isc_start_multiple;
  decltype(&::isc_commit_transaction) isc_commit_transaction;
  decltype(&::isc_rollback_transaction) isc_rollback_transaction;
  decltype(&::isc_dsql_alloc_statement2) isc_dsql_alloc_statement2;
  decltype(&::isc_dsql_prepare) isc_dsql_prepare;
  decltype(&::isc_dsql_sql_info) isc_dsql_sql_info;
  decltype(&::isc_dsql_describe_bind) isc_dsql_describe_bind;
  decltype(&::isc_dsql_describe) isc_dsql_describe;
  decltype(&::isc_dsql_execute) isc_dsql_execute;
  decltype(&::isc_dsql_execute2) isc_dsql_execute2;
  decltype(&::isc_dsql_fetch) isc_dsql_fetch;
  decltype(&::isc_dsql_free_statement) isc_dsql_free_statement;
  decltype(&::isc_create_blob2) isc_create_blob2;
  decltype(&::isc_open_blob2) isc_open_blob2;
  decltype(&::isc_get_segment) isc_get_segment;
  decltype(&::isc_put_segment) isc_put_segment;
  decltype(&::isc_blob_info) isc_blob_info;
  decltype(&::isc_close_blob) isc_close_blob;
  decltype(&::isc_cancel_blob) isc_cancel_blob;
  decltype(&::isc_vax_integer) isc_vax_integer;
  decltype(&::isc_sqlcode) isc_sqlcode;
  decltype(&::isc_sql_interprete) isc_sql_interprete;
  decltype(&::fb_interpret) fb_interpret;
  // Not required: a client without it cannot cut a waiting call short, and a
  // stop then waits for the call (nullptr).
  decltype(&::fb_cancel_operation) fb_cancel_operation = nullptr;
};

// libraryName as configured; a relative name with a folder part is looked for in
// programDirectory, a bare name through the system's loader. The result lives as
// long as the process.
const TFbClient& LoadClientLibrary(const std::string& libraryName, const std::string& programDirectory);

}  // namespace ostconvert
