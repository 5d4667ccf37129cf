// What the Qt window's tests share: the application object made as the program
// makes it, a window of the build's settings, a message box answered in the
// user's place, and files made for a test. Each test program is run offscreen,
// against the real Firebird engine.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <memory>

#include "qt/Unit1.h"
#include "qt/application.h"

namespace ostconvert {

QString BuildDir();

// The application object of a test program: it reads our catalogue from the
// build folder, as the program there does, and does not end when the tests
// close their windows.
class TTestApplication : public TApplication {
 public:
  TTestApplication(int& argc, char** argv);
};

// A window on the build's settings file, shown as the starter asks.
std::unique_ptr<TForm1> NewForm(TShowCommand command = TShowCommand::Normal);

// What the next modal message box showed; it is answered with OK.
struct SeenBox {
  bool shown = false;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QMessageBox::StandardButton> buttons;
};

// Answers the program's next message box in the user's place, for as long as it lives.
class BoxAnswerer {
 public:
  BoxAnswerer();
  ~BoxAnswerer();
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;
  const SeenBox& Seen() const { return seen_; }

 private:
  SeenBox seen_;
};

SeenBox PressStart(TForm1& form);

void MakeFile(const QString& path, const QByteArray& content = QByteArray());

}  // namespace ostconvert

// main() of a test program of the window: the tests of TestObject, run in the
// application object above.
#define OSTCONVERT_WINDOW_TEST_MAIN(TestObject)           \
  int main(int argc, char** argv) {                       \
    ostconvert::TTestApplication application(argc, argv); \
    TestObject test;                                      \
    return QTest::qExec(&test, argc, argv);               \
  }
