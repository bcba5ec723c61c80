// SPLIT typed and clicked on wires of a package and a board: the bent halves it puts
// in place of the wire in one undo step, the chain of splits that a click away from
// the split point continues, the curve word, Escape and the refusals, and a picture of
// the halves following the cursor.
#include "commands/d_split.h"
#include "Document/DocumentSelection.h"
#include "beep_count.h"
#include "draw_window.h"
#include "editor/displaydevice.h"
#include "editor/matrixpainter.h"
#include "editor/palettes.h"
#include "model/o_board.h"
#include "model/o_list.h"
#include "model/o_multip.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "screenshot.h"
#include "settings.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace DrawCommandTest;

namespace SplitTest {

// Gathers only the direct wire children of the owner, in list order, so callers may index the
// result: after a split, element 0 is the half that starts at the wire's first end. A null owner
// or one without children of its own gives an empty vector.
std::vector<const oWire*> SplitWiresOf(const oAny* owner)
{
  std::vector<const oWire*> wires;
  const oStructured* structured = owner ? owner->ToStructured() : nullptr;
  if (!structured)
    return wires;
  // The iterator takes a non-const list, hence the cast; the loop only reads it.
  for (cObjectListIterator it(const_cast<cObjectList&>(structured->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (const oWire* wire = child->ToWire())
      wires.push_back(wire);
  return wires;
}

// The wire (0 0)-(10 0), 0.2 wide on tPlace of a package, in the straight bend style.
void SplitDrawWire(tDrawWindow& w)
{
  // The footprint editor lets the package's objects be picked.
  w.settings().GetSelectionFilter()->SetTypes(cDrawingSettings(emFootprint).GetDefaultSelectionTypes());
  // The layer has to be set before LINE is typed, because the wire takes it and the expected XML
  // names layer 21.
  w.settings().SetCurrentLayer(21);
  w.Type(QStringLiteral("LINE 0.2 (0 0) (10 0)"));
  // Set after the wire is drawn, so it matters for the splits alone: with straight bends each half
  // runs directly to the clicked point, without a corner of its own.
  w.Type(QStringLiteral("SET WIRE_BEND 2"));
}

// Thin lines are drawn smoothed over the black background: a pixel counts when it is
// the colour at no less than half its brightness.
bool SplitIsColour(QRgb pixel, QRgb colour)
{
  // The sum of the three channels serves as brightness and is the divisor below, so black, which
  // would divide by zero, never counts as a match.
  const int total = qRed(colour) + qGreen(colour) + qBlue(colour);
  if (total == 0)
    return false;
  // The pixel's brightness relative to the colour. For the colour (200, 50, 50) a pixel (100, 25,
  // 25) gives 0.5 and passes. A grey (50, 50, 50) gives 0.5 as well, but its red should then be
  // 100 and is off by 50, more than the 20 allowed.
  const double k = double(qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / total;
  return k >= 0.5 && std::abs(qRed(pixel) - k * qRed(colour)) <= 20 &&
         std::abs(qGreen(pixel) - k * qGreen(colour)) <= 20 && std::abs(qBlue(pixel) - k * qBlue(colour)) <= 20;
}

// Gives null when no command runs or another one does, so the tests assert on the result before
// they call anything through it.
cCmdSplit* SplitSplitOf(tDrawWindow& w)
{
  return dynamic_cast<cCmdSplit*>(w.command());
}

} // namespace SplitTest

using namespace SplitTest;

TEST(SplitCommand, TypedSplitsBendTheWireInOneStep)
{
  const struct {
    const char* line;
    // The undo steps the line must make. It is 1 even for the rows that insert nothing.
    int steps;
    const char* inserted;
  } cases[] = {
    {"SPLIT (5 0) (5 5) (5 5)", 1,
     "<wire x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\" width=\"0.2\" layer=\"21\"/>\n"
     "<wire x1=\"5\" y1=\"5\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"21\"/>"},
    // The click nearer the second end: the halves still run the wire's way.
    {"SPLIT (8 0) (8 -2) (8 -2)", 1,
     "<wire x1=\"0\" y1=\"0\" x2=\"8\" y2=\"-2\" width=\"0.2\" layer=\"21\"/>\n"
     "<wire x1=\"8\" y1=\"-2\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"21\"/>"},
    // Moved along the wire: the pieces continue each other and are joined again.
    {"SPLIT (5 0) (6 0) (6 0)", 1, ""},
    {"SPLIT (5 0) (5 0)", 1, ""},
  };
  for (const auto& c : cases) {
    // Each row gets a fresh window, so its undo steps and its wire don't depend on the rows before
    // it.
    tDrawWindow w(edPackage);
    SplitDrawWire(w);
    const QString inserted = RunAndUndo(w, {QString::fromLatin1(c.line)}, c.steps, c.line);
    EXPECT_EQ(inserted, QString::fromLatin1(c.inserted)) << c.line;
    EXPECT_TRUE(w.messages().isEmpty()) << c.line << ": " << w.messages().join(QLatin1Char('|')).toStdString();
    // SPLIT keeps running after its line, ready for another wire. Repeating the last point is what
    // ended the chain, so no wire is selected any more.
    ASSERT_NE(SplitSplitOf(w), nullptr) << c.line;
    EXPECT_EQ(SplitSplitOf(w)->GetSplitWire(), nullptr) << c.line << ": the chain ended";
    // The mark keeps a wire off the canvas while its halves are dragged. One left behind after the
    // chain would make a wire of the drawing invisible.
    for (const oWire* wire : SplitWiresOf(w.editObject()))
      EXPECT_FALSE(wire->HasFlags(ofMarked)) << c.line;
  }
}

TEST(SplitCommand, AChainBendsTheRemainingPieceAgain)
{
  tDrawWindow w(edPackage);
  SplitDrawWire(w);
  // The first point picks the wire, and (2 2) bends it into (0 0)-(2 2) and (2 2)-(10 0). The
  // second of these stays in hand, and (6 2) bends it into (2 2)-(6 2) and (6 2)-(10 0). The
  // repeated (6 2) ends the chain. Two bends make two undo steps.
  const QString inserted = RunAndUndo(w, {QStringLiteral("SPLIT (2 0) (2 2) (6 2) (6 2)")}, 2, "chain");
  EXPECT_EQ(inserted, QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"2\" y2=\"2\" width=\"0.2\" layer=\"21\"/>\n"
                                     "<wire x1=\"2\" y1=\"2\" x2=\"6\" y2=\"2\" width=\"0.2\" layer=\"21\"/>\n"
                                     "<wire x1=\"6\" y1=\"2\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"21\"/>"));
}

TEST(SplitCommand, ACurveWordBendsBothHalvesIntoArcs)
{
  const struct {
    const char* line;
    double curve;
  } cases[] = {
    {"SPLIT +90 (5 0) (5 5) (5 5)", 90},
    {"SPLIT -60 (5 0) (5 5) (5 5)", -60},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    SplitDrawWire(w);
    // The returned XML is not needed here, as the curves are read from the model. That works
    // because the helper comes back with the split in place, not undone.
    RunAndUndo(w, {QString::fromLatin1(c.line)}, 1, c.line);
    const std::vector<const oWire*> wires = SplitWiresOf(w.editObject());
    ASSERT_EQ(wires.size(), 2u) << c.line;
    EXPECT_EQ(wires[0]->OneEnd(), tPoint(0, 0)) << c.line;
    EXPECT_EQ(wires[0]->OtherEnd(), tPoint(5 * mm, 5 * mm)) << c.line;
    EXPECT_EQ(wires[1]->OtherEnd(), tPoint(10 * mm, 0)) << c.line;
    // Each half gets the whole angle of the curve word, sign included, not a share of it: +90
    // gives two arcs of 90.
    EXPECT_NEAR(wires[0]->GetCurve(), c.curve, 1e-6) << c.line;
    EXPECT_NEAR(wires[1]->GetCurve(), c.curve, 1e-6) << c.line;
  }
}

TEST(SplitCommand, RefusalsLeaveTheDrawingAlone)
{
  {
    tDrawWindow w(edPackage);
    SplitDrawWire(w);
    const QString before = w.Xml();
    // The bad word stops the whole line: the points after it must not pick or bend anything.
    w.Type(QStringLiteral("SPLIT xyz (5 0) (5 5)"));
    EXPECT_EQ(w.messages(), QStringList{"Invalid option: xyz"});
    EXPECT_EQ(w.Xml(), before);
  }
  {
    tDrawWindow w(edPackage);
    SplitDrawWire(w);
    auto* wire = const_cast<oWire*>(SplitWiresOf(w.editObject()).front());
    wire->locked = true;
    // Taken after the lock is set, so that the comparison sees only what SPLIT does, even if the
    // lock shows in the XML.
    const QString before = w.Xml();
    cBeepCount beeps;
    w.Type(QStringLiteral("SPLIT (5 0)"));
    // A locked wire is refused with a beep and no message, and the command stays active without a
    // selected wire. In a device set, by contrast, the command doesn't even start.
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_TRUE(w.messages().isEmpty());
    EXPECT_EQ(w.Xml(), before) << "a locked wire is not split";
    ASSERT_NE(SplitSplitOf(w), nullptr);
    EXPECT_EQ(SplitSplitOf(w)->GetSplitWire(), nullptr);
    EXPECT_EQ(w.command()->GetAttached(), nullptr) << "nothing follows the cursor";
  }
  {
    tDrawWindow w(edPackage);
    w.EditDeviceSet();
    w.Type(QStringLiteral("SPLIT"));
    EXPECT_EQ(w.messages(), QStringList{"The Split command can't be used in a device set!"});
    EXPECT_EQ(w.command(), nullptr);
  }
}

TEST(SplitCommand, EscapeGivesTheWireBackItsDisplay)
{
  tDrawWindow w(edPackage);
  SplitDrawWire(w);
  const QString before = w.Xml();
  w.Type(QStringLiteral("SPLIT"));
  w.Click(5 * mm, 0);
  ASSERT_NE(SplitSplitOf(w), nullptr);
  // The pointer is kept beyond Escape. This works because picking only marks the wire: it stays in
  // the drawing until a second click puts the halves in its place.
  const oWire* wire = SplitSplitOf(w)->GetSplitWire();
  ASSERT_NE(wire, nullptr);
  EXPECT_TRUE(wire->HasFlags(ofMarked)) << "the canvas leaves the wire out";
  EXPECT_EQ(w.command()->GetPrompt(), QStringLiteral("Left-click to place wire"));
  // Moves without clicking, so the halves are attached to the cursor but not yet part of the
  // drawing.
  w.Move(5 * mm, 4 * mm);
  w.Escape();
  EXPECT_FALSE(wire->HasFlags(ofMarked));
  EXPECT_EQ(SplitSplitOf(w)->GetSplitWire(), nullptr);
  EXPECT_EQ(w.command()->GetAttached(), nullptr);
  // Escape drops the selected wire but not the command, which asks for the next wire again.
  EXPECT_EQ(w.command()->GetPrompt(), QStringLiteral("Left-click to select wire to split"));
  EXPECT_EQ(w.Xml(), before);
}

TEST(SplitCommand, ABoardTrackIsBentInItsSignal)
{
  tDrawWindow w(edBoard);
  w.settings().SetCurrentLayer(1);
  w.Type(QStringLiteral("WIRE 'S' 0.2 (0 0) (10 0)"));
  w.Type(QStringLiteral("SET WIRE_BEND 2"));
  RunAndUndo(w, {QStringLiteral("SPLIT (5 0) (5 5) (5 5)")}, 1, "track");
  // Tracks are children of their signal, not of the board, so the halves must be looked for there.
  oSignal* signal = w.drawing()->GetBoard()->FindSignal(QStringLiteral("S"));
  ASSERT_NE(signal, nullptr);
  const std::vector<const oWire*> wires = SplitWiresOf(signal);
  ASSERT_EQ(wires.size(), 2u);
  // The halves meet head to tail: the first one's far end is the second one's start, which holds
  // only if both keep the direction of the old track.
  EXPECT_EQ(wires[0]->OtherEnd(), tPoint(5 * mm, 5 * mm));
  EXPECT_EQ(wires[1]->OneEnd(), tPoint(5 * mm, 5 * mm));
}

TEST(SplitCommand, APictureOfTheHalvesFollowingTheCursor)
{
  tDrawWindow w(edBoard);
  w.settings().SetCurrentLayer(1);
  w.Type(QStringLiteral("WIRE 'S' 0.5 (0 0) (100 0)"));
  w.Type(QStringLiteral("SET WIRE_BEND 2"));
  w.Type(QStringLiteral("SPLIT"));
  w.Click(50 * mm, 0);
  w.Move(50 * mm, 60 * mm);
  ASSERT_NE(w.canvas().GetTrackedObject(), nullptr) << "the canvas tracks the halves";
  cDisplayDevice* device = w.canvas().GetDisplayDevice();
  QImage image(w.canvas().GetSurfaceWidth(), w.canvas().GetSurfaceHeight(), QImage::Format_ARGB32);
  // Palette entry 0 is the background. The OR forces its alpha to opaque, since the image has an
  // alpha channel.
  image.fill(DisplayPalettes[device->GetPaletteType()][0] | 0xFF000000u);
  {
    cMatrixPainter painter(&image);
    device->SetPainter(&painter);
    // The board is drawn first and the tracked halves over it, as they are no part of the edited
    // object before the placing click.
    device->DrawObjectByLayers(w.editObject(), true);
    w.canvas().GetTrackedObject()->Draw(*device, &w.settings(), w.canvas().GetTrackedPlacement());
    // The device must let go of the painter before the block ends and destroys it. Leaving the
    // block also finishes painting before the image is read below.
    device->SetPainter(nullptr);
  }
  QLabel label;
  label.setPixmap(QPixmap::fromImage(image));
  // The label is exactly as large as the image, so a pixel of the shot is the same pixel of the
  // canvas and the canvas's coordinate conversion can index it.
  label.setFixedSize(image.size());
  const QImage shot = SaveScreenshot(&label, QStringLiteral("split_halves_following"));
  EXPECT_EQ(shot.size(), QSize(1000, 1000));
  QColor top;
  device->GetLayerColor(top, 1);
  // Half way up the first half, from (0 0) to the cursor at (50 60), and nowhere off it.
  int hits = 0;
  // Looks at five neighbouring pixels, because rounding and smoothing can move the thin line a
  // little; one hit is enough.
  for (int d = -2; d <= 2; ++d)
    hits += SplitIsColour(shot.pixel(w.PX(25 * mm) + d, w.PY(30 * mm)), top.rgb());
  // At x = 25 the straight half has climbed to 25 * 60 / 50 = 30. A half bent at a right angle
  // through (0 60) would pass (25 60) instead, so colour at this point would betray the wrong bend
  // style.
  EXPECT_FALSE(SplitIsColour(shot.pixel(w.PX(25 * mm), w.PY(60 * mm)), top.rgb()));
  EXPECT_GT(hits, 0) << "the first half in Top's colour";
  w.Escape();
}
