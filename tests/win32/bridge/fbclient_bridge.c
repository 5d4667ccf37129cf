/* fbclient.dll for the Windows build's tests under wine: a Winelib DLL whose
 * entry points are those of the Windows client (stdcall, undecorated names; see
 * fbclient.def), each calling the same function of Debian's Linux i386 client
 * library, libfbclient.so.2. The structures the calls carry (status vectors,
 * handles, XSQLDA, ISC_QUAD) have one layout in both worlds, so they pass as
 * they are.
 *
 * The Linux client has no engine of its own here, so a database name with a
 * drive ("Z:\tmp\x.fdb", in the ANSI code page as the program has it) is turned
 * into the loopback server's form ("127.0.0.1/3050:/tmp/x.fdb", UTF-8) before it
 * goes on; any other name goes on as it is. OSTCONVERT_BRIDGE_PORT names another
 * port. Loading fails, with the reason on stderr, when the Linux client or one
 * of its entry points is missing. */
#include <dlfcn.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
/* The Windows headers need windef.h first. */
/* clang-format off */
#include <windef.h>
#include <winbase.h>
#include <winnls.h>
/* clang-format on */

typedef intptr_t ISC_STATUS; /* as ibase.h has it on both sides: 32 bits here */
typedef int32_t ISC_LONG;
/* Parameter block codes, as ibase.h has them. */
enum { isc_dpb_version1 = 1, isc_dpb_utf8_filename = 77 };

/* Every forwarded call: return type, name, parameters, arguments. */
#define BRIDGE_CALLS(X)                                                                                                \
  X(ISC_STATUS, isc_detach_database, (ISC_STATUS * s, void* db), (s, db))                                              \
  X(ISC_STATUS, isc_database_info, (ISC_STATUS * s, void* db, short n, const char* items, short len, char* buf),       \
    (s, db, n, items, len, buf))                                                                                       \
  X(ISC_STATUS, isc_start_multiple, (ISC_STATUS * s, void* tr, short n, void* teb), (s, tr, n, teb))                   \
  X(ISC_STATUS, isc_commit_transaction, (ISC_STATUS * s, void* tr), (s, tr))                                           \
  X(ISC_STATUS, isc_rollback_transaction, (ISC_STATUS * s, void* tr), (s, tr))                                         \
  X(ISC_STATUS, isc_dsql_alloc_statement2, (ISC_STATUS * s, void* db, void* st), (s, db, st))                          \
  X(ISC_STATUS, isc_dsql_prepare,                                                                                      \
    (ISC_STATUS * s, void* tr, void* st, unsigned short len, const char* sql, unsigned short dialect, void* da),       \
    (s, tr, st, len, sql, dialect, da))                                                                                \
  X(ISC_STATUS, isc_dsql_sql_info, (ISC_STATUS * s, void* st, short n, const char* items, short len, char* buf),       \
    (s, st, n, items, len, buf))                                                                                       \
  X(ISC_STATUS, isc_dsql_describe_bind, (ISC_STATUS * s, void* st, unsigned short dialect, void* da),                  \
    (s, st, dialect, da))                                                                                              \
  X(ISC_STATUS, isc_dsql_describe, (ISC_STATUS * s, void* st, unsigned short dialect, void* da), (s, st, dialect, da)) \
  X(ISC_STATUS, isc_dsql_execute, (ISC_STATUS * s, void* tr, void* st, unsigned short dialect, const void* da),        \
    (s, tr, st, dialect, da))                                                                                          \
  X(ISC_STATUS, isc_dsql_execute2,                                                                                     \
    (ISC_STATUS * s, void* tr, void* st, unsigned short dialect, const void* in, const void* out),                     \
    (s, tr, st, dialect, in, out))                                                                                     \
  X(ISC_STATUS, isc_dsql_execute_immediate,                                                                            \
    (ISC_STATUS * s, void* db, void* tr, unsigned short len, const char* sql, unsigned short dialect, const void* da), \
    (s, db, tr, len, sql, dialect, da))                                                                                \
  X(ISC_STATUS, isc_dsql_exec_immed2,                                                                                  \
    (ISC_STATUS * s, void* db, void* tr, unsigned short len, const char* sql, unsigned short dialect, const void* in,  \
     const void* out),                                                                                                 \
    (s, db, tr, len, sql, dialect, in, out))                                                                           \
  X(ISC_STATUS, isc_dsql_fetch, (ISC_STATUS * s, void* st, unsigned short dialect, const void* da),                    \
    (s, st, dialect, da))                                                                                              \
  X(ISC_STATUS, isc_dsql_free_statement, (ISC_STATUS * s, void* st, unsigned short option), (s, st, option))           \
  X(ISC_STATUS, isc_create_blob2,                                                                                      \
    (ISC_STATUS * s, void* db, void* tr, void* blob, void* id, short len, const char* bpb),                            \
    (s, db, tr, blob, id, len, bpb))                                                                                   \
  X(ISC_STATUS, isc_open_blob2,                                                                                        \
    (ISC_STATUS * s, void* db, void* tr, void* blob, void* id, unsigned short len, const unsigned char* bpb),          \
    (s, db, tr, blob, id, len, bpb))                                                                                   \
  X(ISC_STATUS, isc_get_segment, (ISC_STATUS * s, void* blob, unsigned short* got, unsigned short len, char* buf),     \
    (s, blob, got, len, buf))                                                                                          \
  X(ISC_STATUS, isc_put_segment, (ISC_STATUS * s, void* blob, unsigned short len, const char* buf),                    \
    (s, blob, len, buf))                                                                                               \
  X(ISC_STATUS, isc_blob_info, (ISC_STATUS * s, void* blob, short n, const char* items, short len, char* buf),         \
    (s, blob, n, items, len, buf))                                                                                     \
  X(ISC_STATUS, isc_close_blob, (ISC_STATUS * s, void* blob), (s, blob))                                               \
  X(ISC_STATUS, isc_cancel_blob, (ISC_STATUS * s, void* blob), (s, blob))                                              \
  X(ISC_LONG, isc_vax_integer, (const char* p, short len), (p, len))                                                   \
  X(ISC_LONG, isc_sqlcode, (const ISC_STATUS* s), (s))                                                                 \
  X(ISC_LONG, fb_interpret, (char* buf, unsigned int len, const ISC_STATUS** s), (buf, len, s))                        \
  X(ISC_STATUS, fb_cancel_operation, (ISC_STATUS * s, void* db, unsigned short kind), (s, db, kind))

