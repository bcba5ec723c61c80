// A schematic design manager section over the sheets tree and the parts list of a small
// schematic, offscreen: counts, search columns, the type filter, the menus and the
// deferred sorting.
#include "UI/SchDesignManager/schdesignmanagerpartsmodel.h"
#include "UI/SchDesignManager/schdesignmanagersectionview.h"
#include "UI/SchDesignManager/schdesignmanagersheetsmodel.h"
#include "UI/SchDesignManager/schdesignmanagertreeview.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "dialogs/widgets/searchwidget.h"

#include "manager_schematic.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

#include <memory>

using ManagerSchematic::tSchematic;

namespace {

// The label is looked up by its object name, so "statusMessage" has to stay the same in the
// section. findChild gives null when no such child exists, and the call to text() would then crash
// instead of failing a check.
QString Status(const SchDesignManagerSectionView& section)
{
  return section.findChild<QLabel*>(QStringLiteral("statusMessage"))->text();
}

// Reads the column names from the include buttons of the search popup. They come in the order of
// the button group, and the tests compare whole lists, so a changed order fails as much as a
// missing column.
QStringList SearchColumns(const SchDesignManagerSectionView& section)
{
  QStringList names;
  auto* search = section.findChild<SearchWidget*>(QStringLiteral("filterWidget"));
  for (QAbstractButton* button : search->GetPopup()->GetIncludeGroup()->buttons())
    names << button->text();
  return names;
}

// The sheets tree, the parts of the chosen sheets and a section for each.
struct tSections {
  // Members are built in this order and destroyed in reverse. Both models take the drawing from
  // the fixture, and both sections show the models, so the fixture has to come first and the
  // sections last.
  tSchematic fixture;
  cSchDesignManagerSheetsModel sheets;
  cSchDesignManagerPartsModel parts;
  SchDesignManagerSectionView sheetsSection;
  SchDesignManagerSectionView partsSection;

  // Only the parts section is set up with the type filter, the second argument of SetModel. The
  // parts list stays empty until Choose fills it.
  explicit tSections(bool thirdSheet = true)
      : fixture(thirdSheet), sheets(fixture.drawing.get()), parts(fixture.drawing.get())
  {
    sheetsSection.SetModel(&sheets, false);
    partsSection.SetModel(&parts, true);
    sheetsSection.GetTreeView()->expandAll();
  }

