// Direct calls on the Firebird client API (linked, not loaded), shared by the
// test fixture, the fault suite and the benchmark: attach, transactions, SQL,
// database files, BLOBs and a table's rows read back.
//
// Only tests and the benchmark link libfbclient; the product loads it at run
// time. Handles are the client's own; the caller ends what it opens. Every
// failure throws ClientError carrying what was attempted and the client's
// interpreted text of the status vector.
#pragma once

#include <ibase.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ostconvert::testclient {

struct ClientError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The client's text of every message in the vector, joined by "; ".
std::string StatusText(const ISC_STATUS* status);

// Throws ClientError(what + ": " + StatusText) when the vector holds an error.
void Check(const ISC_STATUS* status, const std::string& what);

// SYSDBA's password for the tests' engines: OSTCONVERT_SERVER_PASSWORD, or
// "masterkey" (the embedded engine ignores it).
std::string TestPassword();

// The connection block the tool sends: user, password, character set, empty role.
std::string ConnectionBlock(const std::string& user, const std::string& password,
                            const std::string& charset = "WIN1251");

// Attaches as SYSDBA.
isc_db_handle Attach(const std::string& database, const std::string& password = TestPassword(),
                     const std::string& charset = "WIN1251");
void Detach(isc_db_handle& db);

// A read-committed, record-version write transaction; without wait it is the
// block of both of the tool's transactions.
isc_tr_handle Start(isc_db_handle& db, bool wait = false);
void Commit(isc_tr_handle& tr);
void Rollback(isc_tr_handle& tr);

// Runs one statement without parameters or results.
void Execute(isc_db_handle& db, isc_tr_handle& tr, const std::string& sql, unsigned short dialect = SQL_DIALECT_V6);

// Creates a database file and leaves it detached.
void CreateDatabase(const std::string& path, const std::string& charset = "WIN1251", int pageSize = 8192,
                    unsigned short dialect = SQL_DIALECT_V6);

// An XSQLDA with room for n columns (at least one), kept aligned; movable.
class Sqlda {
 public:
  explicit Sqlda(short n);
  XSQLDA* get() { return storage_.data(); }
  XSQLDA* operator->() { return get(); }

 private:
  std::vector<XSQLDA> storage_;
};

constexpr unsigned short kMaxSegment = 32767;

enum class BlobKind { Segmented, Stream };

// A new BLOB holding the text, written in pieces of at most `segment` bytes
// (1..32767; a small size makes a segmented BLOB of many segments). A stream BLOB
// keeps no segment boundaries: its reader gets whole buffers. A failed write cancels it.
ISC_QUAD WriteBlob(isc_db_handle& db, isc_tr_handle& tr, const std::string& text, unsigned short segment = kMaxSegment,
                   BlobKind kind = BlobKind::Segmented);

// The BLOB's text, all segments joined. The handle is closed on failure too.
void ReadBlob(isc_db_handle& db, isc_tr_handle& tr, ISC_QUAD id, std::string& text);

// The number of segments the BLOB is stored in.
long BlobSegments(isc_db_handle& db, isc_tr_handle& tr, ISC_QUAD id);

// The integer of `item` in an information reply (isc_info_*), or `missing` when
// the reply does not begin with that item.
long InfoInteger(const char* reply, char item, long missing);

// A selection's text column bound to a buffer of its own (nullable): Read takes a
// fetched value whole, from its BLOB, VARCHAR or CHAR.
class TextColumn {
 public:
  TextColumn(XSQLVAR& v, short* null);
  TextColumn(const TextColumn&) = delete;
  TextColumn& operator=(const TextColumn&) = delete;

  bool IsBlob() const { return isBlob_; }
  void Read(isc_db_handle& db, isc_tr_handle& tr, std::string& text) const;

 private:
  const XSQLVAR& v_;
  bool isBlob_;
  std::vector<char> buffer_;
};

// Points a parameter at the text: as a new BLOB written from it (blobId keeps the
// id the parameter points at), or as the bytes themselves.
void BindText(XSQLVAR& v, isc_db_handle& db, isc_tr_handle& tr, bool asBlob, std::string& text, ISC_QUAD& blobId);

// One row of dbtable; a NULL text is empty with null set.
struct Row {
  long long id;
  std::string text;
  bool null;
};

// Every row of dbtable (id, xmldsc) in id order, read through a connection in
// this character set.
std::vector<Row> ReadAll(const std::string& database, const std::string& charset = "WIN1251");

}  // namespace ostconvert::testclient
