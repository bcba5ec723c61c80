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
#include <QMap>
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
  // Runs a search slot of the bar. Should the walk run away, the cancel ends it and the
  // test fails instead of hanging: true when the guard had to cancel after `ms`.
  bool GuardedSearch(const char* slot, int ms, qint64* spentNs = nullptr)
  {
    bool guarded = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, bar, [this, &guarded] {
      guarded = true;
      bar->GetCancelButton()->click();
    });
    QElapsedTimer clock;
    guard.start(ms);
    clock.start();
    QMetaObject::invokeMethod(bar, slot);
    if (spentNs)
      *spentNs = clock.nsecsElapsed();
    guard.stop();
    return guarded;
  }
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
      EXPECT_FALSE(GuardedSearch(slot, 20000));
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

// Projects of the folders d0 to d(levels - 1), each with a copy of a library; with links
// set, each also holds two links, p and q, to the next folder. The last folder is empty.
void WriteLinkedFolders(const QString& root, int levels, bool links)
{
  const QByteArray library = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/data/expnet/demo.lbr"));
  ASSERT_FALSE(library.isEmpty());
  for (int i = 0; i < levels; ++i) {
    const QString folder = root + QStringLiteral("/d%1").arg(i);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/f.lbr"), library));
    for (const char* link : {"p", "q"})
      if (links)
        ASSERT_TRUE(QFile::link(QStringLiteral("../d%1").arg(i + 1), folder + QLatin1Char('/') + QLatin1String(link)));
  }
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/d%1").arg(levels)));
}

// Each folder d0 to d13 of the projects holds a library and two links, p and q, to the
// next one; d14 is empty. Walked at every place the links lead to, the fourteen levels
// would take 2^14 walks of the last folder; walked once each, a word that is nowhere
// ends in "No match" both ways, each folder entered at one place only.
TEST_F(PanelSearch, AFolderThatLinksReachFromManyPlacesIsEnteredOnce)
{
  const int levels = 14;
  WriteLinkedFolders(Path(QStringLiteral("projects")), levels, true);
  bar->show();
  Type(QStringLiteral("zzzqqq"));
  for (const char* slot : {"slotFindPrev", "slotFindNext"}) {
    SCOPED_TRACE(slot);
    tree->clear();
    cPanelTreeDir* entry = Entry(QStringLiteral("Projects"), {QStringLiteral("projects")});
    entry->setExpanded(true);
    QTreeWidgetItem* d0 = ChildNamed(entry, QStringLiteral("d0"));
    ASSERT_NE(d0, nullptr);
    d0->setExpanded(true);
    QTreeWidgetItem* start = ChildNamed(d0, QStringLiteral("f.lbr"));
    ASSERT_NE(start, nullptr);
    tree->setCurrentItem(start);
    ASSERT_FALSE(GuardedSearch(slot, 20000));
    EXPECT_EQ(Status(), QStringLiteral("No match for search!"));
    EXPECT_EQ(tree->currentItem(), start);
    // Where each folder was entered: the places that were read, by the folder they show.
    QMap<QString, int> entered;
    QList<QTreeWidgetItem*> items{entry};
    while (!items.isEmpty()) {
      QTreeWidgetItem* item = items.takeFirst();
      if (item->childCount() > 0)
        if (const auto* folder = dynamic_cast<const cPanelTreeDir*>(item))
          ++entered[QFileInfo(folder->GetDirPath()).canonicalFilePath()];
      for (int i = 0; i < item->childCount(); ++i)
        items << item->child(i);
    }
    for (int i = 0; i < levels; ++i)
      EXPECT_EQ(entered.value(Path(QStringLiteral("projects/d%1").arg(i))), 1) << i;
  }
}

