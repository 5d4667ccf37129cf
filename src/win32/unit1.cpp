#include "win32/unit1.h"

#include <algorithm>

#include "platform/os.h"
#include "settings/deployment_settings.h"
#include "settings/settings_location.h"
#include "win32/application.h"
#include "win32/path_probe.h"
#include "window/text_encoding.h"
#include "window/window_texts.h"

namespace ostconvert::win32 {

namespace {

constexpr char kClassName[] = "TForm1";

enum : int {
  // No control takes 1 or 2: the dialog keys send those for Enter and Escape.
  kLabel1 = 101,
  kLabel2,
  kButton1,
  kGroupBox1,
  kLabel3,
  kLabel4,
  kLabel5,
  kLabel6,
  kJvFilenameEdit1,
  kMemo1,
};

constexpr int kScrollLine = 8;

HMENU Id(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

HFONT WindowFont(bool bold) {
  // Height -11: 8 points at 96 pixels per inch, the size the bounds are given for.
  return ::CreateFontA(-11, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       "MS Sans Serif");
}

void RegisterFormClass() {
  static bool registered = false;
  if (registered) return;
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ::DefWindowProcA;  // replaced by the form once it has its object
  wc.hInstance = instance;
  wc.hIcon = ::LoadIconA(instance, "MAINICON");
  wc.hIconSm = static_cast<HICON>(::LoadImageA(instance, "MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                               ::GetSystemMetrics(SM_CYSMICON), 0));
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  ::RegisterClassExA(&wc);
  registered = true;
}

// The control's own procedure is kept in its user data for the replacement to call.
void Subclass(HWND control, WNDPROC replacement) {
  ::SetWindowLongPtrA(control, GWLP_USERDATA,
                      ::SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replacement)));
}

LRESULT CALLBACK MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto original = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  // Tab leaves the memo and Escape does not close the window: the memo wants the
  // arrows and characters only, not every key.
  if (message == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
  return ::CallWindowProcA(original, window, message, wParam, lParam);
}

LRESULT CALLBACK GroupBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto original = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  // A group box paints only its frame; its face and its labels' take the window colour.
  if (message == WM_ERASEBKGND) {
    RECT r;
    ::GetClientRect(window, &r);
    ::FillRect(reinterpret_cast<HDC>(wParam), &r, ::GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  if (message == WM_CTLCOLORSTATIC) {
    ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_BTNFACE));
    ::SetTextColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_WINDOWTEXT));
    return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
  }
  return ::CallWindowProcA(original, window, message, wParam, lParam);
}

LRESULT CALLBACK StartButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto original = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_GETDLGCODE:
      // The focused Start is the button that Enter presses, neither default nor
      // cancel button otherwise.
      return DLGC_BUTTON | (::GetFocus() == window ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT result = ::CallWindowProcA(original, window, message, wParam, lParam);
      // And it shows so while it has the focus.
      ::SendMessageA(window, BM_SETSTYLE, message == WM_SETFOCUS ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
      return result;
    }
  }
  return ::CallWindowProcA(original, window, message, wParam, lParam);
}

// Start is disabled while a run goes on and comes back however the run ends.
class TStartDisabled {
 public:
  TStartDisabled(HWND form, HWND button) : form_(form), button_(button) { ::EnableWindow(button_, FALSE); }
  ~TStartDisabled() {
    ::EnableWindow(button_, TRUE);
    // Disabling Start took the focus from it; it gets it back.
    HWND focus = ::GetFocus();
    if ((focus == nullptr || focus == form_) && ::GetActiveWindow() == form_) ::SetFocus(button_);
  }

 private:
  HWND form_;
  HWND button_;
};

}  // namespace

