/*
 * Leaves the form untouched, so start-up goes straight on to the event loop.
 */
#include "qt/program_started.h"

namespace ostconvert {

void ProgramStarted(TForm1&) {}

}  // namespace ostconvert
