// The program's manual: one HTML file read into a tree of topics and numbered pages,
// searched with wildcards and shown in the one help window.
#pragma once

#include "editor/basewindow.h"

#include <QMap>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTreeWidgetItem>
#include <QVector>

class QAction;
class QComboBox;
class QTextBrowser;
class QTextCursor;
class QTextDocument;
class QTimer;
class QTreeWidget;
class QUrl;

// While this object exists, help can be shown. Only one may ever be created.
class cHelpSystem {
public:
  cHelpSystem();
  virtual ~cHelpSystem();
  cHelpSystem(const cHelpSystem&) = delete;
  cHelpSystem& operator=(const cHelpSystem&) = delete;
};

// The one help system, or null.
cHelpSystem* GetHelpSystem();

// A topic of the tree with its number and its closed and open icons.
class cHelpItem : public QTreeWidgetItem {
public:
  cHelpItem(int topic, const QString& title);
  int GetTopic() const { return topic; }
  QIcon closedIcon;
  QIcon openIcon;

private:
  int topic;
};

// The pages of one help file and the state of a search through them.
class cHelpContent {
public:
  // Reads the file and adds its table of contents to the (empty) tree; the tree may be
  // null when only the pages are wanted.
  cHelpContent(const QString& helpFile, QTreeWidget* tree);
  ~cHelpContent();
  cHelpContent(const cHelpContent&) = delete;
  cHelpContent& operator=(const cHelpContent&) = delete;

  int GetPageCount() const { return pageTexts.size(); }
  // The page's document, built on first use; null when there is no such page.
  QTextDocument* GetPage(int page);
  // Out-of-range topics show the empty page 0.
  void SetCurrentTopic(int topic);
  // Pages with hits; may change the current page. An empty text ends the search.
  QMap<int, bool> Search(const QString& text);
  QList<QTextEdit::ExtraSelection> HighlightHits(const QTextCursor& cursor);
  void FindNext();
  void FindPrevious();

  int GetCurrentPage() const { return currentPage; }
  int GetCurrentHit() const { return currentHit; }
  int GetHitPosition() const { return hitPosition; }
  int GetHitCount() const { return hitCount; }
  const QRegularExpression& GetSearchPattern() const { return searchPattern; }
  // The HTML of a page not yet turned into a document (null once it is).
  QString GetPageText(int page) const { return page >= 0 && page < pageTexts.size() ? pageTexts[page] : QString(); }

  // The search text as a pattern: wildcards "?" (one character of a line) and "*" (a
  // run within a line), blank runs match one or more blanks, case ignored.
  static QRegularExpression MakeSearchPattern(const QString& text);

private:
  void Load(const QString& helpFile, QTreeWidget* tree);
  void FixImageReferences();
  int CountHits(int page);

  QStringList pageTexts;
  QVector<QTextDocument*> pageDocuments;
  QRegularExpression searchPattern;
  QMap<int, bool> pagesWithHits;
  int currentPage = 0;
  int currentHit = 0;
  int hitPosition = 0;
  int hitCount = 0;
};

struct HelpHistoryEntry {
  int topic = 0;
  int scroll = 0;
};

// Back and forward through the topics shown, with the scroll position each was left at.
class cHelpHistory : public QObject {
  Q_OBJECT
public:
  void Add(int topic);
  HelpHistoryEntry Back();
  HelpHistoryEntry Forward();
  void SetScrollPosition(int scroll);
  bool IsEmpty() const { return entries.isEmpty(); }
  const QVector<HelpHistoryEntry>& GetEntries() const { return entries; }
  int GetIndex() const { return index; }

signals:
  void BackAvailable(bool available);
  void ForwardAvailable(bool available);

private:
  QVector<HelpHistoryEntry> entries;
  int index = -1;
};

class cHelpWindow : public cBaseWindow {
  Q_OBJECT
public:
  cHelpWindow();
  ~cHelpWindow() override;

  QString GetCaption() const override;
  // The window keeps its caption.
  void UpdateTitle() override { setWindowTitle(GetCaption()); }
  bool ShowsFile(const QString& fileName) const override;

  // record: the topic enters the history.
  void ShowTopic(int topic, bool record);
  void ShowCurrentPage();

  // Parts for tests and for the window's own use.
  cHelpContent* GetContent() const { return content; }
  cHelpHistory& GetHistory() { return history; }
  QTreeWidget* GetTree() const { return tree; }
  QTextBrowser* GetBrowser() const { return browser; }
  QComboBox* GetFindBox() const { return findBox; }
  QAction* GetBackAction() const { return backAction; }
  QAction* GetForwardAction() const { return forwardAction; }
  QTimer* GetFindTimer() const { return findTimer; }
  const QString& GetHelpFile() const { return helpFile; }
  // Reads another help file in place of the installed one.
  void SetHelpFile(const QString& path);
  cHelpItem* FindTopicItem(int topic) const;

  // The help file of this installation: "<program>.htm", then "kelvo.htm" in the
  // program folder, then "bin/kelvo.htm" there, each in the UI language first.
  static QString FindHelpFile();

public slots:
  void slotLoadHelpData();
  void slotCollapseItem(QTreeWidgetItem* Item);
  void slotExpandItem(QTreeWidgetItem* Item);
  void slotClearFind();
  void slotEditFind();
  void slotEditFindNext();
  void slotEditFindPrevious();
  void slotAnchorClicked(const QUrl& Url);
  void slotShowHelpPage(QTreeWidgetItem* Item);
  void slotBack();
  void slotForward();
  void slotExpand(bool Expand);
  void slotExpand();
  void slotCollapse();
  void slotFind();

private:
  QAction* CreateAction(const QString& icon, const QString& text, const QString& toolTip,
                        const QKeySequence& shortcut, void (cHelpWindow::*slot)());
  void SetTreeExpanded(bool expand);
  void FilterTopicTree(const QMap<int, bool>& hits);
  int GetScrollValue() const;

  QAction* backAction = nullptr;
  QAction* forwardAction = nullptr;
  QAction* expandAction = nullptr;
  QAction* collapseAction = nullptr;
  QComboBox* findBox = nullptr;
  QTreeWidget* tree = nullptr;
  QTextBrowser* browser = nullptr;
  QString helpFile;
  QTimer* findTimer = nullptr;
  cHelpContent* content = nullptr;
  cHelpHistory history;
  bool inFind = false;
  bool inShowTopic = false;
};

// The one help window, or null.
cHelpWindow* GetHelpWindow();

// Shows a topic in the help window, creating the window on first use.
void ShowHelp(int topic);
// F1 in the window (a window without a Help menu of its own) opens the topic.
void AddHelpKey(QWidget* window, int topic);
