// The file field's rules, pure and shared by every window: the FileName value of
// the field's text, what the browse dialog is offered, and how a path from the
// dialog, a drop or a paste becomes the field's text. Texts are bytes (UTF-8 on
// Linux, windows-1251 on Windows).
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

// A path as the field takes it from the dialog or a drop: in double quotes when it
// holds a blank and does not begin with a double quote already.
std::string QuotedWhenBlank(const std::string& path);

// Pasted or typed text is cut before its first line feed or carriage return.
std::string CutAtLineBreak(const std::string& text);

}  // namespace ostconvert
