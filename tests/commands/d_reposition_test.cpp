// REPOSITION (and SMASH, the same command) in a board of small resistors and in a
// schematic with a lying and a standing resistor: where the name and value texts land
// around the part's box for the positions, angles and selections, the restore of the
// default texts, the stored choice, the group, and the undo steps of each placement.
#include "commands/d_repositionattributes.h"
#include "commands/undo.h"
#include "draw_window.h"
#include "edit_board.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "headless_run.h"
#include "kelvorc.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_sheet.h"
#include "model/o_text.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "settings.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace RepositionTest {

using EditBoard::Mm;

// R1 and R2 lie with their box tops at y = 10 mm: the pads reach 0.75 mm either side of
// the origin, so the part box is 3.3 by 1.5 mm. R1's value text is 1.778 mm high (its box
// reaches a little beyond the size). R3 is mirrored to the bottom side. A
// signal wire joins R1 and R2.
const char* const RepositionBoardText = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="19" name="Unrouted" color="6" fill="1" visible="yes" active="yes"/>
<layer number="20" name="Dimension" color="24" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="22" name="bPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="25" name="tNames" color="7" fill="1" visible="yes" active="yes"/>
<layer number="26" name="bNames" color="7" fill="1" visible="yes" active="yes"/>
<layer number="27" name="tValues" color="7" fill="1" visible="yes" active="yes"/>
<layer number="28" name="bValues" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
<wire x1="0" y1="0" x2="50" y2="0" width="0" layer="20"/>
</plain>
<libraries>
<library name="fix">
<packages>
<package name="R0805">
<smd name="1" x="-1" y="0" dx="1.3" dy="1.5" layer="1"/>
<smd name="2" x="1" y="0" dx="1.3" dy="1.5" layer="1"/>
<text x="-1" y="1.5" size="1.27" layer="25">&gt;NAME</text>
<text x="-1" y="-2.5" size="1.524" layer="27">&gt;VALUE</text>
</package>
</packages>
</library>
</libraries>
<elements>
<element name="R1" library="fix" package="R0805" value="10k" x="10" y="9.25">
<attribute name="NAME" x="9" y="10.75" size="1.27" layer="25"/>
<attribute name="VALUE" x="9" y="6.75" size="1.524" layer="27"/>
</element>
<element name="R2" library="fix" package="R0805" value="22k" x="30" y="9.25">
<attribute name="NAME" x="29" y="10.75" size="1.27" layer="25"/>
<attribute name="VALUE" x="29" y="6.75" size="1.778" layer="27"/>
</element>
<element name="R3" library="fix" package="R0805" value="1k" x="20" y="30" rot="MR0">
<attribute name="NAME" x="21" y="31.5" size="1.27" layer="26" rot="MR0"/>
<attribute name="VALUE" x="21" y="27.5" size="1.778" layer="28" rot="MR0"/>
</element>
</elements>
<signals>
<signal name="S1">
<contactref element="R1" pad="2"/>
<contactref element="R2" pad="1"/>
<wire x1="11" y1="9.25" x2="29" y2="9.25" width="0.254" layer="1"/>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)";

// A lying resistor RH and the same symbol standing (turned by 90 degrees) as RV.
const char* const RepositionSheetText = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
<layer number="95" name="Names" color="7" fill="1" visible="yes" active="yes"/>
<layer number="96" name="Values" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<schematic>
<libraries>
<library name="fix">
<symbols>
<symbol name="R">
<wire x1="-2.54" y1="-1" x2="2.54" y2="-1" width="0" layer="94"/>
<wire x1="2.54" y1="1" x2="-2.54" y2="1" width="0" layer="94"/>
<text x="-2.54" y="1.5" size="1.778" layer="95">&gt;NAME</text>
<text x="-2.54" y="-3" size="1.778" layer="96">&gt;VALUE</text>
<pin name="1" x="-5.08" y="0" visible="off" length="short" direction="pas"/>
<pin name="2" x="5.08" y="0" visible="off" length="short" direction="pas" rot="R180"/>
</symbol>
</symbols>
<devicesets>
<deviceset name="R" prefix="R" uservalue="yes">
<gates>
<gate name="G$1" symbol="R" x="0" y="0"/>
</gates>
<devices>
<device name="">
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
<part name="RH" library="fix" deviceset="R" device="" value="10k"/>
<part name="RV" library="fix" deviceset="R" device="" value="22k"/>
</parts>
<sheets>
<sheet>
<instances>
<instance part="RH" gate="G$1" x="20" y="20">
<attribute name="NAME" x="17.46" y="21.5" size="1.778" layer="95"/>
<attribute name="VALUE" x="17.46" y="17" size="1.778" layer="96"/>
</instance>
<instance part="RV" gate="G$1" x="60" y="20" rot="R90">
<attribute name="NAME" x="58.5" y="17.46" size="1.778" layer="95" rot="R90"/>
<attribute name="VALUE" x="63" y="17.46" size="1.778" layer="96" rot="R90"/>
</instance>
</instances>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)";

// The three stored settings of the command for one scope; a null value is no setting.
struct tStoredChoice {
  tStoredChoice(const char* position, const char* selection, const char* angle)
      : position("Brd.CommandRepositionAttr.Position", position),
        selection("Brd.CommandRepositionAttr.Selection", selection),
        angle("Brd.CommandRepositionAttr.RotationAngleRaw", angle)
  {
  }
  cScopedSetting position, selection, angle;
};

