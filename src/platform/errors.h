// The base of the program's failures: Exception, which every failure of ours
// derives from and which carries its complete message (the front ends' error
// display decides how it is shown); EOSError, a call of the operating system
// failed; EAbort, silent (front ends show nothing). The database's failures are
// in database/errors.h, the run's own in conversion/errors.h.
#pragma once

#include <stdexcept>
#include <string>

namespace ostconvert {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

class EOSError : public Exception {
 public:
  EOSError(const std::string& message, long errorCode) : Exception(message), ErrorCode(errorCode) {}
  long ErrorCode;
};

// A message on one line, for lists and summaries: CR dropped, each line break one
// blank, no blanks at the end.
inline std::string OneLine(const std::string& message) {
  std::string line;
  for (char c : message) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!line.empty() && line.back() != ' ') line += ' ';
      continue;
    }
    line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace ostconvert
