/*
 * Implements the text editor window with its find and replace dialog and the routines that keep a
 * file's line ends intact. Bytes read by Load are decoded and put into the editor by SetText,
 * which remembers the break before each block; FileText puts the same breaks and byte order mark
 * back when SaveFile writes. The window's state is the file name, the untitled flag, the
 * modification time last seen and the file lock, and SetFileName drops the last two when the
 * window moves to another file. Caret moves travel from cText through the EditInfo signal to the
 * status bar, where they also clear the message, so messages are shown after the calls that report
 * a position.
 */
#include "dialogs/u_text.h"

#include "dialogs/filelockbox.h"

#include "UI/textwindow.h"
#include "controls/iconset.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "print/print.h"
#include "texttools.h"
#include "u_ctrl/bannernotification.h"
#include "UI/ControlPanel/u_panel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBlockFormat>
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

// One dialog serves both searches. The mode is remembered because GetOptions later turns it into
// soReplace, also for a repeat that doesn't open the dialog again.
void cFindDialog::SetMode(bool replace)
{
  replaceMode = replace;
  setWindowTitle(replace ? TR("Find & Replace") : TR("Find"));
  // Hiding a box doesn't uncheck it: GetOptions still reports allOccurrences and prompt in find
  // mode. Search returns at the first match without soReplace, before it looks at either of them.
  for (QWidget* widget : std::initializer_list<QWidget*>{replaceLabel, replaceEdit, allOccurrences, prompt})
    widget->setVisible(replace);
  findEdit->setFocus();
  findEdit->selectAll();
}

// Combines the mode and the check boxes into the bit set that Search works on. soRepeat is not
// among them; it comes from the caller of FindOrReplace.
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
  // A font chosen earlier through SelectFont replaces the default; fromString reads what toString
  // stored there.
  if (!stored.isEmpty())
    pitch.fromString(stored);
  setFont(pitch);
  setLineWrapMode(QTextEdit::NoWrap);
  setAcceptDrops(true);
  ReportCursor(true);
}

// Switches the automatic position reports off around bulk changes and on again afterwards. The
// unique connection keeps a second call with true from reporting each move twice. Calls are not
// counted, so one call with true ends the quiet phase whatever the number of calls with false.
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

// Emits EditInfo when the caret is at another place than last reported. Force emits it at an
// unchanged place too, which SetReadOnly needs to get the mode label redrawn.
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

// Line and column count from 0, and a line is a text block. The number of lines is delivered only
// if a pointer for it is given.
void cText::GetCursorPosition(int& line, int& column, int* lines) const
{
  const QTextCursor cursor = textCursor();
  line = cursor.blockNumber();
  column = cursor.positionInBlock();
  if (lines)
    *lines = document()->blockCount();
}

// Takes a line and column counted from 0 and brings both into range: a line past the end ends at
// the last block, a negative one at the first.
void cText::GotoPosition(int line, int column)
{
  QTextBlock block = document()->firstBlock();
  for (int i = 0; i < line && block.next().isValid(); ++i)
    block = block.next();
  QTextCursor cursor(block);
  // The length of a block includes its separator, hence the 1 taken off: 'abc' has length 4, so
  // column 10 becomes 3, the place behind the 'c'. Without the bound the caret could land in the
  // next line.
  cursor.setPosition(block.position() + qBound(0, column, block.length() - 1));
  setTextCursor(cursor);
  ensureCursorVisible();
  ShowCursorPosition(true);
}

// Replacing the text moves the caret, and each reported move would clear the message in the status
// bar. The reports are therefore off while the text is set.
void cText::SetTextQuietly(const QString& text)
{
  ReportCursor(false);
  TextWindowFiles::SetText(*this, text, TextWindowFiles::LineEndOf(text));
  ReportCursor(true);
}

void cText::keyPressEvent(QKeyEvent* event)
{
  // Insert alone toggles the mode; with Shift, Ctrl or Alt it goes on to QTextEdit, which has its
  // own use for such keys. The keypad modifier is not in the mask, so Insert on the keypad toggles
  // as well.
  if (event->key() == Qt::Key_Insert &&
      !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
    setOverwriteMode(!overwriteMode());
    // Bit 0 of the flags stands for overwriting, which ShowPosition shows as 'Ovr'. The caret has
    // not moved, so no cursor signal would carry the change, and EditInfo is emitted here with the
    // last reported position.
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

// Inserts the contents of a dropped or pasted local file, or else the plain text. When the data
// has URLs its text part is not used, so a list of remote addresses inserts nothing.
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
      // Ends the loop at the first local file, whether it could be opened or not; further files in
      // the list are not read.
      break;
    }
  } else {
    text = source->text();
  }
  if (!text.isEmpty())
    textCursor().insertText(text);
}

