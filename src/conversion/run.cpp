#include "conversion/run.h"

#include <chrono>

#include "conversion/database_name.h"
#include "conversion/selection.h"
#include "conversion/write_back.h"

namespace ostconvert {

namespace {

using Clock = std::chrono::steady_clock;
// The longest the window waits for its messages while a selection is read.
constexpr auto kPumpInterval = std::chrono::milliseconds(50);

bool StopRequested(const TWindowOperations& window) { return window.StopRequested && window.StopRequested(); }

// The first pass lets messages through once its selection is executed, so that
// the window shows "Работаем" before the rows are read; the second follows on at
// once from the first one's last row, which let them through.
enum class TPassPlace { First, Later };

void RunPass(TConversionComponents& c, TWriteBack& writeBack, const TConversionPass& pass, TPassPlace place,
             TRowsLeft& left, const TWindowOperations& window) {
  // 1. The selection: every id the pass will take, read whole.
  auto lastPump = Clock::now();
  const TSelectedRows rows = ReadSelection(
      c, pass,
      [&] {
        if (place == TPassPlace::First) window.ProcessPendingMessages();
      },
      [&] {
        if (Clock::now() - lastPump < kPumpInterval) return;
        window.ProcessPendingMessages();
        if (StopRequested(window)) throw ERunInterrupted();
        lastPump = Clock::now();
      });
  // 2. The rows, one transaction each, counted whatever became of them.
  writeBack.WritePass(pass, rows, left, window);
  left.EndPass();
}

// The run itself, on a name that goes to the client as it is.
void Run(const std::string& databaseName, TConversionComponents& c, const TWindowOperations& window) {
  if (c.RunInProgress) throw ERunInProgress(c.pFIBDatabase1.NamePath());
  struct TInProgress {
    explicit TInProgress(bool& flag) : flag_(flag) { flag_ = true; }
    ~TInProgress() { flag_ = false; }
    bool& flag_;
  } inProgress(c.RunInProgress);

  window.SetStatusCaption(kStatusWorking);
  // Components connected before the run are someone else's: a failure here must
  // leave them open.
  const bool ownsConnection = !c.pFIBDatabase1.Connected();
  TRowsLeft left;
  try {
    c.pFIBDatabase1.SetDBName(databaseName);
    c.pFIBDatabase1.Open();
    c.pFIBTransaction1.SetActive(true);
    TWriteBack writeBack(c, TWriteBack::Run);  // refusals before any row; the row's statements prepared once
    const auto& passes = ConversionPasses();
    for (size_t i = 0; i < passes.size(); ++i)
      RunPass(c, writeBack, passes[i], i == 0 ? TPassPlace::First : TPassPlace::Later, left, window);
    c.pFIBDatabase1.Close();
  } catch (...) {
    if (ownsConnection) c.EndAfterFailure();
    throw;
  }
  if (left.Count() > 0) throw ERowsLeft(left.Message(), left.Count());
  window.SetStatusCaption(kStatusDone);
}

}  // namespace

std::optional<std::string> ClientNameOrMissingBox(const std::string& name, TServerNames serverNames,
                                                  const TWindowOperations& window) {
  std::optional<std::string> forClient = NameForClient(name, serverNames == TServerNames::Allowed);
  if (!forClient) window.ShowMissingFileBox();
  return forClient;
}

void RunConversion(const std::string& name, TConversionComponents& c, const TWindowOperations& window,
                   TServerNames serverNames) {
  if (const std::optional<std::string> forClient = ClientNameOrMissingBox(name, serverNames, window))
    Run(*forClient, c, window);
}

}  // namespace ostconvert
