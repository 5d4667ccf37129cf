// The connection on its own, against the real engine: attaching, its name,
// closing (also after the server dropped it), forced close and destruction.
#include <gtest/gtest.h>
#include <ibase.h>

#include <optional>

#include "connection_fixture.h"
#include "database/client_library.h"
#include "database/status_vector.h"

namespace ostconvert::test {
namespace {

TEST_F(Connection, OpenTwiceAttachesOnceAndReadsNoSettingsAgain) {
  Open();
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
  EXPECT_EQ(FailureOf([&] { c->pFIBDatabase1.SetDBName(dir.File("other.fdb")); }),
            "Cannot perform operation -- DB is currently open.");
  EXPECT_EQ(c->pFIBDatabase1.DBName(), db);
  EXPECT_TRUE(c->pFIBDatabase1.Connected());
  c->pFIBDatabase1.Close();
  c->pFIBDatabase1.SetDBName(dir.File("other.fdb"));
  EXPECT_EQ(c->pFIBDatabase1.DBName(), dir.File("other.fdb"));

  c->pFIBDatabase1.SetDBName("");
  EXPECT_EQ(FailureOf([&] { c->pFIBDatabase1.Open(); }), "Database name is missing.");
}

// A connection that the server has dropped closes without a word, and the next
// Open attaches anew.
TEST_F(Connection, CloseAfterTheAttachmentWasKilled) {
  Open();
  c->pFIBTransaction1.SetActive(true);
  SetText(c->pFIBQuery1, "select id from dbtable");
  c->pFIBQuery1.ExecQuery();
  fx::Execute(db,
              {"delete from mon$attachments where mon$attachment_id <> current_connection and mon$system_flag = 0"});
  c->pFIBDatabase1.Close();
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
  EXPECT_FALSE(c->pFIBTransaction1.Active());
  EXPECT_FALSE(c->pFIBQuery1.IsOpen());
  EXPECT_FALSE(c->pFIBQuery1.Prepared());
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(0, 0));
}

// A connection that the server has dropped: Close lets the client go of every
// statement that stood on it, embedded and through the server. The client clears
// a statement's handle where it was given (isc_dsql_alloc_statement2) when it lets
// go of it; had Close only forgotten the handles, it would do so at exit, into
// components long gone.
TEST_F(Connection, CloseAfterTheAttachmentWasKilledLeavesTheClientNoStatement) {
  for (const bool throughServer : {false, true}) {
    if (throughServer && !fx::ServerTestsEnabled()) continue;
    SCOPED_TRACE(throughServer ? "through the server" : "embedded");
    std::optional<fx::Hold> server;
    if (throughServer) server.emplace(fx::ServerName(db));
    Open();
    ASSERT_EQ(c->pFIBDatabase1.IsRemote(), throughServer);
    const TFbClient& client = c->pFIBDatabase1.Client();
    isc_stmt_handle statement = 0;
    TStatusVector status;
    client.isc_dsql_alloc_statement2(status.Data(), c->pFIBDatabase1.Handle(), &statement);
    ASSERT_FALSE(status.Failed());
    ASSERT_NE(statement, 0u);
    fx::Execute(db,
                {"delete from mon$attachments where mon$attachment_id <> current_connection and mon$system_flag = 0"});
    c->pFIBDatabase1.Close();
    EXPECT_FALSE(c->pFIBDatabase1.Connected());
    EXPECT_EQ(statement, 0u) << "the client still holds the statement";
    if (statement != 0) {
      TStatusVector ignored;
      client.isc_dsql_free_statement(ignored.Data(), &statement, DSQL_drop);
    }
  }
}

// A parameter value of 255 bytes reaches the engine whole: the attach works, or
// fails for the credential's own reason; one of 256 is refused by us before any
// attach (sent, its length byte would wrap to 0 and the engine would find the
// block malformed). A login name of 32 bytes or more is refused by us (Firebird
// 3's server aborts on one), so none reaches the server; one of 31 does.
TEST_F(Connection, ParameterValuesOf255BytesReachTheEngineAnd256DoNot) {
  const std::string refused =
      "Form1.pFIBDatabase1:\r\nUnsuccessful execution caused by a system error that precludes successful execution "
      "of subsequent statements.\r\n";
  const struct {
    const char* Name;
    bool ThroughServer;
    std::string TDeploymentSettings::*Value;
    const char* Key;
    std::string FailureAt255;  // "" for an attach that works
  } cases[] = {
      {"password, embedded", false, &TDeploymentSettings::Password, "password", ""},  // the engine asks for none
      {"role, embedded", false, &TDeploymentSettings::SqlRoleName, "sql_role_name", ""},
      {"user, embedded", false, &TDeploymentSettings::UserName, "user_name",
       "DPB Constant (user_name) has a value longer than 31 bytes, the longest login name that Firebird accepts."},
      {"password, server", true, &TDeploymentSettings::Password, "password",
       refused + "Your user name and password are not defined. Ask your database administrator to set up a Firebird "
                 "login.\r\n"},
      {"role, server", true, &TDeploymentSettings::SqlRoleName, "sql_role_name", ""},
  };
  for (const auto& one : cases) {
    if (one.ThroughServer && !fx::ServerTestsEnabled()) continue;
    for (const size_t size : {255, 256}) {
      SCOPED_TRACE(std::string(one.Name) + ", " + std::to_string(size) + " bytes");
      TDeploymentSettings settings = TestSettings();
      settings.*one.Value = std::string(size, 'v');
      auto components = MakeComponents(settings);
      components->pFIBDatabase1.SetDBName(one.ThroughServer ? fx::ServerName(db) : db);
      const std::string failure = FailureOf([&] { components->pFIBDatabase1.Open(); });
      EXPECT_EQ(failure, size == 255
                             ? one.FailureAt255
                             : "DPB Constant (" + std::string(one.Key) + ") has a value longer than 255 bytes.");
      EXPECT_EQ(components->pFIBDatabase1.Connected(), failure.empty());
      components->pFIBDatabase1.Close();
    }
  }
}

// Through a server, a login name of 31 bytes is the server's to refuse; one of 32
// is refused by us before it is sent, since it would stop the server itself
// and every connection it serves. The server then still answers.
TEST_F(Connection, LoginNameLongerThan31BytesNeverReachesTheServer) {
  if (!fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  for (const size_t size : {31, 32}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    TDeploymentSettings settings = TestSettings();
    settings.UserName = std::string(size, 'v');
    auto components = MakeComponents(settings);
    components->pFIBDatabase1.SetDBName(fx::ServerName(db));
    EXPECT_EQ(FailureOf([&] { components->pFIBDatabase1.Open(); }),
              size == 31 ? "Form1.pFIBDatabase1:\r\nUnsuccessful execution caused by a system error that precludes "
                           "successful execution of subsequent statements.\r\nYour user name and password are not "
                           "defined. Ask your database administrator to set up a Firebird login.\r\n"
                         : "DPB Constant (user_name) has a value longer than 31 bytes, the longest login name that "
                           "Firebird accepts.");
    EXPECT_EQ(fx::Rows(fx::ServerName(db), "select count(*) from rdb$database"), (std::vector<fx::Row>{{"1"}}));
  }
}

// Destroying the components rolls back what is active and detaches, silently.
TEST_F(Connection, DestructionRollsBackAndDetaches) {
  Open();
  c->pFIBTransaction2.SetActive(true);
  SetText(c->pFIBQuery2, RowUpdateSql);
  c->pFIBQuery2.SetParamAsString("xmldsc", "pending");
  c->pFIBQuery2.SetParamAsString("id", "1");
  c->pFIBQuery2.ExecQuery();
  c.reset();
  EXPECT_EQ(fx::OtherAttachmentCount(db), 0);
  EXPECT_EQ(fx::XmldscOf(db, "1"), "old");
}

// The forced close ends everything by rollback, whatever the transactions would
// do at Close, and leaves nothing open.
TEST_F(Connection, CloseForcedRollsBackEverythingAndDetaches) {
  Open();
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
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(0, 0));
}

}  // namespace
}  // namespace ostconvert::test