// Runs the dialog, unless soRepeat asks for the last search again, and then Search. The result is
// 1 or 0 for a find and the number of replacements for a replace; a cancelled dialog gives 0 too,
// so callers look at the dialog's result to tell the cases apart.
int cText::FindOrReplace(int options)
{
  if (!(options & soRepeat)) {
    findDialog->SetMode(options & soReplace);
    if (findDialog->exec() != QDialog::Accepted)
      return 0;
  } else {
    // After a hit the caret stands behind the selected match: with one from 5 to 8 the next search
    // starts at 8. Starting at the top would find the first match again each time.
    options |= soFromCursor;
  }
  options |= findDialog->GetOptions();
  // Search moves the caret from match to match. With reports and painting off, the user sees only
  // the end, and the call of ShowCursorPosition below reports that once if it differs from the
  // last reported place.
  ReportCursor(false);
  setUpdatesEnabled(false);
  const int result = Search(options);
  setUpdatesEnabled(true);
  ReportCursor(true);
  ShowCursorPosition();
  return result;
}

// Looks for the text in the dialog from the caret or the start of the document and selects the
// match; with soReplace it goes on to replace one or all. The search doesn't wrap around at the
// end. The case option counts for plain text only, and the replacement is inserted literally, also
// for a regular expression.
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
    // An expression such as '^' can match without covering any text. This has to be noted before
    // the insertion, as the cursor has no selection afterwards in either case.
    const bool empty = !match.hasSelection();
    QTextCursor cursor = match;
    bool replace = true;
    if (options & soPrompt) {
      // Painting is switched on while the question is open, so that the user can see the selected
      // match it is about.
      setUpdatesEnabled(true);
      const int answer = ShowMessage(mkInfo | mbYes | mbNo | mbCancel, TR("Replace?"));
      setUpdatesEnabled(false);
      // Cancel ends the run but keeps the replacements made so far, and these are counted in the
      // result.
      if (answer == mbCancel)
        break;
      replace = answer == mbYes;
    }
    if (replace) {
      // Inserting over the selection replaces it and leaves the cursor behind the new text, where
      // the next search starts. Replacing 'a' by 'aa' in 'ab' therefore goes on at 2, before the
      // 'b', and doesn't find its own output again.
      cursor.insertText(replacement);
      setTextCursor(cursor);
      ++replaced;
    }
    if (!(options & soAllOccurrences))
      break;
    // A match of no text would be found at the same place for ever: the next search
    // starts one character further.
    position = cursor.position() + (empty ? 1 : 0);
    // The character count includes the separator at the end of the last block. In 'ab' it is 3: an
    // empty match at 2 makes the next start 3, and the loop ends.
    if (position >= document()->characterCount())
      break;
  }
  // In find mode this line is reached only without a match, as a hit has returned 1 above.
  return (options & soReplace) ? replaced : 0;
}

// ---------------------------------------------------------------------------
// cTextWindow

cTextWindow::cTextWindow(const QString& fileName, bool untitled, const QString& text)
    : cBaseWindow(wkText, QIcon(), 28), fileName(fileName), untitled(untitled), editor(new cText),
      positionLabel(new QLabel), modeLabel(new QLabel), messageLabel(new QLabel)
{
  setProperty("kelvoTextWindow", true);
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  banner = new cBannerNotification;
  layout->addWidget(banner);
  layout->addWidget(editor);
  setCentralWidget(central);
  // Has to come before SetFileKind and SetReadOnly: the one passes the extension to the recent
  // files menu, the other uses the actions created here.
  BuildMenus();
  SetFileKind(fileName);
  statusBar()->addWidget(positionLabel);
  statusBar()->addWidget(modeLabel);
  statusBar()->addWidget(messageLabel, 1);
  // Connected before the call of SetReadOnly below, whose forced report fills the position and
  // mode labels for the first time.
  connect(editor, &cText::EditInfo, this, &cTextWindow::ShowEditInfo);
  resize(500, 500);
  SetReadOnly(false);
  setWindowFilePath(fileName);
  setWindowTitle(GetDocumentTitle(true));
  setWindowIconText(GetDocumentTitle(false));
  UpdateReadOnlyBanner();
  RestoreLayout();
  // A null string means that the text is to come from the file; an empty string that is not null
  // is taken as the text itself. The lock dialog is not run from the constructor.
  if (!text.isNull()) {
    editor->SetTextQuietly(text);
    editor->document()->setModified(false);
    ShowEditInfo(0, 0, editor->GetModeFlags());
  } else {
    Load(false);
  }
  editor->setFocus();
}

