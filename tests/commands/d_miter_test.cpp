// MITER typed and clicked on corners of wires in a package and a board: the shortened
// wires and the miter wire it puts in one undo step, the radius word, the joints it
// refuses without touching the drawing, the right click that switches the miter
// style and the drag that sets the radius with the mouse.
#include "commands/d_miter.h"
#include "Document/DocumentSelection.h"
#include "beep_count.h"
#include "draw_window.h"
#include "model/o_bend.h"
#include "model/o_list.h"
#include "model/o_multip.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using namespace DrawCommandTest;

namespace MiterTest {

// Collects the wires directly under the owner, in the order of its child list. The tests rely on
// that order: after a miter, index 0 is the first shortened wire, 1 the miter and 2 the second. A
// null owner or one without children of its own gives an empty vector. The pointers belong to the
// drawing.
std::vector<const oWire*> MiterWiresOf(const oAny* owner)
{
  std::vector<const oWire*> wires;
  const oStructured* structured = owner ? owner->ToStructured() : nullptr;
  if (!structured)
    return wires;
  // The iterator wants a list that is not const; the cast serves that alone and nothing is changed
  // through it.
  for (cObjectListIterator it(const_cast<cObjectList&>(structured->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (const oWire* wire = child->ToWire())
      wires.push_back(wire);
  return wires;
}

// A package's objects can be picked once the selection filter takes the footprint's
// kinds, as the footprint editor sets it up.
void MiterPickFootprintObjects(tDrawWindow& w)
{
  w.settings().GetSelectionFilter()->SetTypes(cDrawingSettings(emFootprint).GetDefaultSelectionTypes());
}

// A package on tPlace with the corner (0 0)-(10 0)-(10 10) drawn by LINE.
void MiterDrawCorner(tDrawWindow& w, const char* width = "0.2")
{
  MiterPickFootprintObjects(w);
  w.settings().SetCurrentLayer(21);
  w.Type(QStringLiteral("LINE %1 (0 0) (10 0) (10 10)").arg(QLatin1String(width)));
  w.Type(QStringLiteral("LINE"));
}

} // namespace MiterTest

using namespace MiterTest;

TEST(MiterCommand, TypedCornersAreCutInOneStep)
{
  // The first two rows start from the style opposite to the one expected, so they pass only if the
  // sign of the typed radius decides: 1 gives an arc although the drawing was set to straight, -1
  // a straight wire although it was set to round.
  const struct {
    const char* line;
    // The radius and style the drawing had before.
    int radius;
    bool straight;
    // At a right angle the miter takes exactly the radius off each wire. With radius 1 at (10 0)
    // the first wire ends at (9 0), the second begins at (10 1), and the miter joins the two.
    const char* inserted;
  } cases[] = {
    {"MITER 1 (10 0)", 0, true,
     "<wire x1=\"0\" y1=\"0\" x2=\"9\" y2=\"0\" width=\"0.2\" layer=\"21\"/>\n"
     "<wire x1=\"9\" y1=\"0\" x2=\"10\" y2=\"1\" width=\"0.2\" layer=\"21\" curve=\"90\"/>\n"
     "<wire x1=\"10\" y1=\"1\" x2=\"10\" y2=\"10\" width=\"0.2\" layer=\"21\"/>"},
    {"MITER -1 (10 0)", 0, false,
     "<wire x1=\"0\" y1=\"0\" x2=\"9\" y2=\"0\" width=\"0.2\" layer=\"21\"/>\n"
     "<wire x1=\"9\" y1=\"0\" x2=\"10\" y2=\"1\" width=\"0.2\" layer=\"21\"/>\n"
     "<wire x1=\"10\" y1=\"1\" x2=\"10\" y2=\"10\" width=\"0.2\" layer=\"21\"/>"},
    // A word that is no number is passed over: the drawing's round miter of 2 stays.
    {"MITER round (10 0)", 2 * mm, false,
     "<wire x1=\"0\" y1=\"0\" x2=\"8\" y2=\"0\" width=\"0.2\" layer=\"21\"/>\n"
     "<wire x1=\"8\" y1=\"0\" x2=\"10\" y2=\"2\" width=\"0.2\" layer=\"21\" curve=\"90\"/>\n"
     "<wire x1=\"10\" y1=\"2\" x2=\"10\" y2=\"10\" width=\"0.2\" layer=\"21\"/>"},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    MiterDrawCorner(w);
    // For the numbered words this is 0, so the radius in the result has to come from the typed
    // line.
    w.settings().miterRadius.Add(c.radius, false);
    w.settings().miterSign = c.straight;
    const QString inserted = RunAndUndo(w, {QString::fromLatin1(c.line)}, 1, c.line);
    EXPECT_EQ(inserted, QString::fromLatin1(c.inserted)) << c.line;
    EXPECT_TRUE(w.messages().isEmpty()) << c.line;
  }
  // The word sets the drawing's miter: radius and style.
  tDrawWindow w(edPackage);
  w.Type(QStringLiteral("MITER -1.5"));
  // Lengths are stored in units of 1/320000 mm, so 1.5 becomes 480000 and 0.5 becomes 160000. The
  // radius is kept without its sign; the minus goes into miterSign as "straight".
  EXPECT_EQ(w.settings().miterRadius.GetCurrent(), 480000);
  EXPECT_TRUE(w.settings().miterSign);
  w.Type(QStringLiteral("MITER 0.5"));
  EXPECT_EQ(w.settings().miterRadius.GetCurrent(), 160000);
  EXPECT_FALSE(w.settings().miterSign);
}

TEST(MiterCommand, ARemiterComputesAnEarlierMiterAgain)
{
  tDrawWindow w(edPackage);
  MiterDrawCorner(w);
  w.Type(QStringLiteral("MITER 1 (10 0)"));
  ASSERT_EQ(MiterWiresOf(w.editObject()).size(), 3u);
  // A press in the middle of the arc between the two straight wires.
  const QString inserted = RunAndUndo(w, {QStringLiteral("MITER -3 (9.7071 0.2929)")}, 1, "re-miter");
  EXPECT_EQ(inserted, QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"7\" y2=\"0\" width=\"0.2\" layer=\"21\"/>\n"
                                     "<wire x1=\"7\" y1=\"0\" x2=\"10\" y2=\"3\" width=\"0.2\" layer=\"21\"/>\n"
                                     "<wire x1=\"10\" y1=\"3\" x2=\"10\" y2=\"10\" width=\"0.2\" layer=\"21\"/>"));
}

TEST(MiterCommand, JointsThatAreNoPlainCornerAreRefused)
{
  // Each row spoils the plain corner of two like, straight wires in one way. At the lone end (0 0)
  // there is just a single wire.
  const struct {
    const char* name;
    eEditor editor;
    QStringList drawing;
    const char* line;
    // The style the last wire drawn gets.
    int lastStyle = 0;
  } cases[] = {
    {"different widths", edPackage, {"LINE 0.2 (0 0) (10 0)", "LINE 0.4 (10 0) (10 10)"}, "MITER 1 (10 0)"},
    {"different styles", edPackage, {"LINE 0.2 (0 0) (10 0) (10 10)"}, "MITER 1 (10 0)", 1},
    {"three wires", edPackage, {"LINE 0.2 (0 0) (10 0) (10 10)", "LINE 0.2 (10 0) (15 -5)"}, "MITER 1 (10 0)"},
    {"an arc", edPackage, {"LINE 0.2 (0 0) (10 0)", "LINE 0.2 +90 (10 0) (10 10)"}, "MITER 1 (10 0)"},
    {"a lone end", edPackage, {"LINE 0.2 (0 0) (10 0) (10 10)"}, "MITER 1 (0 0)"},
    {"a via at the corner", edBoard, {"WIRE 'S' 0.2 (0 0) (10 0) (10 10)", "VIA 'S' (10 0)"}, "MITER 1 (10 0)"},
  };
  for (const auto& c : cases) {
    tDrawWindow w(c.editor);
    if (c.editor == edPackage)
      MiterPickFootprintObjects(w);
    w.settings().SetCurrentLayer(c.editor == edBoard ? 1 : 21);
    for (const QString& line : c.drawing)
      w.Type(line);
    // Changes the second wire behind the command's back so that the two styles differ. It is done
    // before the snapshot below, which therefore includes it.
    if (c.lastStyle)
      const_cast<oWire*>(MiterWiresOf(w.editObject()).back())->style = c.lastStyle;
    // Starts the command before the snapshot is taken, so whatever leaving the drawing command
    // does is not mistaken for an effect of the refused miter.
    w.Type(QStringLiteral("MITER"));
    const QString before = w.drawing()->WriteString();
    const int steps = w.undo().GetStepCount();
    cBeepCount beeps;
    w.Type(QString::fromLatin1(c.line));
    // A refusal is one beep and no message. The command stays active afterwards with nothing
    // pending, so the user can click on another corner.
    EXPECT_EQ(beeps.Count(), 1) << c.name;
    EXPECT_EQ(w.drawing()->WriteString(), before) << c.name;
    EXPECT_EQ(w.undo().GetStepCount(), steps) << c.name;
    EXPECT_TRUE(w.messages().isEmpty()) << c.name << ": " << w.messages().join(QLatin1Char('|')).toStdString();
    auto* miter = dynamic_cast<cCmdMiter*>(w.command());
    ASSERT_NE(miter, nullptr) << c.name;
    EXPECT_FALSE(miter->IsPending()) << c.name;
  }
}

TEST(MiterCommand, ABadRadiusIsReportedAndADeviceSetRefused)
{
  tDrawWindow w(edPackage);
  MiterDrawCorner(w);
  const QString before = w.Xml();
  w.Type(QStringLiteral("MITER 99999 (10 0)"));
  ASSERT_EQ(w.messages().size(), 1);
  // Checks just the beginning of the message, which leaves the rest of its wording free.
  EXPECT_TRUE(w.messages()[0].startsWith(QStringLiteral("Invalid miter radius"))) << w.messages()[0].toStdString();
  EXPECT_EQ(w.Xml(), before) << "the rest of the line is dropped";

  tDrawWindow set(edPackage);
  set.EditDeviceSet();
  set.Type(QStringLiteral("MITER"));
  EXPECT_EQ(set.messages(), QStringList{"The Miter command can't be used in a device set!"});
  // The command does not stay active after the refusal, unlike a refused joint, which leaves it
  // waiting.
  EXPECT_EQ(set.command(), nullptr);
}

TEST(MiterCommand, ARightClickSwitchesTheStyleBeforeTheClick)
{
  tDrawWindow w(edPackage);
  MiterDrawCorner(w);
  w.settings().miterRadius.Add(mm, false);
  w.settings().miterSign = false;
  w.Type(QStringLiteral("MITER"));
  // Ctrl keeps the right click from opening the object menu.
  w.Click(30 * mm, 30 * mm, Qt::RightButton, Qt::ControlModifier);
  EXPECT_TRUE(w.settings().miterSign) << "round became straight";
  w.Click(10 * mm, 0);
  std::vector<const oWire*> wires = MiterWiresOf(w.editObject());
  ASSERT_EQ(wires.size(), 3u);
  // The corner was cut after the switch, so the new style already applies to it, with no need to
  // start the command again.
  EXPECT_FALSE(wires[1]->IsArc()) << "a straight miter wire";
  w.Click(30 * mm, 30 * mm, Qt::RightButton, Qt::ControlModifier);
  EXPECT_FALSE(w.settings().miterSign) << "and back to round";
}

TEST(MiterCommand, DraggingFromTheCornerSetsTheRadiusOnRelease)
{
  tDrawWindow w(edPackage);
  MiterDrawCorner(w);
  w.settings().miterRadius.Add(mm, false);
  w.settings().miterSign = false;
  w.Type(QStringLiteral("MITER"));
  auto* miter = dynamic_cast<cCmdMiter*>(w.command());
  ASSERT_NE(miter, nullptr);
  const QString before = w.Xml();
  w.Move(10 * mm, 0);
  w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 10 * mm, 0);
  // The press alone makes the miter pending; the drawing stays as it is until the button is
  // released.
  ASSERT_TRUE(miter->IsPending());
  // Within 20 pixels (4 mm here) nothing is dragged yet.
  w.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 10 * mm, 2 * mm);
  EXPECT_FALSE(miter->IsDragging());
  // Outward, across the second wire.
  w.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 13 * mm, 5 * mm);
  ASSERT_TRUE(miter->IsDragging());
  EXPECT_EQ(w.command()->GetAttached(), miter->GetBend()) << "the bend is carried";
  // Read while the button is still down, because the release ends the pending miter and the bend
  // is no longer attached after it.
  const int32_t dragged = miter->GetBend()->GetMiterRadius();
  EXPECT_GT(dragged, mm) << "a larger radius than the drawing's";
  // Both wires are 10 mm long and lose the radius at a right angle, so a radius of 10 mm would
  // leave nothing of them.
  EXPECT_LT(dragged, 10 * mm);
  EXPECT_EQ(w.Xml(), before) << "nothing changes before the release";
  w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 13 * mm, 5 * mm);
  EXPECT_FALSE(miter->IsPending());
  EXPECT_EQ(w.command()->GetAttached(), nullptr);
  const std::vector<const oWire*> wires = MiterWiresOf(w.editObject());
  ASSERT_EQ(wires.size(), 3u);
  EXPECT_TRUE(wires[1]->IsArc());
  // A right angle: the miter takes the radius off each wire.
  EXPECT_NEAR(wires[0]->x2, 10 * mm - dragged, 1);
  EXPECT_NEAR(wires[2]->y1, dragged, 1);
  EXPECT_EQ(wires[0]->OtherEnd(), wires[1]->OneEnd());
  EXPECT_EQ(wires[1]->OtherEnd(), wires[2]->OneEnd());
  EXPECT_EQ(w.undo().GetStepCount(), 3) << "two LINE steps and the miter";
  w.undo().Undo(false);
  EXPECT_EQ(w.Xml(), before);
}

TEST(MiterCommand, EscapeDropsAPendingMiter)
{
  tDrawWindow w(edPackage);
  MiterDrawCorner(w);
  w.settings().miterRadius.Add(mm, false);
  w.Type(QStringLiteral("MITER"));
  auto* miter = dynamic_cast<cCmdMiter*>(w.command());
  ASSERT_NE(miter, nullptr);
  const QString before = w.Xml();
  w.Move(10 * mm, 0);
  w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 10 * mm, 0);
  w.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 13 * mm, 5 * mm);
  ASSERT_TRUE(miter->IsDragging());
  w.Escape();
  EXPECT_FALSE(miter->IsPending());
  EXPECT_EQ(w.command()->GetAttached(), nullptr);
  // The mark must be gone from the wires once the miter is dropped, or they would stay hidden on
  // the canvas though nothing is pending.
  for (const oWire* wire : MiterWiresOf(w.editObject()))
    EXPECT_FALSE(wire->HasFlags(ofMarked)) << "the canvas shows the wires again";
  // The button is still down when Escape is pressed, so its release arrives later. It must not
  // carry out the miter that was dropped.
  w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 13 * mm, 5 * mm);
  EXPECT_EQ(w.Xml(), before);
}
