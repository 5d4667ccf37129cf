#include "win32/application.h"

#include <objbase.h>

#include "platform/os.h"
#include "platform/translation.h"
#include "win32/ansi_text.h"
#include "window/error_display.h"
#include "window/text_encoding.h"

namespace ostconvert::win32 {

// The window speaks Russian whatever the user's language, as its form does.
TApplication::TApplication() : title_(ApplicationTitle(os::ProgramPath())) { UseLanguage(TLanguage::Russian, ""); }

TApplication::~TApplication() {
  if (comInitialized_) ::CoUninitialize();
}

void TApplication::Initialize() {
  if (!comInitialized_) comInitialized_ = SUCCEEDED(::CoInitialize(nullptr));
}

void TApplication::Handle(MSG& msg) {
  // Tab, Enter and Escape move between and press the main window's controls.
  if (mainWindow_ != nullptr && ::IsDialogMessageA(mainWindow_, &msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
}

void TApplication::ProcessPendingMessages() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      continue;
    }
    Handle(msg);
  }
}

void TApplication::Run() {
  MSG msg;
  while (!terminated_) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      terminated_ = true;
      break;
    }
    Handle(msg);
  }
}

void TApplication::Guard(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ShowException(std::current_exception());
  }
}

void TApplication::ShowException(std::exception_ptr failure) noexcept {
  if (HWND capture = ::GetCapture()) ::SendMessageA(capture, WM_CANCELMODE, 0, 0);
  try {
    if (const std::optional<std::string> text = ErrorDisplayMessage(failure)) ShowErrorBox(*text);
  } catch (...) {
  }
}

void TApplication::ShowErrorBox(const std::string& text) noexcept {
  try {
    HWND active = ::GetActiveWindow();
    HWND focus = ::GetFocus();
    // Without an owner, MB_TASKMODAL disables every window of this thread while
    // the box is up; afterwards the active window and its control come back.
    // A message joins our texts (UTF-8) with the server's (windows-1251, or
    // UTF-8): each line is read as what it is, then the whole goes to the box.
    // The title is the program file's name, in the system's code page already.
    const std::string shown = AnsiText(MessageLinesAsUtf8(text));
    ::MessageBoxA(nullptr, shown.c_str(), title_.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    if (active != nullptr && ::IsWindow(active)) ::SetActiveWindow(active);
    if (focus != nullptr && ::IsWindow(focus)) ::SetFocus(focus);
  } catch (...) {
  }
}

}  // namespace ostconvert::win32