cTextWindow::~cTextWindow()
{
  SaveLayout();
}

// Keeps the save, replace, cut and paste actions in members, because SetReadOnly disables them
// together with editing. The other actions stay usable in a read-only window.
void cTextWindow::BuildMenus()
{
  QMenu* file = InsertMenu(TR("&File"));
  file->addAction(TR("&New"), this, &cTextWindow::New, QKeySequence::New);
  file->addAction(GetSvgIcon(QStringLiteral("FileOpen")), TR("&Open..."), this, &cTextWindow::Open, QKeySequence::Open);
  recentMenu = new cFileOpenRecentMenu(TR("Open &recent"), this, extension, this);
  file->addMenu(recentMenu);
  file->addSeparator();
  saveAction =
    file->addAction(GetSvgIcon(QStringLiteral("FileSave")), TR("&Save"), this, &cTextWindow::Save, QKeySequence::Save);
  file->addAction(TR("Save &as..."), this, &cTextWindow::SaveAs);
  file->addSeparator();
  file->addAction(TR("&Font..."), editor, &cText::SelectFont);
  file->addAction(TR("Pr&int setup..."), this, &cTextWindow::PrintSetup);
  file->addAction(GetSvgIcon(QStringLiteral("Print")), TR("&Print..."), this, &cTextWindow::Print,
                  QKeySequence::Print);
  file->addSeparator();
  file->addAction(TR("&Close"), this, &QWidget::close, QKeySequence::Close);
  file->addAction(TR("E&xit"), this, &cBaseWindow::LeaveProgram, QKeySequence(Qt::ALT + Qt::Key_X));

  QMenu* edit = InsertMenu(TR("&Edit"));
  edit->addAction(GetSvgIcon(QStringLiteral("Undo")), TR("&Undo"), editor, &QTextEdit::undo, QKeySequence::Undo);
  edit->addAction(GetSvgIcon(QStringLiteral("Redo")), TR("Re&do"), editor, &QTextEdit::redo, QKeySequence::Redo);
  edit->addSeparator();
  edit->addAction(TR("&Find..."), this, &cTextWindow::Find, QKeySequence::Find);
  replaceAction = edit->addAction(TR("&Replace..."), this, &cTextWindow::Replace, QKeySequence::Replace);
  edit->addAction(TR("&Again"), this, &cTextWindow::Again, QKeySequence::FindNext);
  edit->addSeparator();
  edit->addAction(TR("&Copy"), editor, &QTextEdit::copy, QKeySequence::Copy);
  cutAction = edit->addAction(TR("Cu&t"), editor, &QTextEdit::cut, QKeySequence::Cut);
  pasteAction = edit->addAction(TR("&Paste"), editor, &QTextEdit::paste, QKeySequence::Paste);
  edit->addSeparator();
  edit->addAction(TR("Goto &Line"), this, &cTextWindow::Goto, QKeySequence(Qt::CTRL + Qt::Key_L));

  AddHelpEntry(TR("&Text Editor"), 28);
  AddHelpEntry(QStringLiteral("&User Language"), 194);
}

QString cTextWindow::GetDocumentTitle(bool full) const
{
  return QStringLiteral("Text Editor - %1").arg(full ? QDir::toNativeSeparators(fileName) : GetFileNamePart(fileName));
}

// Tells whether the window stands for the given file. An empty name belongs to no window, even if
// this one has no name yet.
bool cTextWindow::ShowsFile(const QString& name) const
{
  return !name.isEmpty() && (ComparePaths(name, fileName) == 0 || cBaseWindow::ShowsFile(name));
}

bool cTextWindow::IsReadOnlyResource() const
{
  return cControlPanel::IsInProgramDirectories(fileName);
}

