// The one way the Linux tests run a program as a child process: the command-line
// front end (or a copy of it, or another program) with its arguments, variables
// and current folder, and what it leaves: the exit code and what it wrote to
// stdout and stderr. The output goes to files, so that neither stream is a
// terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"

namespace ostconvert::test {

// The build folder (OSTCONVERT_BUILD_DIR, else "."), and the command-line front end in it.
std::string BuildDir();
std::string CliProgram();

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

// How a child starts: its arguments, variables added to its environment, the
// program (empty: CliProgram()) and the folder it starts in (empty: ours).
struct TChildStart {
  std::vector<std::string> Args;
  TEnvironment Environment = {};
  std::string Program = {};
  std::string Folder = {};
};

// What a child left. ExitCode is -1 when a signal ended it.
struct TChildResult {
  int ExitCode = -1;
  std::string Out, Err;
  bool KilledAsHung = false;  // WaitForChildOrKill's
};

// In a forked child: sets LANG=C.UTF-8 (and no LC_ALL, LC_MESSAGES or
// LANGUAGE), then the variables, enters the folder (exit 126 when it
// cannot) and replaces the process with the program (exit 127 when that fails).
[[noreturn]] void ExecChild(const TChildStart& start);

// Starts the child with stdin from /dev/null and stdout and stderr into
// stdout.txt and stderr.txt in outputFolder.
pid_t StartChild(const TChildStart& start, const std::string& outputFolder);
// Waits until the child started so has ended, and reads what it wrote.
TChildResult WaitForChild(pid_t pid, const std::string& outputFolder);
// The same, but a child still running after `limit` is taken for hung: it is
// killed (SIGKILL), and the result says so.
TChildResult WaitForChildOrKill(pid_t pid, const std::string& outputFolder, std::chrono::seconds limit);
// Both.
TChildResult RunChild(const TChildStart& start, const std::string& outputFolder);

// The command-line front end with these arguments and variables, its output in dir.
TChildResult RunCli(const fixture::TempDir& dir, const std::vector<std::string>& args,
                    const TEnvironment& environment = {});

}  // namespace ostconvert::test
