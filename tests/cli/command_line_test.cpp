// ostconvert-cli end to end, as a subprocess: exit codes, what it prints, and the
// database afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "platform/os.h"
#include "support/child_process.h"
#include "support/engine_support.h"
#include "window/text_encoding.h"

namespace ostconvert::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Runs the program on a pseudo-terminal; Err is everything it wrote there.
// onOutput sees the output so far after each read and may signal the program.
TChildResult RunOnTerminal(const std::vector<std::string>& args,
                           const std::function<void(const std::string&, pid_t)>& onOutput = {}) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) ExecChild({args});
  TChildResult r;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: the program has closed the terminal
    r.Err.append(buffer, static_cast<size_t>(n));
    if (onOutput) onOutput(r.Err, pid);
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

const std::string kUsageLine = "usage: ostconvert-cli [--check] [--settings FILE] DATABASE...\n";

TEST(Cli, ConvertsAndPrintsOneLinePerPass) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);
  const TChildResult r = RunCli(dir, {"--settings", WriteSettings(dir), db});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "Работаем\n'urlsub'-=>'url'  3 / 3\n'url   '-=>'url'  1 / 1\nГотово\n");
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<url>2</url><url>2</url>"}, {"<url>3</url>"}}));

  // Again, with the settings file installed beside the program (and no user's copy).
  const TChildResult again = RunCli(dir, {db}, {{"XDG_CONFIG_HOME", dir.File("no-config")}});
  EXPECT_EQ(again.ExitCode, 0);
  EXPECT_EQ(again.Err, "Работаем\n'urlsub'-=>'url'  0 / 0\n'url   '-=>'url'  0 / 0\nГотово\n");
}

// The client library reads file names in the process's encoding: started under
// the "C" locale, the program still opens a path with Cyrillic letters.
TEST(Cli, CyrillicPathUnderTheCLocale) {
  fx::TempDir dir;
  std::filesystem::create_directory(dir.File("папка с пробелом"));
  const std::string db = dir.File("папка с пробелом/база.fdb");
  CreateThreeRowDbtable(db);
  const std::string previous = std::getenv("LC_ALL") != nullptr ? std::getenv("LC_ALL") : "";
  setenv("LC_ALL", "C", 1);
  const TChildResult r = RunCli(dir, {"--settings", WriteSettings(dir), db});
  if (previous.empty())
    unsetenv("LC_ALL");
  else
    setenv("LC_ALL", previous.c_str(), 1);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id = 1"), (std::vector<fx::Row>{{"<url>1</url>"}}));
}

TEST(Cli, MissingDatabaseFileIsExitTwo) {
  fx::TempDir dir;
  const std::string settings = WriteSettings(dir);
  for (const std::string& name : {dir.File("none.fdb"), dir.Path(), std::string()}) {
    SCOPED_TRACE(name);
    const TChildResult r = RunCli(dir, {"--settings", settings, name});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Err, "Укажите файл с базой\n");
  }
}

