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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <tuple>

#include "conversion/write_back.h"
#include "platform/os.h"
#include "support/child_process.h"
#include "support/engine_support.h"
#include "support/silent_relay.h"
#include "window/text_encoding.h"

namespace ostconvert::test {
namespace {

using ::testing::EndsWith;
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

// The engine's lines after the name path for a file that is no database (a short text file).
std::string NotADatabaseLines(const std::string& file) {
  return "Unsuccessful execution caused by a system error that precludes successful execution of subsequent "
         "statements.\n"
         "I/O error during \"read\" operation for file \"" +
         file +
         "\".\n"
         "File size is less than expected.\n";
}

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
  // The child's own variables: the runner gives every child C.UTF-8 otherwise.
  const TChildResult r = RunCli(dir, {"--settings", WriteSettings(dir), db}, {{"LC_ALL", "C"}});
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
    // The window's text, then the one name that it stands for.
    EXPECT_EQ(r.Err, "Укажите файл с базой\nostconvert-cli: no such database file: " + name +
                         "; check the name, or give a server's name with the file's path on it (host:/path/db.fdb).\n");
  }
}

// Our texts follow the locale: Russian under ru_* (LC_ALL, then LC_MESSAGES,
// then LANG), English otherwise; the window's fixed texts are Russian in both.
TEST(Cli, TextsInTheLocalesLanguage) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  fx::InsertRow(db, std::nullopt, "<urlsub>n</urlsub>");
  const std::string settings = WriteSettings(dir);
  const std::string noPassword = WriteSettingsFile(dir.File("bad.conf"), "[connection]\nuser_name=a\n");
  struct TCase {
    TEnvironment Environment;
    bool Russian;
  };
  const TCase cases[] = {
      {{{"LANG", "C.UTF-8"}}, false},
      {{{"LANG", "en_US.UTF-8"}}, false},
      {{{"LANG", "ru_RU.UTF-8"}}, true},
      {{{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, true},
      {{{"LANG", "C.UTF-8"}, {"LC_ALL", "ru_RU.UTF-8"}}, true},
      {{{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "C.UTF-8"}}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Environment.back().first + "=" + c.Environment.back().second);
    const TChildResult left = RunCli(dir, {"--settings", settings, db}, c.Environment);
    EXPECT_EQ(left.ExitCode, 1);
    EXPECT_THAT(left.Err, HasSubstr("Работаем\n"));
    const TChildResult help = RunCli(dir, {"--help"}, c.Environment);
    const TChildResult bad = RunCli(dir, {"--settings", noPassword, db}, c.Environment);
    const TChildResult usage = RunCli(dir, {"--bogus"}, c.Environment);
    EXPECT_EQ(usage.ExitCode, 2);
    if (c.Russian) {
      EXPECT_THAT(left.Err, HasSubstr("\nostconvert-cli: 1 выбранная строка оставлена как была, так как её нельзя "
                                      "безопасно записать обратно; все остальные строки записаны:\nстрока без id "
                                      "(NULL): её нельзя найти снова.\n"));
      EXPECT_THAT(help.Out, StartsWith("использование: ostconvert-cli [--check] [--settings ФАЙЛ] БАЗА...\n"));
      EXPECT_THAT(help.Out, HasSubstr("\nКоды выхода: 0 — переведено"));
      EXPECT_EQ(bad.Err, "ostconvert-cli: Файл настроек " + noPassword +
                             ": connection/password не задан, как и ISC_PASSWORD; добавьте password=... в раздел "
                             "[connection] или задайте ISC_PASSWORD.\n");
      EXPECT_EQ(usage.Err,
                "ostconvert-cli: неизвестный параметр --bogus\nиспользование: ostconvert-cli [--check] [--settings "
                "ФАЙЛ] БАЗА...\nПодробнее: 'ostconvert-cli --help'.\n");
    } else {
      EXPECT_THAT(left.Err, HasSubstr("\nostconvert-cli: 1 selected row was left as it was, since it cannot be "
                                      "written back safely; every other row is written back:\na row without an id "
                                      "(NULL): it cannot be found again.\n"));
      EXPECT_THAT(help.Out, StartsWith(kUsageLine));
      EXPECT_THAT(help.Out, HasSubstr("\nExit codes: 0 converted"));
      EXPECT_EQ(bad.Err, "ostconvert-cli: Settings file " + noPassword +
                             ": connection/password is not set, nor is ISC_PASSWORD; add password=... under "
                             "[connection], or set ISC_PASSWORD.\n");
      EXPECT_EQ(usage.Err,
                "ostconvert-cli: unknown option --bogus\n" + kUsageLine + "Try 'ostconvert-cli --help' for more.\n");
    }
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
  // Examples in this system's paths and shell.
  EXPECT_THAT(help.Out, HasSubstr("\nExamples:\n  ostconvert-cli /data/site1.fdb\n"));
  EXPECT_THAT(help.Out, Not(HasSubstr("C:\\")));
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
  // The engine's message, every line, with LF line ends, after the program's name.
  EXPECT_EQ(r.Err, "Работаем\nostconvert-cli: Form1.pFIBDatabase1:\n" + NotADatabaseLines(bogus));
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
            "ostconvert-cli: 1 selected row was left as it was, since another connection held it (a change not yet "
            "committed) until "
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
    EXPECT_THAT(r.Err, HasSubstr("\nid ключ: the id is shared by 2 rows.\nRows that share an id: "));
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
    const TChildResult r = RunCli(dir, {"--settings", settings, db});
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
  const TChildResult missing = RunCli(dir, {"--settings", dir.File("none.conf"), db});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_EQ(missing.Err, "ostconvert-cli: Settings file " + dir.File("none.conf") + " does not exist.\n");
}

// Without --settings the user's copy comes first ($XDG_CONFIG_HOME, else
// ~/.config), and the messages name the file that was read; with none anywhere
// the message names every place looked at.
TEST(Cli, SettingsWithoutTheOptionComeFromTheFirstPlace) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  const std::string bad = "[connection]\npassword=secretpw\nlc_ctyp=UTF8\n";
  const std::string tail = ": line 3: unknown key lc_ctyp in [connection]; did you mean lc_ctype? Correct the name.\n";
  for (const char* folder : {"xdg/ostconvert", "home/.config/ostconvert"})
    WriteSettingsFile(dir.File(folder) + "/ostconvert.conf", bad);
  const TChildResult xdg = RunCli(dir, {db}, {{"XDG_CONFIG_HOME", dir.File("xdg")}, {"HOME", dir.File("home")}});
  EXPECT_EQ(xdg.ExitCode, 1);
  EXPECT_EQ(xdg.Err, "ostconvert-cli: Settings file " + dir.File("xdg/ostconvert/ostconvert.conf") + tail);
  const TChildResult home = RunCli(dir, {db}, {{"XDG_CONFIG_HOME", ""}, {"HOME", dir.File("home")}});
  EXPECT_EQ(home.ExitCode, 1);
  EXPECT_EQ(home.Err, "ostconvert-cli: Settings file " + dir.File("home/.config/ostconvert/ostconvert.conf") + tail);

  // A copy of the program with no settings beside it, and no user's copy.
  const std::string system = os::JoinPath(os::SystemSettingsFolder(), kSettingsFileName);
  if (os::PathExists(system)) GTEST_SKIP() << system << " is installed on this machine";
  std::filesystem::create_directory(dir.File("prog"));
  std::filesystem::copy_file(CliProgram(), dir.File("prog/ostconvert-cli"));
  const TChildResult none = RunChild(
      {{db}, {{"XDG_CONFIG_HOME", dir.File("empty")}, {"HOME", dir.File("empty")}}, dir.File("prog/ostconvert-cli")},
      dir.Path());
  EXPECT_EQ(none.ExitCode, 1);
  EXPECT_EQ(none.Err, "ostconvert-cli: No settings file was found; looked at " +
                          dir.File("empty/ostconvert/ostconvert.conf") + ", " + system + ", " +
                          dir.File("prog/ostconvert.conf") + ". Copy the shipped ostconvert.conf to one of them.\n");
}

// The database is checked before the settings are read.
TEST(Cli, MissingDatabaseIsReportedBeforeMissingSettings) {
  fx::TempDir dir;
  const TChildResult r = RunCli(dir, {"--settings", dir.File("none.conf"), dir.File("none.fdb")});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_THAT(r.Err, StartsWith("Укажите файл с базой\nostconvert-cli: no such database file: "));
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
  EXPECT_EQ(failed.Err, "ostconvert-cli: Form1.pFIBDatabase1:\n" + NotADatabaseLines(bogus));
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
            "Rows that share an id: find them with select id, count(*) from dbtable group by id having count(*) > 1, "
            "give each of them an id of its own, then run the conversion again.\n");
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
  const TChildResult missing = RunCli(dir, {"--settings", WriteSettings(dir), a, dir.File("none.fdb")});
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_THAT(missing.Err, HasSubstr(dir.File("none.fdb") + ": no such database file ("));
}

