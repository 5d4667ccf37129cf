// The command line as a library, in this process: its exit codes, what it writes
// to each stream, and the database afterwards. The settings' usual places hold
// only what a test puts there (TNoUserSettings); the stop signals, the
// terminal, the locale and the real program's exit are program_test.cpp's.
#include "cli/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <tuple>

#include "platform/os.h"
#include "settings/deployment_settings.h"
#include "support/child_process.h"
#include "support/engine_support.h"
#include "window/text_encoding.h"

namespace ostconvert::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The user's own place comes first among the settings' usual places, and the
// platform takes it from this process's variables: here it holds nothing, so
// that a test finds only the files it names, or the one beside the program.
class TNoUserSettings : public ::testing::Environment {
 public:
  void SetUp() override { setenv("XDG_CONFIG_HOME", "/nonexistent/ostconvert-test-config", 1); }
};
::testing::Environment* const kNoUserSettings = ::testing::AddGlobalTestEnvironment(new TNoUserSettings);

// A stream that keeps what is written to it, as a file would (no terminal).
class TStringStream final : public TTextStream {
 public:
  bool IsTerminal() const override { return false; }
  void Write(const std::string& utf8) override { Text += utf8; }
  std::string Text;
};

struct TResult {
  int ExitCode = -1;
  std::string Out, Err;
};

// The command line with these arguments and variables (no other is set), in
// English, with no stop, from a program in programDirectory (by default the
// build folder, beside its settings file).
TResult RunHere(const std::vector<std::string>& args, const TEnvironment& variables = {},
                const std::string& programDirectory = BuildDir(), const std::function<bool()>& stopArrived = {}) {
  TStringStream out, err;
  const auto variable = [&](const std::string& name) {
    for (const auto& [n, value] : variables)
      if (n == name) return value;
    return std::string();
  };
  const int code = RunCommandLine(args, {out, err, variable, programDirectory, TLanguage::English, stopArrived});
  return {code, out.Text, err.Text};
}

const std::string kUsageLine = "usage: ostconvert-cli [--check] [--settings FILE] DATABASE...\n";

// The engine's lines after the name path for a file that is no database (a short text file).
std::string NotADatabaseLines(const std::string& file) {
  return "Unsuccessful execution caused by a system error that precludes successful execution of subsequent "
         "statements.\n"
         "I/O error during \"read\" operation for file \"" +
         file +
         "\".\n"
         "File size is less than expected.\n";
}

TEST(CommandLine, ConvertsAndPrintsOneLinePerPass) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);
  const TResult r = RunHere({"--settings", WriteSettings(dir), db});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "Работаем\n'urlsub'-=>'url'  3 / 3\n'url   '-=>'url'  1 / 1\nГотово\n");
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<url>2</url><url>2</url>"}, {"<url>3</url>"}}));

  // Again, with the settings file installed beside the program (and no user's copy).
  const TResult again = RunHere({db});
  EXPECT_EQ(again.ExitCode, 0);
  EXPECT_EQ(again.Err, "Работаем\n'urlsub'-=>'url'  0 / 0\n'url   '-=>'url'  0 / 0\nГотово\n");
}

TEST(CommandLine, MissingDatabaseFileIsExitTwo) {
  fx::TempDir dir;
  const std::string settings = WriteSettings(dir);
  for (const std::string& name : {dir.File("none.fdb"), dir.Path(), std::string()}) {
    SCOPED_TRACE(name);
    const TResult r = RunHere({"--settings", settings, name});
    EXPECT_EQ(r.ExitCode, 2);
    // The window's text, then the one name that it stands for.
    EXPECT_EQ(r.Err, "Укажите файл с базой\nostconvert-cli: no such database file: " + name +
                         "; check the name, or give a server's name with the file's path on it (host:/path/db.fdb).\n");
  }
}