TEST(Cli, UsageErrorsAreExitTwo) {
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
    const TChildResult r = RunCli(dir, args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_THAT(r.Err, StartsWith(first + kUsageLine));
  }
  const TChildResult help = RunCli(dir, {"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_THAT(help.Out, StartsWith(kUsageLine));
  for (const char* option : {"--check", "--settings FILE", "--version", "--help", "ISC_USER", "ISC_PASSWORD", "130"})
    EXPECT_THAT(help.Out, HasSubstr(option)) << option;
  const TChildResult version = RunCli(dir, {"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_THAT(version.Out, StartsWith("ostconvert-cli "));
}

TEST(Cli, FailureMessageOnStderrIsExitOne) {
  fx::TempDir dir;
  const std::string bogus = dir.File("notes.fdb");
  std::ofstream(bogus) << "no database\n";
  const TChildResult r = RunCli(dir, {"--settings", WriteSettings(dir), bogus});
  EXPECT_EQ(r.ExitCode, 1);
  // Neither pass started: no counter line.
  const std::string head = "Работаем\nForm1.pFIBDatabase1:\n";
  EXPECT_THAT(r.Err, StartsWith(head));
  EXPECT_THAT(r.Err, Not(HasSubstr("\r")));
  EXPECT_EQ(r.Err.substr(r.Err.size() - 2), ".\n");
}

// A row held by another attachment with a change not yet committed: the other
// rows are converted, the run names the held row and what to do, exits 1, and
// once the lock is gone the next run converts it.
TEST(Cli, HeldRowIsLeftAndNamedAndTheOthersConverted) {
  // Two processes share a file only through a server.
  if (!fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1 with the loopback server running";
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  for (int i = 1; i <= 3; ++i) fx::InsertRow(db, std::to_string(i), "<urlsub>" + std::to_string(i) + "</urlsub>");
  fx::Hold other(fx::ServerName(db));
  other.Execute("update dbtable set xmldsc = 'held' where id = 2");
  const TChildResult r = RunCli(dir, {"--settings", WriteSettings(dir), db});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err,
            "Работаем\n'urlsub'-=>'url'  3 / 3\n'url   '-=>'url'  0 / 0\n"
            "1 selected row was left as it was, since another connection held it (a change not yet committed) until "
            "its pass ended; a new run converts it once the product lets it go:\nid 2.\n");
  other.Rollback();
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<urlsub>2</urlsub>"}, {"<url>3</url>"}}));
  other.Detach();
  EXPECT_EQ(RunCli(dir, {"--settings", WriteSettings(dir), db}).ExitCode, 0);
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<url>2</url>"}, {"<url>3</url>"}}));
}

// A row left as it was ends the run as a failure: its message, exit 1, no "Готово";
// the other rows are converted.
TEST(Cli, RowsLeftEndTheRunAsAFailure) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  fx::InsertRow(db, "1", "<urlsub>1</urlsub>");
  fx::InsertRow(db, std::nullopt, "<urlsub>n</urlsub>");
  fx::InsertRow(db, "3", "<urlsub>3</urlsub>");
  const TChildResult r = RunCli(dir, {"--settings", WriteSettings(dir), db});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err,
            "Работаем\n'urlsub'-=>'url'  3 / 3\n'url   '-=>'url'  0 / 0\n"
            "1 selected row was left as it was, since it cannot be written back safely; every other row is written "
            "back:\na row without an id (NULL): it cannot be found again.\n");
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id is not null order by id"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<url>3</url>"}}));
}

// The server's and the database's texts reach the terminal in UTF-8 whatever
// the connection's character set: a trigger's Cyrillic exception message, and a
// Cyrillic id in the rows-left message and in the summary, beside a database
// name with Cyrillic letters.
TEST(Cli, ServerTextsInTheTerminalsUtf8) {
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
    const TChildResult r = RunCli(dir, {"--settings", settings, stopped, shared});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(IsValidUtf8(r.Err)) << r.Err;
    EXPECT_THAT(r.Err, HasSubstr("\nE_STOP.\nЗапись запрещена.\n"));
    EXPECT_THAT(r.Err, HasSubstr("\nid ключ: the id is shared by 2 rows.\n"));
    EXPECT_THAT(r.Err, HasSubstr("\n" + stopped + ": failed: Form1.pFIBQuery2: "));
    EXPECT_THAT(r.Err, HasSubstr(" E_STOP. Запись запрещена. At trigger"));
    EXPECT_THAT(r.Err, HasSubstr("\n" + shared + ": rows left: 2 selected rows were left"));
  }
}

