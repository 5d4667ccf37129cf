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

#include <string>

namespace ostconvert {

bool HasServerPart(const std::string& name);

}  // namespace ostconvert
