/*
 * Works out whether a result column's text is converted between storage and delivery, and whether
 * that may lose bytes. The delivered set is read from the column's descriptor alone, while the
 * stored set takes a catalog query. ColumnConversion therefore receives that query as a callback
 * and runs it only when the delivered set leaves the question open. The query runs on a statement
 * of its own, dropped on every way out.
 */
#include "database/column_charset.h"

#include <algorithm>
#include <cstring>

#include "database/sqlda.h"
#include "database/status_vector.h"

namespace ostconvert {

namespace {

// The cast to octets brings the set's name over unconverted, whatever the connection's character
// set, and trim removes the padding. The two parameters and two result columns are what
// StoredCharacterSet checks for and binds by position.
constexpr const char* kStoredCharsetSql =
    "select f.rdb$character_set_id, cast(trim(c.rdb$character_set_name) as varchar(63) character set octets) "
    "from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
    "join rdb$character_sets c on c.rdb$character_set_id = f.rdb$character_set_id "
    "where r.rdb$relation_name = ? and r.rdb$field_name = ?";

}  // namespace

short DeliveredCharacterSet(const XSQLVAR& v) {
  // The lowest bit of sqltype only says that the column may be NULL, so it is masked off before
  // the comparison.
  switch (v.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING:
      // A subtype of 564 (0x0234) gives set 52 (0x34).
      return static_cast<short>(v.sqlsubtype & 0xFF);
    case SQL_BLOB:
      return v.sqlsubtype == isc_blob_text ? static_cast<short>(v.sqlscale & 0xFF) : -1;
    default:
      return -1;
  }
}

// An unknown stored set counts as converted, but with no lossy name. Delivered in 4, a column
// stored in 4 gives no conversion, one stored in 3 gives Converted alone, and one stored in 52
// gives Converted with that set's name in LossyCharset.
TColumnConversion ColumnConversion(short delivered,
                                   const std::function<std::optional<TStoredCharset>()>& storedCharset) {
  TColumnConversion result;
  if (delivered < 0 || delivered == kCharsetNone || delivered == kCharsetOctets) return result;
  const std::optional<TStoredCharset> stored = storedCharset();
  if (stored && stored->Id == delivered) return result;
  if (stored && (stored->Id == kCharsetNone || stored->Id == kCharsetOctets)) return result;
  result.Converted = true;
  if (stored && stored->Id != kCharsetUnicodeFss && stored->Id != kCharsetUtf8) result.LossyCharset = stored->Name;
  return result;
}

std::optional<TStoredCharset> StoredCharacterSet(const TFbClient& client, isc_db_handle* database,
                                                 isc_tr_handle* transaction, unsigned short dialect,
                                                 const XSQLVAR& column, const std::string& namePath) {
  if (column.relname_length <= 0 || column.sqlname_length <= 0) return std::nullopt;
  TStatusVector status;
  isc_stmt_handle lookup = 0;
  client.isc_dsql_alloc_statement2(status.Data(), database, &lookup);
  status.RaiseIfFailed(client, namePath);
  // Declared only once the allocation has succeeded, so each later return or throw drops the
  // statement. The drop has a status vector of its own, which leaves the reported failure intact.
  struct TDrop {
    const TFbClient& client;
    isc_stmt_handle& handle;
    ~TDrop() {
      TStatusVector ignored;
      client.isc_dsql_free_statement(ignored.Data(), &handle, DSQL_drop);
    }
  } drop{client, lookup};

  TSqlda out(2), in(2);
  client.isc_dsql_prepare(status.Data(), transaction, &lookup, 0, kStoredCharsetSql, dialect, out.Get());
  status.RaiseIfFailed(client, namePath);
  client.isc_dsql_describe_bind(status.Data(), &lookup, SQLDA_VERSION1, in.Get());
  status.RaiseIfFailed(client, namePath);
  if (in.Get()->sqld != 2 || out.Get()->sqld != 2) return std::nullopt;

  // The names travel back in the character set in which the describe gave them.
  const std::pair<const char*, short> names[] = {{column.relname, column.relname_length},
                                                 {column.sqlname, column.sqlname_length}};
  for (int k = 0; k < 2; ++k) {
    XSQLVAR& p = in.Get()->sqlvar[k];
    // The even type code means not nullable, so no indicator is needed. The names go by length,
    // without a terminator, and the column's buffers must stay in place until the execute.
    p.sqltype = SQL_TEXT;
    p.sqlscale = 0;
    p.sqllen = names[k].second;
    p.sqldata = const_cast<char*>(names[k].first);
    p.sqlind = nullptr;
  }
  short id = 0, idNull = 0, nameNull = 0;
  // Two bytes of length, then up to 63 of text, as SQL_VARYING lays them out.
  char name[2 + 63] = {};
  XSQLVAR* o = out.Get()->sqlvar;
  // The added 1 marks the output as nullable, so that a NULL is reported through sqlind.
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

  client.isc_dsql_execute(status.Data(), transaction, &lookup, SQLDA_VERSION1, in.Get());
  status.RaiseIfFailed(client, namePath);
  const ISC_STATUS result = client.isc_dsql_fetch(status.Data(), &lookup, SQLDA_VERSION1, out.Get());
  // Fetch returns 100 when there is no row, which is an answer and not a failure, so it is tested
  // before the status is.
  if (result == 100) return std::nullopt;
  status.RaiseIfFailed(client, namePath);
  if (idNull < 0) return std::nullopt;
  unsigned short length;
  std::memcpy(&length, name, sizeof length);
  // A set without a name goes by its number, so id 52 becomes "52". The length is capped at the 63
  // bytes the buffer holds.
  return TStoredCharset{id, nameNull < 0 ? std::to_string(id) : std::string(name + 2, std::min<size_t>(length, 63))};
}

}  // namespace ostconvert
