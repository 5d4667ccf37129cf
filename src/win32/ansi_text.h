// Where our texts meet the window's ANSI calls. Inside the program every text of
// ours is UTF-8, as the sources are (no execution character set of the
// compiler's own); the ANSI calls take windows-1251. Each text is converted here,
// once, right where it is handed to such a call. File names are no text of ours:
// they stay in the system's code page throughout and go to the calls as they are.
#pragma once

#include <string>

namespace ostconvert::win32 {

// UTF-8 text in windows-1251; a character that code page lacks, and each byte
// that is no part of a UTF-8 sequence, is "?": a text that arrives in another
// encoding shows as wrong instead of passing for right.
std::string AnsiText(const std::string& utf8);

}  // namespace ostconvert::win32
