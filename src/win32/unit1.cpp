#include "win32/unit1.h"

#include "conversion/start.h"
#include "platform/os.h"
#include "win32/ansi_text.h"
#include "win32/application.h"
#include "win32/path_probe.h"
#include "window/form1.h"
#include "window/window_texts.h"

namespace ostconvert::win32 {

namespace {

constexpr char kClassName[] = "TForm1";

// A control's id: its place in the form description, from 101 on. No control
// takes 1 or 2: the dialog keys send those for Enter and Escape.
int ControlId(std::string_view name) {
  const auto& controls = Form1Description().Controls;
  for (size_t i = 0; i < controls.size(); ++i)
    if (name == controls[i].Name) return 101 + static_cast<int>(i);
  return 0;
}

HMENU Id(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

HFONT WindowFont(bool bold) {
  // The height is given for 96 pixels per inch, as the bounds are.
  const TFormDescription& form = Form1Description();
  return ::CreateFontA(form.FontHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       form.FontName);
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
  const TFormDescription& form = Form1Description();

  handle_ = ::CreateWindowExA(WS_EX_CONTROLPARENT, kClassName, AnsiText(form.Caption).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, form.Left, form.Top, form.Width, form.Height,
                              nullptr, nullptr, instance, nullptr);
  ::SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::WindowProc));
  ::SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

