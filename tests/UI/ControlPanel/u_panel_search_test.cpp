// The search of the control panel's tree: the words as patterns, the match against an
// item's summary and path, the walk with its folder and wrap-around, and the bar.
#include "../../application/window_cleanup.h"
#include "controls/iconset.h"
#include "file_contents.h"
#include "files.h"
#include "library/patterncombobox.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "UI/ControlPanel/u_panel_search.h"
#include "u_panel_tree_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace PanelSearchTest {

// A row with a summary and a search text of its own.
class tRow : public cPanelTreeBase {
public:
  tRow(QTreeWidget* tree, const QString& summary, const QString& path)
      : cPanelTreeBase(tree, QStringLiteral("row"), nullptr, nullptr, false, false), path(path)
  {
    SetSummaryText(summary);
  }
  QString SearchText() const override { return path; }

private:
  QString path;
};

TEST(PanelSearchMatch, WordsMatchWholeWordsOfTheSummaryOrThePath)
{
  QTreeWidget tree;
  const struct {
    const char* words;
    const char* summary;
    const char* path;
    bool match;
  } cases[] = {
      {"R1", "R1 resistor", "", true},
      {"R1", "R10 resistor", "", false},
      {"R1*", "R10 resistor", "", true},
      {"R1*", "R1 resistor", "", true},
      {"10?", "value 100", "", true},
      {"10?", "value 10", "", false},
      {"a\\?b", "a?b", "", true},
      {"a\\?b", "axb", "", false},
      {"a\\*b", "a*b", "", true},
      {"a\\*b", "aqqb", "", false},
      {"led", "Red LED", "", true},
      {"1.5", "pitch 1.5 mm", "", true},
      {"1.5", "pitch 105 mm", "", false},
      // Word boundaries: a bracket is found only next to a letter or digit.
      {"(x)", "call (x) now", "", false},
      {"(x)", "call f(x)y", "", true},
      {"[ab]", "a", "", false},
      {"chip resistor", "Chip resistor 0805", "/lib/x.lbr", true},
      {"chip parts", "Chip resistor", "/lib/parts.lbr", true},
      {"parts lib", "Chip resistor", "/lib/parts.lbr", false},
      {"parts nothing", "", "/lib/parts.lbr", true},
      {"nothing parts", "", "/lib/parts.lbr", false},
      {"  R1  ", "R1", "", true},
  };
  for (const auto& c : cases) {
    tRow row(&tree, QString::fromUtf8(c.summary), QString::fromUtf8(c.path));
    QList<QRegExp> patterns = MakeSearchPatterns(QString::fromUtf8(c.words));
    EXPECT_EQ(ItemMatchesSearch(&row, patterns), c.match) << c.words << " / " << c.summary << " / " << c.path;
  }
  EXPECT_TRUE(MakeSearchPatterns(QStringLiteral("   ")).isEmpty());
}

// A library whose device sets have these names.
QByteArray LibraryWith(const QStringList& devices)
{
  QByteArray sets;
  for (const QString& name : devices)
    sets += "<deviceset name=\"" + name.toUtf8() +
            "\"><description>Part</description><gates/><devices/></deviceset>\n";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\"><drawing><library>"
         "<description>Library</description><packages/><symbols/><devicesets>" +
         sets + "</devicesets></library></drawing></kelvo>\n";
}

