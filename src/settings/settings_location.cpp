/*
 * Decides which settings file is used: a named one, else the first existing one of the platform's
 * places. The platform layer supplies the places and their order.
 */
#include "settings/settings_location.h"

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/translation.h"
#include "settings/deployment_settings.h"

namespace ostconvert {

std::optional<std::string> FirstSettingsFile(const std::string& named, const std::vector<std::string>& places) {
  // A named file is returned without a look at the disk, so a wrong name fails when it is loaded
  // and does not fall back to another file.
  if (!named.empty()) return named;
  for (const std::string& place : places)
    if (os::PathExists(place)) return place;
  return std::nullopt;
}

std::string ChooseSettingsFile(const std::string& named, const std::vector<std::string>& places) {
  if (std::optional<std::string> found = FirstSettingsFile(named, places)) return *found;
  // A single place is returned although nothing exists there, so that loading it reports that very
  // path as missing.
  if (places.size() == 1) return places.front();
  std::string list;
  for (const std::string& place : places) list += (list.empty() ? "" : ", ") + place;
  throw Exception(Subst(_("No settings file was found; looked at {1}. Copy the shipped ostconvert.conf to one of "
                          "them."),
                        {list}));
}

std::vector<std::string> SettingsFilePlaces(const std::string& programDirectory) {
  return os::SettingsFileLocations(kSettingsFileName, programDirectory, os::SystemSettingsFolder());
}

std::string PrivateSettingsPlace() {
  const std::vector<std::string> places = os::SettingsFileLocations(kSettingsFileName, "", os::SystemSettingsFolder());
  // The user's own place comes first when the platform has one besides the program's folder.
  return places.size() > 2 ? places.front() : std::string();
}

}  // namespace ostconvert