TEST(Cli, SettingsFailuresNameTheFileAndShowNoPassword) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  const std::pair<std::string, std::string> cases[] = {
      {"[connection]\nuser_name=SYSDBA\n", ": connection/password is not set.\n"},
      {"[connection]\npassword=secretpw\n[client]\nSQLDialect=5\n",
       ": client/SQLDialect is \"5\"; it must be 1, 2 or 3.\n"},
      {"[connection]\npassword=secret,pw\nlc_ctyp=UTF8\n", ": line 3: unknown key lc_ctyp in [connection].\n"},
      {"[connection]\npassword=secretpw\n[client]\nLibraryName=/nonexistent/libfbclient.so.2\n", ""},
  };
  for (const auto& [text, tail] : cases) {
    SCOPED_TRACE(text);
    const std::string settings = WriteSettings(dir, text);
    const TChildResult r = RunCli(dir, {"--settings", settings, db});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, Not(HasSubstr("secret")));
    if (!tail.empty()) {
      EXPECT_EQ(r.Err, "Settings file " + settings + tail);
    } else {
      EXPECT_EQ(r.Err, "Работаем\nCan't load library /nonexistent/libfbclient.so.2 \n");
    }
  }
  const TChildResult missing = RunCli(dir, {"--settings", dir.File("none.conf"), db});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_EQ(missing.Err, "Settings file " + dir.File("none.conf") + " does not exist.\n");
}

// Without --settings the user's copy comes first ($XDG_CONFIG_HOME, else
// ~/.config), and the messages name the file that was read; with none anywhere
// the message names every place looked at.
TEST(Cli, SettingsWithoutTheOptionComeFromTheFirstPlace) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  const std::string bad = "[connection]\npassword=secretpw\nlc_ctyp=UTF8\n";
  const std::string tail = ": line 3: unknown key lc_ctyp in [connection].\n";
  for (const char* folder : {"xdg/ostconvert", "home/.config/ostconvert"})
    WriteSettingsFile(dir.File(folder) + "/ostconvert.conf", bad);
  const TChildResult xdg = RunCli(dir, {db}, {{"XDG_CONFIG_HOME", dir.File("xdg")}, {"HOME", dir.File("home")}});
  EXPECT_EQ(xdg.ExitCode, 1);
  EXPECT_EQ(xdg.Err, "Settings file " + dir.File("xdg/ostconvert/ostconvert.conf") + tail);
  const TChildResult home = RunCli(dir, {db}, {{"XDG_CONFIG_HOME", ""}, {"HOME", dir.File("home")}});
  EXPECT_EQ(home.ExitCode, 1);
  EXPECT_EQ(home.Err, "Settings file " + dir.File("home/.config/ostconvert/ostconvert.conf") + tail);

  // A copy of the program with no settings beside it, and no user's copy.
  const std::string system = os::JoinPath(os::SystemSettingsFolder(), kSettingsFileName);
  if (os::PathExists(system)) GTEST_SKIP() << system << " is installed on this machine";
  std::filesystem::create_directory(dir.File("prog"));
  std::filesystem::copy_file(CliProgram(), dir.File("prog/ostconvert-cli"));
  const TChildResult none = RunChild(
      {{db}, {{"XDG_CONFIG_HOME", dir.File("empty")}, {"HOME", dir.File("empty")}}, dir.File("prog/ostconvert-cli")},
      dir.Path());
  EXPECT_EQ(none.ExitCode, 1);
  EXPECT_EQ(none.Err, "No settings file was found; looked at " + dir.File("empty/ostconvert/ostconvert.conf") + ", " +
                          system + ", " + dir.File("prog/ostconvert.conf") + ".\n");
}

// The database is checked before the settings are read.
TEST(Cli, MissingDatabaseIsReportedBeforeMissingSettings) {
  fx::TempDir dir;
  const TChildResult r = RunCli(dir, {"--settings", dir.File("none.conf"), dir.File("none.fdb")});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Err, "Укажите файл с базой\n");
}