QString cTextWindow::FolderOfFile() const
{
  return GetDirectoryPart(fileName);
}

// Derives the window kind and icon from the name, ignoring case, so 'A.SCR' is a script. Only
// '.scr' and '.ulp' change the extension; with any other name the window keeps the one it had for
// file dialogs, new names and the recent files menu.
void cTextWindow::SetFileKind(const QString& name)
{
  const QString type = GetFileExtension(name).toLower();
  if (type == QLatin1String(".scr")) {
    SetKind(wkScript);
    setWindowIcon(GetSvgIcon(QStringLiteral("Script")));
    extension = type;
  } else if (type == QLatin1String(".ulp")) {
    SetKind(wkUlp);
    setWindowIcon(GetSvgIcon(QStringLiteral("Ulp")));
    extension = type;
  } else {
    SetKind(wkText);
    setWindowIcon(GetSvgIcon(QStringLiteral("Text")));
  }
  if (recentMenu)
    recentMenu->SetExtension(extension);
}

// Gives the window a new name and makes it a titled one; New sets the untitled flag again
// afterwards.
void cTextWindow::SetFileName(const QString& name)
{
  // Must be asked while fileName still holds the old name. The time and the lock belong to that
  // file: a kept time would make SaveFile compare two different files, and a kept lock would still
  // be for the old name.
  if (!ShowsFile(name)) {
    modificationTime = QDateTime();
    lock.reset();
  }
  fileName = name;
  setWindowFilePath(name);
  setWindowTitle(GetDocumentTitle(true));
  setWindowIconText(GetDocumentTitle(false));
  UpdateReadOnlyBanner();
  untitled = false;
}

void cTextWindow::SetReadOnly(bool on)
{
  readOnly = on;
  editor->setReadOnly(on);
  for (QAction* action : {saveAction, replaceAction, cutAction, pasteAction})
    action->setEnabled(!on);
  // The mode label depends on readOnly, which is set by now, but the caret has not moved, so the
  // report is forced. It also clears the message: callers show theirs after this call.
  editor->ShowCursorPosition(true);
}

namespace TextWindowFiles {
// The break that stood before a block in the text. A block split off another or put
// back by an undo has none: the toolkit gives its data to no other block.
class cBreak : public QTextBlockUserData {
public:
  explicit cBreak(const QString& text) : text(text) {}
  const QString text;
};

// A break that is not the text's usual line end is also kept in the block's format. A
// block split off another gets a copy of its format, and an undo puts the format back:
// such a block ends the line before it with that line end, and with the usual one
// otherwise.
constexpr int BreakProperty = QTextFormat::UserProperty + 1;

// The length of the break at the position: a carriage return and line feed, either of
// them alone, or a character at which the editor starts a new block although it is no
// line end (a paragraph separator, the two frame marks); 0 for any other character.
int BreakAt(const QString& text, int at)
{
  const QChar c = text.at(at);
  // A pair counts as one break of length 2: in 'a\r\nb' the answer at 1 is 2. A carriage return as
  // the last character is a break of its own.
  if (c == QLatin1Char('\r'))
    return at + 1 < text.size() && text.at(at + 1) == QLatin1Char('\n') ? 2 : 1;
  // The comparison converts to the length 1 or 0.
  return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

// Rejects the other characters that start a block, and the empty string that a format without the
// property gives. A line split off behind a paragraph separator thus gets the usual line end and
// not a second separator.
bool IsLineEnd(const QString& text)
{
  return text == QLatin1String("\n") || text == QLatin1String("\r\n") || text == QLatin1String("\r");
}
}  // namespace TextWindowFiles

void TextWindowFiles::SetText(QTextEdit& editor, const QString& text, const QString& lineEnd)
{
  // The toolkit starts a block at the same characters as BreakAt.
  editor.setPlainText(text);
  QTextDocument* document = editor.document();
  // The marks set below are no edits of the user: an undo must not take them away. Switching undo
  // on again afterwards starts with an empty history.
  document->setUndoRedoEnabled(false);
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  QTextBlock block = document->begin();
  // Walks through the text and the blocks side by side, so that the n-th break meets the n-th
  // block after the first. With 'a\r\nb\nc' and the usual end '\r\n', the block 'b' gets '\r\n' as
  // data only, and 'c' gets '\n' as data and in its format.
  for (int at = 0; at < text.size() && block.isValid(); ++at) {
    const int length = BreakAt(text, at);
    if (length == 0)
      continue;
    block = block.next();
    if (!block.isValid())
      break;
    const QString kept = text.mid(at, length);
    block.setUserData(new cBreak(kept));
    if (kept != lineEnd) {
      QTextBlockFormat format;
      format.setProperty(BreakProperty, kept);
      cursor.setPosition(block.position());
      cursor.mergeBlockFormat(format);
    }
    // Steps over the second character of a pair, which would otherwise count as another break and
    // shift all later ones by a block.
    at += length - 1;
  }
  cursor.endEditBlock();
  document->setUndoRedoEnabled(true);
  editor.moveCursor(QTextCursor::Start);
}

// The reverse of SetText. The first block has no break before it; for each other one the break
// kept as data comes first, then a line end in the format, then the usual one. In the example in
// SetText, a block without data that has a copy of the format of 'c' gets '\n', one with that of
// 'b' gets '\r\n'.
QString TextWindowFiles::TextOf(const QTextDocument& document, const QString& lineEnd)
{
  QString text;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin()) {
      if (const auto* kept = dynamic_cast<const cBreak*>(block.userData())) {
        text += kept->text;
      } else {
        const QString formatted = block.blockFormat().stringProperty(BreakProperty);
        text += IsLineEnd(formatted) ? formatted : lineEnd;
      }
    }
    text += block.text();
  }
  return text;
}

