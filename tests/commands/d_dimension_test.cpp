// DIMENSION in a board with a straight wire, an arc, a circle and a rectangle on it: what
// the first click snaps to, how many clicks each kind needs, the types it allows and
// cycles through, the snap marker and the free point that Ctrl gives.
#include "commands/d_dimension.h"
#include "draw_window.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_device.h"
#include "model/o_dimension.h"
#include "model/o_rectangle.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace DrawCommandTest;

namespace {

// A board with a wire from (0 0) to (10 0), a half circle arc from (30 0) to (40 0), a
// circle of radius 5 about (50 50) and a rectangle from (60 0) to (80 10), all on
// layer 21; the dimension type starts as parallel.
class tDimensionBoard : public tDrawWindow
{
public:
  tDimensionBoard() : tDrawWindow(edBoard)
  {
    oAny* board = editObject();
    wire = new oWire(board);
    wire->Set(0, 0, 10 * mm, 0, mm / 5, 21, 0);
    board->Insert(wire);
    arc = new oWire(board);
    arc->SetWithCurve(30 * mm, 0, 40 * mm, 0, mm / 5, 21, 0, 180, true);
    board->Insert(arc);
    circle = new oCircle(board);
    circle->Set(50 * mm, 50 * mm, 5 * mm, mm / 5, 21);
    board->Insert(circle);
    rectangle = new oRectangle(board);
    rectangle->Set(60 * mm, 0, 80 * mm, 10 * mm, 21, DefaultRotation);
    board->Insert(rectangle);
    settings().SetCurrentLayer(21);
    settings().dimensionType = oDimension::dtParallel;
  }

  // The point in the middle of the arc, from its centre and angles.
  tPoint ArcMiddle() const
  {
    double start = 0, end = 0, radius = 0, cx = 0, cy = 0;
    arc->GetArcAngles(start, end, &radius);
    arc->GetArcCenter(cx, cy);
    const double middle = (start + end) / 2;
    return tPoint(RoundToInt(cx + radius * std::cos(middle)), RoundToInt(cy + radius * std::sin(middle)));
  }
  // A point in the grid's millimetres as typed text.
  static QString Typed(tPoint p) { return QStringLiteral("(%1 %2)").arg(double(p.x) / mm).arg(double(p.y) / mm); }

  cCmdDimension* command() { return dynamic_cast<cCmdDimension*>(tDrawWindow::command()); }

  oWire* wire = nullptr;
  oWire* arc = nullptr;
  oCircle* circle = nullptr;
  oRectangle* rectangle = nullptr;
};

// The value of an attribute of an XML element line; a null string when it has none.
QString Attribute(const QString& line, const char* name)
{
  const QRegularExpression pattern(QStringLiteral(" %1=\"([^\"]*)\"").arg(QLatin1String(name)));
  const QRegularExpressionMatch match = pattern.match(line);
  return match.hasMatch() ? match.captured(1) : QString();
}

// "x1 y1 x2 y2 type" of a written dimension; the type "parallel" when it is not written.
QString Summary(const QString& line)
{
  const QString type = Attribute(line, "dtype");
  return QStringList{Attribute(line, "x1"), Attribute(line, "y1"), Attribute(line, "x2"), Attribute(line, "y2"),
                     type.isNull() ? QStringLiteral("parallel") : type}
    .join(QLatin1Char(' '));
}

} // namespace

