// PAINTROLLER in a board: keywords choose what goes from the first object picked to
// each later one of its kind, one undo step per target; objects of another kind are
// left alone, locked elements keep their place, the keywords that paint nothing do
// nothing, and without keywords the dialog chooses.
#include "commands/d_paint.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "draw_window.h"
#include "edit_board.h"
#include "file_contents.h"
#include "headless_run.h"
#include "message_answers.h"
#include "screenshot.h"
#include "u_ctrl/paintproperties.h"

#include <QCheckBox>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace PaintTest {

using EditBoard::tEditBoard;

// A source wire from (0 0) to (10 0), 0.6 wide in short dashes, a target wire from
// (20 5) to (30 5), a circle at (40 40) and the elements R1 at (10 20) and R2, locked
// and turned, at (30 20).
const char* const PaintBoard = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="19" name="Unrouted" color="6" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="22" name="bPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="25" name="tNames" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
<wire x1="0" y1="0" x2="10" y2="0" width="0.6" layer="22" style="shortdash"/>
<wire x1="20" y1="5" x2="30" y2="5" width="0.254" layer="21"/>
<circle x="40" y="40" radius="2" width="0.254" layer="21"/>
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
<element name="R1" library="fix" package="R0805" value="10k" x="10" y="20"/>
<element name="R2" library="fix" package="R0805" value="22k" x="30" y="20" locked="yes" rot="R90"/>
<element name="R3" library="fix" package="R0805" value="1k" x="30" y="30" rot="R180"/>
</elements>
<signals>
</signals>
</board>
</drawing>
</kelvo>
)";

// GetCenter hands the position back through its two reference arguments. The fixture's package has
// its two smds at equal distances either side of the origin, so centre and placement point are the
// same there.
tPoint ElementOrigin(oAny* object)
{
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  return tPoint(x, y);
}

} // namespace PaintTest

using namespace PaintTest;

// Every line names the source point first and the target second, picking wires at their middle: (5
// 0) and (25 5). The whole board is compared across undo and redo, so a side effect on any other
// object would show as well.
TEST(PaintCommand, KeywordsPaintTargetsOfTheSourcesKindInOneStepEach)
{
  const struct {
    const char* line;
    int steps;
    // Also filled in for lines that paint nothing; it is then the target wire exactly as the board
    // text has it. FROMX and TOY show that single coordinates go across: x1 becomes the source's
    // 0, or y2 does, while the other three stay.
    const char* changed;  // the target wire as written afterwards
  } cases[] = {
    {"PAINTROLLER WIDTH (5 0) (25 5)", 1, "<wire x1=\"20\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.6\" layer=\"21\"/>"},
    {"PAINTROLLER width style (5 0) (25 5)", 1,
     "<wire x1=\"20\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.6\" layer=\"21\" style=\"shortdash\"/>"},
    {"PAINTROLLER LAYER (5 0) (25 5)", 1, "<wire x1=\"20\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.254\" layer=\"22\"/>"},
    {"PAINTROLLER FROMX (5 0) (25 5)", 1, "<wire x1=\"0\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.254\" layer=\"21\"/>"},
    {"PAINTROLLER TOY (5 0) (25 5)", 1, "<wire x1=\"20\" y1=\"5\" x2=\"30\" y2=\"0\" width=\"0.254\" layer=\"21\"/>"},
    {"PAINTROLLER ANGLE CURVE LENGTH (5 0) (25 5)", 0,
     "<wire x1=\"20\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.254\" layer=\"21\"/>"},
    {"PAINTROLLER WIDTH (5 0) (40 42)", 0, "<wire x1=\"20\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.254\" layer=\"21\"/>"},
  };
  for (const auto& c : cases) {
    tEditBoard b(false, PaintBoard);
    cModalDriver driver;
    // No dialog is expected. Should one open all the same, this handler closes it, so the test
    // fails on the count below instead of waiting for input.
    driver.Queue([](QWidget* dialog) { dialog->close(); });
    const QString before = b.BoardXml();
    b.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(driver.Handled(), 0) << c.line << ": keywords and typed points open no dialog";
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << c.line << b.answers.Texts().join('|').toStdString();
    const QString after = b.BoardXml();
    EXPECT_TRUE(after.contains(QString::fromLatin1(c.changed))) << c.line << "\n" << after.toStdString();
    EXPECT_EQ(b.UndoSteps(), c.steps) << c.line;
    // In the last row the target is (40 42), a point on the circle's ring: centre (40 40), radius
    // 2. Even when picked, it must not take the width of a wire.
    EXPECT_TRUE(after.contains(QStringLiteral("<circle x=\"40\" y=\"40\" radius=\"2\" width=\"0.254\" layer=\"21\"/>")))
      << c.line << ": the circle is of another kind";
    if (c.steps) {
      // Undo returns a description with more behind the command name, starting at " ("; only the
      // name is compared.
      EXPECT_EQ(b.canvas().GetUndoHandler().Undo(false).section(QStringLiteral(" ("), 0, 0), QStringLiteral("PaintRoller"));
      EXPECT_EQ(b.BoardXml(), before) << c.line << ": undo";
      b.canvas().GetUndoHandler().Redo(false);
      EXPECT_EQ(b.BoardXml(), after) << c.line << ": redo";
    }
  }
}

