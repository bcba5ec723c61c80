/*
 * Reads a manual from one HTML file, cuts it at numbered anchors into pages, builds the topic tree
 * from the list in front of the first anchor, and shows and searches the pages in one window.
 * cHelpContent holds the current page and the current hit; the window changes that state first and
 * then calls ShowCurrentPage, which carries it over to the browser and the tree. That call also
 * refreshes the hit count and hit position on which the next search step depends. Links, tree
 * clicks and ShowHelp reach ShowTopic with recording on, while searches change the page without a
 * history entry. The browser borrows the page documents, so it gets another document before the
 * content is deleted.
 */
#include "help.h"

#include "application/kelvoapp.h"
#include "controls/iconset.h"
#include "controls/uiresources.h"
#include "dialogs/widgets/splitter.h"
#include "files.h"
#include "kelvoassert.h"
#include "languages.h"
#include "messages.h"
#include "texttools.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>
#include <QShortcut>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QFont>

#include <functional>

namespace HelpState {
// Set by the constructor of cHelpSystem and cleared by its destructor; a plain reference that owns
// nothing.
cHelpSystem* helpSystem = nullptr;
// Set near the end of the window's constructor and cleared in its destructor, so it is still null
// while the manual is first loaded.
cHelpWindow* helpWindow = nullptr;
// The manual's page about this help.
constexpr int usingHelpTopic = 11;

// A title of the table of contents as shown: the named entities and the numbered ones
// ("&#59;" for the ";" that would end a command line in the manual's sources), each
// read once, so that "&amp;#59;" stays "&#59;".
QString TopicTitle(const QString& html)
{
  // Seven decimal digits are enough for the highest code point, 1114111, and keep toUInt far from
  // overflowing.
  static const QRegularExpression numbered(QStringLiteral("&#(?:([0-9]{1,7})|[xX]([0-9a-fA-F]{1,6}));"));
  QString title;
  int done = 0;
  for (QRegularExpressionMatchIterator it = numbered.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    bool ok = false;
    const uint code = m.capturedLength(1) ? m.captured(1).toUInt(&ok) : m.captured(2).toUInt(&ok, 16);
    // Zero, surrogates and values above the Unicode range are no characters. Since done stays
    // where it was, such a reference remains part of the stretch handed to DecodeHtmlEntities
    // next.
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      continue;
    // Only the text between two numbered references is decoded here, and the new character is
    // appended afterwards, so it is not decoded a second time. For "A&#59;B" the title grows from
    // "A" to "A;", and the return adds "B".
    title += DecodeHtmlEntities(html.mid(done, m.capturedStart() - done));
    const char32_t character = code;
    title += QString::fromUcs4(&character, 1);
    done = m.capturedEnd();
  }
  return title + DecodeHtmlEntities(html.mid(done));
}

// Every hit of the pattern in the text, as (start, length), in order.
QVector<QPair<int, int>> FindHits(const QRegularExpression& pattern, const QString& text)
{
  QVector<QPair<int, int>> hits;
  // An empty pattern stands for "no search" and would otherwise match at the start of every text.
  if (pattern.pattern().isEmpty())
    return hits;
  int start = 0;
  for (;;) {
    const QRegularExpressionMatch match = pattern.match(text, start);
    if (!match.hasMatch())
      break;
    const int s = match.capturedStart();
    const int l = match.capturedLength();
    if (s + l <= 0)
      break;
    hits.append({s, l});
    // A pattern that can match nothing matches nothing at the very start first and ends
    // the walk there, so the next start always lies further on.
    start = s + l;
  }
  return hits;
}
}  // namespace HelpState

cHelpSystem::cHelpSystem()
{
  // A second object is refused while the first one lives, since there is one pointer to register
  // in.
  if (HelpState::helpSystem)
    Abort(QStringLiteral("Multiple calls to cHelpSystem()!"));
  HelpState::helpSystem = this;
}

// From here on GetHelpSystem returns null and ShowHelp reports an error instead of opening the
// window.
cHelpSystem::~cHelpSystem()
{
  HelpState::helpSystem = nullptr;
}

cHelpSystem* GetHelpSystem()
{
  return HelpState::helpSystem;
}

cHelpItem::cHelpItem(int topic, const QString& title) : topic(topic)
{
  setText(0, title);
}

