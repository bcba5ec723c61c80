#include "dialogs/u_text.h"

#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"

#include <QCheckBox>
#include <QFile>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <initializer_list>

// ---------------------------------------------------------------------------
// cFindDialog

cFindDialog::cFindDialog(QWidget* parent)
    : cDialog(parent, QString()), findEdit(new QLineEdit), replaceLabel(new QLabel(TR("&Replace"))),
      replaceEdit(new QLineEdit), caseSensitive(new QCheckBox(TR("&Case Sensitive"))),
      regExp(new QCheckBox(TR("Rege&xps"))), fromCursor(new QCheckBox(TR("From C&ursor"))),
      allOccurrences(new QCheckBox(TR("All &Occurences"))), prompt(new QCheckBox(TR("&Prompt before Replace")))
{
  auto* texts = new QGridLayout;
  auto* findLabel = new QLabel(TR("&Find"));
  findLabel->setBuddy(findEdit);
  replaceLabel->setBuddy(replaceEdit);
  texts->addWidget(findLabel, 0, 0);
  texts->addWidget(findEdit, 0, 1);
  texts->addWidget(replaceLabel, 1, 0);
  texts->addWidget(replaceEdit, 1, 1);
  GetContentLayout()->addLayout(texts);
  auto* options = new QGroupBox(TR("Options"));
  auto* grid = new QGridLayout(options);
  grid->addWidget(caseSensitive, 0, 0);
  grid->addWidget(regExp, 1, 0);
  grid->addWidget(fromCursor, 2, 0);
  grid->addWidget(allOccurrences, 0, 1);
  grid->addWidget(prompt, 1, 1);
  GetContentLayout()->addWidget(options);
}

void cFindDialog::SetMode(bool replace)
{
  replaceMode = replace;
  setWindowTitle(replace ? TR("Find & Replace") : TR("Find"));
  for (QWidget* widget : std::initializer_list<QWidget*>{replaceLabel, replaceEdit, allOccurrences, prompt})
    widget->setVisible(replace);
  findEdit->setFocus();
  findEdit->selectAll();
}

int cFindDialog::GetOptions() const
{
  int options = replaceMode ? soReplace : 0;
  if (caseSensitive->isChecked())
    options |= soCaseSensitive;
  if (regExp->isChecked())
    options |= soRegExp;
  if (fromCursor->isChecked())
    options |= soFromCursor;
  if (allOccurrences->isChecked())
    options |= soAllOccurrences;
  if (prompt->isChecked())
    options |= soPrompt;
  return options;
}

QString cFindDialog::GetFindText() const
{
  return findEdit->text();
}

QString cFindDialog::GetReplaceText() const
{
  return replaceEdit->text();
}

// ---------------------------------------------------------------------------
// cText

cText::cText(QWidget* parent) : QTextEdit(parent), findDialog(new cFindDialog(this))
{
  setAcceptRichText(false);
  QFont pitch(QStringLiteral("Courier"), 11);
  pitch.setStyleHint(QFont::TypeWriter, QFont::PreferBitmap);
  const QString stored = KelvoRc.GetString(QStringLiteral("Txt.Font"), QString());
  if (!stored.isEmpty())
    pitch.fromString(stored);
  setFont(pitch);
  setLineWrapMode(QTextEdit::NoWrap);
  setAcceptDrops(true);
  ReportCursor(true);
}

void cText::ReportCursor(bool on)
{
  if (on)
    connect(this, &QTextEdit::cursorPositionChanged, this, qOverload<>(&cText::ShowCursorPosition),
            Qt::UniqueConnection);
  else
    disconnect(this, &QTextEdit::cursorPositionChanged, this, qOverload<>(&cText::ShowCursorPosition));
}

void cText::SelectFont()
{
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font(), this);
  if (!ok)
    return;
  setFont(chosen);
  KelvoRc.Set(QStringLiteral("Txt.Font"), chosen.toString());
}