TEST(PaintCommand, ALockedElementKeepsItsPlaceAndRotation)
{
  tEditBoard b(false, PaintBoard);
  // R1 is the source, R2 and R3 are the targets. R2 is locked and stands at R90, so a changed x or
  // angle would both be noticed.
  b.Type(QStringLiteral("PAINTROLLER FROMX ROTATION (10 20) (30 20) (30 30)"));
  EXPECT_EQ(b.Element("R2")->GetRotation().word, cRotation(0x400).word) << "locked";
  EXPECT_EQ(ElementOrigin(b.Element("R2")), tPoint(EditBoard::Mm(30), EditBoard::Mm(20)));
  // R1 has no rotation, so R3 goes from R180 to 0. Rotation is copied as a value and not added to
  // what the target had.
  EXPECT_EQ(b.Element("R3")->GetRotation().word, 0) << "turned as R1";
  EXPECT_EQ(ElementOrigin(b.Element("R3")), tPoint(EditBoard::Mm(10), EditBoard::Mm(30))) << "R1's x, its own y";
  // Two targets were picked but one step is expected, so a target that stays as it was leaves no
  // empty step behind.
  EXPECT_EQ(b.UndoSteps(), 1) << "only the unlocked element changed";
}

// The first board is closed at the end of its block before the second one is set up for the Cancel
// case.
TEST(PaintCommand, WithoutKeywordsTheDialogChoosesAndCancelEnds)
{
  {
    tEditBoard b(false, PaintBoard);
    cModalDriver driver;
    QString title;
    QStringList labels;
    driver.Queue([&](QWidget* dialog) {
      title = dialog->windowTitle();
      auto* paint = dynamic_cast<cDlgPaintProperties*>(dialog);
      ASSERT_NE(paint, nullptr);
      // The labels are copied to a variable outside, because the dialog has been closed by the
      // time the test compares them.
      labels = paint->GetRowLabels();
      SaveScreenshot(dialog, QStringLiteral("paint-properties"));
      // Only the width goes.
      for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
        if (box->text() == QLatin1String(" "))
          box->setChecked(false);
      const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
      // With every property unticked the OK button has to be disabled. This also shows that the
      // loop above reached every box that counts.
      ASSERT_FALSE(paint->GetOkButton()->isEnabled()) << "nothing to copy";
      int row = labels.indexOf(QStringLiteral("Width"));
      ASSERT_GE(row, 0);
      // Property boxes are told from other check boxes by their text, a single blank, and the n-th
      // of them belongs to the n-th row label. "Width" has index 4, so the fifth such box is
      // ticked; `seen` only advances on boxes with that text, since the && stops before it
      // otherwise.
      int seen = 0;
      for (QCheckBox* box : boxes)
        if (box->text() == QLatin1String(" ") && seen++ == row)
          box->setChecked(true);
      ClickButton(dialog, QStringLiteral("OK"));
    });
    // Typed without points, so the first click picks the source and brings up the dialog, and the
    // second picks the target.
    b.Type(QStringLiteral("PAINTROLLER"));
    b.ClickAt(5, 0);
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(title, QStringLiteral("Select properties to copy"));
    // A wire offers its coordinates as rows too, though they are not ticked at first, as the test
    // of the initial ticks shows.
    EXPECT_EQ(labels, QStringList({"From X", "From Y", "To X", "To Y", "Width", "Style", "Cap", "Layer", "Curve"}));
    b.ClickAt(25, 5);
    EXPECT_TRUE(b.BoardXml().contains(QStringLiteral("<wire x1=\"20\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.6\" layer=\"21\"/>")))
      << b.BoardXml().toStdString();
  }
  tEditBoard b(false, PaintBoard);
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Cancel")); });
  b.Type(QStringLiteral("PAINTROLLER"));
  b.ClickAt(5, 0);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(b.running(), nullptr) << "Cancel ends the command";
}