TEST(DimensionCommand, TheFirstClickSnapsAndDecidesHowManyClicksFollow)
{
  const struct {
    const char* what;
    // %1 stands for the middle of the arc.
    const char* line;
    int steps;
    const char* summary;
  } cases[] = {
    {"a straight wire's middle measures both ends", "DIMENSION (5 0) (0 5)", 1, "0 0 10 0 parallel"},
    {"a wire's end is the first point", "DIMENSION (10 0) (10 20) (15 30)", 1, "10 0 10 20 parallel"},
    {"two points on a wire's end wait for the third", "DIMENSION (10 0) (10 20)", 0, ""},
    {"a diameter of a circle", "DIMENSION DIAMETER (55 50) (62 50)", 1, "50 55 50 45 diameter"},
    // The first click on a circle makes any type a diameter.
    {"a circle's diameter whatever the type", "DIMENSION VERTICAL (55 50) (62 50)", 1, "50 55 50 45 diameter"},
    {"a rectangle's corner is the first point", "DIMENSION (60 0) (90 20) (100 30)", 1, "60 0 90 20 parallel"},
    {"a rectangle's edge measures both its ends", "DIMENSION (70 0) (70 -5)", 1, "60 0 80 0 parallel"},
    {"empty space is a free point", "DIMENSION HOR (20 30) (25 30) (22 35)", 1, "20 30 25 30 horizontal"},
  };
  for (const auto& c : cases) {
    tDimensionBoard w;
    const QString inserted = RunAndUndo(w, {QString::fromLatin1(c.line)}, c.steps, c.what);
    if (c.steps == 0) {
      EXPECT_EQ(inserted, QString()) << c.what;
    } else {
      EXPECT_EQ(Summary(inserted), QString::fromLatin1(c.summary)) << c.what << "\n" << inserted.toStdString();
    }
    EXPECT_TRUE(w.messages().isEmpty()) << c.what;
    ASSERT_NE(w.command(), nullptr) << c.what << ": the command stays for the next dimension";
    EXPECT_EQ(w.command()->GetAttached() != nullptr, c.steps == 0) << c.what;
  }

  // The arc: the first click on its middle makes a radius dimension from its centre.
  tDimensionBoard w;
  const QString inserted =
    RunAndUndo(w, {QStringLiteral("DIMENSION %1 (35 -20)").arg(tDimensionBoard::Typed(w.ArcMiddle()))}, 1, "arc");
  EXPECT_EQ(Attribute(inserted, "dtype"), QStringLiteral("radius")) << inserted.toStdString();
  EXPECT_EQ(Attribute(inserted, "x1"), QStringLiteral("35"));
  EXPECT_EQ(Attribute(inserted, "y1"), QStringLiteral("0"));
  EXPECT_EQ(w.settings().dimensionType, oDimension::dtRadius) << "the first click switched the type";
}

TEST(DimensionCommand, TypeWordsAndTheirRefusals)
{
  tDimensionBoard w;
  w.Type(QStringLiteral("DIMENSION ang"));
  EXPECT_EQ(w.settings().dimensionType, oDimension::dtAngle);
  EXPECT_TRUE(w.messages().isEmpty());
  ASSERT_NE(w.command(), nullptr);
  w.Type(QStringLiteral("DIMENSION L XYZ (0 0)"));
  EXPECT_EQ(w.messages(), QStringList{"Invalid option: XYZ"});
  EXPECT_EQ(w.settings().dimensionType, oDimension::dtLeader) << "the word before the refused one counts";
  EXPECT_EQ(w.command(), nullptr);
  EXPECT_EQ(w.Xml().count(QStringLiteral("<dimension")), 0);

  tDrawWindow library(edPackage);
  oLibrary* lbr = library.drawing()->GetLibrary();
  auto* set = new oDeviceSet(lbr);
  set->SetName(QStringLiteral("D"));
  lbr->Insert(set);
  library.drawing()->SetCurrentObject(set);
  library.Type(QStringLiteral("DIMENSION (0 0) (10 0)"));
  EXPECT_EQ(library.messages(), QStringList{"The Dimension command can't be used in a device set!"});
  EXPECT_EQ(library.command(), nullptr);
}