// ---------------------------------------------------------------------------------

cHelpContent::cHelpContent(const QString& helpFile, QTreeWidget* tree)
{
  // Page 0 is created before loading, so it exists even when the file can't be read. It is the
  // fallback for topics out of range.
  pageTexts.append(QString(QLatin1String("")));
  pageDocuments.append(nullptr);
  Load(helpFile, tree);
  FixImageReferences();
}

// Deletes the documents handed out by GetPage, so no browser may still be showing one. Entries of
// pages that were never opened are null, which qDeleteAll accepts.
cHelpContent::~cHelpContent()
{
  qDeleteAll(pageDocuments);
}

// Works line by line: a line that holds an anchor, a list tag or a contents entry is consumed
// whole and does not become page text. An empty path or a file that can't be opened leaves just
// page 0 and an untouched tree.
void cHelpContent::Load(const QString& helpFile, QTreeWidget* tree)
{
  QFile file(helpFile);
  if (helpFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
    return;
  QTextStream stream(&file);
  stream.setAutoDetectUnicode(true);
  const auto ci = QRegularExpression::CaseInsensitiveOption;
  static const QRegularExpression style(QStringLiteral("<style .*<!-- *(.*) *--></style>"), ci);
  static const QRegularExpression anchor(QStringLiteral("<a name=\"?(\\d+)\"?>"), ci);
  static const QRegularExpression end(QStringLiteral("</body>"), ci);
  static const QRegularExpression open(QStringLiteral("<ul>"), ci);
  static const QRegularExpression entry(QStringLiteral("<li><a href=\"?#(\\d+)\"?>(.*)</a>"), ci);
  static const QRegularExpression close(QStringLiteral("</ul>"), ci);
  // Page 0 means the table of contents: until the first anchor, lines go into the tree and no text
  // is collected, so page 0 stays empty.
  int page = 0;
  int depth = 0;
  // The latest item of each list level, indexed by depth. It is both the sibling after which the
  // next item goes and the parent for the level below.
  QVector<cHelpItem*> lastItems(10, nullptr);
  while (!stream.atEnd()) {
    const QString line = stream.readLine();
    if (style.match(line).hasMatch())
      continue;
    const QRegularExpressionMatch a = anchor.match(line);
    if (a.hasMatch()) {
      page = a.captured(1).toInt();
      // Anchors have to number the pages 1, 2, 3 and so on in file order, because the number
      // serves as the index of the page text. Both lists get their entry at the same place to stay
      // parallel.
      const int at = std::min(page, int(pageTexts.size()));
      pageTexts.insert(at, QString(QLatin1String("")));
      pageDocuments.insert(at, nullptr);
      continue;
    }
    if (end.match(line).hasMatch())
      break;
    if (page == 0) {
      if (open.match(line).hasMatch()) {
        ++depth;
        // A newly opened level starts without a previous item; otherwise its first entry would be
        // placed relative to an item of an earlier list. Each insert also makes the vector one
        // longer, so depth stays a valid index however deep the lists nest.
        lastItems.insert(std::min(depth, int(lastItems.size())), nullptr);
        continue;
      }
      const QRegularExpressionMatch e = entry.match(line);
      if (e.hasMatch()) {
        if (!tree)
          continue;
        auto* item = new cHelpItem(e.captured(1).toInt(), HelpState::TopicTitle(e.captured(2)));
        // Entries of the outermost list have no parent. A deeper entry also becomes a top-level
        // item when the level above has had no entry yet.
        QTreeWidgetItem* parent = depth > 1 ? lastItems[depth - 1] : nullptr;
        cHelpItem* last = lastItems[depth];
        if (parent) {
          // With no previous sibling under this parent, after is -1 and the item goes to index 0;
          // behind a sibling at index 2 it goes to index 3.
          const int after = last && last->parent() == parent ? parent->indexOfChild(last) : -1;
          parent->insertChild(after + 1, item);
        } else {
          const int after = last && !last->parent() ? tree->indexOfTopLevelItem(last) : -1;
          tree->insertTopLevelItem(after + 1, item);
        }
        lastItems[depth] = item;
        continue;
      }
      // A closing tag without an opened level is outside the format; it is ignored.
      if (close.match(line).hasMatch() && depth > 0)
        --depth;
      continue;
    }
    if (page < pageTexts.size())
      pageTexts[page] += line + QLatin1Char('\n');
  }
}

// Makes image references point into the program's bin folder. It has to run before the first
// GetPage, which turns the HTML into a document and drops the text.
void cHelpContent::FixImageReferences()
{
  const Application::cKelvoApp* app = Application::GetApplicationObject();
  const QString bin = (app ? app->GetProgramDirectory() : GetProgramFolder()) + QStringLiteral("/bin/");
  const QString key = QStringLiteral("img src=");
  for (QString& text : pageTexts) {
    int from = 0;
    for (int at = text.indexOf(key, from); at >= 0; at = text.indexOf(key, from)) {
      const int close = text.indexOf(QLatin1Char('>'), at);
      // The reference reaches from the key up to the closing bracket of the tag, or to the end of
      // the page when there is none.
      const QString reference = text.mid(at, close < 0 ? -1 : close - at);
      QString fixed = reference;
      fixed.remove(QLatin1Char('\\'));
      // The key has 8 characters, so position 9 lies just behind the opening quote: img
      // src="a.png" becomes img src="DIR/bin/a.png". A reference that already names the folder is
      // left alone. The minimum keeps the insertion inside a very short reference, since QString
      // would pad with blanks beyond the end.
      if (!fixed.contains(bin))
        fixed.insert(std::min(9, int(fixed.size())), bin);
      // Replaces every equal reference of the page at once. When the loop reaches the later ones
      // they already contain the folder and stay as they are.
      text.replace(reference, fixed);
      from = at + fixed.size();
    }
  }
}

// The returned document belongs to this object and lives as long as it does.
QTextDocument* cHelpContent::GetPage(int page)
{
  if (page < 0 || page >= pageTexts.size())
    return nullptr;
  if (!pageDocuments[page]) {
    // Without a parent, the document survives when the browser changes to another one: a text edit
    // deletes its old document only if it is that document's parent.
    auto* document = new QTextDocument;
    // Has to come before setHtml, because a default style sheet affects only HTML set after it.
    document->setDefaultStyleSheet(cUiResourcesTools::GetHtmlStyleSheet());
    document->setHtml(pageTexts[page]);
    pageDocuments[page] = document;
    pageTexts[page] = QString();
  }
  return pageDocuments[page];
}

void cHelpContent::SetCurrentTopic(int topic)
{
  // Pages run from 0 to size - 1; with 20 entries, topics -1 and 20 both lead to page 0. The hit
  // state is reset so that the new page opens at its first hit or, without one, at its top.
  currentPage = topic < 0 || topic >= pageTexts.size() ? 0 : topic;
  currentHit = 0;
  hitPosition = 0;
}

QRegularExpression cHelpContent::MakeSearchPattern(const QString& text)
{
  // Escaping comes first, so the patterns put in below keep their meaning, and the replacements
  // look for the escaped forms of blank, "?" and "*". The text "a  b*c" becomes "a +b[^\n]*c".
  QString pattern = QRegularExpression::escape(text);
  pattern.replace(QRegularExpression(QStringLiteral("(\\\\ )+")), QStringLiteral(" +"));
  pattern.replace(QStringLiteral("\\?"), QStringLiteral("[^\\n]"));
  pattern.replace(QStringLiteral("\\*"), QStringLiteral("[^\\n]*"));
  // Inverted greediness makes "*" take the shortest run: in "a1b2b" the text "a*b" hits "a1b" and
  // not the whole.
  return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::InvertedGreedinessOption);
}