  // Chooses the rows of the sheets section whose texts are given, as the page does.
  void Choose(const QStringList& texts)
  {
    QTreeView* tree = sheetsSection.GetTreeView();
    // Choices do not add up between calls: a second Choose replaces the rows of the first.
    tree->selectionModel()->clearSelection();
    for (const QString& text : texts) {
      // The search runs on the model of the view, not on the sheets model, because the selection
      // model accepts only indexes of the model it belongs to. It has to be recursive, since the
      // sheet rows lie below the top-level "All Sheets" row.
      const QModelIndexList found =
          tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, text, 1,
                               Qt::MatchExactly | Qt::MatchRecursive);
      // A failed ASSERT returns from Choose only. The parts are then not populated, and the
      // calling test goes on with the old list.
      ASSERT_EQ(found.size(), 1) << text.toStdString();
      tree->selectionModel()->select(found.first(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The parts are filled by this direct call, so changing the selection of the tree without it
    // would leave the list as it was.
    parts.Populate(tree->selectionModel());
  }
};

}  // namespace

TEST(SchDesignManagerTreeView, StartsSortedByTheFirstColumnWithAMenuHeader)
{
  SchDesignManagerTreeView view;
  EXPECT_EQ(view.model(), nullptr);
  EXPECT_EQ(view.header()->sortIndicatorSection(), 0);
  EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_TRUE(qobject_cast<ContextMenuHeaderView*>(view.header()));
  EXPECT_FALSE(view.testAttribute(Qt::WA_MacShowFocusRect));
}

// The counts differ in depth: shown and total count top-level rows, while selected counts rows at
// any level. Two chosen sheets therefore read "1 of 1 shown (2 selected)", as both lie below the
// single top row.
TEST(SchDesignManagerSectionView, CountsTopLevelRowsAndEveryChosenRow)
{
  tSections sections;
  // One "All Sheets" row, whatever the number of sheets.
  EXPECT_EQ(Status(sections.sheetsSection), QStringLiteral("1 of 1 shown (0 selected)"));
  EXPECT_EQ(Status(sections.partsSection), QStringLiteral("0 of 0 shown (0 selected)"));
  sections.Choose({QStringLiteral("Sheet 1/3"), QStringLiteral("Sheet 2/3")});
  EXPECT_EQ(Status(sections.sheetsSection), QStringLiteral("1 of 1 shown (2 selected)"));
  EXPECT_EQ(Status(sections.partsSection), QStringLiteral("8 of 8 shown (0 selected)"));
  sections.partsSection.SelectFirstRow();
  EXPECT_EQ(Status(sections.partsSection), QStringLiteral("8 of 8 shown (1 selected)"));
  // The spy starts after SelectFirstRow, so the one signal counted comes from EmitSelectionChanged
  // alone.
  QSignalSpy current(&sections.partsSection, &SchDesignManagerSectionView::CurrentChanged);
  sections.partsSection.EmitSelectionChanged();
  EXPECT_EQ(current.count(), 1);
}

TEST(SchDesignManagerSectionView, SearchUsesTheSortRoleColumns)
{
  tSections sections;
  EXPECT_EQ(SearchColumns(sections.partsSection),
            (QStringList{"Type", "Name", "Value", "Library", "Device", "Gate", "Footprint", "Module"}));
  EXPECT_EQ(SearchColumns(sections.sheetsSection), (QStringList{"Name", "Type"}));
  sections.Choose({QStringLiteral("All Sheets")});
  // Each entry gives a search text and the rows left of the ten. The filters replace each other:
  // "Sheet" leaves 0 rows, yet "BETA" after it finds 3. Sheet texts such as "2/3" find nothing
  // among the parts.
  struct tCase {
    const char* text;
    int shown;
  } const cases[] = {{"", 10}, {"R2", 1}, {"2/3", 0}, {"1/1", 0}, {"Sheet", 0}, {"BETA", 3}, {"LM", 2}};
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.text);
    // FixedString takes the text literally, so no character acts as a pattern, and the search
    // ignores case.
    sections.partsSection.FilterChanged(QRegExp(QString::fromLatin1(test.text), Qt::CaseInsensitive,
                                                QRegExp::FixedString));
    EXPECT_EQ(sections.partsSection.GetTreeView()->model()->rowCount(), test.shown);
  }
}

TEST(SchDesignManagerSectionView, WithoutSortRolesNothingIsSearched)
{
  // A plain item model offers no sort role columns, so the section has nothing to search in. It is
  // declared before the section and so outlives it.
  QStandardItemModel plain;
  for (const char* text : {"alpha", "beta", "gamma"})
    plain.appendRow(new QStandardItem(QString::fromLatin1(text)));
  SchDesignManagerSectionView section;
  section.SetModel(&plain, false);
  EXPECT_TRUE(SearchColumns(section).isEmpty());
  // Searching the texts would leave one row, "beta". All three stay because no column takes part
  // in the search.
  section.FilterChanged(QRegExp(QStringLiteral("beta")));
  EXPECT_EQ(section.GetTreeView()->model()->rowCount(), 3);
  // Neither a type filter nor a listing model: the type slots do nothing.
  QSignalSpy types(&section, &SchDesignManagerSectionView::VisibleTypesChanged);
  section.SetVisibleTypes({otInstance});
  section.SetHiddenTypes({otInstance});
  EXPECT_EQ(types.count(), 0);
  EXPECT_EQ(section.GetTreeView()->model()->rowCount(), 3);
}

