// The object mover on the board fixture: what a pick grabs of a wire (an end, the
// middle, a bend with Ctrl), an element taken up at its origin with Ctrl, the track
// that follows a moved pad, no mark left behind, and two signals' tracks that follow
// one part without running into each other.
#include "board_drag.h"
#include "edit_board.h"
#include "filelocation.h"
#include "model/drawfile.h"
#include "placing_window.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include "model/o_group.h"
#include "routing/mover.h"

#include <gtest/gtest.h>

using namespace EditBoard;

namespace MoverTest {

tPoint OriginOf(const oAny* object)
{
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  return tPoint(x, y);
}

// Builds a mover for the object picked at the point, moves it once inside an undo step
// as MOVE does, completes the placement and lets the mover go.
bool MoveOnce(tEditBoard& fixture, oAny* object, double pickX, double pickY, uint32_t flags, double toX, double toY)
{
  oDrawing* drawing = fixture.drawing();
  drawing->BeginUndoStep(QStringLiteral("Move"));
  bool accepted = false;
  {
    cMover mover(drawing, Mm(pickX), Mm(pickY), Mm(pickX), Mm(pickY), object, cMover::mmFree, flags);
    EXPECT_TRUE(mover.Move(Mm(toX), Mm(toY), DefaultRotation, (flags & pmControl) != 0, false));
    accepted = mover.Finish(DefaultRotation);
  }
  drawing->EndUndoStep();
  return accepted;
}

} // namespace MoverTest

using namespace MoverTest;

