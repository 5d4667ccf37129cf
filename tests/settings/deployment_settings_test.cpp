// The deployment settings: defaults, checks and the installed copy (the file
// reader's own table is settings_file_test.cpp).
#include "settings/deployment_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>

#include "platform/errors.h"
#include "settings/settings_file.h"
#include "support/thrown.h"

namespace ostconvert {
namespace {

using TValues = std::map<std::string, std::string>;  // "section/key" -> value

// Feeds the checks from a map instead of a file, so a test picks exactly which values are present.
// The file name is fixed, which lets the expected messages spell it out.
TDeploymentSettings FromValues(const TValues& values) {
  return DeploymentSettingsFromValues(
      [&](const std::string& section, const std::string& key) -> std::optional<std::string> {
        auto found = values.find(section + "/" + key);
        // Absent and empty are different answers: without client/LibraryName the default library
        // applies, while an empty one is refused.
        if (found == values.end()) return std::nullopt;
        return found->second;
      },
      "/etc/x.conf");
}

TEST(DeploymentSettings, DefaultsApplyToAbsentValues) {
  const TDeploymentSettings s = FromValues({{"connection/password", "abcdefghi"}});
  // Only the password was given, so the other five fields are the defaults.
  EXPECT_EQ(s, (TDeploymentSettings{"SYSDBA", "abcdefghi", "WIN1251", "", "libfbclient.so.2", 3}));
  EXPECT_EQ(DBParamsLines(s),
            (std::vector<std::string>{"user_name=SYSDBA", "password=abcdefghi", "lc_ctype=WIN1251", "sql_role_name="}));
}

// Each case breaks one rule and expects the whole message, so a change of wording has to be made
// here too. The user name of 256 bytes is one over the limit of 255.
TEST(DeploymentSettings, BadValuesFailNamingTheFile) {
  const std::pair<TValues, std::string> cases[] = {
      {{}, "Settings file /etc/x.conf: connection/password is not set; add password=... under [connection]."},
      {{{"connection/password", "p"}, {"client/SQLDialect", "4"}},
       "Settings file /etc/x.conf: client/SQLDialect is \"4\"; it must be 1, 2 or 3."},
      {{{"connection/password", "p"}, {"client/SQLDialect", "three"}},
       "Settings file /etc/x.conf: client/SQLDialect is \"three\"; it must be 1, 2 or 3."},
      {{{"connection/password", "p"}, {"client/LibraryName", ""}},
       "Settings file /etc/x.conf: client/LibraryName is empty; name the Firebird client library, or leave the line "
       "out."},
      {{{"connection/password", "p\nq"}},
       "Settings file /etc/x.conf: the value of connection/password holds a line break; write it on one line."},
      {{{"connection/password", "p"}, {"connection/user_name", std::string(256, 'u')}},
       "Settings file /etc/x.conf: the value of connection/user_name is longer than 255 bytes; shorten it."},
  };
  for (const auto& [values, message] : cases) {
    SCOPED_TRACE(message);
    // Captured by an init-capture: clang 14 captures no structured binding.
    if (const auto e = test::Thrown<Exception>([&values = values] { FromValues(values); })) {
      EXPECT_EQ(e->what(), message);
    }
  }
  // The accepting side of the dialect check: 1 is the lowest permitted value and differs from the
  // default 3, so it must have come from the map.
  EXPECT_EQ(FromValues({{"connection/password", "p"}, {"client/SQLDialect", "1"}}).SQLDialect, 1);
}

TEST(SettingsFile, InstalledCopyIsOwnerOnlyAndComplete) {
  const char* build = std::getenv("OSTCONVERT_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string path = std::string(build) + "/ostconvert.conf";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
  // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
  // the owner, nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const TDeploymentSettings s = LoadDeploymentSettings(path);
  EXPECT_FALSE(s.Password.empty());
  // The installed password is not known here, so the expected value borrows it from the loaded
  // settings. The comparison therefore tests the other five fields, and the line above tests the
  // password.
  EXPECT_EQ(s, (TDeploymentSettings{"SYSDBA", s.Password, "WIN1251", "", "libfbclient.so.2", 3}));
}

}  // namespace
}  // namespace ostconvert
