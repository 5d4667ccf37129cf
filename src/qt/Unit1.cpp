#include "qt/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include "conversion/start.h"
#include "platform/os.h"
#include "qt/application.h"
#include "window/form1.h"
#include "window/text_encoding.h"
#include "window/window_texts.h"

namespace ostconvert {

namespace {

QString FromCore(const std::string& text) { return QString::fromStdString(MessageAsUtf8(text)); }

}  // namespace

TForm1::TForm1(const QString& settingsPath, const QString& programDirectory, QWidget* parent)
    : QWidget(parent), settingsPath_(settingsPath), programDirectory_(programDirectory), components_("Form1") {
  setupUi(this);
  setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));

  // The window's colour is the system's button face, not the plain window colour.
  setBackgroundRole(QPalette::Button);
  ClientArea->setBackgroundRole(QPalette::Button);
  ScrollArea->viewport()->setBackgroundRole(QPalette::Button);

  // Labels that size themselves to their text keep their place and take the
  // width and height of their text in the font actually used.
  for (QLabel* label : {Label2, Label3, Label4}) label->adjustSize();
  // Scroll bars appear once the window is smaller than what the controls cover.
  const QRect covered = ClientArea->childrenRect();
  ClientArea->setMinimumSize(covered.right() + 1, covered.bottom() + 1);

  connect(Button1, &QPushButton::clicked, this, &TForm1::StartPressed);
  Button1->setFocus();
  FormCreate();
}

void TForm1::FormCreate() {
  for (const char* line : kGreetingLines) Memo1->appendPlainText(QString::fromUtf8(line));
}

void TForm1::ShowWithCommand(TShowCommand command) {
  move(Form1Description().Left, Form1Description().Top);
  switch (command) {
    case TShowCommand::Normal:
      show();
      break;
    case TShowCommand::Maximized:
      showMaximized();
      break;
    case TShowCommand::MinimizedNoActivate:
      setAttribute(Qt::WA_ShowWithoutActivating);
      showMinimized();
      break;
  }
}

bool TForm1::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The stored size is the outer one, frame included; the frame's size is known
  // only once the window manager has framed the window.
  if (!outerBoundsFixed_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
      windowState() == Qt::WindowNoState && windowHandle() != nullptr) {
    const QMargins frame = windowHandle()->frameMargins();
    if (!frame.isNull()) {
      const TFormDescription& form = Form1Description();
      outerBoundsFixed_ = true;
      resize(form.Width - frame.left() - frame.right(), form.Height - frame.top() - frame.bottom());
      move(form.Left, form.Top);
    }
  }
  return handled;
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The run goes on to its end; StartPressed closes the window afterwards.
    closeRequested_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

void TForm1::StartPressed() {
  const bool hadFocus = focusWidget() == Button1;
  running_ = true;
  Button1->setEnabled(false);
  // Disabling moves the focus on; it comes back when the user left it there.
  QWidget* focusMovedTo = focusWidget();
  TApplication::Instance()->Guard([this] {
    try {
      Button1Click();
    } catch (const ERunInterrupted&) {
      // Only a stop request ends a run so; the window is about to close.
      runInterrupted_ = true;
    }
  });
  Button1->setEnabled(true);
  running_ = false;
  if (hadFocus && focusWidget() == focusMovedTo) Button1->setFocus();
  if (closeRequested_ || StopArrived()) close();
}

void TForm1::StopWhen(std::function<bool()> stopRequested) {
  stopRequested_ = std::move(stopRequested);
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &TForm1::CheckStop);
  timer->start(100);
}

void TForm1::CheckStop() {
  if (!StopArrived()) return;
  // A modal box or dialog holds what opened it, a run included: it goes first.
  // One at a time: another one that is up comes at the next tick.
  if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  // During a run the run stops at its next row, and StartPressed closes.
  if (!running_) close();
}

void TForm1::Button1Click() {
  TStartRequest request;
  request.DatabaseName = JvFilenameEdit1->FileName().toStdString();
  request.SettingsPath = settingsPath_.toStdString();
  request.ProgramDirectory = programDirectory_.toStdString();
  request.StopArrived = stopRequested_;
  StartConversion(request, components_, WindowOperations());
}

void TForm1::ShowMissingFileBox() {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kMissingFileCaption), QString::fromUtf8(kMissingFileText),
                  QMessageBox::Ok, this);
  TApplication::Instance()->ExecMessageBox(box);
}

void TForm1::ShowCounter(QLabel* label, const QString& text) {
  label->setText(text);
  const int needed = label->sizeHint().width();
  if (needed <= label->width()) return;
  QWidget* box = label->parentWidget();
  const int inside =
      GroupBox1->width() - GroupBox1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, GroupBox1);
  if (box == GroupBox1 && label->x() + needed > inside) {
    // A child is cut at its parent's edge: the label moves to the client area.
    const QPoint at = GroupBox1->mapTo(ClientArea, label->pos());
    label->setParent(ClientArea);
    label->move(at);
    label->show();
  }
  label->resize(needed, label->height());
  label->raise();
}

TWindowOperations TForm1::WindowOperations() {
  return TWindowOperations{
      [this] { ShowMissingFileBox(); },
      [this](const std::string& text) { Label1->setText(FromCore(text)); },
      [this](const TConversionPass& pass, int done, int total) {
        ShowCounter(PassIndex(pass.CounterLabel) == 0 ? Label5 : Label6, FromCore(CounterText(done, total)));
      },
      [] { TApplication::Instance()->ProcessPendingMessages(); },
      [this] { return StopArrived(); },
  };
}

}  // namespace ostconvert
