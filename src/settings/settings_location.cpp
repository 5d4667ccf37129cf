#include "settings/settings_location.h"

#include "platform/errors.h"
#include "platform/os.h"
#include "settings/deployment_settings.h"

namespace ostconvert {

std::string ChooseSettingsFile(const std::string& named, const std::vector<std::string>& places) {
  if (!named.empty()) return named;
  for (const std::string& place : places)
    if (os::PathExists(place)) return place;
  if (places.size() == 1) return places.front();
  std::string list;
  for (const std::string& place : places) list += (list.empty() ? "" : ", ") + place;
  throw Exception("No settings file was found; looked at " + list + ".");
}

std::string SettingsFilePath(const std::string& named, const std::string& programDirectory) {
  return ChooseSettingsFile(named,
                            os::SettingsFileLocations(kSettingsFileName, programDirectory, os::SystemSettingsFolder()));
}

}  // namespace ostconvert
