// ostconvert-cli: the command line (command_line.h), with the stop signals
// blocked before anything can start a thread (stop_signals.h). A stop that had
// to abandon an attach ends the program without the client's exit handlers,
// which would wait for that attach (fib_database.h).
#include "cli/command_line.h"
#include "database/fib_database.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv) {
  ostconvert::BlockStopSignals();
  return ostconvert::FinishProgram(ostconvert::RunCommandLine(argc, argv));
}
