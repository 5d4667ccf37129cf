// A client library for the tests: the real one, but for one fetch that fails.
// Loaded by its path as the settings' LibraryName; every entry point but
// isc_dsql_fetch is the real library's, which this one links. The fetch numbered
// OSTCONVERT_FAILING_FETCH (from 1, counted over the process) fails with
// isc_dsql_cursor_err, an invalid cursor reference, as a server may answer.
#include <dlfcn.h>
#include <ibase.h>

#include <cstdlib>

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle* statement, unsigned short dialect,
                                                const XSQLDA* row) {
  static long calls = 0;
  const char* failing = std::getenv("OSTCONVERT_FAILING_FETCH");
  if (failing != nullptr && ++calls == std::atol(failing)) {
    status[0] = isc_arg_gds;
    status[1] = isc_dsql_cursor_err;
    status[2] = isc_arg_end;
    return isc_dsql_cursor_err;
  }
  using TFetch = decltype(&isc_dsql_fetch);
  static const auto real = reinterpret_cast<TFetch>(dlsym(RTLD_NEXT, "isc_dsql_fetch"));
  return real(status, statement, dialect, row);
}