TEST(PaintCommand, TheDialogsInitialTicksWithoutShowingIt)
{
  tEditBoard b(false, PaintBoard);
  // The source wire, found by its start point. It has a width, a style, a layer and both ends, but
  // is neither a text nor a contact, so most properties have no row for it.
  oAny* wire = b.WireFrom(0, 0);
  ASSERT_NE(wire, nullptr);
  cDlgPaintProperties dialog(nullptr, wire);
  QStringList ticked;
  // Names for the properties in index order; the loop uses the same `i` for both. A property added
  // to the dialog needs its name here at the same position, otherwise the list shifts or the loop
  // reads past its end. WIRECURVE is a wire's "Curve" row, whereas CURVE paints nothing on wires.
  const char* names[] = {"ALIGN", "ANGLE", "CAP", "CURVE", "3D", "DIAMETER", "DISPLAY", "DRILL", "FONT",
                         "LAYER", "LENGTH", "LINEDISTANCE", "FROMX", "FROMY", "TOX", "TOY", "RADIUS",
                         "RATIO", "ROTATION", "ROUNDNESS", "SHAPE", "SIZE", "SMDSIZE", "STYLE", "VIALENGTH",
                         "WIDTH", "WIRECURVE"};
  for (int i = 0; i < cDlgPaintProperties::IncludeCount; ++i)
    if (dialog.IsIncluded(i))
      ticked << QString::fromLatin1(names[i]);
  EXPECT_EQ(ticked, QStringList({"CAP", "LAYER", "STYLE", "WIDTH", "WIRECURVE"}))
    << "a wire's rows, the coordinates left out";
}

TEST(PaintCommand, TheProgramPaintsAsTheWindowDoes)
{
  // `work` takes the two boards that are compared, while `home` is handed to the started program,
  // so files it keeps for itself do not mix with them.
  QTemporaryDir work, home;
  const QString line = QStringLiteral("PAINTROLLER WIDTH FROMX (5 0) (25 5)");
  const QString written = work.filePath(QStringLiteral("window.brd"));
  {
    tEditBoard b(false, PaintBoard);
    b.Type(line);
    ASSERT_EQ(b.UndoSteps(), 1);
    QString error;
    ASSERT_TRUE(b.drawing()->Save(written, false, false, error, false, false)) << error.toStdString();
  }
  const QString copy = work.filePath(QStringLiteral("paint.brd"));
  ASSERT_TRUE(WriteFileBytes(copy, PaintBoard));
  // The same line is passed with -C, followed by WRITE to store the result in the copy and QUIT so
  // that the process ends by itself.
  const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
    {QStringLiteral("-C"), line + QStringLiteral("; WRITE; QUIT"), copy}, commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  // Compared byte for byte, so any difference between the two ways of running the command shows,
  // not just one in the painted wire.
  EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(written));
}

