// The application object, TApplication (qt/application.*), under the window
// (offscreen), against the real Firebird engine: the title from the program's
// name, the default error display of what a run or a handler throws, and the
// Russian texts, ours and Qt's. Message boxes are answered through its answer
// seam in the user's place.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <stdexcept>

#include "fixture.h"
#include "platform/errors.h"
#include "window_support.h"

using namespace ostconvert;
namespace fx = ostconvert::fixture;

namespace {

// Throws from its event handler, as a failing handler of ours would.
class ThrowingObject : public QObject {
 public:
  std::function<void()> thrower;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) thrower();
    return QObject::event(e);
  }
};

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void applicationTitleFromProgramName() {
    // This program's file is WindowTest.offscreen: cut at the full stop, the
    // letters after the first in lower case.
    QCOMPARE(TApplication::Instance()->Title(), QStringLiteral("Windowtest"));
  }

  void failureReachesTheDefaultDisplay() {
    fx::TempDir dir;
    const QString path = QString::fromStdString(dir.File("not-a-database.fdb"));
    MakeFile(path, "this file is no Firebird database\n");
    auto form = NewForm();
    form->JvFilenameEdit1->setText(path);
    const SeenBox box = PressStart(*form);
    QVERIFY(box.shown);
    QCOMPARE(box.title, TApplication::Instance()->Title());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QVERIFY2(box.text.startsWith(QStringLiteral("Form1.pFIBDatabase1:\n")), qPrintable(box.text));
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    QVERIFY(!box.text.contains(QLatin1Char('\r')));
    QCOMPARE(form->Label1->text(), QStringLiteral("Работаем"));
    // The window goes on: Start works again.
    QVERIFY(form->Button1->isEnabled());
    QVERIFY(PressStart(*form).shown);
  }

  // The rows-left box in Russian, though the test runs under C.UTF-8: each
  // shared id once, with how many rows share it and how to find them.
  void rowsLeftBoxSpeaksRussian() {
    QCOMPARE(qgetenv("LC_ALL"), QByteArray("C.UTF-8"));
    fx::TempDir dir;
    const std::string path = dir.File("base.fdb");
    fx::CreateDbtable(path);
    for (const char* text : {"<urlsub>a</urlsub>", "<urlsub>b</urlsub>"}) fx::InsertRow(path, std::string("7"), text);
    auto form = NewForm();
    form->JvFilenameEdit1->setText(QString::fromStdString(path));
    const SeenBox box = PressStart(*form);
    QVERIFY(box.shown);
    QCOMPARE(box.text, QStringLiteral("2 выбранные строки оставлены как были, так как их нельзя безопасно записать "
                                      "обратно; все остальные строки записаны:\n"
                                      "id 7: этот id у 2 строк.\n"
                                      "Строки с общим id: найдите их запросом select id, count(*) from dbtable group "
                                      "by id having count(*) > 1, дайте каждой свой id, затем запустите конвертацию "
                                      "снова.\n"));
  }

  // Qt's own texts (the file dialog's, the boxes' buttons) come from its Russian translation.
  void qtsOwnTextsAreRussian() {
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    QVERIFY2(QCoreApplication::translate("QFileDialog", "Look in:") != QStringLiteral("Look in:"),
             qPrintable(QCoreApplication::translate("QFileDialog", "Look in:")));
  }

  void handlerFailureReachesTheDefaultDisplay_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("Exception") << 0 << true << QStringLiteral("Thrown by a handler.");
    QTest::newRow("std::exception") << 1 << true << QStringLiteral("Out of range!");
    QTest::newRow("EAbort: silent") << 2 << false << QString();
    QTest::newRow("not an exception") << 3 << true << QStringLiteral("Unknown error.");
  }
  void handlerFailureReachesTheDefaultDisplay() {
    QFETCH(int, kind);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    ThrowingObject object;
    object.thrower = [kind] {
      if (kind == 0) throw Exception("Thrown by a handler");
      if (kind == 1) throw std::out_of_range("Out of range!");
      if (kind == 3) throw 42;
      throw EAbort();
    };
    BoxAnswerer answerer;
    QEvent event(QEvent::User);
    QApplication::sendEvent(&object, &event);  // returns: the program goes on
    QCOMPARE(answerer.Seen().shown, shown);
    QCOMPARE(answerer.Seen().text, text);
    if (shown) QCOMPARE(answerer.Seen().title, TApplication::Instance()->Title());
  }
};

OSTCONVERT_WINDOW_TEST_MAIN(ApplicationTest)

#include "application_test.moc"
