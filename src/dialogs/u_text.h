// The program's plain-text editor: the editing widget with its find-and-replace
// engine, and the window that edits one file (scripts, user programs, other texts).
#pragma once

#include "dialogs/u_dialog.h"
#include "editor/basewindow.h"

#include <QDateTime>
#include <QString>
#include <QTextEdit>
#include <memory>

class cFileOpenRecentMenu;
class cLockFile;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QTextDocument;

// Search option bits.
enum : int {
  soReplace = 0x1,
  soRepeat = 0x2,  // no dialog: the last mode, texts and options, from the cursor
  soCaseSensitive = 0x10,
  soRegExp = 0x20,  // always case-sensitive; the replacement stays literal
  soFromCursor = 0x40,
  soAllOccurrences = 0x80,
  soPrompt = 0x800,
};

// The find and replace dialog of one editor; its texts and options stay from one
// search to the next.
class cFindDialog : public cDialog {
  Q_OBJECT
public:
  explicit cFindDialog(QWidget* parent);

  // "Find" or "Find & Replace"; the replace controls show only for replacing.
  void SetMode(bool replace);
  int GetOptions() const;
  QString GetFindText() const;
  QString GetReplaceText() const;

  QLineEdit* GetFindEdit() const { return findEdit; }
  QLineEdit* GetReplaceEdit() const { return replaceEdit; }
  QCheckBox* GetCaseSensitive() const { return caseSensitive; }
  QCheckBox* GetRegExp() const { return regExp; }
  QCheckBox* GetFromCursor() const { return fromCursor; }
  QCheckBox* GetAllOccurrences() const { return allOccurrences; }
  QCheckBox* GetPrompt() const { return prompt; }

private:
  QLineEdit* findEdit;
  QLabel* replaceLabel;
  QLineEdit* replaceEdit;
  QCheckBox* caseSensitive;
  QCheckBox* regExp;
  QCheckBox* fromCursor;
  QCheckBox* allOccurrences;
  QCheckBox* prompt;
  bool replaceMode = false;
};

// Plain text with a fixed-pitch font, cursor reports for the status bar, an overwrite
// mode, file drops and find and replace.
class cText : public QTextEdit {
  Q_OBJECT
public:
  explicit cText(QWidget* parent = nullptr);

  // Line and column from 0 (beyond the last line: the last line); forces a report.
  void GotoPosition(int line, int column);
  // Replaces the whole text without cursor reports.
  void SetTextQuietly(const QString& text);
  // Line and column of the cursor from 0, and the number of lines when asked.
  void GetCursorPosition(int& line, int& column, int* lines = nullptr) const;
  // Runs a search (soReplace for Replace, soRepeat for Again): the number of
  // replacements, or for a find 1 when found and 0 when not.
  int FindOrReplace(int options);
  cFindDialog* GetFindDialog() const { return findDialog; }
  int GetModeFlags() const { return modeFlags; }

signals:
  // Line and column from 0; bit 0 of the flags is the overwrite mode.
  void EditInfo(int l, int c, int Flags);

public slots:
  void SelectFont();
  void ShowCursorPosition(bool Force);
  void ShowCursorPosition();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

private:
  void ReportCursor(bool on);
  int Search(int options);

  int lastLine = -1;
  int lastColumn = 0;
  int modeFlags = 0;
  cFindDialog* findDialog;
};

// ---------------------------------------------------------------------------
// The text editor window: one file in ISO 8859-1 or UTF-8, saved as UTF-8, guarded by
// the program's lock files, watched for changes on disk.

// Modes of cTextWindow::SaveFile.
enum : int {
  tsSilent = 2,   // no name asked
  tsSave = 3,     // a name asked for an untitled text or a program file
  tsSaveAs = 4,   // a name asked always
};

