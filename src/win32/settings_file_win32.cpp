// The deployment settings file read with the system's own INI reader.
#include <windows.h>

#include <vector>

#include "database/errors.h"
#include "settings/settings_file.h"

namespace ostconvert {

TDeploymentSettings LoadDeploymentSettings(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) throw Exception("Settings file " + path + " does not exist.");
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw Exception("Settings file " + path + " is not a file.");
  HANDLE probe = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) throw Exception("Settings file " + path + " cannot be read.");
  ::CloseHandle(probe);

  return DeploymentSettingsFromValues(
      [&](const std::string& section, const std::string& key) -> std::optional<std::string> {
        // The reader has no "absent" answer: a default no value can hold tells it.
        static const char kAbsent[] = "\x01\x02";
        std::vector<char> buf(1024);
        for (;;) {
          const DWORD n = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), kAbsent, buf.data(),
                                                     static_cast<DWORD>(buf.size()), path.c_str());
          if (n + 1 < buf.size()) {
            std::string value(buf.data(), n);
            if (value == kAbsent) return std::nullopt;
            return value;
          }
          buf.resize(buf.size() * 2);  // cut short: ask again with room
        }
      },
      path);
}

}  // namespace ostconvert
