// Faults during a conversion: the command-line front end killed, the server
// stopped, a row locked by another connection, bad inputs, text the connection
// cannot carry. After each, every row must hold a text that whole committed row
// writes produce (never a half-written one), every row the passes do not select
// must be byte for byte unchanged, no row may be lost, and a final run converts
// the rest.
//
// Runs inside scripts/isolated-server.sh: a private lock folder, and a private
// server on 127.0.0.1:3050 that these tests may stop and start at will.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "conversion/passes.h"
#include "fixture.h"
#include "platform/os.h"
#include "support/child_process.h"
#include "support/settings_writer.h"
#include "test_client.h"

namespace fs = std::filesystem;
namespace fx = ostconvert::fixture;
namespace tc = ostconvert::testclient;

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// ---- the program under test -------------------------------------------------------

using ostconvert::test::RunCli;
using ostconvert::test::StartChild;
using ostconvert::test::TChildResult;
using ostconvert::test::WaitForChild;

// ---- the private server -------------------------------------------------------------

bool HavePrivateServer() { return std::getenv("OSTCONVERT_SERVER_CONTROL") != nullptr; }

void Server(const char* what) {
  const std::string cmd = std::string("\"") + std::getenv("OSTCONVERT_SERVER_CONTROL") + "\" " + what;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// ---- the database and what may become of it ------------------------------------------

enum class Column { Blob, Varchar };
using Texts = std::map<int, std::string>;

std::string Cyrillic(std::mt19937& rng, int letters) {
  std::uniform_int_distribution<int> letter(0xC0, 0xFF);
  std::string w;
  for (int i = 0; i < letters; ++i) w += static_cast<char>(letter(rng));
  return w;
}

// Row i: both tag forms, urlsub only, three blanks only, or neither (a quarter
// each, the two-form rows being rarer); about `size` bytes with Cyrillic text.
std::string MakeText(int id, size_t size) {
  std::mt19937 rng(static_cast<unsigned>(id));
  std::string open = "<url>", close = "</url>";
  switch (id % 8) {
    case 0:
    case 1:
    case 2:
      open = "<urlsub>";
      close = "</urlsub>";
      break;
    case 3:
    case 4:
      open = "<url   >";
      close = "</url   >";
      break;
    default:
      break;
  }
  std::string t = "<obj n=\"" + std::to_string(id) + "\">";
  while (t.size() < size) {
    t += open + "http://x/" + std::to_string(t.size()) + close + "<p>" + Cyrillic(rng, 40) + "</p>";
    if (id % 8 == 7) t += "<urlsub>b</urlsub><url   >c</url   >";  // both forms
  }
  return t + "</obj>";
}

// Every row's text as stored: the connection's character set is the column's, so
// nothing is transliterated on the way.
Texts ReadTexts(const std::string& database, const std::string& charset = "WIN1251") {
  Texts texts;
  for (const tc::Row& row : tc::ReadAll(database, charset)) {
    const int id = static_cast<int>(row.id);
    EXPECT_TRUE(texts.emplace(id, row.null ? "<NULL>" : row.text).second) << "row " << id << " twice";
  }
  return texts;
}

// Every tenth row's text longSize bytes long, when that is given.
Texts MakeDatabase(const std::string& path, Column column, int rows, size_t size, size_t longSize = 0) {
  fx::CreateDbtable(path, "integer", column == Column::Blob ? "blob sub_type text" : "varchar(8000)");
  Texts texts;
  fx::Hold loader(path);  // one attachment for all rows
  for (int id = 1; id <= rows; ++id) {
    texts[id] = MakeText(id, longSize > 0 && id % 10 == 0 ? longSize : size);
    loader.Execute("insert into dbtable (id, xmldsc) values (?, ?)", {std::to_string(id), texts[id]});
  }
  loader.Commit();
  return texts;
}

bool SelectedBy(const std::string& text, const ostconvert::TConversionPass& pass) {
  return text.find(pass.SelectionSql.find("urlsub") != std::string::npos ? "urlsub" : "url   ") != std::string::npos;
}

// The texts a row may hold after whole row writes: its old text, pass 1's, pass 2's.
std::set<std::string> Allowed(const std::string& old) {
  const auto& passes = ostconvert::ConversionPasses();
  std::set<std::string> allowed{old};
  std::string afterFirst = old;
  if (SelectedBy(old, passes[0])) allowed.insert(afterFirst = ostconvert::RewriteTags(old, passes[0]));
  if (SelectedBy(afterFirst, passes[1])) allowed.insert(ostconvert::RewriteTags(afterFirst, passes[1]));
  if (SelectedBy(old, passes[1])) allowed.insert(ostconvert::RewriteTags(old, passes[1]));
  return allowed;
}

std::string Converted(const std::string& old) {
  const auto& passes = ostconvert::ConversionPasses();
  return ostconvert::RewriteTags(ostconvert::RewriteTags(old, passes[0]), passes[1]);
}

// Nothing lost or added; every row old or wholly rewritten; unselected rows untouched.
// Returns how many rows are already fully converted.
int ExpectWholeRows(const std::string& database, const Texts& original, const std::string& charset = "WIN1251") {
  const Texts now = ReadTexts(database, charset);
  EXPECT_EQ(now.size(), original.size()) << "rows lost or added";
  int converted = 0;
  for (const auto& [id, old] : original) {
    auto it = now.find(id);
    if (it == now.end()) {
      ADD_FAILURE() << "row " << id << " lost";
      continue;
    }
    const std::set<std::string> allowed = Allowed(old);
    if (allowed.size() == 1) {
      EXPECT_EQ(it->second, old) << "row " << id << " is not selected, yet changed";
    } else {
      EXPECT_TRUE(allowed.count(it->second)) << "row " << id << " holds a text no whole write gives";
    }
    if (it->second == Converted(old) && it->second != old) ++converted;
  }
  return converted;
}

void ExpectAllConverted(const std::string& database, const Texts& original, const std::string& charset = "WIN1251") {
  const Texts now = ReadTexts(database, charset);
  ASSERT_EQ(now.size(), original.size());
  for (const auto& [id, old] : original) EXPECT_EQ(now.at(id), Converted(old)) << "row " << id;
}

void FinalRunConvertsTheRest(const std::string& database, const Texts& original, const fx::TempDir& dir,
                             const std::string& charset = "WIN1251") {
  const TChildResult o = RunCli(dir, {database});
  EXPECT_EQ(o.ExitCode, 0) << o.Err;
  ExpectAllConverted(database, original, charset);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- SIGKILL at random moments ------------------------------------------------------

TEST(FaultTest, KilledAtRandomMomentsTwentyTimesInARow) {
  fx::TempDir dir;
  const std::string db = dir.File("killed.fdb");
  const Texts original = MakeDatabase(db, Column::Blob, 4000, 2000);
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMs(20, 700);
  int lastConverted = 0, signalled = 0;
  for (int round = 0; round < 20; ++round) {
    const pid_t pid = StartChild({{db}}, dir.Path());
    const int delay = delayMs(rng);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    kill(pid, SIGKILL);
    const TChildResult o = WaitForChild(pid, dir.Path());
    if (o.ExitCode == -1) ++signalled;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", killed after " +
                 std::to_string(delay) + " ms");
    const int converted = ExpectWholeRows(db, original);
    EXPECT_GE(converted, lastConverted) << "a committed row went back";
    lastConverted = converted;
    if (HasFailure()) break;
  }
  EXPECT_GT(signalled, 10) << "most rounds should end by the kill, not by the run's end";
  FinalRunConvertsTheRest(db, original, dir);
}

// ---- SIGKILL at an exact point of a group's write ------------------------------------------

// Through the server, with rows in groups of 50 and every tenth text a BLOB of
// ours: killed right before the second group's block, while the server works
// on it (a trigger makes one of its rows slow), or after it returned but before
// the group's transaction commits. Each row's update commits on its own inside
// the block: the rows of the blocks the server ran are durable and whole, the
// others untouched, and the next run converts the rest.
struct TKillPoint {
  const char* Name;
  const char* Call;
  const char* Statement;
  const char* KillMs;
  int LeastConverted, MostConverted;  // pass-1 rows converted when the run died
};

void PrintTo(const TKillPoint& k, std::ostream* os) { *os << k.Name; }

class KilledInAGroup : public ::testing::TestWithParam<TKillPoint> {};

TEST_P(KilledInAGroup, RowsOfTheBlocksRunAreDurableAndWhole) {
  if (!HavePrivateServer()) GTEST_SKIP() << "needs the private server of scripts/isolated-server.sh";
  const TKillPoint& point = GetParam();
  fx::TempDir dir;
  const std::string file = dir.File("group.fdb");
  const Texts original = MakeDatabase(file, Column::Blob, 400, 2000, 40000);
  // Row 184, in the second group of pass 1 (its 92nd row), takes 2 s to update
  // ('NOW' is read afresh each time, CURRENT_TIMESTAMP once per statement).
  fx::Execute(file, {"create trigger slow for dbtable before update as declare t timestamp; begin "
                     "if (new.id = 184) then begin t = cast('NOW' as timestamp); "
                     "while (datediff(millisecond from t to cast('NOW' as timestamp)) < 2000) do t = t; end end"});
  Server("start");
  const std::string db = fx::ServerName(file);
  const std::string settings = ostconvert::test::WriteSettingsFile(
      dir.File("fault-client.conf"), std::string("[connection]\nuser_name=SYSDBA\npassword=masterkey\n"
                                                 "lc_ctype=WIN1251\nsql_role_name=\n[client]\nLibraryName=") +
                                         FAULT_CLIENT + "\nSQLDialect=3\n");
  ::chmod(settings.c_str(), 0600);
  const TChildResult o = WaitForChild(StartChild({{"--settings", settings, db},
                                                  {{"OSTCONVERT_HOOK_CALL", point.Call},
                                                   {"OSTCONVERT_HOOK_STATEMENT", point.Statement},
                                                   {"OSTCONVERT_HOOK_AT", "2"},
                                                   {"OSTCONVERT_HOOK_KILL_MS", point.KillMs}}},
                                                 dir.Path()),
                                      dir.Path());
  EXPECT_EQ(o.ExitCode, -1) << "the run was not killed: " << o.Err;
  // The server may still be at the dead run's block: its attachment ends with it.
  for (int i = 0; i < 600 && fx::OtherAttachmentCount(db) > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ExpectWholeRows(db, original);
  int converted = 0;
  for (const auto& [id, text] : ReadTexts(db))
    if (SelectedBy(original.at(id), ostconvert::ConversionPasses()[0]) && text.find("urlsub") == std::string::npos)
      ++converted;
  EXPECT_GE(converted, point.LeastConverted);
  EXPECT_LE(converted, point.MostConverted);
  FinalRunConvertsTheRest(db, original, dir);
}

INSTANTIATE_TEST_SUITE_P(
    Points, KilledInAGroup,
    ::testing::Values(TKillPoint{"before_the_block", "isc_dsql_execute", "execute block", "0", 50, 50},
                      TKillPoint{"while_the_server_runs_it", "isc_dsql_execute", "execute block", "300", 50, 100},
                      TKillPoint{"before_its_commit", "isc_commit_transaction", "", "0", 100, 100}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- the server stopped mid-run --------------------------------------------------------

// Waits until at least one row of the database (read through the server) is
// converted, then stops the process; returns false on timeout.
bool StopOnceSomeRowsConverted(pid_t pid, const std::string& db, const Texts& original) {
  for (int i = 0; i < 1000; ++i) {
    int converted = 0;
    for (const auto& [id, text] : ReadTexts(fx::ServerName(db)))
      if (text != original.at(id)) ++converted;
    if (converted > 0) {
      kill(pid, SIGSTOP);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(FaultTest, ServerStoppedMidRun) {
  if (!HavePrivateServer()) GTEST_SKIP() << "needs the private server of scripts/isolated-server.sh";
  fx::TempDir dir;
  const std::string db = dir.File("server.fdb");
  const Texts original = MakeDatabase(db, Column::Blob, 1600, 2000);
  Server("start");
  pid_t pid;
  {
    // With the server holding the file, the front end's plain path goes through it.
    fx::Hold holder(fx::ServerName(db));
    pid = StartChild({{db}}, dir.Path());
    ASSERT_TRUE(StopOnceSomeRowsConverted(pid, db, original));
    Server("stop");
  }
  kill(pid, SIGCONT);
  const TChildResult o = WaitForChild(pid, dir.Path());
  RecordProperty("message", o.Err);
  EXPECT_EQ(o.ExitCode, 1) << o.Err;
  EXPECT_THAT(o.Err, HasSubstr("Form1."));
  EXPECT_THAT(o.Err, Not(HasSubstr("Готово"))) << "a stopped run reported as done:\n" << o.Err;
  // Nothing holds the file now: the checks and the last run use the embedded engine.
  const int converted = ExpectWholeRows(db, original);
  EXPECT_GT(converted, 0);
  Server("start");
  {
    fx::Hold holder(fx::ServerName(db));
    const TChildResult again = RunCli(dir, {db});
    EXPECT_EQ(again.ExitCode, 0) << again.Err;
  }
  ExpectAllConverted(db, original);
}

// ---- another connection holds an uncommitted change of one row ---------------------------

// A row that another connection holds with an uncommitted change while the run
// goes on: every other row is converted, the held row is left as it was and
// named with what to do, the run does not end "Готово" and exits 1; once the
// lock is gone the next run converts it.
TEST(FaultTest, RowLockedByAnotherConnectionMidRun) {
  if (!HavePrivateServer()) GTEST_SKIP() << "needs the private server of scripts/isolated-server.sh";
  fx::TempDir dir;
  const std::string db = dir.File("locked.fdb");
  // Through the server the rows go in groups: enough of them that the stop comes
  // with pass-1 rows still to do.
  const Texts original = MakeDatabase(db, Column::Blob, 4000, 2000);
  Server("start");
  int lockedId = 0;
  TChildResult o;
  {
    fx::Hold other(fx::ServerName(db));
    const pid_t pid = StartChild({{db}}, dir.Path());
    ASSERT_TRUE(StopOnceSomeRowsConverted(pid, db, original));
    // The last pass-1 row still unconverted: the stopped run may have a group of
    // rows in the server's hands, and has rows before the locked one left to do.
    for (const auto& [id, text] : ReadTexts(fx::ServerName(db)))
      if (text == original.at(id) && text.find("urlsub") != std::string::npos) lockedId = id;
    ASSERT_GT(lockedId, 0);
    other.Execute("update dbtable set xmldsc = xmldsc where id = " + std::to_string(lockedId));
    kill(pid, SIGCONT);
    o = WaitForChild(pid, dir.Path());
    other.Rollback();
  }
  EXPECT_EQ(o.ExitCode, 1) << o.Err;
  EXPECT_THAT(o.Err,
              HasSubstr("a new run converts it once the product lets it go:\nid " + std::to_string(lockedId) + ".\n"));
  EXPECT_THAT(o.Err, Not(HasSubstr("Готово")));
  ExpectWholeRows(db, original);
  for (const auto& [id, text] : ReadTexts(db)) {
    if (id == lockedId)
      EXPECT_EQ(text, original.at(id)) << "the locked row was written";
    else
      EXPECT_TRUE(text.find("urlsub") == std::string::npos && text.find("url   ") == std::string::npos)
          << "row " << id << " was not converted";
  }
  FinalRunConvertsTheRest(db, original, dir);
  Server("stop");
}

// ---- bad inputs ---------------------------------------------------------------------------

struct BadInput {
  const char* name;
  int exitCode;
  const char* messagePart;  // what the message must contain
};

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

// Makes the input of the case under dir; returns the command line's arguments.
std::vector<std::string> MakeBadInput(const std::string& name, const fx::TempDir& dir, std::string& file) {
  file = dir.File("input.fdb");
  if (name == "empty file") {
    std::ofstream(file, std::ios::binary);
  } else if (name == "truncated database") {
    const std::string whole = dir.File("whole.fdb");
    MakeDatabase(whole, Column::Blob, 40, 2000);
    fs::copy_file(whole, file);
    fs::resize_file(file, fs::file_size(file) / 3);
  } else if (name == "random bytes") {
    std::mt19937 rng(7);
    std::string bytes(256 * 1024, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    std::ofstream(file, std::ios::binary) << bytes;
  } else if (name == "folder") {
    file = dir.File("folder.fdb");
    fs::create_directory(file);
  } else if (name == "missing file with blanks and Cyrillic letters") {
    file = dir.File("нет такой базы.fdb");
  } else if (name == "settings naming a missing library") {
    MakeDatabase(file, Column::Blob, 40, 2000);
    const std::string settings = ostconvert::test::WriteSettingsFile(
        dir.File("missing-library.conf"),
        "[connection]\nuser_name=SYSDBA\npassword=masterkey\nlc_ctype=WIN1251\n"
        "sql_role_name=\n[client]\nLibraryName=libfbclient-missing.so.9\nSQLDialect=3\n");
    ::chmod(settings.c_str(), 0600);
    return {"--settings", settings, file};
  }
  return {file};
}

TEST_P(BadInputTest, ClearMessageAndTheFileUnchanged) {
  const BadInput& c = GetParam();
  fx::TempDir dir;
  std::string file;
  const std::vector<std::string> args = MakeBadInput(c.name, dir, file);
  const bool isFile = fs::is_regular_file(file);
  const std::string before = isFile ? FileBytes(file) : std::string();
  const TChildResult o = RunCli(dir, args);
  EXPECT_EQ(o.ExitCode, c.exitCode) << o.Err;
  EXPECT_THAT(o.Err, HasSubstr(c.messagePart));
  if (isFile) {
    EXPECT_TRUE(FileBytes(file) == before) << "the file changed";
  }
  if (std::string(c.name) == "folder") {
    EXPECT_TRUE(fs::is_directory(file) && fs::is_empty(file));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputTest,
    ::testing::Values(BadInput{"empty file", 1, "Form1.pFIBDatabase1:"},
                      BadInput{"truncated database", 1, "Form1.pFIBDatabase1:"},
                      BadInput{"random bytes", 1, "Form1.pFIBDatabase1:"},
                      BadInput{"folder", 2, "Укажите файл с базой"},
                      BadInput{"missing file with blanks and Cyrillic letters", 2, "Укажите файл с базой"},
                      BadInput{"settings naming a missing library", 1, "Can't load library libfbclient-missing.so.9"}),
    [](const ::testing::TestParamInfo<BadInput>& info) {
      std::string n;
      for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

TEST(FaultTest, PathWithBlanksAndCyrillicLettersConverts) {
  ostconvert::os::UseUtf8FileNames();  // this process's own attaches to that path
  fx::TempDir dir;
  fs::create_directory(dir.File("папка с пробелами"));
  const std::string db = dir.File("папка с пробелами/база данных 4.9.fdb");
  const Texts original = MakeDatabase(db, Column::Blob, 40, 2000);
  FinalRunConvertsTheRest(db, original, dir);
}

// A file this process may not write: an immutable file where the file system has
// the flag, else a read-only bind mount of its folder (root ignores file modes).
class Unwritable {
 public:
  explicit Unwritable(const std::string& file) : file_(file), folder_(fs::path(file).parent_path().string()) {
    if (std::system(("chattr +i '" + file_ + "' 2>/dev/null").c_str()) == 0) {
      how_ = "immutable file";
    } else if (std::system(("mount --bind '" + folder_ + "' '" + folder_ + "' && mount -o remount,ro,bind '" + folder_ +
                            "' '" + folder_ + "'")
                               .c_str()) == 0) {
      how_ = "read-only bind mount";
    }
  }
  ~Unwritable() {
    if (how_ == "immutable file") std::system(("chattr -i '" + file_ + "'").c_str());
    if (how_ == "read-only bind mount") std::system(("umount '" + folder_ + "'").c_str());
  }
  const std::string& How() const { return how_; }

 private:
  std::string file_, folder_, how_;
};

TEST(FaultTest, DatabaseWithoutWritePermission) {
  fx::TempDir dir;
  fs::create_directory(dir.File("ro"));
  const std::string db = dir.File("ro/readonly.fdb");
  const Texts original = MakeDatabase(db, Column::Blob, 40, 2000);
  const std::string before = FileBytes(db);
  TChildResult o;
  {
    Unwritable guard(db);
    if (guard.How().empty()) GTEST_SKIP() << "cannot make a file unwritable for root here";
    // The write must really be refused, or the case proves nothing.
    EXPECT_LT(::open(db.c_str(), O_WRONLY), 0) << guard.How();
    o = RunCli(dir, {db});
    EXPECT_TRUE(FileBytes(db) == before) << "the file changed";
  }
  EXPECT_EQ(o.ExitCode, 1) << o.Err;
  EXPECT_THAT(o.Err, HasSubstr("Form1."));
  EXPECT_THAT(o.Err, Not(HasSubstr("Готово")));
  ExpectWholeRows(db, original);
  FinalRunConvertsTheRest(db, original, dir);
}

// ---- text that the connection's character set cannot carry -----------------------------------

class UnrepresentableTest : public ::testing::TestWithParam<Column> {};

TEST_P(UnrepresentableTest, RunStopsAtTheRowNoLaterRowSkipped) {
  const Column column = GetParam();
  fx::TempDir dir;
  const std::string db = dir.File("utf8.fdb");
  fx::CreateDbtable(
      db, "integer",
      column == Column::Blob ? "blob sub_type text character set UTF8" : "varchar(2000) character set UTF8");
  constexpr int kBad = 6;
  {
    // Row kBad holds a CJK letter (U+65E5), which windows-1251 has no code for; so
    // the rows are written through a UTF8 connection.
    isc_db_handle utf8 = tc::Attach(db, tc::TestPassword(), "UTF8");
    isc_tr_handle tr = tc::Start(utf8);
    for (int id = 1; id <= 12; ++id)
      tc::Execute(utf8, tr,
                  "insert into dbtable values (" + std::to_string(id) + ", '<urlsub>" + std::to_string(id) +
                      "</urlsub>" + (id == kBad ? "\xE6\x97\xA5" : "") + "')");
    tc::Commit(tr);
    tc::Detach(utf8);
  }
  const Texts original = ReadTexts(db, "UTF8");
  ASSERT_EQ(original.at(kBad), "<urlsub>6</urlsub>\xE6\x97\xA5");

  const TChildResult o = RunCli(dir, {db});
  EXPECT_EQ(o.ExitCode, 1) << o.Err;
  EXPECT_THAT(o.Err, HasSubstr("Form1.pFIBQuery3:"));
  EXPECT_THAT(o.Err, HasSubstr("transliterate"));
  EXPECT_THAT(o.Err, Not(HasSubstr("Готово")));
  const Texts after = ReadTexts(db, "UTF8");
  ExpectWholeRows(db, original, "UTF8");
  for (const auto& [id, text] : after) {
    if (id < kBad) {
      EXPECT_EQ(text, Converted(original.at(id))) << "row " << id << " before the failure";
    } else {
      EXPECT_EQ(text, original.at(id)) << "row " << id << " at or after the failure";
    }
  }
  // Once the row holds text the connection can carry, a run converts the rest.
  fx::Execute(db, {"update dbtable set xmldsc = '<urlsub>6</urlsub>' where id = " + std::to_string(kBad)});
  Texts fixed = original;
  fixed[kBad] = "<urlsub>6</urlsub>";
  FinalRunConvertsTheRest(db, fixed, dir, "UTF8");
}

INSTANTIATE_TEST_SUITE_P(Columns, UnrepresentableTest, ::testing::Values(Column::Blob, Column::Varchar),
                         [](const ::testing::TestParamInfo<Column>& info) {
                           return info.param == Column::Blob ? std::string("Blob") : std::string("Varchar");
                         });

}  // namespace