// Matches against the plain text of the pages, so words in tags are not found. The first search
// therefore builds the documents of all pages from 1 up.
QMap<int, bool> cHelpContent::Search(const QString& text)
{
  pagesWithHits.clear();
  searchPattern = QRegularExpression();
  if (!text.isEmpty()) {
    searchPattern = MakeSearchPattern(text);
    int chosen = -1;
    for (int page = 1; page < pageTexts.size(); ++page) {
      if (!searchPattern.match(GetPage(page)->toPlainText()).hasMatch())
        continue;
      pagesWithHits.insert(page, true);
      // Takes the first page with a hit from the current page onwards, or else the first one of
      // all. With current page 5 and hits on 2, 3, 7 and 9, page 2 is taken first, then 7 replaces
      // it and 9 changes nothing; with hits on 2 and 3 alone it stays 2.
      if (chosen < 0 || (chosen < currentPage && page >= currentPage))
        chosen = page;
    }
    if (chosen >= 0)
      currentPage = chosen;
  }
  currentHit = 0;
  return pagesWithHits;
}

// The cursor must belong to the current page's document, since the offsets found in its plain text
// are used as cursor positions. Besides building the selections, this sets hitCount and
// hitPosition for the callers that follow.
QList<QTextEdit::ExtraSelection> cHelpContent::HighlightHits(const QTextCursor& cursor)
{
  QList<QTextEdit::ExtraSelection> selections;
  QTextDocument* document = GetPage(currentPage);
  if (searchPattern.pattern().isEmpty() || !document)
    return selections;
  const QVector<QPair<int, int>> hits = HelpState::FindHits(searchPattern, document->toPlainText());
  for (int i = 0; i < hits.size(); ++i) {
    const int s = hits[i].first;
    const int l = hits[i].second;
    QTextEdit::ExtraSelection selection;
    selection.cursor = cursor;
    selection.cursor.setPosition(s);
    selection.cursor.setPosition(s + l, QTextCursor::KeepAnchor);
    selection.format.setBackground(QBrush(i == currentHit ? Qt::green : Qt::yellow));
    // The middle of the current hit: start 10 and length 4 give (10 + 14) / 2 = 12.
    if (i == currentHit)
      hitPosition = (s + (s + l)) / 2;
    selections.append(selection);
  }
  hitCount = selections.size();
  return selections;
}

