// The tree of the ADD dialog: its columns, the rows each mode lists for the libraries
// in use, their order, the gray variant rows, and the records a row leads back to.
#include "library/devicetreeview.h"

#include "library/lbrtoc.h"

#include "controls/iconset.h"

#include "add_dialog_libraries.h"
#include "process_runner.h"

#include <QBrush>
#include <QColor>
#include <QFileInfo>
#include <QStringList>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace DeviceTreeViewTest {

QStringList Headers(const QTreeWidget& tree)
{
  QStringList labels;
  for (int column = 0; column < tree.columnCount(); ++column)
    labels << tree.headerItem()->text(column);
  return labels;
}

QTreeWidgetItem* Find(const QTreeWidget& tree, const char* name)
{
  return tree.findItems(QLatin1String(name), Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

// The 3D rows of R carry the device's name: the n-th child of R's row.
QTreeWidgetItem* ThreeDRowOfR(const QTreeWidget& tree, int n)
{
  QTreeWidgetItem* r = Find(tree, "R");
  return r && r->childCount() > n ? r->child(n) : nullptr;
}

TEST(DeviceTreeView, ABoardTreeHasFourColumnsAndASchematicTreeAddsPopularity)
{
  cDeviceTreeView board(nullptr, QString(), false);
  cDeviceTreeView schematic(nullptr, QString(), true);
  EXPECT_EQ(Headers(board), (QStringList{QStringLiteral("Name"), QString(), QStringLiteral("Managed Folder"),
                                         QStringLiteral("Description")}));
  EXPECT_EQ(Headers(schematic), Headers(board) << QStringLiteral("Popularity"));
  EXPECT_TRUE(board.isSortingEnabled());
  EXPECT_EQ(board.sortColumn(), 0);
}

class FillLibraryTree : public cAddDialogLibraries
{
};

TEST_F(FillLibraryTree, ListsTheRowsOfEachModeForTheLibrariesInUse)
{
  const struct {
    const char* mode;
    bool schematic, packages, packages3d;
    const char* outline;
  } cases[] = {
    {"devices: a set of several devices gets a row of its own, a single device is named by its full name, "
     "two 3D packages go under their device, named by it",
     true, true, false,
     "ttl(74*00(74HC00, 74HC00D, 74LS00, 74LS00D), C, LED(LED3MM, LED5MM, LEDSMD), OPAMP-SO, R(R, R), R2, r3, "
     "R10)"},
    {"footprints with the 3D packages that serve them", false, true, false, "ttl(DIL14, SO8(R-A, R-B))"},
    {"3D packages, a 3D package of no package left out", false, false, true, "ttl(R-A, R-B)"},
    {"3D packages and the packages no 3D package names", false, true, true, "ttl(DIL14, R-A, R-B)"},
    {"symbols", false, false, false, "ttl(NAND, PWR, RES)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    cDeviceTreeView tree(nullptr, QString(), c.schematic);
    ::FillLibraryTree(cLbrToc::Instance(), &tree, c.schematic, c.packages, c.packages3d, false);
    EXPECT_EQ(Outline(tree), QLatin1String(c.outline));
  }
}

TEST_F(FillLibraryTree, RowsShowDescriptionsAndTheThreeDMarkOfModels)
{
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  cDeviceTreeView tree(nullptr, QString(), true);
  ::FillLibraryTree(cLbrToc::Instance(), &tree, true, true, false, false);
  EXPECT_EQ(tree.topLevelItem(0)->text(3), QStringLiteral("Logic and passives for the dialog tests"));
  EXPECT_EQ(Find(tree, "74*00")->text(3), QStringLiteral("Quad 2-input NAND gate"));
  EXPECT_EQ(Find(tree, "OPAMP-SO")->text(3), QStringLiteral("Operational amplifier")) << "the device set's";
  EXPECT_EQ(Find(tree, "74LS00D")->text(3), QStringLiteral("SO8")) << "a variant names its package";
  ASSERT_TRUE(ThreeDRowOfR(tree, 0));
  EXPECT_FALSE(ThreeDRowOfR(tree, 0)->icon(1).isNull());
  EXPECT_EQ(ThreeDRowOfR(tree, 0)->text(3), QStringLiteral("SO8"));
  EXPECT_TRUE(Find(tree, "R")->icon(1).isNull());
  EXPECT_TRUE(Find(tree, "R")->text(1).isEmpty());
}

TEST_F(FillLibraryTree, GraysOnlyTheRowsThatDoNotCarryTheirDeviceSet)
{
  for (const bool gray : {false, true}) {
    SCOPED_TRACE(gray ? "gray" : "plain");
    cDeviceTreeView tree(nullptr, QString(), true);
    ::FillLibraryTree(cLbrToc::Instance(), &tree, true, true, false, gray);
    const QColor plain = QTreeWidgetItem().foreground(0).color();
    for (const QTreeWidgetItem* row : {Find(tree, "74LS00"), ThreeDRowOfR(tree, 0), ThreeDRowOfR(tree, 1)})
      for (int column = 0; column < 3; ++column)
        EXPECT_EQ(row->foreground(column).color(), gray ? QColor(Qt::gray) : plain) << column;
    for (const char* name : {"74*00", "R", "OPAMP-SO", "ttl"})
      EXPECT_EQ(Find(tree, name)->foreground(0).color(), plain) << name;
  }
}

TEST_F(FillLibraryTree, RowsLeadBackToTheirDeviceAndDeviceSet)
{
  cDeviceTreeView tree(nullptr, QString(), true);
  ::FillLibraryTree(cLbrToc::Instance(), &tree, true, true, false, false);
  const struct {
    const char* row;
    const char* device;  // full name, null for none
    const char* deviceSet;
    bool variant;
  } cases[] = {
    {"74*00", "74HC00", "74*00", false},  // its first row
    {"74HC00D", "74HC00D", "74*00", true},
    {"R", "R", "R", false},
    {nullptr, "R", "R", true},  // a 3D row of R
    {"OPAMP-SO", "OPAMP-SO", "OPAMP", false},
    {"ttl", nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row ? c.row : "3D row");
    const QTreeWidgetItem* row = c.row ? Find(tree, c.row) : ThreeDRowOfR(tree, 1);
    ASSERT_TRUE(row);
    const tTocDevice* device = GetDeviceRecord(row);
    const tTocDeviceSet* set = GetDeviceSetRecord(row);
    EXPECT_EQ(device ? device->fullName : QString(), QLatin1String(c.device));
    EXPECT_EQ(set ? set->name : QString(), QLatin1String(c.deviceSet));
    EXPECT_EQ(GetDeviceLibrary(row) != nullptr, c.deviceSet != nullptr);
    EXPECT_EQ(IsVariantRow(row), c.variant);
  }
}

TEST_F(FillLibraryTree, ThePopularityColumnSortsByTheNumberAndKeepsRowsWithoutIt)
{
  cDeviceTreeView tree(nullptr, QString(), true);
  ::FillLibraryTree(cLbrToc::Instance(), &tree, true, true, false, false);
  tree.sortByColumn(4, Qt::AscendingOrder);
  const auto less = [&](const char* a, const char* b) { return *Find(tree, a) < *Find(tree, b); };
  EXPECT_TRUE(less("74HC00", "74LS00D")) << "7 before 8";
  EXPECT_TRUE(less("74LS00D", "74LS00")) << "8 before 57, though the names sort the other way";
  EXPECT_FALSE(less("74LS00", "74LS00D"));
  // Without the attribute both compare by the empty column: neither is before the other.
  EXPECT_FALSE(less("74HC00D", "74LS00"));
  EXPECT_FALSE(less("74LS00", "74HC00D"));
}

TEST_F(FillLibraryTree, ALibraryListRowFollowsItsEntryWhileItLives)
{
  cLbrTocLibrary* library = cLbrToc::Instance().GetLibraries().value(0);
  ASSERT_TRUE(library);
  QTreeWidget list;
  auto* row = new cDeviceListItemLibraryWithIcons(&list, library);
  EXPECT_EQ(row->text(1), library->name);
  EXPECT_TRUE(row->text(2).isEmpty()) << "a local file has no version";
  library->name = QStringLiteral("renamed");
  emit library->OnLibraryUpdated();
  EXPECT_EQ(row->text(1), QStringLiteral("renamed"));
  delete row;
  emit library->OnLibraryUpdated();  // nobody left to tell
  EXPECT_EQ(list.topLevelItemCount(), 0);
}

TEST(LibraryVersionText, EmptyWithoutVersionElseTheNumberWithTheEditMark)
{
  cLbrToc toc;
  cLbrTocLibrary library(&toc, cLibraryUniqueIdentifier(QStringLiteral("urn:velm.kelvo:library:7"), 3, 1,
                                                        QStringLiteral("cloud")),
                         false);
  EXPECT_EQ(LibraryVersionText(&library), QStringLiteral("3 + Edits"));
  library.location.flag = 0;
  EXPECT_EQ(LibraryVersionText(&library), QStringLiteral("3"));
  library.location.number = -1;
  EXPECT_EQ(LibraryVersionText(&library), QString());
}

} // namespace DeviceTreeViewTest