TEST(CommandLine, UsageErrorsAreExitTwo) {
  fx::TempDir dir;
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "ostconvert-cli: no database file given\n"},
      {{"--password", "x", "a.fdb"}, "ostconvert-cli: unknown option --password\n"},
      {{"a.fdb", "--settings"}, "ostconvert-cli: --settings needs a file name\n"},
      {{"--settings", "", "a.fdb"}, "ostconvert-cli: --settings needs a file name\n"},
      {{"--settings=", "a.fdb"}, "ostconvert-cli: --settings needs a file name\n"},
  };
  for (const auto& [args, first] : cases) {
    SCOPED_TRACE(first);
    const TResult r = RunHere(args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_THAT(r.Err, StartsWith(first + kUsageLine));
  }
  const TResult help = RunHere({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_THAT(help.Out, StartsWith(kUsageLine));
  for (const char* option : {"--check", "--settings FILE", "--version", "--help", "ISC_USER", "ISC_PASSWORD", "130"})
    EXPECT_THAT(help.Out, HasSubstr(option)) << option;
  // Examples in this system's paths and shell.
  EXPECT_THAT(help.Out, HasSubstr("\nExamples:\n  ostconvert-cli /data/site1.fdb\n"));
  EXPECT_THAT(help.Out, Not(HasSubstr("C:\\")));
  const TResult version = RunHere({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_THAT(version.Out, StartsWith("ostconvert-cli "));
}

TEST(CommandLine, FailureMessageOnStderrIsExitOne) {
  fx::TempDir dir;
  const std::string bogus = dir.File("notes.fdb");
  std::ofstream(bogus) << "no database\n";
  const TResult r = RunHere({"--settings", WriteSettings(dir), bogus});
  EXPECT_EQ(r.ExitCode, 1);
  // Neither pass started: no counter line.
  // The engine's message, every line, with LF line ends, after the program's name.
  EXPECT_EQ(r.Err, "Работаем\nostconvert-cli: Form1.pFIBDatabase1:\n" + NotADatabaseLines(bogus));
}

// A row held by another attachment with a change not yet committed: the other
// rows are converted, the run names the held row and what to do, exits 1, and
// once the lock is gone the next run converts it.
TEST(CommandLine, HeldRowIsLeftAndNamedAndTheOthersConverted) {
  // The other connection and the run share the file only through a server.
  if (!fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1 with the loopback server running";
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  for (int i = 1; i <= 3; ++i) fx::InsertRow(db, std::to_string(i), "<urlsub>" + std::to_string(i) + "</urlsub>");
  fx::Hold other(fx::ServerName(db));
  other.Execute("update dbtable set xmldsc = 'held' where id = 2");
  const TResult r = RunHere({"--settings", WriteSettings(dir), db});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err,
            "Работаем\n'urlsub'-=>'url'  3 / 3\n'url   '-=>'url'  0 / 0\n"
            "ostconvert-cli: 1 selected row was left as it was, since another connection held it (a change not yet "
            "committed) until "
            "its pass ended; a new run converts it once the product lets it go:\nid 2.\n");
  other.Rollback();
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<urlsub>2</urlsub>"}, {"<url>3</url>"}}));
  other.Detach();
  EXPECT_EQ(RunHere({"--settings", WriteSettings(dir), db}).ExitCode, 0);
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<url>2</url>"}, {"<url>3</url>"}}));
}

// A row left as it was ends the run as a failure: its message, exit 1, no "Готово";
// the other rows are converted.
TEST(CommandLine, RowsLeftEndTheRunAsAFailure) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  fx::InsertRow(db, "1", "<urlsub>1</urlsub>");
  fx::InsertRow(db, std::nullopt, "<urlsub>n</urlsub>");
  fx::InsertRow(db, "3", "<urlsub>3</urlsub>");
  const TResult r = RunHere({"--settings", WriteSettings(dir), db});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err,
            "Работаем\n'urlsub'-=>'url'  3 / 3\n'url   '-=>'url'  0 / 0\n"
            "ostconvert-cli: 1 selected row was left as it was, since it cannot be written back safely; every other "
            "row is written "
            "back:\na row without an id (NULL): it cannot be found again.\n");
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id is not null order by id"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<url>3</url>"}}));
}

