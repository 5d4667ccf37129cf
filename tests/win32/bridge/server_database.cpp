/*
 * Resolves the Firebird client's functions at run time and builds throwaway test databases on
 * them. Requests go through Calls(), which loads the library on first use, and Check() turns a
 * failed status vector into an exception. Execute and Single each open their own attachment and
 * transaction and end both before returning, so nothing stays connected between calls. THold does
 * the opposite: it keeps one attachment and one transaction across calls until it is rolled back
 * or destroyed.
 */
#include "server_database.h"

#include <windows.h>

#include <stdexcept>

#include "platform/os.h"

namespace ostconvert::win32::test {

namespace {

// The few client calls the fixture makes, found in the fbclient.dll beside the test.
struct TCalls {
  decltype(&::isc_create_database) create_database;
  decltype(&::isc_attach_database) attach_database;
  decltype(&::isc_detach_database) detach_database;
  decltype(&::isc_start_multiple) start_multiple;
  decltype(&::isc_commit_transaction) commit_transaction;
  decltype(&::isc_rollback_transaction) rollback_transaction;
  decltype(&::isc_dsql_execute_immediate) dsql_execute_immediate;
  decltype(&::isc_dsql_exec_immed2) dsql_exec_immed2;
  decltype(&::fb_interpret) interpret;
};

template <typename F>
void Find(HMODULE library, F& slot, const char* name) {
  // The step through void* lets FARPROC become a function pointer of another signature without a
  // cast warning.
  slot = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
  if (slot == nullptr) throw std::runtime_error(std::string("fbclient.dll has no ") + name);
}

const TCalls& Calls() {
  // The lambda runs once, on first use. If it throws, the static stays uninitialised and the next
  // call tries again. The library is not freed here, so the stored pointers stay valid.
  static const TCalls calls = [] {
    const std::string path = os::ProgramDirectory() + "\\fbclient.dll";
    HMODULE library = ::LoadLibraryA(path.c_str());
    if (library == nullptr) throw std::runtime_error("cannot load " + path);
    TCalls c;
    Find(library, c.create_database, "isc_create_database");
    Find(library, c.attach_database, "isc_attach_database");
    Find(library, c.detach_database, "isc_detach_database");
    Find(library, c.start_multiple, "isc_start_multiple");
    Find(library, c.commit_transaction, "isc_commit_transaction");
    Find(library, c.rollback_transaction, "isc_rollback_transaction");
    Find(library, c.dsql_execute_immediate, "isc_dsql_execute_immediate");
    Find(library, c.dsql_exec_immed2, "isc_dsql_exec_immed2");
    Find(library, c.interpret, "fb_interpret");
    return c;
  }();
  return calls;
}

void Check(const ISC_STATUS* status, const std::string& what) {
  // A status vector reports an error only when it starts with 1 and a nonzero code follows;
  // anything else counts as success, warnings included.
  if (status[0] != 1 || status[1] == 0) return;
  std::string text = what + ":";
  char line[512];
  // fb_interpret moves this cursor on by one message per call and returns 0 at the end, so the
  // loop joins the whole chain of messages.
  const ISC_STATUS* cursor = status;
  while (Calls().interpret(line, sizeof line, &cursor) > 0) text += std::string(" ") + line;
  throw std::runtime_error(text);
}

std::string Dpb(bool create) {
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  // Each item is a code byte, a length byte and the value, so a value must stay within 255 bytes.
  // "WIN1251" becomes the code, 7 and seven characters: 9 bytes.
  auto add = [&](char code, const std::string& value) {
    dpb += code;
    dpb += static_cast<char>(value.size());
    dpb += value;
  };
  add(isc_dpb_user_name, "SYSDBA");
  add(isc_dpb_password, "masterkey");
  add(isc_dpb_lc_ctype, "WIN1251");
  if (create) {
    add(isc_dpb_set_db_charset, "WIN1251");
    // The dialect is the single byte 3, not the digit "3".
    add(isc_dpb_sql_dialect, std::string(1, '\3'));
  }
  return dpb;
}

isc_db_handle Attach(const std::string& name) {
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  const std::string dpb = Dpb(false);
  Calls().attach_database(status, static_cast<short>(name.size()), name.data(), &db, static_cast<short>(dpb.size()),
                          dpb.data());
  Check(status, "attach " + name);
  return db;
}

// The status is deliberately left unchecked: destructors call this, and an exception must not
// leave them.
void Detach(isc_db_handle& db) {
  ISC_STATUS_ARRAY status{};
  Calls().detach_database(status, &db);
}

// The transaction parameter block's absence means a concurrency transaction that waits.
isc_tr_handle Start(isc_db_handle& db) {
  // Has the layout isc_start_multiple expects for each database: handle pointer, block length,
  // block pointer. The count of 1 below matches this single entry.
  struct {
    isc_db_handle* Db;
    long TpbLength;
    const char* Tpb;
  } teb{&db, 0, nullptr};
  ISC_STATUS_ARRAY status{};
  isc_tr_handle tr = 0;
  Calls().start_multiple(status, &tr, 1, &teb);
  Check(status, "start a transaction");
  return tr;
}

void Commit(isc_tr_handle& tr) {
  ISC_STATUS_ARRAY status{};
  Calls().commit_transaction(status, &tr);
  Check(status, "commit");
}

// Does not throw, so Execute can call it in its catch block and still rethrow the first error.
void Rollback(isc_tr_handle& tr) {
  ISC_STATUS_ARRAY status{};
  Calls().rollback_transaction(status, &tr);
}

void Immediate(isc_db_handle& db, isc_tr_handle& tr, const std::string& sql) {
  ISC_STATUS_ARRAY status{};
  Calls().dsql_execute_immediate(status, &db, &tr, static_cast<unsigned short>(sql.size()), sql.data(), 3, nullptr);
  // The error text quotes at most the first 80 bytes of the statement.
  Check(status, sql.substr(0, 80));
}

// A connection for one task, detached at the end whatever happens.
struct TConnection {
  explicit TConnection(const std::string& name) : Db(Attach(name)) {}
  ~TConnection() { Detach(Db); }
  isc_db_handle Db;
};

// Unique across runs at the same time (another wine prefix may hand out the same
// process ids): the performance counter's start, then a count.
std::string NextNumber() {
  // Read once per process; only n changes afterwards. With a start of 5000 the results are 5000-1,
  // 5000-2 and so on.
  static const long long start = [] {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<long long>(now.QuadPart);
  }();
  static unsigned n = 0;
  return std::to_string(start) + "-" + std::to_string(++n);
}

}  // namespace

TServerDatabase::TServerDatabase(const std::string& label) {
  const std::string file =
      "ostconvert-win32-" + std::to_string(::GetCurrentProcessId()) + "-" + NextNumber() + "-" + label;
  name_ = "Z:\\tmp\\" + file;
  linuxPath_ = "/tmp/" + file;
}

TServerDatabase::~TServerDatabase() { ::DeleteFileA(name_.c_str()); }

void TServerDatabase::Create(const std::vector<std::string>& statements) const {
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  const std::string dpb = Dpb(true);
  Calls().create_database(status, static_cast<short>(name_.size()), name_.data(), &db, static_cast<short>(dpb.size()),
                          dpb.data(), 0);
  Check(status, "create " + name_);
  // Detached first because each Execute below attaches anew. Its commit makes a created table
  // usable by the next statement, such as an insert.
  Detach(db);
  for (const std::string& sql : statements) Execute({sql});
}

void TServerDatabase::WriteFile(const std::string& bytes) const {
  HANDLE h = ::CreateFileA(name_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make " + name_);
  DWORD written = 0;
  ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(h);
}

void TServerDatabase::Execute(const std::vector<std::string>& statements) const {
  TConnection c(name_);
  isc_tr_handle tr = Start(c.Db);
  try {
    for (const std::string& sql : statements) Immediate(c.Db, tr, sql);
    Commit(tr);
  } catch (...) {
    Rollback(tr);
    throw;
  }
}

std::optional<std::string> TServerDatabase::Single(const std::string& select) const {
  TConnection c(name_);
  isc_tr_handle tr = Start(c.Db);
  // Mirrors a VARYING value in memory: a two-byte length, then the bytes. sqllen below counts the
  // bytes only, 8000 and not 8002.
  struct {
    short Length;
    char Bytes[8000];
  } value{};
  short indicator = 0;
  XSQLDA out{};
  out.version = SQLDA_VERSION1;
  out.sqln = out.sqld = 1;
  // The added 1 marks the column as nullable, which makes the client fill in the indicator.
  out.sqlvar[0].sqltype = SQL_VARYING + 1;
  out.sqlvar[0].sqllen = sizeof value.Bytes;
  out.sqlvar[0].sqldata = reinterpret_cast<ISC_SCHAR*>(&value);
  out.sqlvar[0].sqlind = &indicator;
  ISC_STATUS_ARRAY status{};
  Calls().dsql_exec_immed2(status, &c.Db, &tr, static_cast<unsigned short>(select.size()), select.data(), 3, nullptr,
                           &out);
  // Comes before Check so that the transaction ends even when the select failed. Rollback uses its
  // own status array, so the select's error is still there to report.
  Rollback(tr);
  Check(status, select);
  if (indicator < 0) return std::nullopt;
  return std::string(value.Bytes, static_cast<size_t>(value.Length));
}

std::optional<std::string> TServerDatabase::XmldscOf(int id) const {
  return Single("select cast(xmldsc as varchar(8000)) from dbtable where id = " + std::to_string(id));
}

int TServerDatabase::OtherAttachmentCount() const {
  // The count is cast to text because Single reads only a VARCHAR, then parsed back. With one
  // THold as the only other user connection, the result is 1.
  return std::stoi(Single("select cast(count(*) as varchar(20)) from mon$attachments "
                          "where mon$system_flag = 0 and mon$attachment_id <> current_connection")
                       .value());
}

// db_ is declared before tr_ and so is initialised first, as Start needs an attached handle.
THold::THold(const TServerDatabase& database) : db_(Attach(database.Name())), tr_(Start(db_)) {}

THold::~THold() {
  // A successful rollback sets the handle to 0, so an earlier explicit Rollback is not repeated
  // here. The transaction has to end before the detach.
  if (tr_ != 0) Rollback();
  Detach(db_);
}

// Nothing is committed, so the locks the statement takes last until the rollback.
void THold::Execute(const std::string& sql) { Immediate(db_, tr_, sql); }

void THold::Rollback() { test::Rollback(tr_); }

}  // namespace ostconvert::win32::test
