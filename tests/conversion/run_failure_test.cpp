// Failures provoked for real: each is checked for its message and for what it
// leaves behind (the run ends what it opened; committed rows stay converted; the
// next run works).
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ibase.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "database/errors.h"
#include "support/engine_support.h"
#include "support/scoped_environment.h"

namespace ostconvert::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string DbWithRows(const fx::TempDir& dir, int rows, const std::string& xmldscType = "blob sub_type text",
                       const std::vector<std::string>& extraDdl = {}) {
  const std::string db = dir.File("db.fdb");
  std::vector<std::string> ddl{"create table dbtable (id integer, xmldsc " + xmldscType + ")"};
  ddl.insert(ddl.end(), extraDdl.begin(), extraDdl.end());
  fx::CreateDatabase(db, ddl);
  for (int i = 1; i <= rows; ++i) fx::InsertRow(db, std::to_string(i), "<urlsub>" + std::to_string(i) + "</urlsub>");
  return db;
}

TEST(RunFailure, MissingFileShowsTheBoxAndNothingElse) {
  fx::TempDir dir;
  auto c = MakeComponents();
  for (const std::string& name : {std::string(), dir.File("none.fdb"), dir.Path(), dir.Path() + "/"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RunAndRecord(name, *c), (std::vector<std::string>{"missing"}));
    EXPECT_EQ(c->pFIBDatabase1.DBName(), "");
    EXPECT_FALSE(c->pFIBDatabase1.Connected());
  }
}

TEST(RunFailure, FileThatIsNoDatabase) {
  fx::TempDir dir;
  const std::string bogus = dir.File("notes.fdb");
  std::ofstream(bogus) << "these are notes, not a database\n";
  const std::string db = DbWithRows(dir, 1);
  auto c = MakeComponents();
  TRecordedWindow window;
  const auto e = Thrown<EFIBInterBaseError>([&] { RunConversion(bogus, *c, window.Operations()); });
  ASSERT_TRUE(e);
  EXPECT_EQ(std::string(e->what()),
            "Form1.pFIBDatabase1:\r\n"
            "Unsuccessful execution caused by a system error that precludes successful execution of subsequent "
            "statements.\r\n"
            "I/O error during \"read\" operation for file \"" +
                bogus +
                "\".\r\n"
                "File size is less than expected.\r\n");
  EXPECT_EQ(window.Calls, (std::vector<std::string>{"status Работаем"}));
  ExpectAllEnded(*c, "");
  // The connection stayed closed, so another file can be chosen at once.
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(1, 0));
}

std::string ClientLibraryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&isc_attach_database), &info) == 0 || info.dli_fname == nullptr) return "";
  return std::filesystem::canonical(info.dli_fname).string();
}

// A relative name with a folder part is looked for beside the program (here: a
// folder the test names), never in the current directory; a failed load is not
// remembered, so the next Open tries again.
TEST(RunFailure, MissingClientLibraryIsRetriedAtTheNextRun) {
  fx::TempDir dir, programDir, currentDir;
  const std::string db = DbWithRows(dir, 1);
  const std::string library = ClientLibraryPath();
  ASSERT_FALSE(library.empty());
  TDeploymentSettings settings = TestSettings();
  settings.LibraryName = "./ostconvert-test-fbclient.so";
  auto c = MakeComponents(settings, programDir.Path());

  std::filesystem::create_symlink(library, currentDir.File("ostconvert-test-fbclient.so"));
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(currentDir.Path());
  for (int attempt = 0; attempt < 2; ++attempt) {
    TRecordedWindow window;
    try {
      RunConversion(db, *c, window.Operations());
      ADD_FAILURE() << "no failure";
    } catch (const EFIBError& e) {
      ADD_FAILURE() << "a database error: " << e.what();
    } catch (const Exception& e) {
      // The configured name, then the file tried beside the program and the loader's reason.
      EXPECT_EQ(e.Message(), "Can't load library ./ostconvert-test-fbclient.so \n" +
                                 programDir.File("ostconvert-test-fbclient.so") +
                                 ": cannot open shared object file: No such file or directory");
    }
    EXPECT_EQ(window.Calls, (std::vector<std::string>{"status Работаем"}));
    EXPECT_FALSE(c->pFIBDatabase1.Connected());
  }
  std::filesystem::current_path(previous);

  std::filesystem::create_symlink(library, programDir.File("ostconvert-test-fbclient.so"));
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(1, 0));
}

