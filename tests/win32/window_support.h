// What the window's tests share: a window's text read back, the windows that a
// test watches open (message boxes, the open-file dialog) and answers, and the
// fixture with the program's window shown.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "win32/application.h"
#include "win32/unit1.h"

namespace ostconvert::win32::test {

// The window's text as the system holds it, its characters (GetWindowTextW),
// whatever code page the ANSI calls would give it in; Text in UTF-8.
std::wstring WideText(HWND window);
std::string Text(HWND window);

// A window that the test reads when it is activated: a hook on this thread sees it
// first and posts its handle to a message-only window, so that it is read from its
// own message loop, once it has been filled in. One watch at a time.
class TActivationWatch {
 public:
  TActivationWatch(const TActivationWatch&) = delete;
  TActivationWatch& operator=(const TActivationWatch&) = delete;

 protected:
  TActivationWatch();
  virtual ~TActivationWatch();
  // Whether an activated window is one to read; called from the hook.
  virtual bool Takes(HWND window) = 0;
  virtual void Read(HWND window) = 0;

 private:
  static constexpr UINT kRead = WM_APP + 1;
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ReaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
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
  bool Takes(HWND box) override;
  void Read(HWND box) override;
  HWND start_;
  std::vector<HWND> boxes_;
};

// The program's window, shown, with its application object.
class TWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Click(HWND button);
  TApplication application_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace ostconvert::win32::test