TForm1::TForm1(TApplication& application) : JvFilenameEdit1(application), application_(application) {
  RegisterFormClass();
  font_ = WindowFont(false);
  boldFont_ = WindowFont(true);
  memoBrush_ = ::GetSysColorBrush(COLOR_WINDOW);
  HINSTANCE instance = ::GetModuleHandleA(nullptr);

  handle_ =
      ::CreateWindowExA(WS_EX_CONTROLPARENT, kClassName, "Конвертер баз Ostrello 4.8,4.9->4.7",
                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 344, 267, 352, 368, nullptr, nullptr, instance, nullptr);
  ::SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::WindowProc));
  ::SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

  // Created in the order of the form description, which is also the tab order.
  Label1 = CreateLabel(handle_, kLabel1, "", 16, 188, 313, 13, SS_CENTER, true, false);
  Label2 = CreateLabel(handle_, kLabel2, "Укажите файл с базой", 17, 5, 137, 13, SS_LEFTNOWORDWRAP, true, true);

  Button1 = ::CreateWindowExA(0, "BUTTON", "Start", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 72, 49, 202, 25,
                              handle_, Id(kButton1), instance, nullptr);
  ::SendMessageA(Button1, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  Subclass(Button1, &StartButtonProc);

  GroupBox1 = ::CreateWindowExA(0, "BUTTON", "Прогресс", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 77, 89, 193, 89, handle_,
                                Id(kGroupBox1), instance, nullptr);
  ::SendMessageA(GroupBox1, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  Subclass(GroupBox1, &GroupBoxProc);
  Label3 = CreateLabel(GroupBox1, kLabel3, kPassCaptions[0], 8, 36, 79, 13, SS_LEFTNOWORDWRAP, true, true);
  Label4 = CreateLabel(GroupBox1, kLabel4, kPassCaptions[1], 8, 60, 71, 13, SS_LEFTNOWORDWRAP, true, true);
  Label5 = CreateLabel(GroupBox1, kLabel5, "0 / 0", 112, 36, 72, 13, SS_LEFTNOWORDWRAP, false, false);
  Label6 = CreateLabel(GroupBox1, kLabel6, "0 / 0", 112, 60, 73, 13, SS_LEFTNOWORDWRAP, false, false);

  JvFilenameEdit1.Filter = "Ostrello base (*.fdb)|*.fdb|All files (*.*)|*.*";
  JvFilenameEdit1.DialogTitle = "Укажите файл с базой Ostrello";
  JvFilenameEdit1.Create(handle_, kJvFilenameEdit1, 17, 25, 305, 21, font_);

  Memo1 =
      ::CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                        12, 217, 321, 113, handle_, Id(kMemo1), instance, nullptr);
  ::SendMessageA(Memo1, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  Subclass(Memo1, &MemoProc);

  // The area the controls cover, for the scroll bars of a window made smaller.
  for (HWND child = ::GetWindow(handle_, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&r), 2);
    content_.cx = std::max<LONG>(content_.cx, r.right);
    content_.cy = std::max<LONG>(content_.cy, r.bottom);
  }
  UpdateScrollBars();

  FormCreate();
}

TForm1::~TForm1() {
  if (handle_ != nullptr) {
    ::SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    ::DestroyWindow(handle_);
  }
  ::DeleteObject(font_);
  ::DeleteObject(boldFont_);
}

