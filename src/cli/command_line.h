// ostconvert-cli [OPTIONS] DATABASE...
//
// Converts (or with --check only counts) each database in turn, headless, exactly
// as the window's Start does; a failure in one does not stop the others. With
// several databases a summary line per database ends the output. Exit code: the
// worst of the databases' (0 done or nothing to convert, 3 rows would change, 2
// no such database file or bad usage, 1 failed, 130 interrupted).
#pragma once

namespace ostconvert {

// The whole command line: reads the options in argv (argv[0] is the program's
// name), runs what they ask for, writes to stdout and stderr in the terminal's
// character set, and returns the exit code. The stop signals must have been
// blocked first, before any thread could start (BlockStopSignals, stop_signals.h).
int RunCommandLine(int argc, char** argv);

}  // namespace ostconvert
