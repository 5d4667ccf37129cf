#include "conversion/start.h"

#include "conversion/stop_guard.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"

namespace ostconvert {

namespace {

// The name that goes to the client, with the settings given to the connection;
// std::nullopt once the missing-file box is shown.
std::optional<std::string> Prepare(const TStartRequest& request, TConversionComponents& c,
                                   const TWindowOperations& window) {
  std::optional<std::string> name = ClientNameOrMissingBox(request.DatabaseName, request.ServerNames, window);
  if (name) LoadSettingsInto(request, c.pFIBDatabase1);
  return name;
}

// Runs work under a stop guard: a database failure that follows a call the
// guard cut short is the stop's, and the run has closed what it opened.
template <typename F>
auto Guarded(const TStartRequest& request, TConversionComponents& c, F work) {
  TStopGuard guard(c.pFIBDatabase1, request.StopArrived);
  try {
    return work();
  } catch (const EDatabaseError&) {
    if (guard.CutShort()) throw ERunInterrupted();
    throw;
  }
}

}  // namespace

void StartConversion(const TStartRequest& request, TConversionComponents& c, const TWindowOperations& window) {
  if (const std::optional<std::string> name = Prepare(request, c, window))
    Guarded(request, c, [&] { RunConversion(*name, c, window, TServerNames::Allowed); });
}

std::optional<TConversionCheck> StartCheck(const TStartRequest& request, TConversionComponents& c,
                                           const TWindowOperations& window) {
  const std::optional<std::string> name = Prepare(request, c, window);
  if (!name) return std::nullopt;
  return Guarded(request, c, [&] { return CheckConversion(*name, c, window.StopRequested); });
}

void ApplyDeploymentSettings(const TDeploymentSettings& settings, const std::string& programDirectory,
                             TpFIBDatabase& database) {
  database.DBParams = DBParamsLines(settings);
  database.SQLDialect = settings.SQLDialect;
  database.LibraryName = settings.LibraryName;
  database.ProgramDirectory = programDirectory;
}

TDeploymentSettings LoadSettingsInto(const TStartRequest& request, TpFIBDatabase& database) {
  const std::vector<std::string> places = SettingsFilePlaces(request.ProgramDirectory);
  // With complete stand-ins no file is needed; without, finding none fails.
  const std::optional<std::string> file = request.StandIns.Complete()
                                              ? FirstSettingsFile(request.SettingsPath, places)
                                              : ChooseSettingsFile(request.SettingsPath, places);
  const TDeploymentSettings settings = file ? LoadDeploymentSettings(*file, request.StandIns, request.Sources)
                                            : BuiltInDeploymentSettings(request.StandIns, request.Sources);
  ApplyDeploymentSettings(settings, request.ProgramDirectory, database);
  return settings;
}

}  // namespace ostconvert
