#include "database/fib_query.h"

#include <algorithm>
#include <cstring>

#include "database/blob.h"
#include "database/fib_database.h"
#include "database/fib_transaction.h"
#include "database/info_reply.h"
#include "database/sql_params.h"
#include "database/sqlda.h"
#include "database/status_vector.h"
#include "platform/errors.h"

namespace ostconvert {

namespace {

constexpr size_t kMaxTextParameter = 32767;  // longer texts travel as a BLOB
constexpr short kCharsetNone = 0;
constexpr short kCharsetOctets = 1;
constexpr short kCharsetUnicodeFss = 3;
constexpr short kCharsetUtf8 = 4;

// The stored character set of a column of a table or view, with its name.
constexpr const char* kStoredCharsetSql =
    "select f.rdb$character_set_id, cast(trim(c.rdb$character_set_name) as varchar(63) character set octets) "
    "from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
    "join rdb$character_sets c on c.rdb$character_set_id = f.rdb$character_set_id "
    "where r.rdb$relation_name = ? and r.rdb$field_name = ?";

// The character set in which the server delivers a column's text; -1 for a
// column that holds no text. The low byte is the set, the high one its collation.
short DeliveredCharacterSet(const XSQLVAR& v) {
  switch (v.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING:
      return static_cast<short>(v.sqlsubtype & 0xFF);
    case SQL_BLOB:
      return v.sqlsubtype == isc_blob_text ? static_cast<short>(v.sqlscale & 0xFF) : -1;
    default:
      return -1;
  }
}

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
  if (lines_.empty()) return;
  query_.BeforeTextChange();
  lines_.clear();
  query_.AfterTextChange();
}

void TSQLLines::Add(const std::string& line) {
  query_.BeforeTextChange();
  lines_.push_back(line);
  query_.AfterTextChange();
}

std::string TSQLLines::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

TpFIBQuery::TpFIBQuery(std::string name, std::string ownerPath, TpFIBDatabase& database, TpFIBTransaction& transaction)
    : TComponent(std::move(name), std::move(ownerPath)), database_(database), transaction_(transaction) {
  database_.Register(this);
  transaction_.Register(this);
}

TpFIBQuery::~TpFIBQuery() noexcept {
  try {
    FreeHandle();
  } catch (...) {
    ForgetHandle();
  }
  transaction_.Unregister(this);
  database_.Unregister(this);
}

void TpFIBQuery::BeforeTextChange() {
  if (cursorOpen_) throw EFIBClientError("Can't change sql text because " + NamePath() + " dataset open.");
}

void TpFIBQuery::AfterTextChange() {
  FreeHandle();
  TParsedSql parsed = ReplaceNamedParams(SQL.Text());
  serverText_ = std::move(parsed.Text);
  paramNames_ = std::move(parsed.ParamNames);
  paramValues_.assign(paramNames_.size(), std::string());
  paramAssigned_.assign(paramNames_.size(), false);
  paramDouble_.assign(paramNames_.size(), false);
}

// ---- prepare and execute ----------------------------------------------------

void TpFIBQuery::Prepare() {
  if (Prepared()) return;
  const TFbClient& client = database_.Client();
  TStatusVector status;
  client.isc_dsql_alloc_statement2(status.Data(), database_.Handle(), &handle_);
  if (status.Failed()) {
    handle_ = 0;
    status.Raise(client, NamePath());
  }
  try {
    PrepareAllocated();
  } catch (...) {
    // A half-prepared statement must not pass for a prepared one.
    TStatusVector ignored;
    client.isc_dsql_free_statement(ignored.Data(), &handle_, DSQL_drop);
    ForgetHandle();
    throw;
  }
}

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
  statementType_ = static_cast<int>(TInfoReply::FindInteger({reply, sizeof reply}, isc_info_sql_stmt_type).value_or(0));

