/*
 * Opens the program's window for a test, presses its buttons and answers the modal dialogs that
 * come up. A CBT hook on the test's thread sees a window about to be activated; if the current
 * watch takes it, a message posted to a hidden window has it read and answered from the dialog's
 * own message loop.
 */
#include "window_support.h"

#include <iterator>

#include "win32_support.h"

namespace ostconvert::win32::test {

std::wstring WideText(HWND window) {
  wchar_t buf[1024];
  const int n = ::GetWindowTextW(window, buf, static_cast<int>(std::size(buf)));
  // Text beyond 1023 characters is cut; a failed read gives an empty string.
  return std::wstring(buf, static_cast<size_t>(n > 0 ? n : 0));
}

std::string Text(HWND window) { return InCodePage(WideText(window), CP_UTF8); }

TActivationWatch::TActivationWatch() {
  current_ = this;
  reader_ = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ::SetWindowLongPtrA(reader_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TActivationWatch::ReaderProc));
  hook_ = ::SetWindowsHookExA(WH_CBT, &TActivationWatch::Hook, nullptr, ::GetCurrentThreadId());
}

TActivationWatch::~TActivationWatch() {
  ::UnhookWindowsHookEx(hook_);
  ::DestroyWindow(reader_);
  current_ = nullptr;
}

LRESULT CALLBACK TActivationWatch::Hook(int code, WPARAM wParam, LPARAM lParam) {
  // The hook runs before the activation is done, so the reading is only posted here.
  if (code == HCBT_ACTIVATE && current_ != nullptr && current_->Takes(reinterpret_cast<HWND>(wParam)))
    ::PostMessageA(current_->reader_, kRead, wParam, 0);
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK TActivationWatch::ReaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRead && current_ != nullptr) {
    current_->Read(reinterpret_cast<HWND>(wParam));
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

bool TBoxWatch::Takes(HWND box) {
  char cls[32] = {};
  ::GetClassNameA(box, cls, sizeof cls);
  bool seen = false;
  // A box can be activated again while it is up; one already in boxes_ is refused, so it is
  // answered once.
  for (HWND b : boxes_) seen = seen || b == box;
  if (std::string(cls) != "#32770" || seen) return false;
  boxes_.push_back(box);
  return true;
}

void TBoxWatch::Read(HWND box) {
  // The button's state is taken while the box is still up, before the answer lets the program go
  // on.
  TShownBox shown{Text(box), "", ::IsWindowEnabled(start_) != FALSE};
  // The message is the box's one static control with text.
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char cls[32] = {};
    ::GetClassNameA(child, cls, sizeof cls);
    if (std::string(cls) == "Static" && !Text(child).empty()) shown.Text = Text(child);
  }
  Shown.push_back(shown);
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
}

void TWindowFixture::SetUp() {
  form_ = std::make_unique<TForm1>(application_);
  application_.SetMainWindow(form_->Handle());
  form_->Show(SW_SHOWNORMAL);
  application_.ProcessPendingMessages();
}

void TWindowFixture::TearDown() {
  // The form goes first, so that messages left by its destruction are handled before the next
  // test.
  form_.reset();
  application_.ProcessPendingMessages();
}

// BM_CLICK is sent, not posted: the call returns only after a modal dialog opened by the click has
// closed, so the watch must exist beforehand.
void TWindowFixture::Click(HWND button) {
  ::SendMessageA(button, BM_CLICK, 0, 0);
  application_.ProcessPendingMessages();
}

}  // namespace ostconvert::win32::test
