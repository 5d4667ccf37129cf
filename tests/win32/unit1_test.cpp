// The program's window (unit1.cpp) on the real system (under wine here): its
// controls as the form describes them, the counters, the focus and Enter, Start
// by what the field names (the missing-file box, Start disabled while a run goes
// on, the default error display of a run that cannot load the client library),
// closing during a run, and scrolling.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <optional>
#include <vector>

#include "conversion/passes.h"
#include "platform/os.h"
#include "settings/deployment_settings.h"
#include "support/settings_writer.h"
#include "win32_support.h"
#include "window/form1.h"
#include "window/text_encoding.h"
#include "window_support.h"

namespace ostconvert::win32::test {
namespace {

class Unit1Test : public TWindowFixture {};

RECT BoundsInParent(HWND window) {
  RECT r;
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Utf8Of(const std::wstring& text) { return InCodePage(text, CP_UTF8); }

LOGFONTA FontOf(HWND window) {
  LOGFONTA f = {};
  ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0)), sizeof f, &f);
  return f;
}

// The window and its controls as the one form description has them.
TEST_F(Unit1Test, ControlsAsTheFormDescribesThem) {
  TForm1& f = *form_;
  const TFormDescription& form = Form1Description();
  RECT outer;
  ::GetWindowRect(f.Handle(), &outer);
  EXPECT_EQ(outer.left, form.Left);
  EXPECT_EQ(outer.top, form.Top);
  EXPECT_EQ(outer.right - outer.left, form.Width);
  EXPECT_EQ(outer.bottom - outer.top, form.Height);
  EXPECT_EQ(Text(f.Handle()), form.Caption);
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
      EXPECT_EQ(Text(window), c.Text);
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
  EXPECT_EQ(f.JvFilenameEdit1.Filter, form.FileFilter);
  EXPECT_EQ(f.JvFilenameEdit1.DialogTitle, form.FileDialogTitle);

  // The first of the tab order holds the focus first; Tab goes round the chain.
  const std::vector<const TFormControl*> chain = TabChain();
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(::GetFocus(), f.Control(chain[0]->Name));
  for (size_t i = 0; i < chain.size(); ++i)
    EXPECT_EQ(::GetNextDlgTabItem(f.Handle(), f.Control(chain[i]->Name), FALSE),
              f.Control(chain[(i + 1) % chain.size()]->Name))
        << chain[i]->Name;
}

// Our Russian texts reach the window as their characters, whichever file of the
// program holds them (the form description, the shared window texts): read back
// as the system holds them and compared with wide literals, which no execution
// character set of the compiler would change.
TEST_F(Unit1Test, RussianTextsReachTheWindowAsTheirCharacters) {
  TForm1& f = *form_;
  const std::pair<HWND, const wchar_t*> controls[] = {
      {f.Handle(), L"Конвертер баз Ostrello 4.8,4.9->4.7"},
      {f.Label2, L"Укажите файл с базой"},
      {f.GroupBox1, L"Прогресс"},
      {f.Memo1, L"Пользуясь случаем, передаю привет форуму forum.example.org :)\r\n\r\nВсегда ваш, Mirtovan :)\r\n"},
  };
  for (const auto& [window, expected] : controls) EXPECT_EQ(WideText(window), expected);

  // The field is empty: the missing-file box.
  TBoxWatch watch(f.Button1);
  Click(f.Button1);
  ASSERT_EQ(watch.Shown.size(), 1u);
  EXPECT_EQ(watch.Shown[0].Caption, Utf8Of(L"Ошибка"));
  EXPECT_EQ(watch.Shown[0].Text, Utf8Of(L"Укажите файл с базой"));
}