  in_ = std::make_unique<TSqlda>(static_cast<short>(paramNames_.size()));
  // Through a server the client answers describe_bind from what the prepare
  // brought back; embedded, the information request is far cheaper.
  if (database_.IsRemote() || !DescribeParamsByInfo()) {
    client.isc_dsql_describe_bind(status.Data(), &handle_, SQLDA_VERSION1, in_->Get());
    status.RaiseIfFailed(client, NamePath());
    if (in_->Get()->sqld > in_->Get()->sqln) {
      in_ = std::make_unique<TSqlda>(in_->Get()->sqld);
      client.isc_dsql_describe_bind(status.Data(), &handle_, SQLDA_VERSION1, in_->Get());
      status.RaiseIfFailed(client, NamePath());
    }
  }
  if (static_cast<size_t>(in_->Get()->sqld) != paramNames_.size())
    throw EFIBClientError(NamePath() + ": the statement's parameters do not match its markers.");
  in_->described.assign(in_->Get()->sqlvar, in_->Get()->sqlvar + in_->Get()->sqld);
  DescribeColumns();
}

// The parameters' types, asked for as statement information. It is the answer
// isc_dsql_describe_bind gives, at a fraction of its cost in the embedded engine.
// False when
// the reply is not the expected one; the caller then describes the usual way.
bool TpFIBQuery::DescribeParamsByInfo() {
  const TFbClient& client = database_.Client();
  const char items[] = {isc_info_sql_bind,   isc_info_sql_describe_vars, isc_info_sql_sqlda_seq,
                        isc_info_sql_type,   isc_info_sql_sub_type,      isc_info_sql_scale,
                        isc_info_sql_length, isc_info_sql_describe_end};
  char reply[1024] = {};
  TStatusVector status;
  client.isc_dsql_sql_info(status.Data(), &handle_, sizeof items, items, sizeof reply, reply);
  status.RaiseIfFailed(client, NamePath());

  // describe_vars and sqlda_seq open a parameter's clusters, describe_end closes them.
  TInfoReply reader(reply, sizeof reply);
  if (reader.NextItem() != isc_info_sql_bind || reader.NextItem() != isc_info_sql_describe_vars) return false;
  const std::optional<long long> count = reader.IntegerValue();
  if (!count || *count < 0 || *count > 32767) return false;
  std::vector<XSQLVAR> vars(static_cast<size_t>(*count));
  std::vector<bool> seen(static_cast<size_t>(*count), false);
  XSQLVAR* current = nullptr;
  for (;;) {
    const std::optional<unsigned char> item = reader.NextItem();
    if (!item) {
      if (!reader.Ended()) return false;  // truncated, or no end mark
      break;
    }
    if (*item == isc_info_sql_describe_end) {
      current = nullptr;
      continue;
    }
    const std::optional<long long> value = reader.IntegerValue();
    if (!value || *value < -2147483648LL || *value > 2147483647LL) return false;
    if (*item == isc_info_sql_sqlda_seq) {
      if (*value < 1 || *value > *count) return false;
      current = &vars[static_cast<size_t>(*value - 1)];
      seen[static_cast<size_t>(*value - 1)] = true;
      continue;
    }
    if (current == nullptr) return false;
    switch (*item) {
      case isc_info_sql_type:
        current->sqltype = static_cast<short>(*value);
        break;
      case isc_info_sql_sub_type:
        current->sqlsubtype = static_cast<short>(*value);
        break;
      case isc_info_sql_scale:
        current->sqlscale = static_cast<short>(*value);
        break;
      case isc_info_sql_length:
        current->sqllen = static_cast<short>(*value);
        break;
      default:
        return false;
    }
  }
  for (bool s : seen)
    if (!s) return false;

  if (*count > in_->Get()->sqln) in_ = std::make_unique<TSqlda>(static_cast<short>(*count));
  XSQLDA* da = in_->Get();
  da->sqld = static_cast<short>(*count);
  for (long long i = 0; i < *count; ++i) {
    XSQLVAR& v = da->sqlvar[i];
    v.sqltype = vars[static_cast<size_t>(i)].sqltype;
    v.sqlsubtype = vars[static_cast<size_t>(i)].sqlsubtype;
    v.sqlscale = vars[static_cast<size_t>(i)].sqlscale;
    v.sqllen = vars[static_cast<size_t>(i)].sqllen;
  }
  return true;
}

