// The scroll rule of a window whose controls keep their places: made smaller than
// the area they cover, it shows scroll bars and moves the controls with them.
// Which bars it shows, what each pages through and where each stands, as the
// system's scroll information holds them. Pure; lengths in pixels.
#pragma once

namespace ostconvert {

struct TExtent {
  int Width = 0;
  int Height = 0;
};

// One bar: shown or not, its range (0 to Max), its page and its position.
struct TScrollBar {
  bool Shown = false;
  int Max = 0;
  int Page = 0;
  int Position = 0;
};

struct TScrollBars {
  TScrollBar Horizontal;
  TScrollBar Vertical;
};

// The bars for controls that cover content, in a client area of room (its size
// without bars), with bars barSize thick (a vertical one's width, a horizontal
// one's height), now scrolled by scrolled. A bar shows when the content is longer
// than the room along it, and takes its share of the room, which may make the
// other bar needed too. A shown bar pages through the room left and keeps its
// position as far as the content allows; a hidden one stands at 0.
TScrollBars ScrollBarsFor(TExtent content, TExtent room, TExtent barSize, TExtent scrolled);

// What the user asks of a bar: a line or a page back or forward, the place the
// thumb was dragged to, the start or the end.
enum class TScrollRequest { LineBack, LineForward, PageBack, PageForward, Thumb, Start, End };

// Where the bar stands after the request (thumb: where the thumb was dragged; a
// line is line pixels), never before 0 nor past its last page.
int ScrolledPosition(const TScrollBar& bar, TScrollRequest request, int thumb, int line);

}  // namespace ostconvert
