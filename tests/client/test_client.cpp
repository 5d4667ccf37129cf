/*
 * Wraps the Firebird client calls so that a failure becomes an exception: a function hands a local
 * status vector to the client and passes it to Check, which throws with the interpreted text.
 * Handles start at 0, are filled by the client and travel by reference, so the client can clear
 * them when they end. The expected order is attach, start a transaction, run statements or BLOB
 * calls, commit or roll back, then detach. ReadAll walks that whole path, with Sqlda describing
 * the columns and TextColumn holding the text value that each fetch fills.
 */
#include "test_client.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ostconvert::testclient {

std::string StatusText(const ISC_STATUS* status) {
  std::string text;
  char line[1024];
  const ISC_STATUS* p = status;
  // Each call moves p past the message it has interpreted and returns 0 when none is left, so the
  // loop ends by itself.
  while (fb_interpret(line, sizeof line, &p) > 0) {
    if (!text.empty()) text += "; ";
    text += line;
  }
  return text.empty() ? "unknown Firebird error" : text;
}

void Check(const ISC_STATUS* status, const std::string& what) {
  // A leading 1 with a nonzero code marks an error. Success and a vector holding just warnings
  // have 0 in the second element and pass.
  if (status[0] == 1 && status[1] != 0) throw ClientError(what + ": " + StatusText(status));
}

std::string TestPassword() {
  const char* p = std::getenv("OSTCONVERT_SERVER_PASSWORD");
  // A variable that is set but empty counts as unset.
  return p != nullptr && *p != '\0' ? p : "masterkey";
}

std::string ConnectionBlock(const std::string& user, const std::string& password, const std::string& charset) {
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  // An item is its code, one length byte and the bytes without a terminator: "reader" becomes the
  // code, 6 and six letters. A value must therefore fit in 255 bytes.
  auto item = [&](char code, const std::string& value) {
    dpb += code;
    dpb += static_cast<char>(value.size());
    dpb += value;
  };
  item(isc_dpb_user_name, user);
  item(isc_dpb_password, password);
  item(isc_dpb_lc_ctype, charset);
  item(isc_dpb_sql_role_name, "");
  return dpb;
}

isc_db_handle Attach(const std::string& database, const std::string& password, const std::string& charset) {
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  const std::string dpb = ConnectionBlock("SYSDBA", password, charset);
  isc_attach_database(status, static_cast<short>(database.size()), database.c_str(), &db,
                      static_cast<short>(dpb.size()), dpb.data());
  Check(status, "attach " + database);
  return db;
}

void Detach(isc_db_handle& db) {
  ISC_STATUS_ARRAY status{};
  isc_detach_database(status, &db);
  Check(status, "detach");
}

isc_tr_handle Start(isc_db_handle& db, bool wait) {
  const char tpb[] = {isc_tpb_version3, isc_tpb_write, static_cast<char>(wait ? isc_tpb_wait : isc_tpb_nowait),
                      isc_tpb_rec_version, isc_tpb_read_committed};
  ISC_STATUS_ARRAY status{};
  isc_tr_handle tr = 0;
  isc_start_transaction(status, &tr, 1, &db, static_cast<unsigned short>(sizeof tpb), tpb);
  Check(status, "start transaction");
  return tr;
}

void Commit(isc_tr_handle& tr) {
  ISC_STATUS_ARRAY status{};
  isc_commit_transaction(status, &tr);
  Check(status, "commit");
}

void Rollback(isc_tr_handle& tr) {
  ISC_STATUS_ARRAY status{};
  isc_rollback_transaction(status, &tr);
  Check(status, "rollback");
}

void Execute(isc_db_handle& db, isc_tr_handle& tr, const std::string& sql, unsigned short dialect) {
  ISC_STATUS_ARRAY status{};
  // Length 0 tells the client that the statement ends at its NUL.
  isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), dialect, nullptr);
  Check(status, sql);
}

void CreateDatabase(const std::string& path, const std::string& charset, int pageSize, unsigned short dialect) {
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  const std::string sql = "create database '" + path + "' user 'SYSDBA' password '" + TestPassword() + "' page_size " +
                          std::to_string(pageSize) + " default character set " + charset;
  // Both handles are 0 because no attachment exists yet; the statement itself attaches and fills
  // db, which is why a Detach follows.
  isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), dialect, nullptr);
  Check(status, "create database " + path);
  Detach(db);
}