// A library that cannot be loaded: the configured name, then on a second line the
// file the loader tried and its reason, which tell a missing file from one that
// is no library.
TEST(RunFailure, ClientLibraryLoadFailureNamesTheFileAndTheReason) {
  fx::TempDir dir, programDir;
  const std::string db = DbWithRows(dir, 1);
  std::ofstream(programDir.File("text.so")) << std::string(200, 'x') << "\n";
  const std::pair<std::string, std::string> cases[] = {
      {"./missing.so", ": cannot open shared object file: No such file or directory"},
      {"./text.so", ": invalid ELF header"},
  };
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    TDeploymentSettings settings = TestSettings();
    settings.LibraryName = name;
    auto c = MakeComponents(settings, programDir.Path());
    TRecordedWindow window;
    const auto e = Thrown<Exception>([&] { RunConversion(db, *c, window.Operations()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message(), "Can't load library " + name + " \n" + programDir.File(name.substr(2)) + reason);
  }
}

TEST(RunFailure, ClientLibraryWithoutTheEntryPoints) {
  fx::TempDir dir;
  const std::string db = DbWithRows(dir, 1);
  TDeploymentSettings settings = TestSettings();
  settings.LibraryName = "libm.so.6";
  auto c = MakeComponents(settings);
  const auto e = Thrown<EOSError>([&] { RunAndRecord(db, *c); });
  ASSERT_TRUE(e);
  const std::string message = e->what();
  EXPECT_THAT(message, StartsWith("System Error.  Code: "));
  const size_t lineBreak = message.find(".\n");
  ASSERT_NE(lineBreak, std::string::npos) << message;
  EXPECT_THAT(message.substr(lineBreak), HasSubstr("libm.so.6: undefined symbol: isc_attach_database"));
  // The last line names the library and the entry point in words of our own.
  EXPECT_THAT(message,
              EndsWith("\nlibm.so.6 has no entry point isc_attach_database: it is no Firebird client library."));
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
}

TEST(RunFailure, DatabaseWithoutDbtable) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDatabase(db, {"create table other (id integer, xmldsc blob sub_type text)"});
  auto c = MakeComponents();
  TRecordedWindow window;
  const auto e = Thrown<EFIBInterBaseError>([&] { RunConversion(db, *c, window.Operations()); });
  ASSERT_TRUE(e);
  // The SQL message of the code, then the engine's lines, the position in the selection last.
  EXPECT_EQ(std::string(e->what()),
            "Form1.pFIBQuery1:\r\n"
            "Undefined name.\r\n"
            "Dynamic SQL Error.\r\n"
            "SQL error code = -204.\r\n"
            "Table unknown.\r\n"
            "DBTABLE.\r\n"
            "At line 1, column 16.\r\n");
  EXPECT_EQ(e->SQLCode, -204);
  EXPECT_EQ(window.Calls, (std::vector<std::string>{"status Работаем"}));
  ExpectAllEnded(*c, db);

  fx::CreateDatabase(dir.File("other.fdb"), {"create table dbtable (id integer, xmldsc blob sub_type text)"});
  EXPECT_EQ(RunAndRecord(dir.File("other.fdb"), *c), CallsOfRun(0, 0));
}

// A second attachment holds an uncommitted change of row 3 for the whole run:
// the no-wait read (one by one) or the guarded update (in groups) meets its lock
// at once; the other rows are converted, row 3 is tried again once they are
// done, then left as it is and named with what to do; the run does not end
// "Готово", and once the lock is gone the next run converts it. Row 3 holds both
// tag forms, so both passes leave it: it is still one row, counted and named once.
struct THeldRoad {
  const char* Name;
  bool ThroughServer;
  std::vector<std::string> Counters;
};

void PrintTo(const THeldRoad& t, std::ostream* os) { *os << t.Name; }

const THeldRoad kHeldRoads[] = {
    {"one_by_one_embedded", false, {"1 / 5", "2 / 5", "3 / 5", "4 / 5", "5 / 5"}},
    {"in_groups_through_the_server", true, {"4 / 5", "5 / 5"}},
};

class RowHeld : public ::testing::TestWithParam<THeldRoad> {};