TEST(SchDesignManagerSectionView, TypeFilterShowsOnlyListedTypes)
{
  tSections sections;
  sections.Choose({QStringLiteral("Sheet 1/3")});
  // Six rows; the last one made a row without object.
  ASSERT_EQ(sections.parts.rowCount(), 6);
  // An invalid value removes the object from the last row, index 5 of 6. The type filter hides
  // such a row, but the total still counts it: 5 of 6.
  sections.parts.setData(sections.parts.index(5, 0), QVariant(), UserRole::AnyObjectRole);
  sections.partsSection.SetModel(&sections.parts, true);
  EXPECT_EQ(Status(sections.partsSection), QStringLiteral("5 of 6 shown (0 selected)"));

  QSignalSpy types(&sections.partsSection, &SchDesignManagerSectionView::VisibleTypesChanged);
  // Each call replaces the hidden types instead of adding to them. Hiding nets changes nothing, as
  // no row is one; hiding module instances takes 5 rows to 3; the empty list brings back all 5.
  sections.partsSection.SetHiddenTypes({otNet});
  EXPECT_EQ(Status(sections.partsSection), QStringLiteral("5 of 6 shown (0 selected)"));
  sections.partsSection.SetHiddenTypes({otModuleInstance});
  EXPECT_EQ(Status(sections.partsSection), QStringLiteral("3 of 6 shown (0 selected)"));
  sections.partsSection.SetHiddenTypes({});
  EXPECT_EQ(Status(sections.partsSection), QStringLiteral("5 of 6 shown (0 selected)"));
  // The signal comes once per call, also for the first one, which left the number of rows
  // unchanged.
  EXPECT_EQ(types.count(), 3);
}

TEST(SchDesignManagerSectionView, MenusOfTheSection)
{
  tSections sections;
  SchDesignManagerSectionView& section = sections.sheetsSection;
  section.AddExpandCollapseActions();
  // Counts the entries that are titled "View" and also carry a submenu; each match adds 1 to the
  // sum.
  const auto views = [&section]() {
    int count = 0;
    for (QAction* action : section.OptionsMenu()->actions())
      count += action->menu() && action->text() == QStringLiteral("View");
    return count;
  };
  EXPECT_EQ(views(), 0);
  // The View submenu is made only when the menu is about to show. Two openings in a row have to
  // leave one such entry, not one for each opening.
  section.OnMenuAboutToShow();
  section.OnMenuAboutToShow();
  QApplication::processEvents();
  EXPECT_EQ(views(), 1);
  QStringList texts;
  for (QAction* action : section.OptionsMenu()->actions())
    texts << action->text();
  EXPECT_EQ(texts, (QStringList{"Select all", "Select none", "Expand all", "Collapse all", "View"}));
  // This relies on View being the last entry, as the list above expects. A last action without a
  // submenu would give null here.
  QMenu* view = section.OptionsMenu()->actions().last()->menu();
  QStringList viewTexts;
  // Separators are left out, as they would put extra entries between the expected texts.
  for (QAction* action : view->actions())
    if (!action->isSeparator())
      viewTexts << action->text();
  EXPECT_EQ(viewTexts, (QStringList{"Size all columns to fit", "Name", "Type"}));

  auto* more = section.findChild<QPushButton*>(QStringLiteral("dmsvMoreButton"));
  ASSERT_TRUE(more);
  EXPECT_FALSE(more->isEnabled());
  // The button follows the menu only through UpdateMoreButton: with an empty menu it stays
  // disabled, with one action it is enabled and gets the menu. After ClearMoreMenu a further
  // update disables it and takes the menu away.
  section.UpdateMoreButton();
  EXPECT_FALSE(more->isEnabled());
  // The slot only has to exist on the section; the action is never triggered here.
  section.AddMoreAction(QStringLiteral("Rename"), &section, SLOT(ClearSearch()));
  section.UpdateMoreButton();
  EXPECT_TRUE(more->isEnabled());
  EXPECT_EQ(more->menu(), section.MoreMenu());
  section.ClearMoreMenu();
  section.UpdateMoreButton();
  EXPECT_FALSE(more->isEnabled());
  EXPECT_EQ(more->menu(), nullptr);
}

TEST(SchDesignManagerSectionView, SortingComesOnASecondAfterTheModel)
{
  tSections sections;
  QTreeView* tree = sections.sheetsSection.GetTreeView();
  sections.sheetsSection.SetModel(&sections.sheets, false);
  // The page turns sorting off for the sheets list right after setting it up.
  tree->setSortingEnabled(false);
  // 300 ms is well before the second is up, so sorting is still off. The next 1200 ms bring the
  // total to about 1500 ms, when the delayed step has turned it on in spite of the call above.
  QTest::qWait(300);
  EXPECT_FALSE(tree->isSortingEnabled());
  QTest::qWait(1200);
  EXPECT_TRUE(tree->isSortingEnabled());

  // A section gone before its second is up leaves nothing behind.
  {
    SchDesignManagerSectionView brief;
    brief.SetModel(&sections.parts, true);
  }
  // Nothing is compared here. The wait carries the test past the moment when the delayed step of
  // the destroyed section would run, and a step that still used it could crash.
  QTest::qWait(1200);
}

