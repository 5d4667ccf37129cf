// The rules that every front end's window follows, pure and shared: the value of
// the file field, what the browse dialog is offered, the application's title and
// the text of the default error display. Texts are bytes (UTF-8 on Linux,
// windows-1251 on Windows).
#pragma once

#include <functional>
#include <string>

namespace ostconvert {

// Asks the file system; kept apart so that every platform and every test can
// answer in its own way.
struct TPathProbe {
  std::function<bool(const std::string&)> IsExistingFile;
  std::function<bool(const std::string&)> IsExistingFolder;
  char Separator;  // appended to a folder's path: '\\' on Windows, '/' elsewhere
};

// The FileName value of the field's text: the text itself when it names an
// existing file; an existing folder with the separator appended; otherwise the
// first word, read as a command line reads it (quotes group and are dropped).
std::string FileNameValue(const std::string& text, const TPathProbe& probe);

// The first word of a text, as a command line reads it; empty when there is none.
std::string FirstWord(const std::string& text);

// What the browse dialog is offered for the field's FileName value. Valid is
// false for an empty name or one holding a character that no file name may hold;
// the dialog then keeps what it had. Otherwise StartFolder is the name's folder
// part when that folder exists (else empty: the dialog keeps its own), and
// ProposedName is the name, or empty when it has no name part.
struct TDialogProposal {
  bool Valid = false;
  std::string StartFolder;
  std::string ProposedName;
};
TDialogProposal ProposeDialogFile(const std::string& fileName, const TPathProbe& probe);

// The application's title from the program file's path: the name without its
// folder, cut before its first full stop, every letter after the first in lower
// case (ASCII and Cyrillic; the first character unchanged). A path that is not
// valid UTF-8 is read as windows-1251.
std::string ApplicationTitle(const std::string& programPath);

// The default error display's text: "." appended when the message is not empty
// and its last character's code is above that of "." (46).
std::string ErrorDisplayText(const std::string& message);

// A path as the field takes it from the dialog or a drop: in double quotes when it
// holds a blank and does not begin with a double quote already.
std::string QuotedWhenBlank(const std::string& path);

// Pasted or typed text is cut before its first line feed or carriage return.
std::string CutAtLineBreak(const std::string& text);

// Messages reach a window as bytes of either kind: our own texts in UTF-8, the
// server's in windows-1251. Valid UTF-8 is returned as it is, anything else is
// decoded as windows-1251.
bool IsValidUtf8(const std::string& bytes);
std::string Windows1251ToUtf8(const std::string& bytes);
std::string MessageAsUtf8(const std::string& bytes);

}  // namespace ostconvert
