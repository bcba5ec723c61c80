/*
 * Checks the table of a cBoardInformation against boards written as XML text. A test puts
 * fragments for packages, plain objects, elements and signals into one document, opens it through
 * the inspector fixture and hands the board to the widget, which fills its table while it is
 * constructed. The cells are then read back into a map from "group label" to text and compared
 * with the expected map. After an edit of the board the widget has to be told to count again with
 * Update.
 */
#include "UI/Inspector/boardinformation.h"

#include "inspector_fixture.h"
#include "screenshot.h"

#include <QHeaderView>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A board in the given grid unit: package P (one pad, plus what the case adds), the
// plain objects, elements and signals of the case.
QString BoardInfoXml(const char* unit, const QString& package, const QString& plain, const QString& elements,
                     const QString& signalXml)
{
  // The five arguments go into a single arg call, which fills the places in one pass, so a percent
  // sign followed by a digit inside a fragment is not mistaken for a place. The plain part stands
  // before the libraries in the document, hence %2 takes plain and %3 takes package, the reverse
  // of the parameter order. The unit fills four attributes of the grid.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n"
             "<grid distance=\"1\" unitdist=\"%1\" unit=\"%1\" style=\"lines\" multiple=\"1\" display=\"no\" "
             "altdistance=\"0.1\" altunitdist=\"%1\" altunit=\"%1\"/>\n<layers>\n"
             "<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
             "<layer number=\"16\" name=\"Bottom\" color=\"1\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
             "<layer number=\"19\" name=\"Unrouted\" color=\"6\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
             "<layer number=\"20\" name=\"Dimension\" color=\"15\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
             "</layers>\n<board>\n<plain>\n%2</plain>\n<libraries>\n<library name=\"fix\">\n<packages>\n"
             "<package name=\"P\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\"/>\n%3"
             "</package>\n</packages>\n</library>\n</libraries>\n"
             "<designrules name=\"r\">\n<param name=\"layerSetup\" value=\"(1*16)\"/>\n</designrules>\n"
             "<elements>\n%4</elements>\n<signals>\n%5</signals>\n</board>\n</drawing>\n</kelvo>\n")
      .arg(QLatin1String(unit), plain, package, elements, signalXml);
}

// Three placements of package P, of which E2 alone is mirrored by its rot "MR0"; E3 is turned but
// stays on top. With the one pad of the bare package this makes Total 3, Top 2, Bottom 1 and Pads
// 3.
const QString InfoElements = QStringLiteral(
    "<element name=\"E1\" library=\"fix\" package=\"P\" x=\"10\" y=\"10\"/>\n"
    "<element name=\"E2\" library=\"fix\" package=\"P\" x=\"20\" y=\"10\" rot=\"MR0\"/>\n"
    "<element name=\"E3\" library=\"fix\" package=\"P\" x=\"30\" y=\"10\" rot=\"R90\"/>\n");

// The same text serves as a plain object and as the contents of a signal, so that the place alone
// decides whether it counts as a copper pour.
const QString InfoPolygon = QStringLiteral(
    "<polygon width=\"0.2\" layer=\"1\">\n<vertex x=\"1\" y=\"21\"/>\n<vertex x=\"8\" y=\"21\"/>\n"
    "<vertex x=\"8\" y=\"28\"/>\n</polygon>\n");

// The value column by label, the labels of a group made unique by its name ("Elements
// Total:"), as a reader of the table pairs them.
std::map<std::string, std::string> BoardInfoValues(const QTableWidget& table)
{
  // The map orders its entries by key, so comparing two of them says nothing about the order of
  // the rows; the test of the fourteen rows covers that.
  std::map<std::string, std::string> values;
  QString group;
  for (int row = 0; row < table.rowCount(); ++row) {
    // A row without a header item counts as one with an empty header and stays in the current
    // group.
    const QString header = table.verticalHeaderItem(row) ? table.verticalHeaderItem(row)->text() : QString();
    // Rows that continue a group carry a single blank as header, so the last real name is kept for
    // them. Row 4 has the header " " and the label "Top:", and with "Elements" from row 3 its key
    // becomes "Elements Top:". Without the group the two "Total:" rows would share one key.
    if (!header.trimmed().isEmpty())
      group = header;
    const QTableWidgetItem* label = table.item(row, 2);
    const QTableWidgetItem* value = table.item(row, 3);
    // Spacer rows have no value cell and so leave no entry in the map.
    if (label && value)
      values[(group + QLatin1Char(' ') + label->text()).toStdString()] = value->text().toStdString();
  }
  return values;
}

} // namespace

