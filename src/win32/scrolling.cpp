/*
 * Keeps the child controls in step with the scroll bars. Attach measures the area the controls
 * cover, Update has ScrollBarsFor work out the bars for the present size, and Scroll turns a bar's
 * request into a position. Both ways end in MoveTo, which shifts the children and records the
 * offset in scrolled_, the state that the next calculation starts from.
 */
#include "win32/scrolling.h"

#include <algorithm>
#include <optional>

namespace ostconvert::win32 {

namespace {

constexpr int kScrollLine = 8;

std::optional<TScrollRequest> RequestOf(WORD code) {
  switch (code) {
    case SB_LINEUP:
      return TScrollRequest::LineBack;
    case SB_LINEDOWN:
      return TScrollRequest::LineForward;
    case SB_PAGEUP:
      return TScrollRequest::PageBack;
    case SB_PAGEDOWN:
      return TScrollRequest::PageForward;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      return TScrollRequest::Thumb;
    case SB_TOP:
      return TScrollRequest::Start;
    case SB_BOTTOM:
      return TScrollRequest::End;
  }
  return std::nullopt;
}

}  // namespace

void TFormScrolling::Attach(HWND window) {
  window_ = window;
  for (HWND child = ::GetWindow(window_, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
    // The farthest edges count: controls ending at 300 and 410 give a width of 410.
    content_.Width = std::max<int>(content_.Width, r.right);
    content_.Height = std::max<int>(content_.Height, r.bottom);
  }
  Update();
}

void TFormScrolling::Update() {
  // Showing or hiding a bar resizes the client area, which comes back here;
  // before Attach there is nothing to scroll.
  if (updating_ || window_ == nullptr) return;
  updating_ = true;
  // The room the window would have without bars.
  RECT client;
  ::GetClientRect(window_, &client);
  const LONG style = ::GetWindowLongA(window_, GWL_STYLE);
  const TExtent barSize{::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYHSCROLL)};
  // A visible bar's thickness is added back: a client width of 300 beside a 17 pixel vertical bar
  // counts as 317. The result thus does not depend on which bars happen to be shown.
  const TExtent room{client.right + ((style & WS_VSCROLL) ? barSize.Width : 0),
                     client.bottom + ((style & WS_HSCROLL) ? barSize.Height : 0)};
  const TScrollBars bars = ScrollBarsFor(content_, room, barSize, scrolled_);
  Show(SB_HORZ, bars.Horizontal);
  Show(SB_VERT, bars.Vertical);
  updating_ = false;
}

void TFormScrolling::Show(int bar, const TScrollBar& shown) {
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = shown.Max;
  si.nPage = static_cast<UINT>(shown.Page);
  si.nPos = shown.Position;
  ::SetScrollInfo(window_, bar, &si, TRUE);
  ::ShowScrollBar(window_, bar, shown.Shown);
  // A larger window may leave less to scroll: the controls come back.
  MoveTo(bar, shown.Position);
}

void TFormScrolling::Scroll(int bar, WORD request) {
  const std::optional<TScrollRequest> asked = RequestOf(request);
  // Codes without a request, such as SB_ENDSCROLL, change nothing.
  if (!asked) return;
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  // SIF_ALL also fetches nTrackPos, the thumb's place during a drag, in full 32 bits; the message
  // itself carries only 16.
  si.fMask = SIF_ALL;
  ::GetScrollInfo(window_, bar, &si);
  const TScrollBar now{true, si.nMax, static_cast<int>(si.nPage), si.nPos};
  const int position = ScrolledPosition(now, *asked, si.nTrackPos, kScrollLine);
  if (MoveTo(bar, position)) ::SetScrollPos(window_, bar, position, TRUE);
}

bool TFormScrolling::MoveTo(int bar, int position) {
  int& was = bar == SB_HORZ ? scrolled_.Width : scrolled_.Height;
  if (position == was) return false;
  // Controls move against the bar: from position 0 to 40 the delta is -40, which shifts them left
  // or up.
  const int delta = was - position;
  ::ScrollWindowEx(window_, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  was = position;
  return true;
}

}  // namespace ostconvert::win32
