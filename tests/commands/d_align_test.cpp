// ALIGN on a grouped board of three resistors, two silk-screen wires and a signal with a
// wire and a via: which objects take part (wires only with Shift held at the start), the
// nine modes chosen as the parameter bar chooses them, one undo step per arrangement, and
// the refusals.
#include "commands/d_align.h"
#include "commands/undo.h"
#include "edit_board.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "headless_run.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/arranger.h"
#include "screenshot.h"
#include "settings.h"
#include "status_texts.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace AlignTest {

using EditBoard::Mm;

// R1, R2 and R3 at different heights and places; two tPlace wires; signal S1 with a wire
// and a via. Everything lies inside 0..50 mm.
const char* const AlignBoardText = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="18" name="Vias" color="2" fill="1" visible="yes" active="yes"/>
<layer number="19" name="Unrouted" color="6" fill="1" visible="yes" active="yes"/>
<layer number="20" name="Dimension" color="24" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="25" name="tNames" color="7" fill="1" visible="yes" active="yes"/>
<layer number="27" name="tValues" color="7" fill="1" visible="yes" active="yes"/>
<layer number="45" name="Holes" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
<wire x1="5" y1="40" x2="15" y2="40" width="0.2" layer="21"/>
<wire x1="20" y1="45" x2="30" y2="45" width="0.2" layer="21"/>
</plain>
<libraries>
<library name="fix">
<packages>
<package name="R0805">
<smd name="1" x="-1" y="0" dx="1.3" dy="1.5" layer="1"/>
<smd name="2" x="1" y="0" dx="1.3" dy="1.5" layer="1"/>
</package>
</packages>
</library>
</libraries>
<elements>
<element name="R1" library="fix" package="R0805" value="1" x="10" y="10"/>
<element name="R2" library="fix" package="R0805" value="2" x="22.5" y="20"/>
<element name="R3" library="fix" package="R0805" value="3" x="36" y="14.3"/>
</elements>
<signals>
<signal name="S1">
<wire x1="40" y1="30" x2="45" y2="30" width="0.254" layer="1"/>
<via x="47.3" y="32" extent="1-16" drill="0.4"/>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)";

// Three holes whose extents (the drill and the outline drawn around it) are 30, 10 and
// 20 mm wide and span 0 to 100 mm together.
const char* const AlignHoleBoardText = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="20" name="Dimension" color="24" fill="1" visible="yes" active="yes"/>
<layer number="45" name="Holes" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
<hole x="85" y="20" drill="29.8984"/>
<hole x="5" y="20" drill="9.8984"/>
<hole x="50" y="20" drill="19.8984"/>
</plain>
<libraries>
</libraries>
<elements>
</elements>
<signals>
</signals>
</board>
</drawing>
</kelvo>
)";

// The last corner repeats the first, which closes the outline round the whole 50 mm square. The
// text brings its own semicolon, so another command may follow it directly on the same line.
const char* const AlignGroupAll = "GROUP (0 0) (50 0) (50 50) (0 50) (0 0);";

// Holds Shift, as the keyboard would, while it lives.
class tShiftHeld
{
public:
  // The hook set before is kept and put back by the destructor. Inside a tAlignBoard that is the
  // board's "no modifier" hook, so a tShiftHeld has to end before the board does; otherwise the
  // two would restore their hooks in the wrong order.
  tShiftHeld() { previous = SetModifierQueryHook([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); }); }
  ~tShiftHeld() { SetModifierQueryHook(previous); }

private:
  cModifierQuery previous;
};