TEST(ObjectMover, APickOnAWireGrabsTheEndOrTheWholeWire)
{
  // The silk wire runs from (5 5) to (20 5).
  const struct {
    const char* what;
    double pickX, pickY, toX, toY;
    tPoint first, second;
  } cases[] = {
      {"first end", 5, 5, 6, 8, {Mm(6), Mm(8)}, {Mm(20), Mm(5)}},
      {"second end", 20, 5, 22, 9, {Mm(5), Mm(5)}, {Mm(22), Mm(9)}},
      {"middle", 12.5, 5, 13.5, 6, {Mm(6), Mm(6)}, {Mm(21), Mm(6)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tEditBoard fixture(false);
    oWire* silk = fixture.WireFrom(5, 5);
    ASSERT_TRUE(MoveOnce(fixture, silk, c.pickX, c.pickY, 0, c.toX, c.toY));
    EXPECT_EQ(silk->GetEndPoint(false), c.first);
    EXPECT_EQ(silk->GetEndPoint(true), c.second);
    EXPECT_EQ(silk->curve, 0);
    EXPECT_EQ(silk->GetFlags() & 0x3F0, 0u) << "the marks of the move are gone";
    EXPECT_EQ(fixture.board()->GetFlags() & 0x3F0, 0u);
  }
}

TEST(ObjectMover, CtrlOnAWiresMiddleBendsIt)
{
  tEditBoard fixture(false);
  oWire* silk = fixture.WireFrom(5, 5);
  ASSERT_TRUE(MoveOnce(fixture, silk, 12.5, 5, pmControl, 12.5, 8));
  EXPECT_EQ(silk->GetEndPoint(false), tPoint(Mm(5), Mm(5)));
  EXPECT_EQ(silk->GetEndPoint(true), tPoint(Mm(20), Mm(5)));
  EXPECT_NE(silk->curve, 0) << "the wire became an arc through the dragged point";
}

TEST(ObjectMover, AnElementTakesItsPadsTrackAlongAndCtrlTakesItUpAtItsOrigin)
{
  const struct {
    const char* what;
    uint32_t flags;
    tPoint origin;
  } cases[] = {
      {"grabbed where picked", 0, {Mm(14.5), Mm(24.7)}},
      {"Ctrl: the origin comes to the cursor", pmControl, {Mm(15), Mm(25)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tEditBoard fixture(false);
    oElement* r1 = fixture.Element("R1");
    oWire* track = fixture.WireFrom(fixture.Signal("S1"), 11, 20);
    ASSERT_TRUE(MoveOnce(fixture, r1, 10.5, 20.3, c.flags, 15, 25));
    EXPECT_EQ(OriginOf(r1), c.origin);
    // Pad 2 lies 1 mm right of the origin; the track's end stays on it.
    EXPECT_EQ(track->GetEndPoint(false), tPoint(c.origin.x + Mm(1), c.origin.y));
    EXPECT_EQ(track->GetEndPoint(true), tPoint(Mm(29), Mm(20)));
    EXPECT_EQ(r1->GetFlags() & 0x3F0, 0u);
    EXPECT_EQ(track->GetFlags() & 0x3F0, 0u);
  }
}

TEST(ObjectMover, TheDrawingsGroupMovesWithItsMembersAndStaysGrouped)
{
  tEditBoard fixture(false);
  fixture.Type(QStringLiteral("GROUP (0 15) (20 15) (20 25) (0 25 >);"));
  oAny* group = fixture.drawing()->GetGroup();
  ASSERT_TRUE(group && group->ToGroup());
  oWire* track = fixture.WireFrom(fixture.Signal("S1"), 11, 20);
  ASSERT_EQ(track->GetFlags() & ofSelected, 0x1u);
  ASSERT_TRUE(MoveOnce(fixture, group, 10, 20, 0, 10, 23));
  EXPECT_EQ(OriginOf(fixture.Element("R1")), tPoint(Mm(10), Mm(23)));
  EXPECT_EQ(OriginOf(fixture.Element("R2")), tPoint(Mm(30), Mm(20))) << "outside the group";
  EXPECT_EQ(track->GetEndPoint(false), tPoint(Mm(11), Mm(23)));
  EXPECT_EQ(track->GetEndPoint(true), tPoint(Mm(29), Mm(20)));
  EXPECT_EQ(fixture.Element("R1")->GetFlags() & ofSelected, 15u) << "the group stays";
  EXPECT_EQ(track->GetFlags() & ofSelected, 0x1u);
}

namespace MoverTest {

// Two resistors side by side on one sheet, R2's pin 1 on R1's pin 2 at (5.08 0); the
// nets hold the pin references given.
QByteArray TouchingPinsSchematic(const char* nets)
{
  QByteArray text = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="2.54" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.254" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
</layers>
<schematic>
<libraries>
<library name="q">
<packages>
<package name="R0805">
<smd name="1" x="-0.95" y="0" dx="1.3" dy="1.5" layer="1"/>
<smd name="2" x="0.95" y="0" dx="1.3" dy="1.5" layer="1"/>
</package>
</packages>
<symbols>
<symbol name="R">
<wire x1="-2.54" y1="-0.889" x2="2.54" y2="-0.889" width="0.254" layer="94"/>
<pin name="1" x="-5.08" y="0" visible="off" length="short" direction="pas" swaplevel="1"/>
<pin name="2" x="5.08" y="0" visible="off" length="short" direction="pas" swaplevel="1" rot="R180"/>
</symbol>
</symbols>
<devicesets>
<deviceset name="R" prefix="R" uservalue="yes">
<gates>
<gate name="G$1" symbol="R" x="0" y="0"/>
</gates>
<devices>
<device name="" package="R0805">
<connects>
<connect gate="G$1" pin="1" pad="1"/>
<connect gate="G$1" pin="2" pad="2"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
</devicesets>
</library>
</libraries>
<parts>
<part name="R1" library="q" deviceset="R" device="" value="1k"/>
<part name="R2" library="q" deviceset="R" device="" value="1k"/>
</parts>
<sheets>
<sheet>
<plain>
</plain>
<instances>
<instance part="R1" gate="G$1" x="0" y="0"/>
<instance part="R2" gate="G$1" x="10.16" y="0"/>
</instances>
<busses>
</busses>
<nets>
)";
  text += nets;
  text += R"(</nets>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)";
  return text;
}

} // namespace MoverTest

// Moving a gate whose pin touched another gate's pin on one net segment puts a net
// wire from the moved pin to the other one; pins that still meet, or that belong to
// different segments, get none.
TEST(ObjectMover, PinsThatTouchedOnOneSegmentGetANetWire)
{
  const char* oneSegment = R"(<net name="N" class="0">
<segment>
<pinref part="R1" gate="G$1" pin="2"/>
<pinref part="R2" gate="G$1" pin="1"/>
</segment>
</net>
)";
  const char* twoSegments = R"(<net name="A" class="0">
<segment>
<pinref part="R1" gate="G$1" pin="2"/>
</segment>
</net>
<net name="B" class="0">
<segment>
<pinref part="R2" gate="G$1" pin="1"/>
</segment>
</net>
)";
  const struct {
    const char* what;
    const char* nets;
    double toX;
    int netWires;
  } cases[] = {
      {"pulled apart", oneSegment, 15.24, 1},
      {"still touching", oneSegment, 10.16, 0},
      {"different segments", twoSegments, 15.24, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pins.sch"));
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(TouchingPinsSchematic(c.nets));
    }
    PlacingTest::tPlacingWindow window(wkSchematic, path);
    ASSERT_NE(window.drawing(), nullptr);
    oDrawing* drawing = window.drawing();
    oSheet* sheet = drawing->GetSchematic()->GetSheets().First()->ToSheet();
    ASSERT_NE(sheet, nullptr);
    oAny* r2 = nullptr;
    for (cObjectListIterator it(sheet->GetInstances()); oAny* instance = it.Current(); it.Next())
      r2 = instance;
    ASSERT_NE(r2, nullptr);
    // Schematics move in Free mode, picked at the instance's origin.
    drawing->BeginUndoStep(QStringLiteral("Move"));
    {
      cMover mover(drawing, Mm(10.16), 0, Mm(10.16), 0, r2, cMover::mmFree, 0);
      EXPECT_TRUE(mover.Move(Mm(c.toX), 0, DefaultRotation, false, false));
      EXPECT_TRUE(mover.Finish(DefaultRotation));
    }
    drawing->EndUndoStep();
    EXPECT_TRUE(window.answers.Messages().isEmpty()) << window.answers.Texts().join(QLatin1Char('\n')).toStdString();
    const QString xml = window.Xml();
    EXPECT_EQ(xml.count(QLatin1String("layer=\"91\"")), c.netWires) << xml.toStdString();
    if (c.netWires)
      EXPECT_TRUE(xml.contains(QLatin1String("<wire x1=\"10.16\" y1=\"0\" x2=\"5.08\" y2=\"0\" width=\"0.1524\" layer=\"91\"/>")))
          << xml.toStdString();
  }
}

namespace MoverTest {

// R1's pads lead off side by side to a via each: signal A from pad 1 up and right at
// y 24, signal B from pad 2 right at y 22, so that A's run lies above B's.
QByteArray TwoRunsBoard()
{
  QByteArray text(BoardText());
  text.replace("<element name=\"R2\" library=\"fix\" package=\"R0805\" smashed=\"yes\" value=\"22k\" x=\"30\" y=\"20\"/>\n",
               "");
  const int from = text.indexOf("<signals>"), to = text.indexOf("</signals>");
  text.replace(from, to - from, R"(<signals>
<signal name="A">
<contactref element="R1" pad="1"/>
<wire x1="9" y1="20" x2="9" y2="23" width="0.254" layer="1"/>
<wire x1="9" y1="23" x2="10" y2="24" width="0.254" layer="1"/>
<wire x1="10" y1="24" x2="40" y2="24" width="0.254" layer="1"/>
<via x="40" y="24" extent="1-16" drill="0.35"/>
</signal>
<signal name="B">
<contactref element="R1" pad="2"/>
<wire x1="11" y1="20" x2="11" y2="21" width="0.254" layer="1"/>
<wire x1="11" y1="21" x2="12" y2="22" width="0.254" layer="1"/>
<wire x1="12" y1="22" x2="40" y2="22" width="0.254" layer="1"/>
<via x="40" y="22" extent="1-16" drill="0.35"/>
</signal>
)");
  return text;
}

// Whether a wire of the signal runs along the line y from x1 to x2 (either way round).
bool HasRun(const oSignal* signal, double y, double x1, double x2)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next()) {
    const oWire* wire = child->ToWire();
    if (!wire || wire->IsAirWire())
      continue;
    const tPoint a = wire->OneEnd(), b = wire->OtherEnd();
    if (a.y == Mm(y) && b.y == Mm(y) && std::min(a.x, b.x) <= Mm(x1) && std::max(a.x, b.x) >= Mm(x2))
      return true;
  }
  return false;
}

} // namespace MoverTest