// Rounds the bytes for n columns up to whole XSQLDA elements, so the vector supplies both
// alignment and zeroed memory. XSQLDA already includes one XSQLVAR: n = 1 takes one element, n = 2
// takes two.
Sqlda::Sqlda(short n) : storage_((XSQLDA_LENGTH(std::max<short>(n, 1)) + sizeof(XSQLDA) - 1) / sizeof(XSQLDA)) {
  get()->version = SQLDA_VERSION1;
  get()->sqln = std::max<short>(n, 1);
}

ISC_QUAD WriteBlob(isc_db_handle& db, isc_tr_handle& tr, const std::string& text, unsigned short segment,
                   BlobKind kind) {
  // A zero step would keep the write loop from ever advancing, so it becomes the maximum, as does
  // a size above the limit.
  if (segment == 0 || segment > kMaxSegment) segment = kMaxSegment;
  ISC_STATUS_ARRAY status{};
  isc_blob_handle blob = 0;
  ISC_QUAD id{};
  const char streamBpb[] = {isc_bpb_version1, isc_bpb_type, 1, isc_bpb_type_stream};
  if (kind == BlobKind::Stream)
    isc_create_blob2(status, &db, &tr, &blob, &id, sizeof streamBpb, streamBpb);
  else
    isc_create_blob2(status, &db, &tr, &blob, &id, 0, nullptr);
  Check(status, "create blob");
  // Ten bytes with a segment of 4 go out as 4, 4 and 2. An empty text writes no segment and still
  // yields a valid, empty BLOB.
  for (size_t pos = 0; pos < text.size(); pos += segment) {
    const auto n = static_cast<unsigned short>(std::min<size_t>(segment, text.size() - pos));
    isc_put_segment(status, &blob, n, text.data() + pos);
    if (status[0] == 1 && status[1] != 0) {
      // The cancel gets its own vector, so the write's error survives in status for Check to
      // throw.
      ISC_STATUS_ARRAY ignored{};
      isc_cancel_blob(ignored, &blob);
      Check(status, "put segment");
    }
  }
  isc_close_blob(status, &blob);
  Check(status, "close blob");
  return id;
}

void ReadBlob(isc_db_handle& db, isc_tr_handle& tr, ISC_QUAD id, std::string& text) {
  ISC_STATUS_ARRAY status{};
  isc_blob_handle blob = 0;
  isc_open_blob2(status, &db, &tr, &blob, &id, 0, nullptr);
  Check(status, "open blob");
  // Cleared after the open succeeds: a failed open leaves the caller's text as it was, while a
  // later failure leaves the part read so far.
  text.clear();
  char buffer[65535];
  for (;;) {
    unsigned short got = 0;
    const ISC_STATUS r = isc_get_segment(status, &blob, &got, sizeof buffer, buffer);
    // isc_segment means the buffer held just part of a segment and the rest comes with the next
    // call, so both results append and go on.
    if (r == 0 || r == isc_segment) {
      text.append(buffer, got);
      continue;
    }
    if (r == isc_segstr_eof) break;
    ISC_STATUS_ARRAY ignored{};
    isc_close_blob(ignored, &blob);
    Check(status, "get segment");
  }
  isc_close_blob(status, &blob);
  Check(status, "close blob");
}

long InfoInteger(const char* reply, char item, long missing) {
  // A reply is the item byte, a two-byte length with the low byte first, then the value: item, 4,
  // 0, 3, 0, 0, 0 gives 3.
  if (reply[0] != item) return missing;
  return isc_vax_integer(reply + 3, static_cast<short>(isc_vax_integer(reply + 1, 2)));
}

long BlobSegments(isc_db_handle& db, isc_tr_handle& tr, ISC_QUAD id) {
  ISC_STATUS_ARRAY status{};
  isc_blob_handle blob = 0;
  isc_open_blob2(status, &db, &tr, &blob, &id, 0, nullptr);
  Check(status, "open blob");
  const char items[] = {isc_info_blob_num_segments};
  char reply[32] = {};
  isc_blob_info(status, &blob, sizeof items, items, sizeof reply, reply);
  if (status[0] == 1 && status[1] != 0) {
    ISC_STATUS_ARRAY ignored{};
    isc_close_blob(ignored, &blob);
    Check(status, "blob info");
  }
  const long segments = InfoInteger(reply, isc_info_blob_num_segments, -1);
  isc_close_blob(status, &blob);
  Check(status, "close blob");
  return segments;
}

