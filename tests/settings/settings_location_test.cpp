// Which settings file a front end reads without --settings: the places in their
// order (the user's by XDG_CONFIG_HOME or HOME, the machine's, beside the
// program) and the first of them that exists. The machine's folder is given by
// the test, never /etc.
#include "settings/settings_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixture/fixture.h"
#include "platform/errors.h"
#include "platform/os.h"
#include "settings/settings_file.h"
#include "support/scoped_environment.h"
#include "support/settings_writer.h"
#include "support/thrown.h"

namespace ostconvert {
namespace {

namespace fx = ostconvert::fixture;

TEST(SettingsLocations, UserPlaceFromXdgConfigHomeElseHome) {
  struct TCase {
    std::optional<std::string> ConfigHome, Home;
    std::vector<std::string> Expected;
  };
  const std::string system = "/srv/sys/ostconvert.conf", beside = "/opt/prog/ostconvert.conf";
  const TCase cases[] = {
      {"/x/cfg", "/home/u", {"/x/cfg/ostconvert/ostconvert.conf", system, beside}},
      {"/x/cfg/", "/home/u", {"/x/cfg/ostconvert/ostconvert.conf", system, beside}},
      {std::nullopt, "/home/u", {"/home/u/.config/ostconvert/ostconvert.conf", system, beside}},
      // Empty and relative values are no values.
      {"", "/home/u", {"/home/u/.config/ostconvert/ostconvert.conf", system, beside}},
      {"cfg", "/home/u", {"/home/u/.config/ostconvert/ostconvert.conf", system, beside}},
      {"/x/cfg", std::nullopt, {"/x/cfg/ostconvert/ostconvert.conf", system, beside}},
      {std::nullopt, std::nullopt, {system, beside}},
      {std::nullopt, "", {system, beside}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ConfigHome.value_or("(unset)") + " / " + c.Home.value_or("(unset)"));
    test::TScopedEnvironment configHome("XDG_CONFIG_HOME", c.ConfigHome), home("HOME", c.Home);
    EXPECT_EQ(os::SettingsFileLocations("ostconvert.conf", "/opt/prog", "/srv/sys"), c.Expected);
  }
}

TEST(SettingsLocations, TheFirstPlaceThatExistsIsRead) {
  fx::TempDir dir;
  test::TScopedEnvironment configHome("XDG_CONFIG_HOME", dir.File("xdg")), home("HOME", dir.File("home"));
  const std::vector<std::string> places =
      os::SettingsFileLocations("ostconvert.conf", dir.File("prog"), dir.File("etc"));
  const std::string user = dir.File("xdg/ostconvert/ostconvert.conf"), system = dir.File("etc/ostconvert.conf"),
                    beside = dir.File("prog/ostconvert.conf");
  ASSERT_EQ(places, (std::vector<std::string>{user, system, beside}));

  auto put = [](const std::string& path) { test::WriteSettingsFile(path, "[connection]\npassword=" + path + "\n"); };
  auto remove = [](const std::string& path) { std::filesystem::remove(path); };

  put(beside);
  EXPECT_EQ(ChooseSettingsFile("", places), beside);
  put(system);
  EXPECT_EQ(ChooseSettingsFile("", places), system);
  put(user);
  EXPECT_EQ(ChooseSettingsFile("", places), user);
  // The settings are the chosen file's.
  EXPECT_EQ(LoadDeploymentSettings(ChooseSettingsFile("", places)).Password, user);
  remove(system);
  EXPECT_EQ(ChooseSettingsFile("", places), user);
  remove(user);
  EXPECT_EQ(ChooseSettingsFile("", places), beside);
  // A named file is read whether it exists or not.
  EXPECT_EQ(ChooseSettingsFile(dir.File("named.conf"), places), dir.File("named.conf"));

  // A folder in the user's place is not skipped: its reading says it is no file.
  std::filesystem::create_directories(user);
  EXPECT_EQ(ChooseSettingsFile("", places), user);
  EXPECT_EQ(test::FailureOf([&] { LoadDeploymentSettings(ChooseSettingsFile("", places)); }),
            "Settings file " + user + " is not a file.");
}

TEST(SettingsLocations, NoFileAnywhereNamesEveryPlace) {
  fx::TempDir dir;
  test::TScopedEnvironment configHome("XDG_CONFIG_HOME", std::nullopt), home("HOME", dir.File("home"));
  const std::vector<std::string> places =
      os::SettingsFileLocations("ostconvert.conf", dir.File("prog"), dir.File("etc"));
  EXPECT_EQ(test::FailureOf([&] { ChooseSettingsFile("", places); }),
            "No settings file was found; looked at " + dir.File("home/.config/ostconvert/ostconvert.conf") + ", " +
                dir.File("etc/ostconvert.conf") + ", " + dir.File("prog/ostconvert.conf") +
                ". Copy the shipped ostconvert.conf to one of them.");
  // With one place only (the Windows build's), its reading says it is missing.
  const std::string only = dir.File("prog/ostconvert.conf");
  EXPECT_EQ(ChooseSettingsFile("", {only}), only);
  EXPECT_EQ(test::FailureOf([&] { LoadDeploymentSettings(ChooseSettingsFile("", {only})); }),
            "Settings file " + only + " does not exist.");
}

// What the front ends call: the same places, with the build's machine folder.
TEST(SettingsLocations, FrontEndsLookInTheBuildsPlaces) {
  fx::TempDir dir;
  test::TScopedEnvironment configHome("XDG_CONFIG_HOME", dir.File("xdg")), home("HOME", dir.File("home"));
  const std::string system = os::JoinPath(os::SystemSettingsFolder(), kSettingsFileName);
  if (os::PathExists(system)) GTEST_SKIP() << system << " is installed on this machine";
  EXPECT_EQ(test::FailureOf([&] { ChooseSettingsFile("", SettingsFilePlaces(dir.File("prog"))); }),
            "No settings file was found; looked at " + dir.File("xdg/ostconvert/ostconvert.conf") + ", " + system +
                ", " + dir.File("prog/ostconvert.conf") + ". Copy the shipped ostconvert.conf to one of them.");
  EXPECT_EQ(ChooseSettingsFile(dir.File("named.conf"), SettingsFilePlaces(dir.File("prog"))), dir.File("named.conf"));
}

}  // namespace
}  // namespace ostconvert