TEST(DimensionCommand, RightClicksCycleTheTypesTheObjectAllows)
{
  tDimensionBoard w;
  w.Type(QStringLiteral("DIMENSION"));
  cCmdDimension* command = w.command();
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to start dimension"));

  // On the arc's middle the type becomes radius, and only four types are offered.
  w.Click(w.ArcMiddle().x, w.ArcMiddle().y);
  ASSERT_NE(command->GetDimension(), nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to draw dimension"));
  EXPECT_EQ(w.settings().dimensionType, oDimension::dtRadius);
  EXPECT_EQ(command->GetDimension()->GetType(), oDimension::dtRadius);
  EXPECT_EQ(command->snapTarget, w.arc);
  QList<int> types;
  for (int i = 0; i < 5; ++i) {
    w.Click(35 * mm, -20 * mm, Qt::RightButton);
    types << w.settings().dimensionType;
  }
  EXPECT_EQ(types, (QList<int>{0, 1, 2, 3, 0}));
  EXPECT_EQ(command->GetDimension()->GetType(), oDimension::dtParallel) << "the carried dimension follows";
  EXPECT_EQ(command->snapTarget, w.arc) << "its chord is measured now";

  // Escape drops the dimension; the command stays.
  w.Escape();
  EXPECT_EQ(w.tDrawWindow::command(), command);
  EXPECT_EQ(command->GetDimension(), nullptr);
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_TRUE(command->GetAllowedTypes().IsEmpty());

  // A free point allows every type: forwards from leader to parallel, Shift backwards.
  w.Click(20 * mm, 30 * mm);
  ASSERT_NE(command->GetDimension(), nullptr);
  EXPECT_TRUE(command->GetAllowedTypes().IsEmpty());
  types.clear();
  for (int i = 0; i < 7; ++i) {
    w.Click(25 * mm, 30 * mm, Qt::RightButton);
    types << w.settings().dimensionType;
  }
  EXPECT_EQ(types, (QList<int>{1, 2, 3, 4, 5, 6, 0}));
  w.Click(25 * mm, 30 * mm, Qt::RightButton, Qt::ShiftModifier);
  EXPECT_EQ(w.settings().dimensionType, oDimension::dtLeader);
  w.Click(25 * mm, 30 * mm, Qt::RightButton, Qt::ShiftModifier);
  EXPECT_EQ(w.settings().dimensionType, oDimension::dtAngle);
  EXPECT_EQ(w.Xml().count(QStringLiteral("<dimension")), 0) << "right clicks place nothing";
}

TEST(DimensionCommand, CtrlIgnoresTheObjectUnderTheFirstClick)
{
  tDimensionBoard w;
  w.Type(QStringLiteral("DIMENSION"));
  cCmdDimension* command = w.command();
  ASSERT_NE(command, nullptr);
  w.Click(55 * mm, 50 * mm, Qt::LeftButton, Qt::ControlModifier);
  ASSERT_NE(command->GetDimension(), nullptr);
  EXPECT_EQ(w.settings().dimensionType, oDimension::dtParallel) << "no switch to diameter";
  EXPECT_EQ(command->snapTarget, nullptr);
  EXPECT_TRUE(command->GetAllowedTypes().IsEmpty());
  EXPECT_TRUE(command->secondPointFollows);
  EXPECT_EQ(command->GetDimension()->GetPoint(0), tPoint(55 * mm, 50 * mm)) << "not the circle's centre";

  // Without Ctrl the same click is the circle's diameter, placed by the next click.
  w.Escape();
  w.Click(55 * mm, 50 * mm);
  EXPECT_EQ(w.settings().dimensionType, oDimension::dtDiameter);
  EXPECT_EQ(command->snapTarget, w.circle);
  EXPECT_FALSE(command->secondPointFollows);
  const QString before = w.Xml();
  w.Click(62 * mm, 50 * mm);
  const QString inserted = InsertedLines(before, w.Xml());
  EXPECT_EQ(Summary(inserted), QStringLiteral("50 55 50 45 diameter")) << inserted.toStdString();
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to start dimension"));
  EXPECT_EQ(w.undo().GetStepCount(), 1);

  // Turned to another type, the circle gives its centre as the first point, and the
  // second point waits for a click.
  w.Click(55 * mm, 50 * mm);
  w.Click(62 * mm, 50 * mm, Qt::RightButton);
  EXPECT_EQ(w.settings().dimensionType, oDimension::dtParallel) << "after diameter come the allowed 0, 1, 2";
  ASSERT_NE(command->GetDimension(), nullptr);
  EXPECT_EQ(command->GetDimension()->GetPoint(0), tPoint(50 * mm, 50 * mm));
  EXPECT_EQ(command->snapTarget, nullptr);
  EXPECT_TRUE(command->secondPointFollows);
}

TEST(DimensionCommand, TheSnapMarkerShowsWhereTheObjectUnderTheCursorSnaps)
{
  tDimensionBoard w;
  w.Type(QStringLiteral("DIMENSION"));
  ASSERT_NE(w.command(), nullptr);
  w.Click(20 * mm, 30 * mm);
  const struct {
    const char* what;
    tPoint cursor;
    Qt::KeyboardModifiers modifiers;
    bool shown;
    tPoint marker;
  } cases[] = {
    {"a circle's rim snaps to its centre", tPoint(55 * mm, 50 * mm), Qt::NoModifier, true, tPoint(50 * mm, 50 * mm)},
    {"Ctrl snaps to nothing", tPoint(55 * mm, 50 * mm), Qt::ControlModifier, false, tPoint()},
    {"empty space", tPoint(20 * mm, 90 * mm), Qt::NoModifier, false, tPoint()},
    {"near a wire's end", tPoint(9 * mm, 0), Qt::NoModifier, true, tPoint(10 * mm, 0)},
    {"the middle of a straight wire does not snap", tPoint(5 * mm, 0), Qt::NoModifier, false, tPoint()},
    {"a rectangle's corner", tPoint(79 * mm, 9 * mm), Qt::NoModifier, true, tPoint(80 * mm, 10 * mm)},
    {"a rectangle's edge does not snap", tPoint(70 * mm, 10 * mm), Qt::NoModifier, false, tPoint()},
    {"exactly on the snap point there is nothing to show", tPoint(10 * mm, 0), Qt::NoModifier, false, tPoint()},
  };
  for (const auto& c : cases) {
    // Twice: the hook sees the modifiers of the move before.
    w.Move(c.cursor.x + mm, c.cursor.y, c.modifiers);
    w.Move(c.cursor.x, c.cursor.y, c.modifiers);
    EXPECT_EQ(w.canvas().IsSnapMarkerShown(), c.shown) << c.what;
    if (c.shown) {
      EXPECT_EQ(w.canvas().GetSnapMarker(), c.marker) << c.what;
    }
  }
  w.Move(55 * mm, 50 * mm);
  ASSERT_TRUE(w.canvas().IsSnapMarkerShown());
  w.window().EndCommand(true);
  EXPECT_FALSE(w.canvas().IsSnapMarkerShown()) << "the command takes its marker with it";
}

TEST(DimensionCommand, HolesElementsAndInstancesOfADesign)
{
  const struct {
    eEditor editor;
    const char* file;
    const char* what;
    const char* line;
    const char* summary;
    QList<int> allowed;
  } cases[] = {
    {edBoard, "design.brd", "a hole's diameter", "DIMENSION (4.6 3) (10 3)", "3 4.6 3 1.4 diameter", {0, 1, 2, 4}},
    {edBoard, "design.brd", "an element's origin", "DIMENSION (10 10) (20 10) (15 15)", "10 10 20 10 parallel",
     {0, 1, 2, 6}},
    {edSheet, "design.sch", "a gate instance's origin", "DIMENSION (12.7 25.4) (20 25.4) (15 30)",
     "12.7 25.4 20 25.4 parallel", {0, 1, 2, 6}},
  };
  for (const auto& c : cases) {
    tDrawWindow w(c.editor, QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(c.file));
    // The file hides the Holes layer, and what is hidden cannot be picked.
    w.canvas().ShowLayers(cLayerSet(45));
    // The allowed types while the dimension still waits for its last click.
    const QString line = QString::fromLatin1(c.line);
    w.Type(line.left(line.lastIndexOf(QLatin1Char('('))).trimmed());
    ASSERT_NE(dynamic_cast<cCmdDimension*>(w.command()), nullptr) << c.what;
    QList<int> allowed;
    for (int type = 0; type <= 6; ++type)
      if (dynamic_cast<cCmdDimension*>(w.command())->GetAllowedTypes().Contains(type))
        allowed << type;
    EXPECT_EQ(allowed, c.allowed) << c.what;
    w.window().EndCommand(true);

    const QString inserted = RunAndUndo(w, {line}, 1, c.what);
    EXPECT_EQ(Summary(inserted), QString::fromLatin1(c.summary)) << c.what << "\n" << inserted.toStdString();
    EXPECT_TRUE(w.messages().isEmpty()) << c.what;
  }
}

TEST(DimensionCommand, AFirstClickOnSeveralObjectsWaitsForTheChoice)
{
  tDimensionBoard w;
  // A second circle whose rim crosses the first one's at (55 50).
  auto* other = new oCircle(w.editObject());
  other->Set(60 * mm, 50 * mm, 5 * mm, mm / 5, 21);
  w.editObject()->Insert(other);
  w.Type(QStringLiteral("DIMENSION"));
  cCmdDimension* command = w.command();
  ASSERT_NE(command, nullptr);
  w.Click(55 * mm, 50 * mm);
  EXPECT_EQ(command->GetDimension(), nullptr) << "nothing starts while the user chooses";
  EXPECT_TRUE(w.window().GetStatusDetail().startsWith(QStringLiteral("Select "))) << w.window().GetStatusDetail().toStdString();
  oAny* offered = w.canvas().GetHighlightObject();
  ASSERT_TRUE(offered == w.circle || offered == other);
  // A left click takes the offered circle.
  w.Click(55 * mm, 50 * mm);
  ASSERT_NE(command->GetDimension(), nullptr);
  EXPECT_EQ(command->snapTarget, offered);
  EXPECT_EQ(w.settings().dimensionType, oDimension::dtDiameter);
}