// A six-digit count is shown whole: the counter grows to its text, over its
// group box's edge if need be, at the same place; nothing else of the form moves.
TEST_F(Unit1Test, CounterShowsALongCountWhole) {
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
TEST_F(Unit1Test, StartShowsOneBoxByWhatTheFieldNames) {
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
  // The window speaks Russian, the reason too.
  const std::string noLibrary = "Can't load library ./fbclient.dll \n" +
                                os::JoinPath(os::ProgramDirectory(), "fbclient.dll") +
                                ": нет такого файла (системная ошибка 126: ";
  const TStartCase cases[] = {
      {"", true, "Ошибка", "Укажите файл с базой", false, ""},
      {scratch.Path(), true, "Ошибка", "Укажите файл с базой", false, ""},
      {scratch.Path() + "\\none.fdb", true, "Ошибка", "Укажите файл с базой", false, ""},
      {scratch.File("base.fdb"), false, "win32_window_test", noLibrary, true, "Работаем"},
      // A file name, in the system's code page.
      {scratch.File(Utf8To1251("моя база.fdb")), false, "win32_window_test", noLibrary, true, "Работаем"},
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

// A client library that cannot be loaded: each line reads right in the box, the
// fixed one with the configured name, then the path, our reason in Russian and
// the system's code and its own text (in the user's UI language), for a
// LibraryName that names a 64-bit DLL or a file that is no DLL (in a folder with
// Cyrillic letters, which the settings file gives in the system's code page).
TEST_F(Unit1Test, LoadFailureReasonInRussian) {
  TScratchFolder scratch;
  scratch.Folder(Utf8To1251("клиент"));
  const std::string textFile = scratch.File(Utf8To1251("клиент\\fbclient.dll"));
  const std::string textFileShown = scratch.Path() + "\\клиент\\fbclient.dll";
  const struct {
    const char* What;
    std::string Library;       // as the settings file names it
    std::string LibraryShown;  // and as the box shows it
    std::string Path;
    const char* Reason;
  } cases[] = {
      {"a 64-bit DLL", ".\\lib64\\fbclient.dll", ".\\lib64\\fbclient.dll",
       os::JoinPath(os::ProgramDirectory(), "lib64\\fbclient.dll"),
       "это 64-разрядная DLL; программы 32-разрядные, им нужна 32-разрядная fbclient.dll"},
      {"a text file", textFile, textFileShown, textFileShown, "это не DLL"},
  };
  // The system's text holds the file's name in place of "%1".
  std::string systemText = Utf8Of(SystemMessage(ERROR_BAD_EXE_FORMAT));
  for (size_t at; (at = systemText.find("%1")) != std::string::npos;) systemText.replace(at, 2, "fbclient.dll");
  form_->JvFilenameEdit1.SetText(scratch.File("base.fdb"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TSettingsFileAway away;
    ASSERT_TRUE(away.Moved());
    ostconvert::test::WriteSettingsFile(
        os::JoinPath(os::ProgramDirectory(), kSettingsFileName),
        std::string(ostconvert::test::kTestSettingsText) + "[client]\nLibraryName=" + c.Library + "\n");
    TBoxWatch watch(form_->Button1);
    Click(form_->Button1);
    ASSERT_EQ(watch.Shown.size(), 1u);
    EXPECT_EQ(watch.Shown[0].Text, "Can't load library " + c.LibraryShown + " \n" + c.Path + ": " + c.Reason +
                                       " (системная ошибка 193: " + systemText + ")");
  }
}

TEST_F(Unit1Test, EnterPressesTheFocusedStartAfterTheFocusWentRound) {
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

TEST_F(Unit1Test, CloseDuringARunMarksTheEndAndKeepsTheWindow) {
  // What the run's message handling meets when the user closes the window.
  ::PostMessageA(form_->Handle(), WM_CLOSE, 0, 0);
  form_->Operations().ProcessPendingMessages();
  EXPECT_TRUE(application_.Terminated());
  EXPECT_TRUE(::IsWindow(form_->Handle()));
  EXPECT_TRUE(::IsWindowVisible(form_->Handle()));
}

TEST_F(Unit1Test, SmallerWindowScrollsAndNothingIsAnchored) {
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
