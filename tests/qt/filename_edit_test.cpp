// The window's file-name field, TJvFilenameEdit (qt/filename_edit.*), in the
// window, driven as a user drives it (offscreen): paste, the suggestions, drops,
// and the browse dialog, answered in the user's place and for real.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include "fixture.h"
#include "window_support.h"

using namespace ostconvert;
namespace fx = ostconvert::fixture;

class FilenameEditTest : public QObject {
  Q_OBJECT

 private slots:
  void pasteKeepsTheFirstLine_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");
    QTest::newRow("LF") << QString() << QStringLiteral("/data/a.fdb\n/data/b.fdb") << QStringLiteral("/data/a.fdb");
    QTest::newRow("CR LF") << QString() << QStringLiteral("/data/a.fdb\r\nsecond\r\n") << QStringLiteral("/data/a.fdb");
    QTest::newRow("into text") << QStringLiteral("/x/") << QStringLiteral("a.fdb\rrest") << QStringLiteral("/x/a.fdb");
    QTest::newRow("one line") << QString() << QStringLiteral("/data/a b.fdb") << QStringLiteral("/data/a b.fdb");
  }
  void pasteKeepsTheFirstLine() {
    QFETCH(QString, before);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);
    auto form = NewForm();
    TJvFilenameEdit* edit = form->JvFilenameEdit1;
    edit->setText(before);
    edit->setFocus();
    edit->end(false);
    QGuiApplication::clipboard()->setText(clipboard);
    QTest::keySequence(edit, QKeySequence::Paste);
    QCOMPARE(edit->text(), after);
  }

  // The suggestion popup lies over Start: once the text names the one file it
  // suggests, it closes, so that a click reaches Start.
  void suggestionsCloseWhenTheFileIsNamed() {
    QTemporaryDir dir;
    MakeFile(dir.filePath(QStringLiteral("base.fdb")));
    MakeFile(dir.filePath(QStringLiteral("notes.txt")));
    QDir().mkdir(dir.filePath(QStringLiteral("based")));
    auto form = NewForm();
    TJvFilenameEdit* edit = form->JvFilenameEdit1;
    QAbstractItemView* popup = edit->completer()->popup();
    edit->setFocus();
    // The file system model reads a folder in the background; a user types
    // slower than it reads.
    auto* model = qobject_cast<QFileSystemModel*>(edit->completer()->model());
    const QModelIndex folder = model->index(dir.path());
    model->fetchMore(folder);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(folder), 3, 5000);
    QTest::keyClicks(edit, dir.filePath(QStringLiteral("bas")));
    // Two suggestions (the file and the folder): the popup stays.
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible() && edit->completer()->completionCount() == 2, 5000);
    // One suggestion that the text does not name yet: the popup stays.
    QTest::keyClicks(edit, QStringLiteral("e."));
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible() && edit->completer()->completionCount() == 1, 5000);
    QTest::keyClicks(edit, QStringLiteral("fdb"));
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), 5000);
    QTest::qWait(200);  // the file system model may report again: the popup stays closed
    QVERIFY(!popup->isVisible());
    QCOMPARE(edit->text(), dir.filePath(QStringLiteral("base.fdb")));
  }

  void dropTakesTheFirstFile_data() {
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("after");
    QTest::newRow("two files, first with a blank")
        << QStringList{"/data/my base.fdb", "/data/other.fdb"} << QStringLiteral("\"/data/my base.fdb\"");
    QTest::newRow("two files") << QStringList{"/data/a.fdb", "/data/my b.fdb"} << QStringLiteral("/data/a.fdb");
    QTest::newRow("a folder") << QStringList{"/data/folder"} << QStringLiteral("/data/folder");
  }
  void dropTakesTheFirstFile() {
    QFETCH(QStringList, dropped);
    QFETCH(QString, after);
    auto form = NewForm();
    TJvFilenameEdit* edit = form->JvFilenameEdit1;
    edit->setText(QStringLiteral("old text"));
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : dropped) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    QCOMPARE(edit->text(), after);

    // Plain text is no file from the shell: refused, the text stays.
    QMimeData plain;
    plain.setText(QStringLiteral("dragged text"));
    QDragEnterEvent plainEnter(at.toPoint(), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &plainEnter);
    QVERIFY(!plainEnter.isAccepted());
  }

  void dialogChoiceWithBlank() {
    fx::TempDir dir;
    const QString root = QString::fromStdString(dir.Path());
    const QString folder = root + QStringLiteral("/with blank");
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = folder + QStringLiteral("/base.fdb");
    MakeFile(chosen);
    auto form = NewForm();
    TJvFilenameEdit* edit = form->JvFilenameEdit1;
    TOpenDialog* dialog = edit->fileDialog();
    const QStringList types = DialogNameFilters(edit->Filter());
    QCOMPARE(types, (QStringList{"Ostrello base (*.fdb) (*.fdb)", "All files (*.*) (*)"}));

    // Alt+Down with an empty field: the dialog's own folder, the first type entry.
    dialog->setNextFileName(chosen, types[1]);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(dialog->LastOffer().Title, QStringLiteral("Укажите файл с базой Ostrello"));
    QCOMPARE(dialog->LastOffer().NameFilters, types);
    QCOMPARE(dialog->LastOffer().Directory, QString());
    QCOMPARE(dialog->LastOffer().SelectedFilter, QString());
    QCOMPARE(edit->text(), QLatin1Char('"') + chosen + QLatin1Char('"'));
    QCOMPARE(edit->FileName(), chosen);  // what a run is given
    QCOMPARE(form->focusWidget(), static_cast<QWidget*>(edit));

    // The button, cancelled: the chosen file's folder and type entry are offered
    // again and the field stays as it was.
    dialog->setNextFileName(QString());
    edit->BrowseButton()->click();
    QCOMPARE(QDir::cleanPath(dialog->LastOffer().Directory), folder);
    QCOMPARE(dialog->LastOffer().FileName, chosen);
    QCOMPARE(dialog->LastOffer().SelectedFilter, types[1]);
    QCOMPARE(edit->text(), QLatin1Char('"') + chosen + QLatin1Char('"'));

    // A name in another existing folder moves the dialog there.
    edit->setText(root + QStringLiteral("/other.fdb"));
    dialog->setNextFileName(root + QStringLiteral("/plain.fdb"));
    edit->BrowseButton()->click();
    QCOMPARE(QDir::cleanPath(dialog->LastOffer().Directory), root);
    QCOMPARE(dialog->LastOffer().FileName, root + QStringLiteral("/other.fdb"));
    QCOMPARE(edit->text(), root + QStringLiteral("/plain.fdb"));  // no blank: no quotes
  }

  void theRealDialogGetsTheOffer() {
    fx::TempDir dir;
    const QString root = QString::fromStdString(dir.Path());
    const QString existing = root + QStringLiteral("/base.fdb");
    MakeFile(existing);
    auto form = NewForm();
    TJvFilenameEdit* edit = form->JvFilenameEdit1;
    edit->setText(existing);
    struct Seen {
      QString title, directory, filter;
      QStringList filters, selected;
    };
    QList<Seen> seen;
    const QString chosen = root + QStringLiteral("/with blank.fdb");
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      timer.stop();
      seen << Seen{dialog->windowTitle(), dialog->directory().absolutePath(), dialog->selectedNameFilter(),
                   dialog->nameFilters(), dialog->selectedFiles()};
      if (seen.size() == 1) {
        dialog->selectNameFilter(dialog->nameFilters()[1]);
        dialog->selectFile(chosen);                   // a name that need not exist yet
        QMetaObject::invokeMethod(dialog, "accept");  // as the Open button does
      } else {
        dialog->reject();
      }
    });
    timer.start(5);
    edit->BrowseButton()->click();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QStringLiteral("Укажите файл с базой Ostrello"));
    QCOMPARE(seen[0].directory, root);
    QCOMPARE(seen[0].filters, DialogNameFilters(edit->Filter()));
    QCOMPARE(seen[0].filter, QStringLiteral("Ostrello base (*.fdb)"));  // the description alone, as written
    QCOMPARE(seen[0].selected, QStringList{existing});
    QCOMPARE(edit->text(), QLatin1Char('"') + chosen + QLatin1Char('"'));

    // Opened again: the folder of the path in the field, the remembered type entry.
    timer.start(5);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].directory, root);
    QCOMPARE(seen[1].filter, QStringLiteral("All files (*.*)"));
    QCOMPARE(edit->text(), QLatin1Char('"') + chosen + QLatin1Char('"'));  // cancelled: as it was
  }
};

OSTCONVERT_WINDOW_TEST_MAIN(FilenameEditTest)

#include "filename_edit_test.moc"
