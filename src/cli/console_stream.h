// One of the command line's two streams, stdout or stderr, that takes UTF-8 text
// and writes it in the terminal's character set (see os::WriteText).
#pragma once

#include <string>

#include "platform/os.h"

namespace ostconvert {

class TConsoleStream {
 public:
  explicit TConsoleStream(os::TStandardStream stream) : stream_(stream), isTerminal_(os::IsTerminal(stream)) {}

  bool IsTerminal() const { return isTerminal_; }
  void Write(const std::string& utf8) const { os::WriteText(stream_, utf8); }
  void WriteLine(const std::string& utf8) const { Write(utf8 + "\n"); }

 private:
  os::TStandardStream stream_;
  bool isTerminal_;
};

// Bytes from outside the program as UTF-8: the server's and the database's texts
// (its messages, the ids in the rows-left message) come in the connection's
// character set, which for the product's databases is windows-1251 (WIN1251, or
// NONE on a WIN1251 column), yet the server hands some texts in UTF-8 whatever
// that set is (a file's name; under NONE a trigger's message, as the metadata
// holds it); names from the command line and the system come in its encoding of
// file names (UTF-8 on Linux, the ANSI code page, windows-1251, on a Russian
// Windows). So each line that is valid UTF-8 is taken as it is and any other line
// as windows-1251, as the windows read messages. Our own texts are UTF-8 already.
std::string TextAsUtf8(const std::string& bytes);

}  // namespace ostconvert
