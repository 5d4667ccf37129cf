// What the run tests of both builds share: settings for the test engine, the
// components wired to them, the window's four operations recorded as one list of
// calls, and the check that a run left nothing open. Built for Linux and for the
// Windows build's tests alike (engine_support.h adds what stands on the fixture).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/run.h"
#include "conversion/start.h"
#include "settings/deployment_settings.h"
#include "support/thrown.h"
#include "window/window_texts.h"

namespace ostconvert::test {

// SYSDBA / masterkey / WIN1251 / empty role, the platform's client library, dialect 3.
TDeploymentSettings TestSettings();

// Components named as the main window names them, with the given settings; a
// relative library name is looked for in programDirectory.
std::unique_ptr<TConversionComponents> MakeComponents(const TDeploymentSettings& settings = TestSettings(),
                                                      const std::string& programDirectory = "/nonexistent");

// Records the window's calls in order: "missing", "status TEXT", "Label5 TEXT",
// "Label6 TEXT", "pump". Pumps in a row are recorded as one: how often the run
// lets messages through while it reads a selection depends on the time it takes.
struct TRecordedWindow {
  std::vector<std::string> Calls;
  TWindowOperations Operations();
  void Pump();
  // Records a pass's counter as its label shows it; returns the counter's text.
  std::string Progress(const TConversionPass& pass, int done, int total);
  std::vector<std::string> CountersOf(const std::string& label) const;  // texts in order
};

// Appends the call; a "pump" right after a "pump" is dropped.
void PushCall(std::vector<std::string>& calls, const std::string& call);

// One run with a fresh recorder; returns the calls.
std::vector<std::string> RunAndRecord(const std::string& fileName, TConversionComponents& components);

// The calls of a run whose passes select n1 and n2 rows, counted as n1 and n2.
std::vector<std::string> CallsOfRun(int n1, int n2);

// Nothing of the run is left open: no cursor, no transaction, no attachment.
void ExpectAllEnded(TConversionComponents& c);

}  // namespace ostconvert::test
