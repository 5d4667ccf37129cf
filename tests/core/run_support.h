// What the run tests share: settings for the test engine, the window's four
// operations recorded as one list of calls, and the components wired to them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/run.h"
#include "conversion/start.h"
#include "fixture.h"
#include "settings/deployment_settings.h"
#include "support/thrown.h"
#include "window/window_texts.h"

namespace ostconvert::test {

namespace fx = ostconvert::fixture;

// SYSDBA / masterkey / WIN1251 / empty role, the system's client library, dialect 3.
TDeploymentSettings TestSettings();

// Components named as the main window names them, with the given settings.
std::unique_ptr<TConversionComponents> MakeComponents(const TDeploymentSettings& settings = TestSettings(),
                                                      const std::string& programDirectory = "/nonexistent");

// Records the window's calls in order: "missing", "status TEXT", "Label5 TEXT",
// "Label6 TEXT", "pump". Pumps in a row are recorded as one: how often the run
// lets messages through while it reads a selection depends on the time it takes.
struct TRecordedWindow {
  std::vector<std::string> Calls;
  TWindowOperations Operations();
  void Pump();
  std::vector<std::string> CountersOf(const std::string& label) const;  // texts in order
};

// Appends the call; a "pump" right after a "pump" is dropped.
void PushCall(std::vector<std::string>& calls, const std::string& call);

// dbtable with rows 1..3: "<urlsub>1</urlsub>", "<urlsub>2</urlsub><url   >2</url   >",
// "<urlsub>3</urlsub>": three rows for the first pass, one for the second.
void CreateThreeRowDbtable(const std::string& path);

// One run with a fresh recorder; returns the calls.
std::vector<std::string> RunAndRecord(const std::string& fileName, TConversionComponents& components);

// The calls of a run whose passes select n1 and n2 rows, counted as n1 and n2.
std::vector<std::string> CallsOfRun(int n1, int n2);

// The command-line front end in the build folder (OSTCONVERT_BUILD_DIR, else ".").
std::string CliProgram();

// In a forked child: replaces the process with the command-line front end and
// these arguments; exits 127 when that fails.
[[noreturn]] void ExecCli(const std::vector<std::string>& args);

}  // namespace ostconvert::test