class PanelSearch : public tPanelTreeTest {
protected:
  void SetUp() override
  {
    tPanelTreeTest::SetUp();
    panel = cControlPanel::Instance();
    tree = panel->GetMain()->GetTree();
    tree->clear();
    bar = panel->GetSearchBar();
  }
  void TearDown() override
  {
    tree->clear();
    tPanelTreeTest::TearDown();
  }
  void Write(const QString& name, const QByteArray& bytes)
  {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(root + QLatin1Char('/') + name).absolutePath()));
    ASSERT_TRUE(WriteFileBytes(root + QLatin1Char('/') + name, bytes));
  }
  cPanelTreeDir* Entry(const QString& name, const QStringList& folders)
  {
    QStringList paths;
    for (const QString& folder : folders) {
      EXPECT_TRUE(QDir().mkpath(root + QLatin1Char('/') + folder));
      paths << root + QLatin1Char('/') + folder;
    }
    return new cPanelTreeDir(tree, name, paths.join(QLatin1Char(';')), QString(), QStringLiteral("*.lbr"), 'A', false);
  }
  void Type(const QString& text) { bar->GetPatternBox()->setEditText(text); }
  QString Status() const { return panel->statusBar()->currentMessage(); }
  // Where the current item lies: its library file's name and its own name.
  QString Current() const
  {
    QTreeWidgetItem* item = tree->currentItem();
    if (!item)
      return QString();
    return (item->parent() ? item->parent()->text(0) + QLatin1Char('/') : QString()) + item->text(0);
  }

  cControlPanel* panel = nullptr;
  cPanelTree* tree = nullptr;
  cSearchBar* bar = nullptr;
};

TEST_F(PanelSearch, AWildcardFindsAPartInALibraryThatWasNeverOpenedThenTheNextOne)
{
  Write(QStringLiteral("one/a.lbr"), LibraryWith({"C1", "R10K"}));
  Write(QStringLiteral("one/b.lbr"), LibraryWith({"R1", "R2"}));
  Entry(QStringLiteral("Libraries"), {QStringLiteral("one")});
  Type(QStringLiteral("R1*"));
  bar->slotFindAgain();
  EXPECT_EQ(Current(), QStringLiteral("a.lbr/R10K"));
  EXPECT_TRUE(tree->currentItem()->parent()->isExpanded());
  bar->slotFindAgain();
  EXPECT_EQ(Current(), QStringLiteral("b.lbr/R1"));
  // Round the end of the only entry: back to the first match.
  bar->slotFindAgain();
  EXPECT_EQ(Current(), QStringLiteral("a.lbr/R10K"));
  // Backwards from there: the last match.
  bar->GetPatternBox()->setEditText(QStringLiteral("R1*"));
  QMetaObject::invokeMethod(bar, "slotFindPrev");
  EXPECT_EQ(Current(), QStringLiteral("b.lbr/R1"));
  EXPECT_FALSE(bar->IsForward());
  EXPECT_FALSE(bar->GetCancelButton()->isEnabled()) << "only while a search runs";
}

TEST_F(PanelSearch, ASearchInAFolderNeverLeavesItAndStartsAgainAtItsTop)
{
  Write(QStringLiteral("one/a.lbr"), LibraryWith({"R10K", "R1"}));
  Write(QStringLiteral("two/b.lbr"), LibraryWith({"R10K"}));
  cPanelTreeDir* entry = Entry(QStringLiteral("Libraries"), {QStringLiteral("one"), QStringLiteral("two")});
  ASSERT_EQ(entry->childCount(), 2);
  auto* one = static_cast<cPanelTreeDir*>(entry->child(0));
  ASSERT_EQ(one->text(0), QStringLiteral("one"));
  bar->show();
  Type(QStringLiteral("R1*"));
  one->SearchInFolder();
  EXPECT_EQ(bar->GetFolder(), one->GetDirPath());
  QStringList found;
  for (int i = 0; i < 4; ++i) {
    QMetaObject::invokeMethod(bar, "slotFindNext");
    found << Current();
  }
  // Both matches of the folder in turn, then round again; never the one in "two".
  ASSERT_EQ(found.size(), 4);
  EXPECT_EQ(QStringList(found.mid(0, 2)).filter(QStringLiteral("a.lbr/")).size(), 2) << found.join(',').toStdString();
  EXPECT_NE(found[0], found[1]);
  EXPECT_EQ(found.mid(2), found.mid(0, 2));
}

