// The window's scrolling: made smaller than its controls, the window shows
// scroll bars and moves the controls with them, by the shared rule
// (window/scroll_bars.h); nothing is anchored, so resizing moves nothing else.
#pragma once

#include <windows.h>

#include "window/scroll_bars.h"

namespace ostconvert::win32 {

class TFormScrolling {
 public:
  // Takes the area that the window's controls cover now, unscrolled, and shows
  // the bars the window needs.
  void Attach(HWND window);
  // The bars for the window's size, after WM_SIZE.
  void Update();
  // A request of the window's own bar (WM_HSCROLL, WM_VSCROLL): SB_HORZ or SB_VERT.
  void Scroll(int bar, WORD request);

 private:
  void Show(int bar, const TScrollBar& shown);
  // Moves the controls with the bar; false when it stands there already.
  bool MoveTo(int bar, int position);

  HWND window_ = nullptr;
  TExtent content_;
  TExtent scrolled_;
  bool updating_ = false;
};

}  // namespace ostconvert::win32
