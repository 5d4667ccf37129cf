// Which settings file a front end reads: the one its user named, else the first
// of the platform's places (SettingsFilePlaces) that holds something. The
// places are looked at anew at each start of a run, so that a copy made
// meanwhile counts at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostconvert {

// named when it is not empty; else the first of places at which anything is
// (a folder there is then reported as no file by the reading, not skipped).
// When nothing is at any of them an Exception names every place looked at; a
// single place is given back as it is, so that its reading says it is missing.
std::string ChooseSettingsFile(const std::string& named, const std::vector<std::string>& places);

// named when it is not empty; else the first of places at which anything is;
// std::nullopt when nothing is at any of them.
std::optional<std::string> FirstSettingsFile(const std::string& named, const std::vector<std::string>& places);

// os::SettingsFileLocations for kSettingsFileName, with the build's system
// folder and programDirectory.
std::vector<std::string> SettingsFilePlaces(const std::string& programDirectory);

// Where a user's private copy of the settings goes, the first of the places
// (~/.config/ostconvert/ostconvert.conf); "" where the platform has no such place
// (Windows reads only the file beside the program).
std::string PrivateSettingsPlace();

}  // namespace ostconvert