namespace PaintTest {

// Pairs of one kind, the source first: texts at (0 0) and (0 10), rectangles from
// (20 0) and (20 10), holes at (40 0) and (40 10), vias of S at (60 0) and (60 10).
const char* const KindsBoard = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="2" name="Route2" color="1" fill="3" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="18" name="Vias" color="2" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="22" name="bPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="45" name="Holes" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
<text x="0" y="0" size="2.54" layer="22" ratio="15" rot="R90" align="center">SRC</text>
<text x="0" y="10" size="1.27" layer="21" font="vector">DST</text>
<rectangle x1="20" y1="0" x2="24" y2="2" layer="22" rot="R45"/>
<rectangle x1="20" y1="10" x2="22" y2="11" layer="21"/>
<hole x="40" y="0" drill="1.2"/>
<hole x="40" y="10" drill="0.8"/>
</plain>
<signals>
<signal name="S">
<via x="60" y="0" extent="1-2" drill="0.6" diameter="1.4" shape="octagon"/>
<via x="60" y="10" extent="1-16" drill="0.3"/>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)";

} // namespace PaintTest

// Covers texts, rectangles, holes and vias, with source and target 10 mm apart. The last row picks
// a hole as source and a via as target: both have a drill, yet nothing may change, as the kinds
// differ.
TEST(PaintCommand, EachKindTakesTheChosenPropertiesOfItsSource)
{
  // The rectangles are picked at their centres, (22 1) and (21 10.5), which stay inside whatever
  // the rotation. In the FONT row the target loses its font attribute because the source has none,
  // and its size stays 1.27 because SIZE was not named. VIALENGTH carries the extent, 1-16
  // becoming 1-2.
  const struct {
    const char* line;
    const char* before; // the target as written before and after
    const char* after;
  } cases[] = {
    // The stroke ratio reaches a vector-font text only.
    {"PAINTROLLER SIZE RATIO (0 0) (0 10)",
     "<text x=\"0\" y=\"10\" size=\"1.27\" layer=\"21\" font=\"vector\">DST</text>",
     "<text x=\"0\" y=\"10\" size=\"2.54\" layer=\"21\" font=\"vector\" ratio=\"15\">DST</text>"},
    {"PAINTROLLER LAYER ROTATION ALIGN FONT (0 0) (0 10)",
     "<text x=\"0\" y=\"10\" size=\"1.27\" layer=\"21\" font=\"vector\">DST</text>",
     "<text x=\"0\" y=\"10\" size=\"1.27\" layer=\"22\" rot=\"R90\" align=\"center\">DST</text>"},
    {"PAINTROLLER LAYER ROTATION (22 1) (21 10.5)", "<rectangle x1=\"20\" y1=\"10\" x2=\"22\" y2=\"11\" layer=\"21\"/>",
     "<rectangle x1=\"20\" y1=\"10\" x2=\"22\" y2=\"11\" layer=\"22\" rot=\"R45\"/>"},
    {"PAINTROLLER DRILL (40 0) (40 10)", "<hole x=\"40\" y=\"10\" drill=\"0.8\"/>", "<hole x=\"40\" y=\"10\" drill=\"1.2\"/>"},
    {"PAINTROLLER DRILL DIAMETER SHAPE VIALENGTH (60 0) (60 10)",
     "<via x=\"60\" y=\"10\" extent=\"1-16\" drill=\"0.3\"/>",
     "<via x=\"60\" y=\"10\" extent=\"1-2\" drill=\"0.6\" diameter=\"1.4\" shape=\"octagon\"/>"},
    {"PAINTROLLER DRILL (40 0) (60 10)", "<via x=\"60\" y=\"10\" extent=\"1-16\" drill=\"0.3\"/>",
     "<via x=\"60\" y=\"10\" extent=\"1-16\" drill=\"0.3\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tEditBoard b(false, KindsBoard);
    const QString before = b.BoardXml();
    // Checks the table against the board first. A `before` text that the board does not contain
    // would make the row meaningless, so the test stops there.
    ASSERT_TRUE(before.contains(QString::fromLatin1(c.before))) << before.toStdString();
    b.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << b.answers.Texts().join('|').toStdString();
    const QString after = b.BoardXml();
    EXPECT_TRUE(after.contains(QString::fromLatin1(c.after))) << after.toStdString();
    // The contents are compared, since two literals with equal text need not have the same
    // address. Equal texts mark a row that must paint nothing and leave no step.
    const bool changed = std::strcmp(c.before, c.after) != 0;
    EXPECT_EQ(b.UndoSteps(), changed ? 1 : 0);
    if (changed) {
      b.canvas().GetUndoHandler().Undo(false);
      EXPECT_EQ(b.BoardXml(), before) << "undo";
    }
  }
}

namespace PaintTest {

// The package PADS: pads 1 (source) at (0 0) and 2 at (0 10), SMDs 3 (source) at (20 0)
// and 4 at (20 10).
const char* const PadLibrary = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<library>
<packages>
<package name="PADS">
<pad name="1" x="0" y="0" drill="1" diameter="2" shape="square" rot="R90"/>
<pad name="2" x="0" y="10" drill="0.6"/>
<smd name="3" x="20" y="0" dx="2" dy="1" layer="16" roundness="50"/>
<smd name="4" x="20" y="10" dx="1" dy="1" layer="1"/>
</package>
</packages>
</library>
</drawing>
</kelvo>
)";

} // namespace PaintTest

