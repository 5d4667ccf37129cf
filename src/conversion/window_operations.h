// What the window does for a run or a check: the one way either reaches it.
#pragma once

#include <functional>
#include <string>

#include "conversion/passes.h"

namespace ostconvert {

// What the window does for a run. Texts are UTF-8.
struct TWindowOperations {
  std::function<void()> ShowMissingFileBox;
  std::function<void(const std::string&)> SetStatusCaption;  // Label1
  // After each row (each group, through a server): the rows the pass has done,
  // and its total. The window shows them in the pass's CounterLabel.
  std::function<void(const TConversionPass& pass, int done, int total)> PassProgress;
  std::function<void()> ProcessPendingMessages;
  // Asked before each row's (each group's) transaction begins, so a stop before
  // the first row writes nothing, and while a selection is read; true ends the
  // run with ERunInterrupted. May be empty.
  std::function<bool()> StopRequested = nullptr;
};

inline constexpr const char* kStatusWorking = "Работаем";
inline constexpr const char* kStatusDone = "Готово";

}  // namespace ostconvert
