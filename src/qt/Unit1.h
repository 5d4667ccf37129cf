// TForm1: the program's one window, built from Unit1.ui (kept equal to the form
// description, window/form1.h, by the tests), with the database components of a
// run.
//
// Start runs the conversion of the field's FileName through the window's
// operations; the run keeps the window responsive by pumping pending events.
// Start is off while a run is in progress, so that a second press cannot enter
// the run inside itself. Closing the window during a run waits for the run to
// return; the window then closes and the program ends. A stop request (the
// program's SIGINT and SIGTERM) ends the window the same way, except that a run
// stops between rows first.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "conversion/run.h"
#include "ui_Unit1.h"

namespace ostconvert {

// How the starter asked the window to be shown.
enum class TShowCommand { Normal, Maximized, MinimizedNoActivate };

class TForm1 : public QWidget, public Ui::TForm1 {
  Q_OBJECT

 public:
  // settingsPath: the deployment settings file read at every Start, or empty
  // for the first of the usual places then (SettingsFilePlaces);
  // programDirectory: where a relative client library name is looked for.
  TForm1(const QString& settingsPath, const QString& programDirectory, QWidget* parent = nullptr);

  // Shows the window at its stored place, in the state the starter asked for.
  void ShowWithCommand(TShowCommand command);

  TConversionComponents& Components() { return components_; }
  bool Running() const { return running_; }

  // From now on the window asks stopRequested every 100 ms, a run asks it
  // between rows, and a run's stop guard asks it from a thread of its own (so
  // it must be safe to call from any thread). Once it answers true, a box or
  // dialog that is up is closed, a run ends after its current row (no box for
  // that; a server call that does not return is cut short,
  // conversion/stop_guard.h), and the window closes.
  void StopWhen(std::function<bool()> stopRequested);
  // True when such a stop ended a run before its end.
  bool RunInterrupted() const { return runInterrupted_; }

 public:
  // The form's event handlers. Button1Click throws what the run throws; the
  // Start button calls it under the application's Guard.
  void FormCreate();
  void Button1Click();
  // The operations the window gives a run: its labels, the missing-file box, its
  // event pump and the stop question.
  TWindowOperations WindowOperations();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void StartPressed();
  void CheckStop();
  bool StopArrived() const { return stopRequested_ && stopRequested_(); }
  void ShowMissingFileBox();
  // Sets a counter's text; a label the text does not fit grows to fit it, and
  // one that would then reach past its group box's frame stands over the box, at
  // the same place, so that the count is shown whole. Nothing else moves.
  void ShowCounter(QLabel* label, const QString& text);

  QString settingsPath_;
  QString programDirectory_;
  TConversionComponents components_;
  bool running_ = false;
  bool closeRequested_ = false;
  std::function<bool()> stopRequested_;
  bool runInterrupted_ = false;
  bool outerBoundsFixed_ = false;
};

}  // namespace ostconvert
