#include "conversion/write_back.h"

#include <algorithm>

#include "conversion/errors.h"
#include "platform/translation.h"

namespace ostconvert {

namespace {

// A text up to this many bytes comes with its row: the longest VARCHAR.
constexpr int kInlineTextBytes = 32765;
constexpr int kMostBytesPerCharacter = 4;  // UTF8
// Rows in a group, as measured through a relay that delays each direction
// 0.25 ms (a LAN) and 5 ms (a WAN): see the README's benchmark.
constexpr int kRowsPerGroup = 50;
// A row found changed by another connection this many times in a row is left:
// the run must end even if the product keeps editing it.
constexpr int kMostReads = 5;

bool StopRequested(const TWindowOperations& window) { return window.StopRequested && window.StopRequested(); }

TRowOutcome ChangedEachTime() {
  return TRowOutcome::LeftBecause(_("another connection changed it each time it was read; a new run converts it"));
}

}  // namespace

// The group road's types; its steps are in 3.

// How a group's texts travel (see GroupReadSql).
enum class TGroupText { InlineOrBlob, Blob, StoredBytes };

// What became of one row of a group.
struct TGroupOutcome {
  enum TKind {
    Done,      // Row says what: written (or nothing to write), gone, or left
    Changed,   // another connection committed a change since the read: read it again
    Held,      // another connection holds it with a change not yet committed
    Failed,    // its update failed otherwise (a trigger, a constraint): try it alone
    NotTried,  // after a Failed row of the same group: not written, take it again
  };
  TKind Kind = Done;
  TRowOutcome Row;
};

// A pass's rows taken many at a time, each still committed on its own: per
// group, in pFIBTransaction2, one read (pFIBQuery4) of the rows' current texts
// and record versions by their ids, each text rewritten here, and one block
// (pFIBQuery5) that writes the changed ones. So a row is written exactly as
// rewritten from the version in the database, or not at all: an edit another
// connection committed after the read makes the row Changed (to be read again),
// an uncommitted one Held. Through a server a group costs about 5 round trips.
class TRowGroups {
 public:
  TRowGroups(TConversionComponents& c, int rowsPerGroup) : c_(c), rows_(rowsPerGroup) {}

  // Prepares both statements, once per run, with pFIBTransaction2 inactive.
  // False when a group cannot carry the table's rows exactly (only integer ids
  // are carried, only texts that go back as read, only under dialect 3); then
  // every row takes the road one by one. A table that cannot give its rows'
  // record versions fails with EFIBClientError, before anything is written.
  bool Prepare();
  int RowsPerGroup() const { return rows_; }  // known once prepared

  // One group of at most RowsPerGroup rows, none left at the selection. Starts
  // and commits pFIBTransaction2. A failure of the read or of the block itself
  // (not of one row's update) is raised.
  std::vector<TGroupOutcome> Convert(const std::vector<TSelectedRow>& rows, const TConversionPass& pass);

 private:
  // What the group's read found of one id.
  struct TRead {
    std::string Id;
    std::string Version;
    bool TextNull = false;
    std::string Text;
    std::string LeftBecause;  // its text cannot be read exactly
  };
  bool PrepareWrite();
  std::vector<TRead> Read(const std::vector<TSelectedRow>& rows);
  TRead ReadCurrent();
  std::vector<size_t> Rewrite(const std::vector<TSelectedRow>& rows, const std::vector<TRead>& read,
                              const TConversionPass& pass, std::vector<TGroupOutcome>& outcomes);
  void Write(const std::vector<size_t>& slotRow, std::vector<TGroupOutcome>& outcomes);