// --check counts what each pass would select and change, and writes nothing; a
// conversion then leaves nothing for the next check.
TEST(Cli, CheckCountsAndWritesNothing) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);
  fx::InsertRow(db, "4", "<note>urlsub</note>");  // selected, but nothing to rewrite
  const std::string settings = WriteSettings(dir);
  const std::string all = "select id, xmldsc from dbtable order by id";
  const std::vector<fx::Row> before = fx::Rows(db, all);

  const TChildResult check = RunCli(dir, {"--check", "--settings", settings, db});
  EXPECT_EQ(check.ExitCode, 3);
  EXPECT_EQ(check.Err,
            "'urlsub'-=>'url'  4 selected, 3 would change\n"
            "'url   '-=>'url'  1 selected, 1 would change\n");
  EXPECT_EQ(fx::Rows(db, all), before);

  ASSERT_EQ(RunCli(dir, {"--settings", settings, db}).ExitCode, 0);
  const TChildResult after = RunCli(dir, {"--settings", settings, "--check", db});
  EXPECT_EQ(after.ExitCode, 0);
  EXPECT_EQ(after.Err,
            "'urlsub'-=>'url'  1 selected, 0 would change\n"
            "'url   '-=>'url'  0 selected, 0 would change\n");

  // A check that fails is a failure, as for a conversion; a missing file is 2.
  const std::string bogus = dir.File("notes.fdb");
  std::ofstream(bogus) << "no database\n";
  const TChildResult failed = RunCli(dir, {"--check", "--settings", settings, bogus});
  EXPECT_EQ(failed.ExitCode, 1);
  EXPECT_THAT(failed.Err, StartsWith("Form1.pFIBDatabase1:\n"));
  EXPECT_EQ(RunCli(dir, {"--check", "--settings", settings, dir.File("none.fdb")}).ExitCode, 2);
}

// --check walks the run's steps: rows the run would leave (a NULL id, an id two
// rows share) are named and counted, not counted as changes; with nothing else
// to change the check fails as the run would (exit 1), and the run agrees.
TEST(Cli, CheckNamesTheRowsTheRunWouldLeave) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  fx::InsertRow(db, std::nullopt, "<urlsub>n</urlsub>");
  fx::InsertRow(db, "7", "<urlsub>a</urlsub>");
  fx::InsertRow(db, "7", "<urlsub>b</urlsub>");
  const std::string settings = WriteSettings(dir);
  const std::string all = "select id, xmldsc from dbtable order by id nulls first, xmldsc";
  const std::vector<fx::Row> before = fx::Rows(db, all);

  const TChildResult check = RunCli(dir, {"--check", "--settings", settings, db});
  EXPECT_EQ(check.ExitCode, 1);
  EXPECT_EQ(check.Err,
            "'urlsub'-=>'url'  3 selected, 0 would change, 3 would not be written\n"
            "'url   '-=>'url'  0 selected, 0 would change\n"
            "3 selected rows would be left as they are, since they cannot be written back safely:\n"
            "a row without an id (NULL): it cannot be found again.\n"
            "id 7: the id is shared by 2 rows.\n"
            "id 7: the id is shared by 2 rows.\n");
  EXPECT_EQ(fx::Rows(db, all), before);

  const TChildResult run = RunCli(dir, {"--settings", settings, db});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_THAT(run.Err, HasSubstr("3 selected rows were left as they were"));
  EXPECT_EQ(fx::Rows(db, all), before);
}

