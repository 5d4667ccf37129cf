// The file field (filename_edit.cpp) in the program's window on the real system
// (under wine here): the first dropped file, the cut at a line break, and the
// browse dialog's folder, proposed name and type entry.
#include <gtest/gtest.h>
// windows.h first: the other Windows headers need what it declares.
// clang-format off
#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include <cstring>
#include <string>
#include <vector>

#include "win32_support.h"
#include "window_support.h"

namespace ostconvert::win32::test {
namespace {

class FilenameEditTest : public TWindowFixture {};

// The open-file dialog while it is up: what it offers, then the answer the test
// gives (a file to choose with a type entry, or cancel).
struct TDialogSeen {
  std::string Title;
  std::string Folder;
  std::string ProposedName;
  int TypeEntry;  // 1-based
};
class TDialogWatch : public TActivationWatch {
 public:
  TDialogWatch(std::string choose, int chooseType) : choose_(std::move(choose)), chooseType_(chooseType) {}
  std::vector<TDialogSeen> Seen;

 private:
  bool Takes(HWND dialog) override {
    if (answered_ || ::GetDlgItem(dialog, cmb1) == nullptr) return false;
    answered_ = true;
    return true;
  }
  void Read(HWND dialog) override {
    char folder[MAX_PATH] = {}, fileName[MAX_PATH] = {};
    ::SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
    ::SendMessageA(dialog, CDM_GETSPEC, sizeof fileName, reinterpret_cast<LPARAM>(fileName));
    HWND types = ::GetDlgItem(dialog, cmb1);
    Seen.push_back({Text(dialog), folder, fileName, static_cast<int>(::SendMessageA(types, CB_GETCURSEL, 0, 0)) + 1});
    if (choose_.empty()) {
      ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    ::SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(chooseType_ - 1), 0);
    // As a choice with the mouse ends: the selection changes, then is confirmed.
    for (WORD notification : {CBN_SELCHANGE, CBN_SELENDOK})
      ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(cmb1, notification), reinterpret_cast<LPARAM>(types));
    ::SendMessageA(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(choose_.c_str()));
    ::SendMessageA(dialog, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(choose_.c_str()));
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  }
  std::string choose_;
  int chooseType_;
  bool answered_ = false;
};

std::string WithoutClosingSeparator(std::string path) {
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

// An HDROP as the shell hands it over: DROPFILES and a double-terminated list.
HDROP MakeDrop(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& p : paths) list += p + '\0';
  list += '\0';
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST_F(FilenameEditTest, FieldTakesTheFirstDroppedFileAndCutsAtALineBreak) {
  TJvFilenameEdit& field = form_->JvFilenameEdit1;
  EXPECT_NE(::GetWindowLongA(field.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  struct TDrop {
    std::vector<std::string> Paths;
    std::string Expected;
  } drops[] = {
      {{"C:\\My bases\\one.fdb", "C:\\two.fdb"}, "\"C:\\My bases\\one.fdb\""},
      {{"C:\\bases\\one.fdb"}, "C:\\bases\\one.fdb"},
  };
  for (const TDrop& d : drops) {
    ::SendMessageA(field.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(d.Paths)), 0);
    EXPECT_EQ(field.Text(), d.Expected);
  }

  ::SetWindowTextA(field.Handle(), "C:\\one.fdb\r\nC:\\two.fdb");
  EXPECT_EQ(field.Text(), "C:\\one.fdb");
  // Pasting goes through the same replacement of the selection.
  ::SendMessageA(field.Handle(), EM_SETSEL, 0, -1);
  ::SendMessageA(field.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("D:\\x.fdb\nD:\\y.fdb"));
  EXPECT_EQ(field.Text(), "D:\\x.fdb");
}

TEST_F(FilenameEditTest, BrowseDialogStartsAtTheFieldsFolderAndRemembersTheChoice) {
  TScratchFolder scratch;
  const std::string first = scratch.Folder("first dir");
  scratch.Folder("second");
  const std::string chosen = scratch.File("second\\my base.fdb");
  TJvFilenameEdit& field = form_->JvFilenameEdit1;

  // The field names a file, not there yet, in an existing folder.
  field.SetText("\"" + first + "\\new.fdb\"");
  {
    TDialogWatch watch(chosen, 2);
    Click(field.ButtonHandle());
    ASSERT_EQ(watch.Seen.size(), 1u);
    EXPECT_EQ(watch.Seen[0].Title, "Укажите файл с базой Ostrello");
    EXPECT_EQ(WithoutClosingSeparator(watch.Seen[0].Folder), first);
    EXPECT_EQ(watch.Seen[0].ProposedName, "new.fdb");
    EXPECT_EQ(watch.Seen[0].TypeEntry, 1);
  }
  EXPECT_EQ(field.Text(), "\"" + chosen + "\"");
  EXPECT_EQ(field.FilterIndex, 2);
  EXPECT_EQ(::GetFocus(), field.Handle());

  // An empty field proposes nothing new: the dialog starts where the choice was
  // made, with the type entry chosen then; cancelling leaves the field as it is.
  field.SetText("");
  {
    TDialogWatch watch("", 0);
    Click(field.ButtonHandle());
    ASSERT_EQ(watch.Seen.size(), 1u);
    EXPECT_EQ(WithoutClosingSeparator(watch.Seen[0].Folder), scratch.Path() + "\\second");
    EXPECT_EQ(watch.Seen[0].TypeEntry, 2);
  }
  EXPECT_EQ(field.Text(), "");
}

}  // namespace
}  // namespace ostconvert::win32::test
