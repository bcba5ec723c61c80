// The cell delegates of lengths, sizes, positions and angles: texts in each grid unit,
// the forms without a grid, and the editor that only a grid gives.
#include "UI/Inspector/griddelegates.h"

#include "UI/kelvobasemodel.h"
#include "dialogs/u_dialog.h"
#include "geometry/units.h"
#include "model/o_grid.h"
#include "model/o_hole.h"
#include "model/o_polygo.h"
#include "model/o_smd.h"
#include "model/o_text.h"

#include "../BrdDesignManager/manager_board.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QWidget>

namespace {

using ManagerBoard::tBoard;

// Puts the same unit in every unit argument, so the expected texts do not depend on which of them
// a delegate reads.
oGrid GridIn(int unit)
{
  oGrid grid;
  grid.Set(1, 1, unit, unit, 1, unit, unit);
  return grid;
}

// Wraps the object as the model does for its cells, so the delegate has to unpack it from the
// variant just as in a view.
QString Shown(const QStyledItemDelegate& delegate, oAny* object)
{
  return delegate.displayText(KelvoBaseModelClass::ObjectValue(object), QLocale());
}

}  // namespace

// The cases fix the scale: 320000 internal units are 1 mm, 320 a micron, 8128 a mil and 8128000 an
// inch. So 480000 is 1.5 mm, or 480000 / 8128 = 59.06 mil, shown as 59. Microns and mils are
// rounded to whole numbers whatever the precision, as 12192 (1.5 mil) at precision 4 gives 2; mm
// and inches follow the precision.
TEST(GridDelegates, LengthsInEachUnitWithTheirDecimals)
{
  AbstractGridDelegate delegate;
  EXPECT_EQ(delegate.GetPrecision(), 3);
  EXPECT_EQ(delegate.GetGrid(), nullptr);
  EXPECT_TRUE(delegate.FormatValue(480000).isEmpty());
  const struct {
    int unit;
    int precision;
    double value;
    const char* text;
  } cases[] = {
      {unitMic, 3, 480000, "1500"},   {unitMm, 3, 480000, "1.500"},  {unitMil, 3, 480000, "59"},
      {unitInch, 3, 480000, "0.059"}, {unitMic, 3, -160000, "-500"}, {unitMm, 3, -160000, "-0.500"},
      {unitMil, 3, -160000, "-20"},   {unitInch, 3, -160000, "-0.020"}, {unitMil, 3, 8128, "1"},
      {unitMic, 3, 320, "1"},         {unitMm, 3, 320000, "1.000"},  {unitMm, 1, 320000, "1.0"},
      {unitMic, 5, 333, "1"},         {unitMil, 4, 12192, "2"},      {unitInch, 0, 8128000, "1"},
      {7, 2, 8128000, "1.00"},  // an unknown unit is taken as inches
  };
  for (const auto& c : cases) {
    // This grid lives for one pass only, while the delegate keeps a pointer to it. A new grid has
    // to be set before the next text is asked for.
    const oGrid grid = GridIn(c.unit);
    delegate.SetGrid(&grid);
    delegate.SetPrecision(c.precision);
    EXPECT_EQ(delegate.FormatValue(c.value), QLatin1String(c.text)) << c.unit << " " << c.value;
    EXPECT_EQ(delegate.GridValueText(c.value), delegate.FormatValue(c.value));
  }
  // The unit is read at every call.
  oGrid grid = GridIn(unitMm);
  delegate.SetGrid(&grid);
  delegate.SetPrecision(3);
  // Changes the grid behind the delegate's pointer without a new SetGrid. With the unit still mm,
  // 8128 would read 0.025.
  grid.Set(1, 1, unitMil, unitMil, 1, unitMil, unitMil);
  EXPECT_EQ(delegate.FormatValue(8128), QStringLiteral("1"));
}