int cHelpContent::CountHits(int page)
{
  QTextDocument* document = GetPage(page);
  return document ? HelpState::FindHits(searchPattern, document->toPlainText()).size() : 0;
}

// Moves on within the page while hits remain, then to the next page with hits. It relies on the
// hitCount left by HighlightHits, so the page has to be shown between two steps.
void cHelpContent::FindNext()
{
  if (++currentHit < hitCount)
    return;
  const int last = pageTexts.size() - 1;
  int page = currentPage;
  // One step per page, wrapping from the last to page 1, with the current page tried last. With 4
  // pages and current page 3 the order is 4, 1, 2, 3, so if no other page has hits the search
  // returns to the first hit here.
  for (int step = 0; step < last; ++step) {
    page = page + 1 > last ? 1 : page + 1;
    if (pagesWithHits.contains(page)) {
      currentPage = page;
      currentHit = 0;
      return;
    }
  }
}

// The mirror image of FindNext: from page 2 of 4 the order is 1, 4, 3, 2.
void cHelpContent::FindPrevious()
{
  if (--currentHit >= 0)
    return;
  const int last = pageTexts.size() - 1;
  int page = currentPage;
  for (int step = 0; step < last; ++step) {
    page = page - 1 < 1 ? last : page - 1;
    if (pagesWithHits.contains(page)) {
      currentPage = page;
      // Enters the page at its last hit. The hits must be counted here, because HighlightHits has
      // not yet run for this page.
      currentHit = CountHits(page) - 1;
      hitCount = currentHit + 1;
      return;
    }
  }
}

// ---------------------------------------------------------------------------------

void cHelpHistory::Add(int topic)
{
  // Page 0 is not worth returning to and is not recorded.
  if (topic <= 0)
    return;
  ++index;
  // Inserting behind the current entry and cutting there drops the forward entries. With topics 3,
  // 5, 8 and index 0, adding 9 gives 3, 9, 5, 8 and then 3, 9.
  entries.insert(index, {topic, 0});
  entries.resize(index + 1);
  emit BackAvailable(index > 0);
  emit ForwardAvailable(false);
}

HelpHistoryEntry cHelpHistory::Back()
{
  // At the oldest entry, and in an empty history with index -1, the result is an entry with topic
  // 0 and nothing moves.
  if (index <= 0)
    return {};
  --index;
  emit BackAvailable(index > 0);
  emit ForwardAvailable(true);
  return entries[index];
}

HelpHistoryEntry cHelpHistory::Forward()
{
  // Covers the empty history too: index -1 is not below size - 1, which is also -1.
  if (index >= entries.size() - 1)
    return {};
  ++index;
  emit BackAvailable(true);
  emit ForwardAvailable(index < entries.size() - 1);
  return entries[index];
}