// The first carriage return or line feed decides for the whole text: 'a\r\nb\nc' gives '\r\n',
// 'a\rb\n' gives '\r'. A text of one line gives '\n'.
QString TextWindowFiles::LineEndOf(const QString& text)
{
  const int at = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
  if (at < 0 || text.at(at) == QLatin1Char('\n'))
    return QStringLiteral("\n");
  return at + 1 < text.size() && text.at(at + 1) == QLatin1Char('\n') ? QStringLiteral("\r\n")
                                                                    : QStringLiteral("\r");
}

// Fills the editor from fileName and resets what belongs to the file: time, write permission, byte
// order mark and usual line end. An empty name leaves the editor as it is. With lockCheck the user
// is then asked what to do if the lock can't be had.
void cTextWindow::Load(bool lockCheck)
{
  if (!fileName.isEmpty()) {
    // An untitled name is only a proposal, which has no place among the recent files.
    if (!untitled)
      AddRecentFile(extension, fileName);
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
      const QFileInfo info(fileName);
      modificationTime = info.lastModified();
      SetReadOnly(!info.isWritable());
      // Every byte: a NUL would end a text made from the array as a C string, and the
      // next save would cut the file there.
      QByteArray bytes = file.readAll();
      // The mark and the line ends are the file's, not the editor's: kept aside, they are
      // written back as they came, so that an edit of one line changes one line.
      byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
      // The mark is cut off before decoding, or it would become part of the text and be written
      // twice by FileText.
      if (byteOrderMark)
        bytes.remove(0, 3);
      const QString text = DecodeMixedUtf8(QString::fromLatin1(bytes.constData(), bytes.size()), true);
      lineEnd = TextWindowFiles::LineEndOf(text);
      editor->SetTextQuietly(text);
      PerformShowActivity(TR("Loaded '%1'").arg(fileName));
    } else {
      // A file that doesn't exist begins as an empty text with line feeds and without a mark.
      lineEnd = QStringLiteral("\n");
      byteOrderMark = false;
      editor->SetTextQuietly(QString());
      // A file that is there but cannot be read must not be replaced unasked by an
      // empty text.
      if (QFileInfo::exists(fileName))
        SetReadOnly(true);
    }
    // Back to line 1, column 1; the message stays.
    ShowPosition(0, 0, editor->GetModeFlags());
    // CanClose and Reload go by this flag. It is cleared after the text has been set, so that only
    // later edits count as changes.
    editor->document()->setModified(false);
  }
  if (lockCheck)
    CheckFileLock(false);
}

