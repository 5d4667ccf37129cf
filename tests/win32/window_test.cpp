// The Win32 window on the real system (under wine here): its controls as the form
// describes them, the file field's drop and line-break rules, and Start: the
// missing-file box, Start disabled while a run goes on, and the default error
// display of a run that cannot load the client library, as one table.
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
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "conversion/passes.h"
#include "platform/errors.h"
#include "platform/os.h"
#include "platform/translation.h"
#include "settings/deployment_settings.h"
#include "win32/application.h"
#include "win32/unit1.h"
#include "win32_support.h"
#include "window/form1.h"
#include "window/text_encoding.h"

namespace ostconvert::win32::test {
namespace {

std::string Text(HWND window) {
  char buf[1024];
  const int n = ::GetWindowTextA(window, buf, sizeof buf);
  return std::string(buf, static_cast<size_t>(n > 0 ? n : 0));
}

RECT BoundsInParent(HWND window) {
  RECT r;
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

LOGFONTA FontOf(HWND window) {
  LOGFONTA f = {};
  ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0)), sizeof f, &f);
  return f;
}

// A window that the test reads when it is activated: a hook on this thread sees it
// first and posts its handle to a message-only window, so that it is read from its
// own message loop, once it has been filled in. One watch at a time.
class TActivationWatch {
 public:
  TActivationWatch(const TActivationWatch&) = delete;
  TActivationWatch& operator=(const TActivationWatch&) = delete;

 protected:
  TActivationWatch() {
    current_ = this;
    reader_ = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ::SetWindowLongPtrA(reader_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TActivationWatch::ReaderProc));
    hook_ = ::SetWindowsHookExA(WH_CBT, &TActivationWatch::Hook, nullptr, ::GetCurrentThreadId());
  }
  virtual ~TActivationWatch() {
    ::UnhookWindowsHookEx(hook_);
    ::DestroyWindow(reader_);
    current_ = nullptr;
  }
  // Whether an activated window is one to read; called from the hook.
  virtual bool Takes(HWND window) = 0;
  virtual void Read(HWND window) = 0;

 private:
  static constexpr UINT kRead = WM_APP + 1;
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && current_ != nullptr && current_->Takes(reinterpret_cast<HWND>(wParam)))
      ::PostMessageA(current_->reader_, kRead, wParam, 0);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static LRESULT CALLBACK ReaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRead && current_ != nullptr) {
      current_->Read(reinterpret_cast<HWND>(wParam));
      return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
  }
  static inline TActivationWatch* current_ = nullptr;
  HHOOK hook_ = nullptr;
  HWND reader_ = nullptr;
};

// Message boxes that open during a test: what they showed, and whether Start was
// enabled meanwhile; each is answered with OK once read.
struct TShownBox {
  std::string Caption;
  std::string Text;
  bool StartEnabled;
};
class TBoxWatch : public TActivationWatch {
 public:
  explicit TBoxWatch(HWND start) : start_(start) {}
  std::vector<TShownBox> Shown;

 private:
  bool Takes(HWND box) override {
    char cls[32] = {};
    ::GetClassNameA(box, cls, sizeof cls);
    bool seen = false;
    for (HWND b : boxes_) seen = seen || b == box;
    if (std::string(cls) != "#32770" || seen) return false;
    boxes_.push_back(box);
    return true;
  }
  void Read(HWND box) override {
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
  HWND start_;
  std::vector<HWND> boxes_;
};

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

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm1>(application_);
    application_.SetMainWindow(form_->Handle());
    form_->Show(SW_SHOWNORMAL);
    application_.ProcessPendingMessages();
  }
  void TearDown() override {
    form_.reset();
    application_.ProcessPendingMessages();
  }
  void Click(HWND button) {
    ::SendMessageA(button, BM_CLICK, 0, 0);
    application_.ProcessPendingMessages();
  }
  TApplication application_;
  std::unique_ptr<TForm1> form_;
};

