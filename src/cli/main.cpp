// ostconvert-cli [--settings FILE] DATABASE
//
// Converts one database file headless, exactly as the window's Start does.
// Exit codes: 0 done, 1 the run failed, 2 no such database file or bad usage.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/terminal_window.h"
#include "conversion/run.h"
#include "database/errors.h"
#include "database/os_library.h"
#include "settings/settings_file.h"
#include "window/window_rules.h"

namespace {

constexpr const char* kUsage =
    "usage: ostconvert-cli [--settings FILE] DATABASE\n"
    "Converts the database file DATABASE from the layout of versions 4.8/4.9 to 4.7.\n"
    "The connection's settings are read from FILE, by default ostconvert.conf beside the program.\n";

int Usage(const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "ostconvert-cli: %s\n", problem);
  std::fputs(kUsage, stderr);
  return 2;
}

// Server messages end in CR LF; a terminal wants LF.
std::string ForTerminal(std::string text) {
  for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.erase(p, 1);
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ostconvert;
  std::string settingsPath;
  std::string database;
  bool haveDatabase = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--settings") {
      if (i + 1 >= argc) return Usage("--settings needs a file name");
      settingsPath = argv[++i];
    } else if (arg.rfind("--settings=", 0) == 0) {
      settingsPath = arg.substr(std::strlen("--settings="));
    } else if (arg == "--") {
      if (i + 1 < argc && !haveDatabase) {
        database = argv[++i];
        haveDatabase = true;
      }
      if (i + 1 < argc) return Usage("only one database file can be given");
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage(("unknown option " + arg).c_str());
    } else {
      if (haveDatabase) return Usage("only one database file can be given");
      database = arg;
      haveDatabase = true;
    }
  }
  if (!haveDatabase) return Usage("no database file given");

  const std::string programDirectory = os::ProgramDirectory();
  if (settingsPath.empty()) settingsPath = os::JoinPath(programDirectory, kSettingsFileName);

  TTerminalWindow window(stderr, isatty(fileno(stderr)) != 0);
  try {
    const TDeploymentSettings settings = LoadDeploymentSettings(settingsPath);
    TConversionComponents components;
    ApplyDeploymentSettings(settings, programDirectory, components.pFIBDatabase1);
    RunConversion(database, components, window.Operations());
  } catch (const EAbort&) {
    window.Finish();
    return 1;
  } catch (const std::exception& failure) {
    window.Finish();
    std::fputs(ForTerminal(ErrorDisplayText(failure.what())).c_str(), stderr);
    return 1;
  }
  window.Finish();
  return window.MissingFileShown() ? 2 : 0;
}