// Must be built after prepare, since it takes the type and length from the described column, and
// must outlive the fetches, which write into its buffer. The low bit of sqltype is the nullable
// flag, hence the mask. The two extra bytes hold a VARCHAR's length prefix.
TextColumn::TextColumn(XSQLVAR& v, short* null)
    : v_(v),
      isBlob_((v.sqltype & ~1) == SQL_BLOB),
      buffer_(isBlob_ ? sizeof(ISC_QUAD) : static_cast<size_t>(v.sqllen) + 2) {
  // Setting the nullable bit makes the client report NULL through the indicator.
  v.sqltype = static_cast<short>(v.sqltype | 1);
  v.sqldata = buffer_.data();
  v.sqlind = null;
}

// The null indicator is not consulted here, so the caller tests it first. Values are copied out
// with memcpy because a char buffer promises no alignment for them.
void TextColumn::Read(isc_db_handle& db, isc_tr_handle& tr, std::string& text) const {
  if (isBlob_) {
    ISC_QUAD q;
    std::memcpy(&q, buffer_.data(), sizeof q);
    ReadBlob(db, tr, q, text);
  } else if ((v_.sqltype & ~1) == SQL_VARYING) {
    unsigned short n;
    std::memcpy(&n, buffer_.data(), sizeof n);
    text.assign(buffer_.data() + 2, n);
  } else {
    // A CHAR has no length prefix: its full declared width is taken, padding included.
    text.assign(buffer_.data(), static_cast<size_t>(v_.sqllen));
  }
}

// The parameter points into text or blobId, so both must stay alive and unchanged until the
// statement has executed.
void BindText(XSQLVAR& v, isc_db_handle& db, isc_tr_handle& tr, bool asBlob, std::string& text, ISC_QUAD& blobId) {
  if (asBlob) {
    blobId = WriteBlob(db, tr, text);
    v.sqltype = SQL_BLOB;
    v.sqlsubtype = isc_blob_text;
    v.sqllen = sizeof blobId;
    v.sqldata = reinterpret_cast<char*>(&blobId);
  } else {
    v.sqltype = SQL_TEXT;
    // The length field is a short, so text bound as bytes may have at most 32767 of them; longer
    // text needs asBlob.
    v.sqllen = static_cast<short>(text.size());
    v.sqldata = text.data();
  }
}

std::vector<Row> ReadAll(const std::string& database, const std::string& charset) {
  isc_db_handle db = Attach(database, TestPassword(), charset);
  isc_tr_handle tr = Start(db);
  ISC_STATUS_ARRAY status{};
  isc_stmt_handle st = 0;
  isc_dsql_allocate_statement(status, &db, &st);
  Check(status, "allocate");
  const char* sql = "select id, xmldsc from dbtable order by id";
  Sqlda out(2);
  isc_dsql_prepare(status, &tr, &st, 0, sql, SQL_DIALECT_V6, out.get());
  Check(status, "prepare");
  ISC_INT64 id = 0;
  short idNull = 0, textNull = 0;
  // Asks the client to convert the id to 64 bits, whatever integer type the column has.
  out->sqlvar[0].sqltype = SQL_INT64 | 1;
  out->sqlvar[0].sqlscale = 0;
  out->sqlvar[0].sqllen = sizeof id;
  out->sqlvar[0].sqldata = reinterpret_cast<char*>(&id);
  out->sqlvar[0].sqlind = &idNull;
  const TextColumn text(out->sqlvar[1], &textNull);
  isc_dsql_execute(status, &tr, &st, SQL_DIALECT_V6, nullptr);
  Check(status, "execute");
  std::vector<Row> rows;
  // Fetch returns 0 for a row and 100 at the end, which leaves no error in the vector, so the
  // Check after the loop throws just for real failures.
  while (isc_dsql_fetch(status, &st, SQL_DIALECT_V6, out.get()) == 0) {
    Row row{id, std::string(), textNull < 0};
    if (!row.null) text.Read(db, tr, row.text);
    rows.push_back(std::move(row));
  }
  Check(status, "fetch");
  isc_dsql_free_statement(status, &st, DSQL_drop);
  // Nothing was changed, so a rollback is enough; it comes before Detach because the client
  // refuses to detach with a transaction open.
  Rollback(tr);
  Detach(db);
  return rows;
}

}  // namespace ostconvert::testclient