// Paints within a footprint in a library instead of on a board. The file is written once and
// opened anew for each row, and as no line saves, every row starts from the same package.
TEST(PaintCommand, PadsAndSmdsOfAPackageTakeTheirSourcesShapeAndSize)
{
  // Names are never painted: pads 2 and 4 keep theirs. Source and target pad share x 0, so
  // ROTATION FROMX shows as the new rot only. FROMY moves smd 4 onto the place of smd 3 without a
  // message. In the last row the source is a pad and the target an smd, so the drill does not go
  // across.
  const struct {
    const char* line;
    const char* after;
  } cases[] = {
    {"PAINTROLLER DRILL DIAMETER SHAPE (0 0) (0 10)",
     "<pad name=\"2\" x=\"0\" y=\"10\" drill=\"1\" diameter=\"2\" shape=\"square\"/>"},
    {"PAINTROLLER ROTATION FROMX (0 0) (0 10)", "<pad name=\"2\" x=\"0\" y=\"10\" drill=\"0.6\" rot=\"R90\"/>"},
    {"PAINTROLLER SMDSIZE LAYER ROUNDNESS (20 0) (20 10)",
     "<smd name=\"4\" x=\"20\" y=\"10\" dx=\"2\" dy=\"1\" layer=\"16\" roundness=\"50\"/>"},
    {"PAINTROLLER FROMY (20 0) (20 10)", "<smd name=\"4\" x=\"20\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>"},
    {"PAINTROLLER DRILL (0 0) (20 10)", "<smd name=\"4\" x=\"20\" y=\"10\" dx=\"1\" dy=\"1\" layer=\"1\"/>"},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("pads.lbr"));
  ASSERT_TRUE(WriteFileBytes(path, PadLibrary));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    DrawCommandTest::tDrawWindow w(DrawCommandTest::edPackage, path);
    oAny* package = w.drawing()->GetLibrary()->FindPackage(QStringLiteral("PADS"));
    ASSERT_NE(package, nullptr);
    // The package has to be the current object before the window is switched to editing it as a
    // footprint; only then do the typed points pick its pads.
    w.drawing()->SetCurrentObject(package);
    DrawCommandTest::EditAsFootprint(w.drawing());
    // Just the package is compared, which leaves the rest of the library out of the undo check.
    const QString before = EditBoard::XmlOf(package);
    w.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join('|').toStdString();
    const QString after = EditBoard::XmlOf(package);
    EXPECT_TRUE(after.contains(QString::fromLatin1(c.after))) << after.toStdString();
    // The pad-to-smd row changes nothing, so there is no step to count or to take back.
    if (after != before) {
      EXPECT_EQ(w.undo().GetStepCount(), 1);
      w.undo().Undo(false);
      EXPECT_EQ(EditBoard::XmlOf(package), before) << "undo";
    }
  }
}