// Fixes the layout that the other tests address by number: labels are in column 2, values in
// column 3, and the rows keep this order. Moving a row means adapting the cell lookups of the
// drawing inspector's tests as well.
TEST(BoardInformation, TableHasTheFourteenRowsWithTheirGroupsLabelsAndSizes)
{
  cMessageAnswers answers;
  InspectorFixture::tInspectedDrawing shown(QStringLiteral("info.brd"), BoardInfoXml("mm", {}, {}, {}, {}));
  ASSERT_TRUE(shown.drawing && shown.drawing->GetBoard());
  cBoardInformation info(shown.drawing->GetBoard());
  EXPECT_EQ(info.objectName(), QStringLiteral("BoardInformation"));
  EXPECT_EQ(info.windowTitle(), QStringLiteral("Form"));
  // The search goes by object name, so it finds the table only if the widget has given it the name
  // "BifTable".
  QTableWidget* table = info.findChild<QTableWidget*>(QStringLiteral("BifTable"));
  ASSERT_NE(table, nullptr) << "the table is renamed when it is set up";
  EXPECT_EQ(table, info.GetTable());
  ASSERT_EQ(table->rowCount(), 14);
  ASSERT_EQ(table->columnCount(), 4);
  // The widget is not shown in this test, so isVisible would be false whatever the header's state.
  // isVisibleTo asks whether the header would appear once the widget did.
  EXPECT_FALSE(table->horizontalHeader()->isVisibleTo(&info));
  EXPECT_TRUE(table->isColumnHidden(1));
  EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);

  // A group of " " continues the group above, and a null label marks one of the three spacer rows.
  const struct {
    const char* group;
    const char* label;
  } rows[] = {
      {"Dimensions", "Width:"}, {" ", "Height:"}, {" ", nullptr},       {"Elements", "Total:"},
      {" ", "Top:"},            {" ", "Bottom:"}, {" ", nullptr},       {"Signals", "Total:"},
      {" ", "Airwires:"},       {" ", nullptr},   {"Primitives", "Pads:"}, {" ", "Vias:"},
      {" ", "Holes:"},          {" ", "Copper Pours:"},
  };
  for (int row = 0; row < 14; ++row) {
    const auto& expected = rows[row];
    // Stops the test before the next line would dereference a missing header item.
    ASSERT_NE(table->verticalHeaderItem(row), nullptr) << row;
    EXPECT_EQ(table->verticalHeaderItem(row)->text(), QLatin1String(expected.group)) << row;
    const bool spacer = expected.label == nullptr;
    EXPECT_EQ(table->rowHeight(row), spacer ? 8 : 20) << row;
    // For a spacer, a missing label item and one with empty text are both accepted.
    EXPECT_EQ(table->item(row, 2) ? table->item(row, 2)->text() : QString(),
              spacer ? QString() : QLatin1String(expected.label))
        << row;
    // The value cell is stricter: a spacer must have no item at all in column 3, because
    // BoardInfoValues tells spacers by that.
    EXPECT_EQ(table->item(row, 3) != nullptr, !spacer) << "a value cell on each counted row only, row " << row;
  }
  EXPECT_EQ(info.layout()->contentsMargins().left(), 3);
}

