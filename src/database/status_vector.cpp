/*
 * Reads a client status vector in two ways: its clusters are walked for the error codes, and the
 * client interprets it into message lines. Raise joins both with the SQLCODE in one
 * EFIBInterBaseError. The stored vector is left as it was, so codes and message can be taken in
 * any order.
 */
#include "database/status_vector.h"

#include <algorithm>

#include "database/errors.h"

namespace ostconvert {

namespace {

// Number of vector elements a cluster with this tag occupies, its tag included.
size_t ClusterSize(ISC_STATUS tag) { return tag == isc_arg_cstring ? 3 : 2; }

// "lock conflict" becomes "Lock conflict." and a line end; a full stop that is already there is
// not doubled.
std::string AsMessageLine(std::string line) {
  if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
  if (line.empty() || line.back() != '.') line += '.';
  return line + "\r\n";
}

}  // namespace

bool TStatusVector::HasErrorCode(ISC_STATUS code) const {
  for (long c : ErrorCodes())
    if (c == code) return true;
  return false;
}

std::vector<long> TStatusVector::ErrorCodes() const {
  std::vector<long> codes;
  // Steps by whole clusters, so that an argument is not mistaken for a tag. The bound ends the
  // walk even when no end tag is met. A vector of success (isc_arg_gds, 0, isc_arg_end) yields the
  // single code 0.
  for (size_t i = 0; i < ISC_STATUS_LENGTH && status_[i] != isc_arg_end;) {
    if (status_[i] == isc_arg_gds && i + 1 < ISC_STATUS_LENGTH) codes.push_back(static_cast<long>(status_[i + 1]));
    i += ClusterSize(status_[i]);
  }
  return codes;
}

std::string ComposeErrorMessage(const std::string& namePath, const std::string& sqlMessage,
                                const std::vector<std::string>& interpretedLines) {
  std::string message = namePath + ":\r\n";
  std::string sql = sqlMessage;
  for (size_t p; (p = sql.find("\\n")) != std::string::npos;) sql.erase(p, 2);
  if (!sql.empty()) message += AsMessageLine(sql);
  for (const std::string& line : interpretedLines)
    if (!line.empty()) message += AsMessageLine(line);
  return message;
}

std::string TStatusVector::Message(const TFbClient& client, const std::string& namePath) const {
  char buffer[1024];
  const ISC_LONG sqlCode = client.isc_sqlcode(status_);
  client.isc_sql_interprete(static_cast<short>(sqlCode), buffer, sizeof buffer);
  buffer[sizeof buffer - 1] = '\0';
  // Copied out now, because buffer is used again for the interpreted lines.
  const std::string sqlMessage = buffer;

  std::vector<std::string> lines;
  ISC_STATUS_ARRAY copy;
  std::copy(std::begin(status_), std::end(status_), std::begin(copy));
  const ISC_STATUS* cursor = copy;
  while (*cursor != isc_arg_end) {
    const ISC_STATUS* before = cursor;
    // The call moves cursor past the part it has put into text; if it stayed in place, the loop
    // would never end.
    if (client.fb_interpret(buffer, sizeof buffer, &cursor) > 0) lines.emplace_back(buffer);
    if (cursor == before) break;  // nothing more that the client can interpret
  }
  return ComposeErrorMessage(namePath, sqlMessage, lines);
}

void TStatusVector::Raise(const TFbClient& client, const std::string& namePath) const {
  // Throws whether or not Failed() holds; RaiseIfFailed is the checked way in.
  throw EFIBInterBaseError(Message(client, namePath), client.isc_sqlcode(status_), ErrorCodes());
}

}  // namespace ostconvert
