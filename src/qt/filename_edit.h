// TJvFilenameEdit: the window's file-name field. A line edit with a browse button
// at its right end; its FileName value follows the shared window rule (an
// existing file as typed, a folder with "/" appended, else the first word).
//
// The browse button and Alt+Down open the open-file dialog, offered what the
// field names; a confirmed path goes into the field, quoted when it holds a
// blank. Typing offers the file system's matching names; the offer closes once
// the text names the one file it suggests, so that it covers nothing below the
// field. A text change that brings a line break is cut before it; of dropped
// files only the first counts.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <optional>

#include "window/file_field.h"

class QToolButton;

namespace ostconvert {

// "Description|pattern;pattern|..." as the dialog's list of types. Each entry
// keeps its description as the text shown and carries its patterns for this file
// system ("*.*" means every file, which here is "*").
QStringList DialogNameFilters(const QString& filter);

// The open-file dialog and what it keeps between openings while the program runs:
// its folder, the file name it proposes (or was given at the last confirmed
// choice) and the type entry.
class TOpenDialog {
 public:
  QString Title;
  QStringList NameFilters;
  QString Directory;       // empty: the dialog's own choice
  QString FileName;        // proposed, or the last confirmed path
  QString SelectedFilter;  // empty: the first entry

  // Shows the dialog, modal; true when the user confirmed a file, which then is
  // in FileName (and its type entry in SelectedFilter).
  bool Execute(QWidget* parent);

  // For tests: the next Execute shows nothing and answers as if the user had
  // chosen this path (an empty one: cancelled) with this type entry.
  void setNextFileName(const QString& path, const QString& nameFilter = QString());

  // What the last Execute offered, as it stood when the dialog would open.
  struct TOffer {
    QString Title, Directory, FileName, SelectedFilter;
    QStringList NameFilters;
  };
  const TOffer& LastOffer() const { return lastOffer_; }

 private:
  std::optional<QString> nextFileName_;
  QString nextFilter_;
  TOffer lastOffer_;
};

class TJvFilenameEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString Filter READ Filter WRITE setFilter)
  Q_PROPERTY(QString DialogTitle READ DialogTitle WRITE setDialogTitle)

 public:
  explicit TJvFilenameEdit(QWidget* parent = nullptr);

  QString FileName() const;

  QString Filter() const { return filter_; }
  void setFilter(const QString& filter);
  QString DialogTitle() const { return dialog_.Title; }
  void setDialogTitle(const QString& title) { dialog_.Title = title; }

  TOpenDialog* fileDialog() { return &dialog_; }
  QToolButton* BrowseButton() const { return button_; }

  // The browse button's click: offers the dialog what the field names and takes
  // a confirmed choice.
  void DoClick();

  // How this platform's file system answers the shared rules.
  static TPathProbe PathProbe();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CutAtLineBreak(const QString& text);
  void ClosePopupWhenNamed();
  void PlaceButton();

  QToolButton* button_;
  QString filter_;
  TOpenDialog dialog_;
};

}  // namespace ostconvert