// Moving R1 up and to the left bends both of its signals' tracks. Keeping their angles,
// each track on its own would lay A's over B's pad and onto B's new run at y 21; the
// tracks keep out of each other and A's run stays above B's. Free mode stretches the
// pad wires as ever. By MOVE and by a drag with the default tool; the board written
// reads back with every wire attached, A's and B's copper apart, and in Preserve_Angles
// mode without a design rule finding that the board did not have before.
TEST(ObjectMover, TwoSignalsTracksThatFollowOnePartKeepApartAndInOrder)
{
  const char* modes[] = {"Preserve_Angles", "Free"};
  for (const bool drag : {false, true})
    for (const char* mode : modes) {
      SCOPED_TRACE(std::string(drag ? "drag" : "MOVE") + ", " + mode);
      const QByteArray text = TwoRunsBoard();
      tEditBoard fixture(drag, text.constData());
      ASSERT_NE(fixture.Signal("A"), nullptr);
      fixture.Type(QStringLiteral("SET MOVE_MODE %1;").arg(QLatin1String(mode)));
      const QStringList before = BoardDrcFindings(fixture.drawing());
      if (drag) {
        fixture.MoveTo(45, 45);
        fixture.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, fixture.PX(10), fixture.PY(20));
        for (int step = 1; step <= 6; ++step)
          fixture.MoveTo(10 - step, 20 + step / 6.0, Qt::LeftButton);
        fixture.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, fixture.PX(4), fixture.PY(21));
      } else {
        fixture.Type(QStringLiteral("MOVE R1 (4 21);"));
      }
      ASSERT_EQ(OriginOf(fixture.Element("R1")), tPoint(Mm(4), Mm(21)));
      EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join('\n').toStdString();
      fixture.Type(QStringLiteral("WRITE;"));
      std::unique_ptr<oDrawing> written(LoadDrawingFile(fixture.path, cFileLocation(fixture.path), false, true));
      ASSERT_NE(written, nullptr);
      oBoard* board = written->GetBoard();
      const oSignal* a = board->FindSignal(QStringLiteral("A"));
      const oSignal* b = board->FindSignal(QStringLiteral("B"));
      ASSERT_TRUE(a && b);
      EXPECT_EQ(LooseWireEnds(board), QStringList());
      EXPECT_EQ(WiresMeeting(a, b), QStringList()) << XmlOf(a).toStdString() << XmlOf(b).toStdString();
      EXPECT_TRUE(HasRun(a, 24, 10, 40)) << XmlOf(a).toStdString();
      EXPECT_TRUE(HasRun(b, 22, 12, 40)) << XmlOf(b).toStdString();
      if (QLatin1String(mode) == QLatin1String("Free")) {
        // The pad wires stretch straight from the moved pads.
        EXPECT_NE(fixture.WireFrom(fixture.Signal("A"), 3, 21), nullptr) << XmlOf(a).toStdString();
        EXPECT_NE(fixture.WireFrom(fixture.Signal("B"), 5, 21), nullptr) << XmlOf(b).toStdString();
      } else {
        EXPECT_EQ(BoardDrcFindings(written.get()), before);
      }
    }
}
