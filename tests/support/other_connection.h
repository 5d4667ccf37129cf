// Another connection at an exact call of a run, through the fault client
// (tests/support/fault_client.cpp). Header only: FAULT_CLIENT is the path that
// the including test's build gives.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "support/engine_support.h"
#include "support/scoped_environment.h"

namespace ostconvert::test {

// Another connection's statements, run by the fault client on an attachment of
// its own right before the run's N-th call of a client function: inside a row's
// transaction, where the window's operations cannot reach.
class TOtherConnectionAt {
 public:
  TOtherConnectionAt(const std::string& function, const std::string& statement, int at, const std::string& db,
                     const std::string& sql)
      : hook_{{"OSTCONVERT_HOOK_CALL", function},
              {"OSTCONVERT_HOOK_STATEMENT", statement},
              {"OSTCONVERT_HOOK_AT", std::to_string(at)},
              {"OSTCONVERT_HOOK_DB", db},
              {"OSTCONVERT_HOOK_SQL", sql},
              {"OSTCONVERT_HOOK_LOG", log_.File("hook.log")}} {}
  // "ok" once the statements were committed; otherwise what they failed with.
  std::string Log() const {
    std::ifstream in(log_.File("hook.log"));
    std::string line;
    std::getline(in, line);
    return line;
  }

 private:
  fx::TempDir log_;
  TScopedEnvironment hook_;  // after log_, whose file it names
};

inline std::unique_ptr<TConversionComponents> ComponentsOnTheFaultClient() {
  TDeploymentSettings settings = TestSettings();
  settings.LibraryName = FAULT_CLIENT;
  return MakeComponents(settings);
}

}  // namespace ostconvert::test