void cText::ShowCursorPosition(bool Force)
{
  int line = 0;
  int column = 0;
  GetCursorPosition(line, column);
  if (!Force && line == lastLine && column == lastColumn)
    return;
  lastLine = line;
  lastColumn = column;
  emit EditInfo(line, column, modeFlags);
}

void cText::ShowCursorPosition()
{
  ShowCursorPosition(false);
}

void cText::GetCursorPosition(int& line, int& column, int* lines) const
{
  const QTextCursor cursor = textCursor();
  line = cursor.blockNumber();
  column = cursor.positionInBlock();
  if (lines)
    *lines = document()->blockCount();
}

void cText::GotoPosition(int line, int column)
{
  QTextBlock block = document()->firstBlock();
  for (int i = 0; i < line && block.next().isValid(); ++i)
    block = block.next();
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + qBound(0, column, block.length() - 1));
  setTextCursor(cursor);
  ensureCursorVisible();
  ShowCursorPosition(true);
}

void cText::SetTextQuietly(const QString& text)
{
  ReportCursor(false);
  setPlainText(text);
  ReportCursor(true);
}

void cText::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Insert &&
      !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
    setOverwriteMode(!overwriteMode());
    modeFlags = overwriteMode() ? modeFlags | 1 : modeFlags & ~1;
    emit EditInfo(lastLine, lastColumn, modeFlags);
    return;
  }
  QTextEdit::keyPressEvent(event);
}

bool cText::canInsertFromMimeData(const QMimeData* source) const
{
  return source->hasText() || source->hasUrls();
}

void cText::insertFromMimeData(const QMimeData* source)
{
  QString text;
  if (source->hasUrls()) {
    for (const QUrl& url : source->urls()) {
      if (!url.isLocalFile())
        continue;
      QFile file(url.toLocalFile());
      if (file.open(QIODevice::ReadOnly))
        text = QString::fromLocal8Bit(file.readAll());
      break;
    }
  } else {
    text = source->text();
  }
  if (!text.isEmpty())
    textCursor().insertText(text);
}

int cText::FindOrReplace(int options)
{
  if (!(options & soRepeat)) {
    findDialog->SetMode(options & soReplace);
    if (findDialog->exec() != QDialog::Accepted)
      return 0;
  } else {
    options |= soFromCursor;
  }
  options |= findDialog->GetOptions();
  ReportCursor(false);
  setUpdatesEnabled(false);
  const int result = Search(options);
  setUpdatesEnabled(true);
  ReportCursor(true);
  ShowCursorPosition();
  return result;
}

int cText::Search(int options)
{
  const QString needle = findDialog->GetFindText();
  const QString replacement = findDialog->GetReplaceText();
  const QRegularExpression expression(needle);
  const QTextDocument::FindFlags flags =
    (options & soCaseSensitive) ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
  int position = (options & soFromCursor) ? textCursor().position() : 0;
  int replaced = 0;
  for (;;) {
    // Qt would fold the case of the expression without the flag.
    const QTextCursor match = (options & soRegExp)
                                ? document()->find(expression, position, QTextDocument::FindCaseSensitively)
                                : document()->find(needle, position, flags);
    if (match.isNull())
      break;
    setTextCursor(match);
    if (!(options & soReplace))
      return 1;
    const bool empty = !match.hasSelection();
    QTextCursor cursor = match;
    bool replace = true;
    if (options & soPrompt) {
      setUpdatesEnabled(true);
      const int answer = ShowMessage(mkInfo | mbYes | mbNo | mbCancel, TR("Replace?"));
      setUpdatesEnabled(false);
      if (answer == mbCancel)
        break;
      replace = answer == mbYes;
    }
    if (replace) {
      cursor.insertText(replacement);
      setTextCursor(cursor);
      ++replaced;
    }
    if (!(options & soAllOccurrences))
      break;
    // A match of no text would be found at the same place for ever: the next search
    // starts one character further.
    position = cursor.position() + (empty ? 1 : 0);
    if (position >= document()->characterCount())
      break;
  }
  return (options & soReplace) ? replaced : 0;
}
