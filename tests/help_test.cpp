// The help file reader, the search through its pages, the history and the help window.
#include "file_contents.h"
#include "files.h"
#include "help.h"
#include "message_answers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace HelpTest {
// A help file in a temporary folder.
class cHelpFile {
public:
  // The bytes are written unchanged, so a test decides the line breaks, the quoting and the letter
  // case the reader meets.
  explicit cHelpFile(const QByteArray& text)
  {
    path = folder.filePath(QStringLiteral("kelvo.htm"));
    WriteFileBytes(path, text);
  }
  // QTemporaryDir deletes the folder with the file in it on destruction, so this object must live
  // as long as anything may still read or reload the path.
  QTemporaryDir folder;
  QString path;
};

// Pages whose numbers are their anchors; page n holds the given body.
QByteArray MakePages(const QList<QByteArray>& bodies)
{
  QByteArray text = "<html><body>\n";
  // Anchors count from 1, so bodies[0] becomes page 1 and page 0 stays the reader's empty page.
  // Anchor and body stand on separate lines because text on an anchor's own line does not reach
  // the page.
  for (int i = 0; i < bodies.size(); ++i)
    text += "<a name=\"" + QByteArray::number(i + 1) + "\"></a>\n" + bodies[i] + "\n";
  return text + "</body></html>\n";
}

QString PlainPage(cHelpContent& content, int page)
{
  QTextDocument* document = content.GetPage(page);
  return document ? document->toPlainText().trimmed() : QStringLiteral("<none>");
}

// Tree rows as "depth:topic:title", depth-first.
QStringList TreeRows(QTreeWidget& tree)
{
  QStringList rows;
  // The walk calls itself, which needs a named std::function captured by reference; a lambda held
  // in an auto variable could not refer to itself.
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    // The cast is unchecked: it relies on every item in the tree being a cHelpItem.
    rows << QStringLiteral("%1:%2:%3").arg(depth).arg(static_cast<cHelpItem*>(item)->GetTopic()).arg(item->text(0));
    for (int i = 0; i < item->childCount(); ++i)
      walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    walk(tree.topLevelItem(i), 0);
  return rows;
}

// Topics in the order of the history's entries, oldest first, whatever entry is current.
QList<int> Topics(cHelpWindow* window)
{
  QList<int> topics;
  for (const HelpHistoryEntry& entry : window->GetHistory().GetEntries())
    topics << entry.topic;
  return topics;
}
}  // namespace HelpTest
using namespace HelpTest;

TEST(HelpFile, AnchorsNumberThePagesAndTheTableOfContentsBuildsTheTree)
{
  // Mixes upper and lower case tags with quoted and bare attribute values, all of which have to
  // give the same kind of topic and anchor.
  cHelpFile file("<HTML><BODY>\n"
                 "<style type=\"text/css\"><!-- p { } --></style>\n"
                 "<UL>\n"
                 "<LI><A HREF=\"#1\">Start &amp; stop</A>\n"
                 "<ul>\n"
                 "<li><a href=#2>Two</a>\n"
                 "<ul>\n"
                 "<li><a href=\"#3\">Three <b>bold</b></a>\n"
                 "</ul>\n"
                 "</ul>\n"
                 "<li><a href=\"#4\">Four</a>\n"
                 "</ul>\n"
                 "</ul>\n"  // one closing tag too many: ignored
                 "<A NAME=\"1\"></A>\n"
                 "page one\n"
                 "<a name=2>page two heading is lost</a>\n"
                 "page two\n"
                 "<a name=\"3\"></a>\n"
                 "page three\n"
                 "</BODY>\n"
                 "after the end\n");
  QTreeWidget tree;
  cHelpContent content(file.path, &tree);
  // The depth counts the lists around an entry, less one: Two sits in two lists, so 1. The entity
  // in a title is decoded, while tags inside it stay as plain text.
  EXPECT_EQ(TreeRows(tree), QStringList({"0:1:Start & stop", "1:2:Two", "2:3:Three <b>bold</b>", "0:4:Four"}));
  // Page 0 plus one page for each of the three anchors. Topic 4 is in the tree but has no anchor,
  // so it adds no page.
  ASSERT_EQ(content.GetPageCount(), 4);
  EXPECT_EQ(PlainPage(content, 0), QString());
  EXPECT_EQ(PlainPage(content, 1), QStringLiteral("page one"));
  EXPECT_EQ(PlainPage(content, 2), QStringLiteral("page two"));
  EXPECT_EQ(PlainPage(content, 3), QStringLiteral("page three"));
  EXPECT_EQ(content.GetPage(4), nullptr);
  // The HTML is let go once the page's document exists.
  EXPECT_TRUE(content.GetPageText(1).isNull());

  // A topic without a page leads to page 0. The 4 comes right after the 3, so the fall back to 0
  // is seen as a real move and not as a page left over.
  const struct {
    int topic;
    int page;
  } topics[] = {{1, 1}, {3, 3}, {4, 0}, {-1, 0}, {0, 0}};
  for (const auto& t : topics) {
    content.SetCurrentTopic(t.topic);
    EXPECT_EQ(content.GetCurrentPage(), t.page) << t.topic;
  }
}

