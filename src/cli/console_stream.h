// Where the command line's texts go: UTF-8 text in, written as its destination
// wants it.
#pragma once

#include <string>

#include "platform/os.h"

namespace ostconvert {

class TTextStream {
 public:
  virtual ~TTextStream() = default;
  // A terminal has its counter lines rewritten in place (terminal_window.h).
  virtual bool IsTerminal() const = 0;
  virtual void Write(const std::string& utf8) = 0;
  void WriteLine(const std::string& utf8) { Write(utf8 + "\n"); }
};

// The process's stdout or stderr, in the terminal's character set (see
// os::WriteText).
class TConsoleStream final : public TTextStream {
 public:
  explicit TConsoleStream(os::TStandardStream stream) : stream_(stream), isTerminal_(os::IsTerminal(stream)) {}

  bool IsTerminal() const override { return isTerminal_; }
  void Write(const std::string& utf8) override { os::WriteText(stream_, utf8); }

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
