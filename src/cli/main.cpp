// ostconvert-cli: the command line (command_line.h) on the process's own streams,
// variables, folder and language, with the stop signals blocked before anything
// can start a thread (stop_signals.h). A stop that had to abandon an attach ends
// the program without the client's exit handlers, which would wait for that
// attach (fib_database.h).
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "database/fib_database.h"
#include "platform/os.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv) {
  using namespace ostconvert;
  BlockStopSignals();
  TConsoleStream out(os::TStandardStream::Output), err(os::TStandardStream::Error);
  const TCommandLineEnvironment environment{
      out,
      err,
      [](const std::string& name) {
        const char* value = std::getenv(name.c_str());
        return std::string(value != nullptr ? value : "");
      },
      os::ProgramDirectory(),
      LanguageOfEnvironment(),
      StopSignalArrived,
  };
  return FinishProgram(RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), environment));
}
