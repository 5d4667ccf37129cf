// The parts of ostconvert-cli's --help that differ between Linux and Windows: the
// forms of a DATABASE and the examples, in the system's own paths and shell.
// help_texts_posix.cpp and help_texts_win32.cpp hold them; the build picks one.
#pragma once

namespace ostconvert {

// "DATABASE is a local file ..." up to its blank line.
const char* DatabaseFormsHelp();

// "Examples:" and one command a line, each with its line end.
const char* ExamplesHelp();

}  // namespace ostconvert
