// TForm1: the program's one window, built from the form description
// (window/form1.h), with the database components it owns.
//
// Start (Button1Click) runs the conversion on those components with the field's
// FileName; while it runs the window stays responsive through the application's
// message handling, and Start is disabled until the run has ended, however it
// ends. The window scrolls when it is made smaller than its controls; nothing is
// anchored, so resizing moves nothing.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "conversion/run.h"
#include "win32/filename_edit.h"
#include "win32/scrolling.h"
#include "window/form1.h"

namespace ostconvert::win32 {

class TApplication;

class TForm1 {
 public:
  explicit TForm1(TApplication& application);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return handle_; }
  // Shows the window at its place; showCommand is the one the program was started with.
  void Show(int showCommand);

  // Event handlers.
  void FormCreate();
  void Button1Click();

  // The controls, in the order of the form description; Control finds them by name.
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Button1 = nullptr;
  HWND GroupBox1 = nullptr;
  HWND Label3 = nullptr;
  HWND Label4 = nullptr;
  HWND Label5 = nullptr;
  HWND Label6 = nullptr;
  TJvFilenameEdit JvFilenameEdit1;
  HWND Memo1 = nullptr;
  HWND Control(std::string_view name) const;

  // pFIBDatabase1, pFIBTransaction1, pFIBTransaction2, pFIBQuery1, pFIBQuery2.
  TConversionComponents Components;

  // What the run is given: the missing-file box, the captions and the message pump.
  TWindowOperations Operations();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  HWND* Field(std::string_view name);
  // One control of the form description, in its parent, which is made already.
  HWND CreateControl(const TFormControl& control, HINSTANCE instance);
  // text: as the label has it, in windows-1251.
  static void FitToText(HWND label, const std::string& text, HFONT font);
  // Sets a counter's text; a label the text does not fit grows to fit it, and
  // one that would then reach past its group box's frame stands over the box, at
  // the same place, so that the count is shown whole. Nothing else moves.
  void ShowCounter(HWND label, const std::string& utf8);

  TApplication& application_;
  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  HBRUSH memoBrush_ = nullptr;
  WNDPROC memoProc_ = nullptr;
  HWND lastFocus_ = nullptr;
  TFormScrolling scrolling_;
};

}  // namespace ostconvert::win32
