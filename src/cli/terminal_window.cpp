#include "cli/terminal_window.h"

namespace ostconvert {

const char* PassCaption(TCounterLabel label) {
  return label == TCounterLabel::Label5 ? "'urlsub'-=>'url'" : "'url   '-=>'url'";
}

TWindowOperations TTerminalWindow::Operations() {
  return TWindowOperations{
      [this] {
        missingFileShown_ = true;
        std::fprintf(out_, "Укажите файл с базой\n");
      },
      [this](const std::string& text) {
        EndCounterLine();
        // Off a terminal the passes' lines come before the closing status, in the
        // order a terminal shows them.
        if (started_ && !isTerminal_) WriteFinalCounters();
        started_ = true;
        std::fprintf(out_, "%s\n", text.c_str());
        std::fflush(out_);
      },
      [this](TCounterLabel label, const std::string& text) { SetCounter(label, text); },
      [] {},  // a terminal has no messages waiting
  };
}

void TTerminalWindow::SetCounter(TCounterLabel label, const std::string& text) {
  const int pass = label == TCounterLabel::Label5 ? 0 : 1;
  counters_[pass] = text;
  if (!isTerminal_) return;
  if (shownPass_ != pass) EndCounterLine();
  shownPass_ = pass;
  std::fprintf(out_, "\r%s  %s\033[K", PassCaption(label), text.c_str());
  std::fflush(out_);
  counterLineOpen_ = true;
}

void TTerminalWindow::EndCounterLine() {
  if (!counterLineOpen_) return;
  std::fprintf(out_, "\n");
  counterLineOpen_ = false;
}

void TTerminalWindow::Finish() {
  EndCounterLine();
  if (isTerminal_ || !started_) return;
  WriteFinalCounters();
}

void TTerminalWindow::WriteFinalCounters() {
  if (countersWritten_) return;
  countersWritten_ = true;
  std::fprintf(out_, "%s  %s\n", PassCaption(TCounterLabel::Label5), counters_[0].c_str());
  std::fprintf(out_, "%s  %s\n", PassCaption(TCounterLabel::Label6), counters_[1].c_str());
  std::fflush(out_);
}

}  // namespace ostconvert
