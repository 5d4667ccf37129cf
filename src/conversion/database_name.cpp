#include "conversion/database_name.h"

#include <cctype>

#include "platform/os.h"

namespace ostconvert {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool IsHostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'; }

// "host", "host/port", "[v6]" or "[v6]/port"
bool IsServerPart(const std::string& part) {
  size_t hostEnd;
  if (!part.empty() && part[0] == '[') {
    hostEnd = part.find(']');
    if (hostEnd == std::string::npos || hostEnd < 2) return false;
    for (size_t i = 1; i < hostEnd; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(part[i])) && part[i] != ':' && part[i] != '.') return false;
    ++hostEnd;
  } else {
    hostEnd = 0;
    while (hostEnd < part.size() && IsHostChar(part[hostEnd])) ++hostEnd;
    // One letter is a drive, not a host.
    if (hostEnd < 2) return false;
  }
  if (hostEnd == part.size()) return true;
  if (part[hostEnd] != '/' || hostEnd + 1 == part.size()) return false;
  // A port number or a service name ("gds_db").
  for (size_t i = hostEnd + 1; i < part.size(); ++i)
    if (!IsHostChar(part[i]) || part[i] == '.') return false;
  return true;
}

}  // namespace

bool HasServerPart(const std::string& name) {
  for (const char* scheme : {"inet://", "inet4://", "inet6://", "xnet://", "wnet://"})
    if (StartsWithNoCase(name, scheme)) return name.size() > std::char_traits<char>::length(scheme);
  // The colon that ends the server part; an IPv6 address holds colons of its own.
  size_t colon;
  if (!name.empty() && name[0] == '[') {
    const size_t close = name.find(']');
    if (close == std::string::npos) return false;
    colon = name.find(':', close);
  } else {
    colon = name.find(':');
  }
  if (colon == std::string::npos || colon + 1 == name.size()) return false;
  return IsServerPart(name.substr(0, colon));
}

std::optional<std::string> NameForClient(const std::string& name, bool serverNamesAllowed) {
  // A file that exists is the file meant, whatever its name looks like.
  if (!name.empty() && os::IsExistingFile(name)) return os::AbsolutePath(name);
  if (serverNamesAllowed && HasServerPart(name)) return name;
  return std::nullopt;
}

}  // namespace ostconvert
