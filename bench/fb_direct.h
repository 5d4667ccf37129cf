// A few helpers straight on the Firebird client API (linked, not loaded): making
// the benchmark's databases, the floor loop, and reading rows back. Every failure
// throws FbError with the client's interpreted text.
#pragma once

#include <ibase.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fbdirect {

struct FbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// fb_interpret writes one message, moves p on to the next and returns 0 when none is left. Walking
// a separate pointer leaves the caller's status pointer alone.
inline std::string Interpret(const ISC_STATUS* status) {
  std::string text;
  const ISC_STATUS* p = status;
  char line[1024];
  while (fb_interpret(line, sizeof line, &p) > 0) {
    if (!text.empty()) text += "; ";
    text += line;
  }
  return text;
}

// An error has 1 in the first element and a non-zero code in the second; a warning alone leaves
// the code at zero and passes. Call it straight after each API call, since the next one overwrites
// the status.
inline void Check(const ISC_STATUS* status, const std::string& what) {
  if (status[0] == 1 && status[1] != 0) throw FbError(what + ": " + Interpret(status));
}

// The connection block the tool sends: user, password, WIN1251, empty role.
inline std::string ConnectionBlock(const std::string& user, const std::string& password,
                                   const std::string& charset = "WIN1251") {
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  // An item is a code, a one-byte length and the bytes without a terminator: SYSDBA is stored as
  // the code, 6 and six letters. A value can therefore have at most 255 bytes.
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

// write, nowait, rec_version, read_committed: the block of both of the tool's transactions.
inline const char kTransactionBlock[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_nowait, isc_tpb_rec_version,
                                         isc_tpb_read_committed};

inline isc_db_handle Attach(const std::string& path, const std::string& password = "masterkey",
                            const std::string& charset = "WIN1251") {
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  const std::string dpb = ConnectionBlock("SYSDBA", password, charset);
  // Both lengths are passed explicitly. The parameter block needs it, as the empty role puts a
  // zero byte into it.
  isc_attach_database(status, static_cast<short>(path.size()), path.c_str(), &db, static_cast<short>(dpb.size()),
                      dpb.data());
  Check(status, "attach " + path);
  return db;
}

// The handle is taken by reference because the client clears it on success. Transactions on the
// attachment must have ended before this call.
inline void Detach(isc_db_handle& db) {
  ISC_STATUS_ARRAY status{};
  isc_detach_database(status, &db);
  Check(status, "detach");
}

inline isc_tr_handle Start(isc_db_handle& db) {
  ISC_STATUS_ARRAY status{};
  isc_tr_handle tr = 0;
  // sizeof is the exact block length because the array has no terminator. With nowait a lock
  // conflict fails at once instead of hanging the caller.
  isc_start_transaction(status, &tr, 1, &db, static_cast<unsigned short>(sizeof kTransactionBlock),
                        kTransactionBlock);
  Check(status, "start transaction");
  return tr;
}

// Success clears the handle, so further work needs a new one from Start.
inline void Commit(isc_tr_handle& tr) {
  ISC_STATUS_ARRAY status{};
  isc_commit_transaction(status, &tr);
  Check(status, "commit");
}

inline void Rollback(isc_tr_handle& tr) {
  ISC_STATUS_ARRAY status{};
  isc_rollback_transaction(status, &tr);
  Check(status, "rollback");
}

inline void Execute(isc_db_handle& db, isc_tr_handle& tr, const std::string& sql) {
  ISC_STATUS_ARRAY status{};
  // Length 0 tells the client that the SQL ends at its null byte. No descriptor is passed, so the
  // statement can have no parameters. Its first 60 characters label an error.
  isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
  Check(status, sql.substr(0, 60));
}

// Creates a database file (WIN1251 by default) and leaves it detached.
inline void CreateDatabase(const std::string& path, const std::string& charset = "WIN1251") {
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  const std::string sql = "create database '" + path +
                          "' user 'SYSDBA' password 'masterkey' page_size 8192 default character set " + charset;
  // Both handles are still zero: the statement creates the database and returns an attachment in
  // db, which is why a Detach follows.
  isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
  Check(status, "create database " + path);
  Detach(db);
}

// Owns one XSQLDA, a structure with a variable number of column entries at its end. Copying is
// deleted because two owners would free the same block.
class Sqlda {
 public:
  // calloc leaves the data and indicator pointers null until a caller binds them. A count below 1
  // still gets one entry.
  explicit Sqlda(short n) : p_(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n < 1 ? 1 : n)))) {
    p_->version = SQLDA_VERSION1;
    // sqln is the capacity; sqld, the number of entries in use, is left to a prepare or to the
    // caller.
    p_->sqln = n < 1 ? 1 : n;
  }
  ~Sqlda() { std::free(p_); }
  Sqlda(const Sqlda&) = delete;
  Sqlda& operator=(const Sqlda&) = delete;
  XSQLDA* operator->() { return p_; }
  XSQLDA* get() { return p_; }

 private:
  XSQLDA* p_;
};

