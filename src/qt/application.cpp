#include "qt/application.h"

#include <QAbstractEventDispatcher>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QWidget>

#include "platform/translation.h"
#include "window/error_display.h"
#include "window/text_encoding.h"

// The icon lives in this static library; its resources must be registered by hand.
static void InitResources() { Q_INIT_RESOURCE(ostconvert); }

namespace ostconvert {

TApplication::TApplication(int& argc, char** argv, const QString& catalogueFolder)
    : QApplication(argc, argv),
      title_(QString::fromStdString(ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()))) {
  InitResources();
  UseLanguage(TLanguage::Russian, catalogueFolder.isEmpty()
                                      ? CatalogueFolder(QCoreApplication::applicationDirPath().toStdString())
                                      : catalogueFolder.toStdString());
  // Without Qt's translation (qt6-translations-l10n) its dialogs stay English.
  if (qtTranslation_.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(&qtTranslation_);
  setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
  // The form's font is a Windows one; take the closest face this system has.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
}

void TApplication::ShowException(std::exception_ptr failure) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  const std::optional<std::string> message = ErrorDisplayMessage(failure);
  if (!message) return;

  QString text = QString::fromStdString(MessageAsUtf8(*message));
  // The server's lines end in CR LF; a Qt label breaks lines at LF alone.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

  QMessageBox box(QMessageBox::Critical, title_, text, QMessageBox::Ok, activeWindow());
  box.setTextFormat(Qt::PlainText);
  // Every window of the program waits for the box, not only the one it covers.
  box.setWindowModality(Qt::ApplicationModal);
  ExecMessageBox(box);
}

QMessageBox::StandardButton TApplication::ExecMessageBox(QMessageBox& box) {
  if (messageBoxAnswer_) return messageBoxAnswer_(box);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void TApplication::Guard(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ShowException(std::current_exception());
  }
}

void TApplication::ProcessPendingMessages() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) return;
  // processEvents without WaitForMoreEvents never blocks; repeat while it found
  // work, so that what the handled events posted is handled too. The bound keeps
  // a source that always has work from holding the run.
  for (int round = 0; round < 1000 && dispatcher->processEvents(QEventLoop::AllEvents); ++round) {
  }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowException(std::current_exception());
  }
  return false;
}

}  // namespace ostconvert