// The window and its controls as the one form description has them.
TEST_F(WindowTest, ControlsAsTheFormDescribesThem) {
  TForm1& f = *form_;
  const TFormDescription& form = Form1Description();
  RECT outer;
  ::GetWindowRect(f.Handle(), &outer);
  EXPECT_EQ(outer.left, form.Left);
  EXPECT_EQ(outer.top, form.Top);
  EXPECT_EQ(outer.right - outer.left, form.Width);
  EXPECT_EQ(outer.bottom - outer.top, form.Height);
  EXPECT_EQ(Text(f.Handle()), Utf8To1251(form.Caption));
  const LONG style = ::GetWindowLongA(f.Handle(), GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);

  for (const TFormControl& c : form.Controls) {
    SCOPED_TRACE(c.Name);
    HWND window = f.Control(c.Name);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(::GetParent(window), *c.Parent == '\0' ? f.Handle() : f.Control(c.Parent));
    char windowClass[32] = {};
    ::GetClassNameA(window, windowClass, sizeof windowClass);
    const char* expectedClass = c.Class == TControlClass::Label                                          ? "Static"
                                : c.Class == TControlClass::Button || c.Class == TControlClass::GroupBox ? "Button"
                                                                                                         : "Edit";
    EXPECT_EQ(::lstrcmpiA(windowClass, expectedClass), 0) << windowClass;
    // The memo holds the greeting from the start.
    if (c.Class != TControlClass::Memo) {
      EXPECT_EQ(Text(window), Utf8To1251(c.Text));
    }
    const RECT r = BoundsInParent(window);
    EXPECT_EQ(r.left, c.Left);
    EXPECT_EQ(r.top, c.Top);
    if (!c.AutoSize) {
      EXPECT_EQ(r.right - r.left, c.Width);
      EXPECT_EQ(r.bottom - r.top, c.Height);
    }
    const LOGFONTA font = FontOf(window);
    EXPECT_STREQ(font.lfFaceName, form.FontName);
    EXPECT_EQ(font.lfHeight, form.FontHeight);
    EXPECT_EQ(font.lfWeight >= FW_BOLD, c.Bold);
  }
  EXPECT_EQ(f.Control("JvFilenameEdit1"), f.JvFilenameEdit1.Handle());
  EXPECT_EQ(Text(f.Memo1),
            "Пользуясь случаем, передаю привет форуму forum.example.org :)\r\n\r\n"
            "Всегда ваш, Mirtovan :)\r\n");
  EXPECT_NE(::GetWindowLongA(f.Memo1, GWL_STYLE) & ES_READONLY, 0);
  EXPECT_EQ(f.JvFilenameEdit1.Filter, Utf8To1251(form.FileFilter));
  EXPECT_EQ(f.JvFilenameEdit1.DialogTitle, Utf8To1251(form.FileDialogTitle));

  // The first of the tab order holds the focus first; Tab goes round the chain.
  const std::vector<const TFormControl*> chain = TabChain();
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(::GetFocus(), f.Control(chain[0]->Name));
  for (size_t i = 0; i < chain.size(); ++i)
    EXPECT_EQ(::GetNextDlgTabItem(f.Handle(), f.Control(chain[i]->Name), FALSE),
              f.Control(chain[(i + 1) % chain.size()]->Name))
        << chain[i]->Name;
}