// Several databases one after another: the one that is no database fails, the
// others are converted, the summary says which, and the exit code is the worst.
TEST(Cli, SeveralDatabasesOneNotADatabase) {
  fx::TempDir dir;
  const std::string a = dir.File("a.fdb"), bogus = dir.File("notes.fdb"), b = dir.File("b.fdb");
  CreateThreeRowDbtable(a);
  CreateThreeRowDbtable(b);
  std::ofstream(bogus) << "no database\n";
  const TChildResult r = RunCli(dir, {"--settings", WriteSettings(dir), a, bogus, b});
  EXPECT_EQ(r.ExitCode, 1);
  for (const std::string& db : {a, b})
    EXPECT_EQ(fx::Rows(db, "select count(*) from dbtable where xmldsc like '%url%sub%' or xmldsc like '%url   %'"),
              (std::vector<fx::Row>{{"0"}}));
  const std::string converted = ": converted: 'urlsub'-=>'url' 3 / 3, 'url   '-=>'url' 1 / 1\n";
  const size_t summary = r.Err.find("\nSummary:\n");
  ASSERT_NE(summary, std::string::npos) << r.Err;
  const std::string tail = r.Err.substr(summary);
  EXPECT_THAT(tail, StartsWith("\nSummary:\n" + a + converted + bogus + ": failed: Form1.pFIBDatabase1: "));
  EXPECT_THAT(tail, HasSubstr("\n" + b + converted));
  EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 5) << tail;
  // Each database's own output comes under its name.
  EXPECT_THAT(r.Err, StartsWith(a + ":\nРаботаем\n'urlsub'-=>'url'  3 / 3\n"));

  // Done and missing: the missing file decides.
  const TChildResult missing = RunCli(dir, {"--settings", WriteSettings(dir), a, dir.File("none.fdb")});
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_THAT(missing.Err, HasSubstr(dir.File("none.fdb") + ": no such database file\n"));
}

// On a terminal the pass's line is rewritten in place and ends with the rate.
TEST(Cli, TerminalLineIsRewrittenInPlace) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  fx::Execute(db, {"execute block as declare i integer = 1; begin while (i <= 200) do begin "
                   "insert into dbtable values (:i, '<urlsub>' || :i || '</urlsub>'); i = i + 1; end end"});
  const TChildResult r = RunOnTerminal({"--settings", WriteSettings(dir), db});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // The terminal shows "\n" as "\r\n".
  EXPECT_THAT(r.Err, StartsWith("Работаем\r\n\r'urlsub'-=>'url'  1 / 200\033[K"));
  EXPECT_TRUE(
      std::regex_search(r.Err, std::regex("\r'urlsub'-=>'url'  200 / 200  [0-9]+ rows/s\033\\[K\r\nГотово\r\n$")))
      << r.Err;
  EXPECT_THAT(r.Err, Not(HasSubstr("'url   '-=>'url'")));  // pass 2 had no rows
}

// Ctrl-C or SIGTERM mid-run: the run stops after a row's commit, says how far
// each pass came and exits 130; every row is whole, and the next run does the rest.
TEST(Cli, StopSignalEndsTheRunBetweenRows) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    fx::TempDir dir;
    const std::string db = dir.File("db.fdb");
    fx::CreateDbtable(db);
    const int rows = 600;
    fx::Execute(db,
                {"execute block as declare i integer = 1; begin while (i <= " + std::to_string(rows) +
                 ") do begin insert into dbtable values (:i, '<urlsub>' || :i || '</urlsub>'); i = i + 1; end end"});
    const std::string settings = WriteSettings(dir);
    bool sent = false;
    const TChildResult r = RunOnTerminal({"--settings", settings, db}, [&](const std::string& out, pid_t pid) {
      if (!sent && out.find(" / " + std::to_string(rows)) != std::string::npos) {
        kill(pid, signal);
        sent = true;
      }
    });
    EXPECT_EQ(r.ExitCode, 130) << r.Err;
    std::smatch done;
    ASSERT_TRUE(std::regex_search(r.Err, done,
                                  std::regex("\r\nThe run was interrupted\\. Rows done: 'urlsub'-=>'url' ([0-9]+) "
                                             "rows, 'url   '-=>'url' 0 rows\\.\r\n$")))
        << r.Err;
    const int converted = std::stoi(done[1]);
    EXPECT_GT(converted, 0);
    EXPECT_LT(converted, rows);
    // Every row is one or the other, whole; exactly the counted rows are converted.
    EXPECT_EQ(fx::Rows(db, "select count(*) from dbtable where xmldsc = '<url>' || id || '</url>'"),
              (std::vector<fx::Row>{{std::to_string(converted)}}));
    EXPECT_EQ(fx::Rows(db, "select count(*) from dbtable where xmldsc = '<urlsub>' || id || '</urlsub>'"),
              (std::vector<fx::Row>{{std::to_string(rows - converted)}}));

    const TChildResult rest = RunCli(dir, {"--settings", settings, db});
    EXPECT_EQ(rest.ExitCode, 0) << rest.Err;
    const std::string left = std::to_string(rows - converted);
    EXPECT_THAT(rest.Err, HasSubstr("'urlsub'-=>'url'  " + left + " / " + left + "\n"));
    EXPECT_EQ(fx::Rows(db, "select count(*) from dbtable where xmldsc = '<url>' || id || '</url>'"),
              (std::vector<fx::Row>{{std::to_string(rows)}}));
  }
}

class CliThroughServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1 with the loopback server running";
  }
};

// Names with a server part go to the client as they are: no local file by that
// name exists, and the server converts the file.
TEST_F(CliThroughServer, ServerNamesGoToTheClientAsTheyAre) {
  const std::pair<const char*, std::function<std::string(const std::string&)>> forms[] = {
      {"host:path", [](const std::string& path) { return "localhost:" + path; }},
      {"host/port:path", [](const std::string& path) { return "localhost/3050:" + path; }},
      {"inet://", [](const std::string& path) { return "inet://localhost/" + path; }},
  };
  for (const auto& [form, nameOf] : forms) {
    SCOPED_TRACE(form);
    fx::TempDir dir;
    const std::string db = dir.File("db.fdb");
    CreateThreeRowDbtable(db);
    const std::string settings = WriteSettings(dir);
    const TChildResult check = RunCli(dir, {"--check", "--settings", settings, nameOf(db)});
    EXPECT_EQ(check.ExitCode, 3) << check.Err;
    const TChildResult r = RunCli(dir, {"--settings", settings, nameOf(db)});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "Работаем\n'urlsub'-=>'url'  3 / 3\n'url   '-=>'url'  1 / 1\nГотово\n");
    EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by id"),
              (std::vector<fx::Row>{{"<url>1</url>"}, {"<url>2</url><url>2</url>"}, {"<url>3</url>"}}));
  }
}

// ISC_USER and ISC_PASSWORD take the place of the settings' wrong password; the
// password shows nowhere.
TEST_F(CliThroughServer, EnvironmentCredentialsOverrideTheSettings) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);
  const std::string settings = WriteSettings(dir, "[connection]\nuser_name=nobody\npassword=wrongpass\n");
  const std::string name = "localhost:" + db;
  const TChildResult refused = RunCli(dir, {"--settings", settings, name});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_THAT(refused.Err, StartsWith("Работаем\nForm1.pFIBDatabase1:\n"));
  EXPECT_THAT(refused.Err, Not(HasSubstr("wrongpass")));

  const char* password = std::getenv("OSTCONVERT_SERVER_PASSWORD");
  const std::string secret = password != nullptr ? password : "masterkey";
  const TChildResult r =
      RunCli(dir, {"--settings", settings, name}, {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", secret}});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_THAT(r.Err, Not(HasSubstr(secret)));
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id = 1"), (std::vector<fx::Row>{{"<url>1</url>"}}));
}

// A password that ends in a blank logs in, from the settings (quoted) and from
// ISC_PASSWORD alike: it reaches the server byte for byte.
TEST_F(CliThroughServer, PasswordEndingInABlankLogsIn) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);
  const std::string name = "localhost:" + db;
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
  const TChildResult fromSettings = RunCli(dir, {"--check", "--settings", quoted, name});
  EXPECT_EQ(fromSettings.ExitCode, 3) << fromSettings.Err;

  const std::string wrong = WriteSettings(dir, "[connection]\nuser_name=nobody\npassword=sec\n");
  const TChildResult fromEnvironment =
      RunCli(dir, {"--settings", wrong, name}, {{"ISC_USER", user}, {"ISC_PASSWORD", "sec "}});
  EXPECT_EQ(fromEnvironment.ExitCode, 0) << fromEnvironment.Err;
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id = 1"), (std::vector<fx::Row>{{"<url>1</url>"}}));
}

}  // namespace
}  // namespace ostconvert::test