TEST_P(RowHeld, ByAnotherAttachmentIsLeftAndNamedAndTheOthersConverted) {
  const THeldRoad& t = GetParam();
  if (t.ThroughServer && !fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string file = DbWithRows(dir, 5);
  fx::Execute(file, {"update dbtable set xmldsc = '<urlsub>3</urlsub> <url   >3</url   >' where id = 3"});
  const std::string db = DatabaseName(file, t.ThroughServer);
  auto c = MakeComponents();
  TRecordedWindow window;
  {
    fx::Hold other(db);
    other.Execute("update dbtable set xmldsc = ? where id = 3", {"held"});
    const auto e = Thrown<ERowsLeft>([&] { RunOn(db, *c, window.Operations()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(std::string(e->what()),
              "1 selected row was left as it was, since another connection held it (a change not yet committed) "
              "until its pass ended; a new run converts it once the product lets it go:\r\nid 3.\r\n");
    EXPECT_EQ(e->Count, 1);
    EXPECT_EQ(window.CountersOf("Label5"), t.Counters);
    EXPECT_NE(window.Calls.back(), "status Готово");
    ExpectAllEnded(*c);
    EXPECT_EQ(fx::OtherAttachmentCount(file), 1);  // only the holder
    other.Rollback();
  }
  EXPECT_EQ(fx::Rows(file, "select id, xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"1", "<url>1</url>"},
                                  {"2", "<url>2</url>"},
                                  {"3", "<urlsub>3</urlsub> <url   >3</url   >"},
                                  {"4", "<url>4</url>"},
                                  {"5", "<url>5</url>"}}));
  TRecordedWindow next;
  RunOn(db, *c, next.Operations());
  EXPECT_EQ(next.Calls.back(), "status Готово");
  EXPECT_EQ(fx::Rows(file, "select count(*) from dbtable where xmldsc like '%urlsub%'"), (std::vector<fx::Row>{{"0"}}));
}

INSTANTIATE_TEST_SUITE_P(Roads, RowHeld, ::testing::ValuesIn(kHeldRoads),
                         [](const auto& info) { return std::string(info.param.Name); });

// Overwrites the records of one of dbtable's data pages in the middle of the
// table (not its first), as a disk fault would; the file must not be open.
void DamageOneDataPage(const std::string& path, int relationId) {
  constexpr size_t kPageSize = 8192;  // the engine's default
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  std::vector<unsigned char> page(kPageSize);
  std::vector<std::streamoff> dataPages;
  for (std::streamoff at = 0; file.read(reinterpret_cast<char*>(page.data()), kPageSize); at += kPageSize) {
    // A data page: type 5 in its first byte; relation (2 bytes) at 20, record count at 22.
    const unsigned relation = page[20] | page[21] << 8, records = page[22] | page[23] << 8;
    if (page[0] == 5 && relation == static_cast<unsigned>(relationId) && records > 0) dataPages.push_back(at);
  }
  ASSERT_GE(dataPages.size(), 3u);
  file.clear();
  const std::streamoff at = dataPages[dataPages.size() / 2];
  file.seekg(at);
  file.read(reinterpret_cast<char*>(page.data()), kPageSize);
  const unsigned records = page[22] | page[23] << 8;
  size_t lowest = kPageSize;
  for (unsigned r = 0; r < records; ++r) {
    const size_t offset = page[24 + 4 * r] | page[25 + 4 * r] << 8;
    if (offset != 0) lowest = std::min(lowest, offset);
  }
  std::fill(page.begin() + static_cast<std::ptrdiff_t>(lowest), page.end(), 0xAB);
  file.seekp(at);
  file.write(reinterpret_cast<const char*>(page.data()), kPageSize);
}

// The selection fails part-way on a damaged page: nothing of the pass is written
// (not even the rows read before the damage), and the message says what to do.
TEST(RunFailure, SelectionThatCannotBeReadToItsEndWritesNothing) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db, "integer not null primary key");
  std::vector<std::string> inserts;
  for (int i = 1; i <= 600; ++i)
    inserts.push_back("insert into dbtable values (" + std::to_string(i) + ", '<urlsub>" + std::to_string(i) +
                      "</urlsub>" + std::string(60, 'x') + "')");
  fx::Execute(db, inserts);
  const auto relation = fx::Rows(db, "select rdb$relation_id from rdb$relations where rdb$relation_name = 'DBTABLE'");
  DamageOneDataPage(db, std::stoi(*relation.at(0).at(0)));

  auto c = MakeComponents();
  TRecordedWindow window;
  const auto e = Thrown<EFIBInterBaseError>([&] { RunConversion(db, *c, window.Operations()); });
  ASSERT_TRUE(e);
  EXPECT_THAT(std::string(e->what()), StartsWith("Form1.pFIBQuery1:\r\n"));
  EXPECT_THAT(std::string(e->what()),
              HasSubstr("\r\nThe selection could not be read to its end, so no row of this pass was written. The "
                        "database may be damaged: check it with gfix -v -full, then back it up with gbak and "
                        "restore it.\r\n"));
  EXPECT_TRUE(window.CountersOf("Label5").empty());
  ExpectAllEnded(*c, db);
  // The first rows, on an undamaged page, read through the primary key's index.
  EXPECT_EQ(fx::Rows(db, "select count(*) from dbtable where id <= 20 and xmldsc like '<urlsub>%'"),
            (std::vector<fx::Row>{{"20"}}));
}

// A fetch of the selection that fails with an invalid cursor reference is a
// failure of the run, never the end of the rows: no pass ends short as if done.
TEST(RunFailure, FetchFailingWithAnInvalidCursorIsNoEndOfTheRows) {
  fx::TempDir dir;
  const std::string db = DbWithRows(dir, 5);
  TDeploymentSettings settings = TestSettings();
  settings.LibraryName = FAULT_CLIENT;
  auto c = MakeComponents(settings);
  const TScopedEnvironment failing("OSTCONVERT_FAILING_FETCH", "3");  // the selection's third row
  TRecordedWindow window;
  const auto e = Thrown<EFIBInterBaseError>([&] { RunConversion(db, *c, window.Operations()); });
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->HasErrorCode(isc_dsql_cursor_err)) << e->what();
  EXPECT_NE(window.Calls.back(), "status Готово");
  ExpectAllEnded(*c, db);
  EXPECT_EQ(fx::Rows(db, "select count(*) from dbtable where xmldsc like '<urlsub>%'"), (std::vector<fx::Row>{{"5"}}));
}