// Has to fit an unsigned short, the type in which isc_put_segment takes its length.
constexpr size_t kSegment = 32767;

inline ISC_QUAD WriteBlob(isc_db_handle& db, isc_tr_handle& tr, const std::string& text) {
  ISC_STATUS_ARRAY status{};
  isc_blob_handle blob = 0;
  ISC_QUAD id{};
  isc_create_blob2(status, &db, &tr, &blob, &id, 0, nullptr);
  Check(status, "create blob");
  // 70,000 bytes go out as 32,767, 32,767 and 4,466. An empty text writes no segment and gives an
  // empty BLOB.
  for (size_t pos = 0; pos < text.size(); pos += kSegment) {
    const auto n = static_cast<unsigned short>(std::min(kSegment, text.size() - pos));
    isc_put_segment(status, &blob, n, text.data() + pos);
    Check(status, "put segment");
  }
  isc_close_blob(status, &blob);
  Check(status, "close blob");
  return id;
}

inline void ReadBlob(isc_db_handle& db, isc_tr_handle& tr, ISC_QUAD id, std::string& text) {
  ISC_STATUS_ARRAY status{};
  isc_blob_handle blob = 0;
  isc_open_blob2(status, &db, &tr, &blob, &id, 0, nullptr);
  Check(status, "open blob");
  text.clear();
  // As large as the unsigned short length can express.
  char buffer[65535];
  for (;;) {
    unsigned short got = 0;
    const ISC_STATUS r = isc_get_segment(status, &blob, &got, sizeof buffer, buffer);
    // isc_segment means that the segment was longer than the buffer and more of it follows. Both
    // results deliver got bytes, so appending them works for any segment size.
    if (r == 0 || r == isc_segment) {
      text.append(buffer, got);
      continue;
    }
    if (r == isc_segstr_eof) break;
    // Any other result is an error, and the throw here is what ends the loop.
    Check(status, "get segment");
  }
  isc_close_blob(status, &blob);
  Check(status, "close blob");
}

// A selection's text column bound to a buffer of its own (nullable): Read takes a
// fetched value whole, from its BLOB, VARCHAR or CHAR.
class TextColumn {
 public:
  // Needs an entry already described by a prepare, since type and length size the buffer. The
  // extra two bytes hold a VARCHAR's length: varchar(8000) takes 8,002.
  TextColumn(XSQLVAR& v, short* null)
      : v_(v),
        isBlob_((v.sqltype & ~1) == SQL_BLOB),
        buffer_(isBlob_ ? sizeof(ISC_QUAD) : static_cast<size_t>(v.sqllen) + 2) {
    // The low bit marks the column nullable, which makes the client report NULL through sqlind.
    v.sqltype = static_cast<short>(v.sqltype | 1);
    v.sqldata = buffer_.data();
    v.sqlind = null;
  }
  // The descriptor points into this object's buffer, so a copy would leave it bound to the
  // original's.
  TextColumn(const TextColumn&) = delete;
  TextColumn& operator=(const TextColumn&) = delete;

