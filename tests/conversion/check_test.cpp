// The check takes the run's road: what refuses the run before its first row (a
// read-only database, a dbtable whose rows the engine will not lock, a right the
// user lacks) refuses the check the same way, so that the check never promises
// rows the run cannot write. Embedded and through the loopback server.
#include "conversion/check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "support/child_process.h"
#include "support/engine_support.h"

namespace ostconvert::test {
namespace {

using ::testing::HasSubstr;

const char* const kAll = "select id, xmldsc from dbtable order by id";
const std::string kReadOnly =
    "Form1.pFIBDatabase1: the database is read-only, so nothing can be written to it and no row is converted. Make "
    "it writable with gfix -mode read_write, then convert it.";

void CreateView(const std::string& db) { CreateViewDbtable(db, {{1, "<urlsub>1</urlsub>"}, {2, "none"}}); }

// A view whose texts the connection converts (WIN1251 read under UTF8): the
// rows cannot travel in groups, and a view takes no row lock either.
void CreateConvertedView(const std::string& db) {
  CreateViewDbtable(db, {{1, "<urlsub>1</urlsub>"}, {2, "none"}}, "win1251");
}

TDeploymentSettings Utf8Settings() {
  TDeploymentSettings s = TestSettings();
  s.LcCtype = "UTF8";
  return s;
}

void CreateReadOnly(const std::string& db) {
  CreateThreeRowDbtable(db);
  ASSERT_EQ(std::system(("gfix -mode read_only '" + db + "'").c_str()), 0);
}

// A user who may read dbtable but not update it.
const char* const kReader = "OSTCONVERT_READER";
void CreateWithReader(const std::string& db) {
  CreateThreeRowDbtable(db);
  fx::Execute(fx::ServerName(db),
              {std::string("create or alter user ") + kReader + " password 'reader' using plugin Srp",
               std::string("grant select on dbtable to ") + kReader});
}

struct TCase {
  const char* Name;
  std::function<void(const std::string&)> Create;
  bool ThroughServerOnly;
  bool RunMustFail;            // whatever the run's road becomes, it cannot write here
  const std::string* Message;  // the failure both must give, when fixed
  TDeploymentSettings Settings = TestSettings();
};

TDeploymentSettings ReaderSettings() {
  TDeploymentSettings s = TestSettings();
  s.UserName = kReader;
  s.Password = "reader";
  return s;
}

// The check first, then the run on the same database. A run that fails before
// any row is written must have been foretold by the check failing with the same
// message; a check that succeeds must have promised what the run then wrote.
TEST(CheckTakesTheRunsRoad, RefusalsOfTheRunRefuseTheCheck) {
  const TCase cases[] = {
      {"read-only database", CreateReadOnly, false, true, &kReadOnly},
      {"a view as dbtable", CreateView, false, false, nullptr},
      {"a view of two tables (no record versions)", CreateJoinViewDbtable, false, true, nullptr},
      {"a view whose texts the connection converts", CreateConvertedView, false, false, nullptr, Utf8Settings()},
      {"no UPDATE right", CreateWithReader, true, true, nullptr, ReaderSettings()},
  };
  // The reader is the server's user: dropped at the end, whatever happened.
  struct TDropReader {
    ~TDropReader() {
      if (!fx::ServerTestsEnabled()) return;
      try {
        fx::TempDir dir;
        fx::CreateDatabase(dir.File("drop.fdb"), {});
        fx::Execute(fx::ServerName(dir.File("drop.fdb")), {std::string("drop user ") + kReader + " using plugin Srp"});
      } catch (...) {
      }
    }
  } dropReader;
  for (const TCase& test : cases) {
    for (const bool throughServer : {false, true}) {
      if (test.ThroughServerOnly && !throughServer) continue;
      if (throughServer && !fx::ServerTestsEnabled()) continue;
      SCOPED_TRACE(std::string(test.Name) + (throughServer ? ", through the server" : ", embedded"));
      fx::TempDir dir;
      const std::string file = dir.File("db.fdb");
      ASSERT_NO_FATAL_FAILURE(test.Create(file));
      const std::string db = DatabaseName(file, throughServer);
      const std::vector<fx::Row> before = fx::Rows(db, kAll);

      auto c = MakeComponents(test.Settings);
      std::optional<TConversionCheck> check;
      const std::string checkFailure = FailureOf([&] { check = CheckConversion(db, *c); });
      ExpectAllEnded(*c, file);
      EXPECT_EQ(fx::Rows(db, kAll), before);

      TRecordedWindow window;
      const std::string runFailure = FailureOf([&] { RunOn(db, *c, window.Operations()); });
      ExpectAllEnded(*c, file);
      const bool nothingWritten = fx::Rows(db, kAll) == before;

      if (test.RunMustFail) {
        EXPECT_NE(runFailure, "");
        EXPECT_TRUE(nothingWritten);
      }
      if (test.Message != nullptr) {
        EXPECT_EQ(runFailure, *test.Message);
      }
      // Nor does it refuse what the run converts.
      if (runFailure.empty()) {
        EXPECT_EQ(checkFailure, "");
      }
      if (!runFailure.empty() && nothingWritten) {
        EXPECT_EQ(checkFailure, runFailure);
        EXPECT_FALSE(check.has_value());
      }
      if (check) {
        EXPECT_EQ(runFailure, "");
        int wouldChange = 0;
        for (const TPassCheck& pass : check->Passes) wouldChange += pass.WouldChange;
        EXPECT_GT(wouldChange, 0);
        EXPECT_FALSE(nothingWritten);
      }
    }
  }
}

// The read-only database through the command line: the check fails (exit 1,
// never "would change") with the same words as the run.
TEST(CheckTakesTheRunsRoad, ReadOnlyDatabaseOnTheCommandLine) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateReadOnly(db);
  const std::string settings = WriteSettings(dir);
  for (const bool check : {true, false}) {
    SCOPED_TRACE(check ? "--check" : "the run");
    std::vector<std::string> args{"--settings", settings, db};
    if (check) args.insert(args.begin(), "--check");
    const TChildResult r = RunChild({args}, dir.Path());
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr(kReadOnly + "\n"));
    EXPECT_THAT(r.Err, ::testing::Not(HasSubstr("would change")));
  }
}

