// ostconvert-cli: the command line (command_line.h), with the stop signals
// blocked before anything can start a thread (stop_signals.h).
#include "cli/command_line.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv) {
  ostconvert::BlockStopSignals();
  return ostconvert::RunCommandLine(argc, argv);
}
