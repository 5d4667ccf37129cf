/*
 * Builds the window on the build folder's settings and stands in for the user at message boxes: a
 * press of Start runs under a temporary answerer, whose record of the box goes back to the test.
 */
#include "window_support.h"

#include <QAbstractButton>
#include <QFile>
#include <QtTest>

namespace ostconvert {

// Falls back to the working directory only when the variable is unset; one set but empty yields
// "/locale".
QString BuildDir() { return qEnvironmentVariable("OSTCONVERT_BUILD_DIR", QStringLiteral(".")); }

TTestApplication::TTestApplication(int& argc, char** argv)
    : TApplication(argc, argv, BuildDir() + QStringLiteral("/locale")) {
  setQuitOnLastWindowClosed(false);
}

std::unique_ptr<TForm1> NewForm(TShowCommand command) {
  auto form = std::make_unique<TForm1>(BuildDir() + QStringLiteral("/ostconvert.conf"), BuildDir());
  form->ShowWithCommand(command);
  return form;
}

BoxAnswerer::BoxAnswerer() {
  TApplication::Instance()->SetMessageBoxAnswer([this](const QMessageBox& box) {
    // One press of Start shows one box at most.
    if (seen_.shown) {
      // qFail records the failure without leaving the lambda, so OK is still returned and the
      // first box's record stays.
      QTest::qFail(qPrintable(QStringLiteral("a second message box: ") + box.text()), __FILE__, __LINE__);
      return QMessageBox::Ok;
    }
    seen_.shown = true;
    seen_.title = box.windowTitle();
    seen_.text = box.text();
    seen_.icon = box.icon();
    for (QAbstractButton* b : box.buttons()) seen_.buttons << box.standardButton(b);
    return QMessageBox::Ok;
  });
}

// The installed lambda holds this, so it must go before seen_ does.
BoxAnswerer::~BoxAnswerer() { TApplication::Instance()->SetMessageBoxAnswer(nullptr); }

SeenBox PressStart(TForm1& form) {
  BoxAnswerer answerer;
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  return answerer.Seen();
}

void MakeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  // On failure QVERIFY returns from this helper only; the calling test runs on.
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}

}  // namespace ostconvert
