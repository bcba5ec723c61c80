/*
 * Checks the grid settings object: its defaults, its XML element in both directions, and copying
 * and exchanging. A grid holds seven step and unit values, reached together through Set() and
 * GetValues(), plus a style and a display flag that are set separately. Reading never fails on a
 * bad attribute; it adds a warning to the read context and keeps a usable default. Many tests
 * compare the written XML text, since it shows all nine settings at once.
 */
#include "model/o_grid.h"

#include "geometry/units.h"
#include "model/parsexml.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <memory>

namespace o_grid_test {

// Reads the first element of the text as a grid; warnings go to the list.
std::unique_ptr<oGrid> ReadGrid(const QString& element, QStringList* warnings = nullptr)
{
  // The text must contain an element, because the loop only looks for the first start tag and the
  // grid reader is called wherever it stops.
  cXmlReadContext context(element);
  while (!context.atEnd() && !context.isStartElement())
    context.readNext();
  // The reader returns a new grid that the caller owns, hence the unique_ptr.
  std::unique_ptr<oGrid> grid(oGrid::ReadXmlGrid(context, nullptr));
  if (warnings)
    *warnings = context.GetWarnings();
  return grid;
}

// Style and display are left out, so tests that care about them have to check them separately.
struct GridValues {
  double distance;
  int multiple;
  int unitDist;
  int unit;
  double altDistance;
  int altUnitDist;
  int altUnit;
};

GridValues ValuesOf(const oGrid& grid)
{
  GridValues v{};
  grid.GetValues(v.distance, v.multiple, v.unitDist, v.unit, v.altDistance, v.altUnitDist,
                 v.altUnit);
  return v;
}

TEST(GridDefaults, NewObjectsBoardsAndSchematics)
{
  struct Case {
    const char* what;
    oGrid grid;
    GridValues expected;
  };
  // The new object and the board differ only in the alternate step, 50 against 5 mil. The
  // schematic counts in inches, so its 0.1 equals 100 mil.
  const Case cases[] = {
    {"new object", oGrid(), {50, 1, unitMil, unitMil, 50, unitMil, unitMil}},
    {"board", MakeBoardDefaultGrid(), {50, 1, unitMil, unitMil, 5, unitMil, unitMil}},
    {"schematic", MakeSchematicDefaultGrid(), {0.1, 1, unitInch, unitInch, 0.01, unitInch, unitInch}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GridValues v = ValuesOf(c.grid);
    EXPECT_EQ(v.distance, c.expected.distance);
    EXPECT_EQ(v.multiple, c.expected.multiple);
    EXPECT_EQ(v.unitDist, c.expected.unitDist);
    EXPECT_EQ(v.unit, c.expected.unit);
    EXPECT_EQ(v.altDistance, c.expected.altDistance);
    EXPECT_EQ(v.altUnitDist, c.expected.altUnitDist);
    EXPECT_EQ(v.altUnit, c.expected.altUnit);
    EXPECT_EQ(c.grid.GetStyle(), gsLines);
    EXPECT_FALSE(c.grid.GetDisplay());
  }
}

TEST(GridXml, WritesEveryAttributeInOrder)
{
  EXPECT_EQ(TestObjects::WrittenXml(MakeBoardDefaultGrid()),
            "<grid distance=\"50\" unitdist=\"mil\" unit=\"mil\" style=\"lines\" multiple=\"1\" "
            "display=\"no\" altdistance=\"5\" altunitdist=\"mil\" altunit=\"mil\"/>\n");
  oGrid grid;
  // The arguments do not follow the order of the attributes: the multiple is second here but comes
  // after the style in the text. Different units in the three places expose any mix-up.
  grid.Set(0.025, 4, unitMm, unitInch, 1.27, unitMic, unitMm);
  grid.SetStyle(gsDots);
  grid.SetDisplay(true);
  const QString expected =
    "<grid distance=\"0.025\" unitdist=\"mm\" unit=\"inch\" style=\"dots\" multiple=\"4\" "
    "display=\"yes\" altdistance=\"1.27\" altunitdist=\"mic\" altunit=\"mm\"/>\n";
  EXPECT_EQ(TestObjects::WrittenXml(grid), expected);
  // The second argument asks for a selection only; a grid is written in full regardless.
  EXPECT_EQ(TestObjects::WrittenXml(grid, true), expected) << "the grid is written with a selection too";
}

TEST(GridXml, RoundTripsAllNineValues)
{
  oGrid grids[3] = {MakeBoardDefaultGrid(), MakeSchematicDefaultGrid(), oGrid()};
  // Twelve decimal places show whether the text keeps enough digits of the step.
  grids[2].Set(0.123456789012, 7, unitMic, unitMm, 3.5, unitInch, unitMic);
  grids[2].SetStyle(gsDots);
  grids[2].SetDisplay(true);
  for (const oGrid& original : grids) {
    const QString text = TestObjects::WrittenXml(original);
    SCOPED_TRACE(text.toStdString());
    QStringList warnings;
    const std::unique_ptr<oGrid> read = ReadGrid(text, &warnings);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    const GridValues a = ValuesOf(original);
    const GridValues b = ValuesOf(*read);
    // Allows a few units in the last place for the way through decimal text; the comparison of the
    // rewritten text at the end of the loop is exact.
    EXPECT_DOUBLE_EQ(a.distance, b.distance);
    EXPECT_EQ(a.multiple, b.multiple);
    EXPECT_EQ(a.unitDist, b.unitDist);
    EXPECT_EQ(a.unit, b.unit);
    EXPECT_DOUBLE_EQ(a.altDistance, b.altDistance);
    EXPECT_EQ(a.altUnitDist, b.altUnitDist);
    EXPECT_EQ(a.altUnit, b.altUnit);
    EXPECT_EQ(original.GetStyle(), read->GetStyle());
    EXPECT_EQ(original.GetDisplay(), read->GetDisplay());
    EXPECT_EQ(TestObjects::WrittenXml(*read), text);
  }
}

TEST(GridXml, BadValuesWarnAndKeepTheDefault)
{
  struct Case {
    const char* element;
    const char* warning;  // empty: none
    double distance;
    int unitDist;
    int multiple;
    int unit;
  };
  // A rejected step takes its unit along: distance 0 with unit mm ends as 50 mil, since keeping
  // the mm would make it 50 mm. The smallest accepted step is one internal unit, 1/320000 mm or
  // 0.003125 micrometre; 0.003 is only 0.96 of that.
  const Case cases[] = {
    {"<grid multiple=\"0\"/>", "invalid value '0' for attribute 'multiple' in tag <grid>", 50, unitMil, 1, unitMil},
    {"<grid multiple=\"-2\"/>", "invalid value '-2' for attribute 'multiple' in tag <grid>", 50, unitMil, 1, unitMil},
    {"<grid unit=\"cm\"/>", "invalid value 'cm' for attribute 'unit' in tag <grid>", 50, unitMil, 1, unitMil},
    {"<grid style=\"grid\"/>", "invalid value 'grid' for attribute 'style' in tag <grid>", 50, unitMil, 1, unitMil},
    {"<grid display=\"1\"/>", "invalid value '1' for attribute 'display' in tag <grid>", 50, unitMil, 1, unitMil},
    {"<grid distance=\"x\"/>", "invalid value 'x' for attribute 'distance' in tag <grid>", 50, unitMil, 1, unitMil},
    {"<grid speed=\"2\"/>", "unknown attribute 'speed' in tag <grid>", 50, unitMil, 1, unitMil},
    // Steps that snapping cannot use fall back to the default step and its unit.
    {"<grid distance=\"0\" unitdist=\"mm\"/>", "invalid value '0' for attribute 'distance' in tag <grid>", 50, unitMil, 1, unitMil},
    {"<grid distance=\"-5\"/>", "invalid value '-5' for attribute 'distance' in tag <grid>", 50, unitMil, 1, unitMil},
    {"<grid distance=\"inf\"/>", "invalid value 'inf' for attribute 'distance' in tag <grid>", 50, unitMil, 1, unitMil},
    {"<grid distance=\"nan\"/>", "invalid value 'nan' for attribute 'distance' in tag <grid>", 50, unitMil, 1, unitMil},
    {"<grid distance=\"1e-14\" unitdist=\"mm\"/>", "invalid value '1e-14' for attribute 'distance' in tag <grid>", 50, unitMil, 1, unitMil},
    // 0.003 micrometre is just under one internal unit, 0.0032 is one.
    {"<grid distance=\"0.003\" unitdist=\"mic\"/>", "invalid value '0.003' for attribute 'distance' in tag <grid>", 50, unitMil, 1, unitMil},
    {"<grid distance=\"0.003125\" unitdist=\"mic\"/>", "", 0.003125, unitMic, 1, unitMil},
    {"<grid distance=\"2.5\" unitdist=\"mm\" multiple=\"3\" unit=\"inch\"/>", "", 2.5, unitMm, 3, unitInch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    QStringList warnings;
    const std::unique_ptr<oGrid> grid = ReadGrid(c.element, &warnings);
    if (*c.warning) {
      // An assertion that stops the test, because first() must not be called on an empty list.
      ASSERT_EQ(warnings.size(), 1);
      EXPECT_EQ(warnings.first(), QStringLiteral("line 1: ") + c.warning);
    } else {
      EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
    EXPECT_EQ(grid->GetDistance(), c.distance);
    EXPECT_EQ(grid->GetUnitDist(), c.unitDist);
    EXPECT_EQ(grid->GetMultiple(), c.multiple);
    EXPECT_EQ(grid->GetUnit(), c.unit);
    // No case sets the alternate step, so trouble with the main step must not touch it.
    EXPECT_EQ(grid->GetAltDistance(), 50);
  }
}

TEST(GridXml, TinyAlternateStepFallsBackAlone)
{
  QStringList warnings;
  const std::unique_ptr<oGrid> grid =
    ReadGrid("<grid distance=\"10\" unitdist=\"mic\" altdistance=\"0\" altunitdist=\"inch\"/>", &warnings);
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_EQ(warnings.first(), "line 1: invalid value '0' for attribute 'altdistance' in tag <grid>");
  EXPECT_EQ(grid->GetDistance(), 10);
  EXPECT_EQ(grid->GetUnitDist(), unitMic);
  EXPECT_EQ(grid->GetAltDistance(), 50);
  EXPECT_EQ(grid->GetAltUnitDist(), unitMil);
}

TEST(GridXml, ChildElementsAreSkippedWithOneWarning)
{
  QStringList warnings;
  cXmlReadContext context(QStringLiteral(
    "<drawing><grid distance=\"2\"><a/><b/></grid><layers/></drawing>"));
  // Searches by name, since the first start tag here is the enclosing drawing, which ReadGrid()
  // would stop at.
  while (!context.atEnd() && !(context.isStartElement() && context.name() == QLatin1String("grid")))
    context.readNext();
  const std::unique_ptr<oGrid> grid(oGrid::ReadXmlGrid(context, nullptr));
  // Only the first child is reported; the second one is skipped silently.
  EXPECT_EQ(context.GetWarnings(), QStringList{"line 1: skipped unexpected tag <a>"});
  EXPECT_EQ(grid->GetDistance(), 2);
  // The reader must stop on the grid's own end tag, so that the caller can go on with the sibling
  // that follows.
  EXPECT_TRUE(context.isEndElement());
  EXPECT_EQ(context.name(), QLatin1String("grid"));
}

TEST(GridObject, CopyExchangeAndValueOperations)
{
  oGrid a = MakeBoardDefaultGrid();
  oGrid b = MakeSchematicDefaultGrid();
  b.SetStyle(gsDots);
  b.SetDisplay(true);

  // Unlike CopyValuesFrom() below, the copy constructor also takes over style and display.
  oGrid copy(b);
  EXPECT_EQ(TestObjects::WrittenXml(copy), TestObjects::WrittenXml(b));

  oGrid values = MakeBoardDefaultGrid();
  values.CopyValuesFrom(b);
  EXPECT_EQ(values.GetDistance(), 0.1);
  EXPECT_EQ(values.GetUnit(), unitInch);
  EXPECT_EQ(values.GetStyle(), gsLines) << "style is not one of the seven values";
  EXPECT_FALSE(values.GetDisplay());

  // Both texts are taken before the exchange, as afterwards neither object shows its old values.
  const QString textA = TestObjects::WrittenXml(a);
  const QString textB = TestObjects::WrittenXml(b);
  a.Exchange(&b);
  EXPECT_EQ(TestObjects::WrittenXml(a), textB);
  EXPECT_EQ(TestObjects::WrittenXml(b), textA);

  // The duplicate is a new object owned by the caller and comes back as oAny, so ToGrid() is
  // needed to reach the grid. It carries b's former values, because a was exchanged before.
  std::unique_ptr<oAny> duplicate(a.Duplicate());
  ASSERT_NE(duplicate->ToGrid(), nullptr);
  EXPECT_EQ(TestObjects::WrittenXml(*duplicate->ToGrid()), textB);
  EXPECT_EQ(a.GetTypeName(), "Grid");

  // A partner of another type must leave both sides unchanged: a keeps the values from the first
  // exchange and the item its name.
  TestObjects::tItem item(QStringLiteral("I"));
  a.Exchange(&item);
  EXPECT_EQ(TestObjects::WrittenXml(a), textB) << "only grids are exchanged";
  EXPECT_EQ(item.GetName(), "I");
}

}  // namespace o_grid_test
