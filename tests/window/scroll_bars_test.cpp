// The scroll rule of the windows (scroll_bars.*), as tables. It needs no window,
// so the Windows build runs the same tables under wine.
#include "window/scroll_bars.h"

#include <gtest/gtest.h>

namespace ostconvert {
namespace {

// The form's controls cover 336 x 330; bars are 17 thick.
constexpr TExtent kContent{336, 330};
constexpr TExtent kBar{17, 17};

struct TBarsCase {
  const char* What;
  TExtent Room;
  TExtent Scrolled;
  TScrollBar Horizontal, Vertical;
};

TEST(ScrollBars, WhichBarsAWindowShowsAndWhereTheyStand) {
  const TBarsCase cases[] = {
      {"room for all", {400, 400}, {0, 0}, {}, {}},
      {"exactly the content", {336, 330}, {0, 0}, {}, {}},
      {"too narrow: the horizontal bar", {300, 400}, {0, 0}, {true, 335, 300, 0}, {}},
      {"too low: the vertical bar", {400, 300}, {0, 0}, {}, {true, 329, 300, 0}},
      // The horizontal bar takes 17 of the height, and then the content is too high.
      {"too narrow, the height just enough", {300, 340}, {0, 0}, {true, 335, 283, 0}, {true, 329, 323, 0}},
      // The vertical bar takes 17 of the width, and then the content is too wide.
      {"too low, the width just enough", {340, 300}, {0, 0}, {true, 335, 323, 0}, {true, 329, 283, 0}},
      {"too small both ways", {200, 200}, {0, 0}, {true, 335, 183, 0}, {true, 329, 183, 0}},
      {"a scrolled window keeps its place", {200, 200}, {50, 60}, {true, 335, 183, 50}, {true, 329, 183, 60}},
      // Made larger, it has less to scroll: the position comes back to the last page.
      {"a larger window, less to scroll", {300, 300}, {100, 100}, {true, 335, 283, 53}, {true, 329, 283, 47}},
      {"room for all again: back to 0", {400, 400}, {100, 100}, {}, {}},
  };
  for (const TBarsCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TScrollBars bars = ScrollBarsFor(kContent, c.Room, kBar, c.Scrolled);
    for (const auto& [got, expected] : {std::pair{bars.Horizontal, c.Horizontal}, {bars.Vertical, c.Vertical}}) {
      EXPECT_EQ(got.Shown, expected.Shown);
      EXPECT_EQ(got.Max, expected.Max);
      EXPECT_EQ(got.Page, expected.Page);
      EXPECT_EQ(got.Position, expected.Position);
    }
  }
}

TEST(ScrollBars, WhereARequestMovesABar) {
  // A bar over 0..329 with a page of 183: its last page starts at 147.
  const auto at = [](int position) { return TScrollBar{true, 329, 183, position}; };
  const struct {
    const char* What;
    TScrollBar Bar;
    TScrollRequest Request;
    int Thumb;
    int Expected;
  } cases[] = {
      {"a line forward", at(100), TScrollRequest::LineForward, 0, 108},
      {"a line back", at(100), TScrollRequest::LineBack, 0, 92},
      {"a line back from the start", at(3), TScrollRequest::LineBack, 0, 0},
      {"a line forward at the end", at(143), TScrollRequest::LineForward, 0, 147},
      {"a page forward", at(10), TScrollRequest::PageForward, 0, 147},
      {"a page back", at(147), TScrollRequest::PageBack, 0, 0},
      {"the thumb dragged", at(0), TScrollRequest::Thumb, 120, 120},
      {"the thumb dragged past the end", at(0), TScrollRequest::Thumb, 300, 147},
      {"the start", at(100), TScrollRequest::Start, 0, 0},
      {"the end", at(0), TScrollRequest::End, 0, 147},
  };
  for (const auto& c : cases) EXPECT_EQ(ScrolledPosition(c.Bar, c.Request, c.Thumb, 8), c.Expected) << c.What;
}

}  // namespace
}  // namespace ostconvert