HWND TForm1::CreateLabel(HWND parent, int id, const char* text, int left, int top, int width, int height, DWORD align,
                         bool bold, bool autoSize) {
  HWND label = ::CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_NOPREFIX | align, left, top, width,
                                 height, parent, Id(id), ::GetModuleHandleA(nullptr), nullptr);
  HFONT font = bold ? boldFont_ : font_;
  ::SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (autoSize) {
    HDC dc = ::GetDC(label);
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT r = {0, 0, 0, 0};
    ::DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(label, dc);
    ::SetWindowPos(label, nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return label;
}

void TForm1::Show(int showCommand) {
  // Maximised or minimised only when started so; otherwise at its own place.
  int command = SW_SHOWNORMAL;
  if (showCommand == SW_SHOWMAXIMIZED) command = SW_SHOWMAXIMIZED;
  if (showCommand == SW_SHOWMINNOACTIVE) command = SW_SHOWMINNOACTIVE;
  ::ShowWindow(handle_, command);
  ::UpdateWindow(handle_);
  if (command != SW_SHOWMINNOACTIVE) ::SetFocus(Button1);
}

void TForm1::FormCreate() {
  // Three lines added to an empty memo, each ending in a line break.
  std::string text;
  for (const char* line : kGreetingLines) text += std::string(line) + "\r\n";
  ::SetWindowTextA(Memo1, text.c_str());
}

TWindowOperations TForm1::Operations() {
  TWindowOperations operations;
  operations.ShowMissingFileBox = [this] {
    ::MessageBoxA(handle_, kMissingFileText, kMissingFileCaption, MB_OK | MB_ICONERROR);
  };
  operations.SetStatusCaption = [this](const std::string& text) { ::SetWindowTextA(Label1, Utf8To1251(text).c_str()); };
  operations.SetCounterCaption = [this](TCounterLabel label, const std::string& text) {
    ::SetWindowTextA(label == TCounterLabel::Label5 ? Label5 : Label6, Utf8To1251(text).c_str());
  };
  operations.ProcessPendingMessages = [this] { application_.ProcessPendingMessages(); };
  return operations;
}

void TForm1::Button1Click() {
  // Read once, before any message is let through: an edit during the run counts
  // for the next one.
  const std::string fileName = JvFilenameEdit1.FileName();
  TStartDisabled startDisabled(handle_, Button1);
  // The field comes first: a missing database is told as such even when the
  // settings file is missing too.
  if (fileName.empty() || !os::IsExistingFile(fileName)) {
    Operations().ShowMissingFileBox();
    return;
  }
  const std::string folder = os::ProgramDirectory();
  LoadSettingsInto(SettingsFilePath("", folder), folder, Components.pFIBDatabase1);
  RunConversion(fileName, Components, Operations());
}

void TForm1::UpdateScrollBars() {
  if (updatingScrollBars_) return;
  updatingScrollBars_ = true;
  // The room the window would have without bars; a bar that is needed takes its
  // share of it, which may make the other one needed too.
  RECT client;
  ::GetClientRect(handle_, &client);
  const LONG style = ::GetWindowLongA(handle_, GWL_STYLE);
  const int barWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  const int barHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  int width = client.right + ((style & WS_VSCROLL) ? barWidth : 0);
  int height = client.bottom + ((style & WS_HSCROLL) ? barHeight : 0);
  bool horizontal = content_.cx > width;
  bool vertical = content_.cy > height;
  if (vertical) width -= barWidth;
  if (horizontal) height -= barHeight;
  if (!horizontal && content_.cx > width) {
    horizontal = true;
    height -= barHeight;
  }
  if (!vertical && content_.cy > height) {
    vertical = true;
    width -= barWidth;
  }
  for (int bar : {SB_HORZ, SB_VERT}) {
    const bool needed = bar == SB_HORZ ? horizontal : vertical;
    LONG& was = bar == SB_HORZ ? scrolled_.x : scrolled_.y;
    const int extent = bar == SB_HORZ ? content_.cx : content_.cy;
    const int page = bar == SB_HORZ ? width : height;
    const int now = needed ? std::clamp<int>(was, 0, extent - page) : 0;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = needed ? extent - 1 : 0;
    si.nPage = needed ? static_cast<UINT>(page) : 0;
    si.nPos = now;
    ::SetScrollInfo(handle_, bar, &si, TRUE);
    ::ShowScrollBar(handle_, bar, needed);
    // A larger window may leave less to scroll: the controls come back.
    if (now != was) {
      const int delta = was - now;
      ::ScrollWindowEx(handle_, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr,
                       nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
      was = now;
    }
  }
  updatingScrollBars_ = false;
}

void TForm1::Scroll(int bar, WORD request) {
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(handle_, bar, &si);
  int pos = si.nPos;
  switch (request) {
    case SB_LINEUP:
      pos -= kScrollLine;
      break;
    case SB_LINEDOWN:
      pos += kScrollLine;
      break;
    case SB_PAGEUP:
      pos -= static_cast<int>(si.nPage);
      break;
    case SB_PAGEDOWN:
      pos += static_cast<int>(si.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      pos = si.nTrackPos;
      break;
    case SB_TOP:
      pos = si.nMin;
      break;
    case SB_BOTTOM:
      pos = si.nMax;
      break;
    default:
      return;
  }
  const int last = std::max(0, si.nMax - static_cast<int>(si.nPage) + 1);
  pos = std::clamp(pos, 0, last);
  LONG& was = bar == SB_HORZ ? scrolled_.x : scrolled_.y;
  if (pos == was) return;
  const int delta = was - pos;
  ::ScrollWindowEx(handle_, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  was = pos;
  ::SetScrollPos(handle_, bar, pos, TRUE);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TForm1*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == kButton1 && code == BN_CLICKED) {
        application_.Guard([&] { Button1Click(); });
        return 0;
      }
      if (id == kJvFilenameEdit1 && code == EN_CHANGE) {
        application_.Guard([&] { JvFilenameEdit1.Change(); });
        return 0;
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      // A read-only memo still reads as a text box, on the window colour.
      if (reinterpret_cast<HWND>(lParam) == Memo1) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(memoBrush_);
      }
      break;
    case WM_ACTIVATE:
      // Like a dialog, the window gives the focus back to the control that had it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(handle_, focus)) lastFocus_ = focus;
      } else if (!HIWORD(wParam)) {
        HWND focus = lastFocus_ != nullptr && ::IsWindow(lastFocus_) ? lastFocus_ : Button1;
        // Start is disabled while a run goes on: then the window keeps the keys.
        ::SetFocus(::IsWindowEnabled(focus) ? focus : handle_);
      }
      return 0;
    case WM_SIZE:
      UpdateScrollBars();
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lParam == 0) {
        Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
        return 0;
      }
      break;
    case WM_CLOSE:
      // The window stays until the program ends: a run in progress finishes first.
      application_.Terminate();
      return 0;
  }
  return ::DefWindowProcA(handle_, message, wParam, lParam);
}

}  // namespace ostconvert::win32
