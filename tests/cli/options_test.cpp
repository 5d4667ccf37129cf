// The command line's options, read from the arguments alone: what they ask for,
// and the first wrong one.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostconvert::test {
namespace {

using TCommand = TOptions::TCommand;

// Brackets mark where each argument begins and ends, so an empty one still shows: "--settings",
// "", "a.fdb" gives [--settings][][a.fdb]. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += "[" + arg + "]";
  return text;
}

TEST(Options, WhatTheArgumentsAskFor) {
  const struct {
    std::vector<std::string> Args;
    TCommand Command;
    // Expected false for "--check --version a.fdb" too: a help or version result carries nothing
    // over from the arguments before it.
    bool Check;
    // Empty when no --settings was given. The option takes the next argument as it stands, even
    // "--check", and the last of several wins.
    std::string SettingsPath;
    // Names in the order given. After the first "--" everything is a name, so "--", "--" leaves
    // one database called "--".
    std::vector<std::string> Databases;
  } cases[] = {
      {{"a.fdb"}, TCommand::Convert, false, "", {"a.fdb"}},
      {{"a.fdb", "host:/b.fdb", "-"}, TCommand::Convert, false, "", {"a.fdb", "host:/b.fdb", "-"}},
      {{""}, TCommand::Convert, false, "", {""}},  // a name, though an empty one
      {{"a.fdb", "--check"}, TCommand::Convert, true, "", {"a.fdb"}},
      {{"--settings", "s.conf", "a.fdb"}, TCommand::Convert, false, "s.conf", {"a.fdb"}},
      {{"--settings=s.conf", "a.fdb"}, TCommand::Convert, false, "s.conf", {"a.fdb"}},
      {{"--settings", "--check", "a.fdb"}, TCommand::Convert, false, "--check", {"a.fdb"}},
      {{"--settings", "1.conf", "--settings", "2.conf", "a.fdb"}, TCommand::Convert, false, "2.conf", {"a.fdb"}},
      {{"--check", "--", "--help", "-x", "a.fdb"}, TCommand::Convert, true, "", {"--help", "-x", "a.fdb"}},
      {{"--", "--"}, TCommand::Convert, false, "", {"--"}},
      // The first --help or --version decides, whatever follows it.
      {{"--help"}, TCommand::Help, false, "", {}},
      {{"a.fdb", "-h", "--bogus"}, TCommand::Help, false, "", {}},
      {{"--version", "--help"}, TCommand::Version, false, "", {}},
      {{"--check", "--version", "a.fdb"}, TCommand::Version, false, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.Args));
    const TOptions options = ParseOptions(c.Args);
    // Problem is printed only on a mismatch, to show why the arguments were refused.
    EXPECT_EQ(options.Command, c.Command) << options.Problem;
    EXPECT_EQ(options.Check, c.Check);
    EXPECT_EQ(options.SettingsPath, c.SettingsPath);
    EXPECT_EQ(options.Databases, c.Databases);
  }
}

// Arguments are judged left to right: "--bogus" before "--help" is an error, while "-h" before
// "--bogus" is help. A missing database is reported only when no argument is itself wrong.
TEST(Options, TheFirstWrongArgumentIsTheProblem) {
  // Option names match whole and by case, hence the --Check and --settingsfile rows. An empty
  // settings name is refused in both spellings, unlike an empty database name.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "no database file given"},
      {{"--check"}, "no database file given"},
      {{"--settings", "s.conf"}, "no database file given"},
      {{"--password", "x", "a.fdb"}, "unknown option --password"},
      {{"-x", "--bogus"}, "unknown option -x"},
      {{"--bogus", "--help"}, "unknown option --bogus"},
      {{"--Check", "a.fdb"}, "unknown option --Check"},
      {{"--settingsfile", "a.fdb"}, "unknown option --settingsfile"},
      {{"a.fdb", "--settings"}, "--settings needs a file name"},
      {{"--settings", "", "a.fdb"}, "--settings needs a file name"},
      {{"--settings=", "a.fdb"}, "--settings needs a file name"},
  };
  for (const auto& [args, problem] : cases) {
    SCOPED_TRACE(Joined(args));
    const TOptions options = ParseOptions(args);
    EXPECT_EQ(options.Command, TCommand::UsageError);
    // The bare message is compared whole; the program's own output puts "ostconvert-cli: " before
    // it and the usage line after.
    EXPECT_EQ(options.Problem, problem);
  }
}

}  // namespace
}  // namespace ostconvert::test