void TpFIBQuery::DescribeColumns() {
  const TFbClient& client = database_.Client();
  TStatusVector status;
  out_ = std::make_unique<TSqlda>(8);
  client.isc_dsql_describe(status.Data(), &handle_, SQLDA_VERSION1, out_->Get());
  status.RaiseIfFailed(client, NamePath());
  if (out_->Get()->sqld > out_->Get()->sqln) {
    out_ = std::make_unique<TSqlda>(out_->Get()->sqld);
    client.isc_dsql_describe(status.Data(), &handle_, SQLDA_VERSION1, out_->Get());
    status.RaiseIfFailed(client, NamePath());
  }
  FindTransliteratedColumns();

  XSQLDA* da = out_->Get();
  const TColumnLayout layout = LayOutColumns(*da);
  coerced_ = layout.Coerced;
  rowBuffer_.assign(layout.Size + 8, 0);
  nullFlags_.assign(static_cast<size_t>(da->sqld), 0);
  for (short i = 0; i < da->sqld; ++i) {
    da->sqlvar[i].sqldata = rowBuffer_.data() + layout.Offsets[static_cast<size_t>(i)];
    da->sqlvar[i].sqlind = &nullFlags_[static_cast<size_t>(i)];
    da->sqlvar[i].sqltype = static_cast<short>(da->sqlvar[i].sqltype | 1);  // always report NULLs
  }
}

// The server delivers text in the connection's character set (under NONE, in the
// column's own). Converting from a set that leaves byte values undefined (as
// WIN1251 leaves 0x98), the engine turns each of them into NUL, silently; no
// output type, BLOB parameter block or cast of ours gets the stored bytes past
// that conversion. Such columns are marked here so that a read can refuse a text
// in which a NUL may stand for a lost byte. A text that the connection's set
// cannot carry at all fails the fetch itself. Unicode sets define every
// character they store, and NONE and OCTETS are never converted.
void TpFIBQuery::FindTransliteratedColumns() {
  XSQLDA* da = out_->Get();
  lossyCharsets_.assign(static_cast<size_t>(da->sqld), std::string());
  converted_.assign(static_cast<size_t>(da->sqld), false);
  for (short i = 0; i < da->sqld; ++i) {
    const short delivered = DeliveredCharacterSet(da->sqlvar[i]);
    if (delivered < 0 || delivered == kCharsetNone || delivered == kCharsetOctets) continue;
    const auto stored = StoredCharacterSet(da->sqlvar[i]);
    if (stored && stored->first == delivered) continue;
    const short set = stored ? stored->first : -1;
    if (set == kCharsetNone || set == kCharsetOctets) continue;
    converted_[static_cast<size_t>(i)] = true;  // or, for an expression, not known
    if (!stored || set == kCharsetUnicodeFss || set == kCharsetUtf8) continue;
    lossyCharsets_[static_cast<size_t>(i)] = stored->second;
  }
}

// The catalog's character set of the column the result column comes from; none
// for an expression. Asked in the statement's transaction, the names passed as
// parameters.
std::optional<std::pair<short, std::string>> TpFIBQuery::StoredCharacterSet(const XSQLVAR& column) {
  if (column.relname_length <= 0 || column.sqlname_length <= 0) return std::nullopt;
  const TFbClient& client = database_.Client();
  TStatusVector status;
  isc_stmt_handle lookup = 0;
  client.isc_dsql_alloc_statement2(status.Data(), database_.Handle(), &lookup);
  status.RaiseIfFailed(client, NamePath());
  struct TDrop {
    const TFbClient& client;
    isc_stmt_handle& handle;
    ~TDrop() {
      TStatusVector ignored;
      client.isc_dsql_free_statement(ignored.Data(), &handle, DSQL_drop);
    }
  } drop{client, lookup};

  TSqlda out(2), in(2);
  client.isc_dsql_prepare(status.Data(), transaction_.Handle(), &lookup, 0, kStoredCharsetSql,
                          static_cast<unsigned short>(database_.CurrentDialect()), out.Get());
  status.RaiseIfFailed(client, NamePath());
  client.isc_dsql_describe_bind(status.Data(), &lookup, SQLDA_VERSION1, in.Get());
  status.RaiseIfFailed(client, NamePath());
  if (in.Get()->sqld != 2 || out.Get()->sqld != 2) return std::nullopt;

  // The names travel back in the character set in which the describe gave them.
  const std::pair<const char*, short> names[] = {{column.relname, column.relname_length},
                                                 {column.sqlname, column.sqlname_length}};
  for (int k = 0; k < 2; ++k) {
    XSQLVAR& p = in.Get()->sqlvar[k];
    p.sqltype = SQL_TEXT;
    p.sqlscale = 0;
    p.sqllen = names[k].second;
    p.sqldata = const_cast<char*>(names[k].first);
    p.sqlind = nullptr;
  }
  short id = 0, idNull = 0, nameNull = 0;
  char name[2 + 63] = {};
  XSQLVAR* o = out.Get()->sqlvar;
  o[0].sqltype = SQL_SHORT | 1;
  o[0].sqlscale = 0;
  o[0].sqllen = sizeof id;
  o[0].sqldata = reinterpret_cast<char*>(&id);
  o[0].sqlind = &idNull;
  o[1].sqltype = SQL_VARYING | 1;
  o[1].sqlsubtype = kCharsetOctets;
  o[1].sqllen = 63;
  o[1].sqldata = name;
  o[1].sqlind = &nameNull;

  client.isc_dsql_execute(status.Data(), transaction_.Handle(), &lookup, SQLDA_VERSION1, in.Get());
  status.RaiseIfFailed(client, NamePath());
  const ISC_STATUS result = client.isc_dsql_fetch(status.Data(), &lookup, SQLDA_VERSION1, out.Get());
  if (result == 100) return std::nullopt;
  status.RaiseIfFailed(client, NamePath());
  if (idNull < 0) return std::nullopt;
  unsigned short length;
  std::memcpy(&length, name, sizeof length);
  return std::make_pair(id, nameNull < 0 ? std::to_string(id) : std::string(name + 2, std::min<size_t>(length, 63)));
}