TEST(HelpFile, TitlesOfTheTreeShowNumberedEntitiesAsTheirCharacters)
{
  // Decimal and hexadecimal numbers are decoded, with either case of the x. Numbers that stand for
  // no character (0, the surrogate D800 and one above 10FFFF) leave the entity as it was written.
  const struct {
    const char* html;
    QString shown;
  } cases[] = {
      {"&#59; (end of a command)", QStringLiteral("; (end of a command)")},
      {"&#x3B;&#X3b;", QStringLiteral(";;")},
      {"Settings &amp; files", QStringLiteral("Settings & files")},
      // Each entity is read once: what an ampersand's entity leaves is text.
      {"&amp;#59; and &#38;lt;", QStringLiteral("&#59; and &lt;")},
      {"&#228;&auml;", QStringLiteral("\u00e4\u00e4")},
      {"&#0; &#xD800; &#99999999;", QStringLiteral("&#0; &#xD800; &#99999999;")},
  };
  for (const auto& c : cases) {
    cHelpFile file(QByteArray("<html><body>\n<ul>\n<li><a href=\"#1\">") + c.html +
                   "</a>\n</ul>\n<a name=\"1\"></a>\npage\n</body>\n");
    QTreeWidget tree;
    cHelpContent content(file.path, &tree);
    EXPECT_EQ(TreeRows(tree), QStringList{QStringLiteral("0:1:") + c.shown}) << c.html;
  }
}

TEST(HelpFile, AnAnchorBeyondTheEndAddsAnEmptyPageWhoseTextIsDropped)
{
  cHelpFile file("<body>\n<a name=\"1\">\none\n<a name=\"2\">\ntwo\n<a name=\"5\">\nfive\n</body>\n");
  // A null tree is accepted where only the pages matter.
  cHelpContent content(file.path, nullptr);
  // Pages 0, 1 and 2, and one more for anchor 5, which takes index 3 and not 5. Its text "five" is
  // dropped.
  ASSERT_EQ(content.GetPageCount(), 4);
  EXPECT_EQ(PlainPage(content, 3), QString());
  // Topics are looked up as page numbers: 5 is past the last page, 3, so page 0 is chosen.
  content.SetCurrentTopic(5);
  EXPECT_EQ(content.GetCurrentPage(), 0);
}

TEST(HelpFile, AMissingFileGivesOnlyTheEmptyPage)
{
  QTemporaryDir dir;
  QTreeWidget tree;
  // The subfolder "missing" is never created in the new temporary folder, so the file cannot exist
  // on any machine.
  cHelpContent content(dir.filePath(QStringLiteral("missing/kelvo.htm")), &tree);
  EXPECT_EQ(content.GetPageCount(), 1);
  EXPECT_EQ(tree.topLevelItemCount(), 0);
  EXPECT_EQ(PlainPage(content, 0), QString());
}

TEST(HelpFile, PicturesLoadFromTheBinFolderOfTheProgram)
{
  cHelpFile file(MakePages({"<img src=\"pics\\a.png\"> and <img src=\"pics\\a.png\"> <IMG SRC=\"b.png\">"}));
  cHelpContent content(file.path, nullptr);
  // The HTML has to be read before GetPage is called for this page, since making the document
  // releases it.
  const QString text = content.GetPageText(1);
  const QString bin = GetProgramFolder() + QStringLiteral("/bin/");
  // A count of 2 shows that every lower-case reference on a line is rewritten, not just the first.
  EXPECT_EQ(text.count(QStringLiteral("<img src=\"") + bin + QStringLiteral("picsa.png\">")), 2) << text.toStdString();
  // Only the lower-case form is a picture reference for this.
  EXPECT_TRUE(text.contains(QStringLiteral("<IMG SRC=\"b.png\">"))) << text.toStdString();
}

