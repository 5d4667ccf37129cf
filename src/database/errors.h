// The database layer's failures: Exception > EDatabaseError > EFIBError >
// EFIBClientError (> ERowNotWritable) | EFIBInterBaseError.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"

namespace ostconvert {

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

class EFIBError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// A check of our own components failed: a call in the wrong state, or a name or
// a value they do not know. The message says which, mostly headed by the
// component's name path.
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

}  // namespace ostconvert