  TConversionComponents& c_;
  int rows_;
  TGroupText text_ = TGroupText::InlineOrBlob;
};

// ---- before the first row ----------------------------------------------------------

namespace {

// A count(*) asked with pFIBQuery1 in pFIBTransaction1: whether it is not 0.
bool CountIsNotZero(TConversionComponents& c, const char* sql) {
  TpFIBQuery& query = c.pFIBQuery1;
  query.SQL.Assign(sql);
  const bool some = query.ExecQueryForOneRow() && query.FieldAsString(0) != "0";
  query.SQL.Clear();
  return some;
}

// True when the road one by one cannot carry every row, so that groups must take
// them embedded too: dbtable's text column is a CHAR or VARCHAR that the
// connection converts and may describe shorter than its stored texts, whose
// texts only groups read whole (as their stored bytes). The check reads them so
// too.
bool GroupsNeeded(TConversionComponents& c) {
  TpFIBQuery& probe = c.pFIBQuery1;
  probe.SQL.Assign(RowReadSql(0, TRowGuard::None));
  probe.Prepare();
  // VARCHAR(32765) in WIN1251 is 8,191 characters of UTF8, the most that 32,765
  // bytes hold: a described length at that limit may be short.
  const bool shorter = !probe.FieldIsBlob(0) && probe.FieldIsConverted(0) &&
                       probe.FieldByteLength(0) > kInlineTextBytes - kMostBytesPerCharacter;
  probe.SQL.Clear();
  return shorter;
}

// The groups' statements, prepared; none where the engine refuses them.
std::unique_ptr<TRowGroups> PreparedGroups(TConversionComponents& c) {
  auto groups =
      std::make_unique<TRowGroups>(c, c.RowsPerGroup > 0 ? std::min(c.RowsPerGroup, kMaxRowsPerGroup) : kRowsPerGroup);
  if (!groups->Prepare()) groups.reset();
  return groups;
}

}  // namespace

TWriteBack::TWriteBack(TConversionComponents& c, TUse use) : c_(c) {
  // Asked, not tried: the first write would fail as well, but with nothing that
  // tells the user what to do about it.
  if (c.pFIBDatabase1.ReadOnly()) throw EDatabaseReadOnly(c.pFIBDatabase1.NamePath());
  idIsUnique_ = CountIsNotZero(c, IdIsUniqueSql);
  // In the order the run meets them: the first pass's selection (in the
  // reading transaction, which is active), then the row's statements.
  c.pFIBQuery1.SQL.Assign(IdSelectionSql(ConversionPasses().front()));
  c.pFIBQuery1.Prepare();
  c.pFIBQuery1.SQL.Clear();
  // A view takes no row lock (WITH LOCK needs a table): each of its rows is
  // guarded by the record version it was rewritten from instead.
  view_ = CountIsNotZero(c, DbtableIsViewSql);
  // The groups' read says why a view that cannot give its rows' record
  // versions is refused, by the check as by the run.
  if (view_) groups_ = PreparedGroups(c);
  // Where the run takes groups for a text column described shorter than its
  // texts, it reads them as their stored bytes; so does the check.
  storedBytes_ = use == Check && GroupsNeeded(c);
  TpFIBTransaction& transaction = c.pFIBTransaction2;
  transaction.SetActive(true);
  PrepareFind();
  c.pFIBQuery2.SQL.Assign(view_ ? RowUpdateByVersionSql : RowUpdateSql);
  c.pFIBQuery2.Prepare();
  transaction.Rollback();
}

TWriteBack::~TWriteBack() = default;

// Once the first selection is read, so that its messages have been let through
// before these prepares. Through a server each round trip costs; embedded, one
// row at a time is as fast, where it can carry every row (GroupsNeeded).
void TWriteBack::ChooseRoad() {
  using TRoad = TConversionComponents::TRowRoad;
  roadChosen_ = true;
  const bool oneByOne = c_.RowRoad == TRoad::OneByOne ||
                        (c_.RowRoad == TRoad::ByConnection && !c_.pFIBDatabase1.IsRemote() && !GroupsNeeded(c_));
  if (oneByOne) {
    groups_.reset();
    return;
  }
  if (groups_ || view_) return;  // a view's were prepared (or refused) before the first row
  groups_ = PreparedGroups(c_);
}

// ---- 1. a row found again ----------------------------------------------------------

namespace {

// Gives the selected row's id to the statement's "id" parameter: a floating-point
// id as its own 8 bytes, any other as its text.
void SetIdParam(TpFIBQuery& query, const TSelectedRow& row) {
  if (row.IdIsDouble)
    query.SetParamAsDouble("id", row.IdDouble);
  else
    query.SetParamAsString("id", std::string(row.Id));
}

TRowGuard GuardOf(bool view) { return view ? TRowGuard::RecordVersion : TRowGuard::Lock; }

// How many rows have the row's id; pFIBQuery3 then reads the row again.
long CountRows(TpFIBQuery& read, const TSelectedRow& row, const std::string& findSql) {
  read.SQL.Assign(RowCountSql);
  SetIdParam(read, row);
  read.ExecQueryForOneRow();
  const long count = std::stol(read.FieldAsString(0));
  read.SQL.Assign(findSql);
  return count;
}

}  // namespace

TRowOutcome TFound::Outcome() const {
  switch (Kind) {
    case Gone:
      return {TRowOutcome::Gone, {}};
    case Held:
      return {TRowOutcome::Held, {}};
    case Left:
      return Why;
    case Found:
      break;
  }
  return {TRowOutcome::Written, {}};
}

// The row's read, chosen once, with pFIBQuery3 in pFIBTransaction2: a short BLOB
// text comes with the row as its stored bytes, which are what the BLOB's read
// gives when the server does not convert the text; a text it converts is read
// from the BLOB, which also checks what the conversion did.
void TWriteBack::PrepareFind() {
  TpFIBQuery& read = c_.pFIBQuery3;
  const TRowGuard guard = GuardOf(view_);
  read.SQL.Assign(findSql_ = RowReadSql(0, guard));
  read.Prepare();
  if (read.FieldIsBlob(0) && !read.FieldIsConverted(0)) {
    read.SQL.Assign(findSql_ = RowReadSql(kInlineTextBytes, guard));
    textColumn_ = 1;
  } else if (storedBytes_ && !read.FieldIsBlob(0)) {
    read.SQL.Assign(findSql_ = RowReadSql(kInlineTextBytes, guard, true));
  }
}

// In pFIBTransaction2, which must be active. A text the connection's character
// set cannot carry, or a lost connection, fail with the engine's error.
TFound TWriteBack::Find(const TSelectedRow& row) {
  TpFIBQuery& read = c_.pFIBQuery3;
  TFound found;
  SetIdParam(read, row);
  try {
    if (!read.ExecQueryForOneRow()) {
      found.Kind = TFound::Gone;
      return found;
    }
  } catch (const EFIBInterBaseError& e) {
    if (IsLockConflict(e)) {
      found.Kind = TFound::Held;
      return found;
    }
    if (!e.HasErrorCode(isc_sing_select_err)) throw;
    found.Kind = TFound::Left;
    found.Why = TRowOutcome::SharedBy(CountRows(read, row, findSql_));
    return found;
  }
  if (view_) found.Version = read.FieldAsString(textColumn_ + 1);
  try {
    if (textColumn_ == 1 && !read.FieldIsNull(0)) {
      found.Text = read.FieldAsString(0);
    } else {
      found.TextNull = read.FieldIsNull(textColumn_);
      found.Text = read.FieldAsString(textColumn_);  // a long text: its BLOB read now
    }
  } catch (const ERowNotWritable& e) {
    found.Kind = TFound::Left;
    found.Why = TRowOutcome::LeftBecause(Reason(e.what()));
  } catch (const EFIBInterBaseError& e) {
    // A lost connection is no fault of this row: every row after it would be
    // "left" for the same reason, so the run fails as any failure does.
    if (IsConnectionLost(e)) throw;
    found.Kind = TFound::Left;
    found.Why = TRowOutcome::LeftBecause(Subst(_("its text cannot be read: {1}"), {Reason(e.what())}));
  } catch (const EFIBError& e) {
    found.Kind = TFound::Left;
    found.Why = TRowOutcome::LeftBecause(Subst(_("its text cannot be read: {1}"), {Reason(e.what())}));
  }
  return found;
}

// ---- 2. one row rewritten, written, committed ----------------------------------------

// In a transaction of its own (pFIBTransaction2). A view's row changed since its
// read is read again.
TRowOutcome TWriteBack::WriteOne(const TConversionPass& pass, const TSelectedRow& row) {
  if (!row.LeftBecause.empty()) return TRowOutcome::LeftBecause(std::string(row.LeftBecause));
  TpFIBTransaction& transaction = c_.pFIBTransaction2;
  for (int reads = 1;; ++reads) {
    transaction.SetActive(true);
    TFound current = Find(row);
    if (current.Kind != TFound::Found || current.TextNull) {
      // Nothing to write: a NULL text holds no tag, and writing it would make it empty.
      transaction.Rollback();
      return current.Outcome();
    }
    TpFIBQuery& update = c_.pFIBQuery2;
    update.SetParamAsString("xmldsc", RewriteTags(std::move(current.Text), pass));
    SetIdParam(update, row);
    if (view_) update.SetParamAsString("version", current.Version);
    update.ExecQuery();
    if (!idIsUnique_ || view_) {
      // Another connection may have committed a row with the same id since the
      // read, or (on a view) a change of this row.
      const long changed = update.RowsAffected();
      if (changed != 1) {
        transaction.Rollback();
        if (changed > 1) return TRowOutcome::SharedBy(changed);
        if (!view_) return {TRowOutcome::Gone, {}};
        if (reads == kMostReads) return ChangedEachTime();
        continue;  // changed or gone: the next read tells
      }
    }
    transaction.Commit();
    return {TRowOutcome::Written, {}};
  }
}

// ---- 3. a group of rows: read, rewritten, written -------------------------------------

namespace {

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

}  // namespace
bool TRowGroups::Prepare() {
  // The block's record versions are BIGINT, which dialect 1 does not know.
  if (c_.pFIBDatabase1.CurrentDialect() < 3) return false;
  TpFIBQuery& read = c_.pFIBQuery4;
  // A prepare needs a transaction; nothing is written in this one.
  c_.pFIBTransaction2.SetActive(true);
  // The text column's type decides how its texts travel.
  read.SQL.Assign(RowReadSql(0, TRowGuard::None));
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
  const bool carried = read.FieldIsInteger(0) && text_ != TGroupText::Blob && PrepareWrite();
  c_.pFIBTransaction2.Rollback();
  return carried;
}

// The block, halved until it fits the engine's contexts; the read then takes
// as many rows.
bool TRowGroups::PrepareWrite() {
  const int asked = rows_;
  while (true) {
    c_.pFIBQuery5.SQL.Assign(GroupWriteSql(rows_, text_));
    try {
      c_.pFIBQuery5.Prepare();
      break;
    } catch (const EFIBInterBaseError& e) {
      if (!e.HasErrorCode(isc_too_many_contexts) || rows_ == 1) throw;
      rows_ /= 2;
    }
  }
  if (rows_ != asked) {
    c_.pFIBQuery4.SQL.Assign(GroupReadSql(rows_, text_));
    c_.pFIBQuery4.Prepare();
  }
  return true;
}

std::vector<TGroupOutcome> TRowGroups::Convert(const std::vector<TSelectedRow>& rows, const TConversionPass& pass) {
  c_.pFIBTransaction2.SetActive(true);
  const std::vector<TRead> read = Read(rows);
  std::vector<TGroupOutcome> outcomes(rows.size());
  const std::vector<size_t> slotRow = Rewrite(rows, read, pass, outcomes);
  if (!slotRow.empty()) Write(slotRow, outcomes);
  // The long texts' BLOBs of ours go with the transaction's end.
  c_.pFIBTransaction2.Commit();
  return outcomes;
}

// 1. The rows as they are now.
std::vector<TRowGroups::TRead> TRowGroups::Read(const std::vector<TSelectedRow>& rows) {
  TpFIBQuery& read = c_.pFIBQuery4;
  for (int k = 0; k < rows_; ++k) {
    if (k < static_cast<int>(rows.size()))
      read.SetParamAsString(Slot("i", k), std::string(rows[static_cast<size_t>(k)].Id));
    else
      read.SetParamIsNull(Slot("i", k));
  }
  std::vector<TRead> found;
  read.ExecQuery();
  while (!read.Eof()) {
    found.push_back(ReadCurrent());
    read.Next();
  }
  read.Close();
  return found;
}

TRowGroups::TRead TRowGroups::ReadCurrent() {
  TpFIBQuery& read = c_.pFIBQuery4;
  TRead f;
  f.Id = read.FieldAsString(0);
  f.Version = read.FieldAsString(1);
  try {
    if (!read.FieldIsNull(2))
      f.Text = read.FieldAsString(2);  // a converted BLOB's text read here
    else if (text_ == TGroupText::InlineOrBlob && !read.FieldIsNull(3))
      f.Text = read.FieldAsString(3);  // a long text, from its BLOB
    else
      f.TextNull = true;
  } catch (const ERowNotWritable& e) {
    f.LeftBecause = Reason(e.what());
  } catch (const EFIBInterBaseError& e) {
    if (IsConnectionLost(e)) throw;
    f.LeftBecause = Subst(_("its text cannot be read: {1}"), {Reason(e.what())});
  }
  return f;
}

// 2. Each row rewritten here; the block gets the changed ones, whose rows this
// returns slot by slot.
std::vector<size_t> TRowGroups::Rewrite(const std::vector<TSelectedRow>& rows, const std::vector<TRead>& read,
                                        const TConversionPass& pass, std::vector<TGroupOutcome>& outcomes) {
  std::vector<size_t> slotRow;
  TpFIBQuery& write = c_.pFIBQuery5;
  for (size_t r = 0; r < rows.size(); ++r) {
    const TRead* one = nullptr;
    int count = 0;
    for (const TRead& f : read)
      if (f.Id == rows[r].Id) {
        one = &f;
        ++count;
      }
    TRowOutcome& outcome = outcomes[r].Row;
    if (count == 0) {
      outcome.Kind = TRowOutcome::Gone;
    } else if (count > 1) {
      outcome = TRowOutcome::SharedBy(count);
    } else if (!one->LeftBecause.empty()) {
      outcome = TRowOutcome::LeftBecause(one->LeftBecause);
    } else if (!one->TextNull) {  // a NULL holds no tag; written back it would become empty
      std::string text = RewriteTags(one->Text, pass);
      if (text == one->Text) continue;  // nothing to change
      const int k = static_cast<int>(slotRow.size());
      write.SetParamAsString(Slot("i", k), one->Id);
      write.SetParamAsString(Slot("v", k), one->Version);
      write.SetParamAsString(Slot("t", k), std::move(text));
      slotRow.push_back(r);
    }
  }
  return slotRow;
}

// 3. One call writes them, each row committed on its own.
void TRowGroups::Write(const std::vector<size_t>& slotRow, std::vector<TGroupOutcome>& outcomes) {
  TpFIBQuery& write = c_.pFIBQuery5;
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
}
// ---- 4. a pass's rows ----------------------------------------------------------------

namespace {

// The pass's rows in groups. A row changed since its group read it goes into a
// later group; one held by another connection is tried again when the pass's
// other rows are done, and left if it is still held; one whose update failed
// otherwise is tried alone, on the one-by-one road, whose failure ends the run.
class TGroupedPass {
 public:
  using TWriteAlone = std::function<TRowOutcome(const TSelectedRow&)>;
  TGroupedPass(TRowGroups& groups, const TConversionPass& pass, const TSelectedRows& rows, TRowsLeft& left,
               const TWindowOperations& window, TWriteAlone alone)
      : groups_(groups), pass_(pass), rows_(rows), left_(left), window_(window), alone_(std::move(alone)) {}

