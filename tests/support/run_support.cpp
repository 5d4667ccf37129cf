/*
 * Wires components to test settings, runs a conversion on them and turns the window's calls into a
 * flat list of strings. A test compares that list with the one CallsOfRun builds for the expected
 * row counts. Both sides add their pumps through PushCall, so the lists agree however many pumps
 * came in a row. The recorder's operations capture its address, so it must stay in place and
 * outlive the run that uses them.
 */
#include "support/run_support.h"

namespace ostconvert::test {

TDeploymentSettings TestSettings() {
  return DeploymentSettingsFromValues(
      [](const std::string& section, const std::string& key) -> std::optional<std::string> {
        // Just the password is answered; nullopt for any other key leaves that setting to its
        // default.
        if (section == "connection" && key == "password") return "masterkey";
        return std::nullopt;
      },
      "test settings");
}

std::unique_ptr<TConversionComponents> MakeComponents(const TDeploymentSettings& settings,
                                                      const std::string& programDirectory) {
  auto c = std::make_unique<TConversionComponents>();
  ApplyDeploymentSettings(settings, programDirectory, c->pFIBDatabase1);
  return c;
}

TWindowOperations TRecordedWindow::Operations() {
  return {
      [this] { Calls.push_back("missing"); },
      [this](const std::string& text) { Calls.push_back("status " + text); },
      [this](const TConversionPass& pass, int done, int total) { Progress(pass, done, total); },
      [this] { Pump(); },
  };
}

void TRecordedWindow::Pump() { PushCall(Calls, "pump"); }

std::string TRecordedWindow::Progress(const TConversionPass& pass, int done, int total) {
  const std::string text = CounterText(done, total);
  Calls.push_back((pass.CounterLabel == TCounterLabel::Label5 ? "Label5 " : "Label6 ") + text);
  return text;
}

void PushCall(std::vector<std::string>& calls, const std::string& call) {
  if (call == "pump" && !calls.empty() && calls.back() == "pump") return;
  calls.push_back(call);
}

std::vector<std::string> TRecordedWindow::CountersOf(const std::string& label) const {
  std::vector<std::string> texts;
  // The blank belongs to the match and is cut off with the label: "Label5 2 / 3" gives "2 / 3". A
  // pass that selected nothing gives an empty list.
  for (const std::string& call : Calls)
    if (call.rfind(label + " ", 0) == 0) texts.push_back(call.substr(label.size() + 1));
  return texts;
}

std::vector<std::string> RunAndRecord(const std::string& fileName, TConversionComponents& components) {
  TRecordedWindow window;
  RunConversion(fileName, components, window.Operations());
  return window.Calls;
}

std::vector<std::string> CallsOfRun(int n1, int n2) {
  std::vector<std::string> calls{"status Работаем", "pump"};
  for (int i = 1; i <= n1; ++i) {
    // Dropped in the first turn, where the opening pump is still the last call: CallsOfRun(1, 0)
    // gives "status Работаем", "pump", "Label5 1 / 1", "status Готово".
    PushCall(calls, "pump");
    calls.push_back("Label5 " + std::to_string(i) + " / " + std::to_string(n1));
  }
  for (int i = 1; i <= n2; ++i) {
    PushCall(calls, "pump");
    calls.push_back("Label6 " + std::to_string(i) + " / " + std::to_string(n2));
  }
  calls.push_back("status Готово");
  return calls;
}

void ExpectAllEnded(TConversionComponents& c) {
  EXPECT_FALSE(c.pFIBQuery1.IsOpen());
  EXPECT_FALSE(c.pFIBTransaction1.Active());
  EXPECT_FALSE(c.pFIBTransaction2.Active());
  EXPECT_FALSE(c.pFIBDatabase1.Connected());
}

}  // namespace ostconvert::test
