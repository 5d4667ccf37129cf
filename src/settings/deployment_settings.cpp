/*
 * Turns what a lookup knows of the connection and the client library into one complete settings
 * record, or throws an exception that names the file. Values pass through a shared check, absent
 * ones take a built-in default, and credentials from outside the file then replace the file's. The
 * record for a machine with no file takes the same path with a lookup that finds nothing, so
 * defaults and checks exist once.
 */
#include "settings/deployment_settings.h"

#include "platform/errors.h"
#include "platform/translation.h"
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
    return Exception(Subst(_("Settings file {1}: {2}"), {fileName, what}));
  };
  // The fallback stands in only for an absent key: user_name= with nothing after it gives an empty
  // name, not SYSDBA. The length counts bytes, so 255 pass and 256 are refused.
  auto text = [&](const char* section, const char* key, const char* fallback) {
    std::optional<std::string> value = lookup(section, key);
    if (!value) return std::string(fallback);
    if (value->find_first_of("\r\n") != std::string::npos)
      throw fail(Subst(_("the value of {1}/{2} holds a line break; write it on one line."), {section, key}));
    if (value->size() > 255)
      throw fail(Subst(_("the value of {1}/{2} is longer than 255 bytes; shorten it."), {section, key}));
    return *value;
  };

  TDeploymentSettings s;
  // A stand-in wins over the file's value, which is still checked.
  s.UserName = text("connection", "user_name", "SYSDBA");
  const bool fileHasUser = lookup("connection", "user_name").has_value();
  // The password is the deployment's own; the code knows none.
  const bool fileHasPassword = lookup("connection", "password").has_value();
  if (!fileHasPassword && standIns.Password.empty())
    throw fail(standIns.PasswordSource.empty()
                   ? std::string(_("connection/password is not set; add password=... under [connection]."))
                   : Subst(_("connection/password is not set, nor is {1}; add password=... under [connection], or "
                             "set {1}."),
                           {standIns.PasswordSource}));
  s.Password = text("connection", "password", "");
  if (!standIns.UserName.empty()) s.UserName = standIns.UserName;
  if (!standIns.Password.empty()) s.Password = standIns.Password;
  if (sources != nullptr) {
    sources->UserName = !standIns.UserName.empty() ? standIns.UserNameSource
                        : fileHasUser              ? Subst(_("user_name in {1}"), {fileName})
                                      : Subst(_("the built-in default ({1} sets no user_name)"), {fileName});
    sources->Password = !standIns.Password.empty() ? standIns.PasswordSource : Subst(_("password in {1}"), {fileName});
  }
  s.LcCtype = text("connection", "lc_ctype", "WIN1251");
  s.SqlRoleName = text("connection", "sql_role_name", "");
  s.LibraryName = text("client", "LibraryName", kDefaultLibrary);
  if (s.LibraryName.empty())
    throw fail(_("client/LibraryName is empty; name the Firebird client library, or leave the line out."));

  const std::string dialect = text("client", "SQLDialect", "3");
  if (dialect != "1" && dialect != "2" && dialect != "3")
    throw fail(Subst(_("client/SQLDialect is \"{1}\"; it must be 1, 2 or 3."), {dialect}));
  // The test above leaves exactly one character from 1 to 3, so subtracting '0' gives the number:
  // "2" becomes 2.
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