TEST(HelpSearch, WildcardsBlanksAndCase)
{
  // A question mark stands for exactly one character, an asterisk for any number including none,
  // and a blank for one or more blanks. Other characters, such as the dot, the plus and the
  // parentheses, match only themselves, and letter case is ignored.
  const struct {
    const char* search;
    const char* text;
    bool hit;
  } cases[] = {
      {"a?c", "abc", true},  {"a?c", "aXc", true},     {"a?c", "ac", false},
      {"a*c", "ac", true},   {"a*c", "abbbc", true},   {"A B", "a   b", true},
      {"A B", "ab", false},  {"x.y", "xzy", false},    {"x.y", "x.y", true},
      {"(1+1)", "(1+1)", true}, {"ABC", "xabcx", true},
  };
  for (const auto& c : cases) {
    const QRegularExpression pattern = cHelpContent::MakeSearchPattern(QString::fromLatin1(c.search));
    EXPECT_TRUE(pattern.isValid()) << c.search;
    EXPECT_EQ(pattern.match(QString::fromLatin1(c.text)).hasMatch(), c.hit) << c.search << " in " << c.text;
  }
  // Wildcards stay within a line.
  const QRegularExpression pattern = cHelpContent::MakeSearchPattern(QStringLiteral("a?c"));
  EXPECT_FALSE(pattern.match(QStringLiteral("a\nc")).hasMatch());
  EXPECT_FALSE(cHelpContent::MakeSearchPattern(QStringLiteral("a*c")).match(QStringLiteral("ab\nc")).hasMatch());
}

TEST(HelpSearch, ChoosesTheCurrentPageTheNextOneOrTheFirst)
{
  cHelpFile file(MakePages({"none", "hit", "none", "none", "hit", "none"}));
  cHelpContent content(file.path, nullptr);
  // The hits are on pages 2 and 5. From 3 the next hit is 5; from 6 there is none further on, so
  // it wraps to 2; pages 2 and 5 have hits themselves and stay.
  const struct {
    int current;
    int chosen;
  } cases[] = {{3, 5}, {6, 2}, {2, 2}, {5, 5}, {0, 2}};
  for (const auto& c : cases) {
    content.SetCurrentTopic(c.current);
    const QMap<int, bool> hits = content.Search(QStringLiteral("hit"));
    EXPECT_EQ(hits.keys(), QList<int>({2, 5}));
    EXPECT_EQ(content.GetCurrentPage(), c.chosen) << c.current;
  }
  // No hit: the page stays.
  content.SetCurrentTopic(3);
  EXPECT_TRUE(content.Search(QStringLiteral("nothing like it")).isEmpty());
  EXPECT_EQ(content.GetCurrentPage(), 3);
  // An empty text ends the search.
  EXPECT_TRUE(content.Search(QString()).isEmpty());
  // An empty pattern is how the content shows that no search is active.
  EXPECT_TRUE(content.GetSearchPattern().pattern().isEmpty());
}

TEST(HelpSearch, HighlightsHitsAndStepsThroughThemAcrossPages)
{
  // Page 2 has one hit and page 4 has two, so stepping covers a move within a page, a move over
  // pages without hits and the wrap at the end.
  cHelpFile file(MakePages({"x", "one hit", "x", "hit and hit", "x"}));
  cHelpContent content(file.path, nullptr);
  QTextBrowser browser;
  // Does by hand what follows each step: the current page's document goes into the browser first,
  // because a text cursor belongs to one document and the hits must be marked in the one shown.
  auto show = [&] {
    browser.setDocument(content.GetPage(content.GetCurrentPage()));
    return content.HighlightHits(browser.textCursor());
  };
  content.SetCurrentTopic(1);
  content.Search(QStringLiteral("hit"));
  EXPECT_EQ(content.GetCurrentPage(), 2);
  QList<QTextEdit::ExtraSelection> marks = show();
  ASSERT_EQ(marks.size(), 1);
  EXPECT_EQ(marks[0].cursor.selectedText(), QStringLiteral("hit"));
  EXPECT_EQ(marks[0].format.background().color(), QColor(Qt::green));
  // In "one hit" the hit runs from position 4 to 7; the position given is the middle, 5 in whole
  // numbers.
  EXPECT_EQ(content.GetHitPosition(), (4 + 7) / 2);

  // Walk forward: page 4 first hit, second hit, wrap to page 2.
  const struct {
    int page;
    int hit;
  } forward[] = {{4, 0}, {4, 1}, {2, 0}};
  for (const auto& step : forward) {
    content.FindNext();
    marks = show();
    EXPECT_EQ(content.GetCurrentPage(), step.page);
    EXPECT_EQ(content.GetCurrentHit(), step.hit);
  }
  // Back from the first hit of page 2: the last hit of page 4.
  content.FindPrevious();
  marks = show();
  EXPECT_EQ(content.GetCurrentPage(), 4);
  EXPECT_EQ(content.GetCurrentHit(), 1);
  ASSERT_EQ(marks.size(), 2);
  // The current hit is green and the others on the page are yellow.
  EXPECT_EQ(marks[0].format.background().color(), QColor(Qt::yellow));
  EXPECT_EQ(marks[1].format.background().color(), QColor(Qt::green));
  // The second "hit" of "hit and hit" runs from 8 to 11, which gives 9.
  EXPECT_EQ(content.GetHitPosition(), (8 + 11) / 2);
}