// Tries to get the lock for the file and, as long as that fails, lets the user choose what to do.
// The lock object is created once and used again for each attempt until SetFileName drops it.
void cTextWindow::CheckFileLock(bool force)
{
  Q_UNUSED(force);
  if (fileName.isEmpty())
    return;
  for (;;) {
    if (!lock)
      lock = std::make_unique<cLockFile>(fileName);
    int status = 0;
    QString message;
    if (lock->Lock(status, message))
      return;
    const int answer = RunFileLockBox(
      this,
      message + QLatin1Char('\n') +
        TR("Please select one of the options below. With 'Ignore' or cancelling the dialog you can "
           "continue editing the file and save it later under a different name."),
      status == 1);
    if (answer == flaSaveAs) {
      SaveFile(tsSaveAs);
      return;
    }
    // The window goes on without the lock. SaveFile tries to get it again, so a save under the
    // same name still depends on it.
    if (answer == flaIgnore)
      return;
    if (answer == flaDeleteLock) {
      QString error;
      if (!lock->BreakLock(error))
        ShowError(error);
      // Tries again even if breaking the lock failed; the box then comes up once more with the
      // current state.
      continue;
    }
    if (answer == flaRetry)
      continue;
    ShowError(QStringLiteral("Unexpected dialog return."));
    return;
  }
}

// Writes the text and returns true only if it is on disk. tsSaveAs asks for a name, tsSave does so
// for an untitled text or a file in the program directories, and tsSilent writes to the present
// name. On false the document stays marked as modified, which keeps CanClose from losing it.
bool cTextWindow::SaveFile(int mode)
{
  const bool programFile = IsReadOnlyResource();
  if (mode == tsSaveAs || (mode == tsSave && (untitled || programFile))) {
    const QString folder = programFile ? ExpandPathVariables(GetDefaultFolderForFile(fileName)) : FolderOfFile();
    QString chosen;
    if (!AskFileName(chosen, TR("Save as"), QString(), folder, GetFileNamePart(fileName), extension,
                     afShowDialog | afSave | afNoFolderMemory | afAskOverwrite))
      return false;
    // If the window's own file is chosen, neither the search for other windows nor SetFileName is
    // needed. The lock and the known time stay, so the check for a change on disk below still
    // applies.
    if (!ShowsFile(chosen)) {
      if (FindWindowForFile(chosen, true)) {
        ShowError(TR("You are already editing the file '%1' in another window.\n\nPlease close that window or "
                     "choose another name.")
                    .arg(QDir::toNativeSeparators(chosen)));
        return false;
      }
      AddRecentFile(GetFileExtension(chosen), chosen);
      SetFileName(chosen);
      SetFileKind(chosen);
    }
    // SetFileName has not run if the proposed name was accepted, so the flag is cleared here as
    // well.
    untitled = false;
  }
  if (!lock)
    lock = std::make_unique<cLockFile>(fileName);
  int status = 0;
  QString lockMessage;
  if (!lock->Lock(status, lockMessage)) {
    // OK leads to a save under another name through a nested call, which does all the work
    // including the messages. If that fails or is cancelled, this save has failed too.
    if (ShowMessage(mkWarning | mbOk | mbCancel, lockMessage) == mbOk && SaveFile(tsSaveAs))
      return true;
    PerformShowActivity(TR("Could not write '%1'").arg(fileName));
    return false;
  }
  const QFileInfo info(fileName);
  // No time is known after a change to another file, and then no question is asked here; the file
  // dialog was called with afAskOverwrite for that case.
  if (modificationTime.isValid() && info.exists() && info.lastModified() != modificationTime &&
      ShowMessage(mkWarning | mbYes | mbNo,
                  TR("'%1' has been changed in the meantime!\n\nOverwrite?").arg(QDir::toNativeSeparators(fileName))) !=
        mbYes)
    return false;
  cFile file(fileName, "wtS");
  const bool written = file.stream && file.WriteText(FileText());
  // Close stands first in the condition, so the file is closed after a failed write too. Its own
  // failure counts as a failed save.
  if (file.Close() != 0 || !written) {
    PerformShowActivity(TR("Could not write '%1'").arg(fileName));
    return false;
  }
  // Takes over the time of the write just made, or the next save and Reload would see it as a
  // change from outside.
  modificationTime = QFileInfo(fileName).lastModified();
  editor->document()->setModified(false);
  SetReadOnly(false);
  PerformShowActivity(TR("Saved '%1'").arg(fileName));
  NotifyFileChanged(fileName);
  return true;
}

QString cTextWindow::FileText() const
{
  const QString text = TextWindowFiles::TextOf(*editor->document(), lineEnd);
  return byteOrderMark ? ByteOrderMark + text : text;
}