TEST(GridDelegates, SizesOfContactsViasWiresAndTexts)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ObjectSizeDelegate sizes;
  oContact* pad = b.Contact("E1", "1");
  oContact* smd = b.Contact("E1", "2");
  oVia* via = b.Via();
  oAny* reference = b.Find("S1", [](oAny* object) { return object->ToContactRef() != nullptr; });
  oAny* text = b.Find(nullptr, [](oAny* object) { return object->ToText() != nullptr; });
  oAny* polygon = b.Find("S2", [](oAny* object) { return object->ToPolygon() != nullptr; });
  // Checked before the next line calls through smd; a missing object ends the test here instead of
  // crashing it.
  ASSERT_TRUE(pad && smd && via && reference && text && polygon);
  // The 25% in the expected SMD text rests on this value, so a change in the board's data shows up
  // here first.
  ASSERT_EQ(smd->ToSmd()->GetEffectiveRoundness(), 25);

  // Without a grid the numbers drop out, but the shape letter, the separators and the roundness
  // stay. A contact reference shows the size of its contact, a wire its width; polygons and
  // devices have no size text.
  const struct {
    const char* what;
    oAny* object;
    const char* noGrid;
    const char* mm;
  } cases[] = {
      {"via of automatic diameter", via, "R[auto]:", "R[auto]:0.800"},
      {"round pad", pad, "R:", "R1.600:0.800"},
      {"SMD", smd, "x (R:25%)", "1.270x0.635 (R:25%)"},
      {"contact reference to pad 1", reference, "R:", "R1.600:0.800"},
      {"wire", b.Wire("S1"), "", "0.250"},
      {"text", text, "", "1.500"},
      {"polygon", polygon, "", ""},
      {"device", b.Element("E1"), "", ""},
  };
  const oGrid mm = GridIn(unitMm);
  for (const auto& c : cases) {
    // Needed in every pass, since the one before leaves the mm grid set.
    sizes.SetGrid(nullptr);
    EXPECT_EQ(Shown(sizes, c.object), QString::fromUtf8(c.noGrid)) << c.what;
    sizes.SetGrid(&mm);
    EXPECT_EQ(Shown(sizes, c.object), QString::fromUtf8(c.mm)) << c.what;
  }
  // A variant that holds a string or nothing, not an object, gives an empty text.
  EXPECT_TRUE(sizes.displayText(QVariant(QStringLiteral("E1")), QLocale()).isEmpty());
  EXPECT_TRUE(sizes.displayText(QVariant(), QLocale()).isEmpty());

  // Shape letters of every code; the three texts are put in one pass.
  const char* letters[] = {"S", "R", "OCT", "LONG", "OFF", "", ""};
  // The last pass replaces 6 by -1, so codes on both sides of the known range are tried; they lose
  // only the letter, not the numbers. The mm grid is still set from the loop above: 320000 gives
  // 1.000 and 160000 gives 0.500.
  for (int shape = 0; shape < 7; ++shape)
    EXPECT_EQ(sizes.FormatDrillSize(320000, 160000, shape == 6 ? -1 : shape),
              QStringLiteral("%1%2").arg(QLatin1String(letters[shape]), QStringLiteral("1.000:0.500")));
  // A drill of zero is still written out, and a single internal unit rounds to 0.000.
  EXPECT_EQ(sizes.FormatDrillSize(1, 0, 1), QStringLiteral("R0.000:0.000"));
  EXPECT_TRUE(sizes.GetContactSizeText(nullptr).isEmpty());
}

