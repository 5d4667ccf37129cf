#include "database/fib_query.h"

#include <cstring>

#include "database/blob.h"
#include "database/column_charset.h"
#include "database/errors.h"
#include "database/fib_database.h"
#include "database/fib_transaction.h"
#include "database/info_reply.h"
#include "database/sql_params.h"
#include "database/sqlda.h"
#include "database/status_vector.h"

namespace ostconvert {

constexpr size_t kMaxTextParameter = 32767;  // longer texts travel as a BLOB

// ---- text -------------------------------------------------------------------

void TSQLLines::Clear() {
  // Clearing an empty text touches nothing, so it neither drops a prepared statement nor fails
  // while a cursor is open.
  if (lines_.empty()) return;
  query_.BeforeTextChange();
  lines_.clear();
  query_.AfterTextChange();
}

void TSQLLines::Add(const std::string& line) {
  // The check runs before the change, so a refused edit leaves the lines as they were.
  // AfterTextChange parses the whole text again after each added line, so parameters are to be set
  // after the last Add.
  query_.BeforeTextChange();
  lines_.push_back(line);
  query_.AfterTextChange();
}

std::string TSQLLines::Text() const {
  std::string text;
  // The last line gets its line break too: "select 1" and "from t" give "select 1\r\nfrom t\r\n".
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

TpFIBQuery::TpFIBQuery(std::string name, std::string ownerPath, TpFIBDatabase& database, TpFIBTransaction& transaction)
    : TComponent(std::move(name), std::move(ownerPath)), database_(database), transaction_(transaction) {
  // The database keeps this raw pointer and calls FreeHandle or ForgetHandle through it when it
  // closes.
  database_.Register(this);
  transaction_.Register(this);
}

TpFIBQuery::~TpFIBQuery() noexcept {
  // An exception leaving a noexcept destructor would end the program, so a failing release is
  // swallowed and only the local state is cleared.
  try {
    FreeHandle();
  } catch (...) {
    ForgetHandle();
  }
  // Without this the database and the transaction would keep a pointer to a destroyed statement.
  transaction_.Unregister(this);
  database_.Unregister(this);
}

void TpFIBQuery::BeforeTextChange() {
  // Reaching the last row sets only eof_, so a selection read to its end still needs Close before
  // its text may change. A statement run for one row opens no cursor and does not block the
  // change.
  if (cursorOpen_) throw EFIBClientError("Can't change sql text because " + NamePath() + " dataset open.");
}

void TpFIBQuery::AfterTextChange() {
  // The handle belongs to the old text; were it kept, Prepare would return early and the old
  // statement would run.
  FreeHandle();
  TParsedSql parsed = ReplaceNamedParams(SQL.Text());
  serverText_ = std::move(parsed.Text);
  params_.clear();
  // There is one entry per marker, so a name used twice appears twice, and entry k later feeds
  // sqlvar k. Entries start unassigned, which binds as NULL.
  for (std::string& name : parsed.ParamNames) params_.push_back(TParam{std::move(name), {}, false, false});
}

// ---- prepare and execute ----------------------------------------------------

void TpFIBQuery::Prepare() {
  if (Prepared()) return;
  const TFbClient& client = database_.Client();
  TStatusVector status;
  client.isc_dsql_alloc_statement2(status.Data(), database_.Handle(), &handle_);
  if (status.Failed()) {
    // A failed allocation must leave zero, or later calls would take the value for a statement.
    handle_ = 0;
    status.Raise(client, NamePath());
  }
  try {
    PrepareAllocated();
  } catch (...) {
    // A half-prepared statement must not pass for a prepared one.
    TStatusVector ignored;
    // The drop reports into a vector of its own, so the caller sees the failure that stopped the
    // preparation. ForgetHandle then also removes descriptors that were only partly filled.
    client.isc_dsql_free_statement(ignored.Data(), &handle_, DSQL_drop);
    ForgetHandle();
    throw;
  }
}

// The prepare comes first, since the questions about type, parameters and columns are answered
// from the prepared statement. A failure at any step is cleaned up by Prepare.
void TpFIBQuery::PrepareAllocated() {
  const TFbClient& client = database_.Client();
  TStatusVector status;
  // Texts that do not fit the client's 16-bit length go as a terminated string.
  const unsigned short length = serverText_.size() < 65536 ? static_cast<unsigned short>(serverText_.size()) : 0;
  client.isc_dsql_prepare(status.Data(), transaction_.Handle(), &handle_, length, serverText_.c_str(),
                          static_cast<unsigned short>(database_.CurrentDialect()), nullptr);
  status.RaiseIfFailed(client, NamePath());

  const char items[] = {isc_info_sql_stmt_type};
  char reply[16] = {};
  client.isc_dsql_sql_info(status.Data(), &handle_, sizeof items, items, sizeof reply, reply);
  status.RaiseIfFailed(client, NamePath());
  // A reply without a type gives 0, which matches no statement kind tested here, so the statement
  // is run as one without rows.
  statementType_ = static_cast<int>(TInfoReply::FindInteger({reply, sizeof reply}, isc_info_sql_stmt_type).value_or(0));

  in_ = std::make_unique<TSqlda>(static_cast<short>(params_.size()));
  // Through a server the client answers describe_bind from what the prepare
  // brought back; embedded, the information request is far cheaper.
  if (database_.IsRemote() || !DescribeParamsByInfo()) {
    client.isc_dsql_describe_bind(status.Data(), &handle_, SQLDA_VERSION1, in_->Get());
    status.RaiseIfFailed(client, NamePath());
    // sqln is the room given and sqld the number needed. When the room is too small the variables
    // are not all described, so a larger descriptor is made and the question asked again.
    if (in_->Get()->sqld > in_->Get()->sqln) {
      in_ = std::make_unique<TSqlda>(in_->Get()->sqld);
      client.isc_dsql_describe_bind(status.Data(), &handle_, SQLDA_VERSION1, in_->Get());
      status.RaiseIfFailed(client, NamePath());
    }
  }
  // BindParam pairs params_ with sqlvar by position, so a differing count would shift values or
  // read past the end. It is refused before any value is bound.
  if (static_cast<size_t>(in_->Get()->sqld) != params_.size())
    throw EFIBClientError(NamePath() + ": the statement's parameters do not match its markers.");
  // Binding overwrites the types in the descriptor: an integer parameter given "5" becomes
  // SQL_TEXT. This copy lets each execution start again from what the server described.
  in_->described.assign(in_->Get()->sqlvar, in_->Get()->sqlvar + in_->Get()->sqld);
  DescribeColumns();
}

// The parameters' types, asked for as statement information. It is the answer
// isc_dsql_describe_bind gives, at a fraction of its cost in the embedded engine.
// False when the reply is not the expected one; the caller then describes the
// usual way.
bool TpFIBQuery::DescribeParamsByInfo() {
  const TFbClient& client = database_.Client();
  // isc_info_sql_bind asks about the parameters instead of the columns; the items from
  // isc_info_sql_sqlda_seq up to isc_info_sql_describe_end are answered once per parameter.
  const char items[] = {isc_info_sql_bind,   isc_info_sql_describe_vars, isc_info_sql_sqlda_seq,
                        isc_info_sql_type,   isc_info_sql_sub_type,      isc_info_sql_scale,
                        isc_info_sql_length, isc_info_sql_describe_end};
  char reply[1024] = {};
  TStatusVector status;
  client.isc_dsql_sql_info(status.Data(), &handle_, sizeof items, items, sizeof reply, reply);
  status.RaiseIfFailed(client, NamePath());
  const std::optional<std::vector<TParamType>> params = ParseBindDescription({reply, sizeof reply});
  if (!params) return false;

  const auto count = static_cast<short>(params->size());
  // The server may count more parameters than there are markers. Growing the descriptor keeps the
  // loop inside it, and the caller then reports the mismatch.
  if (count > in_->Get()->sqln) in_ = std::make_unique<TSqlda>(count);
  XSQLDA* da = in_->Get();
  da->sqld = count;
  for (short i = 0; i < count; ++i) {
    const TParamType& t = (*params)[static_cast<size_t>(i)];
    da->sqlvar[i].sqltype = t.Type;
    da->sqlvar[i].sqlsubtype = t.SubType;
    da->sqlvar[i].sqlscale = t.Scale;
    da->sqlvar[i].sqllen = t.Length;
  }
  return true;
}

void TpFIBQuery::DescribeColumns() {
  const TFbClient& client = database_.Client();
  TStatusVector status;
  auto out = std::make_unique<TSqlda>(8);
  client.isc_dsql_describe(status.Data(), &handle_, SQLDA_VERSION1, out->Get());
  status.RaiseIfFailed(client, NamePath());
  if (out->Get()->sqld > out->Get()->sqln) {
    out = std::make_unique<TSqlda>(out->Get()->sqld);
    client.isc_dsql_describe(status.Data(), &handle_, SQLDA_VERSION1, out->Get());
    status.RaiseIfFailed(client, NamePath());
  }
  std::vector<TColumnConversion> conversions = ColumnConversions(*out->Get());
  row_.Describe(std::move(out), std::move(conversions));
}

// Which columns' text the server converts, and whose conversion may turn bytes
// into NUL, so that a read can refuse a text in which a NUL may stand for a lost
// byte (see column_charset.h). A text that the connection's set cannot carry at
// all fails the fetch itself.
std::vector<TColumnConversion> TpFIBQuery::ColumnConversions(const XSQLDA& columns) {
  std::vector<TColumnConversion> conversions(static_cast<size_t>(columns.sqld));
  for (short i = 0; i < columns.sqld; ++i) {
    const XSQLVAR& column = columns.sqlvar[i];
    conversions[static_cast<size_t>(i)] = ColumnConversion(DeliveredCharacterSet(column), [&] {
      return StoredCharacterSet(database_.Client(), database_.Handle(), transaction_.Handle(),
                                static_cast<unsigned short>(database_.CurrentDialect()), column, NamePath());
    });
  }
  return conversions;
}

// The BLOB is created in the transaction the statement executes in, so its id can be bound as a
// parameter value there.
ISC_QUAD TpFIBQuery::WriteBlob(const std::string& text) {
  ISC_QUAD id{};
  TBlob::Create(database_.Client(), database_.Handle(), transaction_.Handle(), &id, NamePath()).Write(text);
  return id;
}

// Both arrays get their full size at once because the descriptor points at their elements. The
// object must outlive the execute call. A null flag starts at 0, meaning a value is present.
TpFIBQuery::TBoundParams::TBoundParams(const TSqlda& in)
    : BlobIds(static_cast<size_t>(in.described.size())), Null(static_cast<size_t>(in.described.size())) {}

// Gives parameter i its value: NULL when none was set; a double as its own bytes
// (the server converts them to the parameter's type); a text, for a BLOB
// parameter too, up to kMaxTextParameter bytes; a longer text as a BLOB of ours.
void TpFIBQuery::BindParam(short i, TBoundParams& bound) {
  const size_t k = static_cast<size_t>(i);
  XSQLVAR& v = in_->Get()->sqlvar[i];
  v = in_->described[k];  // an earlier execute may have changed the types
  v.sqlind = &bound.Null[k];
  const TParam& param = params_[k];
  if (!param.Assigned) {
    // The indicator counts only when the type has its low bit set, so the two are set together; no
    // data is needed then.
    bound.Null[k] = -1;
    v.sqltype = static_cast<short>(v.sqltype | 1);
    v.sqldata = nullptr;
    return;
  }
  const std::string& value = param.Value;
  const int describedType = v.sqltype & ~1;
  if (param.AsDouble) {
    // SetParamAsDouble stored exactly the bytes of one double. The descriptor points straight into
    // params_, so the parameter must not be assigned again before the execute call is over.
    v.sqltype = SQL_DOUBLE | 1;
    v.sqlsubtype = 0;
    v.sqlscale = 0;
    v.sqllen = sizeof(double);
    v.sqldata = const_cast<char*>(value.data());
  } else if (value.size() > kMaxTextParameter) {
    bound.BlobIds[k] = WriteBlob(value);
    // A character variable names its character set in sqlsubtype, a text BLOB in sqlscale. The set
    // therefore has to be moved before the subtype is overwritten.
    if (describedType != SQL_BLOB) {
      // A long text for a character parameter: a text BLOB in the parameter's character set.
      v.sqlscale = v.sqlsubtype;
      v.sqlsubtype = isc_blob_text;
    }
    v.sqltype = SQL_BLOB | 1;
    // The length is that of the id, not of the text: for 40000 bytes of text only the 8-byte id
    // travels here, as WriteBlob has already sent the content.
    v.sqllen = sizeof(ISC_QUAD);
    v.sqldata = reinterpret_cast<char*>(&bound.BlobIds[k]);
  } else {
    if (describedType == SQL_BLOB) {
      // The server makes the BLOB from the text: no BLOB calls of ours, and
      // through a server no round trips for them. The text is in the character
      // set the parameter is described with, as a BLOB of ours would be.
      v.sqlsubtype = v.sqlsubtype == isc_blob_text ? static_cast<short>(v.sqlscale & 0xFF) : kCharsetOctets;
    } else if (describedType != SQL_TEXT && describedType != SQL_VARYING) {
      v.sqlsubtype = 0;  // the server converts the text to the parameter's type
    }
    // The scale belongs to a binary integer, not to text: "12.50" for a parameter of scale -2 goes
    // as 5 bytes of text with scale 0. The bytes are not copied, so they must stay in params_
    // until the execution is done.
    v.sqltype = SQL_TEXT | 1;
    v.sqlscale = 0;
    v.sqllen = static_cast<short>(value.size());
    v.sqldata = const_cast<char*>(value.data());
  }
}

bool TpFIBQuery::Execute(bool oneRow) {
  Prepare();
  singleRow_ = false;
  const TFbClient& client = database_.Client();

  TBoundParams bound(*in_);
  for (short i = 0; i < in_->Get()->sqld; ++i) BindParam(i, bound);
  XSQLDA* in = in_->Get();

  TStatusVector status;
  const bool selection =
      statementType_ == isc_info_sql_stmt_select || statementType_ == isc_info_sql_stmt_select_for_upd;
  if (oneRow) {
    if (!selection) throw EFIBClientError(NamePath() + ": the statement is no selection.");
    const ISC_STATUS result =
        client.isc_dsql_execute2(status.Data(), transaction_.Handle(), &handle_, SQLDA_VERSION1, in, row_.Columns());
    // No row: 100, or (for a selection "with lock") the engine's end of stream.
    if (result == 100 || status.HasErrorCode(isc_stream_eof)) return false;
    status.RaiseIfFailed(client, NamePath());
    singleRow_ = true;
    return true;
  }
  client.isc_dsql_execute(status.Data(), transaction_.Handle(), &handle_, SQLDA_VERSION1, in);
  status.RaiseIfFailed(client, NamePath());

  if (selection) {
    cursorOpen_ = true;
    eof_ = false;
    if (GoToFirstRecordOnExecute) Next();
  }
  return false;
}

// ---- cursor -----------------------------------------------------------------

void TpFIBQuery::Next() {
  if (Eof()) return;
  const TFbClient& client = database_.Client();
  TStatusVector status;
  const ISC_STATUS result = client.isc_dsql_fetch(status.Data(), &handle_, SQLDA_VERSION1, row_.Columns());
  if (result == 0) return;
  if (result == 100) {
    eof_ = true;
    return;
  }
  // A failed fetch must never look like the end of the rows, an invalid cursor
  // reference (isc_dsql_cursor_err) included.
  try {
    Close();
  } catch (...) {
    // The fetch's own failure is the one to report.
  }
  status.Raise(client, NamePath());
}

void TpFIBQuery::Close() {
  // A row from ExecQueryForOneRow has no cursor and stays readable after this call.
  if (!cursorOpen_) return;
  // The flags change before the server is asked, so a failing close still leaves the cursor closed
  // here and is not tried again.
  cursorOpen_ = false;
  eof_ = true;
  TStatusVector status;
  database_.Client().isc_dsql_free_statement(status.Data(), &handle_, DSQL_close);
  // These two codes say that the statement or its cursor is already gone, which is what was
  // wanted.
  if (status.Failed() && !status.HasErrorCode(isc_bad_stmt_handle) && !status.HasErrorCode(isc_dsql_cursor_close_err))
    status.Raise(database_.Client(), NamePath());
}

void TpFIBQuery::FreeHandle() {
  singleRow_ = false;
  if (handle_ == 0) {
    cursorOpen_ = false;
    eof_ = true;
    return;
  }
  Close();
  TStatusVector status;
  database_.Client().isc_dsql_free_statement(status.Data(), &handle_, DSQL_drop);
  handle_ = 0;
  in_.reset();
  row_.Forget();
  if (status.Failed() && !status.HasErrorCode(isc_bad_stmt_handle)) status.Raise(database_.Client(), NamePath());
}

void TpFIBQuery::ForgetHandle() noexcept {
  handle_ = 0;
  singleRow_ = false;
  cursorOpen_ = false;
  eof_ = true;
  in_.reset();
  row_.Forget();
}

// ---- counts, BLOBs and parameters --------------------------------------------

long TpFIBQuery::RowsAffected() {
  // The counts belong to the statement handle, so they must be read before FreeHandle drops it.
  if (!Prepared()) throw EFIBClientError(NamePath() + ": the statement is not prepared.");
  const TFbClient& client = database_.Client();
  const char items[] = {isc_info_sql_records};
  char reply[64] = {};
  TStatusVector status;
  client.isc_dsql_sql_info(status.Data(), &handle_, sizeof items, items, sizeof reply, reply);
  status.RaiseIfFailed(client, NamePath());
  const std::optional<TRecordCounts> counts = ParseRecordCounts({reply, sizeof reply});
  if (!counts) throw EFIBClientError("Unknown error.");
  switch (statementType_) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
      return counts->Select;
    case isc_info_sql_stmt_insert:
      return counts->Insert;
    case isc_info_sql_stmt_update:
      return counts->Update;
    case isc_info_sql_stmt_delete:
      return counts->Delete;
    default:
      // A statement of another kind, such as a procedure call, may do several sorts of work, so
      // the counts are added: 2 inserts and 3 updates give 5.
      return counts->Select + counts->Insert + counts->Update + counts->Delete;
  }
}

std::string TpFIBQuery::ReadBlob(const ISC_QUAD& id) const {
  return TBlob::Open(database_.Client(), database_.Handle(), transaction_.Handle(), id, NamePath()).Read();
}

void TpFIBQuery::SetParamAsString(const std::string& name, std::string value) {
  AssignParam(name, std::move(value), false);
}

void TpFIBQuery::SetParamAsDouble(const std::string& name, double value) {
  // The value is kept as its raw bytes, not as decimal text, so no digit is lost on the way to the
  // server.
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  AssignParam(name, std::move(bytes), true);
}

void TpFIBQuery::SetParamIsNull(const std::string& name) {
  bool found = false;
  for (TParam& param : params_) {
    if (!SameNameIgnoringCase(param.Name, name)) continue;
    param.Assigned = false;
    param.Value.clear();
    found = true;
  }
  if (!found) throw EFIBClientError(NamePath() + ": Parameter \"" + name + "\" not found.");
}

void TpFIBQuery::AssignParam(const std::string& name, std::string value, bool asDouble) {
  TParam* last = nullptr;
  for (TParam& param : params_) {
    if (!SameNameIgnoringCase(param.Name, name)) continue;
    if (last != nullptr) last->Value = value;
    last = &param;
    param.Assigned = true;
    param.AsDouble = asDouble;
  }
  if (last == nullptr) throw EFIBClientError(NamePath() + ": Parameter \"" + name + "\" not found.");
  // The last marker of that name takes the value by move (a row's text can be large).
  last->Value = std::move(value);
}

}  // namespace ostconvert