// Reads the global settings as they are at this moment. It has to be called while the
// tStoredChoice of the test still lives, since after that the former values are back.
QString Stored(const char* key)
{
  return KelvoRc.GetString(QString::fromLatin1(key));
}

// The order of the bases matters. tStoredChoice comes first, so the settings are in place before
// the window opens and are restored after it has closed. A command that reads them at its start or
// stores them at its end thus works on the test's values.
class tRepositionBoard : private tStoredChoice, public EditBoard::tEditBoard
{
public:
  tRepositionBoard(const char* position = nullptr, const char* selection = nullptr, const char* angle = nullptr)
      : tStoredChoice(position, selection, angle), tEditBoard(false, RepositionBoardText)
  {
  }
  // Ends a command that is still running while the window and the scoped settings exist. Ending it
  // can store the last choice, which then lands in the scoped values and is taken back with them.
  ~tRepositionBoard() { window->EndCommand(true); }

  cDrawingSettings& settings() { return drawing()->GetSettings(); }
  // Gives null if the element has no such text. Box uses the result without a test and so needs an
  // attribute that exists.
  oText* Text(const char* element, const char* name)
  {
    oAny* text = cCmdRepositionAttributes::FindAttributeText(Element(element), QString::fromLatin1(name));
    return text ? text->ToText() : nullptr;
  }
  cBox Box(const char* element, const char* name) { return Text(element, name)->GetExtent(); }
  cBox PartBox(const char* element) { return Element(element)->GetExtent(); }
  // Null when no command runs or when the running one is another, so a test for non-null also
  // proves which command it is.
  cCmdRepositionAttributes* command() { return dynamic_cast<cCmdRepositionAttributes*>(running()); }
  // Chooses in the drawing's settings, as the parameter bar does.
  void Choose(int selection, int position, int angle = 0)
  {
    // The selections used here are 0 for Restore Default, 11 for the name, 12 for the value and 13
    // for both. Positions 2 to 10 are a grid of three rows by three, from top left to bottom
    // right, and 0 is none. Angles count 4096 to the full turn, so 1024 is 90 degrees. Call this
    // after REPOSITION is typed: the command loads the stored choice at its start and would
    // overwrite it.
    settings().nameValueDisplay = selection;
    settings().repositionPosition = position;
    settings().rotation = cRotation(uint16_t(angle));
  }
  cUndoHandler& undo() { return canvas().GetUndoHandler(); }
};

// Runs the line in the window and checks the number of new undo steps, and that undoing
// them brings back the board before byte for byte and redoing them the board after.
template <typename Window>
void ExpectSteps(Window& w, const std::function<void()>& action, int steps, const char* what)
{
  // Window is a template parameter because boards and sheets share no base that offers both
  // BoardXml and undo.
  const QString before = w.BoardXml();
  const int first = w.undo().GetStepCount();
  action();
  const QString after = w.BoardXml();
  // Stops before undoing, as the loops below rely on the number of steps. In the end the steps are
  // redone, so callers find the result of the action in the drawing. They look up texts and parts
  // again, because undo and redo may have put other objects in their place.
  ASSERT_EQ(w.undo().GetStepCount() - first, steps) << what;
  for (int i = 0; i < steps; ++i)
    w.undo().Undo(false);
  EXPECT_EQ(w.BoardXml(), before) << what << ": undo";
  for (int i = 0; i < steps; ++i)
    w.undo().Redo(false);
  EXPECT_EQ(w.BoardXml(), after) << what << ": redo";
}