namespace TextWindowFiles {
// The line end the text uses first: "\r\n", "\r" or, also for a text of one line,
// "\n".
QString LineEndOf(const QString& text);
// The editor starts a new block at every line end and at a few characters that are
// none (a paragraph separator, the frame marks U+FDD0 and U+FDD1), and knows nothing of
// what stood there. SetText fills the editor, undo empty, with each block remembering
// the break before it; TextOf gives the text back with every break that is still there
// as it was. A break typed since (a block split off another) ends the line before it as
// the line it was typed into began, when that was a line end other than lineEnd, else
// with lineEnd; an undo puts a line end back as it was. Every other character is the
// block's own, a line separator (U+2028) and a no-break space too.
void SetText(QTextEdit& editor, const QString& text, const QString& lineEnd);
QString TextOf(const QTextDocument& document, const QString& lineEnd);
}  // namespace TextWindowFiles

class cTextWindow : public cBaseWindow {
  Q_OBJECT
public:
  // Loads the file (without lock check) unless a text is given, which becomes the
  // unmodified content.
  cTextWindow(const QString& fileName, bool untitled, const QString& text = QString());
  ~cTextWindow() override;

  // "Text Editor - " and the path, or the file name part only.
  QString GetDocumentTitle(bool full) const override;
  // The title is the document's alone.
  void UpdateTitle() override
  {
    setWindowTitle(GetDocumentTitle(true));
    setWindowIconText(GetDocumentTitle(false));
  }
  bool ShowsFile(const QString& name) const override;
  // Without asking: saved silently.
  bool CanClose(int reason, bool ask) override;
  bool IsReadOnlyResource() const override;
  // Takes the lock of the file, or lets the user choose what to do about another's.
  void CheckFileLock(bool force) override;
  // The section "Text Editor": File, CursorPos, Font. An untitled window writes none.
  bool WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type = QString()) override;
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;

  void Load(bool lockCheck);
  bool SaveFile(int mode);
  // Loads the file again when it was changed here (and the user lets it go) or on disk.
  void Reload();
  void SetFileName(const QString& name);
  void SetReadOnly(bool on);
  // Kind, icon, extension and recent list from the file's extension.
  void SetFileKind(const QString& name);

  // What a save writes: the editor's text with the file's line ends and, when the file
  // had one, its byte-order mark.
  QString FileText() const;

  cText* GetEditor() const { return editor; }
  const QString& GetFileName() const { return fileName; }
  const QString& GetExtension() const { return extension; }
  bool IsUntitled() const { return untitled; }
  bool IsReadOnly() const { return readOnly; }
  QLabel* GetPositionLabel() const { return positionLabel; }
  QLabel* GetModeLabel() const { return modeLabel; }
  QLabel* GetMessageLabel() const { return messageLabel; }
  QAction* GetSaveAction() const { return saveAction; }
  QAction* GetReplaceAction() const { return replaceAction; }
  QAction* GetCutAction() const { return cutAction; }
  QAction* GetPasteAction() const { return pasteAction; }

public slots:
  void New();
  void Open();
  void Save();
  void SaveAs();
  void PrintSetup();
  void Print();
  void Find();
  void Replace();
  void Again();
  void Goto();
  void GotoLine(int Line);
  void OpenRecentFile(const QString& Name);
  void ShowEditInfo(int l, int c, int Flags);
  bool PerformShowActivity(const QString& Message) override;

private:
  void BuildMenus();
  QString FolderOfFile() const;
  void ShowPosition(int l, int c, int Flags);
  // Shows "'%1' not found" unless the find dialog was cancelled.
  void ReportNotFound(int found);

  QString fileName;
  QString extension;
  bool untitled;
  bool readOnly = false;
  QDateTime modificationTime;
  // The file's line end and whether it began with a byte-order mark, as it was loaded.
  QString lineEnd = QStringLiteral("\n");
  bool byteOrderMark = false;
  static constexpr QChar ByteOrderMark = QChar(0xFEFF);
  std::unique_ptr<cLockFile> lock;
  cText* editor;
  cFileOpenRecentMenu* recentMenu = nullptr;
  QAction* saveAction = nullptr;
  QAction* replaceAction = nullptr;
  QAction* cutAction = nullptr;
  QAction* pasteAction = nullptr;
  QLabel* positionLabel;
  QLabel* modeLabel;
  QLabel* messageLabel;
};
