// The real program, ostconvert-cli, as a child process: what needs one. Stop
// signals mid-run (on a terminal, and on a network gone silent), the terminal's
// rewritten line, the locale (its language, a Cyrillic path under "C"), the
// settings' usual places as the program finds them from its variables and its
// folder, and the exit code the process ends with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "conversion/write_back.h"
#include "platform/os.h"
#include "settings/deployment_settings.h"
#include "support/child_process.h"
#include "support/engine_support.h"
#include "support/silent_relay.h"

namespace ostconvert::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::string kUsageLine = "usage: ostconvert-cli [--check] [--settings FILE] DATABASE...\n";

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

// The client library reads file names in the process's encoding: started under
// the "C" locale, the program still opens a path with Cyrillic letters.
TEST(Program, CyrillicPathUnderTheCLocale) {
  fx::TempDir dir;
  std::filesystem::create_directory(dir.File("папка с пробелом"));
  const std::string db = dir.File("папка с пробелом/база.fdb");
  CreateThreeRowDbtable(db);
  // The child's own variables: the runner gives every child C.UTF-8 otherwise.
  const TChildResult r = RunCli(dir, {"--settings", WriteSettings(dir), db}, {{"LC_ALL", "C"}});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id = 1"), (std::vector<fx::Row>{{"<url>1</url>"}}));
}

// Our texts follow the locale: Russian under ru_* (LC_ALL, then LC_MESSAGES,
// then LANG), English otherwise; the window's fixed texts are Russian in both.
TEST(Program, TextsInTheLocalesLanguage) {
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

// Without --settings the user's copy comes first ($XDG_CONFIG_HOME, else
// ~/.config), and the messages name the file that was read; with none anywhere
// the message names every place looked at.
TEST(Program, SettingsWithoutTheOptionComeFromTheFirstPlace) {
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

// With several databases a stop beats every other outcome (130): before the rest
// began, and after them.
TEST(Program, StopSignalBeatsEveryOtherOutcome) {
  fx::TempDir dir;
  const std::string settings = WriteSettings(dir);
  const std::string failed = dir.File("notes.fdb"), missing = dir.File("none.fdb");
  std::ofstream(failed) << "no database\n";  // alone 1, and the missing one alone 2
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
TEST(Program, TerminalLineIsRewrittenInPlace) {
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
TEST(Program, StopSignalEndsTheRunBetweenRows) {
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

class ProgramThroughServer : public ::testing::Test {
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
TEST_F(ProgramThroughServer, StopEndsTheRunWhileTheNetworkIsSilent) {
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

}  // namespace
}  // namespace ostconvert::test
