/*
 * Runs a program in a forked child and hands back its exit code and output through two files in a
 * folder the caller names. Starting and waiting are separate steps, so a test can act while the
 * child runs; both must get the same folder, because the file names are derived from it. The
 * output is read only after the child has been waited for, so what it wrote is complete.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ostconvert::test {
namespace {

std::string OutFile(const std::string& folder) { return folder + "/stdout.txt"; }
std::string ErrFile(const std::string& folder) { return folder + "/stderr.txt"; }

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string BuildDir() {
  const char* build = std::getenv("OSTCONVERT_BUILD_DIR");
  return build != nullptr ? build : ".";
}

std::string CliProgram() { return BuildDir() + "/ostconvert-cli"; }

void ExecChild(const TChildStart& start) {
  // The command line speaks the locale's language: English (C.UTF-8) unless the
  // test's own variables ask for another.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) unsetenv(name);
  setenv("LANG", "C.UTF-8", 1);
  // Comes after the defaults and overwrites, so a LANG given by the test wins over C.UTF-8.
  for (const auto& [name, value] : start.Environment) setenv(name.c_str(), value.c_str(), 1);
  // The folder changes before execv, so a relative program path is looked up from the new folder.
  if (!start.Folder.empty() && chdir(start.Folder.c_str()) != 0) _exit(126);
  std::vector<std::string> all{start.Program.empty() ? CliProgram() : start.Program};
  all.insert(all.end(), start.Args.begin(), start.Args.end());
  // These pointers lead into the strings of all, which must not change or grow from here on. execv
  // needs the null pointer as the end mark.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and stream buffers that the fork
  // copied from the test process.
  _exit(127);
}

pid_t StartChild(const TChildStart& start, const std::string& outputFolder) {
  const std::string out = OutFile(outputFolder), err = ErrFile(outputFolder);
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int n = open("/dev/null", O_RDONLY);
    dup2(n, 0);
    dup2(o, 1);
    dup2(e, 2);
    ExecChild(start);
  }
  return pid;
}

TChildResult WaitForChild(pid_t pid, const std::string& outputFolder) {
  int status = 0;
  waitpid(pid, &status, 0);
  TChildResult r;
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = ReadAll(OutFile(outputFolder));
  r.Err = ReadAll(ErrFile(outputFolder));
  return r;
}

TChildResult WaitForChildOrKill(pid_t pid, const std::string& outputFolder, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  bool hung = false;
  // With WNOHANG, waitpid returns 0 while the child still runs, so this polls about every 20 ms
  // until it ends or the limit passes.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      hung = true;
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this wait ends soon; it also collects the child, leaving no
      // zombie. The status then shows a signal, which makes ExitCode -1.
      waitpid(pid, &status, 0);
      break;
    }
    usleep(20000);
  }
  TChildResult r;
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = ReadAll(OutFile(outputFolder));
  r.Err = ReadAll(ErrFile(outputFolder));
  r.KilledAsHung = hung;
  return r;
}

TChildResult RunChild(const TChildStart& start, const std::string& outputFolder) {
  return WaitForChild(StartChild(start, outputFolder), outputFolder);
}

TChildResult RunCli(const fixture::TempDir& dir, const std::vector<std::string>& args,
                    const TEnvironment& environment) {
  return RunChild({args, environment}, dir.Path());
}

}  // namespace ostconvert::test