// The property goes from R1 to R3, which use the same package of the same library. R3 differs from
// R1 in place, value and rotation, so anything else painted along with it would be seen.
TEST(PaintCommand, TheDialogCopiesAnElementsOwn3dPackageToItsPackageTwin)
{
  // A copy of the shared board text with one more attribute for R1, so the other tests keep an
  // element without a 3D package of its own.
  std::string board = PaintBoard;
  const std::string r1 = "<element name=\"R1\" library=\"fix\" package=\"R0805\" value=\"10k\" x=\"10\" y=\"20\"";
  // The insertion point is right behind the y attribute, hence the leading blank in the new text.
  // The search string has to match R1's line in the board exactly, blanks included, or the
  // attribute ends up elsewhere.
  board.insert(board.find(r1) + r1.size(), " override_package3d_urn=\"urn:kelvo:package3d:7/1\"");
  tEditBoard b(false, board.c_str());
  // Makes sure the attribute was read from the board before anything is painted; otherwise an
  // empty source could not be told from a failed copy.
  ASSERT_EQ(b.Element("R1")->GetOverridePackage3dUrn(), QStringLiteral("urn:kelvo:package3d:7/1"));
  cModalDriver driver;
  QStringList labels;
  driver.Queue([&](QWidget* dialog) {
    auto* paint = dynamic_cast<cDlgPaintProperties*>(dialog);
    ASSERT_NE(paint, nullptr);
    labels = paint->GetRowLabels();
    const int row = labels.indexOf(QStringLiteral("Custom Package 3d"));
    ASSERT_GE(row, 0);
    int seen = 0;
    // Sets every property box in one pass, ticking the box of the wanted row and clearing the
    // others, so the initial ticks play no part.
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
      if (box->text() == QLatin1String(" "))
        box->setChecked(seen++ == row);
    ClickButton(dialog, QStringLiteral("OK"));
  });
  b.Type(QStringLiteral("PAINTROLLER"));
  b.ClickAt(10, 20);
  // Without the dialog there would be no choice to apply, and the click on R3 below would prove
  // nothing.
  ASSERT_EQ(driver.Handled(), 1);
  b.ClickAt(30, 30);
  EXPECT_EQ(b.Element("R3")->GetOverridePackage3dUrn(), QStringLiteral("urn:kelvo:package3d:7/1"));
  // FROMX or FROMY would have taken R3 to R1's place at (10 20), and ROTATION would have turned
  // its R180, checked next, to 0.
  EXPECT_EQ(ElementOrigin(b.Element("R3")), tPoint(EditBoard::Mm(30), EditBoard::Mm(30))) << "only the 3D package went";
  EXPECT_EQ(b.Element("R3")->GetRotation().word, cRotation(0x800).word);
  EXPECT_EQ(b.UndoSteps(), 1);
  b.canvas().GetUndoHandler().Undo(false);
  EXPECT_TRUE(b.Element("R3")->GetOverridePackage3dUrn().isEmpty()) << "undo";
}