// The server's and the database's texts reach the terminal in UTF-8 whatever
// the connection's character set: a trigger's Cyrillic exception message, and a
// Cyrillic id in the rows-left message and in the summary, beside a database
// name with Cyrillic letters.
TEST(CommandLine, ServerTextsInTheTerminalsUtf8) {
  const std::string cyrillicStop = "\xc7\xe0\xef\xe8\xf1\xfc \xe7\xe0\xef\xf0\xe5\xf9\xe5\xed\xe0";  // windows-1251
  const std::string cyrillicId = "\xea\xeb\xfe\xf7";                                                 // "ключ"
  for (const char* charset : {"WIN1251", "NONE", "UTF8"}) {
    SCOPED_TRACE(charset);
    fx::TempDir dir;
    const std::string stopped = dir.File("запрет.fdb"), shared = dir.File("shared.fdb");
    fx::CreateDatabase(stopped, {"create table dbtable (id integer not null primary key, xmldsc blob sub_type text)",
                                 "create exception e_stop '" + cyrillicStop + "'",
                                 "create trigger t_stop for dbtable before update as begin exception e_stop; end"});
    fx::InsertRow(stopped, "1", "<urlsub>1</urlsub>");
    fx::CreateDbtable(shared, "varchar(10)");
    for (int i = 0; i < 2; ++i) fx::InsertRow(shared, cyrillicId, "<urlsub>1</urlsub>");

    const std::string settings = WriteSettings(dir, std::string(kTestSettingsText) + "lc_ctype=" + charset + "\n");
    const TResult r = RunHere({"--settings", settings, stopped, shared});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(IsValidUtf8(r.Err)) << r.Err;
    EXPECT_THAT(r.Err, HasSubstr("\nE_STOP.\nЗапись запрещена.\n"));
    EXPECT_THAT(r.Err, HasSubstr("\nid ключ: the id is shared by 2 rows.\nRows that share an id: "));
    EXPECT_THAT(r.Err, HasSubstr("\n" + stopped + ": failed: Form1.pFIBQuery2: "));
    EXPECT_THAT(r.Err, HasSubstr(" E_STOP. Запись запрещена. At trigger"));
    EXPECT_THAT(r.Err, HasSubstr("\n" + shared + ": rows left: 2 selected rows were left"));
  }
}

TEST(CommandLine, SettingsFailuresNameTheFileAndShowNoPassword) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  const std::pair<std::string, std::string> cases[] = {
      {"[connection]\nuser_name=SYSDBA\n",
       ": connection/password is not set, nor is ISC_PASSWORD; add password=... under [connection], or set "
       "ISC_PASSWORD.\n"},
      {"[connection]\npassword=secretpw\n[client]\nSQLDialect=5\n",
       ": client/SQLDialect is \"5\"; it must be 1, 2 or 3.\n"},
      {"[connection]\npassword=secret,pw\nlc_ctyp=UTF8\n",
       ": line 3: unknown key lc_ctyp in [connection]; did you mean lc_ctype? Correct the name.\n"},
      {"[connection]\npassword=secretpw\n[client]\nLibraryName=/nonexistent/libfbclient.so.2\n", ""},
  };
  for (const auto& [text, tail] : cases) {
    SCOPED_TRACE(text);
    const std::string settings = WriteSettings(dir, text);
    const TResult r = RunHere({"--settings", settings, db});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, Not(HasSubstr("secret")));
    if (!tail.empty()) {
      EXPECT_EQ(r.Err, "ostconvert-cli: Settings file " + settings + tail);
    } else {
      EXPECT_EQ(r.Err,
                "Работаем\nostconvert-cli: Can't load library /nonexistent/libfbclient.so.2 \n/nonexistent/"
                "libfbclient.so.2: cannot open shared object file: No such file or directory.\n");
    }
  }
  const TResult missing = RunHere({"--settings", dir.File("none.conf"), db});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_EQ(missing.Err, "ostconvert-cli: Settings file " + dir.File("none.conf") + " does not exist.\n");
}

