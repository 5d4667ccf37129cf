// ostconvert-cli end to end, as a subprocess: exit codes, what it prints, and the
// database afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_support.h"

namespace ostconvert::test {
namespace {

// ExitCode stays -1 when a signal ended the child, so a crash can't pass for one of the exit codes
// the tests expect.
struct TResult {
  int ExitCode = -1;
  std::string Out, Err;
};

// A file that can't be opened reads as an empty string, so a failed redirection shows up as a
// mismatch in the test that compares the text.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Without OSTCONVERT_BUILD_DIR the path is relative, so the tests must then be started in the
// folder that holds the program.
std::string Program() {
  const char* build = std::getenv("OSTCONVERT_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/ostconvert-cli";
}

// Runs the program with these arguments, stdout and stderr into files (so that
// neither is a terminal).
TResult RunCli(const fx::TempDir& dir, const std::vector<std::string>& args) {
  // Both files are truncated by the child, so a second run in the same folder replaces the first
  // one's output. The result holds copies, and an earlier TResult stays valid.
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Standard input is /dev/null, so a program that tried to read it would meet end of file at
    // once instead of waiting on the terminal.
    const int n = open("/dev/null", O_RDONLY);
    dup2(n, 0);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<std::string> all{Program()};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers are taken only after the vector of strings is complete, because a later
    // insertion could move the strings and leave argv dangling. execv needs the null pointer at
    // the end.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers copied
    // from the test process, which would otherwise be run and flushed a second time. 127 is none
    // of the codes the tests expect.
    _exit(127);
  }
  int status = 0;
  // The child must have ended before its files are read, or the output could be cut short.
  waitpid(pid, &status, 0);
  TResult r;
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = ReadAll(out);
  r.Err = ReadAll(err);
  return r;
}

// The name is fixed, so each call in one folder overwrites the settings written before. Only the
// latest text is in force.
std::string WriteSettings(const fx::TempDir& dir, const std::string& text) {
  const std::string path = dir.File("test.conf");
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

const char* const kGoodSettings = "[connection]\npassword=masterkey\n";
const std::string kUsageLine = "usage: ostconvert-cli [--check] [--settings FILE] DATABASE...\n";

TEST(Cli, ConvertsAndPrintsOneLinePerPass) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);
  const TResult r = RunCli(dir, {"--settings", WriteSettings(dir, kGoodSettings), db});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, "");
  // All three rows hold an urlsub tag, hence 3 / 3. Only row 2 also holds the padded 'url   ' tag,
  // hence 1 / 1.
  EXPECT_EQ(r.Err, "Работаем\n'urlsub'-=>'url'  3 / 3\n'url   '-=>'url'  1 / 1\nГотово\n");
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<url>2</url><url>2</url>"}, {"<url>3</url>"}}));

  // Again, with the settings file installed beside the program.
  const TResult again = RunCli(dir, {db});
  // The first run left no tag of either kind, so both passes select nothing. That counts as
  // success, and the counter lines still appear.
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
  // The value is copied because setenv may invalidate the pointer getenv returned. The variable is
  // changed in the test process, since the child inherits its environment through fork, and is put
  // back before the expectations.
  const std::string previous = std::getenv("LC_ALL") != nullptr ? std::getenv("LC_ALL") : "";
  setenv("LC_ALL", "C", 1);
  const TResult r = RunCli(dir, {"--settings", WriteSettings(dir, kGoodSettings), db});
  if (previous.empty())
    unsetenv("LC_ALL");
  else
    setenv("LC_ALL", previous.c_str(), 1);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id = 1"), (std::vector<fx::Row>{{"<url>1</url>"}}));
}

TEST(Cli, MissingDatabaseFileIsExitTwo) {
  fx::TempDir dir;
  const std::string settings = WriteSettings(dir, kGoodSettings);
  // A path with no file, a folder and an empty name are all refused in the same way.
  for (const std::string& name : {dir.File("none.fdb"), dir.Path(), std::string()}) {
    SCOPED_TRACE(name);
    const TResult r = RunCli(dir, {"--settings", settings, name});
    EXPECT_EQ(r.ExitCode, 2);
    // The whole of stderr is compared: without "Работаем" in it, the refusal comes before the run
    // announces itself.
    EXPECT_EQ(r.Err, "Укажите файл с базой\n");
  }
}

