/*
 * Makes the file field out of a plain edit window by putting its own procedure in front of the
 * system's and handling the button, Alt+Down, drops and resizing there. Create comes first, since
 * the other methods work on the windows it makes. A path from the dialog or a drop goes through
 * QuotedWhenBlank into the edit's text, and FileName reads that text back through FileNameValue;
 * the edit itself holds the only copy of the field's value. Clicks, Alt+Down and drops run inside
 * Guard, so that what they throw does not cross the window procedure.
 */
#include "win32/filename_edit.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

#include "win32/ansi_text.h"
#include "win32/application.h"
#include "win32/path_probe.h"
#include "window/file_field.h"

namespace ostconvert::win32 {

namespace {

constexpr int kButtonWidth = 21;
constexpr int kButtonId = 1;

std::string WindowText(HWND window) {
  const int n = ::GetWindowTextLengthA(window);
  // One character more than the length, for the null that GetWindowTextA writes; the count it
  // returns leaves that null out, and 0 gives an empty string.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  const int got = ::GetWindowTextA(window, text.data(), n + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

// "a|b|c|d" as the dialog wants it: "a\0b\0c\0d\0\0".
std::string DialogFilter(const std::string& filter) {
  std::string out = filter;
  for (char& c : out)
    if (c == '|') c = '\0';
  out.push_back('\0');
  out.push_back('\0');
  return out;
}

std::string FolderOf(const std::string& path) {
  // The separator stays with the folder: "C:\a\b.x" gives "C:\a\", "C:b.x" gives "C:", and a bare
  // name gives "".
  const size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace

void TJvFilenameEdit::Create(HWND parent, int id, int left, int top, int width, int height, HFONT font) {
  edit_ = ::CreateWindowExA(
      WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | ES_AUTOHSCROLL, left, top,
      width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleA(nullptr), nullptr);
  ::SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The button is a child of the edit, not of the form, so its click arrives as WM_COMMAND at the
  // edit's procedure; WS_CLIPCHILDREN above keeps the edit from painting over it.
  button_ = ::CreateWindowExA(0, "BUTTON", AnsiText("...").c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0,
                              kButtonWidth, height, edit_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)),
                              ::GetModuleHandleA(nullptr), nullptr);
  ::SendMessageA(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  PlaceButton();

  ::SetWindowLongPtrA(edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Installed only after the user data holds this object: EditProc uses that pointer without a
  // null check, from the first message on.
  editProc_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TJvFilenameEdit::EditProc)));

  ::DragAcceptFiles(edit_, TRUE);
  // Suggestions only: the field never completes the typed text by itself.
  ::SHAutoComplete(edit_, SHACF_FILESYSTEM | SHACF_AUTOSUGGEST_FORCE_ON | SHACF_AUTOAPPEND_FORCE_OFF);
}

// In a client area 200 wide the button starts at 179, and the right margin of 23 leaves two pixels
// between text and button.
void TJvFilenameEdit::PlaceButton() {
  RECT client;
  ::GetClientRect(edit_, &client);
  ::MoveWindow(button_, client.right - kButtonWidth, 0, kButtonWidth, client.bottom, TRUE);
  // Typed text stops short of the button.
  ::SendMessageA(edit_, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, kButtonWidth + 2));
}

std::string TJvFilenameEdit::Text() const { return WindowText(edit_); }

void TJvFilenameEdit::SetText(const std::string& text) { ::SetWindowTextA(edit_, text.c_str()); }

std::string TJvFilenameEdit::FileName() const { return FileNameValue(Text(), Win32PathProbe()); }

// SetText raises EN_CHANGE again, which the parent forwards here; the second pass finds no line
// break and returns, which ends the recursion.
void TJvFilenameEdit::Change() {
  const std::string text = Text();
  if (text.find_first_of("\r\n") == std::string::npos) return;
  SetText(CutAtLineBreak(text));
  ::SendMessageA(edit_, EM_SETSEL, static_cast<WPARAM>(-1), -1);
}