// The database is checked before the settings are read.
TEST(CommandLine, MissingDatabaseIsReportedBeforeMissingSettings) {
  fx::TempDir dir;
  const TResult r = RunHere({"--settings", dir.File("none.conf"), dir.File("none.fdb")});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_THAT(r.Err, StartsWith("Укажите файл с базой\nostconvert-cli: no such database file: "));
}

// --check counts what each pass would select and change, and writes nothing; a
// conversion then leaves nothing for the next check.
TEST(CommandLine, CheckCountsAndWritesNothing) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);
  fx::InsertRow(db, "4", "<note>urlsub</note>");  // selected, but nothing to rewrite
  const std::string settings = WriteSettings(dir);
  const std::string all = "select id, xmldsc from dbtable order by id";
  const std::vector<fx::Row> before = fx::Rows(db, all);

  const TResult check = RunHere({"--check", "--settings", settings, db});
  EXPECT_EQ(check.ExitCode, 3);
  EXPECT_EQ(check.Err,
            "'urlsub'-=>'url'  4 selected, 3 would change\n"
            "'url   '-=>'url'  1 selected, 1 would change\n");
  EXPECT_EQ(fx::Rows(db, all), before);

  ASSERT_EQ(RunHere({"--settings", settings, db}).ExitCode, 0);
  const TResult after = RunHere({"--settings", settings, "--check", db});
  EXPECT_EQ(after.ExitCode, 0);
  EXPECT_EQ(after.Err,
            "'urlsub'-=>'url'  1 selected, 0 would change\n"
            "'url   '-=>'url'  0 selected, 0 would change\n");

  // A check that fails is a failure, as for a conversion; a missing file is 2.
  const std::string bogus = dir.File("notes.fdb");
  std::ofstream(bogus) << "no database\n";
  const TResult failed = RunHere({"--check", "--settings", settings, bogus});
  EXPECT_EQ(failed.ExitCode, 1);
  EXPECT_EQ(failed.Err, "ostconvert-cli: Form1.pFIBDatabase1:\n" + NotADatabaseLines(bogus));
  EXPECT_EQ(RunHere({"--check", "--settings", settings, dir.File("none.fdb")}).ExitCode, 2);
}

// --check walks the run's steps: rows the run would leave (a NULL id, an id two
// rows share) are named and counted, not counted as changes; with nothing else
// to change the check fails as the run would (exit 1), and the run agrees.
TEST(CommandLine, CheckNamesTheRowsTheRunWouldLeave) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  fx::InsertRow(db, std::nullopt, "<urlsub>n</urlsub>");
  fx::InsertRow(db, "7", "<urlsub>a</urlsub>");
  fx::InsertRow(db, "7", "<urlsub>b</urlsub>");
  const std::string settings = WriteSettings(dir);
  const std::string all = "select id, xmldsc from dbtable order by id nulls first, xmldsc";
  const std::vector<fx::Row> before = fx::Rows(db, all);

  const TResult check = RunHere({"--check", "--settings", settings, db});
  EXPECT_EQ(check.ExitCode, 1);
  EXPECT_EQ(check.Err,
            "'urlsub'-=>'url'  3 selected, 0 would change, 3 would not be written\n"
            "'url   '-=>'url'  0 selected, 0 would change\n"
            "3 selected rows would be left as they are, since they cannot be written back safely:\n"
            "a row without an id (NULL): it cannot be found again.\n"
            "id 7: the id is shared by 2 rows.\n"
            "Rows that share an id: find them with select id, count(*) from dbtable group by id having count(*) > 1, "
            "give each of them an id of its own, then run the conversion again.\n");
  EXPECT_EQ(fx::Rows(db, all), before);

  const TResult run = RunHere({"--settings", settings, db});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_THAT(run.Err, HasSubstr("3 selected rows were left as they were"));
  EXPECT_EQ(fx::Rows(db, all), before);
}

