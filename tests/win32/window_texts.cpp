// Prints the texts of a window's controls, for the smoke test's checks of what
// the window shows: one line "ID TEXT" per child window (any depth), TEXT in the
// ANSI code page as the window has it. Usage: window_texts.exe CAPTION
// Exit code 1 when no top-level window has that caption.
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
  char text[512] = {};
  // WM_GETTEXT works across processes for the standard controls.
  ::SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        nullptr);
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';  // one line per control
  std::printf("%d %s\n", ::GetDlgCtrlID(control), text);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HWND window = ::FindWindowA(nullptr, argv[1]);
  if (window == nullptr) return 1;
  ::EnumChildWindows(window, PrintControl, 0);
  return 0;
}