void TpFIBQuery::CheckReadExactly(int column, const std::string& name, const std::string& text) const {
  const std::string& charset = lossyCharsets_[static_cast<size_t>(column)];
  if (charset.empty() || text.find('\0') == std::string::npos) return;
  throw ERowNotWritable(NamePath() + ": Field \"" + name +
                        "\" cannot be read exactly through the connection's character set: bytes that " + charset +
                        " leaves undefined arrive as NUL (lc_ctype " + charset +
                        " or NONE reads the column as stored).");
}

ISC_QUAD TpFIBQuery::WriteBlob(const std::string& text) {
  ISC_QUAD id{};
  TBlob::Create(database_.Client(), database_.Handle(), transaction_.Handle(), &id, NamePath()).Write(text);
  return id;
}

void TpFIBQuery::ExecQuery() { Execute(false); }

bool TpFIBQuery::ExecQueryForOneRow() { return Execute(true); }

bool TpFIBQuery::Execute(bool oneRow) {
  Prepare();
  singleRow_ = false;
  const TFbClient& client = database_.Client();

  XSQLDA* in = in_->Get();
  std::vector<ISC_QUAD> blobIds(static_cast<size_t>(in->sqld));
  std::vector<short> inNull(static_cast<size_t>(in->sqld));
  for (short i = 0; i < in->sqld; ++i) {
    const size_t k = static_cast<size_t>(i);
    XSQLVAR& v = in->sqlvar[i];
    v = in_->described[k];  // an earlier execute may have changed the types
    v.sqlind = &inNull[k];
    if (!paramAssigned_[k]) {
      inNull[k] = -1;
      v.sqltype = static_cast<short>(v.sqltype | 1);
      v.sqldata = nullptr;
      continue;
    }
    const std::string& value = paramValues_[k];
    const int describedType = v.sqltype & ~1;
    if (paramDouble_[k]) {
      // The double's own bytes; the server converts them to the parameter's type.
      v.sqltype = SQL_DOUBLE | 1;
      v.sqlsubtype = 0;
      v.sqlscale = 0;
      v.sqllen = sizeof(double);
      v.sqldata = const_cast<char*>(value.data());
    } else if (value.size() > kMaxTextParameter) {
      blobIds[k] = WriteBlob(value);
      if (describedType != SQL_BLOB) {
        // A long text for a character parameter: a text BLOB in the parameter's character set.
        v.sqlscale = v.sqlsubtype;
        v.sqlsubtype = isc_blob_text;
      }
      v.sqltype = SQL_BLOB | 1;
      v.sqllen = sizeof(ISC_QUAD);
      v.sqldata = reinterpret_cast<char*>(&blobIds[k]);
    } else {
      if (describedType == SQL_BLOB) {
        // The server makes the BLOB from the text: no BLOB calls of ours, and
        // through a server no round trips for them. The text is in the character
        // set the parameter is described with, as a BLOB of ours would be.
        v.sqlsubtype = v.sqlsubtype == isc_blob_text ? static_cast<short>(v.sqlscale & 0xFF) : kCharsetOctets;
      } else if (describedType != SQL_TEXT && describedType != SQL_VARYING) {
        v.sqlsubtype = 0;  // the server converts the text to the parameter's type
      }
      v.sqltype = SQL_TEXT | 1;
      v.sqlscale = 0;
      v.sqllen = static_cast<short>(value.size());
      v.sqldata = const_cast<char*>(value.data());
    }
  }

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
  const ISC_STATUS result = client.isc_dsql_fetch(status.Data(), &handle_, SQLDA_VERSION1, out_->Get());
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
  if (!cursorOpen_) return;
  cursorOpen_ = false;
  eof_ = true;
  TStatusVector status;
  database_.Client().isc_dsql_free_statement(status.Data(), &handle_, DSQL_close);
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
  out_.reset();
  if (status.Failed() && !status.HasErrorCode(isc_bad_stmt_handle)) status.Raise(database_.Client(), NamePath());
}