TEST(Cli, UsageErrorsAreExitTwo) {
  fx::TempDir dir;
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "ostconvert-cli: no database file given\n"},
      {{"--password", "x", "a.fdb"}, "ostconvert-cli: unknown option --password\n"},
      {{"a.fdb", "--settings"}, "ostconvert-cli: --settings needs a file name\n"},
  };
  // rfind(text, 0) can match only at position 0, so it tests for a prefix: the error comes first
  // and the usage line follows it directly.
  for (const auto& [args, first] : cases) {
    SCOPED_TRACE(first);
    const TResult r = RunCli(dir, args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Err.rfind(first + kUsageLine, 0), 0u) << r.Err;
  }
  const TResult help = RunCli(dir, {"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Out.rfind(kUsageLine, 0), 0u) << help.Out;
  for (const char* option : {"--check", "--settings FILE", "--version", "--help", "ISC_USER", "ISC_PASSWORD", "130"})
    EXPECT_NE(help.Out.find(option), std::string::npos) << option;
  const TResult version = RunCli(dir, {"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out.rfind("ostconvert-cli ", 0), 0u) << version.Out;
}

TEST(Cli, FailureMessageOnStderrIsExitOne) {
  fx::TempDir dir;
  // The file exists, so it gets past the check that ends in exit code 2. It fails only when the
  // engine tries to open it, which is exit code 1.
  const std::string bogus = dir.File("notes.fdb");
  std::ofstream(bogus) << "no database\n";
  const TResult r = RunCli(dir, {"--settings", WriteSettings(dir, kGoodSettings), bogus});
  EXPECT_EQ(r.ExitCode, 1);
  // Neither pass started: no counter line.
  const std::string head = "Работаем\nForm1.pFIBDatabase1:\n";
  EXPECT_EQ(r.Err.rfind(head, 0), 0u) << r.Err;
  // A carriage return would mean either a counter redrawn in place or a line break of the
  // library's messages, which is \r\n, passed on as it was.
  EXPECT_EQ(r.Err.find('\r'), std::string::npos);
  EXPECT_EQ(r.Err.substr(r.Err.size() - 2), ".\n");
}

// A lock held by another attachment: the rows before it are converted, the run
// stops with the server's message, and the counters show how far it came.
TEST(Cli, LockConflictStopsWithTheServersMessage) {
  // Two processes share a file only through a server.
  if (!fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1 with the loopback server running";
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  for (int i = 1; i <= 3; ++i) fx::InsertRow(db, std::to_string(i), "<urlsub>" + std::to_string(i) + "</urlsub>");
  // The uncommitted update keeps row 2 locked until Rollback, so the child meets the conflict on
  // its second row.
  fx::Hold other(fx::ServerName(db));
  other.Execute("update dbtable set xmldsc = 'held' where id = 2");
  const TResult r = RunCli(dir, {"--settings", WriteSettings(dir, kGoodSettings), db});
  EXPECT_EQ(r.ExitCode, 1);
  // Three rows were selected and one was written before the conflict, so the counter stops at 1 /
  // 3. The second pass never starts and prints no line.
  EXPECT_EQ(r.Err.rfind("Работаем\n'urlsub'-=>'url'  1 / 3\nForm1.pFIBQuery2:\n", 0), 0u)
      << r.Err;
  EXPECT_NE(r.Err.find("Update conflicts with concurrent update.\n"), std::string::npos) << r.Err;
  // After the rollback row 2 has its old text again. Row 1 stays converted, because it was
  // committed on its own before the run stopped.
  other.Rollback();
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<urlsub>2</urlsub>"}, {"<urlsub>3</urlsub>"}}));
}

TEST(Cli, SettingsFailuresNameTheFileAndShowNoPassword) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  // An empty second member marks the case whose settings are well formed and which fails later,
  // when the client library is loaded.
  const std::pair<std::string, std::string> cases[] = {
      {"[connection]\nuser_name=SYSDBA\n", ": connection/password is not set.\n"},
      {"[connection]\npassword=secretpw\n[client]\nSQLDialect=5\n",
       ": client/SQLDialect is \"5\"; it must be 1, 2 or 3.\n"},
      {"[connection]\npassword=secret,pw\n",
       ": the value of connection/password is a list; put it in double quotes.\n"},
      {"[connection]\npassword=secretpw\n[client]\nLibraryName=/nonexistent/libfbclient.so.2\n", ""},
  };
  for (const auto& [text, tail] : cases) {
    SCOPED_TRACE(text);
    const std::string settings = WriteSettings(dir, text);
    const TResult r = RunCli(dir, {"--settings", settings, db});
    EXPECT_EQ(r.ExitCode, 1);
    // "secret" is the common start of both passwords used above, so this also catches one printed
    // only up to its comma.
    EXPECT_EQ(r.Err.find("secret"), std::string::npos) << r.Err;
    // A fault in the settings is reported before "Работаем". A library that can't be loaded is
    // reported after it, because the run has begun by then.
    if (!tail.empty()) {
      EXPECT_EQ(r.Err, "Settings file " + settings + tail);
    } else {
      EXPECT_EQ(r.Err,
                "Работаем\nCan't load library /nonexistent/libfbclient.so.2 \n");
    }
  }
  const TResult missing = RunCli(dir, {"--settings", dir.File("none.conf"), db});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_EQ(missing.Err, "Settings file " + dir.File("none.conf") + " does not exist.\n");
}

}  // namespace
}  // namespace ostconvert::test