// With several databases the exit code is the worst of theirs, whatever their
// order: 130, then 1 (failed, or rows left), 2 (no such file), 3 (--check: rows
// would change), 0.
TEST(Cli, SeveralDatabasesExitWithTheWorstCode) {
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
      {false, {done, nothing}, 0},   {false, {done, failed}, 1},
      {false, {failed, done}, 1},    {false, {missing, failed}, 1},
      {false, {failed, missing}, 1}, {false, {left, missing}, 1},
      {false, {missing, left}, 1},   {false, {done, missing}, 2},
      {false, {missing, done}, 2},   {true, {changes, nothing}, 3},
      {true, {nothing, changes}, 3}, {true, {changes, missing}, 2},
      {true, {missing, changes}, 2}, {true, {changes, failed}, 1},
      {true, {left, changes}, 1},    {true, {nothing, missing, failed, changes}, 1},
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
    const TChildResult r = RunCli(dir, args);
    EXPECT_EQ(r.ExitCode, one.ExitCode) << r.Err;
  }

  // A stop beats every other outcome: before the rest began, and after them.
  // Each big database has more rows than a run converts before the stop lands.
  const std::string big = dir.File("big.fdb"), bigToo = dir.File("big-too.fdb");
  for (const std::string& db : {big, bigToo}) {
    fx::CreateDbtable(db);
    fx::Execute(db, {"execute block as declare i integer = 1; begin while (i <= 6000) do begin "
                     "insert into dbtable values (:i, '<urlsub>' || :i || '</urlsub>'); i = i + 1; end end"});
  }
  const std::pair<std::vector<std::string>, std::vector<std::string>> stopped[] = {
      {{big, failed, missing}, {failed, missing}},  // the rest are not started
      {{missing, failed, bigToo}, {}},
  };
  for (const auto& [databases, notStarted] : stopped) {
    SCOPED_TRACE(databases.front());
    std::vector<std::string> args{"--settings", settings};
    args.insert(args.end(), databases.begin(), databases.end());
    bool sent = false;
    const TChildResult r = RunOnTerminal(args, [&](const std::string& out, pid_t pid) {
      if (!sent && out.find(" / 6000") != std::string::npos) {
        kill(pid, SIGTERM);
        sent = true;
      }
    });
    EXPECT_EQ(r.ExitCode, 130) << r.Err;
    for (const std::string& db : notStarted)
      EXPECT_THAT(r.Err, HasSubstr("\r\n" + db + ": not started (interrupted)\r\n"));
  }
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
    // Enough that a loaded machine still stops the run before its end.
    const int rows = 3000;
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
                                  std::regex("\r\nostconvert-cli: The run was interrupted\\. Rows done: "
                                             "'urlsub'-=>'url' ([0-9]+) rows?, 'url   '-=>'url' 0 rows\\. A new run "
                                             "goes on from there\\.\r\n$")))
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

