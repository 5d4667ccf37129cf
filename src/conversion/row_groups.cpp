#include "conversion/row_groups.h"

#include "conversion/errors.h"
#include "conversion/row_steps.h"
#include "platform/translation.h"

namespace ostconvert {

namespace {

// A text up to this many bytes comes with its row: the longest VARCHAR.
constexpr int kInlineTextBytes = 32765;
constexpr int kMostBytesPerCharacter = 4;  // UTF8

std::string Slot(const char* name, int k) {
  std::string slot(name);
  slot += std::to_string(k);
  return slot;
}

// "select id,rdb$record_version,<text> from dbtable where id in (:i0,...)". A
// BLOB that the server hands over unconverted brings a short text inline as its
// stored bytes, with the BLOB after it for a long one; a converted one comes as
// its BLOB alone, whose read checks what the conversion did. Any other text
// comes as its stored bytes, which no connection's character set can shorten
// or change on the way.
std::string GroupReadSql(int rows, TGroupText text) {
  const std::string n = std::to_string(kInlineTextBytes);
  std::string sql = "select id,rdb$record_version,";
  switch (text) {
    case TGroupText::InlineOrBlob:
      sql += "case when octet_length(xmldsc)<=" + n + " then cast(xmldsc as varchar(" + n +
             ") character set octets) end,xmldsc";
      break;
    case TGroupText::Blob:
      sql += "xmldsc";
      break;
    case TGroupText::StoredBytes:
      sql += "cast(xmldsc as varchar(" + n + ") character set octets)";
      break;
  }
  sql += " from dbtable where id in (";
  for (int k = 0; k < rows; ++k) {
    sql += k ? ",:" : ":";
    sql += Slot("i", k);
  }
  return sql + ");";
}

// One block for the group: for each slot with an id, the update in an autonomous
// transaction guarded by the version read, then one letter in r: W written, C
// changed since the read, G gone, H held by another transaction (the no-wait
// lock conflict, deadlock or update conflict), F failed otherwise, which ends
// the block (the slots after it stay untried). One WHEN with the codes, since
// a second WHEN ran as well after the first had handled the exception. In the
// body a blank parts each ":" from its variable's name, so that the client does
// not take the variable for a parameter of its own.
std::string GroupWriteSql(int rows, TGroupText how) {
  const std::string text =
      how != TGroupText::StoredBytes ? "type of column dbtable.xmldsc" : "varchar(32765) character set octets";
  std::string sql = "execute block (";
  for (int k = 0; k < rows; ++k) {
    const std::string i = Slot("i", k), v = Slot("v", k), t = Slot("t", k);
    if (k) sql += ",";
    sql += "ost_" + i + " type of column dbtable.id=:" + i + ",ost_" + v + " bigint=:" + v + ",ost_" + t + " " + text +
           "=:" + t;
  }
  const std::string held = std::to_string(isc_lock_conflict) + "," + std::to_string(isc_deadlock) + "," +
                           std::to_string(isc_update_conflict);
  sql += ") returns (r varchar(" + std::to_string(rows) +
         ") character set octets) as declare n integer; declare f integer=0; begin r='';";
  for (int k = 0; k < rows; ++k) {
    const std::string name = Slot("ost_i", k), i = ": " + name, v = Slot(": ost_v", k), t = Slot(": ost_t", k);
    sql += " if (f=0 and " + name +
           " is not null) then begin n=0; in autonomous transaction do begin update dbtable set xmldsc=" + t +
           " where id=" + i + " and rdb$record_version=" + v +
           "; n=row_count; end r=r||case when n>0 then 'W' when exists(select 1 from dbtable where id=" + i +
           ") then 'C' else 'G' end; when any do begin if (gdscode in (" + held +
           ")) then r=r||'H'; else begin r=r||'F'; f=1; end end end";
  }
  return sql + " suspend; end";
}

// What the group's read found of one id.
struct TFound {
  std::string Id;
  std::string Version;
  bool TextNull = false;
  std::string Text;
  std::string LeftBecause;  // its text cannot be read exactly
};

}  // namespace

TRowGroups::TRowGroups(TConversionComponents& c, int rowsPerGroup) : c_(c), rows_(rowsPerGroup) {}

bool GroupsNeeded(TConversionComponents& c, bool dbtableIsView) {
  if (dbtableIsView) return true;
  TpFIBQuery& probe = c.pFIBQuery1;
  probe.SQL.Assign(RowReadSql(0, false));
  probe.Prepare();
  // VARCHAR(32765) in WIN1251 is 8,191 characters of UTF8, the most that 32,765
  // bytes hold: a described length at that limit may be short.
  const bool shorter = !probe.FieldIsBlob(0) && probe.FieldIsConverted(0) &&
                       probe.FieldByteLength(0) > kInlineTextBytes - kMostBytesPerCharacter;
  probe.SQL.Clear();
  return shorter;
}

bool TRowGroups::Prepare() {
  // The block's record versions are BIGINT, which dialect 1 does not know.
  if (c_.pFIBDatabase1.CurrentDialect() < 3) return false;
  TpFIBQuery& read = c_.pFIBQuery4;
  // A prepare needs a transaction; nothing is written in this one.
  c_.pFIBTransaction2.SetActive(true);
  // The text column's type decides how its texts travel.
  read.SQL.Assign(RowReadSql(0, false));
  read.Prepare();
  text_ = !read.FieldIsBlob(0)       ? TGroupText::StoredBytes
          : read.FieldIsConverted(0) ? TGroupText::Blob
                                     : TGroupText::InlineOrBlob;
  read.SQL.Assign(GroupReadSql(rows_, text_));
  try {
    read.Prepare();
  } catch (const EFIBInterBaseError& e) {
    if (IsConnectionLost(e)) throw;
    throw EFIBClientError(std::string(e.what()) +
                          _("dbtable cannot give the record versions of its rows, so no row can be written back "
                            "safely while other connections work on it; nothing was written.") +
                          "\r\n");
  }
  // A text the server converts goes back through the one-by-one road, whose
  // parameter is in the connection's character set; the block's would be in
  // the column's own.
  const bool carried = read.FieldIsInteger(0) && text_ != TGroupText::Blob;
  while (carried) {
    c_.pFIBQuery5.SQL.Assign(GroupWriteSql(rows_, text_));
    try {
      c_.pFIBQuery5.Prepare();
      break;
    } catch (const EFIBInterBaseError& e) {
      if (!e.HasErrorCode(isc_too_many_contexts) || rows_ == 1) throw;
      rows_ /= 2;
    }
  }
  if (carried && read.SQL.Text() != GroupReadSql(rows_, text_) + "\r\n") {
    read.SQL.Assign(GroupReadSql(rows_, text_));
    read.Prepare();
  }
  c_.pFIBTransaction2.Rollback();
  return carried;
}

std::vector<TGroupOutcome> TRowGroups::Convert(const std::vector<TSelectedRow>& rows, const TConversionPass& pass) {
  TpFIBTransaction& transaction = c_.pFIBTransaction2;
  TpFIBQuery& read = c_.pFIBQuery4;
  transaction.SetActive(true);

  // 1. The rows as they are now.
  for (int k = 0; k < rows_; ++k) {
    if (k < static_cast<int>(rows.size()))
      read.SetParamAsString(Slot("i", k), std::string(rows[static_cast<size_t>(k)].Id));
    else
      read.SetParamIsNull(Slot("i", k));
  }
  std::vector<TFound> found;
  read.ExecQuery();
  while (!read.Eof()) {
    TFound f;
    f.Id = read.FieldAsString(0);
    f.Version = read.FieldAsString(1);
    try {
      if (!read.FieldIsNull(2)) {
        f.Text = read.FieldAsString(2);  // a converted BLOB's text read here
      } else if (text_ == TGroupText::InlineOrBlob && !read.FieldIsNull(3)) {
        f.Text = read.FieldAsString(3);  // a long text
      } else {
        f.TextNull = true;
      }
    } catch (const ERowNotWritable& e) {
      f.LeftBecause = Reason(e.what());
    } catch (const EFIBInterBaseError& e) {
      if (IsConnectionLost(e)) throw;
      f.LeftBecause = Subst(_("its text cannot be read: {1}"), {Reason(e.what())});
    }
    found.push_back(std::move(f));
    read.Next();
  }
  read.Close();

  // 2. Each row rewritten here; the block gets the changed ones.
  std::vector<TGroupOutcome> outcomes(rows.size());
  std::vector<size_t> slotRow;  // the row of each slot the block writes
  TpFIBQuery& write = c_.pFIBQuery5;
  for (size_t r = 0; r < rows.size(); ++r) {
    const TFound* one = nullptr;
    int count = 0;
    for (const TFound& f : found)
      if (f.Id == rows[r].Id) {
        one = &f;
        ++count;
      }
    TGroupOutcome& outcome = outcomes[r];
    if (count == 0) {
      outcome.Row.Kind = TRowOutcome::Gone;
      continue;
    }
    if (count > 1) {
      outcome.Row = TRowOutcome::SharedBy(count);
      continue;
    }
    if (!one->LeftBecause.empty()) {
      outcome.Row = TRowOutcome::LeftBecause(one->LeftBecause);
      continue;
    }
    if (one->TextNull) continue;  // holds no tag; written back it would become empty
    std::string text = RewriteTags(one->Text, pass);
    if (text == one->Text) continue;  // nothing to change
    const int k = static_cast<int>(slotRow.size());
    write.SetParamAsString(Slot("i", k), one->Id);
    write.SetParamAsString(Slot("v", k), one->Version);
    write.SetParamAsString(Slot("t", k), std::move(text));
    slotRow.push_back(r);
  }

  // 3. One call writes them, each row committed on its own.
  if (!slotRow.empty()) {
    for (int k = static_cast<int>(slotRow.size()); k < rows_; ++k) {
      write.SetParamIsNull(Slot("i", k));
      write.SetParamIsNull(Slot("v", k));
      write.SetParamIsNull(Slot("t", k));
    }
    write.ExecQueryForOneRow();
    const std::string letters = write.FieldAsString(0);
    for (size_t k = 0; k < slotRow.size(); ++k) {
      TGroupOutcome& outcome = outcomes[slotRow[k]];
      switch (k < letters.size() ? letters[k] : '-') {
        case 'W':
          break;
        case 'G':
          outcome.Row.Kind = TRowOutcome::Gone;
          break;
        case 'C':
          outcome.Kind = TGroupOutcome::Changed;
          break;
        case 'H':
          outcome.Kind = TGroupOutcome::Held;
          break;
        case 'F':
          outcome.Kind = TGroupOutcome::Failed;
          break;
        default:
          outcome.Kind = TGroupOutcome::NotTried;
          break;
      }
    }
    // The long texts' BLOBs of ours go with the transaction's end.
  }
  transaction.Commit();
  return outcomes;
}

}  // namespace ostconvert
