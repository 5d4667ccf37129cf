// The window's program as it starts: --version and --help answer on stdout with
// exit status 0 before anything needs a display; without a display (none set,
// one that cannot be opened, a Qt platform that cannot start) it says so in one
// line on stderr and exits with 2, never aborting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixture.h"
#include "support/child_process.h"

namespace ostconvert::test {
namespace {

namespace fx = ostconvert::fixture;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The program with these arguments and with no display but those given.
TChildResult RunWindowProgram(const fx::TempDir& dir, const std::vector<std::string>& args,
                              const std::vector<std::string>& display = {}) {
  std::vector<std::string> all{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"};
  all.insert(all.end(), display.begin(), display.end());
  all.push_back(BuildDir() + "/ostconvert");
  all.insert(all.end(), args.begin(), args.end());
  return RunChild({all, {}, "/usr/bin/env"}, dir.Path());
}

TEST(WindowProgram, VersionAndHelpNeedNoDisplay) {
  fx::TempDir dir;
  const TChildResult version = RunWindowProgram(dir, {"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out, "ostconvert " OSTCONVERT_VERSION "\n");
  EXPECT_EQ(version.Err, "");
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const TChildResult help = RunWindowProgram(dir, {option});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Err, "");
    EXPECT_THAT(help.Out, StartsWith("usage: ostconvert "));
    for (const char* named :
         {"--version", "--help", "ostconvert-cli", "/etc/ostconvert/ostconvert.conf", " 0 ", " 130 ", " 2 "})
      EXPECT_THAT(help.Out, HasSubstr(named)) << named;
  }
}

TEST(WindowProgram, NoDisplayIsOneLineAndExitTwo) {
  fx::TempDir dir;
  // A display number with no server behind it.
  int free = 90;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(free))) ++free;
  const std::string unreachable = ":" + std::to_string(free);
  const struct {
    std::vector<std::string> Display;
    std::string Reason;
  } cases[] = {
      {{}, "DISPLAY is not set"},
      {{"DISPLAY=" + unreachable}, "the display " + unreachable + " cannot be opened"},
      {{"QT_QPA_PLATFORM=nosuchplatform"}, "the Qt platform \"nosuchplatform\" (QT_QPA_PLATFORM) cannot start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Reason);
    const TChildResult r = RunWindowProgram(dir, {}, c.Display);
    EXPECT_EQ(r.ExitCode, 2) << "-1: ended by a signal";
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "ostconvert: no display to open the window on: " + c.Reason + " (ostconvert-cli needs none).\n");
  }
}

// What the program says on the terminal before its window follows the locale,
// as the command line does: Russian under ru_*, English otherwise.
TEST(WindowProgram, TerminalTextsInTheLocalesLanguage) {
  fx::TempDir dir;
  const TChildResult help = RunWindowProgram(dir, {"--help"}, {"LANG=ru_RU.UTF-8"});
  EXPECT_THAT(help.Out, StartsWith("использование: ostconvert [параметры Qt]\n"));
  EXPECT_THAT(help.Out, HasSubstr("\nКод выхода: 0 — окно закрыто;"));
  const TChildResult russian = RunWindowProgram(dir, {}, {"LANG=ru_RU.UTF-8"});
  EXPECT_EQ(russian.ExitCode, 2);
  EXPECT_EQ(russian.Err, "ostconvert: окно негде открыть: DISPLAY не задан (ostconvert-cli дисплей не нужен).\n");
  const TChildResult english = RunWindowProgram(dir, {}, {"LANG=C.UTF-8"});
  EXPECT_EQ(english.Err,
            "ostconvert: no display to open the window on: DISPLAY is not set (ostconvert-cli needs none).\n");
}

}  // namespace
}  // namespace ostconvert::test