TEST(SchDesignManagerSectionView, NoModelAfterAModel)
{
  tSections sections;
  sections.Choose({QStringLiteral("All Sheets")});
  // A QPointer turns null when its object is deleted, which makes the end of the proxy visible
  // without touching it.
  QPointer<QAbstractItemModel> proxy = sections.partsSection.GetTreeView()->model();
  sections.partsSection.SetModel(nullptr, true);
  EXPECT_EQ(sections.partsSection.GetTreeView()->model(), nullptr);
  EXPECT_EQ(Status(sections.partsSection), QStringLiteral("0 of 0 shown (0 selected)"));
  // No event loop runs in the test body, so deletions put off with deleteLater have to be
  // delivered explicitly.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(proxy.isNull());
  // Later changes of the list no longer reach the section.
  sections.parts.Refresh();
  EXPECT_EQ(Status(sections.partsSection), QStringLiteral("0 of 0 shown (0 selected)"));
  // After Refresh the list has no rows to show, so setting it again still gives zero counts.
  sections.partsSection.SetModel(&sections.parts, true);
  EXPECT_EQ(Status(sections.partsSection), QStringLiteral("0 of 0 shown (0 selected)"));
}

// A model set again drops the section's proxies; until the event loop takes them they
// no longer follow the list.
TEST(SchDesignManagerSectionView, DroppedProxiesStopFollowingTheList)
{
  // With the type filter two proxies are stacked, and the lower one reads the list. Without it the
  // shown proxy reads the list directly. The test picks the reading one in both cases.
  for (const bool useTypeFilter : {true, false}) {
    SCOPED_TRACE(useTypeFilter ? "with type filter" : "without type filter");
    tSections sections;
    sections.Choose({QStringLiteral("Sheet 1/3")});
    SchDesignManagerSectionView& section = sections.partsSection;
    section.SetModel(&sections.parts, useTypeFilter);
    auto* shown = qobject_cast<QSortFilterProxyModel*>(section.GetTreeView()->model());
    ASSERT_TRUE(shown);
    // The proxy that reads the list itself.
    const QPointer<QSortFilterProxyModel> dropped =
        useTypeFilter ? qobject_cast<QSortFilterProxyModel*>(shown->sourceModel()) : shown;
    ASSERT_TRUE(dropped);
    ASSERT_EQ(dropped->sourceModel(), &sections.parts);
    const int rows = dropped->rowCount();
    section.SetModel(&sections.parts, useTypeFilter);
    sections.Choose({QStringLiteral("All Sheets")});
    // Guards the comparison below: if the list still had its 6 rows, an unchanged count in the
    // dropped proxy would prove nothing.
    ASSERT_NE(sections.parts.rowCount(), 6);
    // The proxy has to be alive still, as its deletion waits for the event loop. That gap is the
    // time in which it must not follow the list.
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->rowCount(), rows);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dropped.isNull());
  }
}

TEST(SchDesignManagerSectionView, ScreenshotOfThePartsOfAllSheets)
{
  tSections sections(false);
  sections.Choose({QStringLiteral("All Sheets")});
  SchDesignManagerSectionView& section = sections.partsSection;
  section.SetTitle(QStringLiteral("Parts"));
  section.resize(760, 300);
  section.show();
  // Gives the window time to handle its show and paint events before the picture is taken.
  QTest::qWait(50);
  const QImage picture = SaveScreenshot(&section, QStringLiteral("schematic_parts_section"));
  EXPECT_EQ(picture.size(), section.size());
  // A blank picture of the right size would pass the check above; the ink count makes sure that
  // something was drawn.
  EXPECT_GT(CountInk(picture), 1000);
  EXPECT_EQ(Status(section), QStringLiteral("10 of 10 shown (0 selected)"));
}