// A stop while a server call waits on a network gone silent (TCP up, nothing
// arriving), mid-run or while the attach itself waits: the call is cut short and
// the program stops as between rows, with exit 130 and the rows done; the server
// rolls back what was open once the connection goes. Every row is whole, the
// counted ones converted (and at most the row or group whose commits went out
// before the silence, its answer lost), and a run straight to the server does
// the rest.
// --check stops the same way.
TEST_F(CliThroughServer, StopEndsTheRunWhileTheNetworkIsSilent) {
  enum TSilence { MidRun, BeforeTheAttach };
  const struct {
    int Signal;
    TSilence Silence;
    bool Check;
  } cases[] = {{SIGINT, MidRun, false},
               {SIGTERM, MidRun, false},
               {SIGINT, BeforeTheAttach, false},
               {SIGTERM, BeforeTheAttach, true}};
  for (const auto& [signal, silence, check] : cases) {
    SCOPED_TRACE(std::string(strsignal(signal)) + (silence == MidRun ? ", mid-run" : ", before the attach") +
                 (check ? ", --check" : ""));
    fx::TempDir dir;
    const std::string db = dir.File("db.fdb");
    fx::CreateDbtable(db, "integer not null primary key");
    // Enough that a run in groups is still at work when the network goes quiet.
    const int rows = 60000;
    fx::Execute(db,
                {"execute block as declare i integer = 1; begin while (i <= " + std::to_string(rows) +
                 ") do begin insert into dbtable values (:i, '<urlsub>' || :i || '</urlsub>'); i = i + 1; end end"});
    const std::string settings = WriteSettings(dir);
    const std::string direct = fx::ServerName(db);
    const std::string converted = "select count(*) from dbtable where xmldsc = '<url>' || id || '</url>'";
    const std::string unconverted = "select count(*) from dbtable where xmldsc = '<urlsub>' || id || '</urlsub>'";
    auto count = [&](const std::string& select) { return std::stoi(*fx::Rows(direct, select).at(0).at(0)); };

    TChildResult r;
    {
      SilentRelay relay(std::stoi(fx::ServerPort()));
      if (silence == BeforeTheAttach) relay.Silence();
      std::vector<std::string> args{"--settings", settings, "127.0.0.1/" + std::to_string(relay.Port()) + ":" + db};
      if (check) args.insert(args.begin(), "--check");
      const pid_t pid = StartChild({args}, dir.Path());
      if (silence == MidRun) {
        // Some rows committed and counted, then the network goes quiet under a
        // waiting call. More rows than one group (kMaxRowsPerGroup) committed
        // means the answer of an earlier call has come back: the client sends
        // a group only once the one before has been answered.
        for (int i = 0; i < 3000 && count(converted) <= kMaxRowsPerGroup; ++i) usleep(10000);
        relay.Silence();
      }
      for (int i = 0; i < 3000 && relay.Swallowed() == 0; ++i) usleep(10000);
      if (relay.Swallowed() == 0) kill(pid, SIGKILL);
      ASSERT_GT(relay.Swallowed(), 0) << "the run ended before the network went silent: "
                                      << WaitForChild(pid, dir.Path()).Err;
      kill(pid, signal);
      r = WaitForChildOrKill(pid, dir.Path(), std::chrono::seconds(30));
    }  // the relay closes its connections: the server sees its client go
    ASSERT_FALSE(r.KilledAsHung) << "the stop did not end the run: " << r.Err;
    EXPECT_EQ(r.ExitCode, 130) << r.Err;
    if (check) {
      EXPECT_EQ(r.Err, "ostconvert-cli: The run was interrupted.\n");
      continue;
    }
    std::smatch done;
    ASSERT_TRUE(std::regex_search(r.Err, done,
                                  std::regex("\nostconvert-cli: The run was interrupted\\. Rows done: 'urlsub'-=>'url' "
                                             "([0-9]+) rows?, 'url   '-=>'url' 0 rows\\. A new run goes on from "
                                             "there\\.\n$")))
        << r.Err;
    const int counted = std::stoi(done[1]);
    if (silence == MidRun) {
      EXPECT_GT(counted, 0);
    }

    for (int i = 0; i < 3000 && fx::OtherAttachmentCount(direct) > 0; ++i) usleep(10000);
    const int committed = count(converted);
    EXPECT_GE(committed, counted);
    // At most the rows whose commits went out before the silence: one row, or
    // one group, each committed whole.
    EXPECT_LE(committed, counted + kMaxRowsPerGroup);
    EXPECT_EQ(count(unconverted), rows - committed);

    const TChildResult rest = RunCli(dir, {"--settings", settings, direct});
    EXPECT_EQ(rest.ExitCode, 0) << rest.Err;
    EXPECT_EQ(count(converted), rows);
  }
}

