// TApplication: the program's application object on Win32.
//
// It owns what the platform keeps for the whole program: the title (derived from
// the program file's name), the ending flag, the main window, the message loop and
// the default error display. Event handlers run through Guard, so that a failure
// is shown and the message handling goes on; no exception ever crosses a system
// frame (DispatchMessage, a window procedure called by the system).
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>

namespace ostconvert::win32 {

class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Prepares COM for this thread (the file field's auto-suggest uses it).
  void Initialize();

  const std::string& Title() const { return title_; }
  bool Terminated() const { return terminated_; }
  // Asks the loop to end once the current handler returns.
  void Terminate() { ::PostQuitMessage(0); }

  // The window whose dialog keys (Tab, Enter, Escape) the message handling serves.
  void SetMainWindow(HWND window) { mainWindow_ = window; }
  HWND MainWindow() const { return mainWindow_; }

  // Handles every waiting message and returns as soon as the queue is empty. A quit
  // message marks the application as ending.
  void ProcessPendingMessages();
  // Handles messages, waiting for them, until the application is ending.
  void Run();

  // Runs an event handler; what it throws goes to the default error display.
  void Guard(const std::function<void()>& handler) noexcept;
  // The default error display of a failure of any kind: nothing for EAbort,
  // otherwise ErrorDisplayMessage's text in the error box.
  void ShowException(std::exception_ptr failure) noexcept;

 private:
  void Handle(MSG& msg);
  void ShowErrorBox(const std::string& text) noexcept;

  std::string title_;
  bool terminated_ = false;
  bool comInitialized_ = false;
  HWND mainWindow_ = nullptr;
};

}  // namespace ostconvert::win32