void TJvFilenameEdit::DoClick() {
  const TDialogProposal proposal = ProposeDialogFile(FileName(), Win32PathProbe());
  // Without a valid proposal the folder and name remembered from earlier are used again.
  if (proposal.Valid) {
    if (!proposal.StartFolder.empty()) InitialDir = proposal.StartFolder;
    dialogFileName_ = proposal.ProposedName;
  }

  std::vector<char> file(4096, '\0');
  // At most 4095 characters are copied into the zeroed buffer, so a terminating null remains even
  // when the name is cut.
  dialogFileName_.copy(file.data(), file.size() - 1);
  const std::string filter = DialogFilter(AnsiText(Filter));
  const std::string title = AnsiText(DialogTitle);

  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = ::GetAncestor(edit_, GA_ROOT);
  // The structure keeps bare pointers, so filter, title and file are locals that live until the
  // dialog returns.
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(FilterIndex);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = InitialDir.empty() ? nullptr : InitialDir.c_str();
  ofn.lpstrTitle = title.c_str();
  // The read-only box hidden and no existence checks; the current directory is
  // left to the dialog.
  ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;

  // No system box about an empty drive while the user looks around.
  const UINT previousErrorMode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
  const BOOL chosen = ::GetOpenFileNameA(&ofn);
  ::SetErrorMode(previousErrorMode);

  ::SetFocus(edit_);
  // Cancelling, or a failure of the dialog, leaves the field's text and FilterIndex alone, though
  // a valid proposal has already replaced the remembered name.
  if (!chosen) return;
  const std::string path(file.data());
  dialogFileName_ = path;
  InitialDir = FolderOf(path);
  FilterIndex = static_cast<int>(ofn.nFilterIndex);
  SetText(QuotedWhenBlank(path));
}

void TJvFilenameEdit::DropFiles(HDROP drop) {
  // Asked without a buffer, the call gives the length without the null: for 10 characters the
  // buffer is 11, and the second call returns 10. Only index 0 is read, so further dropped files
  // are ignored.
  const UINT n = ::DragQueryFileA(drop, 0, nullptr, 0);
  std::string path(n + 1, '\0');
  const UINT got = ::DragQueryFileA(drop, 0, path.data(), n + 1);
  ::DragFinish(drop);
  path.resize(got);
  if (!path.empty()) SetText(QuotedWhenBlank(path));
}

LRESULT CALLBACK TJvFilenameEdit::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TJvFilenameEdit*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  return self->HandleEditMessage(message, wParam, lParam);
}

LRESULT TJvFilenameEdit::HandleEditMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
        application_.Guard([&] { DoClick(); });
        return 0;
      }
      break;
    case WM_SYSKEYDOWN:
      // With Alt held, Down comes as WM_SYSKEYDOWN rather than WM_KEYDOWN; other system keys go on
      // to the edit's own procedure.
      if (wParam == VK_DOWN) {
        application_.Guard([&] { DoClick(); });
        return 0;
      }
      break;
    case WM_DROPFILES:
      application_.Guard([&] { DropFiles(reinterpret_cast<HDROP>(wParam)); });
      return 0;
    case WM_SIZE: {
      // The edit deals with its new size first; the button and margin are then set from the
      // resulting client area.
      const LRESULT result = ::CallWindowProcA(editProc_, edit_, message, wParam, lParam);
      PlaceButton();
      return result;
    }
    case WM_NCDESTROY: {
      // The last message a window gets: the edit's own procedure is put back, then called through
      // the local copy to finish the destruction.
      WNDPROC original = editProc_;
      ::SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      return ::CallWindowProcA(original, edit_, message, wParam, lParam);
    }
  }
  return ::CallWindowProcA(editProc_, edit_, message, wParam, lParam);
}

}  // namespace ostconvert::win32
