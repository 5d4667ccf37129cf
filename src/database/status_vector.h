// One client status vector and the message built from it.
//
// Message(namePath) gives the lines: "NAMEPATH:", the SQL message of the vector's
// SQLCODE (with every "\n" pair of characters removed, left out when nothing is
// left), then each line interpreted from the vector, empty ones skipped. Each line
// after the first starts in upper case (ASCII) and ends with "."; every line ends
// with CR LF.
#pragma once

#include <ibase.h>

#include <string>
#include <vector>

#include "database/client_library.h"

namespace ostconvert {

class TStatusVector {
 public:
  ISC_STATUS* Data() { return status_; }  // passes straight into isc_* calls
  const ISC_STATUS* Data() const { return status_; }

  bool Failed() const { return status_[0] == 1 && status_[1] != 0; }
  // Walks the clusters of the vector; true when an isc_arg_gds cluster holds code.
  bool HasErrorCode(ISC_STATUS code) const;
  std::vector<long> ErrorCodes() const;

  std::string Message(const TFbClient& client, const std::string& namePath) const;
  // Throws EFIBInterBaseError with Message(client, namePath).
  [[noreturn]] void Raise(const TFbClient& client, const std::string& namePath) const;
  // Raise when Failed(); nothing otherwise.
  void RaiseIfFailed(const TFbClient& client, const std::string& namePath) const {
    if (Failed()) Raise(client, namePath);
  }

 private:
  ISC_STATUS_ARRAY status_{};
};

// Formats the lines that follow the name path: pure, so that tests can drive it.
std::string ComposeErrorMessage(const std::string& namePath, const std::string& sqlMessage,
                                const std::vector<std::string>& interpretedLines);

}  // namespace ostconvert