// An editor with the given board loaded and the modifier keys pinned to "none". Tests type
// commands into it, pick modes through Choose() and then read the result from the board, the
// prompt and the undo list. A test that wants Shift lays a tShiftHeld over it.
class tAlignBoard : public EditBoard::tEditBoard
{
public:
  explicit tAlignBoard(const char* text = AlignBoardText) : tEditBoard(false, text)
  {
    // The keyboard of the machine the tests run on has no say.
    previous = SetModifierQueryHook([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
  }
  ~tAlignBoard() { SetModifierQueryHook(previous); }

  // Null when no command runs or when the running one is not ALIGN, so tests also use it to see
  // whether ALIGN has ended.
  cCmdAlign* command() { return dynamic_cast<cCmdAlign*>(running()); }
  cUndoHandler& undo() { return canvas().GetUndoHandler(); }
  // A button of the parameter bar: the drawing's align mode changes and the window tells
  // the running command.
  void Choose(int mode)
  {
    // The slot takes no argument, so the mode has to stand in the drawing's settings before the
    // call. In the other order the command would be told of a change while the settings still held
    // the old mode.
    drawing()->GetSettings().alignMode = mode;
    window->slotParameterChanged();
    window->ProcessEvents();
  }
  // The left edges of the extents in the fixed order R1, R2, R3, in the board's internal units.
  // The elements are used unchecked, so this fits only boards that have these three.
  std::vector<int32_t> ElementLefts()
  {
    std::vector<int32_t> lefts;
    for (const char* name : {"R1", "R2", "R3"})
      lefts.push_back(Element(name)->GetExtent().left);
    return lefts;
  }
  QString LastStepName()
  {
    // A step's text has fields separated by tabs, and the second one is the name. The result is
    // empty when there is no step, and also when the text has no tab, because value(1) then gives
    // an empty string.
    const int count = undo().GetStepCount();
    return count ? undo().GetStep(count - 1)->text.split(QLatin1Char('\t')).value(1) : QString();
  }

private:
  cModifierQuery previous;
};


TEST(AlignCommand, TheGroupsPartsLineUpAndItsWiresOnlyWithShift)
{
  // Each round loads its own board, so the second one starts from unmoved objects and an empty
  // undo list.
  for (const bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "Shift" : "no Shift");
    tAlignBoard b;
    b.Type(QString::fromLatin1(AlignGroupAll));
    // The first silk wire holds the leftmost edge; the second one moves when it takes part.
    const QString silk2 = EditBoard::XmlOf(b.WireFrom(20, 45));
    // A pointer, because Shift has to be released in the middle of the round and in one of the two
    // rounds is not held at all.
    std::unique_ptr<tShiftHeld> held(shift ? new tShiftHeld : nullptr);
    b.Type(QStringLiteral("ALIGN"));
    // Shift is let go before a mode is chosen. That the wires still move afterwards shows that the
    // keyboard counts when ALIGN starts, not when it arranges. On a null pointer the reset does
    // nothing.
    held.reset();
    ASSERT_NE(b.command(), nullptr);
    // Three elements and the via; with Shift also the two silk wires and the signal wire.
    EXPECT_EQ(b.running()->GetPrompt(), shift ? QStringLiteral("Aligning 7 objects") : QStringLiteral("Aligning 4 objects"));
    const QString before = b.BoardXml();
    b.Choose(1);
    // Neither GROUP nor the start of ALIGN leaves an undo step, so the single one here belongs to
    // the arrangement.
    EXPECT_EQ(b.undo().GetStepCount(), 1);
    EXPECT_EQ(b.LastStepName(), QStringLiteral("Align Aligned Left"));
    EXPECT_EQ(b.running()->GetPrompt(), QStringLiteral("Aligned Left"));
    const std::vector<int32_t> lefts = b.ElementLefts();
    // Three copies of the first edge: the comparison holds when R2 and R3 have the same left edge
    // as R1, wherever that is.
    EXPECT_EQ(lefts, std::vector<int32_t>(3, lefts[0]));
    // Wires are looked up by their start point. Once the second silk wire has moved from x = 20
    // towards the leftmost edge, nothing starts at (20 45) any more and the result is null.
    oWire* silk = b.WireFrom(20, 45);
    if (shift) {
      EXPECT_EQ(silk, nullptr) << "the wire moved";
      // The first silk wire starts at x = 5, left of R1, whose pad begins at 10 - 1 - 0.65 = 8.35.
      // It therefore sets the edge and stays put, which is why it can still be found at its old
      // start.
      EXPECT_EQ(lefts[0], b.WireFrom(5, 40)->GetExtent().left);
    } else {
      ASSERT_NE(silk, nullptr);
      EXPECT_EQ(EditBoard::XmlOf(silk), silk2);
    }
    const QString after = b.BoardXml();
    // One undo has to bring back all the moved objects together, and the redo has to give the same
    // board text again.
    b.undo().Undo(false);
    EXPECT_EQ(b.BoardXml(), before);
    b.undo().Redo(false);
    EXPECT_EQ(b.BoardXml(), after);
  }
}

TEST(AlignCommand, EachModeIsOneNamedStep)
{
  // The texts are compared letter for letter, once as the prompt and once, after "Align ", as the
  // name of the undo step. A change of wording in the command has to be repeated here.
  const struct {
    int mode;
    const char* text;
  } cases[] = {
    {0, "Aligned to Grid"},         {1, "Aligned Left"},      {2, "Aligned Top"},
    {3, "Aligned Right"},           {4, "Aligned Bottom"},    {5, "Aligned Centers X"},
    {6, "Aligned Centers Y"},       {7, "Distributed Horizonatally"}, {8, "Distribute Vertically"},
  };
  // A new board for each mode keeps the step count at 1 and lets each mode work on the unaligned
  // positions.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    tAlignBoard b;
    b.Type(QString::fromLatin1(AlignGroupAll));
    b.Type(QStringLiteral("ALIGN"));
    const QString before = b.BoardXml();
    b.Choose(c.mode);
    ASSERT_EQ(b.undo().GetStepCount(), 1);
    EXPECT_EQ(b.LastStepName(), QStringLiteral("Align ") + QString::fromLatin1(c.text));
    EXPECT_EQ(b.running()->GetPrompt(), QString::fromLatin1(c.text));
    EXPECT_EQ(b.command()->GetMode(), c.mode);
    // The board is laid out so that each mode has something to move. For the 1 mm grid of mode 0,
    // for instance, R2 at x = 22.5 and R3 at y = 14.3 are off it, while R1 at (10 10) already
    // fits.
    EXPECT_NE(b.BoardXml(), before);
    const QString after = b.BoardXml();
    b.undo().Undo(false);
    EXPECT_EQ(b.BoardXml(), before);
    b.undo().Redo(false);
    EXPECT_EQ(b.BoardXml(), after);
  }
}