// A row that another connection holds with a change not yet committed is one
// the run would leave and name: the check counts it as not written and names
// it, and counts the others, instead of failing at it. Row 2 holds both tag
// forms: each pass counts it as not written, and it is named as one row.
TEST(CheckTakesTheRunsRoad, HeldRowIsNamedAsTheRunWouldLeaveIt) {
  if (!fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  CreateThreeRowDbtable(file);
  fx::Hold other(fx::ServerName(file));
  other.Execute("update dbtable set xmldsc = '<urlsub>held</urlsub>' where id = 2");
  auto c = MakeComponents();
  const TConversionCheck check = CheckConversion(fx::ServerName(file), *c);
  ASSERT_EQ(check.Passes.size(), 2U);
  EXPECT_EQ(check.Passes[0].Selected, 3);
  EXPECT_EQ(check.Passes[0].WouldChange, 2);
  EXPECT_EQ(check.Passes[0].NotWritten, 1);
  EXPECT_EQ(check.Passes[1].Selected, 1);
  EXPECT_EQ(check.Passes[1].WouldChange, 0);
  EXPECT_EQ(check.Passes[1].NotWritten, 1);
  EXPECT_EQ(check.Left.Message(TRowsLeft::WouldBe),
            "1 selected row is held by another connection (a change not yet committed); a run would leave it as it "
            "is until the product lets it go:\r\nid 2.\r\n");
  ExpectAllEnded(*c);
  other.Rollback();
}

// A VARCHAR(32765) in WIN1251 read under lc_ctype UTF8 is described as 8,191
// characters, shorter than a text of 9,017 Cyrillic letters: the run reads such
// texts as their stored bytes, and so does the check, which then counts the row
// instead of failing at it ("String right truncation").
TEST(CheckTakesTheRunsRoad, TextsLongerThanTheirDescriptionAreCounted) {
  for (const bool throughServer : {false, true}) {
    if (throughServer && !fx::ServerTestsEnabled()) continue;
    SCOPED_TRACE(throughServer ? "through the server" : "embedded");
    fx::TempDir dir;
    const std::string file = dir.File("db.fdb");
    fx::CreateDbtable(file, "integer", "varchar(32765)");
    fx::InsertRow(file, "1", "<urlsub>" + std::string(9017, '\xe6') + "</urlsub>");
    fx::InsertRow(file, "2", "<urlsub>2</urlsub>");
    TDeploymentSettings settings = TestSettings();
    settings.LcCtype = "UTF8";
    auto c = MakeComponents(settings);
    std::optional<TConversionCheck> check;
    EXPECT_EQ(FailureOf([&] { check = CheckConversion(DatabaseName(file, throughServer), *c); }), "");
    ASSERT_TRUE(check.has_value());
    EXPECT_EQ(check->Passes[0].Selected, 2);
    EXPECT_EQ(check->Passes[0].WouldChange, 2);
    EXPECT_EQ(check->Passes[0].NotWritten, 0);
    ExpectAllEnded(*c, file);
  }
}

}  // namespace
}  // namespace ostconvert::test
