#include "conversion/row_steps.h"

#include "conversion/passes.h"
#include "platform/translation.h"

namespace ostconvert {

namespace {

// A text up to this many bytes comes with its row: the longest VARCHAR.
constexpr int kInlineTextBytes = 32765;

}  // namespace

TSelectedRows ReadSelection(TpFIBQuery& select, const std::function<void()>& betweenRows) {
  TSelectedRows rows;
  if (select.Eof()) {
    select.Close();
    return rows;
  }
  const int idColumn = select.FieldIndex("ID");
  while (!select.Eof()) {
    TSelectedRow row;
    std::string id;
    row.IdNull = select.FieldIsNull(idColumn);
    try {
      if (!row.IdNull) id = select.FieldAsString(idColumn);
      if (row.IdNull) {
        row.LeftBecause = _("it cannot be found again");
      } else if (select.FieldIsFloatingPoint(idColumn)) {
        row.IdIsDouble = true;
        row.IdDouble = select.FieldAsDouble(idColumn);
      } else if (!select.FieldHasExactText(idColumn)) {
        row.LeftBecause = _("the id has no text that finds exactly this row again");
      }
      row.Id = id;
      rows.Add(row);
    } catch (const ERowNotWritable& e) {
      // The id cannot be read exactly.
      const std::string reason = Reason(e.what());
      row.Id = id.empty() ? std::string_view("?") : std::string_view(id);
      row.LeftBecause = reason;
      rows.Add(row);
    }
    betweenRows();
    try {
      select.Next();
    } catch (const EFIBInterBaseError& e) {
      if (IsConnectionLost(e)) throw;
      throw ESelectionNotRead(e);
    }
  }
  select.Close();
  return rows;
}

void SetIdParam(TpFIBQuery& query, const TSelectedRow& row) {
  if (row.IdIsDouble)
    query.SetParamAsDouble("id", row.IdDouble);
  else
    query.SetParamAsString("id", std::string(row.Id));
}

bool IsConnectionLost(const EFIBInterBaseError& e) {
  for (long code : {isc_att_shutdown, isc_shutdown, isc_network_error, isc_lost_db_connection, isc_conn_lost,
                    isc_net_read_err, isc_net_write_err})
    if (e.HasErrorCode(code)) return true;
  return false;
}

bool IsLockConflict(const EFIBInterBaseError& e) {
  for (long code : {isc_lock_conflict, isc_deadlock, isc_update_conflict})
    if (e.HasErrorCode(code)) return true;
  return false;
}

void TRowFinder::Prepare() {
  TpFIBQuery& read = c_.pFIBQuery3;
  sql_ = RowReadSql(0, guard_);
  read.SQL.Assign(sql_);
  read.Prepare();
  // A short BLOB text comes with the row as its stored bytes, which are what
  // the BLOB's read gives when the server does not convert the text; a text it
  // converts is read from the BLOB, which also checks what the conversion did.
  textColumn_ = 0;
  if (read.FieldIsBlob(0) && !read.FieldIsConverted(0)) {
    sql_ = RowReadSql(kInlineTextBytes, guard_);
    textColumn_ = 1;
    read.SQL.Assign(sql_);
  } else if (storedBytes_ && !read.FieldIsBlob(0)) {
    sql_ = RowReadSql(kInlineTextBytes, guard_, true);
    read.SQL.Assign(sql_);
  }
}

TRowFinder::TCurrent TRowFinder::Find(const TSelectedRow& row) {
  if (sql_.empty()) Prepare();
  TpFIBQuery& read = c_.pFIBQuery3;
  TCurrent current;
  SetIdParam(read, row);
  try {
    if (!read.ExecQueryForOneRow()) {
      current.Outcome.Kind = TRowOutcome::Gone;
      return current;
    }
  } catch (const EFIBInterBaseError& e) {
    if (IsLockConflict(e)) {
      current.Outcome.Kind = TRowOutcome::Held;
      return current;
    }
    if (!e.HasErrorCode(isc_sing_select_err)) throw;
    current.Outcome = TRowOutcome::SharedBy(std::stol(CountRows(row)));
    return current;
  }
  if (guard_ == TRowGuard::RecordVersion) current.Version = read.FieldAsString(textColumn_ + 1);
  try {
    if (textColumn_ == 1 && !read.FieldIsNull(0)) {
      current.Text = read.FieldAsString(0);
    } else {
      current.TextNull = read.FieldIsNull(textColumn_);
      current.Text = read.FieldAsString(textColumn_);  // a long text: its BLOB read now
    }
  } catch (const ERowNotWritable& e) {
    current.Outcome = TRowOutcome::LeftBecause(Reason(e.what()));
  } catch (const EFIBInterBaseError& e) {
    // A lost connection is no fault of this row: every row after it would be
    // "left" for the same reason, so the run fails as any failure does.
    if (IsConnectionLost(e)) throw;
    current.Outcome = TRowOutcome::LeftBecause(Subst(_("its text cannot be read: {1}"), {Reason(e.what())}));
  } catch (const EFIBError& e) {
    current.Outcome = TRowOutcome::LeftBecause(Subst(_("its text cannot be read: {1}"), {Reason(e.what())}));
  }
  return current;
}

// Only for a row found shared, so the statement's own text is put back after.
std::string TRowFinder::CountRows(const TSelectedRow& row) {
  TpFIBQuery& read = c_.pFIBQuery3;
  read.SQL.Assign(RowCountSql);
  SetIdParam(read, row);
  read.ExecQueryForOneRow();
  std::string count = read.FieldAsString(0);
  read.SQL.Assign(sql_);
  return count;
}

namespace {

// A count(*) asked with pFIBQuery1 in pFIBTransaction1: whether it is not 0.
bool CountIsNotZero(TConversionComponents& c, const char* sql) {
  TpFIBQuery& query = c.pFIBQuery1;
  query.SQL.Assign(sql);
  const bool some = query.ExecQueryForOneRow() && query.FieldAsString(0) != "0";
  query.SQL.Clear();
  return some;
}

}  // namespace

bool IdIsUnique(TConversionComponents& c) { return CountIsNotZero(c, IdIsUniqueSql); }

bool DbtableIsView(TConversionComponents& c) { return CountIsNotZero(c, DbtableIsViewSql); }

}  // namespace ostconvert