// Each case names just the values that differ from an empty board. The whole map is compared, so
// an object that is counted in a wrong row as well fails the case too.
TEST(BoardInformation, CountsFollowTheBoardsContents)
{
  // The routed wire and the airwire differ in layer, 1 against 19, and in width. Signal S1 gets
  // both in one case, and the expected count of 2 there comes from one airwire in each of S1 and
  // S2.
  const QString routed = QStringLiteral("<wire x1=\"0\" y1=\"20\" x2=\"10\" y2=\"20\" width=\"0.25\" layer=\"1\"/>\n");
  const QString airwire =
      QStringLiteral("<wire x1=\"10\" y1=\"20\" x2=\"20\" y2=\"20\" width=\"0\" layer=\"19\"/>\n");
  const QString via = QStringLiteral("<via x=\"40\" y=\"40\" extent=\"1-16\" drill=\"0.8\"/>\n");
  const QString hole = QStringLiteral("<hole x=\"5\" y=\"5\" drill=\"3\"/>\n");
  const auto signal = [](const QString& name, const QString& contents) {
    return QStringLiteral("<signal name=\"%1\">\n%2</signal>\n").arg(name, contents);
  };
  // The size grows with every object; the cases that are about it name it.
  const std::map<std::string, std::string> zeros = {
      {"Elements Total:", "0"},
      {"Elements Top:", "0"},       {"Elements Bottom:", "0"},     {"Signals Total:", "0"},
      {"Signals Airwires:", "0"},   {"Primitives Pads:", "0"},     {"Primitives Vias:", "0"},
      {"Primitives Holes:", "0"},   {"Primitives Copper Pours:", "0"},
  };

  // Two cases rest on arithmetic. Pads: three elements times the package's own pad, the added pad
  // and the smd give 9. Size: coordinates are in millimetres whatever the grid's unit, so 50.8 by
  // 25.4 reads as 2000mil by 1000mil, one mil being 0.0254 mm.
  const struct {
    const char* what;
    const char* unit;
    QString package, plain, elements, signalXml;
    // The values that differ from an empty board's counts.
    std::map<std::string, std::string> changed;
  } cases[] = {
      {"an empty board", "mm", {}, {}, {}, {}, {{"Dimensions Width:", "0mm"}, {"Dimensions Height:", "0mm"}}},
      {"an empty board in the grid's unit",
       "mil",
       {},
       {},
       {},
       {},
       {{"Dimensions Width:", "0mil"}, {"Dimensions Height:", "0mil"}}},
      {"a mirrored element counts under Bottom, its pads like those on top",
       "mm",
       {},
       {},
       InfoElements,
       {},
       {{"Elements Total:", "3"}, {"Elements Top:", "2"}, {"Elements Bottom:", "1"}, {"Primitives Pads:", "3"}}},
      {"every pad and smd of each element's package",
       "mm",
       QStringLiteral("<pad name=\"2\" x=\"2\" y=\"0\" drill=\"0.8\"/>\n"
                      "<smd name=\"3\" x=\"4\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"),
       {},
       InfoElements,
       {},
       {{"Elements Total:", "3"}, {"Elements Top:", "2"}, {"Elements Bottom:", "1"}, {"Primitives Pads:", "9"}}},
      {"only a signal's unrouted wires are airwires",
       "mm",
       {},
       {},
       {},
       signal(QStringLiteral("S1"), routed + airwire) + signal(QStringLiteral("S2"), airwire),
       {{"Signals Total:", "2"}, {"Signals Airwires:", "2"}}},
      {"an unrouted-layer wire of the plain part is no airwire",
       "mm",
       {},
       airwire,
       {},
       {},
       {}},
      {"vias of every signal",
       "mm",
       {},
       {},
       {},
       signal(QStringLiteral("S1"), via) + signal(QStringLiteral("S2"), via + via),
       {{"Signals Total:", "2"}, {"Primitives Vias:", "3"}}},
      {"a hole inside a package adds nothing to Holes",
       "mm",
       hole,
       {},
       QStringLiteral("<element name=\"E1\" library=\"fix\" package=\"P\" x=\"10\" y=\"10\"/>\n"),
       {},
       {{"Elements Total:", "1"}, {"Elements Top:", "1"}, {"Primitives Pads:", "1"}}},
      {"a hole of the board counts", "mm", {}, hole, {}, {}, {{"Primitives Holes:", "1"}}},
      {"a polygon without signal is no copper pour",
       "mm",
       {},
       InfoPolygon,
       {},
       {},
       {}},
      {"a polygon of a signal is a copper pour",
       "mm",
       {},
       {},
       {},
       signal(QStringLiteral("S1"), InfoPolygon),
       {{"Signals Total:", "1"}, {"Primitives Copper Pours:", "1"}}},
      {"the outline's size in millimetres",
       "mm",
       {},
       QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"50.8\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                      "<wire x1=\"50.8\" y1=\"0\" x2=\"50.8\" y2=\"25.4\" width=\"0\" layer=\"20\"/>\n"),
       {},
       {},
       {{"Dimensions Width:", "50.8mm"}, {"Dimensions Height:", "25.4mm"}}},
      {"the outline's size in the grid's unit",
       "mil",
       {},
       QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"50.8\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                      "<wire x1=\"50.8\" y1=\"0\" x2=\"50.8\" y2=\"25.4\" width=\"0\" layer=\"20\"/>\n"),
       {},
       {},
       {{"Dimensions Width:", "2000mil"}, {"Dimensions Height:", "1000mil"}}},
  };
  // Each round opens its own drawing and builds its own widget, so no count can carry over from
  // the case before.
  for (const auto& c : cases) {
    cMessageAnswers answers;
    InspectorFixture::tInspectedDrawing shown(QStringLiteral("info.brd"), BoardInfoXml(c.unit, c.package, c.plain, c.elements, c.signalXml));
    ASSERT_TRUE(shown.drawing && shown.drawing->GetBoard()) << c.what;
    cBoardInformation info(shown.drawing->GetBoard());
    // The changed values are laid over a copy of the zeros; assigning by key also adds the two
    // size entries, which the zeros do not contain.
    std::map<std::string, std::string> expected = zeros;
    for (const auto& value : c.changed)
      expected[value.first] = value.second;
    std::map<std::string, std::string> shownValues = BoardInfoValues(*info.GetTable());
    // A case that does not state a size has both size entries removed from the shown values before
    // the comparison. Each erase returns the number of entries removed, so the sum of 2 still
    // proves that both rows were there. A case has to give width and height together, since the
    // test looks at the width alone.
    if (!expected.count("Dimensions Width:")) {
      EXPECT_EQ(shownValues.erase("Dimensions Width:") + shownValues.erase("Dimensions Height:"), 2u) << c.what;
    }
    EXPECT_EQ(shownValues, expected) << c.what;
  }
}

