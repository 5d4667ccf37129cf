/*
 * Runs one SQL statement: a changed text is parsed into server text and parameter entries,
 * execution prepares it when needed and describes parameters and columns, and each run binds the
 * stored values afresh. Rows arrive in one buffer that the output descriptor points into, so field
 * reads see the current row until the next fetch overwrites it. Freeing or forgetting the
 * statement handle drops both descriptors and ends the cursor state, and the next execution
 * prepares again. Set the text first, then the parameters, then execute, because a new text
 * discards the values.
 */
#include "database/fib_query.h"

#include <algorithm>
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
#include "platform/translation.h"

namespace ostconvert {

namespace {

// This is the most a signed 16-bit sqllen can state: 32767 bytes still go as text, 32768 become a
// BLOB.
constexpr size_t kMaxTextParameter = 32767;  // longer texts travel as a BLOB
// Folds only A to Z, whatever the locale; other bytes must match exactly. The length is passed in
// because descriptor names are counted, not terminated.
bool SameNameIgnoringCase(const char* a, size_t aLength, const std::string& b) {
  if (aLength != b.size()) return false;
  for (size_t i = 0; i < aLength; ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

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
// False when
// the reply is not the expected one; the caller then describes the usual way.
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
  // Room for 8 columns spares most small statements a second describe; one with 20 columns is
  // described twice. A statement without results ends with sqld 0 and the loops below do nothing.
  out_ = std::make_unique<TSqlda>(8);
  client.isc_dsql_describe(status.Data(), &handle_, SQLDA_VERSION1, out_->Get());
  status.RaiseIfFailed(client, NamePath());
  if (out_->Get()->sqld > out_->Get()->sqln) {
    out_ = std::make_unique<TSqlda>(out_->Get()->sqld);
    client.isc_dsql_describe(status.Data(), &handle_, SQLDA_VERSION1, out_->Get());
    status.RaiseIfFailed(client, NamePath());
  }
  FindConvertedColumns();

  XSQLDA* da = out_->Get();
  const TColumnLayout layout = LayOutColumns(*da);
  coerced_ = layout.Coerced;
  // Both vectors get their final size before the loop takes addresses into them. Resizing either
  // one later would leave the descriptor pointing at released memory, and the next fetch would
  // write there.
  rowBuffer_.assign(layout.Size + 8, 0);
  nullFlags_.assign(static_cast<size_t>(da->sqld), 0);
  for (short i = 0; i < da->sqld; ++i) {
    da->sqlvar[i].sqldata = rowBuffer_.data() + layout.Offsets[static_cast<size_t>(i)];
    da->sqlvar[i].sqlind = &nullFlags_[static_cast<size_t>(i)];
    da->sqlvar[i].sqltype = static_cast<short>(da->sqlvar[i].sqltype | 1);  // always report NULLs
  }
}

// Marks the columns whose text the server converts, and those whose conversion
// may turn bytes into NUL, so that a read can refuse a text in which a NUL may
// stand for a lost byte (see column_charset.h). A text that the connection's set
// cannot carry at all fails the fetch itself.
void TpFIBQuery::FindConvertedColumns() {
  XSQLDA* da = out_->Get();
  conversions_.assign(static_cast<size_t>(da->sqld), TColumnConversion{});
  for (short i = 0; i < da->sqld; ++i) {
    const XSQLVAR& column = da->sqlvar[i];
    // The stored character set is handed over as a function, so it is looked up only if
    // ColumnConversion calls it.
    conversions_[static_cast<size_t>(i)] = ColumnConversion(DeliveredCharacterSet(column), [&] {
      return StoredCharacterSet(database_.Client(), database_.Handle(), transaction_.Handle(),
                                static_cast<unsigned short>(database_.CurrentDialect()), column, NamePath());
    });
  }
}

// Refuses a text only when its column has a lossy conversion and the text holds a NUL. "a\0b" from
// such a column throws, while the same bytes from any other column pass. A NUL that was really
// stored is refused too, since the two cannot be told apart.
void TpFIBQuery::CheckReadExactly(int column, const std::string& name, const std::string& text) const {
  const std::string& charset = conversions_[static_cast<size_t>(column)].LossyCharset;
  if (charset.empty() || text.find('\0') == std::string::npos) return;
  throw ERowNotWritable(
      Subst(_("{1}: Field \"{2}\" cannot be read exactly through the connection's character set: bytes that {3} "
              "leaves undefined arrive as NUL (lc_ctype {3} or NONE reads the column as stored)."),
            {NamePath(), name, charset}));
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

void TpFIBQuery::ExecQuery() { Execute(false); }

// Runs a selection without opening a cursor. True leaves its row readable until the next execution
// or the release of the statement; false means there was no row.
bool TpFIBQuery::ExecQueryForOneRow() { return Execute(true); }

// The result means something only with oneRow; an ordinary execution returns false even when a
// selection has rows.
bool TpFIBQuery::Execute(bool oneRow) {
  Prepare();
  // Cleared before anything can fail, so that the row of an earlier run cannot pass for a result
  // of this one.
  singleRow_ = false;
  const TFbClient& client = database_.Client();

  // Declared here and not inside the loop, because the descriptor points into it until the server
  // call below returns.
  TBoundParams bound(*in_);
  for (short i = 0; i < in_->Get()->sqld; ++i) BindParam(i, bound);
  XSQLDA* in = in_->Get();

  TStatusVector status;
  const bool selection =
      statementType_ == isc_info_sql_stmt_select || statementType_ == isc_info_sql_stmt_select_for_upd;
  if (oneRow) {
    if (!selection) throw EFIBClientError(NamePath() + ": the statement is no selection.");
    const ISC_STATUS result =
        client.isc_dsql_execute2(status.Data(), transaction_.Handle(), &handle_, SQLDA_VERSION1, in, out_->Get());
    // No row: 100, or (for a selection "with lock") the engine's end of stream.
    if (result == 100 || status.HasErrorCode(isc_stream_eof)) return false;
    status.RaiseIfFailed(client, NamePath());
    // There is no cursor to close, so this flag alone makes the row count as current.
    singleRow_ = true;
    return true;
  }
  client.isc_dsql_execute(status.Data(), transaction_.Handle(), &handle_, SQLDA_VERSION1, in);
  status.RaiseIfFailed(client, NamePath());

  if (selection) {
    // Closing and releasing leave eof_ true, so it is reset before the first fetch. Without
    // GoToFirstRecordOnExecute the caller fetches the first row with Next.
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
  const ISC_STATUS result = client.isc_dsql_fetch(status.Data(), &handle_, SQLDA_VERSION1, out_->Get());
  if (result == 0) return;
  if (result == 100) {
    // The cursor stays open on the server until Close; further calls of Next return at once.
    eof_ = true;
    return;
  }
  // A failed fetch must never look like the end of the rows, an invalid cursor
  // reference (isc_dsql_cursor_err) included.
  try {
    // Close uses its own status vector, so the fetch's error is still intact for the Raise below.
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

// Closes the cursor, then drops the statement. Parameter values stay in params_, so the next
// execution prepares again and binds the same values.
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
  // The local state is cleared before a failure is raised, so after the drop the object is
  // unprepared whether or not the server agreed.
  handle_ = 0;
  in_.reset();
  out_.reset();
  if (status.Failed() && !status.HasErrorCode(isc_bad_stmt_handle)) status.Raise(database_.Client(), NamePath());
}

// Does the local half of FreeHandle without calling the server, for a lost connection or a release
// that failed. Parameter values are kept here too.
void TpFIBQuery::ForgetHandle() noexcept {
  handle_ = 0;
  singleRow_ = false;
  cursorOpen_ = false;
  eof_ = true;
  in_.reset();
  out_.reset();
}

// ---- values -----------------------------------------------------------------

int TpFIBQuery::FieldIndex(const std::string& name) {
  if (HasCurrentRow()) {
    XSQLDA* da = out_->Get();
    // Names are compared with the column aliases and the first match wins; a second column with
    // the same alias can be read only by its index.
    for (short i = 0; i < da->sqld; ++i)
      if (SameNameIgnoringCase(da->sqlvar[i].aliasname, static_cast<size_t>(da->sqlvar[i].aliasname_length), name))
        return i;
    throw EFIBClientError(NamePath() + ": Field \"" + name + "\" not found.");
  }
  throw EFIBClientError(NamePath() + ": there is no current row to read \"" + name + "\" from.");
}

const XSQLVAR& TpFIBQuery::CurrentColumn(int index) {
  if (!HasCurrentRow()) throw EFIBClientError(NamePath() + ": there is no current row to read a column from.");
  if (index < 0 || index >= out_->Get()->sqld) throw EFIBClientError(NamePath() + ": Field index out of range.");
  return out_->Get()->sqlvar[index];
}

// A row is current either under an open cursor that is not at its end, or after a one-row
// execution.
bool TpFIBQuery::HasCurrentRow() const { return out_ && ((cursorOpen_ && !eof_) || singleRow_); }

// Needs only a prepared statement, where CurrentColumn also needs a row, so column types can be
// asked before anything is fetched.
const XSQLVAR& TpFIBQuery::DescribedColumn(int index) const {
  if (!out_ || index < 0 || index >= out_->Get()->sqld)
    throw EFIBClientError(NamePath() + ": Field index out of range.");
  return out_->Get()->sqlvar[index];
}

bool TpFIBQuery::FieldIsConverted(int index) const {
  // Called for its range check alone. It also throws once the statement is released, when
  // conversions_ still holds the old columns.
  DescribedColumn(index);
  return conversions_[static_cast<size_t>(index)].Converted;
}

bool TpFIBQuery::FieldIsNull(const std::string& name) { return FieldIsNull(FieldIndex(name)); }

bool TpFIBQuery::FieldIsNull(int index) {
  // Called for its checks alone, which must come before the vector is indexed. The server writes a
  // negative indicator for NULL.
  CurrentColumn(index);
  return nullFlags_[static_cast<size_t>(index)] < 0;
}

// DescribeColumns sets the low bit on every column type, so a BLOB arrives as 521 and the mask
// brings it back to SQL_BLOB, 520.
bool TpFIBQuery::FieldIsBlob(int index) { return (DescribedColumn(index).sqltype & ~1) == SQL_BLOB; }

int TpFIBQuery::FieldByteLength(int index) const { return DescribedColumn(index).sqllen; }

bool TpFIBQuery::FieldIsInteger(int index) const {
  const XSQLVAR& v = DescribedColumn(index);
  const int type = v.sqltype & ~1;
  // NUMERIC and DECIMAL columns can use the same binary types: 12.50 with scale -2 is held as
  // 1250. Only scale 0 makes the stored number the value itself.
  return (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && v.sqlscale == 0;
}

ISC_QUAD TpFIBQuery::FieldBlobId(int index) {
  const XSQLVAR& v = CurrentColumn(index);
  if ((v.sqltype & ~1) != SQL_BLOB) throw EFIBClientError(NamePath() + ": the field is no BLOB.");
  ISC_QUAD id;
  // The id is copied out of the row buffer, so it stays usable after the next fetch. The null flag
  // is not looked at; ask FieldIsNull first.
  std::memcpy(&id, v.sqldata, sizeof id);
  return id;
}

bool TpFIBQuery::FieldHasExactText(int index) {
  const XSQLVAR& v = CurrentColumn(index);
  if (coerced_[static_cast<size_t>(index)]) return false;
  // The server's text-to-double conversion is not correctly rounded (it reads
  // "1.4285714285714284e-201" as a neighbour of that double and refuses 4.45e-308),
  // so no text is sure to give a floating-point value back.
  const int type = v.sqltype & ~1;
  return type != SQL_DOUBLE && type != SQL_FLOAT;
}

bool TpFIBQuery::FieldIsFloatingPoint(int index) {
  const int type = CurrentColumn(index).sqltype & ~1;
  return type == SQL_DOUBLE || type == SQL_FLOAT;
}

double TpFIBQuery::FieldAsDouble(int index) {
  const XSQLVAR& v = CurrentColumn(index);
  if ((v.sqltype & ~1) == SQL_DOUBLE) {
    double value;
    std::memcpy(&value, v.sqldata, sizeof value);
    return value;
  }
  if ((v.sqltype & ~1) == SQL_FLOAT) {
    float value;
    std::memcpy(&value, v.sqldata, sizeof value);
    // Widening a float to double is exact, so the caller gets the stored value, not the shorter
    // decimal it may have come from: a stored 0.1 reads as about 0.10000000149.
    return value;
  }
  throw EFIBClientError(NamePath() + ": the field is no floating-point number.");
}

std::string TpFIBQuery::FieldAsString(const std::string& name) { return FieldAsString(FieldIndex(name)); }

std::string TpFIBQuery::FieldAsString(int i) {
  const XSQLVAR& v = CurrentColumn(i);
  // NULL and an empty text both give an empty string; only FieldIsNull tells them apart.
  if (nullFlags_[static_cast<size_t>(i)] < 0) return std::string();
  const std::string name(v.aliasname, static_cast<size_t>(v.aliasname_length));
  if ((v.sqltype & ~1) == SQL_BLOB) {
    ISC_QUAD id;
    std::memcpy(&id, v.sqldata, sizeof id);
    // The row holds just the id, so reading a BLOB column takes further calls to the server.
    std::string text = ReadBlob(id);
    CheckReadExactly(i, name, text);
    return text;
  }
  std::optional<std::string> text = ValueText(v);
  if (!text) throw EFIBClientError(NamePath() + ": Field \"" + name + "\" has a type that cannot be read as text.");
  const int type = v.sqltype & ~1;
  // Only character data can have lost bytes in a character set conversion, so the text of other
  // types is not checked.
  if (type == SQL_TEXT || type == SQL_VARYING) CheckReadExactly(i, name, *text);
  return std::move(*text);
}

// Reads a BLOB by an id taken earlier, even when the cursor has moved on. The index supplies the
// column's name and conversion for the check, and no current row is needed.
std::string TpFIBQuery::ReadColumnBlob(int index, const ISC_QUAD& id) {
  if (!out_ || index < 0 || index >= out_->Get()->sqld)
    throw EFIBClientError(NamePath() + ": Field index out of range.");
  const XSQLVAR& v = out_->Get()->sqlvar[index];
  std::string text = ReadBlob(id);
  CheckReadExactly(index, std::string(v.aliasname, static_cast<size_t>(v.aliasname_length)), text);
  return text;
}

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

// Returns the content unchecked; FieldAsString and ReadColumnBlob follow it with CheckReadExactly.
std::string TpFIBQuery::ReadBlob(const ISC_QUAD& id) {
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
    if (!SameNameIgnoringCase(param.Name.data(), param.Name.size(), name)) continue;
    // Clearing Assigned is enough for NULL, since BindParam tests it before AsDouble. Every marker
    // of that name is cleared.
    param.Assigned = false;
    param.Value.clear();
    found = true;
  }
  if (!found) throw EFIBClientError(NamePath() + ": Parameter \"" + name + "\" not found.");
}

void TpFIBQuery::AssignParam(const std::string& name, std::string value, bool asDouble) {
  TParam* last = nullptr;
  for (TParam& param : params_) {
    if (!SameNameIgnoringCase(param.Name.data(), param.Name.size(), name)) continue;
    // A match is filled by copy only once a later one turns up, so three markers of one name cost
    // two copies and one move, and a single marker costs no copy.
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