TEST_F(PanelSearch, PastTheLastEntryOnlyTheFirstEntryIsSearchedAgain)
{
  Write(QStringLiteral("one/a.lbr"), LibraryWith({"C1"}));
  Write(QStringLiteral("two/b.lbr"), LibraryWith({"R10K"}));
  Write(QStringLiteral("three/c.lbr"), LibraryWith({"C2"}));
  Entry(QStringLiteral("First"), {QStringLiteral("one")});
  Entry(QStringLiteral("Second"), {QStringLiteral("two")});
  cPanelTreeDir* third = Entry(QStringLiteral("Third"), {QStringLiteral("three")});
  third->setExpanded(true);
  tree->setCurrentItem(third->child(0));
  bar->show();
  Type(QStringLiteral("R1*"));
  bar->slotFindAgain();
  EXPECT_EQ(Current(), QStringLiteral("Third/c.lbr")) << "the match in Second is not reached";
  EXPECT_EQ(Status(), QStringLiteral("No match for search!"));
  // From the first entry it is.
  tree->setCurrentItem(tree->topLevelItem(0));
  bar->slotFindAgain();
  EXPECT_EQ(Current(), QStringLiteral("b.lbr/R10K"));
}

TEST_F(PanelSearch, TheBarSaysWhatHappenedAndAnEmptyPatternDoesNothing)
{
  Write(QStringLiteral("one/a.lbr"), LibraryWith({"C1", "C2", "C3"}));
  cPanelTreeDir* entry = Entry(QStringLiteral("Libraries"), {QStringLiteral("one")});
  panel->SearchInFolder();
  EXPECT_FALSE(bar->isHidden()) << "the first call shows the bar";
  panel->statusBar()->showMessage(QStringLiteral("before"));
  bar->slotFindAgain();
  EXPECT_EQ(Status(), QStringLiteral("before"));
  EXPECT_EQ(tree->currentItem(), nullptr);

  Type(QStringLiteral("zzz"));
  bar->slotFindAgain();
  EXPECT_EQ(Status(), QStringLiteral("No match for search!"));
  panel->SearchInFolder(QStringLiteral("@") + entry->text(0));
  EXPECT_EQ(Status(), QStringLiteral("No match for search in 'Libraries'!"));

  // A cancel while the walk lets the window work stops it.
  panel->SearchInFolder();
  QTimer::singleShot(0, bar->GetCancelButton(), [this] {
    EXPECT_TRUE(bar->GetCancelButton()->isEnabled());
    bar->GetCancelButton()->click();
  });
  bar->slotFindAgain();
  EXPECT_EQ(Status(), QStringLiteral("Search canceled!"));
  EXPECT_FALSE(bar->GetCancelButton()->isEnabled());

  // The clear button empties the text first, then hides the bar.
  auto* clear = bar->findChild<QPushButton*>(QStringLiteral("clearButton"));
  ASSERT_NE(clear, nullptr);
  clear->click();
  EXPECT_TRUE(bar->SearchText().isEmpty());
  EXPECT_FALSE(bar->isHidden());
  clear->click();
  EXPECT_TRUE(bar->isHidden());
}