TEST(HelpSearch, OnlyAsterisksMarkEveryPageButHighlightNothing)
{
  cHelpFile file(MakePages({"a", "b"}));
  cHelpContent content(file.path, nullptr);
  // Asterisks can stand for nothing, so every numbered page matches, but a match without
  // characters leaves nothing to mark. Page 0 is not among the hits.
  EXPECT_EQ(content.Search(QStringLiteral("**")).keys(), QList<int>({1, 2}));
  QTextBrowser browser;
  browser.setDocument(content.GetPage(content.GetCurrentPage()));
  EXPECT_TRUE(content.HighlightHits(browser.textCursor()).isEmpty());
  EXPECT_EQ(content.GetHitCount(), 0);
}

TEST(HelpSearch, WithoutPagesWithHitsNextAndPreviousStay)
{
  cHelpFile file(MakePages({"a", "b"}));
  cHelpContent content(file.path, nullptr);
  content.Search(QStringLiteral("zzz"));
  // Starts from page 0, so a step that moved on to the next page regardless of hits would show up
  // as page 1.
  content.SetCurrentTopic(0);
  content.FindNext();
  EXPECT_EQ(content.GetCurrentPage(), 0);
  content.FindPrevious();
  EXPECT_EQ(content.GetCurrentPage(), 0);
}

TEST(HelpHistory, BackForwardAndTheDroppedFuture)
{
  cHelpHistory history;
  QList<bool> back, forward;
  QObject::connect(&history, &cHelpHistory::BackAvailable, [&](bool on) { back << on; });
  QObject::connect(&history, &cHelpHistory::ForwardAvailable, [&](bool on) { forward << on; });
  history.Add(0);  // not recorded
  history.Add(7);
  history.Add(9);
  history.Add(9);  // twice in a row: two entries
  EXPECT_EQ(history.GetEntries().size(), 3);
  // One signal for each recorded entry: false for the 7, which has nothing before it, then true
  // for each 9. Adding 0 sends none.
  EXPECT_EQ(back, QList<bool>({false, true, true}));
  // The position belongs to the current entry, here the second 9, and comes back with it when
  // Forward reaches that entry again.
  history.SetScrollPosition(40);
  HelpHistoryEntry entry = history.Back();
  EXPECT_EQ(entry.topic, 9);
  entry = history.Back();
  EXPECT_EQ(entry.topic, 7);
  EXPECT_EQ(back.last(), false);
  EXPECT_EQ(forward.last(), true);
  entry = history.Back();  // at the start: nothing
  EXPECT_EQ(entry.topic, 0);
  // The Back that found nothing left the place at the 7, so this gives the first 9, whose scroll
  // position was never set.
  entry = history.Forward();
  EXPECT_EQ(entry.topic, 9);
  entry = history.Forward();
  EXPECT_EQ(entry.topic, 9);
  EXPECT_EQ(entry.scroll, 40);
  EXPECT_EQ(forward.last(), false);
  EXPECT_EQ(history.Forward().topic, 0);
  // Two steps back from the second 9 reach the 7. Adding 3 there removes both nines, which leaves
  // 7 and 3.
  history.Back();
  history.Back();
  history.Add(3);  // drops the future
  EXPECT_EQ(history.GetEntries().size(), 2);
  EXPECT_EQ(history.GetEntries()[1].topic, 3);
  EXPECT_EQ(forward.last(), false);
}

