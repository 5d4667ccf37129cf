// A client library for the tests: the real one, with faults and other
// connections' work put at exact calls. Loaded by its path as the settings'
// LibraryName; every entry point it does not define is the real library's, which
// this one links. Set in the environment:
//
// - OSTCONVERT_FAILING_FETCH=N: the N-th isc_dsql_fetch (from 1, counted over the
//   process) fails with isc_dsql_cursor_err, an invalid cursor reference, as a
//   server may answer.
// - OSTCONVERT_HOOK_CALL=FUNCTION (isc_dsql_execute, which counts isc_dsql_execute2
//   too, isc_dsql_fetch, isc_open_blob2, isc_get_segment, isc_create_blob2 or
//   isc_commit_transaction),
//   OSTCONVERT_HOOK_STATEMENT=TEXT (optional: only calls on a statement whose text
//   holds TEXT), OSTCONVERT_HOOK_AT=N
//   (the N-th such call, from 1), OSTCONVERT_HOOK_DB=NAME, OSTCONVERT_HOOK_SQL=TEXT
//   (statements separated by ";;"): before that call, the statements run on an
//   attachment of their own to NAME, as SYSDBA, in one transaction, committed; so
//   another connection acts at exactly that point of a run. What the statements
//   fail with goes to OSTCONVERT_HOOK_LOG (a file), "ok" when they succeed; calls
//   are counted afresh for each new log file.
// - OSTCONVERT_HOOK_KILL_MS=N (with the above; SQL may then be empty): the
//   process is killed (SIGKILL) N ms after that call begins, 0 before it; so a
//   run dies at an exact point, or while the server works on that call.
#include <dlfcn.h>
#include <ibase.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::mutex statementsLock;
std::map<isc_stmt_handle, std::string>& Statements() {
  static std::map<isc_stmt_handle, std::string> texts;
  return texts;
}

std::string StatementText(const isc_stmt_handle* statement) {
  std::lock_guard<std::mutex> guard(statementsLock);
  const auto found = Statements().find(*statement);
  return found == Statements().end() ? std::string() : found->second;
}

void Log(const std::string& line) {
  const std::string file = Env("OSTCONVERT_HOOK_LOG");
  if (!file.empty()) std::ofstream(file, std::ios::app) << line << "\n";
}

std::string StatusText(const ISC_STATUS* status) {
  std::string text;
  char buffer[512];
  const ISC_STATUS* p = status;
  while (fb_interpret(buffer, sizeof buffer, &p) > 0) text += std::string(buffer) + "; ";
  return text;
}

// The other connection's work: attach, run, commit, detach.
void RunHookStatements() {
  const std::string db = Env("OSTCONVERT_HOOK_DB");
  const std::string password =
      Env("OSTCONVERT_SERVER_PASSWORD").empty() ? "masterkey" : Env("OSTCONVERT_SERVER_PASSWORD");
  std::string dpb{isc_dpb_version1};
  auto add = [&](char tag, const std::string& value) {
    dpb += tag;
    dpb += static_cast<char>(value.size());
    dpb += value;
  };
  add(isc_dpb_user_name, "SYSDBA");
  add(isc_dpb_password, password);
  add(isc_dpb_lc_ctype, "WIN1251");
  ISC_STATUS_ARRAY status{};
  isc_db_handle attachment = 0;
  isc_tr_handle transaction = 0;
  auto failed = [&](const char* step) {
    if (status[0] != 1 || status[1] == 0) return false;
    Log(std::string(step) + ": " + StatusText(status));
    ISC_STATUS_ARRAY ignored{};
    if (transaction != 0) isc_rollback_transaction(ignored, &transaction);
    if (attachment != 0) isc_detach_database(ignored, &attachment);
    return true;
  };
  isc_attach_database(status, 0, db.c_str(), &attachment, static_cast<short>(dpb.size()), dpb.data());
  if (failed("attach")) return;
  // No wait: a row that the run holds fails the statements at once; waiting
  // would wait for the very call it stands before.
  static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_nowait};
  isc_start_transaction(status, &transaction, 1, &attachment, sizeof tpb, tpb);
  if (failed("start")) return;
  const std::string sql = Env("OSTCONVERT_HOOK_SQL");
  for (size_t begin = 0; begin <= sql.size();) {
    size_t end = sql.find(";;", begin);
    if (end == std::string::npos) end = sql.size();
    const std::string statement = sql.substr(begin, end - begin);
    begin = end + 2;
    if (statement.empty()) continue;
    isc_dsql_execute_immediate(status, &attachment, &transaction, 0, statement.c_str(), 3, nullptr);
    if (failed(statement.c_str())) return;
  }
  // The real commit: this library's own would count as a hooked call.
  static const auto commit = Real<decltype(&isc_commit_transaction)>("isc_commit_transaction");
  commit(status, &transaction);
  if (failed("commit")) return;
  isc_detach_database(status, &attachment);
  Log("ok");
}