void TpFIBQuery::ForgetHandle() noexcept {
  handle_ = 0;
  singleRow_ = false;
  cursorOpen_ = false;
  eof_ = true;
  in_.reset();
  out_.reset();
}

// ---- values -----------------------------------------------------------------

int TpFIBQuery::ColumnIndex(const std::string& name) {
  if (HasCurrentRow()) {
    XSQLDA* da = out_->Get();
    for (short i = 0; i < da->sqld; ++i)
      if (SameNameIgnoringCase(da->sqlvar[i].aliasname, static_cast<size_t>(da->sqlvar[i].aliasname_length), name))
        return i;
    throw EFIBClientError(NamePath() + ": Field \"" + name + "\" not found.");
  }
  throw EFIBClientError(NamePath() + ": there is no current row to read \"" + name + "\" from.");
}

int TpFIBQuery::FieldIndex(const std::string& name) { return ColumnIndex(name); }

const XSQLVAR& TpFIBQuery::CurrentColumn(int index) {
  if (!HasCurrentRow()) throw EFIBClientError(NamePath() + ": there is no current row to read a column from.");
  if (index < 0 || index >= out_->Get()->sqld) throw EFIBClientError(NamePath() + ": Field index out of range.");
  return out_->Get()->sqlvar[index];
}

bool TpFIBQuery::HasCurrentRow() const { return out_ && ((cursorOpen_ && !eof_) || singleRow_); }

const XSQLVAR& TpFIBQuery::DescribedColumn(int index) const {
  if (!out_ || index < 0 || index >= out_->Get()->sqld)
    throw EFIBClientError(NamePath() + ": Field index out of range.");
  return out_->Get()->sqlvar[index];
}

bool TpFIBQuery::FieldIsConverted(int index) const {
  DescribedColumn(index);
  return converted_[static_cast<size_t>(index)];
}

bool TpFIBQuery::FieldIsNull(const std::string& name) { return FieldIsNull(ColumnIndex(name)); }

bool TpFIBQuery::FieldIsNull(int index) {
  CurrentColumn(index);
  return nullFlags_[static_cast<size_t>(index)] < 0;
}

bool TpFIBQuery::FieldIsBlob(int index) { return (DescribedColumn(index).sqltype & ~1) == SQL_BLOB; }

ISC_QUAD TpFIBQuery::FieldBlobId(int index) {
  const XSQLVAR& v = CurrentColumn(index);
  if ((v.sqltype & ~1) != SQL_BLOB) throw EFIBClientError(NamePath() + ": the field is no BLOB.");
  ISC_QUAD id;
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
    return value;
  }
  throw EFIBClientError(NamePath() + ": the field is no floating-point number.");
}

std::string TpFIBQuery::FieldAsString(const std::string& name) { return FieldAsString(ColumnIndex(name)); }

