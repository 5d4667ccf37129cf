// The connection's transactions, against the real engine: their checks, a
// repeated start, rollback at Close, and a commit the server refuses.
#include <gtest/gtest.h>

#include "connection_fixture.h"

namespace ostconvert::test {
namespace {

TEST_F(Connection, TransactionChecksAndRepeatedStart) {
  EXPECT_EQ(FailureOf([&] { c->pFIBTransaction1.SetActive(true); }),
            "Form1.pFIBDatabase1: Cannot perform operation -- DB is not open.");
  EXPECT_FALSE(c->pFIBTransaction1.Active());
  Open();
  EXPECT_EQ(FailureOf([&] { c->pFIBTransaction2.Commit(); }), "Form1.pFIBTransaction2 :Transaction is not active.");
  c->pFIBTransaction1.SetActive(true);
  c->pFIBTransaction1.SetActive(true);  // active already: nothing, no error
  EXPECT_TRUE(c->pFIBTransaction1.Active());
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
  SetText(c->pFIBQuery1, "update dbtable set xmldsc = :x where id = 1");
  c->pFIBQuery1.SetParamAsString("x", "changed");
  c->pFIBQuery1.ExecQuery();
  c->pFIBDatabase1.Close();
  EXPECT_FALSE(c->pFIBTransaction1.Active());
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
  EXPECT_EQ(fx::XmldscOf(db, "1"), "old");
}

// A commit refused by the server leaves the transaction active with its change
// pending; Close then rolls the change back.
TEST_F(Connection, FailedCommitLeavesTheTransactionActive) {
  const std::string guarded = dir.File("guarded.fdb");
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
  EXPECT_EQ(message.rfind("Form1.pFIBTransaction2:\r\n", 0), 0u) << message;
  EXPECT_NE(message.find("No commit.\r\n"), std::string::npos) << message;
  EXPECT_TRUE(c->pFIBTransaction2.Active());
  c->pFIBDatabase1.Close();
  EXPECT_FALSE(c->pFIBTransaction2.Active());
  EXPECT_EQ(fx::XmldscOf(guarded, "1"), "old");
}

}  // namespace
}  // namespace ostconvert::test
