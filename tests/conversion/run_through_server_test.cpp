// Runs through the loopback server: while a server attachment holds the file, the
// run's plain-path attach falls through to the server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "support/engine_support.h"

namespace ostconvert::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class ThroughServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1 with the loopback server running";
  }
};

// Through a server the statement's own count after the first fetch is the
// client's prefetch, not the rows; the pass total must be the real number.
TEST_F(ThroughServer, FiveThousandRowsCountedToTheEnd) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  fx::Execute(
      db, {"execute block as declare i integer = 1; begin "
           "while (i <= 5000) do begin "
           "insert into dbtable values (:i, '<a><urlsub>' || :i || '</urlsub>\xcf\xf0\xe8</a>'); i = i + 1; end end"});
  fx::Hold server(fx::ServerName(db));
  auto c = MakeComponents();
  c->pFIBDatabase1.SetDBName(db);
  c->pFIBDatabase1.Open();
  EXPECT_TRUE(c->pFIBDatabase1.IsRemote());  // the parameters are described the server's way
  c->pFIBDatabase1.Close();
  c->RowsPerGroup = 50;  // through the server the counter moves after each group
  TRecordedWindow window;
  RunConversion(db, *c, window.Operations());
  const auto counters = window.CountersOf("Label5");
  ASSERT_EQ(counters.size(), 100u);
  EXPECT_EQ(counters.front(), "50 / 5000");
  EXPECT_EQ(counters.back(), "5000 / 5000");
  EXPECT_TRUE(window.CountersOf("Label6").empty());
  EXPECT_EQ(window.Calls.back(), "status Готово");
  EXPECT_FALSE(c->pFIBDatabase1.Connected());

  EXPECT_EQ(server.Rows("select count(*) from dbtable where xmldsc like '%urlsub%'"), (std::vector<fx::Row>{{"0"}}));
  EXPECT_EQ(server.Rows("select xmldsc from dbtable where id = 4321"),
            (std::vector<fx::Row>{{"<a><url>4321</url>\xcf\xf0\xe8</a>"}}));
}

// Through the server the password matters: a wrong one is refused at Open and the
// connection stays closed.
TEST_F(ThroughServer, WrongPasswordIsRefusedAtOpen) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  fx::Hold server(fx::ServerName(db));
  TDeploymentSettings settings = TestSettings();
  settings.Password = "wrongpass";
  auto c = MakeComponents(settings);
  TRecordedWindow window;
  const std::string message = FailureOf([&] { RunConversion(db, *c, window.Operations()); });
  EXPECT_THAT(message, StartsWith("Form1.pFIBDatabase1:\r\n"));
  EXPECT_THAT(message, Not(HasSubstr("wrongpass")));
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
  EXPECT_EQ(window.Calls, (std::vector<std::string>{"status Работаем"}));
}

// Named through the server, a wrong password is refused with the server's own
// message, every line of it.
TEST_F(ThroughServer, WrongPasswordGetsTheServersWholeMessage) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  TDeploymentSettings settings = TestSettings();
  settings.Password = "wrongpass";
  auto c = MakeComponents(settings);
  TRecordedWindow window;
  const std::string message =
      FailureOf([&] { RunConversion(fx::ServerName(db), *c, window.Operations(), TServerNames::Allowed); });
  EXPECT_EQ(message,
            "Form1.pFIBDatabase1:\r\n"
            "Unsuccessful execution caused by a system error that precludes successful execution of subsequent "
            "statements.\r\n"
            "Your user name and password are not defined. Ask your database administrator to set up a Firebird "
            "login.\r\n");
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
  EXPECT_EQ(window.Calls, (std::vector<std::string>{"status Работаем"}));
}

}  // namespace
}  // namespace ostconvert::test
