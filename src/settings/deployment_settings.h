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

// Credentials that take the place of the file's user_name and password (the
// command line's ISC_USER and ISC_PASSWORD): each one that is not empty, with
// the name of where it came from.
struct TCredentials {
  std::string UserName, UserNameSource;
  std::string Password, PasswordSource;
  bool Complete() const { return !UserName.empty() && !Password.empty(); }
};

// Where a reading's user name and password came from, for the message of a
// refused login: a stand-in's source, the file's key, or the built-in default.
// Never a value.
struct TCredentialSources {
  std::string UserName, Password;
};

// With standIns the file may leave user_name and password out. sources, when
// given, is filled in.
TDeploymentSettings DeploymentSettingsFromValues(const TSettingLookup& lookup, const std::string& fileName,
                                                 const TCredentials& standIns = {},
                                                 TCredentialSources* sources = nullptr);

// The built-in defaults with complete standIns, for a machine with no settings
// file anywhere.
TDeploymentSettings BuiltInDeploymentSettings(const TCredentials& standIns, TCredentialSources* sources = nullptr);

// "user_name=...", "password=...", "lc_ctype=...", "sql_role_name=...", in that order.
std::vector<std::string> DBParamsLines(const TDeploymentSettings& settings);

// The settings file's name, in each of its places (settings_location.h).
inline constexpr const char* kSettingsFileName = "ostconvert.conf";

}  // namespace ostconvert