// Returns true if the text may be given up: it is unchanged, was saved, or the user declined to
// save it. Cancel and a failed save return false, and callers then leave the window as it is.
bool cTextWindow::CanClose(int reason, bool ask)
{
  Q_UNUSED(reason);
  if (!editor->document()->isModified())
    return true;
  // An untitled text has only a proposed name, which another file may have: saved
  // without asking it would replace that file unseen.
  if (!ask)
    return SaveFile(untitled ? tsSave : tsSilent);
  const int answer = ShowMessage(mkWarning | mbYes | mbNo | mbCancel,
                                 TR("'%1' not saved!\n\nSave?").arg(QDir::toNativeSeparators(fileName)));
  if (answer == mbNo)
    return true;
  if (answer == mbYes)
    return SaveFile(tsSave);
  return false;
}

// With changes the user decides: after No they are replaced by the file's contents, after Yes they
// are saved first. Without changes the file is read again only if its time differs from the one
// last seen.
void cTextWindow::Reload()
{
  if (editor->document()->isModified()) {
    if (CanClose(0, true))
      Load(false);
  } else if (!untitled && modificationTime.isValid() && QFileInfo(fileName).lastModified() != modificationTime) {
    Load(false);
  }
}

void cTextWindow::New()
{
  if (!CanClose(0, true))
    return;
  SetReadOnly(false);
  // Proposes a name in the folder of the present file, 'untitled.scr' if the extension is '.scr'.
  // SetFileName clears the untitled flag, so it has to be set after this call.
  SetFileName(MakeAbsolutePath(QStringLiteral("untitled") + extension, FolderOfFile()));
  untitled = true;
  lineEnd = QStringLiteral("\n");
  byteOrderMark = false;
  editor->SetTextQuietly(QString());
  editor->document()->setModified(false);
}

void cTextWindow::Open()
{
  if (!CanClose(0, true))
    return;
  QString chosen;
  if (!AskFileName(chosen, TR("Open"), QString(), FolderOfFile(), QString(), extension,
                   afShowDialog | afNoFolderMemory))
    return;
  // A file already open elsewhere is not loaded a second time; its window comes to the front.
  // Choosing this window's own file goes on and loads it again.
  if (QWidget* other = FindWindowForFile(chosen, true); other && other != this) {
    ActivateWindow(other, false);
    return;
  }
  SetFileName(chosen);
  SetFileKind(chosen);
  Load(true);
}

void cTextWindow::Save()
{
  SaveFile(tsSave);
}

void cTextWindow::SaveAs()
{
  SaveFile(tsSaveAs);
}

void cTextWindow::PrintSetup()
{
  PrintTextWithDialog(this, fileName, false);
}

void cTextWindow::Print()
{
  const QString text = editor->toPlainText();
  if (text.isEmpty()) {
    ShowError(TR("Nothing to print!"));
    return;
  }
  if (!PrintTextWithDialog(this, fileName, true))
    return;
  PerformShowActivity(TR("Printing..."));
  const bool printed = PrintText(fileName, text, editor->font());
  PerformShowActivity(printed ? TR("Printing...done.") : TR("Printing...canceled."));
}

// FindOrReplace returns 0 for a cancelled dialog as well, which needs no message. The dialog's
// result tells the two apart; a repeated search sees the result of the last time it was open.
void cTextWindow::ReportNotFound(int found)
{
  if (!found && editor->GetFindDialog()->result() == QDialog::Accepted)
    PerformShowActivity(TR("'%1' not found").arg(editor->GetFindDialog()->GetFindText()));
}

void cTextWindow::Find()
{
  ReportNotFound(editor->FindOrReplace(0));
}

void cTextWindow::Replace()
{
  const int replaced = editor->FindOrReplace(soReplace);
  if (editor->GetFindDialog()->result() == QDialog::Accepted)
    PerformShowActivity(TR("%1 replaces made").arg(replaced));
}

// Repeats whatever the dialog was last used for: after a replace its mode is still set, and the
// next match from the caret on is replaced too.
void cTextWindow::Again()
{
  ReportNotFound(editor->FindOrReplace(soRepeat));
}

void cTextWindow::Goto()
{
  int line = 0;
  int column = 0;
  int lines = 0;
  editor->GetCursorPosition(line, column, &lines);
  // The user counts lines from 1, the editor from 0; the dialog limits the input to the lines
  // there are.
  cIntDialog prompt(this, TR("Goto"), TR("&Line"), line + 1, 1, lines);
  if (prompt.Execute())
    GotoLine(prompt.GetValue());
}