// Several databases one after another: the one that is no database fails, the
// others are converted, the summary says which, and the exit code is the worst.
TEST(CommandLine, SeveralDatabasesOneNotADatabase) {
  fx::TempDir dir;
  const std::string a = dir.File("a.fdb"), bogus = dir.File("notes.fdb"), b = dir.File("b.fdb");
  CreateThreeRowDbtable(a);
  CreateThreeRowDbtable(b);
  std::ofstream(bogus) << "no database\n";
  const TResult r = RunHere({"--settings", WriteSettings(dir), a, bogus, b});
  EXPECT_EQ(r.ExitCode, 1);
  for (const std::string& db : {a, b})
    EXPECT_EQ(fx::Rows(db, "select count(*) from dbtable where xmldsc like '%url%sub%' or xmldsc like '%url   %'"),
              (std::vector<fx::Row>{{"0"}}));
  const std::string converted = ": converted: 'urlsub'-=>'url' 3 / 3, 'url   '-=>'url' 1 / 1 (";
  const size_t summary = r.Err.find("\nSummary:\n");
  ASSERT_NE(summary, std::string::npos) << r.Err;
  const std::string tail = r.Err.substr(summary);
  EXPECT_THAT(tail, StartsWith("\nSummary:\n" + a + converted));
  EXPECT_THAT(tail, HasSubstr("\n" + bogus + ": failed: Form1.pFIBDatabase1: "));
  EXPECT_THAT(tail, HasSubstr("\n" + b + converted));
  EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 5) << tail;
  // Each database's line ends with its time.
  EXPECT_TRUE(std::regex_search(tail, std::regex("^\nSummary:\n(.* \\([0-9]+\\.[0-9] s\\)\n){3}$"))) << tail;
  // Each database's own output comes under its name.
  EXPECT_THAT(r.Err, StartsWith(a + ":\nРаботаем\n'urlsub'-=>'url'  3 / 3\n"));

  // Done and missing: the missing file decides.
  const TResult missing = RunHere({"--settings", WriteSettings(dir), a, dir.File("none.fdb")});
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_THAT(missing.Err, HasSubstr(dir.File("none.fdb") + ": no such database file ("));
}

