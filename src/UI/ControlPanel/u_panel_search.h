// The search of the control panel's tree: the bar at the bottom of the window, the
// words typed into it as patterns, and the walk through the tree that reads folders and
// libraries on the way.
#pragma once

#include <QList>
#include <QMetaType>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QToolBar>

class QPushButton;
class cPanelTreeBase;
class cPatternComboBox;

class cSearchBar : public QToolBar {
  Q_OBJECT
public:
  cSearchBar();

  QString SearchText() const;
  const QString& GetFolder() const { return folder; }
  void SetFolder(const QString& text) { folder = text; }
  bool IsForward() const { return forward; }
  cPatternComboBox* GetPatternBox() const { return patternBox; }
  QPushButton* GetCancelButton() const { return cancelButton; }
  // The window tells its bar when it goes: a search still running must not touch it.
  void SetWindowGone() { windowGone = true; }

signals:
  void Search(cSearchBar* SearchBar);

private slots:
  void slotCancel();
  void slotClearSearch();
  void slotFindNext();
  void slotFindPrev();

public slots:
  void slotFindAgain();

private:
  cPatternComboBox* patternBox = nullptr;
  QPushButton* cancelButton = nullptr;
  // A path, "@" and a top-level entry's name, or empty for the whole tree.
  QString folder;
  bool forward = true;
  bool windowGone = false;
};

Q_DECLARE_METATYPE(cSearchBar*)

// One pattern per word: "?" one non-blank character, "*" any run of them, a backslash
// before either makes it literal, everything else literal; whole words, any case.
QList<QRegExp> MakeSearchPatterns(const QString& text);
// The summary (column 2) must hold every pattern but at most one, which the item's
// search text must hold then; without a summary only the first pattern counts.
bool ItemMatchesSearch(const cPanelTreeBase* item, QList<QRegExp>& patterns);
// The walk from the item (start: the item where the search begins, not tested itself)
// within the folder; null without a match or when the search was stopped.
cPanelTreeBase* FindMatchingItem(cPanelTreeBase* item, QList<QRegExp>& patterns, bool forward, bool start,
                                 const QString& folder);