// A commit that the server refuses (a commit trigger raises): the row's change is
// rolled back by the run's clean-up, the rows before stay converted.
TEST(RunFailure, RefusedCommitLeavesTheRowUnconverted) {
  fx::TempDir dir;
  const std::string db =
      DbWithRows(dir, 3, "varchar(100)",
                 {"create exception refused 'the commit is refused'",
                  "create trigger refuse_commit on transaction commit as begin "
                  "if (exists(select 1 from dbtable where xmldsc = '<url>2</url>')) then exception refused; end"});
  auto c = MakeComponents();
  TRecordedWindow window;
  const auto e = Thrown<EFIBInterBaseError>([&] { RunConversion(db, *c, window.Operations()); });
  ASSERT_TRUE(e);
  const std::string message = e->what();
  EXPECT_THAT(message, StartsWith("Form1.pFIBTransaction2:\r\n"));
  EXPECT_THAT(message, HasSubstr("The commit is refused.\r\n"));
  EXPECT_EQ(window.CountersOf("Label5"), (std::vector<std::string>{"1 / 3"}));
  ExpectAllEnded(*c, db);
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<urlsub>2</urlsub>"}, {"<urlsub>3</urlsub>"}}));
}

// Start pressed again while a run lets messages through: the inner run fails at
// once and leaves everything to the outer run, which finishes.
TEST(RunFailure, RunEnteredDuringARunLeavesTheOuterRunAlone) {
  fx::TempDir dir;
  const std::string db = DbWithRows(dir, 2);
  auto c = MakeComponents();
  TRecordedWindow window;
  TWindowOperations operations = window.Operations();
  std::string inner;
  bool entered = false;
  operations.ProcessPendingMessages = [&] {
    window.Pump();
    if (entered) return;
    entered = true;
    TRecordedWindow innerWindow;
    inner = FailureOf([&] { RunConversion(db, *c, innerWindow.Operations()); });
  };
  RunConversion(db, *c, operations);
  EXPECT_EQ(inner, "Form1.pFIBDatabase1: a conversion run is already in progress; wait for it to end.");
  EXPECT_EQ(window.Calls, CallsOfRun(2, 0));
  ExpectAllEnded(*c, db);
}

}  // namespace
}  // namespace ostconvert::test
