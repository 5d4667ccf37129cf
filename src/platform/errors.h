// The failures of ostconvert's core, as one hierarchy of exceptions.
//
// Exception > EDatabaseError > EFIBError > EFIBClientError (> ERowNotWritable) |
// EFIBInterBaseError;
// Exception > EOSError; Exception > EAbort (silent: front ends show nothing).
// Every exception carries its complete message; the front ends' error display
// decides how it is shown.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ostconvert {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  const std::string Message() const { return what(); }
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

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

class EFIBError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// A check of our own components failed (one fixed text).
class EFIBClientError : public EFIBError {
 public:
  using EFIBError::EFIBError;
};

// A row whose value cannot be read or written back exactly; the run leaves that
// row as it is and ends as a failure that says so.
class ERowNotWritable : public EFIBClientError {
 public:
  using EFIBClientError::EFIBClientError;
};

// The client library or the server reported a failure through the status vector.
class EFIBInterBaseError : public EFIBError {
 public:
  EFIBInterBaseError(const std::string& message, long sqlCode, std::vector<long> errorCodes)
      : EFIBError(message), SQLCode(sqlCode), ErrorCodes(std::move(errorCodes)) {}
  long SQLCode;
  std::vector<long> ErrorCodes;  // the isc_arg_gds codes of the vector, in order
  bool HasErrorCode(long code) const {
    for (long c : ErrorCodes)
      if (c == code) return true;
    return false;
  }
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
