// The program's own start-up (src/qt/ostconvert.cpp) with a driver in the
// user's place: the file field gets the first argument and Start is pressed
// once. It tells what the window shows on stdout, one flushed line each:
// "caption NAME TEXT" when Label1, Label5 or Label6 shows a new text, "box TEXT"
// when a message box opens (the box is really shown, modal, until it is closed),
// and "idle" when Start has returned.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "qt/Unit1.h"
#include "qt/application.h"
#include "qt/program_started.h"

namespace ostconvert {

namespace {

void Tell(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// Captions are written by the run between rows, while it lets events through;
// a short timer sees each change it lets through. The texts at start are no change.
void TellNewCaptions(TForm1& form) {
  const QLabel* labels[3] = {form.Label1, form.Label5, form.Label6};
  static QString shown[3] = {labels[0]->text(), labels[1]->text(), labels[2]->text()};
  for (int i = 0; i < 3; ++i) {
    if (labels[i]->text() == shown[i]) continue;
    shown[i] = labels[i]->text();
    Tell(QStringLiteral("caption ") + labels[i]->objectName() + QLatin1Char(' ') + shown[i]);
  }
}

}  // namespace

void ProgramStarted(TForm1& form) {
  form.JvFilenameEdit1->setText(QCoreApplication::arguments().value(1));
  TellNewCaptions(form);
  auto* captions = new QTimer(&form);
  QObject::connect(captions, &QTimer::timeout, &form, [&form] { TellNewCaptions(form); });
  captions->start(5);
  TApplication::Instance()->SetMessageBoxAnswer([](QMessageBox& box) {
    Tell(QStringLiteral("box ") + box.text());
    return static_cast<QMessageBox::StandardButton>(box.exec());
  });
  QTimer::singleShot(0, &form, [&form] {
    form.Button1->click();
    TellNewCaptions(form);
    Tell(QStringLiteral("idle"));
  });
}

}  // namespace ostconvert