// Names with a server part go to the client as they are: no local file by that
// name exists, and the server converts the file. The forms without a port reach
// the test server only on the default port.
TEST_F(CliThroughServer, ServerNamesGoToTheClientAsTheyAre) {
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
  const std::string name = fx::ServerName(db);
  const TChildResult refused = RunCli(dir, {"--settings", settings, name});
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
  const TChildResult r =
      RunCli(dir, {"--settings", settings, name}, {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", secret}});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_THAT(r.Err, Not(HasSubstr(secret)));
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id = 1"), (std::vector<fx::Row>{{"<url>1</url>"}}));
}

// The credentials table: a settings file with credentials or without them (or
// none anywhere) x ISC_USER and ISC_PASSWORD set or not; embedded, where the
// engine takes any password, and through the server, which checks both. A
// refused login says where each credential came from, never what it was.
TEST(Cli, CredentialsFromTheFileOrTheEnvironment) {
  fx::TempDir dir;
  const char* serverPassword = std::getenv("OSTCONVERT_SERVER_PASSWORD");
  const std::string right = serverPassword != nullptr ? serverPassword : "masterkey";
  const std::string settings = dir.File("site.conf");
  const std::string from = "The user name was taken from ";
  const std::string fileSources = "user_name in " + settings + ", the password from password in " + settings + ".\n";
  // A copy of the program with no settings beside it, and no user's copy.
  std::filesystem::create_directory(dir.File("prog"));
  std::filesystem::copy_file(CliProgram(), dir.File("prog/ostconvert-cli"));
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
    TEnvironment environment = c.Environment;
    environment.insert(environment.end(), {{"XDG_CONFIG_HOME", dir.File("empty")}, {"HOME", dir.File("empty")}});
    const TChildResult r = RunChild({args, environment, dir.File("prog/ostconvert-cli")}, dir.Path());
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
TEST_F(CliThroughServer, PasswordEndingInABlankLogsIn) {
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
