// The window's operations mapped to a terminal: status texts and counters on
// stderr. On a terminal a pass's counter line is rewritten in place, with rows
// per second and the time left at that rate; otherwise each pass gets one final
// line when the run ends. A run that fails shows lines only for the passes that
// counted a row; one that completes shows both.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "cli/console_stream.h"
#include "conversion/run.h"

namespace ostconvert {

class TTerminalWindow {
 public:
  // A terminal without escapes gets the rest of a shorter redrawn line blanked.
  explicit TTerminalWindow(TTextStream& out, bool terminalHasEscapes = os::TerminalHasEscapes())
      : out_(out), isTerminal_(out.IsTerminal()), hasEscapes_(terminalHasEscapes) {}

  // stopRequested becomes the run's StopRequested.
  TWindowOperations Operations(std::function<bool()> stopRequested = {});
  bool MissingFileShown() const { return missingFileShown_; }
  // How far a run came: to its end through both passes (its rows left or not),
  // or not (it failed, was stopped, or never began).
  enum class TRunEnd { BothPassesRan, Stopped };
  // Ends the counter line on a terminal, or writes the final counter lines: one
  // for each pass that counted a row, or for both when both passes ran.
  void Finish(TRunEnd end = TRunEnd::Stopped);

  // Rows each pass (by its PassIndex) has done so far, whether it counted any,
  // and its counter's text.
  int Done(int pass) const { return passes_[pass].Done; }
  bool Counted(int pass) const { return passes_[pass].Counted; }
  const std::string& Counter(int pass) const { return passes_[pass].Text; }

 private:
  using TClock = std::chrono::steady_clock;
  struct TPass {
    std::string Text = "0 / 0";
    int Done = 0, Total = 0;
    bool Counted = false;
    TClock::time_point Start;
  };
  void SetCounter(int pass, int done, int total);
  void DrawCounterLine(int pass);
  void EndCounterLine();
  void WriteFinalCounters(TRunEnd end);  // once: one line per pass

  TTextStream& out_;
  bool isTerminal_;
  bool hasEscapes_;
  size_t drawnLength_ = 0;  // of the counter line on the terminal now
  bool missingFileShown_ = false;
  bool counterLineOpen_ = false;
  bool lineIsCurrent_ = true;
  bool started_ = false;
  bool countersWritten_ = false;
  int shownPass_ = -1;
  TPass passes_[kPassCount];
  TClock::time_point lastEvent_, lastDraw_;
};

// The caption of a pass (by its PassIndex) as the window shows it beside its
// counter.
const char* PassCaption(int pass);

// "1234 rows/s, 0:42 left" from rows done in these seconds and the rows the pass
// has in all; no time left once done reaches the total; "" before anything can
// be said.
std::string ProgressRate(int done, int total, double seconds);

}  // namespace ostconvert