// Writes to the entry at the index, so it must be called before Add, Back or Forward moves the
// index away from the topic being left.
void cHelpHistory::SetScrollPosition(int scroll)
{
  if (index >= 0 && index < entries.size())
    entries[index].scroll = scroll;
}

// ---------------------------------------------------------------------------------

cHelpWindow* GetHelpWindow()
{
  return HelpState::helpWindow;
}

QString cHelpWindow::FindHelpFile()
{
  const Application::cKelvoApp* app = Application::GetApplicationObject();
  const QString folder = app ? app->GetProgramDirectory() : GetProgramFolder();
  const QString name = app ? app->GetProgramName() : QStringLiteral("kelvo");
  QString path = FindLocalizedFile(ReplaceFileExtension(folder + QLatin1Char('/') + name, QStringLiteral(".htm")), true);
  if (path.isEmpty())
    path = FindLocalizedFile(folder + QStringLiteral("/kelvo.htm"), true);
  if (path.isEmpty())
    path = FindLocalizedFile(folder + QStringLiteral("/bin/kelvo.htm"), false);
  return path;
}

QAction* cHelpWindow::CreateAction(const QString& icon, const QString& text, const QString& toolTip,
                                   const QKeySequence& shortcut, void (cHelpWindow::*slot)())
{
  auto* action = new QAction(GetSvgIcon(icon), text, this);
  action->setToolTip(toolTip);
  action->setShortcut(shortcut);
  connect(action, &QAction::triggered, this, slot);
  return action;
}

