/*
 * Works out a window's two scroll bars from plain lengths, then where a bar goes when the user
 * moves it. Both functions keep no state, so the caller passes the old position in and stores the
 * new one.
 */
#include "window/scroll_bars.h"

#include <algorithm>

namespace ostconvert {

namespace {

TScrollBar Bar(bool shown, int extent, int page, int scrolled) {
  if (!shown) return TScrollBar{};
  // Max is the last pixel, not the length: 500 pixels of content with a page of 200 give Max 499
  // and a furthest position of 300. A shown bar's extent exceeds its page, so the clamp's bounds
  // stay in order.
  return TScrollBar{true, extent - 1, page, std::clamp(scrolled, 0, extent - page)};
}

}  // namespace

TScrollBars ScrollBarsFor(TExtent content, TExtent room, TExtent barSize, TExtent scrolled) {
  int width = room.Width;
  int height = room.Height;
  bool horizontal = content.Width > width;
  bool vertical = content.Height > height;
  if (vertical) width -= barSize.Width;
  if (horizontal) height -= barSize.Height;
  // A bar that the other one's share made needed. (The vertical one can only
  // become needed through the horizontal one: then both are shown already.)
  if (!horizontal && content.Width > width) {
    horizontal = true;
    height -= barSize.Height;
  }
  // With content 90 x 100, room 100 x 100 and bars of 10, neither bar shows; content 110 wide
  // brings the horizontal one, height drops to 90, and the vertical one follows.
  if (!vertical && content.Height > height) {
    vertical = true;
    width -= barSize.Width;
  }
  return {Bar(horizontal, content.Width, width, scrolled.Width),
          Bar(vertical, content.Height, height, scrolled.Height)};
}

int ScrolledPosition(const TScrollBar& bar, TScrollRequest request, int thumb, int line) {
  int position = bar.Position;
  switch (request) {
    case TScrollRequest::LineBack:
      position -= line;
      break;
    case TScrollRequest::LineForward:
      position += line;
      break;
    case TScrollRequest::PageBack:
      position -= bar.Page;
      break;
    case TScrollRequest::PageForward:
      position += bar.Page;
      break;
    case TScrollRequest::Thumb:
      position = thumb;
      break;
    case TScrollRequest::Start:
      position = 0;
      break;
    case TScrollRequest::End:
      // Past the last page on purpose; the clamp below brings 499 back to 300.
      position = bar.Max;
      break;
  }
  return std::clamp(position, 0, std::max(0, bar.Max - bar.Page + 1));
}

}  // namespace ostconvert
