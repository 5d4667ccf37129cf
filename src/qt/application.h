// TApplication: the program's application object.
//
// It fixes the application title from the program file's name, pumps pending
// events for a run (never waiting), and is the default error display: whatever
// fails in an event handler is shown in one modal error box captioned with the
// title, and the program goes on. Qt carries no exception through its event
// loop, so notify() catches what our event handlers throw, and handlers called
// from signals run under Guard(). It speaks Russian whatever the locale, as its
// form does: our texts from the catalogue, Qt's own (the file dialog, the
// buttons) from Qt's Russian translation.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTranslator>
#include <exception>
#include <functional>

namespace ostconvert {

class TApplication : public QApplication {
  Q_OBJECT

 public:
  // catalogueFolder: where our catalogue is (empty: beside the program or the
  // installed one, CatalogueFolder).
  TApplication(int& argc, char** argv, const QString& catalogueFolder = QString());

  static TApplication* Instance() { return static_cast<TApplication*>(QCoreApplication::instance()); }

  // The caption of the default error display.
  const QString& Title() const { return title_; }

  // The default error display of a failure of any kind: releases the mouse
  // capture, shows nothing for EAbort, otherwise ErrorDisplayMessage's text.
  void ShowException(std::exception_ptr failure);

  // Runs a handler; what it throws goes to the default error display.
  void Guard(const std::function<void()>& handler) noexcept;

  // Handles the pending events, and those they post, and returns when none is
  // left (or after a bound of rounds, so that a source that always has work
  // cannot hold a run); never waits.
  void ProcessPendingMessages();

  // Shows a modal message box and gives the button that closed it. Every box of
  // the program goes through here, so that a test can answer in the user's place:
  // with an answer set, the box is handed to it instead of being shown.
  using TMessageBoxAnswer = std::function<QMessageBox::StandardButton(QMessageBox&)>;
  QMessageBox::StandardButton ExecMessageBox(QMessageBox& box);
  void SetMessageBoxAnswer(TMessageBoxAnswer answer) { messageBoxAnswer_ = std::move(answer); }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  QString title_;
  QTranslator qtTranslation_;
  TMessageBoxAnswer messageBoxAnswer_;
};

}  // namespace ostconvert
