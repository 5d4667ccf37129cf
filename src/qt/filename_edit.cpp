#include "qt/filename_edit.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace ostconvert {

namespace {

std::string Bytes(const QString& text) { return text.toStdString(); }

// The path of the first dropped item when it is a local file or folder.
std::optional<QString> FirstDroppedPath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  const QUrl first = data->urls().first();
  if (!first.isLocalFile()) return std::nullopt;
  return first.toLocalFile();
}

}  // namespace

QStringList DialogNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
      if (pattern.trimmed() == QLatin1String("*.*")) pattern = QStringLiteral("*");
    // The dialog shows the description alone (HideNameFilterDetails hides the
    // trailing patterns), so the description stays exactly as written.
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

void TOpenDialog::setNextFileName(const QString& path, const QString& nameFilter) {
  nextFileName_ = path;
  nextFilter_ = nameFilter;
}

bool TOpenDialog::Execute(QWidget* parent) {
  lastOffer_ = TOffer{Title, Directory, FileName, SelectedFilter, NameFilters};
  if (nextFileName_) {
    const QString chosen = *nextFileName_;
    nextFileName_.reset();
    if (chosen.isEmpty()) return false;
    FileName = chosen;
    SelectedFilter = nextFilter_.isEmpty() ? SelectedFilter : nextFilter_;
    return true;
  }

  QFileDialog dialog(parent, Title, Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name need not exist; the run itself tells the user when it does not.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(NameFilters);
  if (!SelectedFilter.isEmpty()) dialog.selectNameFilter(SelectedFilter);
  // Only the name part: given a whole path, Qt's dialog would move to that path's
  // folder even when it does not exist, instead of staying in Directory.
  if (!FileName.isEmpty()) dialog.selectFile(QFileInfo(FileName).fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = dialog.selectedFiles().first();
  // The dialog answers with the entry's shown text; keep the entry itself, which
  // is what selectNameFilter takes next time.
  const QString shown = dialog.selectedNameFilter();
  for (const QString& entry : NameFilters)
    if (entry == shown || entry.startsWith(shown + QStringLiteral(" ("))) SelectedFilter = entry;
  return true;
}

TJvFilenameEdit::TJvFilenameEdit(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this)) {
  button_->setObjectName(QStringLiteral("BrowseButton"));
  button_->setText(QStringLiteral("..."));
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setCursor(Qt::ArrowCursor);
  button_->setAutoRaise(false);
  connect(button_, &QToolButton::clicked, this, [this] { DoClick(); });

  auto* completer = new QCompleter(this);
  auto* model = new QFileSystemModel(completer);
  model->setRootPath(QString());
  completer->setModel(model);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  setCompleter(completer);
  // The completer shows its popup on typing and again when the file system
  // model has read a folder; each time, after it, the popup may have to go.
  auto closeLater = [this] { QTimer::singleShot(0, this, &TJvFilenameEdit::ClosePopupWhenNamed); };
  connect(this, &QLineEdit::textEdited, this, closeLater);
  QAbstractItemModel* completions = completer->completionModel();
  connect(completions, &QAbstractItemModel::rowsInserted, this, closeLater);
  connect(completions, &QAbstractItemModel::modelReset, this, closeLater);
  connect(completions, &QAbstractItemModel::layoutChanged, this, closeLater);
  completer->popup()->installEventFilter(this);

  setAcceptDrops(true);
  connect(this, &QLineEdit::textChanged, this, &TJvFilenameEdit::CutAtLineBreak);
  PlaceButton();
}

bool TJvFilenameEdit::eventFilter(QObject* watched, QEvent* event) {
  if (completer() != nullptr && watched == completer()->popup() && event->type() == QEvent::Show)
    QTimer::singleShot(0, this, &TJvFilenameEdit::ClosePopupWhenNamed);
  return QLineEdit::eventFilter(watched, event);
}

void TJvFilenameEdit::ClosePopupWhenNamed() {
  QCompleter* c = completer();
  if (c == nullptr || !c->popup()->isVisible()) return;
  auto* proxy = qobject_cast<QAbstractProxyModel*>(c->completionModel());
  if (proxy == nullptr || proxy->rowCount() != 1) return;
  const QString suggested = c->pathFromIndex(proxy->mapToSource(proxy->index(0, 0)));
  const QString named = FileName();
  // Only a file: a folder's name still leads on to what it holds.
  if (named.isEmpty() || !QFileInfo(named).isFile()) return;
  if (QDir::cleanPath(suggested) == QDir::cleanPath(named)) c->popup()->hide();
}

TPathProbe TJvFilenameEdit::PathProbe() {
  return TPathProbe{
      [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); },
      [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isDir(); },
      '/',
  };
}

QString TJvFilenameEdit::FileName() const { return QString::fromStdString(FileNameValue(Bytes(text()), PathProbe())); }

void TJvFilenameEdit::setFilter(const QString& filter) {
  filter_ = filter;
  dialog_.NameFilters = DialogNameFilters(filter);
}

void TJvFilenameEdit::DoClick() {
  const TDialogProposal proposal = ProposeDialogFile(Bytes(FileName()), PathProbe());
  if (proposal.Valid) {
    if (!proposal.StartFolder.empty()) dialog_.Directory = QString::fromStdString(proposal.StartFolder);
    dialog_.FileName = QString::fromStdString(proposal.ProposedName);
  }
  const bool confirmed = dialog_.Execute(this);
  setFocus();
  if (!confirmed) return;
  setText(QString::fromStdString(QuotedWhenBlank(Bytes(dialog_.FileName))));
  dialog_.Directory = QFileInfo(dialog_.FileName).absolutePath();
}

void TJvFilenameEdit::CutAtLineBreak(const QString& text) {
  const std::string cut = ostconvert::CutAtLineBreak(Bytes(text));
  if (cut.size() != Bytes(text).size()) setText(QString::fromStdString(cut));
}

void TJvFilenameEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
    DoClick();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TJvFilenameEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceButton();
}

void TJvFilenameEdit::PlaceButton() {
  // Inside the edit's frame, square, so that the text never runs under it.
  const int frame = 1;
  const int side = qMax(0, height() - 2 * frame);
  button_->setGeometry(width() - frame - side, frame, side, side);
  setTextMargins(0, 0, side, 0);
}

// Only files and folders from the shell are taken; other drops (plain text)
// are refused, so the field's text changes only by the rules of the field.
void TJvFilenameEdit::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TJvFilenameEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (FirstDroppedPath(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TJvFilenameEdit::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = FirstDroppedPath(event->mimeData());
  if (!path) {
    event->ignore();
    return;
  }
  setText(QString::fromStdString(QuotedWhenBlank(Bytes(*path))));
  event->acceptProposedAction();
}

}  // namespace ostconvert