// Each test gets its own help file, a cHelpSystem, without which ShowHelp only reports that help
// is not available, and a cMessageAnswers that collects message texts.
class HelpWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    QByteArray text = "<body>\n<ul>\n<li><a href=\"#1\">Alpha</a>\n<ul>\n<li><a href=\"#2\">Beta</a>\n</ul>\n"
                      "<li><a href=\"#3\">Gamma</a>\n</ul>\n";
    // Nine pages, of which only the first three are in the table of contents. Each links to the
    // next, and 9 % 9 + 1 takes the last back to page 1.
    for (int i = 1; i <= 9; ++i) {
      text += "<a name=\"" + QByteArray::number(i) + "\"></a>\n<p>page " + QByteArray::number(i);
      if (i == 2)
        text += " needle";
      text += " <a href=\"#" + QByteArray::number(i % 9 + 1) + "\">next</a></p>\n";
      // The filler makes each page much taller than the window, so that there is a scroll range to
      // store and restore.
      for (int line = 0; line < 80; ++line)
        text += "<p>filler line</p>\n";
    }
    text += "</body>\n";
    file = std::make_unique<cHelpFile>(text);
  }
  // Runs before the fixture's members are destroyed, so the window goes while its file and the
  // help system still exist. A test may have closed the window itself, hence the check.
  void TearDown() override
  {
    if (GetHelpWindow())
      delete GetHelpWindow();
  }
  // The help window reads the test's file in place of the installed one.
  cHelpWindow* Window()
  {
    // ShowHelp creates the window, so it has to come before SetHelpFile. Topic 1 does not remain
    // in the history: the next topic shown is its first entry.
    ShowHelp(1);
    cHelpWindow* window = GetHelpWindow();
    window->SetHelpFile(file->path);
    return window;
  }
  std::unique_ptr<cHelpFile> file;
  cHelpSystem helpSystem;
  cMessageAnswers answers;
};

// A plain TEST, because the fixture's cHelpSystem member would make help available.
TEST(HelpWindowWithoutSystem, SaysHelpIsNotAvailable)
{
  cMessageAnswers answers;
  ShowHelp(3);
  EXPECT_EQ(answers.Texts(), QStringList({"Help system not available!"}));
  EXPECT_EQ(GetHelpWindow(), nullptr);
}

