// Which database names carry a server part.
//
// A name with a server part goes to the client library as it is; every other
// name is a local file, checked before the run. Server parts: the URL forms
// "inet://", "inet4://", "inet6://", "xnet://" and "wnet://" (letter case
// ignored), and "host:path" or "host/port:path" with a host of letters, digits,
// '.', '-', '_' (or "[IPv6]"), a port number or service name and a non-empty
// path. A single letter before the colon is a drive ("C:\x.fdb"), never a host,
// on every platform; a name that starts with a folder separator is local.
#pragma once

#include <optional>
#include <string>

namespace ostconvert {

bool HasServerPart(const std::string& name);

// The name to give the client for a database a user named: a local file that
// exists, made absolute against the current folder (a relative name could be an
// alias of the server's, or read as a server part, and the file that was checked
// must be the file that is converted); where serverNamesAllowed, a name with a
// server part as it is, unless it is an existing local file. std::nullopt for a
// local file that does not exist (or an empty name).
std::optional<std::string> NameForClient(const std::string& name, bool serverNamesAllowed);

}  // namespace ostconvert
