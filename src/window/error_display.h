// The default error display's rules, shared by every window: its caption (the
// application's title) and its text. Texts are bytes (UTF-8 on Linux,
// windows-1251 on Windows).
#pragma once

#include <exception>
#include <optional>
#include <string>

namespace ostconvert {

// The application's title from the program file's path: the name without its
// folder, cut before its first full stop, every letter after the first in lower
// case (ASCII and Cyrillic; the first character unchanged). A path that is not
// valid UTF-8 is read as windows-1251.
std::string ApplicationTitle(const std::string& programPath);

// The default error display's text: "." appended when the message is not empty
// and its last character's code is above that of "." (46).
std::string ErrorDisplayText(const std::string& message);

// What the default error display shows for a failure of any kind: its message
// for a std::exception, "Unknown error" for anything else, each through
// ErrorDisplayText. Nothing (nullopt) for EAbort, the silent failure.
std::optional<std::string> ErrorDisplayMessage(std::exception_ptr failure);

}  // namespace ostconvert
