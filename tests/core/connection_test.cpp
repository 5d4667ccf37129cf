// The connection and its transactions on their own, against the real engine.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "run_support.h"

namespace ostconvert::test {
namespace {

// Gives each test a folder, a one-row table and a set of components of its own. The connection is
// left closed, since some tests check the closed state or open another file.
class Connection : public ::testing::Test {
 protected:
  void SetUp() override {
    db = dir.File("db.fdb");
    fx::CreateDbtable(db, "integer", "varchar(100)");
    fx::InsertRow(db, "1", "old");
    c = MakeComponents();
  }
  void Open() {
    c->pFIBDatabase1.SetDBName(db);
    c->pFIBDatabase1.Open();
  }
  // The old text must be cleared first, as Add appends. Clear throws while the query's cursor is
  // open, so this can't be used on an open query.
  void SetText(TpFIBQuery& q, const std::string& sql) {
    q.SQL.Clear();
    q.SQL.Add(sql);
  }

  // Members are destroyed in reverse order, so the components detach before the folder object
  // goes. Keep dir declared ahead of c.
  fx::TempDir dir;
  std::string db;
  std::unique_ptr<TConversionComponents> c;
};

TEST_F(Connection, OpenTwiceAttachesOnceAndReadsNoSettingsAgain) {
  Open();
  // A key that no Open can accept acts as a probe: the second Open succeeds only because it
  // doesn't look at the parameters. After Close the same key makes Open fail.
  c->pFIBDatabase1.DBParams = {"no_such_key=1"};
  c->pFIBDatabase1.Open();
  EXPECT_TRUE(c->pFIBDatabase1.Connected());
  EXPECT_FALSE(c->pFIBDatabase1.IsRemote());
  EXPECT_EQ(fx::OtherAttachmentCount(db), 1);
  c->pFIBDatabase1.Close();
  EXPECT_EQ(fx::OtherAttachmentCount(db), 0);
  EXPECT_EQ(FailureOf([&] { c->pFIBDatabase1.Open(); }), "DPB Constant (no_such_key) is unknown.");
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
}

TEST_F(Connection, DBNameChangesOnlyWhileClosed) {
  Open();
  c->pFIBDatabase1.SetDBName(db);  // the same name: nothing happens
  // The refused call must leave both the old name and the connection as they were.
  EXPECT_EQ(FailureOf([&] { c->pFIBDatabase1.SetDBName(dir.File("other.fdb")); }),
            "Cannot perform operation -- DB is currently open.");
  EXPECT_EQ(c->pFIBDatabase1.DBName(), db);
  EXPECT_TRUE(c->pFIBDatabase1.Connected());
  c->pFIBDatabase1.Close();
  c->pFIBDatabase1.SetDBName(dir.File("other.fdb"));
  EXPECT_EQ(c->pFIBDatabase1.DBName(), dir.File("other.fdb"));

  // An empty name is accepted here and refused only by Open.
  c->pFIBDatabase1.SetDBName("");
  EXPECT_EQ(FailureOf([&] { c->pFIBDatabase1.Open(); }), "Database name is missing.");
}

TEST_F(Connection, TransactionChecksAndRepeatedStart) {
  EXPECT_EQ(FailureOf([&] { c->pFIBTransaction1.SetActive(true); }),
            "Form1.pFIBDatabase1: Cannot perform operation -- DB is not open.");
  EXPECT_FALSE(c->pFIBTransaction1.Active());
  Open();
  EXPECT_EQ(FailureOf([&] { c->pFIBTransaction2.Commit(); }), "Form1.pFIBTransaction2 :Transaction is not active.");
  c->pFIBTransaction1.SetActive(true);
  c->pFIBTransaction1.SetActive(true);  // active already: nothing, no error
  EXPECT_TRUE(c->pFIBTransaction1.Active());
  // Counts the transactions of the components' attachment from a second one, leaving out that
  // second attachment and the engine's own. A repeated SetActive that started another transaction
  // would give 2.
  const auto transactions = fx::Rows(
      db,
      "select count(*) from mon$transactions t join mon$attachments a on a.mon$attachment_id = t.mon$attachment_id"
      " where a.mon$attachment_id <> current_connection and a.mon$system_flag = 0");
  EXPECT_EQ(transactions, (std::vector<fx::Row>{{"1"}}));
}

// The reading transaction is rolled back at Close, never committed: a change made
// in it does not survive.
TEST_F(Connection, CloseRollsBackTheReadingTransaction) {
  Open();
  c->pFIBTransaction1.SetActive(true);
  // The update goes through the reading transaction on purpose: a pending change is what tells a
  // rollback from a commit after Close.
  SetText(c->pFIBQuery1, "update dbtable set xmldsc = :x where id = 1");
  c->pFIBQuery1.SetParamAsString("x", "changed");
  c->pFIBQuery1.ExecQuery();
  c->pFIBDatabase1.Close();
  EXPECT_FALSE(c->pFIBTransaction1.Active());
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
  EXPECT_EQ(fx::XmldscOf(db, "1"), "old");
}

TEST_F(Connection, OpenCursorRefusesATextChange) {
  Open();
  c->pFIBTransaction1.SetActive(true);
  SetText(c->pFIBQuery1, "select id from dbtable");
  c->pFIBQuery1.ExecQuery();
  // ExecQuery already stands on the first row, so the field is read without a call to Next. With
  // one row in the table, the first Next reaches the end.
  EXPECT_FALSE(c->pFIBQuery1.Eof());
  EXPECT_EQ(c->pFIBQuery1.FieldAsString("id"), "1");
  EXPECT_EQ(FailureOf([&] { c->pFIBQuery1.SQL.Clear(); }),
            "Can't change sql text because Form1.pFIBQuery1 dataset open.");
  c->pFIBQuery1.Next();
  EXPECT_TRUE(c->pFIBQuery1.Eof());
  EXPECT_TRUE(c->pFIBQuery1.IsOpen());  // at its end, still open
  c->pFIBDatabase1.Close();
  EXPECT_FALSE(c->pFIBQuery1.IsOpen());
}

// A commit refused by the server leaves the transaction active with its change
// pending; Close then rolls the change back.
TEST_F(Connection, FailedCommitLeavesTheTransactionActive) {
  const std::string guarded = dir.File("guarded.fdb");
  // The trigger refuses a commit only while a row holds 'refuse'. The insert of "old" below
  // therefore commits normally, and only the later update is turned down.
  fx::CreateDatabase(guarded,
                     {"create table dbtable (id integer, xmldsc varchar(100))", "create exception refused 'no commit'",
                      "create trigger refuse on transaction commit as begin "
                      "if (exists(select 1 from dbtable where xmldsc = 'refuse')) then exception refused; end"});
  fx::InsertRow(guarded, "1", "old");
  c->pFIBDatabase1.SetDBName(guarded);
  c->pFIBDatabase1.Open();
  c->pFIBTransaction2.SetActive(true);
  SetText(c->pFIBQuery2, RowUpdateSql);
  c->pFIBQuery2.SetParamAsString("xmldsc", "refuse");
  c->pFIBQuery2.SetParamAsString("id", "1");
  c->pFIBQuery2.ExecQuery();
  const std::string message = FailureOf([&] { c->pFIBTransaction2.Commit(); });
  // The message opens with the component's name, and the server's own text follows on later lines.
  EXPECT_EQ(message.rfind("Form1.pFIBTransaction2:\r\n", 0), 0u) << message;
  EXPECT_NE(message.find("No commit.\r\n"), std::string::npos) << message;
  EXPECT_TRUE(c->pFIBTransaction2.Active());
  c->pFIBDatabase1.Close();
  EXPECT_FALSE(c->pFIBTransaction2.Active());
  EXPECT_EQ(fx::XmldscOf(guarded, "1"), "old");
}

// A connection that the server has dropped closes without a word, and the next
// Open attaches anew.
TEST_F(Connection, CloseAfterTheAttachmentWasKilled) {
  Open();
  c->pFIBTransaction1.SetActive(true);
  SetText(c->pFIBQuery1, "select id from dbtable");
  c->pFIBQuery1.ExecQuery();
  // A second attachment ends the components' one from outside, so their handles are dead while
  // they still count themselves connected, with a transaction and a cursor open.
  fx::Execute(db,
              {"delete from mon$attachments where mon$attachment_id <> current_connection and mon$system_flag = 0"});
  c->pFIBDatabase1.Close();
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
  EXPECT_FALSE(c->pFIBTransaction1.Active());
  EXPECT_FALSE(c->pFIBQuery1.IsOpen());
  EXPECT_FALSE(c->pFIBQuery1.Prepared());
  // A complete run on the same components shows that no stale handle is left. The row holds "old",
  // which has no tag, so both passes count 0.
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(0, 0));
}

// Destroying the components rolls back what is active and detaches, silently.
TEST_F(Connection, DestructionRollsBackAndDetaches) {
  Open();
  c->pFIBTransaction2.SetActive(true);
  SetText(c->pFIBQuery2, RowUpdateSql);
  c->pFIBQuery2.SetParamAsString("xmldsc", "pending");
  c->pFIBQuery2.SetParamAsString("id", "1");
  c->pFIBQuery2.ExecQuery();
  // Destroyed with an update pending and without Close. The lock-free old value and the attachment
  // count are then read from outside.
  c.reset();
  EXPECT_EQ(fx::OtherAttachmentCount(db), 0);
  EXPECT_EQ(fx::XmldscOf(db, "1"), "old");
}

// The forced close ends everything by rollback, whatever the transactions would
// do at Close, and leaves nothing open.
TEST_F(Connection, CloseForcedRollsBackEverythingAndDetaches) {
  Open();
  // With TACommit a plain Close would keep the pending update. The old value at the end therefore
  // shows that CloseForced disregards the setting.
  c->pFIBTransaction1.TimeoutAction = TACommit;
  c->pFIBTransaction2.TimeoutAction = TACommit;
  c->pFIBTransaction1.SetActive(true);
  c->pFIBTransaction2.SetActive(true);
  SetText(c->pFIBQuery1, "select id from dbtable");
  c->pFIBQuery1.ExecQuery();
  SetText(c->pFIBQuery2, RowUpdateSql);
  c->pFIBQuery2.SetParamAsString("xmldsc", "pending");
  c->pFIBQuery2.SetParamAsString("id", "1");
  c->pFIBQuery2.ExecQuery();
  c->pFIBDatabase1.CloseForced();
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
  EXPECT_FALSE(c->pFIBTransaction1.Active());
  EXPECT_FALSE(c->pFIBTransaction2.Active());
  EXPECT_FALSE(c->pFIBQuery1.IsOpen());
  EXPECT_FALSE(c->pFIBQuery1.Prepared());
  EXPECT_FALSE(c->pFIBQuery2.Prepared());
  EXPECT_EQ(fx::OtherAttachmentCount(db), 0);
  EXPECT_EQ(fx::XmldscOf(db, "1"), "old");
  // The components must be usable again after a forced close, with everything prepared anew.
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(0, 0));
}

}  // namespace
}  // namespace ostconvert::test
