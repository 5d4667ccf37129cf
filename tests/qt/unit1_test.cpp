// The window, TForm1 (qt/Unit1.*), driven as a user drives it (offscreen),
// against the real Firebird engine: its form as described and as Unit1.ui says,
// its states, Start and its counters, the settings read at each Start, and
// closing during a run. Message boxes are answered through the application's
// answer seam in the user's place.
//
// With --screenshot FILE (under a real display) it shows the window after a
// conversion and saves what the screen shows of it.
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include "fixture.h"
#include "support/scoped_environment.h"
#include "window/form1.h"
#include "window_support.h"

using namespace ostconvert;
namespace fx = ostconvert::fixture;

namespace {

// A database with one row for each pass and one that neither touches.
void MakeSampleDatabase(const std::string& path) {
  fx::CreateDbtable(path);
  fx::InsertRow(path, std::string("1"), std::string("<urlsub>a</urlsub>"));
  fx::InsertRow(path, std::string("2"), std::string("<url   >b</url   >"));
  fx::InsertRow(path, std::string("3"), std::string("untouched"));
}

void ExpectSampleConverted(const std::string& path) {
  QCOMPARE(fx::XmldscOf(path, "1").value_or("NULL"), std::string("<url>a</url>"));
  QCOMPARE(fx::XmldscOf(path, "2").value_or("NULL"), std::string("<url>b</url>"));
  QCOMPARE(fx::XmldscOf(path, "3").value_or("NULL"), std::string("untouched"));
}

// The Qt class that stands for a class of the form description.
const char* QtClass(TControlClass kind) {
  switch (kind) {
    case TControlClass::Label:
      return "QLabel";
    case TControlClass::Button:
      return "QPushButton";
    case TControlClass::GroupBox:
      return "QGroupBox";
    case TControlClass::FilenameEdit:
      return "ostconvert::TJvFilenameEdit";
    case TControlClass::Memo:
      return "QPlainTextEdit";
  }
  return "";
}

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// What Unit1.ui says, as uic reads it: each widget's class, parent and the
// leaf values of its properties ("geometry.x", "text.string", "font.bold").
struct UiWidget {
  QString Class, Parent;
  QHash<QString, QString> Values;
  QRect Geometry() const {
    return QRect(Values.value("geometry.x").toInt(), Values.value("geometry.y").toInt(),
                 Values.value("geometry.width").toInt(), Values.value("geometry.height").toInt());
  }
};
struct UiFile {
  QString FormClass;
  QMap<QString, UiWidget> Widgets;
  QStringList TabStops;
};

UiFile ReadUiFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
  QXmlStreamReader xml(&file);
  const QSet<QString> leaves = {"x",      "y",         "width", "height", "string", "bold",
                                "family", "pointsize", "set",   "enum",   "bool",   "number"};
  UiFile ui;
  QStringList open;  // the widgets being read, the innermost last
  QString property;
  while (!xml.atEnd()) {
    xml.readNext();
    const QString name = xml.name().toString();
    if (xml.isStartElement()) {
      if (name == "widget") {
        const QString widget = xml.attributes().value("name").toString();
        ui.Widgets[widget] = UiWidget{xml.attributes().value("class").toString(), open.value(open.size() - 1), {}};
        open << widget;
      } else if (name == "property") {
        property = xml.attributes().value("name").toString();
      } else if (name == "tabstop") {
        ui.TabStops << xml.readElementText();
      } else if (name == "class" && ui.FormClass.isEmpty()) {
        ui.FormClass = xml.readElementText();
      } else if (!open.isEmpty() && !property.isEmpty() && leaves.contains(name)) {
        ui.Widgets[open.last()].Values[property + "." + name] = xml.readElementText();
      }
    } else if (xml.isEndElement()) {
      if (name == "widget") open.removeLast();
      if (name == "property") property.clear();
    }
  }
  if (xml.hasError()) qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
  return ui;
}

QString TextOf(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  return QString();
}

}  // namespace

class Unit1Test : public QObject {
  Q_OBJECT