cHelpWindow::cHelpWindow() : cBaseWindow(wkHelp, GetSvgIcon(QStringLiteral("Hlp")), 0)
{
  setWindowTitle(GetCaption());
  backAction = CreateAction(QStringLiteral("Back"), TR("&Back"), TR("Back"), QKeySequence::Back, &cHelpWindow::slotBack);
  forwardAction = CreateAction(QStringLiteral("Forward"), TR("&Forward"), TR("Forward"), QKeySequence::Forward,
                               &cHelpWindow::slotForward);
  expandAction = CreateAction(QStringLiteral("Expand"), TR("&Expand all"), TR("Expand all"),
                              QKeySequence(Qt::CTRL | Qt::Key_Period), static_cast<void (cHelpWindow::*)()>(&cHelpWindow::slotExpand));
  collapseAction = CreateAction(QStringLiteral("Collapse"), TR("&Collapse all"), TR("Collapse all"),
                                QKeySequence(Qt::CTRL | Qt::Key_Comma), &cHelpWindow::slotCollapse);
  // The history reports its state only when it changes, so both actions have to start out
  // disabled.
  backAction->setEnabled(false);
  forwardAction->setEnabled(false);

  QMenu* file = InsertMenu(TR("&File"));
  file->addAction(TR("&Close"), this, &QWidget::close, QKeySequence::Close);
  file->addAction(TR("E&xit"), this, &cBaseWindow::LeaveProgram, QKeySequence(Qt::ALT | Qt::Key_X));
  QAction* reload = file->addAction(QStringLiteral("Reload"), this, &cHelpWindow::slotLoadHelpData,
                                    QKeySequence(Qt::CTRL | Qt::Key_R));
  reload->setVisible(false);
  QMenu* edit = InsertMenu(TR("&Edit"));
  edit->addAction(TR("&Find"), this, &cHelpWindow::slotEditFind, QKeySequence::Find);
  edit->addAction(TR("Find &next"), this, &cHelpWindow::slotEditFindNext, QKeySequence::FindNext);
  edit->addAction(TR("Find &previous"), this, &cHelpWindow::slotEditFindPrevious, QKeySequence::FindPrevious);
  QMenu* view = InsertMenu(TR("&View"));
  view->addActions({backAction, forwardAction, expandAction, collapseAction});

  // F1 here explains the help itself.
  AddHelpKey(this, HelpState::usingHelpTopic);

  QToolBar* tools = new QToolBar(TR("Tool buttons"), this);
  tools->setObjectName(QStringLiteral("Help.ToolButtons"));
  tools->addActions({backAction, forwardAction, expandAction, collapseAction});
  addToolBar(tools);

  auto* left = new QWidget;
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  auto* findRow = new QHBoxLayout;
  auto* clear = new QPushButton(GetSvgIcon(QStringLiteral("ClearFind")), QString());
  clear->setFlat(true);
  clear->setObjectName(QStringLiteral("clearButton"));
  clear->setToolTip(TR("Clear find text"));
  connect(clear, &QPushButton::clicked, this, &cHelpWindow::slotClearFind);
  findBox = new QComboBox;
  findBox->setEditable(true);
  // slotFind puts searched texts into the list itself, trimmed and without duplicates.
  findBox->setInsertPolicy(QComboBox::NoInsert);
  findBox->setCompleter(nullptr);
  findRow->addWidget(clear);
  findRow->addWidget(new QLabel(TR("Find:")));
  findRow->addWidget(findBox, 9);
  leftLayout->addLayout(findRow);
  tree = new QTreeWidget;
  leftLayout->addWidget(tree);
  browser = new QTextBrowser;

  auto* splitter = new cSplitter(Qt::Horizontal, this, QStringLiteral("Help.Splitter"));
  splitter->setOpaqueResize(true);
  splitter->addWidget(left);
  splitter->addWidget(browser);
  splitter->setStretchFactor(1, 1);
  setCentralWidget(splitter);
  browser->setWordWrapMode(QTextOption::WordWrap);
  browser->setOpenExternalLinks(true);
  // Clicks then just emit anchorClicked, and slotAnchorClicked turns the link into a topic number.
  browser->setOpenLinks(false);

  helpFile = FindHelpFile();

  tree->setRootIsDecorated(true);
  tree->setColumnCount(1);
  tree->setHeaderLabel(TR("Topic"));
  tree->setAlternatingRowColors(true);

  findTimer = new QTimer(this);
  findTimer->setSingleShot(true);
  findTimer->setInterval(1000);

  connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { slotShowHelpPage(item); });
  connect(tree, &QTreeWidget::itemCollapsed, this, &cHelpWindow::slotCollapseItem);
  connect(tree, &QTreeWidget::itemExpanded, this, &cHelpWindow::slotExpandItem);
  connect(&history, &cHelpHistory::BackAvailable, backAction, &QAction::setEnabled);
  connect(&history, &cHelpHistory::ForwardAvailable, forwardAction, &QAction::setEnabled);
  connect(browser, &QTextBrowser::anchorClicked, this, &cHelpWindow::slotAnchorClicked);
  // Each edit restarts the one-second timer, so the search runs once typing has paused; Enter or a
  // choice from the list starts it at once.
  connect(findBox, &QComboBox::editTextChanged, findTimer, [this] { findTimer->start(); });
  connect(findBox, QOverload<int>::of(&QComboBox::activated), this, [this] { slotFind(); });
  // The line edit exists only because the box was made editable above.
  connect(findBox->lineEdit(), &QLineEdit::returnPressed, this, &cHelpWindow::slotFind);
  connect(findTimer, &QTimer::timeout, this, &cHelpWindow::slotFind);

  // Needs the tree, the browser and helpFile, all set up by now.
  slotLoadHelpData();
  browser->setFocus();
  HelpState::helpWindow = this;
  RestoreLayout();
}

cHelpWindow::~cHelpWindow()
{
  SaveLayout();
  if (HelpState::helpWindow == this)
    HelpState::helpWindow = nullptr;
  // Takes the content's page away from the browser before the content deletes it. The replacement
  // is a child of the browser and goes with it.
  browser->setDocument(new QTextDocument(browser));
  delete content;
}

QString cHelpWindow::GetCaption() const
{
  return TR("Kelvo Help");
}

bool cHelpWindow::ShowsFile(const QString& fileName) const
{
  Q_UNUSED(fileName);
  return false;
}

int cHelpWindow::GetScrollValue() const
{
  return browser->verticalScrollBar()->value();
}