// Each database's exit code, and with several the worst of theirs, whatever
// their order: 130 (program_test.cpp, and StopBeforeADatabaseLeavesItUnstarted),
// then 1 (failed, or rows left), 2 (no such file), 3 (--check: rows would
// change), 0.
TEST(CommandLine, ExitCodeIsTheWorstOfTheDatabases) {
  fx::TempDir dir;
  const std::string settings = WriteSettings(dir);
  const std::string done = dir.File("done.fdb"), nothing = dir.File("nothing.fdb"), changes = dir.File("changes.fdb"),
                    left = dir.File("left.fdb"), failed = dir.File("notes.fdb"), missing = dir.File("none.fdb");
  CreateThreeRowDbtable(done);     // converted by the first run, 0 ever after
  fx::CreateDbtable(nothing);      // 0, and 0 for --check
  CreateThreeRowDbtable(changes);  // only checked: 3
  fx::CreateDbtable(left);         // a row that cannot be found again: 1, and 1 for --check
  fx::InsertRow(left, std::nullopt, "<urlsub>n</urlsub>");
  std::ofstream(failed) << "no database\n";  // 1
  const struct {
    bool Check;
    std::vector<std::string> Databases;
    int ExitCode;
  } cases[] = {
      {false, {done}, 0},
      {false, {nothing}, 0},
      {false, {left}, 1},
      {false, {failed}, 1},
      {false, {missing}, 2},
      {true, {changes}, 3},
      {true, {nothing}, 0},
      {true, {left}, 1},
      {true, {failed}, 1},
      {true, {missing}, 2},
      {false, {done, nothing}, 0},
      {false, {done, failed}, 1},
      {false, {failed, done}, 1},
      {false, {missing, failed}, 1},
      {false, {failed, missing}, 1},
      {false, {left, missing}, 1},
      {false, {missing, left}, 1},
      {false, {done, missing}, 2},
      {false, {missing, done}, 2},
      {true, {changes, nothing}, 3},
      {true, {nothing, changes}, 3},
      {true, {changes, missing}, 2},
      {true, {missing, changes}, 2},
      {true, {changes, failed}, 1},
      {true, {left, changes}, 1},
      {true, {nothing, missing, failed, changes}, 1},
  };
  for (const auto& one : cases) {
    std::vector<std::string> args{"--settings", settings};
    if (one.Check) args.insert(args.begin(), "--check");
    std::string trace = one.Check ? "--check" : "run";
    for (const std::string& db : one.Databases) {
      args.push_back(db);
      trace += " " + db.substr(dir.Path().size() + 1);
    }
    SCOPED_TRACE(trace);
    const TResult r = RunHere(args);
    EXPECT_EQ(r.ExitCode, one.ExitCode) << r.Err;
  }
}

// A stop that has arrived before a database begins leaves it untouched, and
// every one after it: the summary names them, and 130 beats every other outcome.
TEST(CommandLine, StopBeforeADatabaseLeavesItUnstarted) {
  fx::TempDir dir;
  const std::string settings = WriteSettings(dir);
  const std::string db = dir.File("db.fdb"), failed = dir.File("notes.fdb"), missing = dir.File("none.fdb");
  CreateThreeRowDbtable(db);
  std::ofstream(failed) << "no database\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{db}, ""},  // one database has no summary
      {{db, failed, missing},
       "\nSummary:\n" + db + ": not started (interrupted)\n" + failed + ": not started (interrupted)\n" + missing +
           ": not started (interrupted)\n"},
  };
  for (const auto& [databases, err] : cases) {
    SCOPED_TRACE(databases.size());
    std::vector<std::string> args{"--settings", settings};
    args.insert(args.end(), databases.begin(), databases.end());
    const TResult r = RunHere(args, {}, BuildDir(), [] { return true; });
    EXPECT_EQ(r.ExitCode, 130);
    EXPECT_EQ(r.Err, err);
  }
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id = 1"), (std::vector<fx::Row>{{"<urlsub>1</urlsub>"}}));
}

class CommandLineThroughServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1 with the loopback server running";
  }
};

// Names with a server part go to the client as they are: no local file by that
// name exists, and the server converts the file. The forms without a port reach
// the test server only on the default port.
TEST_F(CommandLineThroughServer, ServerNamesGoToTheClientAsTheyAre) {
  const std::string port = fx::ServerPort();
  const bool defaultPort = port == "3050";
  const std::tuple<const char*, bool, std::function<std::string(const std::string&)>> forms[] = {
      {"host:path", defaultPort, [](const std::string& path) { return "localhost:" + path; }},
      {"host/port:path", true, [&](const std::string& path) { return "localhost/" + port + ":" + path; }},
      {"inet://", defaultPort, [](const std::string& path) { return "inet://localhost/" + path; }},
      {"inet://host:port/", true, [&](const std::string& path) { return "inet://localhost:" + port + "/" + path; }},
  };
  for (const auto& [form, reachable, nameOf] : forms) {
    if (!reachable) continue;
    SCOPED_TRACE(form);
    fx::TempDir dir;
    const std::string db = dir.File("db.fdb");
    CreateThreeRowDbtable(db);
    const std::string settings = WriteSettings(dir);
    const TResult check = RunHere({"--check", "--settings", settings, nameOf(db)});
    EXPECT_EQ(check.ExitCode, 3) << check.Err;
    const TResult r = RunHere({"--settings", settings, nameOf(db)});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "Работаем\n'urlsub'-=>'url'  3 / 3\n'url   '-=>'url'  1 / 1\nГотово\n");
    EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by id"),
              (std::vector<fx::Row>{{"<url>1</url>"}, {"<url>2</url><url>2</url>"}, {"<url>3</url>"}}));
  }
}