void cTextWindow::GotoLine(int Line)
{
  // Two lines above the target stay visible.
  editor->GotoPosition(editor->document()->blockCount() - 1, 0);
  if (Line > 2)
    editor->GotoPosition(Line - 3, 0);
  editor->GotoPosition(Line - 1, 0);
}

// Opens the file in the window that already shows it, or else in this one. That window is the one
// asked about unsaved changes.
void cTextWindow::OpenRecentFile(const QString& Name)
{
  cTextWindow* window = qobject_cast<cTextWindow*>(FindWindowForFile(Name, true));
  if (window && window != this)
    ActivateWindow(window, false);
  else
    window = this;
  if (!window->CanClose(0, true))
    return;
  // Has to be found out before SetFileName, after which the answer would be yes for any file. When
  // the same file is loaded again the caret returns to its line, while another file starts at the
  // top.
  const bool sameFile = window->ShowsFile(Name);
  int line = 0;
  int column = 0;
  window->editor->GetCursorPosition(line, column);
  window->SetFileName(Name);
  window->SetFileKind(Name);
  window->Load(true);
  if (sameFile)
    window->GotoLine(line + 1);
}

// Turns positions counted from 0 into the numbers shown, so 0 and 0 appear as 1 : 1. A read-only
// window says so whatever the insert mode is.
void cTextWindow::ShowPosition(int l, int c, int Flags)
{
  positionLabel->setText(QString::asprintf("%5d : %-3d", l + 1, c + 1));
  modeLabel->setText(readOnly ? TR("Readonly") : (Flags & 1) ? TR("Ovr") : TR("Ins"));
}

// Receives the editor's reports. A message stays in the status bar until the next one arrives;
// Load calls ShowPosition directly to keep its own.
void cTextWindow::ShowEditInfo(int l, int c, int Flags)
{
  ShowPosition(l, c, Flags);
  messageLabel->clear();
}

bool cTextWindow::PerformShowActivity(const QString& Message)
{
  messageLabel->setText(Message);
  return cBaseWindow::PerformShowActivity(Message);
}

// Writes what ParseParameter reads back. An untitled text has no file to return to, so it writes
// nothing and returns false.
bool cTextWindow::WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type)
{
  Q_UNUSED(type);
  if (untitled)
    return false;
  cBaseWindow::WriteSectionHeader(stream, label, QStringLiteral("Text Editor"));
  // Inside a project the path is stored relative to the project directory; ParseParameter makes it
  // absolute again with the directory valid then.
  const QString project = GetProjectDirectory();
  const QString relative = project.isEmpty() ? fileName : MakeRelativePath(ExpandPathVariables(project), fileName);
  WriteLine(QStringLiteral("File=\"%1\"").arg(relative));
  int line = 0;
  int column = 0;
  editor->GetCursorPosition(line, column);
  WriteLine(QStringLiteral("CursorPos=\"%1 %2\"").arg(line).arg(column));
  WriteLine(QStringLiteral("Font=\"%1\"").arg(editor->font().toString()));
  return true;
}

// Restores the window from its stored parameters. The file has to come before the caret position,
// as loading puts the caret back to the start; WriteSectionHeader writes them in that order.
bool cTextWindow::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  if (name == QLatin1String("FILE")) {
    const QString path = MakeAbsolutePath(value, GetProjectDirectory());
    SetFileName(path);
    SetFileKind(path);
    if (!QFileInfo::exists(path)) {
      // Marks the section as failed without a message of its own.
      ReportError(QString());
      return false;
    }
    Load(false);
    return true;
  }
  if (name == QLatin1String("CURSORPOS")) {
    const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Both numbers count from 0, as they were written. A missing or unreadable one becomes 0, and
    // GotoPosition limits the others to the present text, which may have become shorter.
    editor->GotoPosition(parts.value(0).toInt(), parts.value(1).toInt());
    return true;
  }
  if (name == QLatin1String("FONT")) {
    QFont font = editor->font();
    // A description that can't be read leaves the editor's font as it is, and the parameter still
    // counts as handled.
    if (font.fromString(value))
      editor->setFont(font);
    return true;
  }
  return cBaseWindow::ParseParameter(name, value, index);
}