struct tSheetFile {
  // Writes the sheet into a temporary folder. The file object goes out of scope at the end of the
  // constructor, which flushes and closes it, so the text is complete when the window opens the
  // path.
  tSheetFile()
  {
    path = dir.filePath(QStringLiteral("reposition.sch"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(RepositionSheetText);
  }
  QTemporaryDir dir;
  QString path;
};

// As with the board, the bases are built in the order listed: settings, then the file, then the
// window that opens it. On the way out the window closes before the folder is deleted.
class tRepositionSheet : private tStoredChoice, private tSheetFile, public DrawCommandTest::tDrawWindow
{
public:
  tRepositionSheet() : tStoredChoice(nullptr, nullptr, nullptr), tSheetFile(), tDrawWindow(DrawCommandTest::edSheet, path)
  {
  }
  oInstance* Instance(const char* name)
  {
    oSheet* sheet = drawing()->GetCurrentSheet();
    // The iterator wants a list it may change, hence the cast; nothing is altered here. Only the
    // current sheet is searched, and a name that isn't on it gives null.
    for (cObjectListIterator it(const_cast<cObjectList&>(sheet->GetInstances())); oAny* each = it.Current(); it.Next())
      if (each->GetName() == QLatin1String(name))
        return each->ToInstance();
    return nullptr;
  }
  oText* Text(const char* part, const char* name)
  {
    oAny* text = cCmdRepositionAttributes::FindAttributeText(Instance(part), QString::fromLatin1(name));
    return text ? text->ToText() : nullptr;
  }
  // Named like the board's function so that ExpectSteps takes a sheet as well; it returns the
  // written schematic.
  QString BoardXml() { return drawing()->WriteString(); }
};


TEST(RepositionPlacement, CentresAreHalvedTowardZero)
{
  using RepositionDetail::tEdgeRule;
  // Across, the middle of the text goes to the middle of the part; upwards, the text's lower edge
  // goes to the part's lower edge. Neither has an extra distance.
  const RepositionDetail::tTextRule centred = {{tEdgeRule::Centred, tEdgeRule::AtMiddle, 0},
                                               {tEdgeRule::Low, tEdgeRule::AtLow, 0}};
  // Part middle and half text width are halved one after the other, each toward zero. In the
  // second row -5 + 2 gives -3, halved -1, less half of 3, which is 1, makes -2. In the third -7
  // halves to -3, less half of 5, which is 2, makes -5. A shift to the right would round -3 down
  // to -2 and move the text by one unit.
  const struct {
    cBox part, text;
    int32_t left;
  } cases[] = {
    // mid-x of -5 and 2 is -1, not -2.
    {cBox(-5, 0, 2, 10), cBox(0, 0, 0, 4), -1},
    // A text 3 wide: its left edge half of 3 (1) before the middle.
    {cBox(-5, 0, 2, 10), cBox(10, 0, 13, 4), -2},
    {cBox(-7, 0, 0, 10), cBox(10, 0, 15, 4), -5},
  };
  EXPECT_EQ(RepositionDetail::Half(-3), -1);
  EXPECT_EQ(RepositionDetail::Half(3), 1);
  for (const auto& c : cases) {
    const tPoint offset = RepositionDetail::RuleOffset(centred, c.part, c.text, EmptyBox);
    // RuleOffset returns a distance to move by, not a position. The text of the second row starts
    // at 10, so it has to be moved by -12 to reach -2.
    EXPECT_EQ(c.text.left + offset.x, c.left);
    EXPECT_EQ(c.text.bottom + offset.y, c.part.bottom);
  }
}

TEST(RepositionCommand, APairOfHorizontalTextsAboveThePart)
{
  tRepositionBoard b;
  b.Type(QStringLiteral("REPOSITION"));
  ASSERT_NE(b.command(), nullptr);
  b.Choose(13, 2);
  const cBox part = b.PartBox("R1");
  // The numbers below are fixed ones and rest on this box: the origin at 9.25 mm plus 0.75 mm of
  // pad gives 10 mm.
  ASSERT_EQ(part.top, Mm(10));
  ExpectSteps(b, [&] { b.Type(QStringLiteral("R1")); }, 1, "R1");
  const cBox value = b.Box("R1", "VALUE"), name = b.Box("R1", "NAME");
  EXPECT_EQ(value.top - value.bottom, Mm(1.778)) << "the value text is as high as its size";
  EXPECT_EQ(value.bottom, Mm(10));
  // The texts are stacked with the value next to the part: it starts at 10 mm, is 1.778 mm high,
  // and the name stands on it at 11.778 mm.
  EXPECT_EQ(name.bottom, Mm(11.778));
  EXPECT_EQ(value.left, part.left);
  EXPECT_EQ(name.left, part.left);
  EXPECT_EQ(b.Text("R1", "NAME")->GetAlignment(), 0);
  EXPECT_EQ(b.Text("R1", "VALUE")->GetAlignment(), 0);
  // The part's box leaves its texts out; otherwise each placement would push the next one further
  // away.
  EXPECT_EQ(b.PartBox("R1"), part) << "the part stays";
}

TEST(RepositionCommand, TheCentrePositionPutsTheNameAboveOrLeftAndTheValueBelowOrRight)
{
  // The vertical rows use both directions of reading, as 90 and 270 degrees have to give the same
  // sides: the name to the left and the value to the right.
  const struct {
    const char* what;
    int angle;
  } cases[] = {{"horizontal", 0}, {"vertical", 1024}, {"vertical at 270 degrees", 3072}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tRepositionBoard b;
    b.Type(QStringLiteral("REPOSITION"));
    b.Choose(13, 6, c.angle);
    const cBox part = b.PartBox("R2");
    ExpectSteps(b, [&] { b.Type(QStringLiteral("R2")); }, 1, c.what);
    const cBox name = b.Box("R2", "NAME"), value = b.Box("R2", "VALUE");
    EXPECT_EQ(b.Text("R2", "NAME")->GetRotation().GetAngle(), c.angle);
    EXPECT_EQ(b.Text("R2", "VALUE")->GetRotation().GetAngle(), c.angle);
    if (c.angle == 0) {
      EXPECT_EQ(name.bottom, part.top);
      EXPECT_EQ(value.top, part.bottom);
      // One unit of difference is allowed, because the centre of the part and half the size of the
      // text are rounded separately.
      EXPECT_LE(std::abs(name.GetCenterX() - part.GetCenterX()), 1);
      EXPECT_LE(std::abs(value.GetCenterX() - part.GetCenterX()), 1);
    } else {
      EXPECT_EQ(name.right, part.left);
      EXPECT_EQ(value.left, part.right);
      EXPECT_LE(std::abs(name.GetCenterY() - part.GetCenterY()), 1);
      EXPECT_LE(std::abs(value.GetCenterY() - part.GetCenterY()), 1);
    }
  }
}

TEST(RepositionCommand, AStandingTwoPinPartKeepsItsTextsOffThePins)
{
  // Alignments count like the grid, in rows of three from bottom left: 0 is bottom left, 2 bottom
  // right, 6 top left and 8 top right. The name stands on the part's upper edge and so gets a
  // bottom value, the value text hangs below and gets a top one. For the standing RV both are
  // right-aligned, giving 2 and 8 in place of 0 and 6.
  const struct {
    const char* part;
    bool rightEdges;
    int nameAlign, valueAlign;
  } cases[] = {
    {"RV", true, 2, 8},
    {"RH", false, 0, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    tRepositionSheet s;
    s.Type(QStringLiteral("REPOSITION"));
    s.settings().nameValueDisplay = 13;
    s.settings().repositionPosition = 5;
    s.settings().rotation = cRotation();
    EXPECT_EQ(cCmdRepositionAttributes::HasTwoVerticalPins(s.Instance(c.part)), c.rightEdges);
    // Measured against the body, not the whole symbol with its pins. RV's pins run up and down at
    // x = 60 mm and the body begins about 1 mm to their left; a text starting at that left edge
    // would cross the pin line, so it has to end there instead.
    const cBox part = s.Instance(c.part)->GetSymbolBodyBox();
    ExpectSteps(s, [&] { s.Type(QString::fromLatin1(c.part)); }, 1, c.part);
    const cBox name = s.Text(c.part, "NAME")->GetExtent(), value = s.Text(c.part, "VALUE")->GetExtent();
    if (c.rightEdges) {
      EXPECT_EQ(name.right, part.left);
      EXPECT_EQ(value.right, part.left);
    } else {
      EXPECT_EQ(name.left, part.left);
      EXPECT_EQ(value.left, part.left);
    }
    EXPECT_EQ(name.bottom, part.top);
    EXPECT_EQ(value.top, part.bottom);
    EXPECT_EQ(s.Text(c.part, "NAME")->GetAlignment(), c.nameAlign);
    EXPECT_EQ(s.Text(c.part, "VALUE")->GetAlignment(), c.valueAlign);
  }
}

TEST(RepositionCommand, OneTextAlone)
{
  // Button numbers are two above the grid position: 2 is position 0, the top left, and 10 is
  // position 8, the bottom right. In a mirrored view the columns swap, so button 2 means position
  // 2. For R3 the text itself is mirrored, so alignment 2 puts it at the left edge of the box, not
  // at the right. With a locked value the name sits directly on the part and leaves no room for
  // the value below it.
  const struct {
    const char* what;
    const char* element;
    int selection, button, angle;
    bool mirroredView, lockValue;
    const char* placed;
    int alignment;
  } cases[] = {
    // A mirrored element at grid position 0: bottom-right.
    {"mirrored element, name", "R3", 11, 2, 0, false, false, "NAME", 2},
    {"value alone", "R1", 12, 10, 0, false, false, "VALUE", 8},
    // The button the user sees at the top left is the part's top right as stored.
    {"mirrored view", "R1", 11, 2, 0, true, false, "NAME", 2},
    // A locked value leaves the name, placed by the single rule.
    {"locked value", "R1", 13, 2, 0, false, true, "NAME", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tRepositionBoard b;
    // The lock and the mirrored view are set before the command starts, so both are in force for
    // the placement.
    if (c.lockValue)
      b.Text(c.element, "VALUE")->SetLockedFlag(true);
    b.canvas().GetDisplayDevice()->SetMirrored(c.mirroredView);
    b.Type(QStringLiteral("REPOSITION"));
    b.Choose(c.selection, c.button, c.angle);
    const char* other = QLatin1String(c.placed) == QLatin1String("NAME") ? "VALUE" : "NAME";
    // Compares the whole written text, not just its position, so a change of angle or alignment in
    // the other text would be seen too.
    const QString otherBefore = EditBoard::XmlOf(b.Text(c.element, other));
    const cBox part = b.PartBox(c.element);
    ExpectSteps(b, [&] { b.Type(QString::fromLatin1(c.element)); }, 1, c.what);
    EXPECT_EQ(EditBoard::XmlOf(b.Text(c.element, other)), otherBefore) << "the other text stays";
    const cBox box = b.Box(c.element, c.placed);
    EXPECT_EQ(b.Text(c.element, c.placed)->GetAlignment(), c.alignment);
    // Position divided by 3 is the row and the remainder is the column. The table yields just
    // positions 0, 2 and 8, so the middle row and column don't occur, and the else branches stand
    // for the lower and the right edge.
    const int grid = cCmdRepositionAttributes::GridPositionOfButton(c.button, c.mirroredView);
    if (grid / 3 == 0)
      EXPECT_EQ(box.bottom, part.top);
    else
      EXPECT_EQ(box.top, part.bottom);
    if (grid % 3 == 0)
      EXPECT_EQ(box.left, part.left);
    else
      EXPECT_EQ(box.right, part.right);
  }
}

TEST(RepositionCommand, AnyOtherAngleTurnsTheTextsAndKeepsTheirAlignment)
{
  tRepositionBoard b;
  b.Type(QStringLiteral("REPOSITION"));
  // 45 degrees.
  b.Choose(13, 2, 512);
  // Read before the placement, for comparison: at angles other than quarter turns the command
  // leaves the alignment as it finds it.
  const int nameAlign = b.Text("R1", "NAME")->GetAlignment();
  const int valueAlign = b.Text("R1", "VALUE")->GetAlignment();
  const cBox part = b.PartBox("R1");
  ExpectSteps(b, [&] { b.Type(QStringLiteral("R1")); }, 1, "45 degrees");
  EXPECT_EQ(b.Text("R1", "NAME")->GetRotation().GetAngle(), 512);
  EXPECT_EQ(b.Text("R1", "VALUE")->GetRotation().GetAngle(), 512);
  EXPECT_EQ(b.Text("R1", "NAME")->GetAlignment(), nameAlign);
  EXPECT_EQ(b.Text("R1", "VALUE")->GetAlignment(), valueAlign);
  // Placed by the horizontal rules with their turned boxes.
  const cBox value = b.Box("R1", "VALUE"), name = b.Box("R1", "NAME");
  EXPECT_EQ(value.bottom, part.top);
  EXPECT_EQ(value.left, part.left);
  // The name is stacked on the value's turned box, which is higher than the text size, so the
  // distance is taken from the box and not from the size.
  EXPECT_EQ(name.bottom, part.top + (value.top - value.bottom));
}

TEST(RepositionCommand, TheSelectionChoosesWhatOfAClickedTextIsPlaced)
{
  // A click on a text stands for the whole part: with the selection on Name, a click on the value
  // moves the name and leaves the clicked text where it is. Restore Default acts on parts and does
  // nothing for a text.
  const struct {
    const char* what;
    int selection;
    bool nameMoves, valueMoves;
  } cases[] = {
    {"Name and a click on the value: the name", 11, true, false},
    {"Name & Value and a click on the value: both", 13, true, true},
    {"Restore Default and a click on a text: nothing", 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tRepositionBoard b;
    b.Type(QStringLiteral("REPOSITION"));
    b.Choose(c.selection, 10);
    // A text counts as moved if its written form differs in any way, so the cases that move
    // nothing are held to an exact match.
    const QString name = EditBoard::XmlOf(b.Text("R2", "NAME"));
    const QString value = EditBoard::XmlOf(b.Text("R2", "VALUE"));
    const int steps = b.undo().GetStepCount();
    b.Type(QStringLiteral("R2>VALUE"));
    EXPECT_EQ(EditBoard::XmlOf(b.Text("R2", "NAME")) != name, c.nameMoves);
    EXPECT_EQ(EditBoard::XmlOf(b.Text("R2", "VALUE")) != value, c.valueMoves);
    // Both texts together are one step, and a click without effect must leave no empty step in the
    // log.
    EXPECT_EQ(b.undo().GetStepCount() - steps, c.nameMoves || c.valueMoves ? 1 : 0);
  }
}

TEST(RepositionCommand, WithoutAStoredChoiceAClickRestoresTheDefaultTexts)
{
  tRepositionBoard b;
  oText* name = b.Text("R1", "NAME");
  // Turned directly in the model and not through a command, so there is no step for it. The
  // restore then has an angle to undo, and its own undo has to bring the turned text back.
  name->ChangeRotation(cRotation(1024));
  b.Type(QStringLiteral("REPOSITION"));
  EXPECT_EQ(b.settings().nameValueDisplay, 0) << "the bar shows Restore Default";
  EXPECT_EQ(b.settings().repositionPosition, 0);
  ExpectSteps(b, [&] { b.ClickAt(10, 9.25); }, 1, "restore");
  // The NAME text is back where the package's placeholder puts it.
  oText* restored = b.Text("R1", "NAME");
  int32_t x = 0, y = 0;
  restored->GetCenter(x, y);
  // The element's origin at (10 9.25) plus the placeholder at (-1 1.5) gives (9 10.75).
  EXPECT_EQ(x, Mm(9));
  EXPECT_EQ(y, Mm(10.75));
  EXPECT_EQ(restored->GetRotation().GetAngle(), 0);
}

TEST(RepositionCommand, StoredCodesOutsideTheActionsReadAsNone)
{
  // A position or selection outside the known codes reads as 0. An angle is kept to one turn: 5120
  // less 4096 is 1024, and -1 becomes 4095. Text that isn't a number, an empty value and a missing
  // setting all read as 0.
  const struct {
    const char *position, *selection, *angle;
    int readPosition, readSelection, readAngle;
  } cases[] = {
    {"1", "14", "1024", 0, 0, 1024},
    {"14", "1", "abc", 0, 0, 0},
    {"10", "13", "5120", 10, 13, 1024},
    {"2", "11", "", 2, 11, 0},
    {"0", "0", "-1", 0, 0, 4095},
    {"x", "12", nullptr, 0, 12, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    tRepositionBoard b(c.position, c.selection, c.angle);
    // Leaves a bit above the angle's range in the setting beforehand, so that a command that
    // replaced just the angle would be caught by the comparison of the word.
    b.settings().rotation = cRotation(0x1000);
    b.Type(QStringLiteral("REPOSITION"));
    EXPECT_EQ(b.settings().repositionPosition, c.readPosition);
    EXPECT_EQ(b.settings().nameValueDisplay, c.readSelection);
    EXPECT_EQ(b.settings().rotation.word, c.readAngle) << "the whole word is replaced";
  }
}

TEST(RepositionCommand, TheLastChoiceWithoutShiftIsStoredWhenTheCommandEnds)
{
  tRepositionBoard b("2", "11", "0");
  b.Type(QStringLiteral("REPOSITION"));
  // The extra bit 0x1000 is in the rotation to show that the angle alone is stored: 3072 is
  // expected below, not 7168.
  b.Choose(13, 7, 3072 | 0x1000);
  b.Type(QStringLiteral("R1"));
  // A Shift+click restores and is not remembered; a later change of the bar is not either.
  b.Type(QStringLiteral("(30 9.25 S)"));
  b.Choose(12, 9, 1024);
  // Nothing is written before this point, so the checks have to follow it. What counts is the
  // choice at the last plain click, 13, 7 and 3072, not what the bar shows now.
  b.window->EndCommand(true);
  EXPECT_EQ(Stored("Brd.CommandRepositionAttr.Position"), QStringLiteral("7"));
  EXPECT_EQ(Stored("Brd.CommandRepositionAttr.Selection"), QStringLiteral("13"));
  EXPECT_EQ(Stored("Brd.CommandRepositionAttr.RotationAngleRaw"), QStringLiteral("3072"));
}

TEST(RepositionCommand, ShiftRestoresWhateverIsChosenAndKeepsTheChoice)
{
  tRepositionBoard b;
  b.Type(QStringLiteral("REPOSITION"));
  b.Choose(11, 10);
  b.Type(QStringLiteral("R1"));
  const QString placed = b.BoardXml();
  oText* name = b.Text("R1", "NAME");
  int32_t x = 0, y = 0;
  name->GetCenter(x, y);
  // Makes sure that the text has left its default place; otherwise the check after the Shift click
  // would hold without any restore.
  EXPECT_NE(y, Mm(10.75)) << "the name was placed below the part";
  ExpectSteps(b, [&] { b.Type(QStringLiteral("(10 9.25 S)")); }, 1, "Shift");
  b.Text("R1", "NAME")->GetCenter(x, y);
  EXPECT_EQ(y, Mm(10.75)) << "back at the placeholder";
  // Restoring is a one-off: the next plain click goes on placing the name.
  EXPECT_EQ(b.command()->GetSelection(), 11);
}

TEST(RepositionCommand, CtrlMovesOnToTheNextPositionFirst)
{
  // The last position, 10, goes round to the first, 2. The codes 0 and 1 are no positions, so they
  // also lead to 2.
  const struct {
    int from, to;
  } cases[] = {{10, 2}, {2, 3}, {0, 2}, {1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    tRepositionBoard b;
    b.Type(QStringLiteral("REPOSITION"));
    b.Choose(13, c.from);
    const cBox part = b.PartBox("R1");
    ExpectSteps(b, [&] { b.Type(QStringLiteral("(10 9.25 C)")); }, 1, "Ctrl");
    // The step to the next position shows in the settings and in the command alike, so the bar and
    // the next click agree. It isn't recorded: there is just the one step for the texts.
    EXPECT_EQ(b.settings().repositionPosition, c.to);
    EXPECT_EQ(b.command()->GetPosition(), c.to);
    const cBox value = b.Box("R1", "VALUE");
    // The targets 2 and 3 both lie in the upper row, where the value is next to the part.
    EXPECT_EQ(value.bottom, part.top) << "placed above the part";
  }
}

TEST(RepositionCommand, TheGroupIsPlacedPartByPartAndTheWiresAreSkipped)
{
  tRepositionBoard b;
  // The outline encloses R1, R2 and the wire between them, while R3 at y = 30 mm stays outside.
  // The group has to be there before REPOSITION starts for the prompt to mention it.
  b.Type(QStringLiteral("GROUP (5 5) (35 5) (35 15) (5 15) (5 5);"));
  ASSERT_TRUE(b.drawing()->GetGroup());
  b.Type(QStringLiteral("REPOSITION"));
  EXPECT_TRUE(b.running()->GetPrompt().endsWith(QStringLiteral(" (Ctrl+right-click to reposition group's attributes)")));
  b.Choose(13, 9);
  const QString wire = EditBoard::XmlOf(b.WireFrom(11, 9.25));
  // The > turns the point into a right-click, which means the group. Each of the two parts gets
  // its own step, and the wire gets none.
  ExpectSteps(b, [&] { b.Type(QStringLiteral("(20 20 >)")); }, 2, "group");
  EXPECT_EQ(EditBoard::XmlOf(b.WireFrom(11, 9.25)), wire);
  for (const char* element : {"R1", "R2"})
    EXPECT_EQ(b.Box(element, "NAME").top, b.PartBox(element).bottom) << element;
}

TEST(RepositionCommand, NamesThatNameNothingAreErrors)
{
  tRepositionBoard b;
  const QString before = b.BoardXml();
  // The unknown name comes first on purpose. R1 is valid, so if the command merely skipped XX, the
  // board would change.
  b.Type(QStringLiteral("REPOSITION XX R1"));
  EXPECT_EQ(b.answers.Texts(), QStringList{"Unknown element: XX"});
  EXPECT_EQ(b.BoardXml(), before);
  EXPECT_EQ(b.undo().GetStepCount(), 0) << "the rest of the line is dropped";
  EXPECT_NE(b.command(), nullptr) << "REPOSITION waits for the next click";
}

TEST(RepositionCommand, SmashIsTheSameCommand)
{
  // The choice comes from the stored settings here, so SMASH has to read the same three as
  // REPOSITION.
  tRepositionBoard b("2", "13", "0");
  b.Type(QStringLiteral("SMASH R1"));
  ASSERT_NE(b.command(), nullptr);
  EXPECT_EQ(b.Box("R1", "VALUE").bottom, b.PartBox("R1").top);
  ASSERT_EQ(b.undo().GetStepCount(), 1);
  // The step's text has fields separated by tabs, and the second holds the command's name as
  // typed, not the name of the command it shares. value() gives an empty string if the field is
  // missing.
  EXPECT_EQ(b.undo().GetStep(0)->text.split(QLatin1Char('\t')).value(1), QStringLiteral("Smash"));
}

TEST(RepositionCommand, PictureOfThreePlacements)
{
  tRepositionBoard b;
  // Fixes the view, so that the two pictures show the same area and differ by the texts alone.
  b.canvas().SetViewArea(0, Mm(40), 0, Mm(40));
  const QImage before = SaveScreenshot(&b.canvas(), QStringLiteral("reposition_before"));
  b.Type(QStringLiteral("REPOSITION"));
  b.Choose(13, 2);
  b.Type(QStringLiteral("R1"));
  b.Choose(13, 6);
  b.Type(QStringLiteral("R2"));
  b.Choose(13, 10);
  b.Type(QStringLiteral("R3"));
  const QImage after = SaveScreenshot(&b.canvas(), QStringLiteral("reposition_three_positions"));
  EXPECT_FALSE(after.isNull());
  // Proves merely that something visible moved; the exact places are covered by the other tests,
  // and the saved pictures are for looking at.
  EXPECT_NE(after, before);
}

TEST(RepositionCommand, TheProgramPlacesAsTheWindowDoesAndReportsABadName)
{
  QTemporaryDir work, home;
  const QString settings = work.filePath(QStringLiteral("kelvorc"));
  // The same three values reach the program through a settings file as reach the window through
  // scoped settings. This is what allows the two boards to be compared byte for byte.
  ASSERT_TRUE(WriteFileBytes(settings, "Brd.CommandRepositionAttr.Position = \"6\"\n"
                                       "Brd.CommandRepositionAttr.Selection = \"13\"\n"
                                       "Brd.CommandRepositionAttr.RotationAngleRaw = \"1024\"\n"));
  QByteArray inProcess;
  {
    // The window is closed and its settings are restored at the end of this block, before the
    // program is started.
    tRepositionBoard b("6", "13", "1024");
    b.Type(QStringLiteral("REPOSITION R1 R3"));
    const QString written = work.filePath(QStringLiteral("window.brd"));
    QString error;
    ASSERT_TRUE(b.drawing()->Save(written, false, false, error, false, false)) << error.toStdString();
    inProcess = ReadFileBytes(written);
  }
  // Without this, two boards that were both left unchanged would pass as equal.
  ASSERT_NE(inProcess, QByteArray(RepositionBoardText));

  const QString copy = work.filePath(QStringLiteral("edit.brd"));
  ASSERT_TRUE(WriteFileBytes(copy, RepositionBoardText));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-U"), settings, QStringLiteral("-C"), QStringLiteral("REPOSITION R1 R3; WRITE; QUIT"), copy},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_EQ(ReadFileBytes(copy), inProcess);

  const QString bad = work.filePath(QStringLiteral("bad.brd"));
  ASSERT_TRUE(WriteFileBytes(bad, RepositionBoardText));
  const cProcessResult refused = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-U"), settings, QStringLiteral("-C"), QStringLiteral("REPOSITION XX R1; WRITE; QUIT"), bad},
             commands_test::HeadlessRunOptions(home.path())));
  // The error has to reach the standard error output, and the board has to keep its original bytes
  // although WRITE follows in the line: R1 isn't placed after the bad name.
  EXPECT_TRUE(refused.standardError.contains("Unknown element: XX")) << refused.standardError.constData();
  EXPECT_EQ(ReadFileBytes(bad), QByteArray(RepositionBoardText));
}

TEST(RepositionCommand, AModuleInstancesBoxIsItsFrameWithRoomForThePortNames)
{
  // A quarter turn exchanges the frame's half width and half height, and the margin is added on
  // all four sides afterwards. The instance stands alone, with no sheet or window, so the box
  // depends on its placement and size.
  for (const int angle : {0, 1024}) {
    oModInst instance;
    instance.SetPlacement(Mm(10), Mm(20), cRotation(uint16_t(angle)));
    const cBox box = cCmdRepositionAttributes::GetPartBox(&instance);
    const int32_t halfWidth = angle ? instance.GetHalfHeight() : instance.GetHalfWidth();
    const int32_t halfHeight = angle ? instance.GetHalfWidth() : instance.GetHalfHeight();
    EXPECT_EQ(box, cBox(Mm(10) - halfWidth - 2576576, Mm(20) - halfHeight - 2576576, Mm(10) + halfWidth + 2576576,
                        Mm(20) + halfHeight + 2576576))
      << angle;
  }
}

TEST(RepositionCommand, AShiftClickOnAPlacedGateRestoresItsTexts)
{
  tRepositionSheet s;
  const QString before = s.Xml();
  s.Type(QStringLiteral("REPOSITION"));
  // Set after the command has started, as the stored choice is loaded at that point and would
  // replace these values.
  s.settings().nameValueDisplay = 13;
  s.settings().repositionPosition = 10;
  s.Type(QStringLiteral("RH"));
  int32_t x = 0, y = 0;
  s.Text("RH", "NAME")->GetCenter(x, y);
  // The placement has to have moved the name, or the restore below would have nothing to do.
  ASSERT_NE(tPoint(x, y), tPoint(Mm(17.46), Mm(21.5))) << "placed below the part";
  const int steps = s.undo().GetStepCount();
  s.Type(QStringLiteral("(20 20 S)"));
  EXPECT_EQ(s.undo().GetStepCount() - steps, 1);
  // Back where the symbol's placeholders put them.
  s.Text("RH", "NAME")->GetCenter(x, y);
  // The instance lies at (20 20). The name's placeholder at (-2.54 1.5) gives (17.46 21.5), and
  // the value's at (-2.54 -3) gives (17.46 17).
  EXPECT_EQ(tPoint(x, y), tPoint(Mm(17.46), Mm(21.5)));
  s.Text("RH", "VALUE")->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(Mm(17.46), Mm(17)));
  EXPECT_EQ(s.Text("RH", "NAME")->GetAlignment(), 0);
  // Two steps to take back, first the restore and then the placement, after which the sheet has to
  // be as it was opened.
  s.undo().Undo(false);
  s.undo().Undo(false);
  EXPECT_EQ(s.Xml(), before);
}

TEST(RepositionCommand, OnlyABoardOrASheetIsRepositioned)
{
  tStoredChoice stored("5", "13", "1024");
  DrawCommandTest::tDrawWindow library(DrawCommandTest::edPackage);
  {
    // Created in a block of its own so that the command is destroyed before the settings are
    // looked at; a choice stored in its destructor would be noticed as well.
    cCmdRepositionAttributes command;
    command.Link(&library.window(), &library.canvas(), &library.window().GetQueue(),
                 FindCommandByCode(cmdReposition));
    EXPECT_EQ(command.Start(), cCommand::csError);
    EXPECT_EQ(library.messages(),
              QStringList{"Reposition attributes command can only be used in a board or schematic!"});
  }
  // A command that never started leaves the user's stored choice alone.
  EXPECT_EQ(Stored("Brd.CommandRepositionAttr.Position"), QStringLiteral("5"));
  EXPECT_EQ(Stored("Brd.CommandRepositionAttr.Selection"), QStringLiteral("13"));
}

// A module 30 by 20 mm placed as M1 at (50 50), with its NAME text at the origin.
const char* const RepositionModuleText = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="90" name="Modules" color="5" fill="1" visible="yes" active="yes"/>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="95" name="Names" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<schematic>
<modules>
<module name="M" dx="30" dy="20">
<sheets>
<sheet>
</sheet>
</sheets>
</module>
</modules>
<sheets>
<sheet>
<moduleinsts>
<moduleinst name="M1" module="M" x="50" y="50">
<attribute name="NAME" x="50" y="50" size="2.032" layer="95"/>
</moduleinst>
</moduleinsts>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)";

TEST(RepositionCommand, AModuleInstancesNameLandsOutsideTheRoomOfItsPortNames)
{
  // Declared before the window, so the values are there when the command starts and stay until the
  // window has closed.
  tStoredChoice stored("2", "13", "0");
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("module.sch"));
  ASSERT_TRUE(WriteFileBytes(path, RepositionModuleText));
  DrawCommandTest::tDrawWindow s(DrawCommandTest::edSheet, path);
  oModInst* instance = s.drawing()->GetCurrentSheet()->FindModInst(QStringLiteral("M1"));
  ASSERT_NE(instance, nullptr);
  // The frame comes from the module's dx of 30. The checks below measure from its edges, so a
  // module that wasn't found would spoil them.
  ASSERT_EQ(instance->GetRight() - instance->GetLeft(), Mm(30));
  const QString before = s.Xml();
  s.Type(QStringLiteral("REPOSITION M1"));
  EXPECT_TRUE(s.messages().isEmpty()) << s.messages().join(QLatin1Char('|')).toStdString();
  // The module has no VALUE text: the name is placed alone, above the frame's left corner,
  // as far outside the frame as the port names may reach.
  const cBox name = instance->FindAttribute(QStringLiteral("NAME"), false)->GetExtent();
  // The margin is the same number by which the part box of a module instance grows on each side.
  // Position 2 therefore puts the name's lower left corner on the upper left corner of the
  // enlarged box, not on the frame.
  EXPECT_EQ(name.bottom, instance->GetTop() + 2576576);
  EXPECT_EQ(name.left, instance->GetLeft() - 2576576);
  ASSERT_EQ(s.undo().GetStepCount(), 1);
  s.undo().Undo(false);
  EXPECT_EQ(s.Xml(), before);
}

} // namespace RepositionTest