// ISC_USER and ISC_PASSWORD take the place of the settings' wrong password; the
// password shows nowhere.
TEST_F(CommandLineThroughServer, EnvironmentCredentialsOverrideTheSettings) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);
  const std::string settings = WriteSettings(dir, "[connection]\nuser_name=nobody\npassword=wrongpass\n");
  const std::string name = fx::ServerName(db);
  const TResult refused = RunHere({"--settings", settings, name});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(refused.Err,
            "Работаем\nostconvert-cli: Form1.pFIBDatabase1:\n"
            "Unsuccessful execution caused by a system error that precludes successful execution of subsequent "
            "statements.\n"
            "Your user name and password are not defined. Ask your database administrator to set up a Firebird "
            "login.\nThe user name was taken from user_name in " +
                settings + ", the password from password in " + settings + ".\n");
  EXPECT_THAT(refused.Err, Not(HasSubstr("wrongpass")));

  const char* password = std::getenv("OSTCONVERT_SERVER_PASSWORD");
  const std::string secret = password != nullptr ? password : "masterkey";
  const TResult r = RunHere({"--settings", settings, name}, {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", secret}});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_THAT(r.Err, Not(HasSubstr(secret)));
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id = 1"), (std::vector<fx::Row>{{"<url>1</url>"}}));
}

// The credentials table: a settings file with credentials or without them (or
// none anywhere) x ISC_USER and ISC_PASSWORD set or not; embedded, where the
// engine takes any password, and through the server, which checks both. A
// refused login says where each credential came from, never what it was.
TEST(CommandLine, CredentialsFromTheFileOrTheEnvironment) {
  fx::TempDir dir;
  const char* serverPassword = std::getenv("OSTCONVERT_SERVER_PASSWORD");
  const std::string right = serverPassword != nullptr ? serverPassword : "masterkey";
  const std::string settings = dir.File("site.conf");
  const std::string from = "The user name was taken from ";
  const std::string fileSources = "user_name in " + settings + ", the password from password in " + settings + ".\n";
  // A program's folder with no settings in it, and no user's copy.
  std::filesystem::create_directory(dir.File("prog"));
  const std::string system = os::JoinPath(os::SystemSettingsFolder(), kSettingsFileName);
  const bool systemInstalled = os::PathExists(system);

  const std::string wrong = "[connection]\nuser_name=nobody\npassword=wrongpass\n";
  const std::string none = "[client]\nSQLDialect=3\n";
  const TEnvironment unset{{"ISC_USER", ""}, {"ISC_PASSWORD", ""}};
  const TEnvironment set{{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", right}};
  const TEnvironment wrongSet{{"ISC_USER", "nobody"}, {"ISC_PASSWORD", "wrongpass"}};
  const TEnvironment passwordOnly{{"ISC_USER", ""}, {"ISC_PASSWORD", "wrongpass"}};
  struct TCase {
    const char* What;
    std::optional<std::string> FileText;  // std::nullopt: no settings file anywhere
    TEnvironment Environment;
    bool ThroughServer;
    int ExitCode;
    std::string ErrEnd;  // how a failure's stderr ends
  } cases[] = {
      {"file with them, environment unset", wrong, unset, true, 1, from + fileSources},
      {"file with them, environment set", wrong, set, true, 0, ""},
      {"file with them, both wrong", wrong, wrongSet, true, 1, from + "ISC_USER, the password from ISC_PASSWORD.\n"},
      {"file without them, environment unset", none, unset, false, 1,
       "Settings file " + settings +
           ": connection/password is not set, nor is ISC_PASSWORD; add password=... under [connection], or set "
           "ISC_PASSWORD.\n"},
      {"file without them, environment set, embedded", none, set, false, 0, ""},
      {"file without them, environment set", none, set, true, 0, ""},
      {"file with the user only, ISC_PASSWORD wrong", "[connection]\nuser_name=SYSDBA\n", passwordOnly, true, 1,
       from + "user_name in " + settings + ", the password from ISC_PASSWORD.\n"},
      {"file without them, ISC_PASSWORD wrong", none, passwordOnly, true, 1,
       from + "the built-in default (" + settings + " sets no user_name), the password from ISC_PASSWORD.\n"},
      {"no file, environment set, embedded", std::nullopt, set, false, 0, ""},
      {"no file, environment set", std::nullopt, set, true, 0, ""},
      {"no file, ISC_PASSWORD alone", std::nullopt, passwordOnly, false, 1,
       dir.File("prog/ostconvert.conf") + ". Copy the shipped ostconvert.conf to one of them.\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    if (c.ThroughServer && !fx::ServerTestsEnabled()) continue;
    if (!c.FileText && systemInstalled) continue;  // a machine's file would be found
    const std::string db = dir.File("db.fdb");
    std::filesystem::remove(db);
    CreateThreeRowDbtable(db);
    std::vector<std::string> args;
    if (c.FileText) args = {"--settings", WriteSettingsFile(settings, *c.FileText)};
    args.push_back(c.ThroughServer ? fx::ServerName(db) : db);
    const TResult r = RunHere(args, c.Environment, dir.File("prog"));
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
    EXPECT_THAT(r.Err, Not(HasSubstr("wrongpass")));
    EXPECT_THAT(r.Err, Not(HasSubstr(right)));
    if (c.ExitCode == 0) {
      EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id = 1"), (std::vector<fx::Row>{{"<url>1</url>"}}));
    } else {
      EXPECT_THAT(r.Err, EndsWith(c.ErrEnd));
      EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id = 1"),
                (std::vector<fx::Row>{{"<urlsub>1</urlsub>"}}));
    }
  }
}

// A password that ends in a blank logs in, from the settings (quoted) and from
// ISC_PASSWORD alike: it reaches the server byte for byte.
TEST_F(CommandLineThroughServer, PasswordEndingInABlankLogsIn) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);
  const std::string name = fx::ServerName(db);
  const char* const user = "OSTCONVERT_BLANK";
  fx::Execute(name, {std::string("create or alter user ") + user + " password 'sec ' using plugin Srp",
                     std::string("grant all on dbtable to ") + user});
  struct TDropUser {
    std::string Name, User;
    ~TDropUser() {
      try {
        fx::Execute(Name, {"drop user " + User + " using plugin Srp"});
      } catch (...) {
      }
    }
  } dropUser{name, user};

  const std::string quoted =
      WriteSettings(dir, std::string("[connection]\nuser_name=") + user + "\npassword=\"sec \"\n");
  const TResult fromSettings = RunHere({"--check", "--settings", quoted, name});
  EXPECT_EQ(fromSettings.ExitCode, 3) << fromSettings.Err;

  const std::string wrong = WriteSettings(dir, "[connection]\nuser_name=nobody\npassword=sec\n");
  const TResult fromEnvironment = RunHere({"--settings", wrong, name}, {{"ISC_USER", user}, {"ISC_PASSWORD", "sec "}});
  EXPECT_EQ(fromEnvironment.ExitCode, 0) << fromEnvironment.Err;
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id = 1"), (std::vector<fx::Row>{{"<url>1</url>"}}));
}

}  // namespace
}  // namespace ostconvert::test
