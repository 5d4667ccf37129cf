// The deployment settings of a connection: the four connection lines, the client
// library and the dialect, as read from the settings file (settings_location.h).
//
// DeploymentSettingsFromValues applies the defaults and checks the values that a
// lookup gives (the settings file's reader, settings_file.h, is one). Failures
// are Exceptions whose message names the settings file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostconvert {

struct TDeploymentSettings {
  std::string UserName;
  std::string Password;
  std::string LcCtype;
  std::string SqlRoleName;
  std::string LibraryName;
  int SQLDialect = 3;

  bool operator==(const TDeploymentSettings&) const = default;
};

// section, key -> the value, or nullopt when absent
using TSettingLookup = std::function<std::optional<std::string>(const std::string&, const std::string&)>;

TDeploymentSettings DeploymentSettingsFromValues(const TSettingLookup& lookup, const std::string& fileName);

// "user_name=...", "password=...", "lc_ctype=...", "sql_role_name=...", in that order.
std::vector<std::string> DBParamsLines(const TDeploymentSettings& settings);

// What a front end changes in the settings after they are read and before they
// are applied (the command line takes ISC_USER and ISC_PASSWORD).
using TSettingsAdjustment = std::function<void(TDeploymentSettings&)>;

// The settings file's name, in each of its places (settings_location.h).
inline constexpr const char* kSettingsFileName = "ostconvert.conf";

}  // namespace ostconvert