TEST(AlignCommand, TheEdgesAndCentresMeetWhereTheModeSays)
{
  tAlignBoard b;
  b.Type(QString::fromLatin1(AlignGroupAll));
  // ALIGN is started once and stays active; the modes below follow one another, each working on
  // what the one before it left.
  b.Type(QStringLiteral("ALIGN"));
  const auto extent = [&b](const char* name) { return b.Element(name)->GetExtent(); };
  b.Choose(2);
  EXPECT_EQ(extent("R1").top, extent("R2").top);
  EXPECT_EQ(extent("R3").top, extent("R2").top);
  b.Choose(6);
  EXPECT_EQ(extent("R1").GetCenterY(), extent("R3").GetCenterY());
  b.Choose(3);
  EXPECT_EQ(extent("R1").right, extent("R3").right);
  b.Choose(0);
  for (const char* name : {"R1", "R2", "R3"}) {
    int32_t x = 0, y = 0;
    b.Element(name)->GetCenter(x, y);
    // The board's grid distance is 1 mm, so a centre lies on the grid when both coordinates divide
    // by Mm(1) without remainder.
    EXPECT_EQ(x % Mm(1), 0) << name;
    EXPECT_EQ(y % Mm(1), 0) << name;
  }
  // Four modes chosen under one running command give four separate steps, not one for the whole
  // command.
  EXPECT_EQ(b.undo().GetStepCount(), 4);
}

TEST(AlignCommand, DistributionSpreadsTheHolesWithEqualGaps)
{
  tAlignBoard b(AlignHoleBoardText);
  b.Type(QStringLiteral("GROUP (-10 -10) (110 -10) (110 50) (-10 50) (-10 -10);"));
  b.Type(QStringLiteral("ALIGN"));
  EXPECT_EQ(b.running()->GetPrompt(), QStringLiteral("Aligning 3 objects"));
  // Collects the left or right edges in the order of the board's object list, here the order of
  // the file (85, 5, 50), not from left to right. The cast is there for the iterator, which wants
  // a non-const list; nothing is changed.
  const auto holes = [&b](bool left) {
    std::vector<int32_t> edges;
    for (cObjectListIterator it(const_cast<cObjectList&>(b.board()->GetChildren())); oAny* each = it.Current();
         it.Next())
      if (each->ToHole())
        edges.push_back(left ? each->GetExtent().left : each->GetExtent().right);
    return edges;
  };
  // The starting extents: the hole at 85 is 30 wide and spans 70 to 100, the one at 5 spans 0 to
  // 10 and the one at 50 spans 40 to 60.
  ASSERT_EQ(holes(true), (std::vector<int32_t>{Mm(70), Mm(0), Mm(40)}));
  ASSERT_EQ(holes(false), (std::vector<int32_t>{Mm(100), Mm(10), Mm(60)}));
  // The gaps before are 30 (10 to 40) and 10 (60 to 70). The outer holes keep their places, so the
  // middle one alone moves, from 40 to 30.
  b.Choose(7);
  // Widths 10, 20 and 30 over 100: the gap is 20, so the second from the left starts at
  // 0 + 10 + 20 and the third at 30 + 20 + 20.
  EXPECT_EQ(holes(true), (std::vector<int32_t>{Mm(70), Mm(0), Mm(30)}));
}