  void Run() {
    rows_.ForEach([&](const TSelectedRow& row) {
      if (row.LeftBecause.empty())
        Add({row, 0});
      else
        Finish(row, TRowOutcome::LeftBecause(std::string(row.LeftBecause)));
    });
    Convert();
    DrainAgain();
    lastTry_ = true;
    std::vector<TPending> heldRows;
    heldRows.swap(held_);
    for (const TPending& p : heldRows) Add(p);
    Convert();
    DrainAgain();
    if (shown_ != done_) window_.PassProgress(pass_, done_, rows_.Count());  // rows left at the selection, last
  }

 private:
  struct TPending {
    TSelectedRow Row;
    int Reads = 0;
  };

  void Finish(const TSelectedRow& row, const TRowOutcome& outcome) {
    left_.Add(row, outcome);
    ++done_;
  }
  void Add(const TPending& p) {
    group_.push_back(p);
    if (static_cast<int>(group_.size()) == groups_.RowsPerGroup()) Convert();
  }
  void DrainAgain() {
    while (!again_.empty()) {
      std::vector<TPending> rest;
      rest.swap(again_);
      for (const TPending& p : rest) Add(p);
      Convert();
    }
  }
  void Convert() {
    if (group_.empty()) return;
    if (StopRequested(window_)) throw ERunInterrupted();
    std::vector<TSelectedRow> selected;
    for (const TPending& p : group_) selected.push_back(p.Row);
    const std::vector<TGroupOutcome> outcomes = groups_.Convert(selected, pass_);
    for (size_t i = 0; i < group_.size(); ++i) Take(group_[i], outcomes[i]);
    group_.clear();
    window_.ProcessPendingMessages();
    window_.PassProgress(pass_, shown_ = done_, rows_.Count());
  }
  void Take(TPending p, const TGroupOutcome& outcome) {
    switch (outcome.Kind) {
      case TGroupOutcome::Done:
        return Finish(p.Row, outcome.Row);
      case TGroupOutcome::Changed:
        if (++p.Reads < kMostReads) return again_.push_back(p);
        return Finish(p.Row, ChangedEachTime());
      case TGroupOutcome::Held:
        if (lastTry_) return Finish(p.Row, {TRowOutcome::Held, {}});
        return held_.push_back(p);
      case TGroupOutcome::Failed: {
        // The one-by-one road gives the failure its own message, or writes it.
        const TRowOutcome alone = alone_(p.Row);
        if (alone.Kind == TRowOutcome::Held && !lastTry_) return held_.push_back(p);
        return Finish(p.Row, alone);
      }
      case TGroupOutcome::NotTried:
        return again_.push_back(p);
    }
  }