TEST_F(HelpWindow, ShowsTopicsWithCaptionHistoryAndScrollPositions)
{
  cHelpWindow* window = Window();
  EXPECT_EQ(window->GetCaption(), QStringLiteral("Kelvo Help"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Kelvo Help"));
  EXPECT_FALSE(window->ShowsFile(file->path));
  ShowHelp(7);
  EXPECT_EQ(window->GetContent()->GetCurrentPage(), 7);
  EXPECT_EQ(window->GetHistory().GetEntries().size(), 1);
  EXPECT_FALSE(window->GetBackAction()->isEnabled());
  EXPECT_TRUE(window->GetBrowser()->toPlainText().startsWith(QStringLiteral("page 7")));
  ShowHelp(9);
  EXPECT_EQ(window->GetHistory().GetEntries().size(), 2);
  EXPECT_TRUE(window->GetBackAction()->isEnabled());
  EXPECT_EQ(Topics(window), QList<int>({7, 9}));

  // Leaving through a link stores the scroll position; Back restores it.
  window->resize(400, 300);
  // The scroll bar has no dependable range until the new size has been laid out.
  QApplication::processEvents();
  window->GetBrowser()->verticalScrollBar()->setValue(120);
  // The bar limits a value to its range, so the value it really took is read back. It must not be
  // 0, or a page simply shown from the top would pass as restored.
  const int stored = window->GetBrowser()->verticalScrollBar()->value();
  ASSERT_GT(stored, 0);
  window->slotAnchorClicked(QUrl(QStringLiteral("#3")));
  EXPECT_EQ(window->GetContent()->GetCurrentPage(), 3);
  EXPECT_EQ(Topics(window), QList<int>({7, 9, 3}));
  window->slotBack();
  EXPECT_EQ(window->GetContent()->GetCurrentPage(), 9);
  EXPECT_EQ(window->GetBrowser()->verticalScrollBar()->value(), stored);
  EXPECT_TRUE(window->GetForwardAction()->isEnabled());
  window->slotForward();
  EXPECT_EQ(window->GetContent()->GetCurrentPage(), 3);
  EXPECT_FALSE(window->GetForwardAction()->isEnabled());
  // After Back a new topic drops the forward entries.
  window->slotBack();
  // Back has returned to the 9, so choosing topic 2 replaces the 3 after it: 7, 9, 3 becomes 7, 9,
  // 2.
  window->slotShowHelpPage(window->FindTopicItem(2));
  EXPECT_EQ(Topics(window), QList<int>({7, 9, 2}));
  EXPECT_FALSE(window->GetForwardAction()->isEnabled());
  // The tree follows the page; clicking the page shown adds nothing.
  EXPECT_EQ(window->GetTree()->currentItem(), window->FindTopicItem(2));
  window->slotShowHelpPage(window->FindTopicItem(2));
  EXPECT_EQ(window->GetHistory().GetEntries().size(), 3);
  // A link that is no number shows page 0 and records nothing.
  window->slotAnchorClicked(QUrl(QStringLiteral("#abc")));
  EXPECT_EQ(window->GetContent()->GetCurrentPage(), 0);
  EXPECT_EQ(window->GetHistory().GetEntries().size(), 3);
}

TEST_F(HelpWindow, FindFiltersTheTreeMarksHitsAndRemembersTexts)
{
  cHelpWindow* window = Window();
  QComboBox* find = window->GetFindBox();
  find->setEditText(QStringLiteral("  nee*le "));
  // Editing the text only starts the timer. The test calls slotFind itself instead of waiting, and
  // slotFind stops the timer so the same search does not run again.
  EXPECT_TRUE(window->GetFindTimer()->isActive());
  window->slotFind();
  EXPECT_FALSE(window->GetFindTimer()->isActive());
  EXPECT_EQ(window->GetContent()->GetCurrentPage(), 2);
  // The blanks around the text are cut off before it is searched for and remembered.
  EXPECT_EQ(find->itemText(0), QStringLiteral("nee*le"));
  EXPECT_EQ(window->GetBrowser()->extraSelections().size(), 1);
  // Alpha stays visible for its child Beta, which has the hit and is bold.
  cHelpItem* alpha = window->FindTopicItem(1);
  cHelpItem* beta = window->FindTopicItem(2);
  cHelpItem* gamma = window->FindTopicItem(3);
  EXPECT_FALSE(alpha->isHidden());
  EXPECT_FALSE(alpha->font(0).bold());
  EXPECT_FALSE(beta->isHidden());
  EXPECT_TRUE(beta->font(0).bold());
  // Gamma has neither a hit of its own nor a child with one, so it is hidden.
  EXPECT_TRUE(gamma->isHidden());
  // A repeated text is only selected; a new one goes first.
  find->setEditText(QStringLiteral("page 3"));
  window->slotFind();
  find->setEditText(QStringLiteral("nee*le"));
  window->slotFind();
  // "page 3" went in above "nee*le"; repeating "nee*le" adds no third entry and leaves the order
  // alone, so index 1 is selected.
  EXPECT_EQ(find->count(), 2);
  EXPECT_EQ(find->itemText(0), QStringLiteral("page 3"));
  EXPECT_EQ(find->currentIndex(), 1);
  // Clearing shows every topic in normal weight.
  window->slotClearFind();
  EXPECT_FALSE(gamma->isHidden());
  EXPECT_FALSE(beta->font(0).bold());
  EXPECT_TRUE(window->GetBrowser()->extraSelections().isEmpty());
  // Find next with an empty box only selects the box's text.
  const int page = window->GetContent()->GetCurrentPage();
  window->slotEditFindNext();
  EXPECT_EQ(window->GetContent()->GetCurrentPage(), page);
}

TEST_F(HelpWindow, CollapseAllLeavesTheLevelsBelowExpanded)
{
  cHelpWindow* window = Window();
  window->slotCollapse();
  cHelpItem* alpha = window->FindTopicItem(1);
  EXPECT_FALSE(alpha->isExpanded());
  // Opened by hand so that the second collapse starts from a known state, however the window first
  // showed its tree.
  alpha->setExpanded(true);
  window->slotCollapse();
  EXPECT_FALSE(alpha->isExpanded());
  window->slotExpand();
  EXPECT_TRUE(alpha->isExpanded());
}

TEST_F(HelpWindow, ReloadKeepsThePageAndAClosedWindowStartsAfresh)
{
  cHelpWindow* window = Window();
  ShowHelp(3);
  window->slotLoadHelpData();
  EXPECT_EQ(window->GetContent()->GetCurrentPage(), 3);
  // Alpha and Gamma; a reload that kept the old items would give four.
  EXPECT_EQ(window->GetTree()->topLevelItemCount(), 2);
  window->close();
  // Closing only schedules the window's deletion. No event loop runs here, so the deferred delete
  // has to be delivered by hand before the window is gone.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(GetHelpWindow(), nullptr);
}
