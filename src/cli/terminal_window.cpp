#include "cli/terminal_window.h"

#include <cmath>
#include <cstdio>

#include "platform/translation.h"
#include "window/window_texts.h"

namespace ostconvert {

const char* PassCaption(int pass) { return kPassCaptions[pass]; }

std::string ProgressRate(int done, int total, double seconds) {
  if (done <= 0 || seconds <= 0) return "";
  const double rate = done / seconds;
  std::string text = Subst(_("{1} rows/s"), {std::to_string(static_cast<long long>(std::llround(rate)))});
  if (done < total) {
    const long long left = std::llround((total - done) / rate);
    char clock[32];
    if (left >= 3600)
      std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld", left / 3600, left / 60 % 60, left % 60);
    else
      std::snprintf(clock, sizeof clock, "%lld:%02lld", left / 60, left % 60);
    text += ", " + Subst(_("{1} left"), {clock});
  }
  return text;
}

TWindowOperations TTerminalWindow::Operations(std::function<bool()> stopRequested) {
  return TWindowOperations{
      [this] {
        missingFileShown_ = true;
        out_.WriteLine(kMissingFileText);
      },
      [this](const std::string& text) {
        EndCounterLine();
        // Off a terminal the passes' lines come before the closing status, in the
        // order a terminal shows them; a closing status means both passes ran.
        if (started_ && !isTerminal_) WriteFinalCounters(TRunEnd::BothPassesRan);
        started_ = true;
        out_.WriteLine(text);
        lastEvent_ = TClock::now();
      },
      [this](const TConversionPass& pass, int done, int total) {
        SetCounter(PassIndex(pass.CounterLabel), done, total);
      },
      [] {},  // a terminal has no messages waiting
      std::move(stopRequested),
  };
}

void TTerminalWindow::SetCounter(int pass, int done, int total) {
  TPass& p = passes_[pass];
  const TClock::time_point now = TClock::now();
  // The rate counts from the pass's first row: the attach and the selection
  // before it are no measure of the rows to come.
  if (!p.Counted) p.Start = now;
  lastEvent_ = now;
  p.Done = done;
  p.Total = total;
  p.Text = CounterText(done, total);
  p.Counted = true;
  if (!isTerminal_) return;
  if (shownPass_ != pass) EndCounterLine();
  shownPass_ = pass;
  lineIsCurrent_ = false;
  // A terminal redrawn for every row would cost more than the row itself.
  if (counterLineOpen_ && now - lastDraw_ < std::chrono::milliseconds(100) && p.Done < p.Total) return;
  DrawCounterLine(pass);
  lastDraw_ = now;
}

void TTerminalWindow::DrawCounterLine(int pass) {
  const TPass& p = passes_[pass];
  const double seconds = std::chrono::duration<double>(lastEvent_ - p.Start).count();
  const std::string rate = ProgressRate(p.Done - 1, p.Total - 1, seconds);
  const std::string line = std::string(PassCaption(pass)) + "  " + p.Text + (rate.empty() ? "" : "  " + rate);
  // In characters, not bytes: the rate's words may be Russian, in UTF-8.
  size_t length = 0;
  for (const char c : line) length += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  std::string blank = "\033[K";
  if (!hasEscapes_) blank.assign(length < drawnLength_ ? drawnLength_ - length : 0, ' ');
  out_.Write("\r" + line + blank);
  drawnLength_ = length;
  counterLineOpen_ = true;
  lineIsCurrent_ = true;
}

void TTerminalWindow::EndCounterLine() {
  if (!counterLineOpen_) return;
  if (!lineIsCurrent_) DrawCounterLine(shownPass_);
  out_.Write("\n");
  counterLineOpen_ = false;
  drawnLength_ = 0;
}

void TTerminalWindow::Finish(TRunEnd end) {
  EndCounterLine();
  if (isTerminal_ || !started_) return;
  WriteFinalCounters(end);
}

void TTerminalWindow::WriteFinalCounters(TRunEnd end) {
  if (countersWritten_) return;
  countersWritten_ = true;
  for (int pass = 0; pass < kPassCount; ++pass)
    if (end == TRunEnd::BothPassesRan || Counted(pass))
      out_.WriteLine(std::string(PassCaption(pass)) + "  " + Counter(pass));
}

}  // namespace ostconvert