// A link up the tree would give an endless chain of folders, and a link out of the
// entry's folder leads where the user's folders are not: the walk lists both and
// enters neither, so a word that is nowhere else ends in "No match" both ways.
TEST_F(PanelSearch, TheWalkEntersNoLinkUpTheTreeOrOutOfItsFolder)
{
  Write(QStringLiteral("projects/other/x.lbr"), LibraryWith({"C1"}));
  Write(QStringLiteral("outside/y.lbr"), LibraryWith({"ZZZQQQ"}));
  ASSERT_TRUE(QFile::link(QStringLiteral(".."), root + QStringLiteral("/projects/other/loop")));
  // Should the walk run away again, the cancel ends it and the test fails instead of
  // hanging.
  bool guarded = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, bar, [this, &guarded] {
    guarded = true;
    bar->GetCancelButton()->click();
  });
  bar->show();
  Type(QStringLiteral("zzzqqq"));
  // First the loop alone, then with the link out of the folder as well.
  for (const bool outward : {false, true}) {
    SCOPED_TRACE(outward ? "with the link out" : "the loop alone");
    if (outward)
      ASSERT_TRUE(QFile::link(root + QStringLiteral("/outside"), root + QStringLiteral("/projects/out")));
    tree->clear();
    cPanelTreeDir* entry = Entry(QStringLiteral("Projects"), {QStringLiteral("projects")});
    entry->setExpanded(true);
    QTreeWidgetItem* other = ChildNamed(entry, QStringLiteral("other"));
    ASSERT_NE(other, nullptr);
    other->setExpanded(true);
    QTreeWidgetItem* start = ChildNamed(other, QStringLiteral("x.lbr"));
    ASSERT_NE(start, nullptr);
    for (const char* slot : {"slotFindPrev", "slotFindNext"}) {
      SCOPED_TRACE(slot);
      tree->setCurrentItem(start);
      guard.start(20000);
      QMetaObject::invokeMethod(bar, slot);
      guard.stop();
      EXPECT_FALSE(guarded);
      EXPECT_EQ(Status(), QStringLiteral("No match for search!"));
      EXPECT_EQ(tree->currentItem(), start);
    }
    QTreeWidgetItem* loop = ChildNamed(other, QStringLiteral("loop"));
    ASSERT_NE(loop, nullptr) << "listed";
    EXPECT_EQ(loop->childCount(), 0) << "not entered";
    if (outward) {
      QTreeWidgetItem* out = ChildNamed(entry, QStringLiteral("out"));
      ASSERT_NE(out, nullptr) << "listed";
      EXPECT_EQ(out->childCount(), 0) << "not entered";
    }
  }
}

TEST_F(PanelSearch, ScreenshotOfTheBarAfterNoMatch)
{
  Write(QStringLiteral("one/a.lbr"), LibraryWith({"C1"}));
  Entry(QStringLiteral("Libraries"), {QStringLiteral("one")});
  panel->resize(900, 500);
  panel->show();
  panel->SearchInFolder();
  Type(QStringLiteral("R1*"));
  bar->slotFindAgain();
  QApplication::processEvents();
  EXPECT_EQ(Status(), QStringLiteral("No match for search!"));
  EXPECT_EQ(bar->objectName(), QStringLiteral("SearchBar"));
  const QImage shot = SaveScreenshot(panel, QStringLiteral("panel_search_no_match"));
  EXPECT_GT(CountInk(shot), 500);
}

// The walk over 2,000 rows against the bare pattern test of the same texts.
TEST(PanelSearchBenchmark, DISABLED_WalkOverTwoThousandRows)
{
  CloseEditorWindowsAndPanel();
  // The walk lets the window work after every row: it needs the window.
  cPanelTree& tree = *cControlPanel::Instance()->GetMain()->GetTree();
  tree.clear();
  QList<tRow*> rows;
  for (int i = 0; i < 2000; ++i)
    rows << new tRow(&tree, QStringLiteral("Part %1 of the seeded set").arg(i), QStringLiteral("/lib/p%1.lbr").arg(i));
  rows.last()->SetSummaryText(QStringLiteral("Target R10K"));
  QList<QRegExp> patterns = MakeSearchPatterns(QStringLiteral("R1* target"));
  QElapsedTimer clock;
  clock.start();
  int found = 0;
  for (int run = 0; run < 20; ++run)
    for (tRow* row : rows)
      found += row->text(2).indexOf(patterns[0]) >= 0 && row->text(2).indexOf(patterns[1]) >= 0 ? 1 : 0;
  const qint64 reference = std::max<qint64>(1, clock.nsecsElapsed());
  clock.restart();
  for (int run = 0; run < 20; ++run)
    EXPECT_EQ(FindMatchingItem(rows.first(), patterns, true, true, QString()), rows.last());
  const qint64 walk = clock.nsecsElapsed();
  EXPECT_EQ(found, 20);
  std::printf("search walk / pattern scan: %.2f\n", double(walk) / double(reference));
  tree.clear();
  CloseEditorWindowsAndPanel();
}

}  // namespace PanelSearchTest
