// The one seam of the program's start-up: ProgramStarted is called once the
// window is shown, just before the event loop runs. The program's own
// definition (program_started.cpp) does nothing; a test builds the same
// start-up with a definition of its own that drives the window as a user would.
#pragma once

namespace ostconvert {

class TForm1;

void ProgramStarted(TForm1& form);

}  // namespace ostconvert