 private slots:
  // The window as the one form description has it.
  void formAsDescribed() {
    const TFormDescription& description = Form1Description();
    auto form = NewForm();
    QCOMPARE(form->windowTitle(), Utf8(description.Caption));
    QCOMPARE(form->objectName(), Utf8(description.Name));
    // No frame offscreen: the outer bounds are the client's.
    QCOMPARE(form->frameGeometry(), QRect(description.Left, description.Top, description.Width, description.Height));
    QCOMPARE(form->font().family(), Utf8(description.FontName));
    QCOMPARE(form->font().pointSize(), description.FontPointSize());
    // Where the Windows face is missing, one of the substitutes stands in, not whatever comes first.
    QVERIFY2(QStringList({"Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"})
                 .contains(QFontInfo(form->font()).family()),
             qPrintable(QFontInfo(form->font()).family()));
    QCOMPARE(form->windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    QCOMPARE(form->ClientArea->backgroundRole(), QPalette::Button);
    for (const TFormControl& c : description.Controls) {
      auto* w = form->findChild<QWidget*>(QLatin1String(c.Name));
      QVERIFY2(w != nullptr, c.Name);
      QVERIFY2(w->inherits(QtClass(c.Class)), c.Name);
      QCOMPARE(w->parentWidget(), *c.Parent == '\0' ? form->ClientArea : form->findChild<QWidget*>(c.Parent));
      QCOMPARE(w->pos(), QPoint(c.Left, c.Top));
      if (!c.AutoSize) QCOMPARE(w->size(), QSize(c.Width, c.Height));
      if (c.Class != TControlClass::Memo) QCOMPARE(TextOf(w), Utf8(c.Text));
      QCOMPARE(QFontInfo(w->font()).bold(), c.Bold);
      if (auto* label = qobject_cast<QLabel*>(w))
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask,
                 c.Alignment == TTextAlignment::Center ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    QCOMPARE(form->Label4->text().size(), 16);
    QCOMPARE(form->Label1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // Button1 first, then the field and the memo; nothing else takes the focus by Tab.
    QCOMPARE(form->focusWidget(), form->Button1);
    QList<QWidget*> chain, described;
    for (QWidget* w = form->Button1; chain.size() < 3; w = w->nextInFocusChain())
      if (w->focusPolicy() & Qt::TabFocus) chain << w;
    QCOMPARE(chain, (QList<QWidget*>{form->Button1, form->JvFilenameEdit1, form->Memo1}));
    for (const TFormControl* c : TabChain()) described << form->findChild<QWidget*>(c->Name);
    QCOMPARE(chain, described);
    QVERIFY(!form->Button1->isDefault());

    QVERIFY(form->Memo1->isReadOnly());
    QCOMPARE(form->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(form->Memo1->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QCOMPARE(form->Memo1->toPlainText(),
             QStringLiteral("Пользуясь случаем, передаю привет форуму forum.example.org :)\n"
                            "\nВсегда ваш, Mirtovan :)"));
    QCOMPARE(form->JvFilenameEdit1->DialogTitle(), QStringLiteral("Укажите файл с базой Ostrello"));
    QCOMPARE(form->JvFilenameEdit1->Filter(), QStringLiteral("Ostrello base (*.fdb)|*.fdb|All files (*.*)|*.*"));
    QCOMPARE(form->JvFilenameEdit1->DialogTitle(), Utf8(description.FileDialogTitle));
    QCOMPARE(form->JvFilenameEdit1->Filter(), Utf8(description.FileFilter));
    QVERIFY(qobject_cast<QFileSystemModel*>(form->JvFilenameEdit1->completer()->model()) != nullptr);
  }

  // Unit1.ui, which the Qt window is built from, says what the form description
  // says: classes, parents, bounds, texts, fonts, the file field's settings and
  // the tab order. So the two cannot drift apart.
  void unitUiIsTheFormDescription() {
    const TFormDescription& description = Form1Description();
    const UiFile ui = ReadUiFile(QStringLiteral(OSTCONVERT_UNIT1_UI));
    QCOMPARE(ui.FormClass, Utf8(description.Class));
    QVERIFY(ui.Widgets.contains(description.Name));
    const UiWidget& form = ui.Widgets[description.Name];
    QCOMPARE(form.Geometry(), QRect(description.Left, description.Top, description.Width, description.Height));
    QCOMPARE(form.Values.value("windowTitle.string"), Utf8(description.Caption));
    QCOMPARE(form.Values.value("font.family"), Utf8(description.FontName));
    QCOMPARE(form.Values.value("font.pointsize").toInt(), description.FontPointSize());

    // The controls are all that the client area holds.
    QStringList controls, described;
    for (auto w = ui.Widgets.begin(); w != ui.Widgets.end(); ++w)
      if (w->Parent == "ClientArea" || ui.Widgets.value(w->Parent).Parent == "ClientArea") controls << w.key();
    for (const TFormControl& c : description.Controls) described << c.Name;
    controls.sort();
    described.sort();
    QCOMPARE(controls, described);

    // One row per control, so that a difference names its control.
    auto rect = [](const QRect& r) {
      return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (const TFormControl& c : description.Controls) {
      const UiWidget& w = ui.Widgets[c.Name];
      const bool center = w.Values.value("alignment.set").contains("Qt::AlignHCenter");
      const QStringList seen = {
          c.Name,
          w.Class,
          w.Parent,
          rect(w.Geometry()),
          w.Values.value(c.Class == TControlClass::GroupBox ? "title.string" : "text.string"),
          w.Values.value("font.bold") == "true" ? "bold" : "normal",
          c.Class != TControlClass::Label ? ""
          : center                        ? "center"
                                          : "left",
      };
      const QStringList described = {
          c.Name,
          QtClass(c.Class),
          *c.Parent == '\0' ? QStringLiteral("ClientArea") : Utf8(c.Parent),
          rect(QRect(c.Left, c.Top, c.Width, c.Height)),
          Utf8(c.Text),
          c.Bold ? "bold" : "normal",
          c.Class != TControlClass::Label         ? ""
          : c.Alignment == TTextAlignment::Center ? "center"
                                                  : "left",
      };
      QCOMPARE(seen, described);
    }
    const UiWidget& field = ui.Widgets["JvFilenameEdit1"];
    QCOMPARE(field.Values.value("Filter.string"), Utf8(description.FileFilter));
    QCOMPARE(field.Values.value("DialogTitle.string"), Utf8(description.FileDialogTitle));

    QStringList tabOrder;
    for (const TFormControl* c : TabChain()) tabOrder << c->Name;
    QCOMPARE(ui.TabStops, tabOrder);
  }

  void maximisingMovesNothingAndSmallWindowScrolls() {
    const auto& controls = Form1Description().Controls;
    QList<QRect> before;
    for (const TFormControl& c : controls) before << NewForm()->findChild<QWidget*>(QLatin1String(c.Name))->geometry();
    auto form = NewForm(TShowCommand::Maximized);
    QCoreApplication::processEvents();
    QVERIFY(form->isMaximized());
    QVERIFY(form->width() > Form1Description().Width);
    for (int i = 0; i < before.size(); ++i)
      QCOMPARE(form->findChild<QWidget*>(QLatin1String(controls[i].Name))->geometry(), before[i]);

    auto small = NewForm();
    small->resize(200, 150);
    QCoreApplication::processEvents();
    QVERIFY(small->ScrollArea->horizontalScrollBar()->isVisible());
    QVERIFY(small->ScrollArea->verticalScrollBar()->isVisible());
    QCOMPARE(small->Memo1->geometry(), before[FindControl("Memo1") - controls.data()]);

    QVERIFY(NewForm(TShowCommand::MinimizedNoActivate)->isMinimized());
  }

  void enterAndSpacePressStart_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }
  void enterAndSpacePressStart() {
    QFETCH(int, key);
    auto form = NewForm();
    BoxAnswerer answerer;
    QTest::keyClick(form->Button1, Qt::Key(key));
    QVERIFY(answerer.Seen().shown);                // the empty field's box: Start ran
    QCOMPARE(form->focusWidget(), form->Button1);  // and Start keeps the focus
  }

  void missingFileBox_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
    QTest::newRow("folder") << QStringLiteral("/tmp");
    QTest::newRow("folder with separator") << QStringLiteral("/tmp/");
    QTest::newRow("unknown name") << QStringLiteral("/tmp/no-such-ostrello-base.fdb");
    QTest::newRow("unquoted with blank") << QStringLiteral("/tmp/no such base.fdb");
  }
  void missingFileBox() {
    QFETCH(QString, text);
    // The field is checked before the settings are read: no settings file here.
    fx::TempDir dir;
    auto form = std::make_unique<TForm1>(QString::fromStdString(dir.File("ostconvert.conf")), BuildDir());
    form->ShowWithCommand(TShowCommand::Normal);
    form->JvFilenameEdit1->setText(text);
    const SeenBox box = PressStart(*form);
    QVERIFY(box.shown);
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QCOMPARE(box.text, QStringLiteral("Укажите файл с базой"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QCOMPARE(form->Label1->text(), QString());
    QCOMPARE(form->Label5->text(), QStringLiteral("0 / 0"));
    QCOMPARE(form->Label6->text(), QStringLiteral("0 / 0"));
    QVERIFY(form->Button1->isEnabled());
  }

  void conversionThroughStart() {
    fx::TempDir dir;
    const std::string path = dir.File("база с пробелом.fdb");
    MakeSampleDatabase(path);
    auto form = NewForm();
    form->JvFilenameEdit1->setText(QString::fromStdString(path));  // blanks and all: an existing file
    bool startOffDuringRun = false;
    QString statusDuringRun;
    QTimer::singleShot(0, form.get(), [&] {
      startOffDuringRun = !form->Button1->isEnabled();
      statusDuringRun = form->Label1->text();
    });
    const SeenBox box = PressStart(*form);
    QVERIFY2(!box.shown, qPrintable(box.text));
    QVERIFY(startOffDuringRun);
    QCOMPARE(statusDuringRun, QStringLiteral("Работаем"));
    QCOMPARE(form->Label1->text(), QStringLiteral("Готово"));
    QCOMPARE(form->Label5->text(), QStringLiteral("1 / 1"));
    QCOMPARE(form->Label6->text(), QStringLiteral("1 / 1"));
    QVERIFY(form->Button1->isEnabled());
    QCOMPARE(form->focusWidget(), form->Button1);
    ExpectSampleConverted(path);

    // A second run finds nothing left; the counters keep the last counts.
    QVERIFY(!PressStart(*form).shown);
    QCOMPARE(form->Label1->text(), QStringLiteral("Готово"));
    QCOMPARE(form->Label5->text(), QStringLiteral("1 / 1"));
  }

  // A six-digit count is shown whole: the counter grows to its text, over its
  // group box's edge if need be, and nothing else of the form moves.
  void counterShowsALongCountWhole() {
    auto form = NewForm();
    QList<QRect> before;
    const QList<QWidget*> others = {form->Label1,  form->Label2,    form->Label3,          form->Label4, form->Label6,
                                    form->Button1, form->GroupBox1, form->JvFilenameEdit1, form->Memo1};
    for (QWidget* w : others) before << w->geometry();
    const QPoint place = form->Label5->mapTo(form->ClientArea, QPoint(0, 0));
    form->WindowOperations().PassProgress(ConversionPasses()[0], 117716, 150000);
    QLabel* label = form->Label5;
    QCOMPARE(label->text(), QStringLiteral("117716 / 150000"));
    const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
    QVERIFY2(label->visibleRegion().boundingRect().width() >= textWidth,
             qPrintable(QString::number(label->visibleRegion().boundingRect().width()) + " < " +
                        QString::number(textWidth)));
    QCOMPARE(label->mapTo(form->ClientArea, QPoint(0, 0)), place);
    QCOMPARE(label->height(), 13);
    for (qsizetype i = 0; i < others.size(); ++i) QCOMPARE(others[i]->geometry(), before[i]);
    // A count that fits leaves the label as the form describes it.
    form->WindowOperations().PassProgress(ConversionPasses()[1], 12, 40);
    QCOMPARE(form->Label6->geometry(), before[4]);
  }

  void settingsAreReadAtEveryStart() {
    fx::TempDir dir;
    const std::string path = dir.File("base.fdb");
    MakeSampleDatabase(path);
    const QString settings = QString::fromStdString(dir.File("ostconvert.conf"));
    TForm1 form(settings, BuildDir());
    form.ShowWithCommand(TShowCommand::Normal);
    form.JvFilenameEdit1->setText(QString::fromStdString(path));

    // No settings file: the default display names it, and no run begins.
    const SeenBox box = PressStart(form);
    QVERIFY(box.shown);
    QCOMPARE(box.title, TApplication::Instance()->Title());
    // The window speaks Russian whatever the locale.
    QCOMPARE(box.text, QStringLiteral("Файла настроек ") + settings + QStringLiteral(" нет."));
    QCOMPARE(form.Label1->text(), QString());
    QCOMPARE(fx::XmldscOf(path, "1").value_or("NULL"), std::string("<urlsub>a</urlsub>"));
    QVERIFY(form.Button1->isEnabled());

    // Once the file is there, the next Start uses it without a restart.
    QVERIFY(QFile::copy(BuildDir() + QStringLiteral("/ostconvert.conf"), settings));
    const SeenBox second = PressStart(form);
    QVERIFY2(!second.shown, qPrintable(second.text));
    QCOMPARE(form.Label1->text(), QStringLiteral("Готово"));
    ExpectSampleConverted(path);
  }

  // Without a named file each Start reads the first of the places: here the
  // user's copy under $XDG_CONFIG_HOME, named in the message about it.
  void withoutANamedFileEachStartReadsTheFirstPlace() {
    fx::TempDir dir;
    const std::string path = dir.File("base.fdb");
    MakeSampleDatabase(path);
    const test::TScopedEnvironment xdg("XDG_CONFIG_HOME", dir.File("xdg"));
    QVERIFY(QDir().mkpath(QString::fromStdString(dir.File("xdg/ostconvert"))));
    const QString settings = QString::fromStdString(dir.File("xdg/ostconvert/ostconvert.conf"));
    QFile file(settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[connection]\npassword=masterkey\nlc_ctyp=UTF8\n");
    file.close();

    TForm1 form(QString(), BuildDir());
    form.ShowWithCommand(TShowCommand::Normal);
    form.JvFilenameEdit1->setText(QString::fromStdString(path));
    const SeenBox box = PressStart(form);
    QCOMPARE(box.text, QStringLiteral("Файл настроек ") + settings +
                           QStringLiteral(": строка 3: неизвестный ключ lc_ctyp в [connection]; может быть, имелся в "
                                          "виду lc_ctype? Исправьте имя."));
    QCOMPARE(fx::XmldscOf(path, "1").value_or("NULL"), std::string("<urlsub>a</urlsub>"));

    QVERIFY(file.remove());
    QVERIFY(QFile::copy(BuildDir() + QStringLiteral("/ostconvert.conf"), settings));
    const SeenBox second = PressStart(form);
    QVERIFY2(!second.shown, qPrintable(second.text));
    ExpectSampleConverted(path);
  }

  void closingDuringARun() {
    fx::TempDir dir;
    const std::string path = dir.File("base.fdb");
    MakeSampleDatabase(path);
    auto form = NewForm();
    form->JvFilenameEdit1->setText(QString::fromStdString(path));
    bool visibleAfterClose = false;
    QTimer::singleShot(0, form.get(), [&] {
      form->close();
      visibleAfterClose = form->isVisible() && form->Running();
    });
    QVERIFY(!PressStart(*form).shown);
    QVERIFY(visibleAfterClose);
    QCOMPARE(form->Label1->text(), QStringLiteral("Готово"));  // the run finished
    ExpectSampleConverted(path);
    QVERIFY(!form->isVisible());  // then the window closed
  }
};

namespace {

// Shows the window after a real conversion and saves what the screen shows.
int Screenshot(const QString& file) {
  fx::TempDir dir;
  const std::string path = dir.File("ostrello.fdb");
  MakeSampleDatabase(path);
  const auto form = NewForm();
  if (!QTest::qWaitForWindowExposed(form.get())) return 1;
  form->JvFilenameEdit1->setText(QString::fromStdString(path));
  form->Button1->click();
  form->JvFilenameEdit1->setText(QStringLiteral("/home/user/Ostrello/ostrello.fdb"));
  form->Button1->setFocus();
  QTest::qWait(300);
  const QRect frame = form->frameGeometry();
  const QPixmap shot = form->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  return shot.save(file, "PNG") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  TTestApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  const qsizetype at = arguments.indexOf(QStringLiteral("--screenshot"));
  if (at >= 0 && at + 1 < arguments.size()) return Screenshot(arguments[at + 1]);
  Unit1Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "unit1_test.moc"