// A folder that two links and its own place show: Next finds its part at each of them in
// turn, in the walk's order, as it did when each was walked. A word beyond them is found
// with the folder entered at the first place only.
TEST_F(PanelSearch, AFolderShownAtSeveralPlacesIsFoundAtEachInTurnAndEnteredAtTheFirst)
{
  Write(QStringLiteral("projects/c/r.lbr"), LibraryWith({"R77"}));
  Write(QStringLiteral("projects/z/s.lbr"), LibraryWith({"R99"}));
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("projects/a"))));
  for (const char* link : {"p", "q"})
    ASSERT_TRUE(QFile::link(QStringLiteral("../c"), Path(QStringLiteral("projects/a/") + QLatin1String(link))));
  bar->show();
  // The place of the current item: the folders above it up to the entry.
  const auto place = [this] {
    QStringList names;
    for (QTreeWidgetItem* item = tree->currentItem(); item && item->parent(); item = item->parent())
      names.prepend(item->text(0));
    return names.join(QLatin1Char('/'));
  };
  cPanelTreeDir* entry = Entry(QStringLiteral("Projects"), {QStringLiteral("projects")});
  tree->setCurrentItem(entry);
  Type(QStringLiteral("R77"));
  QStringList found;
  for (int i = 0; i < 4; ++i) {
    QMetaObject::invokeMethod(bar, "slotFindNext");
    found << place();
  }
  EXPECT_EQ(found, (QStringList{"a/p/r.lbr/R77", "a/q/r.lbr/R77", "c/r.lbr/R77", "a/p/r.lbr/R77"}));

  tree->clear();
  entry = Entry(QStringLiteral("Projects"), {QStringLiteral("projects")});
  tree->setCurrentItem(entry);
  Type(QStringLiteral("R99"));
  QMetaObject::invokeMethod(bar, "slotFindNext");
  EXPECT_EQ(place(), QStringLiteral("z/s.lbr/R99"));
  QTreeWidgetItem* a = ChildNamed(entry, QStringLiteral("a"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(ChildNamed(a, QStringLiteral("p")), nullptr);
  EXPECT_EQ(ChildNames(ChildNamed(a, QStringLiteral("p"))), QStringList{"r.lbr"});
  ASSERT_NE(ChildNamed(a, QStringLiteral("q")), nullptr);
  EXPECT_EQ(ChildNamed(a, QStringLiteral("q"))->childCount(), 0) << "listed, not entered";
  ASSERT_NE(ChildNamed(entry, QStringLiteral("c")), nullptr);
  EXPECT_EQ(ChildNamed(entry, QStringLiteral("c"))->childCount(), 0) << "listed, not entered";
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

// A search for a word that is nowhere, backwards from d0/f.lbr, over the projects of
// linked folders against the same folders without links, at 8 and 14 levels. Walked
// once each, the linked folders cost about what the plain ones do at both depths.
class PanelSearchLinkBenchmark : public PanelSearch {
protected:
  // The nanoseconds of the search; -1 when the guard had to cancel it after a minute.
  qint64 SearchAt(int levels, bool links)
  {
    const QString projects = Path(QStringLiteral("%1-%2").arg(links ? "linked" : "plain").arg(levels));
    WriteLinkedFolders(projects, levels, links);
    tree->clear();
    auto* entry = new cPanelTreeDir(tree, QStringLiteral("Projects"), projects, QString(), QStringLiteral("*.lbr"), 'A',
                                    false);
    entry->setExpanded(true);
    QTreeWidgetItem* d0 = ChildNamed(entry, QStringLiteral("d0"));
    if (!d0)
      return -1;
    d0->setExpanded(true);
    tree->setCurrentItem(ChildNamed(d0, QStringLiteral("f.lbr")));
    qint64 spent = 0;
    return GuardedSearch("slotFindPrev", 60000, &spent) ? -1 : std::max<qint64>(1, spent);
  }
};

TEST_F(PanelSearchLinkBenchmark, DISABLED_LinkedFoldersAgainstPlainOnes)
{
  bar->show();
  Type(QStringLiteral("zzzqqq"));
  for (const int levels : {8, 14}) {
    const qint64 plain = SearchAt(levels, false);
    const qint64 linked = SearchAt(levels, true);
    ASSERT_GT(plain, 0);
    if (linked < 0)
      std::printf("%d levels: linked search cancelled after 60 s (plain %.3f s)\n", levels, plain / 1e9);
    else
      std::printf("%d levels: linked / plain search: %.2f (%.3f s / %.3f s)\n", levels, double(linked) / double(plain),
                  linked / 1e9, plain / 1e9);
  }
}

}  // namespace PanelSearchTest