/* wine hands a console's Ctrl-C to the process as SIGINT, and its handler of it
 * calls the program's console control handlers. The Linux client installs
 * handlers of its own for SIGINT and SIGTERM at its first call, which shut every
 * connection down; the Windows client has none. So after each call the handlers
 * that were there when the bridge was loaded are put back. */
static struct sigaction wine_sigint, wine_sigterm;

static void KeepWineSignalHandlers(void) {
  struct sigaction now;
  if (sigaction(SIGINT, NULL, &now) == 0 && now.sa_handler != wine_sigint.sa_handler)
    sigaction(SIGINT, &wine_sigint, NULL);
  if (sigaction(SIGTERM, NULL, &now) == 0 && now.sa_handler != wine_sigterm.sa_handler)
    sigaction(SIGTERM, &wine_sigterm, NULL);
}

/* The Linux functions (cdecl, the system's convention) and the Windows entry
 * points that call them. */
#define BRIDGE_POINTER(type, name, params, args) static type(*linux_##name) params;
#define BRIDGE_ENTRY(type, name, params, args) \
  type WINAPI bridge_##name params {           \
    type result = linux_##name args;           \
    KeepWineSignalHandlers();                  \
    return result;                             \
  }
BRIDGE_CALLS(BRIDGE_POINTER)
BRIDGE_CALLS(BRIDGE_ENTRY)

/* The calls that take a database name, and the one that returns nothing. */
static ISC_STATUS (*linux_isc_attach_database)(ISC_STATUS*, short, const char*, void*, short, const char*);
static ISC_STATUS (*linux_isc_create_database)(ISC_STATUS*, short, const char*, void*, short, const char*, short);
static void (*linux_isc_sql_interprete)(short, char*, short);

void WINAPI bridge_isc_sql_interprete(short code, char* buf, short len) {
  linux_isc_sql_interprete(code, buf, len);
  KeepWineSignalHandlers();
}

/* "127.0.0.1/PORT:/unix/path" for a name with a drive, or NULL when the name is
 * no such name (it then goes on as it is). The caller frees the result. */
