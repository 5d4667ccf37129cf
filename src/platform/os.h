// The operating system's seam: loading a library and its entry points, whether a
// file (or anything) is at a path, the program's path and folder, path names and
// their encoding, reading a file, the console's text, the places of the settings
// file.
// os_posix.cpp and os_win32.cpp implement it; the build picks one.
#pragma once

#include <string>
#include <vector>

namespace ostconvert::os {

// On Linux, makes the process's character encoding UTF-8 when the environment
// leaves it at another one: the client library turns database file names into
// UTF-8 from that encoding, and our file names are UTF-8 already. Nothing on
// Windows, where names are in the ANSI code page throughout.
void UseUtf8FileNames();
struct TOsError {
  long Code = 0;
  std::string Text;
};

// Loads a shared library by exactly this name; nullptr on failure, with *error
// filled in: its Text names the file the system tried (the full path, or a bare
// name's search) and why it failed, on one line in UTF-8 (on Windows our reason
// in the reader's language, then the system's code and text). Calls
// UseUtf8FileNames first.
void* LoadLibrary(const std::string& name, TOsError* error);

// Looks up an entry point; nullptr when it is missing, with *error filled in.
void* FindSymbol(void* library, const char* name, TOsError* error);

// True when path names an existing file (a folder is no file), with path in the
// system's own encoding of file names.
bool IsExistingFile(const std::string& path);

// True when anything (a file, a folder, ...) is at path.
bool PathExists(const std::string& path);

// The running program's file, its full path in the system's encoding of file
// names; empty when the system does not say.
std::string ProgramPath();
// The folder that holds the running program, without a trailing separator; "."
// when the program's path is unknown.
std::string ProgramDirectory();

// True when name is relative but has a folder part ("./x.so", "lib/x.so"):
// such names are resolved against ProgramDirectory(), never the current directory.
bool IsRelativeWithFolder(const std::string& name);
// Joins a folder and a relative name with the platform's separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// The name made absolute against the current directory, so that the client
// library takes it for a local file (never for an alias or a server's name). A
// name that is absolute already comes back as it is; links are not resolved.
// Throws an Exception when the current directory cannot be found.
std::string AbsolutePath(const std::string& name);

// Reads the whole file, with path in the system's own encoding of file names.
// For Unreadable, *reason (when given) gets the system's text of why, in UTF-8
// ("Permission denied").
enum class TFileRead { Read, Missing, NotAFile, Unreadable };
TFileRead ReadWholeFile(const std::string& path, std::string* contents, std::string* reason = nullptr);

// The program's standard output and error.
enum class TStandardStream { Output, Error };

// True when the stream is a terminal (on Windows a console window), not a file
// or a pipe.
bool IsTerminal(TStandardStream stream);

// True when a terminal takes "\033[K" for "erase to the end of the line"; a
// Windows console shows it as characters.
bool TerminalHasEscapes();

// Writes UTF-8 text to the stream, unbuffered. On Linux the bytes go as they are
// (the terminal's UTF-8). On Windows a console gets the text through the
// console's wide-character calls, so that it reads right whatever the console's
// code page; a file or a pipe gets it in windows-1251 with CR LF line ends, a
// character that code page lacks as "?".
void WriteText(TStandardStream stream, const std::string& utf8);
// The places where a front end looks for its settings file fileName when none is
// named, in the order they are tried. POSIX: the user's own,
// $XDG_CONFIG_HOME/ostconvert/fileName (~/.config/ostconvert/fileName when
// XDG_CONFIG_HOME is unset, empty or relative; left out when HOME is not an
// absolute path either), then systemFolder/fileName, then
// programDirectory/fileName, so that a build folder keeps working. Win32:
// programDirectory/fileName only, where the Windows build keeps its settings.
std::vector<std::string> SettingsFileLocations(const std::string& fileName, const std::string& programDirectory,
                                               const std::string& systemFolder);

// The machine's folder of the settings that the build was configured with
// (/etc/ostconvert for the package); empty on Windows, which has none.
std::string SystemSettingsFolder();

}  // namespace ostconvert::os
