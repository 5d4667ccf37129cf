#include "settings/deployment_settings.h"

#include "platform/errors.h"
#include "settings/settings_file.h"

namespace ostconvert {

namespace {
// Set by the build (src/settings/CMakeLists.txt), which writes the settings
// file with the same name.
constexpr const char* kDefaultLibrary = OSTCONVERT_DEFAULT_LIBRARY;
}  // namespace

TDeploymentSettings DeploymentSettingsFromValues(const TSettingLookup& lookup, const std::string& fileName,
                                                 const TCredentials& standIns, TCredentialSources* sources) {
  auto fail = [&](const std::string& what) -> Exception {
    return Exception("Settings file " + fileName + ": " + what);
  };
  auto text = [&](const char* section, const char* key, const char* fallback) {
    std::optional<std::string> value = lookup(section, key);
    if (!value) return std::string(fallback);
    if (value->find_first_of("\r\n") != std::string::npos)
      throw fail(std::string("the value of ") + section + "/" + key + " holds a line break.");
    if (value->size() > 255)
      throw fail(std::string("the value of ") + section + "/" + key + " is longer than 255 bytes.");
    return *value;
  };

  TDeploymentSettings s;
  // A stand-in wins over the file's value, which is still checked.
  s.UserName = text("connection", "user_name", "SYSDBA");
  const bool fileHasUser = lookup("connection", "user_name").has_value();
  // The password is the deployment's own; the code knows none.
  const bool fileHasPassword = lookup("connection", "password").has_value();
  if (!fileHasPassword && standIns.Password.empty())
    throw fail("connection/password is not set" +
               (standIns.PasswordSource.empty() ? std::string() : ", nor is " + standIns.PasswordSource) + ".");
  s.Password = text("connection", "password", "");
  if (!standIns.UserName.empty()) s.UserName = standIns.UserName;
  if (!standIns.Password.empty()) s.Password = standIns.Password;
  if (sources != nullptr) {
    sources->UserName = !standIns.UserName.empty() ? standIns.UserNameSource
                        : fileHasUser              ? "user_name in " + fileName
                                                   : "the built-in default (" + fileName + " sets no user_name)";
    sources->Password = !standIns.Password.empty() ? standIns.PasswordSource : "password in " + fileName;
  }
  s.LcCtype = text("connection", "lc_ctype", "WIN1251");
  s.SqlRoleName = text("connection", "sql_role_name", "");
  s.LibraryName = text("client", "LibraryName", kDefaultLibrary);
  if (s.LibraryName.empty()) throw fail("client/LibraryName is empty.");

  const std::string dialect = text("client", "SQLDialect", "3");
  if (dialect != "1" && dialect != "2" && dialect != "3")
    throw fail("client/SQLDialect is \"" + dialect + "\"; it must be 1, 2 or 3.");
  s.SQLDialect = dialect[0] - '0';
  return s;
}

TDeploymentSettings BuiltInDeploymentSettings(const TCredentials& standIns, TCredentialSources* sources) {
  TDeploymentSettings s = DeploymentSettingsFromValues(
      [](const std::string&, const std::string&) { return std::optional<std::string>(); }, "", standIns);
  if (sources != nullptr) *sources = {standIns.UserNameSource, standIns.PasswordSource};
  return s;
}

std::vector<std::string> DBParamsLines(const TDeploymentSettings& s) {
  return {"user_name=" + s.UserName, "password=" + s.Password, "lc_ctype=" + s.LcCtype,
          "sql_role_name=" + s.SqlRoleName};
}

}  // namespace ostconvert