std::string TpFIBQuery::FieldAsString(int i) {
  const XSQLVAR& v = CurrentColumn(i);
  if (nullFlags_[static_cast<size_t>(i)] < 0) return std::string();
  const std::string name(v.aliasname, static_cast<size_t>(v.aliasname_length));
  if ((v.sqltype & ~1) == SQL_BLOB) {
    ISC_QUAD id;
    std::memcpy(&id, v.sqldata, sizeof id);
    std::string text = ReadBlob(id);
    CheckReadExactly(i, name, text);
    return text;
  }
  std::optional<std::string> text = ValueText(v);
  if (!text) throw EFIBClientError(NamePath() + ": Field \"" + name + "\" has a type that cannot be read as text.");
  const int type = v.sqltype & ~1;
  if (type == SQL_TEXT || type == SQL_VARYING) CheckReadExactly(i, name, *text);
  return std::move(*text);
}

std::string TpFIBQuery::ReadColumnBlob(int index, const ISC_QUAD& id) {
  if (!out_ || index < 0 || index >= out_->Get()->sqld)
    throw EFIBClientError(NamePath() + ": Field index out of range.");
  const XSQLVAR& v = out_->Get()->sqlvar[index];
  std::string text = ReadBlob(id);
  CheckReadExactly(index, std::string(v.aliasname, static_cast<size_t>(v.aliasname_length)), text);
  return text;
}

long TpFIBQuery::RowsAffected() {
  if (!Prepared()) throw EFIBClientError(NamePath() + ": the statement is not prepared.");
  const TFbClient& client = database_.Client();
  const char items[] = {isc_info_sql_records};
  char reply[64] = {};
  TStatusVector status;
  client.isc_dsql_sql_info(status.Data(), &handle_, sizeof items, items, sizeof reply, reply);
  status.RaiseIfFailed(client, NamePath());
  TInfoReply outer(reply, sizeof reply);
  if (outer.NextItem() != isc_info_sql_records) throw EFIBClientError("Unknown error.");
  const std::optional<std::string_view> records = outer.Value();
  if (!records) throw EFIBClientError("Unknown error.");
  long counts[4] = {};  // select, insert, update, delete
  TInfoReply reader(*records);
  while (const std::optional<unsigned char> item = reader.NextItem()) {
    const std::optional<long long> count = reader.IntegerValue();
    if (!count || *count < -2147483648LL || *count > 2147483647LL || *item < isc_info_req_select_count ||
        *item > isc_info_req_delete_count)
      throw EFIBClientError("Unknown error.");
    counts[*item - isc_info_req_select_count] = static_cast<long>(*count);
  }
  if (reader.Truncated()) throw EFIBClientError("Unknown error.");
  switch (statementType_) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
      return counts[0];
    case isc_info_sql_stmt_insert:
      return counts[1];
    case isc_info_sql_stmt_update:
      return counts[2];
    case isc_info_sql_stmt_delete:
      return counts[3];
    default:
      return counts[0] + counts[1] + counts[2] + counts[3];
  }
}

std::string TpFIBQuery::ReadBlob(const ISC_QUAD& id) {
  return TBlob::Open(database_.Client(), database_.Handle(), transaction_.Handle(), id, NamePath()).Read();
}

void TpFIBQuery::SetParamAsString(const std::string& name, std::string value) {
  for (size_t k : AssignParam(name, std::move(value))) paramDouble_[k] = false;
}

void TpFIBQuery::SetParamAsDouble(const std::string& name, double value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  for (size_t k : AssignParam(name, std::move(bytes))) paramDouble_[k] = true;
}

std::vector<size_t> TpFIBQuery::AssignParam(const std::string& name, std::string value) {
  std::vector<size_t> markers;
  for (size_t k = 0; k < paramNames_.size(); ++k)
    if (SameNameIgnoringCase(paramNames_[k].data(), paramNames_[k].size(), name)) markers.push_back(k);
  if (markers.empty()) throw EFIBClientError(NamePath() + ": Parameter \"" + name + "\" not found.");
  // The last marker of that name takes the value by move (a row's text can be large).
  for (size_t m = 0; m < markers.size(); ++m) {
    paramAssigned_[markers[m]] = true;
    if (m + 1 == markers.size())
      paramValues_[markers[m]] = std::move(value);
    else
      paramValues_[markers[m]] = value;
  }
  return markers;
}

}  // namespace ostconvert
