// The figures of the fly-out's "Board" page: how each kind of row prints its value, the
// tree's shape, and the figures of boards with and without outline, drills and copper.
#include "cam_ui/boardpropertiesmodel.h"

#include "cam_ui/processor/drillcollector.h"
#include "checks/designrules.h"
#include "message_answers.h"
#include "model/o_drawin.h"

#include "processor/drill_board.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

#include <utility>

namespace BoardPropertiesTest {

using namespace DrillBoardTest;

// The metric and imperial cells of the row with this label under the group.
std::pair<QString, QString> Cells(const cBoardPropertiesModel& model, const QString& group,
                                  const QString& row)
{
  // Groups are the top-level rows and figures sit one level below, both found by the label in
  // column 0. The first match wins. A group without the row does not end the search, so a later
  // group with the same label would still be looked at.
  for (int g = 0; g < model.rowCount(); ++g) {
    const QModelIndex groupIndex = model.index(g, 0);
    if (model.data(groupIndex).toString() != group)
      continue;
    for (int r = 0; r < model.rowCount(groupIndex); ++r)
      if (model.data(model.index(r, 0, groupIndex)).toString() == row)
        return {model.data(model.index(r, 1, groupIndex)).toString(),
                model.data(model.index(r, 2, groupIndex)).toString()};
  }
  // Not fatal: the empty pair returned next lets the caller go on and report its remaining rows.
  ADD_FAILURE() << "no row " << qPrintable(group) << " / " << qPrintable(row);
  return {};
}

// One expected line of the page. The fields are plain pointers, so a table can be written as
// nested braces; they must point to text that outlives the table, as string literals do.
struct tRow {
  const char* group;
  const char* row;
  const char* metric;
  const char* imperial;
};

// Looks each row up afresh by its labels, so the order of the expected rows does not matter and
// rows left out are not checked.
void ExpectRows(const cBoardPropertiesModel& model, const std::vector<tRow>& rows)
{
  for (const tRow& r : rows) {
    SCOPED_TRACE(std::string(r.group) + " / " + r.row);
    const auto cells = Cells(model, QLatin1String(r.group), QLatin1String(r.row));
    EXPECT_EQ(cells.first, QLatin1String(r.metric));
    EXPECT_EQ(cells.second, QLatin1String(r.imperial));
  }
}

TEST(BoardPropertiesModel, EachKindPrintsItsValueInBothColumns)
{
  // Lengths are held in units of 1/320000 mm, so 320000 prints as 1.00mm and, divided by 25.4, as
  // 0.039in. Areas are in square units; the product is computed in double because 320000 x 320000
  // does not fit a 32-bit int. 1 mm2 is 0.00155 in2 and rounds to 0.00. A density is per square
  // centimetre, and an inch column shows it times 6.4516. Counts and plain values leave the
  // imperial column empty.
  struct tCase {
    int kind;
    QVariant value;
    const char* metric;
    const char* imperial;
  } cases[] = {
      {bpkLength, QVariant(320000), "1.00mm", "0.039in"},
      {bpkArea, QVariant(320000.0 * 320000.0), "1.00mm2", "0.00in2"},
      {bpkDensity, QVariant(1.0), "1.00cm-2", "6.45in-2"},
      {bpkCount, QVariant(7), "7", ""},
      {bpkValue, QVariant(QStringLiteral("FR4")), "FR4", ""},
      {bpkGroup, QVariant(QString()), "", ""},
      // An empty value prints as zero.
      {bpkLength, QVariant(), "0.00mm", "0.000in"},
      {bpkArea, QVariant(), "0.00mm2", "0.00in2"},
      {bpkDensity, QVariant(), "0.00cm-2", "0.00in-2"},
      // The unused kind and unknown kinds show nothing.
      {1, QVariant(5), "", ""},
      {9, QVariant(5), "", ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.kind);
    // The item gets a function rather than a value. It captures the case by reference, which is
    // fine because the item lives no longer than this turn of the loop.
    cBoardPropertyItem item(QStringLiteral("Label"), c.kind, nullptr, [&c]() { return c.value; });
    EXPECT_EQ(item.Cell(0), QStringLiteral("Label"));
    EXPECT_EQ(item.Cell(1), QLatin1String(c.metric));
    EXPECT_EQ(item.Cell(2), QLatin1String(c.imperial));
    // Column 3 lies past the last one and gives an empty text.
    EXPECT_EQ(item.Cell(3), QString());
  }
}

TEST(BoardPropertiesModel, TheTreeHasItsGroupsAndOnlyTheFirstColumnUnfolds)
{
  cMessageAnswers answers;
  // An empty board is enough: the tree's shape does not depend on what the board holds.
  auto loaded = Board(QString(), QString());
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  cDrillCollector collector(loaded.drawing.get());
  cBoardPropertiesModel model(&collector, nullptr);
  QStringList groups;
  QList<int> sizes;
  for (int g = 0; g < model.rowCount(); ++g) {
    const QModelIndex group = model.index(g, 0);
    groups << model.data(group).toString();
    sizes << model.rowCount(group);
    EXPECT_EQ(model.data(model.index(g, 1)).toString(), QString()) << "group rows have empty values";
    EXPECT_EQ(model.data(model.index(g, 2)).toString(), QString());
    // By Qt's convention children hang under column 0 alone; a view would otherwise see the same
    // rows under each cell of a group.
    EXPECT_EQ(model.rowCount(model.index(g, 1)), 0);
    EXPECT_EQ(model.rowCount(model.index(g, 2)), 0);
    EXPECT_FALSE(model.parent(group).isValid());
    // Taken from the last column on purpose: the parent of a cell in any column must be the
    // group's index in column 0, or it would not compare equal to group. The smallest group has
    // two rows, so row 0 exists.
    const QModelIndex child = model.index(0, 2, group);
    EXPECT_EQ(model.parent(child), group);
    EXPECT_EQ(model.rowCount(child), 0);
  }
  // Labels and sizes are compared as whole lists, so a group or row that is added, removed or
  // moved needs a change here as well.
  EXPECT_EQ(groups, (QStringList{"Board", "Stackup", "Components", "Pads", "Drills", "Routing"}));
  EXPECT_EQ(sizes, (QList<int>{4, 2, 8, 4, 12, 2}));
  EXPECT_EQ(model.columnCount(), 3);
  // One past the end in each direction: the six groups are rows 0 to 5 and the columns are 0 to 2.
  EXPECT_FALSE(model.index(6, 0).isValid());
  EXPECT_FALSE(model.index(0, 3).isValid());
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Property"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QString());
  // Only the display role of the horizontal header has an answer; for other requests an invalid
  // QVariant tells the view to use its defaults.
  EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
  EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
}

TEST(BoardPropertiesModel, ABoardWithoutOutlineDrillsOrCopperShowsZeros)
{
  cMessageAnswers answers;
  // Components but no outline; a wire on the silkscreen only; no drill of any kind.
  auto loaded = Board(Element("A", "SMD2", 10, 10), QString(), Wire(0, 0, 5, 5, 0.3, 21));
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  cDrillCollector collector(loaded.drawing.get());
  // The wire on layer 21 must not count as an outline, or the zero area below would not be tested.
  ASSERT_FALSE(collector.HasBoardOutline());
  cBoardPropertiesModel model(&collector, nullptr);
  // The densities are the delicate rows: one component and two pads lie on top, but the area is 0,
  // so a plain division would print inf. The rule is that a density without an area is 0. The
  // minimum trace width is 0 although a 0.3 mm wire exists, because that wire is not on copper.
  std::vector<tRow> rows = {
      {"Board", "Area", "0.00mm2", "0.00in2"},
      {"Board", "Area (Bounding Box)", "0.00mm2", "0.00in2"},
      {"Board", "Width", "0.00mm", "0.000in"},
      {"Board", "Height", "0.00mm", "0.000in"},
      {"Components", "Components on Top Layer", "1", ""},
      {"Components", "Component Density Top Layer", "0.00cm-2", "0.00in-2"},
      {"Components", "Component Density Bottom Layer", "0.00cm-2", "0.00in-2"},
      {"Pads", "SMD Pads Top", "2", ""},
      {"Pads", "SMD Pad Density Top", "0.00cm-2", "0.00in-2"},
      {"Pads", "SMD Pad Density Bottom", "0.00cm-2", "0.00in-2"},
      {"Routing", "Minimum Copper Trace Width", "0.00mm", "0.000in"},
  };
  // The four counts share one expected value, so they are appended in a loop; likewise the eight
  // sizes, where a minimum or maximum over no drills prints as 0.
  for (const char* count :
       {"Number of Drills", "Number of PTH Drills", "Number of NPTH Drills", "Number of Via Drills"})
    rows.push_back({"Drills", count, "0", ""});
  for (const char* size : {"Minimum Drill Size", "Maximum Drill Size", "Minimum PTH Drill Size",
                           "Maximum PTH Drill Size", "Minimum NPTH Drill Size", "Maximum NPTH Drill Size",
                           "Minimum Via Drill Size", "Maximum Via Drill Size"})
    rows.push_back({"Drills", size, "0.00mm", "0.000in"});
  ExpectRows(model, rows);
}

TEST(BoardPropertiesModel, AFullBoardShowsItsFigures)
{
  cMessageAnswers answers;
  // 100 x 50 mm; a through-hole part on top, a mirrored SMD part below, a 0.6 mm via, a
  // 3 mm board hole, and a 0.2 mm trace.
  auto loaded =
      Board(Element("T", "TH", 20, 20) + Element("B", "SMD2", 60, 20, "MR0"),
            Signal("S1", Via(40, 30, 0.6) + Wire(10, 10, 30, 10, 0.2, 1) + Wire(10, 12, 30, 12, 0.4, 16)),
            Outline(0, 0, 100, 50) + Hole(80, 40, 3));
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  cDrillCollector collector(loaded.drawing.get());
  cBoardPropertiesModel model(&collector, nullptr);
  // The area is 100 x 50 = 5000 mm2, or 5000 / 645.16 = 7.75 in2. Densities divide by 50 cm2: one
  // component gives 0.02 and two pads give 0.04. The inch figures come from the unrounded values,
  // 0.02 x 6.4516 = 0.129, shown as 0.13. The four drills are two plated pads, one board hole and
  // one via; vias are not counted as PTH, so the smallest PTH drill is 0.80 while the smallest of
  // all is the via's 0.60.
  ExpectRows(model, {
                        {"Board", "Area", "5000.00mm2", "7.75in2"},
                        {"Board", "Area (Bounding Box)", "5000.00mm2", "7.75in2"},
                        {"Board", "Width", "100.00mm", "3.937in"},
                        {"Board", "Height", "50.00mm", "1.969in"},
                        {"Stackup", "Copper Layers", "2", ""},
                        {"Components", "Components on Top Layer", "1", ""},
                        {"Components", "Components on Bottom Layer", "1", ""},
                        {"Components", "SMD Components on Top Layer", "0", ""},
                        {"Components", "SMD Components on Bottom Layer", "1", ""},
                        {"Components", "PTH Components on Top Layer", "1", ""},
                        {"Components", "PTH Components on Bottom Layer", "0", ""},
                        // One component in 50 square centimetres.
                        {"Components", "Component Density Top Layer", "0.02cm-2", "0.13in-2"},
                        {"Pads", "SMD Pads Top", "0", ""},
                        {"Pads", "SMD Pads Bottom", "2", ""},
                        {"Pads", "SMD Pad Density Bottom", "0.04cm-2", "0.26in-2"},
                        {"Drills", "Number of Drills", "4", ""},
                        {"Drills", "Number of PTH Drills", "2", ""},
                        {"Drills", "Number of NPTH Drills", "1", ""},
                        {"Drills", "Number of Via Drills", "1", ""},
                        {"Drills", "Minimum Drill Size", "0.60mm", "0.024in"},
                        {"Drills", "Maximum Drill Size", "3.00mm", "0.118in"},
                        {"Drills", "Minimum PTH Drill Size", "0.80mm", "0.031in"},
                        {"Drills", "Maximum NPTH Drill Size", "3.00mm", "0.118in"},
                        {"Drills", "Maximum Via Drill Size", "0.60mm", "0.024in"},
                        {"Routing", "Number of Signals", "1", ""},
                        {"Routing", "Minimum Copper Trace Width", "0.20mm", "0.008in"},
                    });
}

TEST(BoardPropertiesModel, AFourLayerStackupCountsItsLayersAndSumsTheirThickness)
{
  cMessageAnswers answers;
  auto loaded = Board(QString(), QString());
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  // A reference into the drawing's own rules, so the setup set next belongs to the drawing and the
  // reference ends with it.
  cDesignRules& rules = *loaded.drawing->GetDesignRules();
  // Setting the text comes first; ApplyLayerStack then brings the drawing in line with it. The
  // collector is made after both.
  rules.SetLayerSetup(QStringLiteral("((1*2)+(15*16))"));
  loaded.drawing->ApplyLayerStack();
  // Copper of 1, 2, 15 and 16, with the isolation after each but the last.
  double thickness = 0;
  // Layer numbers count from 1 and the rule arrays from 0, hence the - 1 below.
  const int layers[] = {1, 2, 15, 16};
  // Four coppers but three isolations: i < 3 leaves out the one after layer 16, which has nothing
  // beneath it.
  for (int i = 0; i < 4; ++i)
    thickness += rules.mtCopper[layers[i] - 1] + (i < 3 ? rules.mtIsolate[layers[i] - 1] : 0);
  // Guards the comparison below, which a sum of zero would pass without proving anything about the
  // layers.
  ASSERT_GT(thickness, 0);
  cDrillCollector collector(loaded.drawing.get());
  cBoardPropertiesModel model(&collector, nullptr);
  EXPECT_EQ(Cells(model, QStringLiteral("Stackup"), QStringLiteral("Copper Layers")).first,
            QStringLiteral("4"));
  const auto shown = Cells(model, QStringLiteral("Stackup"), QStringLiteral("Board Thickness"));
  // 3.125e-6 is 1 / 320000, the millimetres in one unit.
  EXPECT_EQ(shown.first, QString::number(thickness * 3.125e-6, 'f', 2) + QStringLiteral("mm"));
  // 8128 x 1000 = 8128000 units make an inch, which is 25.4 x 320000. The expected texts are
  // formatted from the sum, so they follow the default rules of the board.
  EXPECT_EQ(shown.second, QString::number(thickness / 8128 / 1000, 'f', 3) + QStringLiteral("in"));
}

TEST(BoardPropertiesModel, EveryCellIsReadFromTheCollectorWhenItIsAsked)
{
  cMessageAnswers answers;
  // Both boards are loaded before the collector is made and outlive it, since it works on a bare
  // pointer to the drawing.
  auto first = Board(Element("T", "TH", 20, 20), QString(), Outline(0, 0, 10, 10));
  auto second =
      Board(Element("T", "TH", 20, 20) + Element("U", "TH", 40, 20), QString(), Outline(0, 0, 20, 10));
  ASSERT_TRUE(first.drawing && second.drawing);
  cDrillCollector collector(first.drawing.get());
  cBoardPropertiesModel model(&collector, nullptr);
  // A part with the package TH brings two drills, so the first board shows 2 and the second, with
  // two such parts, 4.
  EXPECT_EQ(Cells(model, QStringLiteral("Drills"), QStringLiteral("Number of Drills")).first,
            QStringLiteral("2"));
  EXPECT_EQ(Cells(model, QStringLiteral("Board"), QStringLiteral("Width")).first, QStringLiteral("10.00mm"));
  // The model keeps nothing: the collector's new drawing shows at once.
  collector.SetDrawing(second.drawing.get());
  // The same model object is asked again, with no reset or signal in between; a value cached by
  // the first reading would still be 2.
  EXPECT_EQ(Cells(model, QStringLiteral("Drills"), QStringLiteral("Number of Drills")).first,
            QStringLiteral("4"));
  EXPECT_EQ(Cells(model, QStringLiteral("Board"), QStringLiteral("Width")).first, QStringLiteral("20.00mm"));
}

} // namespace BoardPropertiesTest