  TRowGroups& groups_;
  const TConversionPass& pass_;
  const TSelectedRows& rows_;
  TRowsLeft& left_;
  const TWindowOperations& window_;
  TWriteAlone alone_;
  std::vector<TPending> group_, again_, held_;
  bool lastTry_ = false;  // the held rows' second try
  int done_ = 0, shown_ = 0;
};

}  // namespace

void TWriteBack::WritePass(const TConversionPass& pass, const TSelectedRows& rows, TRowsLeft& left,
                           const TWindowOperations& window) {
  if (!roadChosen_) ChooseRoad();
  if (groups_) {
    TGroupedPass(*groups_, pass, rows, left, window, [&](const TSelectedRow& row) {
      return WriteOne(pass, row);
    }).Run();
    return;
  }
  // A row another connection holds is tried again once the others are done.
  std::vector<TSelectedRow> held;
  int done = 0;
  auto write = [&](const TSelectedRow& row, bool lastTry) {
    if (StopRequested(window)) throw ERunInterrupted();
    const TRowOutcome outcome = WriteOne(pass, row);
    if (outcome.Kind == TRowOutcome::Held && !lastTry) {
      held.push_back(row);
      return;
    }
    left.Add(row, outcome);
    window.ProcessPendingMessages();
    ++done;
    window.PassProgress(pass, done, rows.Count());
  };
  rows.ForEach([&](const TSelectedRow& row) { write(row, false); });
  for (const TSelectedRow& row : std::vector<TSelectedRow>(std::move(held))) write(row, true);
}

// A row another connection holds is one the run would leave, as it does.
TRowsChecked TWriteBack::CheckPass(const TConversionPass& pass, const TSelectedRows& rows, TRowsLeft& left,
                                   const std::function<void()>& betweenRows) {
  TRowsChecked checked;
  rows.ForEach([&](const TSelectedRow& row) {
    TRowOutcome outcome;
    if (!row.LeftBecause.empty()) {
      outcome = TRowOutcome::LeftBecause(std::string(row.LeftBecause));
    } else {
      c_.pFIBTransaction2.SetActive(true);
      const TFound found = Find(row);
      c_.pFIBTransaction2.Rollback();
      outcome = found.Outcome();
      if (found.Kind == TFound::Found && !found.TextNull && RewriteTags(found.Text, pass) != found.Text)
        ++checked.WouldChange;
    }
    if (outcome.Kind != TRowOutcome::Written) ++checked.NotWritten;
    left.Add(row, outcome);
    if (betweenRows) betweenRows();
  });
  return checked;
}

}  // namespace ostconvert