TEST(GridDelegates, PositionsAndAngles)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ObjectPlacementDelegate places;
  ObjectPlacementDelegate angles;
  // Set by one name and read back below by another: both stand for the same mode. The first
  // delegate is left alone to show that coordinates are the default.
  angles.SetMode(ObjectPlacementDelegate::ObjectPlacementModeAngle);
  EXPECT_EQ(places.GetMode(), ObjectPlacementDelegate::Coordinate);
  EXPECT_EQ(angles.GetMode(), ObjectPlacementDelegate::Rotation);
  const oGrid mm = GridIn(unitMm);
  places.SetGrid(&mm);
  places.SetPrecision(1);

  oWire* down = b.Wire("S1");
  // From the origin 1 mm straight down, which is 270 degrees counted anticlockwise from the x
  // axis.
  down->Set(0, 0, 0, -320000, 8000, 1, 0);
  oWire* arc = b.Wire("S2");
  // A quarter circle about the origin with a radius of 1 mm, from the point at 0 degrees to the
  // one at 90; the angle text gives both ends.
  arc->SetWithCurve(320000, 0, 0, 320000, 8000, 16, 0, 90, true);
  oAny* hole = b.Find(nullptr, [](oAny* object) { return object->ToHole() != nullptr; });
  oAny* text = b.Find(nullptr, [](oAny* object) { return object->ToText() != nullptr; });
  oAny* polygon = b.Find("S2", [](oAny* object) { return object->ToPolygon() != nullptr; });
  oElement* e3 = b.Element("E3");
  // Mirrored as well as turned, to show that the angle text carries the turn alone.
  e3->SetRotation(cRotation(cRotation::MirrorBit | cRotation::QuarterTurn));

  // Wires, arcs and polygons have no single place and give an empty position, but they do have an
  // angle text. The pad's position is in board coordinates, with the place of its package
  // included.
  const struct {
    const char* what;
    oAny* object;
    const char* position;
    const char* angle;
  } cases[] = {
      {"device", b.Element("E1"), "(10.0 10.0)", "0.0°"},
      {"mirrored device turned", e3, "(30.0 10.0)", "90.0°"},
      {"pad of a placed package", b.Contact("E2", "1"), "(20.0 10.0)", "0.0°"},
      {"via", b.Via(), "(15.0 12.0)", "0.0°"},
      {"hole", hole, "(40.0 40.0)", "0.0°"},
      {"text", text, "(1.0 2.0)", "0.0°"},
      {"straight wire downwards", down, "", "270.0°"},
      {"arc", arc, "", "0.0°-90.0°"},
      {"polygon", polygon, "", "0.0°"},
  };
  for (const auto& c : cases) {
    // Covers the objects looked up above without a check of their own, and names the missing one.
    ASSERT_TRUE(c.object) << c.what;
    EXPECT_EQ(Shown(places, c.object), QString::fromUtf8(c.position)) << c.what;
    EXPECT_EQ(Shown(angles, c.object), QString::fromUtf8(c.angle)) << c.what;
  }
  // Without a grid positions are two empty numbers and angles stay.
  places.SetGrid(nullptr);
  EXPECT_EQ(Shown(places, b.Via()), QStringLiteral("( )"));
  EXPECT_EQ(Shown(angles, down), QString::fromUtf8("270.0°"));
  // A number that is no known mode is accepted and gives empty texts.
  angles.SetMode(5);
  EXPECT_TRUE(Shown(angles, down).isEmpty());
  // A plain number is no object, so not even the brackets appear.
  EXPECT_TRUE(places.displayText(QVariant(7), QLocale()).isEmpty());
}

TEST(GridDelegates, LengthCellsAreEditedOnlyWithAGrid)
{
  GridUnitsDelegate lengths;
  QStandardItemModel model(1, 1);
  // 640000 internal units are 2 mm. A standard item keeps one value for the display and edit
  // roles, so the edited value can be read back below by either.
  model.setData(model.index(0, 0), 640000, Qt::DisplayRole);
  QWidget parent;
  QStyleOptionViewItem option;
  option.rect = QRect(3, 4, 120, 20);
  const QModelIndex cell = model.index(0, 0);

  EXPECT_TRUE(lengths.displayText(640000, QLocale()).isEmpty());
  // A null editor keeps the cell from being edited: without a unit a typed number would have no
  // meaning.
  EXPECT_EQ(lengths.createEditor(&parent, option, cell), nullptr);

  const oGrid mm = GridIn(unitMm);
  lengths.SetGrid(&mm);
  EXPECT_EQ(lengths.displayText(640000, QLocale()), QStringLiteral("2.000"));
  QWidget* editor = lengths.createEditor(&parent, option, cell);
  // The cast gives null for a missing editor as well as for one of another class, so one check
  // covers both.
  auto* edit = qobject_cast<cUnitEdit*>(editor);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->parentWidget(), &parent);
  // createEditor does not read the cell; the value stays 0 until setEditorData. The range is that
  // of int, so the editor itself limits no length.
  EXPECT_EQ(edit->GetValue(), 0);
  EXPECT_EQ(edit->Minimum(), INT_MIN);
  EXPECT_EQ(edit->Maximum(), INT_MAX);
  lengths.setEditorData(edit, cell);
  EXPECT_EQ(edit->GetValue(), 640000);
  EXPECT_EQ(edit->text(), QStringLiteral("2"));  // bare numbers in the grid's unit
  lengths.updateEditorGeometry(edit, option, cell);
  EXPECT_EQ(edit->geometry(), option.rect);
  // 160000 is 0.5 mm. The model gets the internal number back, not the text, and the delegate
  // formats it anew for display.
  edit->SetValue(160000);
  lengths.setModelData(edit, &model, cell);
  EXPECT_EQ(model.data(cell, Qt::EditRole), QVariant(160000));
  EXPECT_EQ(lengths.displayText(model.data(cell), QLocale()), QStringLiteral("0.500"));
}