// Mirroring E1 moves it from Top to Bottom: of the fixture's elements one is at the bottom before
// the edit and two after it.
TEST(BoardInformation, UpdateCountsAfreshAfterAnEdit)
{
  cMessageAnswers answers;
  InspectorFixture::tInspectedBoard shown;
  ASSERT_TRUE(shown.Board());
  cBoardInformation info(shown.Board());
  // Every call reads the table anew into a temporary map. A key that is missing gives an empty
  // string there and so fails the comparison.
  EXPECT_EQ(BoardInfoValues(*info.GetTable())["Elements Bottom:"], "1");
  EXPECT_EQ(BoardInfoValues(*info.GetTable())["Primitives Vias:"], "1");
  oElement* element = shown.Element("E1");
  ASSERT_NE(element, nullptr);
  shown.drawing->BeginUndoStep(QStringLiteral("Mirror"));
  // The new rotation is built from the mirror bit alone and replaces the old one as a whole.
  shown.drawing->ModifyObject(element, [element] { element->SetRotation(cRotation(cRotation::MirrorBit)); });
  shown.drawing->EndUndoStep(0);
  EXPECT_EQ(BoardInfoValues(*info.GetTable())["Elements Bottom:"], "1") << "the table keeps its values until asked";
  info.Update();
  EXPECT_EQ(BoardInfoValues(*info.GetTable())["Elements Bottom:"], "2");
  EXPECT_EQ(BoardInfoValues(*info.GetTable())["Elements Top:"], "1");
  EXPECT_EQ(BoardInfoValues(*info.GetTable())["Primitives Vias:"], "1") << "the other counts are taken again alike";

  // Taken last, so the picture shows the table after the mirroring.
  SaveScreenshot(&info, QStringLiteral("board_information"));
}