  // Created in the order of the form description: a group box before what it holds.
  for (const TFormControl& c : form.Controls) {
    HWND window = CreateControl(c, instance);
    if (HWND* field = Field(c.Name)) *field = window;
  }
  // Tab goes along the z-order: the controls that take the focus go to its end in tab order.
  for (const TFormControl* c : TabChain())
    ::SetWindowPos(Control(c->Name), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // The controls are all there: the area they cover is what a smaller window scrolls.
  scrolling_.Attach(handle_);

  FormCreate();
}

HWND TForm1::CreateControl(const TFormControl& c, HINSTANCE instance) {
  HWND parent = *c.Parent == '\0' ? handle_ : Control(c.Parent);
  const std::string text = AnsiText(c.Text);
  const int id = ControlId(c.Name);
  HFONT font = c.Bold ? boldFont_ : font_;
  const DWORD tabStop = TakesFocus(c.Class) && c.TabOrder >= 0 ? WS_TABSTOP : 0;
  auto create = [&](DWORD exStyle, const char* windowClass, DWORD style) {
    HWND window = ::CreateWindowExA(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | tabStop | style, c.Left,
                                    c.Top, c.Width, c.Height, parent, Id(id), instance, nullptr);
    ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return window;
  };
  HWND window = nullptr;
  switch (c.Class) {
    case TControlClass::Label:
      window =
          create(0, "STATIC", SS_NOPREFIX | (c.Alignment == TTextAlignment::Center ? SS_CENTER : SS_LEFTNOWORDWRAP));
      if (c.AutoSize) FitToText(window, text, font);
      break;
    case TControlClass::Button:
      window = create(0, "BUTTON", BS_PUSHBUTTON);
      Subclass(window, &StartButtonProc);
      break;
    case TControlClass::GroupBox:
      window = create(0, "BUTTON", BS_GROUPBOX);
      Subclass(window, &GroupBoxProc);
      break;
    case TControlClass::FilenameEdit: {
      const TFormDescription& form = Form1Description();
      JvFilenameEdit1.Filter = form.FileFilter;
      JvFilenameEdit1.DialogTitle = form.FileDialogTitle;
      JvFilenameEdit1.Create(parent, id, c.Left, c.Top, c.Width, c.Height, font);
      break;
    }
    case TControlClass::Memo:
      // Read-only, with a vertical scroll bar; without a horizontal one it wraps its words.
      window = create(WS_EX_CLIENTEDGE, "EDIT", WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL);
      Subclass(window, &MemoProc);
      break;
  }
  return window;
}

TForm1::~TForm1() {
  if (handle_ != nullptr) {
    ::SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    ::DestroyWindow(handle_);
  }
  ::DeleteObject(font_);
  ::DeleteObject(boldFont_);
}

HWND* TForm1::Field(std::string_view name) {
  const std::pair<const char*, HWND TForm1::*> fields[] = {
      {"Label1", &TForm1::Label1},       {"Label2", &TForm1::Label2}, {"Button1", &TForm1::Button1},
      {"GroupBox1", &TForm1::GroupBox1}, {"Label3", &TForm1::Label3}, {"Label4", &TForm1::Label4},
      {"Label5", &TForm1::Label5},       {"Label6", &TForm1::Label6}, {"Memo1", &TForm1::Memo1},
  };
  for (const auto& [fieldName, member] : fields)
    if (name == fieldName) return &(this->*member);
  return nullptr;
}

HWND TForm1::Control(std::string_view name) const {
  if (name == "JvFilenameEdit1") return JvFilenameEdit1.Handle();
  HWND* field = const_cast<TForm1*>(this)->Field(name);
  return field != nullptr ? *field : nullptr;
}

void TForm1::FitToText(HWND label, const std::string& text, HFONT font) {
  HDC dc = ::GetDC(label);
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT r = {0, 0, 0, 0};
  ::DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  ::SetWindowPos(label, nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::ShowCounter(HWND label, const std::string& utf8) {
  const std::string text = AnsiText(utf8);
  ::SetWindowTextA(label, text.c_str());
  HDC dc = ::GetDC(label);
  HGDIOBJ old = ::SelectObject(dc, font_);
  RECT needed = {0, 0, 0, 0};
  ::DrawTextA(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  RECT bounds;
  ::GetWindowRect(label, &bounds);
  if (needed.right <= bounds.right - bounds.left) return;
  RECT box;
  ::GetClientRect(GroupBox1, &box);
  POINT at = {bounds.left, bounds.top};
  if (::GetParent(label) == GroupBox1) {
    ::ScreenToClient(GroupBox1, &at);
    if (at.x + needed.right > box.right - ::GetSystemMetrics(SM_CXEDGE)) {
      // A child is cut at its parent's edge: the label moves to the window, at the same place.
      ::MapWindowPoints(GroupBox1, handle_, &at, 1);
      ::SetParent(label, handle_);
    }
  } else {
    ::ScreenToClient(handle_, &at);
  }
  ::SetWindowPos(label, HWND_TOP, at.x, at.y, needed.right, bounds.bottom - bounds.top, SWP_NOACTIVATE);
}

void TForm1::Show(int showCommand) {
  // Maximised or minimised only when started so; otherwise at its own place.
  int command = SW_SHOWNORMAL;
  if (showCommand == SW_SHOWMAXIMIZED) command = SW_SHOWMAXIMIZED;
  if (showCommand == SW_SHOWMINNOACTIVE) command = SW_SHOWMINNOACTIVE;
  ::ShowWindow(handle_, command);
  ::UpdateWindow(handle_);
  // The first of the tab order (Start) holds the focus first.
  if (command != SW_SHOWMINNOACTIVE) ::SetFocus(Control(TabChain().front()->Name));
}

void TForm1::FormCreate() {
  // Three lines added to an empty memo, each ending in a line break.
  std::string text;
  for (const char* line : kGreetingLines) text += std::string(line) + "\r\n";
  ::SetWindowTextA(Memo1, AnsiText(text).c_str());
}

TWindowOperations TForm1::Operations() {
  TWindowOperations operations;
  operations.ShowMissingFileBox = [this] {
    ::MessageBoxA(handle_, AnsiText(kMissingFileText).c_str(), AnsiText(kMissingFileCaption).c_str(),
                  MB_OK | MB_ICONERROR);
  };
  operations.SetStatusCaption = [this](const std::string& text) { ::SetWindowTextA(Label1, AnsiText(text).c_str()); };
  operations.PassProgress = [this](const TConversionPass& pass, int done, int total) {
    ShowCounter(PassIndex(pass.CounterLabel) == 0 ? Label5 : Label6, CounterText(done, total));
  };
  operations.ProcessPendingMessages = [this] { application_.ProcessPendingMessages(); };
  return operations;
}

void TForm1::Button1Click() {
  // Read once, before any message is let through: an edit during the run counts
  // for the next one.
  const std::string fileName = JvFilenameEdit1.FileName();
  TStartDisabled startDisabled(handle_, Button1);
  TStartRequest request;
  request.DatabaseName = fileName;
  request.ProgramDirectory = os::ProgramDirectory();
  StartConversion(request, Components, Operations());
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
      if (id == ControlId("Button1") && code == BN_CLICKED) {
        application_.Guard([&] { Button1Click(); });
        return 0;
      }
      if (id == ControlId("JvFilenameEdit1") && code == EN_CHANGE) {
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
      scrolling_.Update();
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lParam == 0) {
        scrolling_.Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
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