TEST(AlignCommand, RefusalsMakeNoStep)
{
  // The small outline takes in R1 at (10 10) and R2 at (22.5 20) but not R3 at x = 36, the via or
  // the wires. That leaves two items, with none between them to distribute. Mode 9 is one past the
  // last valid mode, 8.
  const struct {
    const char* what;
    const char* group;
    int mode;
    const char* prompt;
  } cases[] = {
    {"distribute two items", "GROUP (0 0) (30 0) (30 25) (0 25) (0 0);", 7, "Distribute Horizonatally Not Available."},
    {"distribute two items vertically", "GROUP (0 0) (30 0) (30 25) (0 25) (0 0);", 8,
     "Distribute Vertically Not Available."},
    {"no such mode", AlignGroupAll, 9, "Unexpected Align Mode!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tAlignBoard b;
    b.Type(QString::fromLatin1(c.group));
    b.Type(QStringLiteral("ALIGN"));
    const QString before = b.BoardXml();
    b.Choose(c.mode);
    EXPECT_EQ(b.running()->GetPrompt(), QString::fromLatin1(c.prompt));
    EXPECT_EQ(b.undo().GetStepCount(), 0);
    EXPECT_EQ(b.BoardXml(), before);
    // A refusal changes the prompt but does not end the command, so another mode can still be
    // chosen.
    EXPECT_NE(b.command(), nullptr) << "ALIGN goes on";
  }
}

TEST(AlignCommand, WithoutAGroupOrWithAParameterItEnds)
{
  {
    tAlignBoard b;
    // Has to exist before ALIGN is typed, since the refusal comes at once and is looked for in the
    // texts it holds.
    cStatusTexts status;
    b.Type(QStringLiteral("ALIGN"));
    EXPECT_TRUE(status.texts.contains(QStringLiteral("No group defined!")));
    EXPECT_EQ(b.command(), nullptr);
  }
  {
    tAlignBoard b;
    b.Type(QString::fromLatin1(AlignGroupAll));
    const QString before = b.BoardXml();
    b.Type(QStringLiteral("ALIGN x"));
    EXPECT_EQ(b.answers.Texts(), QStringList{"unexpected parameter: x"});
    EXPECT_EQ(b.BoardXml(), before);
  }
}

TEST(AlignCommand, TheInspectorsEntryLeavesTheAlignModeAsItWas)
{
  tAlignBoard b;
  b.Type(QString::fromLatin1(AlignGroupAll));
  // A mode other than the one passed below, so that overwriting the setting would show: 4 has to
  // survive an arrangement in mode 1.
  b.drawing()->GetSettings().alignMode = 4;
  // Works on the group without ALIGN having been typed, and takes the mode as an argument instead
  // of from the settings. The undo step gets the same name as one made by the command.
  AlignGroupOfDrawing(b.drawing(), 1);
  EXPECT_EQ(b.drawing()->GetSettings().alignMode, 4);
  const std::vector<int32_t> lefts = b.ElementLefts();
  EXPECT_EQ(lefts, std::vector<int32_t>(3, lefts[0]));
  EXPECT_EQ(b.LastStepName(), QStringLiteral("Align Aligned Left"));
}

TEST(AlignCommand, PicturesBeforeAndAfterAligningTops)
{
  tAlignBoard b;
  b.Type(QString::fromLatin1(AlignGroupAll));
  // Both pictures show the same fixed area, so they can be compared pixel by pixel.
  b.canvas().SetViewArea(0, Mm(50), 0, Mm(50));
  const QImage before = SaveScreenshot(&b.canvas(), QStringLiteral("align_before"));
  b.Type(QStringLiteral("ALIGN"));
  b.Choose(2);
  const QImage after = SaveScreenshot(&b.canvas(), QStringLiteral("align_tops"));
  // Checked separately, because a null picture would also differ from the first one and pass the
  // comparison below.
  EXPECT_FALSE(after.isNull());
  EXPECT_NE(after, before);
}

TEST(AlignCommand, TheProgramRefusesAParameterAndLeavesTheFile)
{
  // The second directory gives the program a home of its own, apart from that of the user running
  // the tests. Both are deleted when the test ends.
  QTemporaryDir work, home;
  const QString path = work.filePath(QStringLiteral("align.brd"));
  ASSERT_TRUE(WriteFileBytes(path, AlignBoardText));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("%1 ALIGN x; WRITE; QUIT").arg(QString::fromLatin1(AlignGroupAll)), path},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_TRUE(run.standardError.contains("unexpected parameter: x")) << run.standardError.constData();
  // Comparing bytes instead of the loaded board also catches a file that was written again with
  // the same contents but another layout.
  EXPECT_EQ(ReadFileBytes(path), QByteArray(AlignBoardText));
}