void cHelpWindow::ShowTopic(int topic, bool record)
{
  // Selecting the tree item in ShowCurrentPage signals a change of the current item, which can
  // lead back here.
  if (inShowTopic)
    return;
  inShowTopic = true;
  // With an empty history the page being left is entered first, so that Back can return to it:
  // going from page 4 to 7 records 4 and 7.
  if (record && history.IsEmpty())
    history.Add(content->GetCurrentPage());
  content->SetCurrentTopic(topic);
  ShowCurrentPage();
  // Records the page really shown rather than the requested number; an out-of-range topic has
  // become page 0, which Add ignores.
  if (record)
    history.Add(content->GetCurrentPage());
  inShowTopic = false;
}

void cHelpWindow::ShowCurrentPage()
{
  // The browser must not delete the content's documents when it takes another one.
  QTextDocument* document = content->GetPage(content->GetCurrentPage());
  browser->setDocument(document);
  // Must follow setDocument, because the browser's cursor then belongs to the new page, and must
  // precede GetHitPosition, which it updates.
  browser->setExtraSelections(content->HighlightHits(browser->textCursor()));
  QTextCursor cursor = browser->textCursor();
  // The character count includes the final paragraph end, so the last valid position is one less;
  // an empty page has count 1 and gives 0. The limit matters when the hit position still comes
  // from a longer page.
  cursor.setPosition(std::min(content->GetHitPosition(), document->characterCount() - 1));
  browser->setTextCursor(cursor);
  browser->ensureCursorVisible();
  if (cHelpItem* item = FindTopicItem(content->GetCurrentPage())) {
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
  }
}

// Searches depth first, so when several items share a topic the first one in tree order is found.
// The casts hold because Load fills the tree with cHelpItem objects alone.
cHelpItem* cHelpWindow::FindTopicItem(int topic) const
{
  std::function<cHelpItem*(QTreeWidgetItem*)> search = [&](QTreeWidgetItem* item) -> cHelpItem* {
    auto* help = static_cast<cHelpItem*>(item);
    if (help->GetTopic() == topic)
      return help;
    for (int i = 0; i < item->childCount(); ++i)
      if (cHelpItem* found = search(item->child(i)))
        return found;
    return nullptr;
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (cHelpItem* found = search(tree->topLevelItem(i)))
      return found;
  return nullptr;
}

void cHelpWindow::SetHelpFile(const QString& path)
{
  helpFile = path;
  slotLoadHelpData();
}

void cHelpWindow::slotLoadHelpData()
{
  // The page number is kept across a reload; if the new file has fewer pages, SetCurrentTopic
  // falls back to page 0. On the call from the constructor there is no content yet.
  const int page = content ? content->GetCurrentPage() : 0;
  browser->setDocument(new QTextDocument(browser));
  tree->clear();
  delete content;
  content = new cHelpContent(helpFile, tree);
  content->SetCurrentTopic(page);
  ShowCurrentPage();
}

void cHelpWindow::slotCollapseItem(QTreeWidgetItem* Item)
{
  if (auto* item = static_cast<cHelpItem*>(Item))
    item->setIcon(0, item->closedIcon);
}

void cHelpWindow::slotExpandItem(QTreeWidgetItem* Item)
{
  if (auto* item = static_cast<cHelpItem*>(Item))
    item->setIcon(0, item->openIcon);
}

void cHelpWindow::slotClearFind()
{
  findBox->setFocus();
  // Changing the text starts the find timer; the direct call below searches at once and stops it
  // again.
  findBox->setEditText(QString());
  slotFind();
}

void cHelpWindow::slotEditFind()
{
  findBox->setFocus();
  findBox->lineEdit()->selectAll();
}

void cHelpWindow::slotEditFindNext()
{
  if (findBox->currentText().trimmed().isEmpty()) {
    slotEditFind();
    return;
  }
  // Steps through the hits of the last search that ran; text typed since then counts once slotFind
  // has taken it up.
  content->FindNext();
  ShowCurrentPage();
}

void cHelpWindow::slotEditFindPrevious()
{
  if (findBox->currentText().trimmed().isEmpty()) {
    slotEditFind();
    return;
  }
  content->FindPrevious();
  ShowCurrentPage();
}

void cHelpWindow::slotAnchorClicked(const QUrl& Url)
{
  // Read before anything else, since the calls below move the view.
  history.SetScrollPosition(GetScrollValue());
  browser->setSource(QUrl());
  bool ok = false;
  // Drops the leading "#": "#12" gives topic 12. A link without a plain number after its first
  // character leads to page 0.
  const int topic = Url.toString().mid(1).toInt(&ok);
  ShowTopic(ok ? topic : 0, true);
}

void cHelpWindow::slotShowHelpPage(QTreeWidgetItem* Item)
{
  auto* item = static_cast<cHelpItem*>(Item);
  // The current item may become null. An item of the page already shown needs no action, which
  // also ends the round trip when ShowCurrentPage selects the item itself.
  if (!item || item->GetTopic() == content->GetCurrentPage())
    return;
  history.SetScrollPosition(GetScrollValue());
  ShowTopic(item->GetTopic(), true);
}

void cHelpWindow::slotBack()
{
  history.SetScrollPosition(GetScrollValue());
  const HelpHistoryEntry entry = history.Back();
  // Not recorded, because Back has already moved the index and a new entry would cut off the
  // forward topics.
  ShowTopic(entry.topic, false);
  // Set last, since showing the page scrolls to its cursor.
  browser->verticalScrollBar()->setValue(entry.scroll);
}

void cHelpWindow::slotForward()
{
  history.SetScrollPosition(GetScrollValue());
  const HelpHistoryEntry entry = history.Forward();
  ShowTopic(entry.topic, false);
  browser->verticalScrollBar()->setValue(entry.scroll);
}

void cHelpWindow::SetTreeExpanded(bool expand)
{
  std::function<void(QTreeWidgetItem*)> expandBelow = [&](QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) {
      item->child(i)->setExpanded(true);
      expandBelow(item->child(i));
    }
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree->topLevelItem(i);
    item->setExpanded(expand);
    expandBelow(item);
  }
}