// Before each hooked call: the statements run once, at the call numbered AT.
void BeforeCall(const char* function, const isc_stmt_handle* statement) {
  if (Env("OSTCONVERT_HOOK_CALL") != function) return;
  const std::string part = Env("OSTCONVERT_HOOK_STATEMENT");
  if (!part.empty() && (statement == nullptr || StatementText(statement).find(part) == std::string::npos)) return;
  // Counted afresh for each log file: a test process arms the hook once per test.
  static std::string armed;
  static long calls = 0;
  if (Env("OSTCONVERT_HOOK_LOG") != armed) {
    armed = Env("OSTCONVERT_HOOK_LOG");
    calls = 0;
  }
  if (++calls != std::atol(Env("OSTCONVERT_HOOK_AT").c_str())) return;
  if (!Env("OSTCONVERT_HOOK_SQL").empty()) RunHookStatements();
  const std::string kill = Env("OSTCONVERT_HOOK_KILL_MS");
  if (kill.empty()) return;
  const long ms = std::atol(kill.c_str());
  if (ms == 0) ::kill(::getpid(), SIGKILL);
  std::thread([ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ::kill(::getpid(), SIGKILL);
  }).detach();
}

}  // namespace

extern "C" {

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* transaction, isc_stmt_handle* statement,
                                       unsigned short length, const ISC_SCHAR* text, unsigned short dialect,
                                       XSQLDA* row) {
  static const auto real = Real<decltype(&isc_dsql_prepare)>("isc_dsql_prepare");
  const ISC_STATUS result = real(status, transaction, statement, length, text, dialect, row);
  if (result == 0) {
    std::lock_guard<std::mutex> guard(statementsLock);
    Statements()[*statement] = length == 0 ? std::string(text) : std::string(text, length);
  }
  return result;
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* transaction, isc_stmt_handle* statement,
                                       unsigned short dialect, const XSQLDA* params) {
  BeforeCall("isc_dsql_execute", statement);
  static const auto real = Real<decltype(&isc_dsql_execute)>("isc_dsql_execute");
  return real(status, transaction, statement, dialect, params);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* status, isc_tr_handle* transaction, isc_stmt_handle* statement,
                                        unsigned short dialect, const XSQLDA* params, const XSQLDA* row) {
  BeforeCall("isc_dsql_execute", statement);
  static const auto real = Real<decltype(&isc_dsql_execute2)>("isc_dsql_execute2");
  return real(status, transaction, statement, dialect, params, row);
}

ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle* statement, unsigned short dialect,
                                     const XSQLDA* row) {
  static long calls = 0;
  const char* failing = std::getenv("OSTCONVERT_FAILING_FETCH");
  if (failing != nullptr && ++calls == std::atol(failing)) {
    status[0] = isc_arg_gds;
    status[1] = isc_dsql_cursor_err;
    status[2] = isc_arg_end;
    return isc_dsql_cursor_err;
  }
  BeforeCall("isc_dsql_fetch", statement);
  static const auto real = Real<decltype(&isc_dsql_fetch)>("isc_dsql_fetch");
  return real(status, statement, dialect, row);
}

ISC_STATUS ISC_EXPORT isc_open_blob2(ISC_STATUS* status, isc_db_handle* database, isc_tr_handle* transaction,
                                     isc_blob_handle* blob, ISC_QUAD* id, ISC_USHORT bpbLength, const ISC_UCHAR* bpb) {
  BeforeCall("isc_open_blob2", nullptr);
  static const auto real = Real<decltype(&isc_open_blob2)>("isc_open_blob2");
  return real(status, database, transaction, blob, id, bpbLength, bpb);
}

ISC_STATUS ISC_EXPORT isc_get_segment(ISC_STATUS* status, isc_blob_handle* blob, unsigned short* got,
                                      unsigned short size, ISC_SCHAR* buffer) {
  BeforeCall("isc_get_segment", nullptr);
  static const auto real = Real<decltype(&isc_get_segment)>("isc_get_segment");
  return real(status, blob, got, size, buffer);
}

ISC_STATUS ISC_EXPORT isc_create_blob2(ISC_STATUS* status, isc_db_handle* database, isc_tr_handle* transaction,
                                       isc_blob_handle* blob, ISC_QUAD* id, short bpbLength, const ISC_SCHAR* bpb) {
  BeforeCall("isc_create_blob2", nullptr);
  static const auto real = Real<decltype(&isc_create_blob2)>("isc_create_blob2");
  return real(status, database, transaction, blob, id, bpbLength, bpb);
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* transaction) {
  BeforeCall("isc_commit_transaction", nullptr);
  static const auto real = Real<decltype(&isc_commit_transaction)>("isc_commit_transaction");
  return real(status, transaction);
}

}  // extern "C"