  bool IsBlob() const { return isBlob_; }

  // Reads what the last fetch left in the buffer and does not look at the NULL indicator; the
  // caller checks that first.
  void Read(isc_db_handle& db, isc_tr_handle& tr, std::string& text) const {
    if (isBlob_) {
      ISC_QUAD q;
      std::memcpy(&q, buffer_.data(), sizeof q);
      ReadBlob(db, tr, q, text);
    } else if ((v_.sqltype & ~1) == SQL_VARYING) {
      // A VARCHAR arrives as a two-byte length and then the text. memcpy is used because a char
      // buffer promises no alignment.
      unsigned short n;
      std::memcpy(&n, buffer_.data(), sizeof n);
      text.assign(buffer_.data() + 2, n);
    } else {
      // CHAR has no length of its own, so the full declared width is taken, padding included.
      text.assign(buffer_.data(), static_cast<size_t>(v_.sqllen));
    }
  }

 private:
  // A reference, so the descriptor must outlive this object. isBlob_ must stay declared before
  // buffer_, whose size is computed from it.
  const XSQLVAR& v_;
  bool isBlob_;
  std::vector<char> buffer_;
};

// Points a parameter at the text: as a new BLOB written from it (blobId keeps the
// id the parameter points at), or as the bytes themselves.
inline void BindText(XSQLVAR& v, isc_db_handle& db, isc_tr_handle& tr, bool asBlob, std::string& text,
                     ISC_QUAD& blobId) {
  // Either way the parameter only points at blobId or text, so both must stay alive and unchanged
  // until the statement has run.
  if (asBlob) {
    blobId = WriteBlob(db, tr, text);
    v.sqltype = SQL_BLOB;
    v.sqlsubtype = isc_blob_text;
    v.sqllen = sizeof blobId;
    v.sqldata = reinterpret_cast<char*>(&blobId);
  } else {
    v.sqltype = SQL_TEXT;
    // sqllen is a short, so text bound directly may have at most 32,767 bytes.
    v.sqllen = static_cast<short>(text.size());
    v.sqldata = text.data();
  }
}

// Every row's id and text, in id order (text NULL reads as "<NULL>" so that it differs).
struct Row {
  long long id;
  std::string text;
  // When set, text is left empty; this flag is what tells NULL from an empty value.
  bool null;
};

// Holds the whole table in memory, with each BLOB read in full.
inline std::vector<Row> ReadAll(const std::string& path, const std::string& charset = "WIN1251") {
  isc_db_handle db = Attach(path, "masterkey", charset);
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
  // Overrides the described type so that the engine converts an integer id to 64 bits, matching
  // the variable bound here.
  out->sqlvar[0].sqltype = SQL_INT64 | 1;
  out->sqlvar[0].sqlscale = 0;
  out->sqlvar[0].sqllen = sizeof id;
  out->sqlvar[0].sqldata = reinterpret_cast<char*>(&id);
  out->sqlvar[0].sqlind = &idNull;
  const TextColumn text(out->sqlvar[1], &textNull);
  isc_dsql_execute(status, &tr, &st, SQL_DIALECT_V6, nullptr);
  Check(status, "execute");
  std::vector<Row> rows;
  // Fetch returns 0 for a row and non-zero both at the end and on failure; the Check after the
  // loop throws only for a failure.
  while (isc_dsql_fetch(status, &st, SQL_DIALECT_V6, out.get()) == 0) {
    Row row{id, std::string(), textNull < 0};
    if (!row.null) text.Read(db, tr, row.text);
    rows.push_back(std::move(row));
  }
  Check(status, "fetch");
  isc_dsql_free_statement(status, &st, DSQL_drop);
  // Nothing was changed, so there is nothing to commit; the transaction still has to end before
  // the detach.
  Rollback(tr);
  Detach(db);
  return rows;
}

}  // namespace fbdirect