void cHelpWindow::slotExpand(bool Expand)
{
  SetTreeExpanded(Expand);
}

// The signal triggered carries a checked flag; connecting this overload without a parameter keeps
// that flag from being taken for Expand.
void cHelpWindow::slotExpand()
{
  SetTreeExpanded(true);
}

void cHelpWindow::slotCollapse()
{
  SetTreeExpanded(false);
}

// Shows the items that are hits or lead to one and sets the hits in bold. An empty map means no
// search: everything is visible and nothing is bold.
void cHelpWindow::FilterTopicTree(const QMap<int, bool>& hits)
{
  std::function<bool(QTreeWidgetItem*)> filter = [&](QTreeWidgetItem* item) {
    bool below = false;
    for (int i = 0; i < item->childCount(); ++i)
      below = filter(item->child(i)) || below;
    const int topic = static_cast<cHelpItem*>(item)->GetTopic();
    const bool hit = hits.contains(topic);
    const bool visible = hits.isEmpty() || hit || below;
    item->setHidden(!visible);
    QFont font = item->font(0);
    font.setBold(hit);
    item->setFont(0, font);
    return visible;
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    filter(tree->topLevelItem(i));
}

void cHelpWindow::slotFind()
{
  // Changing the find box below can raise signals that lead back here.
  if (inFind)
    return;
  inFind = true;
  const QString text = findBox->currentText().trimmed();
  QMap<int, bool> hits = content->Search(text);
  if (!text.isEmpty()) {
    // Keeps the map from being empty when nothing was found, which FilterTopicTree would take for
    // "no search". No topic is -1, because the contents pattern accepts digits alone; so the whole
    // tree is hidden.
    hits.insert(-1, true);
    int index = findBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
      findBox->insertItem(0, text);
      index = 0;
    }
    findBox->setCurrentIndex(index);
  }
  FilterTopicTree(hits);
  ShowCurrentPage();
  // Stopped at the end because setting the box's index may have changed its text and started the
  // timer again.
  findTimer->stop();
  inFind = false;
}

void AddHelpKey(QWidget* window, int topic)
{
  // The shortcut is a child of the window and disappears with it.
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
  QObject::connect(key, &QShortcut::activated, window, [topic] { ShowHelp(topic); });
}

void ShowHelp(int topic)
{
  if (!GetHelpSystem()) {
    ShowError(TR("Help system not available!"));
    return;
  }
  // The result of new is not stored here, as the constructor registers the window in helpWindow.
  if (!HelpState::helpWindow)
    new cHelpWindow;
  ActivateWindow(HelpState::helpWindow, false);
  HelpState::helpWindow->ShowTopic(topic, true);
}