// A six-digit count is shown whole: the counter grows to its text, over its
// group box's edge if need be, at the same place; nothing else of the form moves.
TEST_F(WindowTest, CounterShowsALongCountWhole) {
  TForm1& f = *form_;
  std::vector<std::pair<HWND, RECT>> others;
  for (const TFormControl& c : Form1Description().Controls)
    if (std::strcmp(c.Name, "Label5") != 0) others.emplace_back(f.Control(c.Name), BoundsInParent(f.Control(c.Name)));
  auto inWindow = [&](HWND window) {
    RECT r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, f.Handle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT before = inWindow(f.Label5);

  f.Operations().PassProgress(ConversionPasses()[0], 117716, 150000);
  application_.ProcessPendingMessages();
  EXPECT_EQ(Text(f.Label5), "117716 / 150000");
  HDC dc = ::GetDC(f.Label5);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(f.Label5, WM_GETFONT, 0, 0)));
  RECT text = {0, 0, 0, 0};
  ::DrawTextA(dc, "117716 / 150000", -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::ReleaseDC(f.Label5, dc);
  const RECT after = inWindow(f.Label5);
  EXPECT_GE(after.right - after.left, text.right);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  // Its parent does not cut it.
  RECT parent;
  ::GetClientRect(::GetParent(f.Label5), &parent);
  EXPECT_LE(BoundsInParent(f.Label5).right, parent.right);
  for (const auto& [window, bounds] : others) {
    const RECT now = BoundsInParent(window);
    EXPECT_TRUE(::EqualRect(&now, &bounds)) << Text(window);
  }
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

TEST_F(WindowTest, FieldTakesTheFirstDroppedFileAndCutsAtALineBreak) {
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

// Moves the settings file beside the program away for as long as it lives.
class TSettingsFileAway {
 public:
  TSettingsFileAway() : path_(os::JoinPath(os::ProgramDirectory(), kSettingsFileName)) {
    moved_ = ::MoveFileExA(path_.c_str(), (path_ + ".away").c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  }
  ~TSettingsFileAway() {
    if (moved_) ::MoveFileExA((path_ + ".away").c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  bool Moved() const { return moved_; }

 private:
  std::string path_;
  bool moved_ = false;
};

// Start, by what the field names: no existing file shows the missing-file box
// (before the settings are read: no settings file for those rows) while the run
// is on; a file with no client library ends the run and the default error
// display shows the failure.
TEST_F(WindowTest, StartShowsOneBoxByWhatTheFieldNames) {
  TScratchFolder scratch;
  struct TStartCase {
    std::string FieldText;
    bool NoSettingsFile;
    std::string Caption;
    std::string Text;  // the box's text, or its beginning up to the system's text
    bool StartEnabledWhileShown;
    std::string Status;
  };
  // The settings beside this program name ./fbclient.dll, and none is there.
  const std::string noLibrary = "Can't load library ./fbclient.dll \n" +
                                os::JoinPath(os::ProgramDirectory(), "fbclient.dll") +
                                ": no such file (system error 126: ";
  const TStartCase cases[] = {
      {"", true, "Ошибка", "Укажите файл с базой", false, ""},
      {scratch.Path(), true, "Ошибка", "Укажите файл с базой", false, ""},
      {scratch.Path() + "\\none.fdb", true, "Ошибка", "Укажите файл с базой", false, ""},
      {scratch.File("base.fdb"), false, "win32_window_test", noLibrary, true, "Работаем"},
      {scratch.File("моя база.fdb"), false, "win32_window_test", noLibrary, true, "Работаем"},
  };
  for (const TStartCase& c : cases) {
    SCOPED_TRACE(c.FieldText);
    std::optional<TSettingsFileAway> away;
    if (c.NoSettingsFile) {
      away.emplace();
      ASSERT_TRUE(away->Moved());
    }
    form_->JvFilenameEdit1.SetText(c.FieldText);
    TBoxWatch watch(form_->Button1);
    Click(form_->Button1);
    ASSERT_EQ(watch.Shown.size(), 1u);
    EXPECT_EQ(watch.Shown[0].Caption, c.Caption);
    if (c.Text == noLibrary)
      EXPECT_EQ(watch.Shown[0].Text.substr(0, c.Text.size()), c.Text);
    else
      EXPECT_EQ(watch.Shown[0].Text, c.Text);
    EXPECT_EQ(watch.Shown[0].StartEnabled, c.StartEnabledWhileShown)
        << "the missing-file box waits while the run is on; a failure is shown once the run has ended";
    EXPECT_EQ(Text(form_->Label1), c.Status);
    EXPECT_EQ(Text(form_->Label5), "0 / 0");
    EXPECT_TRUE(::IsWindowEnabled(form_->Button1));
    EXPECT_EQ(::GetFocus(), form_->Button1) << "Start has the focus again";
  }
}

// What an event handler throws reaches the default error display, whatever it is.
TEST_F(WindowTest, HandlerFailureReachesTheDefaultDisplay) {
  const struct {
    const char* Kind;
    std::function<void()> Thrower;
    const char* Text;  // nullptr: no box
  } cases[] = {
      {"Exception", [] { throw Exception("Thrown by a handler"); }, "Thrown by a handler."},
      {"std::exception", [] { throw std::out_of_range("Out of range!"); }, "Out of range!"},
      {"not an exception", [] { throw 42; }, "Unknown error."},
      {"EAbort: silent", [] { throw EAbort(); }, nullptr},
      // The window speaks Russian: our texts (UTF-8) and the server's (windows-1251)
      // both reach the box in windows-1251, as this file's literals are compiled.
      {"our text", [] { throw Exception(_("The run was interrupted.")); }, "Запуск прерван."},
      {"the server's text", [] { throw Exception("\xc7\xe0\xef\xe8\xf1\xfc \xe7\xe0\xef\xf0\xe5\xf9\xe5\xed\xe0"); },
       "Запись запрещена."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    TBoxWatch watch(form_->Button1);
    application_.Guard(c.Thrower);  // returns: the program goes on
    application_.ProcessPendingMessages();
    ASSERT_EQ(watch.Shown.size(), c.Text != nullptr ? 1u : 0u);
    if (c.Text == nullptr) continue;
    EXPECT_EQ(watch.Shown[0].Caption, "win32_window_test");
    EXPECT_EQ(watch.Shown[0].Text, c.Text);
  }
}

TEST_F(WindowTest, EnterPressesTheFocusedStartAfterTheFocusWentRound) {
  // Keys as the keyboard queues them: Tab three times goes round to Start again.
  for (int i = 0; i < 3; ++i) {
    ::PostMessageA(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    application_.ProcessPendingMessages();
  }
  ASSERT_EQ(::GetFocus(), form_->Button1);
  TBoxWatch watch(form_->Button1);
  ::PostMessageA(form_->Button1, WM_KEYDOWN, VK_RETURN, 0);
  application_.ProcessPendingMessages();
  ASSERT_EQ(watch.Shown.size(), 1u);
  EXPECT_EQ(watch.Shown[0].Caption, "Ошибка");
}

TEST_F(WindowTest, BrowseDialogStartsAtTheFieldsFolderAndRemembersTheChoice) {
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

TEST_F(WindowTest, CloseDuringARunMarksTheEndAndKeepsTheWindow) {
  // What the run's message handling meets when the user closes the window.
  ::PostMessageA(form_->Handle(), WM_CLOSE, 0, 0);
  form_->Operations().ProcessPendingMessages();
  EXPECT_TRUE(application_.Terminated());
  EXPECT_TRUE(::IsWindow(form_->Handle()));
  EXPECT_TRUE(::IsWindowVisible(form_->Handle()));
}

TEST_F(WindowTest, SmallerWindowScrollsAndNothingIsAnchored) {
  TForm1& f = *form_;
  const RECT start = BoundsInParent(f.Button1);
  ::SetWindowPos(f.Handle(), nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER);
  application_.ProcessPendingMessages();
  EXPECT_NE(::GetWindowLongA(f.Handle(), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_NE(::GetWindowLongA(f.Handle(), GWL_STYLE) & WS_HSCROLL, 0);
  ::SendMessageA(f.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  const RECT scrolled = BoundsInParent(f.Button1);
  EXPECT_LT(scrolled.top, start.top);
  EXPECT_EQ(scrolled.bottom - scrolled.top, start.bottom - start.top);

  // Big enough again: no bars, every control back at its place; maximised the same.
  for (int show : {SW_RESTORE, SW_MAXIMIZE}) {
    if (show == SW_RESTORE) ::SetWindowPos(f.Handle(), nullptr, 0, 0, 352, 368, SWP_NOMOVE | SWP_NOZORDER);
    ::ShowWindow(f.Handle(), show);
    application_.ProcessPendingMessages();
    EXPECT_EQ(::GetWindowLongA(f.Handle(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0) << show;
    const RECT now = BoundsInParent(f.Button1);
    EXPECT_EQ(now.left, start.left) << show;
    EXPECT_EQ(now.top, start.top) << show;
    EXPECT_EQ(now.right, start.right) << show;
  }
}

}  // namespace
}  // namespace ostconvert::win32::test
