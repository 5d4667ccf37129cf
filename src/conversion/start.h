// The one Start sequence, as every front end runs it when Start is pressed (or a
// command line names a database): the database's name first, so that a missing
// file is told as such even when the settings are missing too; then the
// settings, read at every Start so that an edited file counts at once, and given
// to the connection; then the run (or the check).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "conversion/check.h"
#include "conversion/components.h"
#include "conversion/run.h"
#include "settings/deployment_settings.h"

namespace ostconvert {

struct TStartRequest {
  std::string DatabaseName;                             // the file field's name, or a command line's argument
  TServerNames ServerNames = TServerNames::NotAllowed;  // the command line's are Allowed
  std::string SettingsPath;                             // the file the user named; "" for the usual places
  std::string ProgramDirectory;  // where the settings and a relative client library are looked for
  // The command line's ISC_USER and ISC_PASSWORD. With both, and no settings file
  // in any of the usual places, the built-in defaults serve for the rest.
  TCredentials StandIns;
  TCredentialSources* Sources = nullptr;  // when given: where the credentials came from
  // A stop request, asked from a thread of its own (so it must be safe there):
  // a run or check that does not stop within a second because a server call
  // does not return has that call cut short (TStopGuard, stop_guard.h), and
  // then ends with ERunInterrupted. May be empty.
  std::function<bool()> StopArrived = nullptr;
};

// A missing local file shows the missing-file box and ends there. Failures
// propagate as the run's do.
void StartConversion(const TStartRequest& request, TConversionComponents& components, const TWindowOperations& window);

// The same up to the run, then the check (window.StopRequested is asked between
// rows); std::nullopt after the missing-file box.
std::optional<TConversionCheck> StartCheck(const TStartRequest& request, TConversionComponents& components,
                                           const TWindowOperations& window);

// Gives the connection its settings; programDirectory is where a relative library
// name with a folder part is looked for.
void ApplyDeploymentSettings(const TDeploymentSettings& settings, const std::string& programDirectory,
                             TpFIBDatabase& database);

// The settings a Start reads (the file the request names, else the first of the
// usual places, else with complete stand-ins the built-in defaults), given to
// the connection. Throws what the reading throws; the connection is then left
// as it was.
TDeploymentSettings LoadSettingsInto(const TStartRequest& request, TpFIBDatabase& database);

}  // namespace ostconvert
