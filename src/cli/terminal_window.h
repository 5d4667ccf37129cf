// The window's operations mapped to a terminal: status texts and counters on
// stderr. On a terminal a pass's counter is rewritten in place; otherwise each
// pass gets one final line when the run ends.
#pragma once

#include <cstdio>
#include <string>

#include "conversion/run.h"

namespace ostconvert {

class TTerminalWindow {
 public:
  TTerminalWindow(std::FILE* out, bool isTerminal) : out_(out), isTerminal_(isTerminal) {}

  TWindowOperations Operations();
  bool MissingFileShown() const { return missingFileShown_; }
  // Ends the counter line on a terminal, or writes the final counter lines.
  void Finish();

 private:
  void SetCounter(TCounterLabel label, const std::string& text);
  void EndCounterLine();
  void WriteFinalCounters();  // once: one line per pass

  std::FILE* out_;
  bool isTerminal_;
  bool missingFileShown_ = false;
  bool counterLineOpen_ = false;
  bool started_ = false;
  bool countersWritten_ = false;
  int shownPass_ = -1;
  std::string counters_[2] = {"0 / 0", "0 / 0"};
};

// The caption of a pass as the window shows it beside its counter.
const char* PassCaption(TCounterLabel label);

}  // namespace ostconvert
