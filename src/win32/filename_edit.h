// TJvFilenameEdit: the file field, a one-line edit with a browse button at its
// right end.
//
// The field suggests files and folders of the file system while the user types,
// takes the first file dropped on it from the shell, keeps only what stands
// before the first line break of its text, and opens the open-file dialog from
// the button or Alt+Down. FileName() is the field's value by the shared rule. What
// the dialog remembers (folder, type entry, proposed name) lives as long as the
// field.
#pragma once

// windows.h first: the other Windows headers need what it declares.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>

namespace ostconvert::win32 {

class TApplication;

class TJvFilenameEdit {
 public:
  explicit TJvFilenameEdit(TApplication& application) : application_(application) {}
  TJvFilenameEdit(const TJvFilenameEdit&) = delete;
  TJvFilenameEdit& operator=(const TJvFilenameEdit&) = delete;

  // Settings, fixed before Create; the texts in UTF-8.
  std::string Filter;  // pairs of description and pattern, separated by "|"
  std::string DialogTitle;
  int FilterIndex = 1;     // 1-based; afterwards the one last confirmed
  std::string InitialDir;  // afterwards the folder last confirmed

  void Create(HWND parent, int id, int left, int top, int width, int height, HFONT font);
  HWND Handle() const { return edit_; }
  HWND ButtonHandle() const { return button_; }

  // The field's text, a file name: in the system's code page, as the ANSI calls
  // hand file names over.
  std::string Text() const;
  void SetText(const std::string& text);
  std::string FileName() const;

  // The browse button's click: the dialog, then the field takes the chosen path.
  void DoClick();
  // The parent forwards the edit's EN_CHANGE here.
  void Change();

 private:
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleEditMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void DropFiles(HDROP drop);
  void PlaceButton();

  TApplication& application_;
  HWND edit_ = nullptr;
  HWND button_ = nullptr;
  WNDPROC editProc_ = nullptr;
  std::string dialogFileName_;  // what the dialog proposes when it next opens
};

}  // namespace ostconvert::win32