TEST(AlignCommand, BackFromAnotherCommandItTakesTheGroupAnew)
{
  tAlignBoard b;
  // R1 and R2 lie inside this outline; R3 at x = 36 stays outside until its flag is set by hand
  // below.
  b.Type(QStringLiteral("GROUP (0 0) (30 0) (30 25) (0 25) (0 0);"));
  b.Type(QStringLiteral("ALIGN"));
  cCmdAlign* align = b.command();
  ASSERT_NE(align, nullptr);
  EXPECT_EQ(align->GetArranger()->Count(), 2);
  // Meanwhile R3 joins the group.
  b.Element("R3")->SetFlags(ofSelected);
  // Suspending with false keeps the collected items: the count stays 2 although three elements are
  // now selected.
  align->Suspend(false);
  EXPECT_EQ(align->GetArranger()->Count(), 2);
  // Resuming collects the items again from the current selection, which is how R3 comes in and the
  // prompt changes to 3.
  align->Resume();
  ASSERT_NE(align->GetArranger(), nullptr);
  EXPECT_EQ(align->GetArranger()->Count(), 3);
  EXPECT_EQ(b.running()->GetPrompt(), QStringLiteral("Aligning 3 objects"));
  // With true the arranger is gone, so GetArranger() gives null until Resume() builds a new one.
  // Code that holds the old pointer across this call must not use it again.
  align->Suspend(true);
  EXPECT_EQ(align->GetArranger(), nullptr) << "a command that takes the canvas drops the items";
  align->Resume();
  ASSERT_NE(align->GetArranger(), nullptr);
  EXPECT_EQ(align->GetArranger()->Count(), 3);
}

// The alignment test that the inspector of several objects asks, against what the
// command takes: with and without Shift, each object of the board.
TEST(AlignCommand, TheAlignmentTestNamesWhatTheCommandMoves)
{
  // Neither GROUP nor ALIGN is typed here: the answer depends on the object, the drawing and
  // Shift, not on a selection or a running command.
  tAlignBoard b;
  oAny* silk = b.WireFrom(5, 40);
  oAny* track = b.WireFrom(40, 30);
  ASSERT_NE(silk, nullptr);
  ASSERT_NE(track, nullptr);
  oAny* via = nullptr;
  // The via has no name to look it up by, so it is reached through the signal of the track, which
  // holds both as children.
  for (cObjectListIterator it(const_cast<cObjectList&>(track->GetSignal()->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (child->ToVia())
      via = child;
  ASSERT_NE(via, nullptr);
  // The signal itself is refused with and without Shift, though its via and wire can take part one
  // by one. Null is a permitted argument and gives false.
  const struct {
    const char* what;
    oAny* object;
    bool plain, shifted;
  } cases[] = {
      {"an element", b.Element("R1"), true, true},
      {"a via", via, true, true},
      {"a silk wire", silk, false, true},
      {"a signal wire", track, false, true},
      {"a signal", track->Parent(), false, false},
      {"nothing", nullptr, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAlignableObject(c.object, b.drawing(), false), c.plain) << c.what;
    EXPECT_EQ(IsAlignableObject(c.object, b.drawing(), true), c.shifted) << c.what;
    // Without the flag the keyboard says.
    EXPECT_EQ(IsAlignableObject(c.object, b.drawing()), c.plain) << c.what;
    // Lives until the end of the round, so the next object's check without the flag finds no Shift
    // again.
    const tShiftHeld held;
    EXPECT_EQ(IsAlignableObject(c.object, b.drawing()), c.shifted) << c.what;
  }
}

} // namespace AlignTest
