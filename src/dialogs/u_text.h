// The program's plain-text editor: the editing widget with its find-and-replace
// engine, and the window that edits one file (scripts, user programs, other texts).
#pragma once

#include "dialogs/u_dialog.h"

#include <QString>
#include <QTextEdit>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;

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