static char* ServerName(const char* name, short length) {
  size_t n = length > 0 ? (size_t)length : strlen(name);
  if (n < 3 || name[1] != ':' || (name[2] != '\\' && name[2] != '/')) return NULL;
  if (!((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) return NULL;

  /* The program's names are in the ANSI code page; wine knows where a drive
   * leads and gives the Unix name in UTF-8, as the server's file system has it. */
  int wide = MultiByteToWideChar(CP_ACP, 0, name, (int)n, NULL, 0);
  if (wide <= 0) return NULL;
  WCHAR* dos = calloc((size_t)wide + 1, sizeof(WCHAR));
  if (dos == NULL) return NULL;
  MultiByteToWideChar(CP_ACP, 0, name, (int)n, dos, wide);
  char* unixName = wine_get_unix_file_name(dos);
  free(dos);
  if (unixName == NULL) return NULL;

  const char* port = getenv("OSTCONVERT_BRIDGE_PORT");
  if (port == NULL || *port == '\0') port = "3050";
  const size_t size = strlen("127.0.0.1/") + strlen(port) + 1 + strlen(unixName) + 1;
  char* result = malloc(size);
  if (result != NULL) snprintf(result, size, "127.0.0.1/%s:%s", port, unixName);
  HeapFree(GetProcessHeap(), 0, unixName);
  return result;
}

/* A name longer than the client's short length field cannot be passed on; the
 * call then goes on with the name as it came, and the server reports it. */
static short NameLength(const char* name) {
  const size_t n = strlen(name);
  return n > 32767 ? 0 : (short)n;
}

/* The Linux client takes a file name for one in the process's encoding and turns
 * it into UTF-8, which fails for a Cyrillic name under the C locale; the names
 * the bridge makes are UTF-8 already, and the parameter block says so. The
 * caller frees the result; NULL when there is no room. */
static char* WithUtf8FileName(const char* dpb, short dpbLength, short* newLength) {
  const short length = dpbLength > 0 ? dpbLength : 1;
  char* result = malloc((size_t)length + 2);
  if (result == NULL || length > 32765) {
    free(result);
    return NULL;
  }
  if (dpbLength > 0)
    memcpy(result, dpb, (size_t)dpbLength);
  else
    result[0] = isc_dpb_version1;
  result[length] = isc_dpb_utf8_filename;
  result[length + 1] = 0;
  *newLength = (short)(length + 2);
  return result;
}

ISC_STATUS WINAPI bridge_isc_attach_database(ISC_STATUS* s, short length, const char* name, void* db, short dpbLength,
                                             const char* dpb) {
  char* server = ServerName(name, length);
  short serverDpbLength = 0;
  char* serverDpb = server != NULL ? WithUtf8FileName(dpb, dpbLength, &serverDpbLength) : NULL;
  ISC_STATUS result = server != NULL && serverDpb != NULL && NameLength(server) > 0
                          ? linux_isc_attach_database(s, NameLength(server), server, db, serverDpbLength, serverDpb)
                          : linux_isc_attach_database(s, length, name, db, dpbLength, dpb);
  KeepWineSignalHandlers();
  free(serverDpb);
  free(server);
  return result;
}

ISC_STATUS WINAPI bridge_isc_create_database(ISC_STATUS* s, short length, const char* name, void* db, short dpbLength,
                                             const char* dpb, short type) {
  char* server = ServerName(name, length);
  short serverDpbLength = 0;
  char* serverDpb = server != NULL ? WithUtf8FileName(dpb, dpbLength, &serverDpbLength) : NULL;
  ISC_STATUS result =
      server != NULL && serverDpb != NULL && NameLength(server) > 0
          ? linux_isc_create_database(s, NameLength(server), server, db, serverDpbLength, serverDpb, type)
          : linux_isc_create_database(s, length, name, db, dpbLength, dpb, type);
  KeepWineSignalHandlers();
  free(serverDpb);
  free(server);
  return result;
}

static int Bind(void* library, void** slot, const char* name) {
  *slot = dlsym(library, name);
  if (*slot == NULL) fprintf(stderr, "fbclient.dll bridge: %s\n", dlerror());
  return *slot != NULL;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  sigaction(SIGINT, NULL, &wine_sigint);
  sigaction(SIGTERM, NULL, &wine_sigterm);

  void* library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "fbclient.dll bridge: %s\n", dlerror());
    return FALSE;
  }
  int ok = 1;
#define BRIDGE_BIND(type, name, params, args) ok &= Bind(library, (void**)&linux_##name, #name);
  BRIDGE_CALLS(BRIDGE_BIND)
  ok &= Bind(library, (void**)&linux_isc_attach_database, "isc_attach_database");
  ok &= Bind(library, (void**)&linux_isc_create_database, "isc_create_database");
  ok &= Bind(library, (void**)&linux_isc_sql_interprete, "isc_sql_interprete");
  return ok ? TRUE : FALSE;
}
