// PADARRAY and SMDARRAY in a footprint with a 1.27 mm grid: the eleven words of the
// command line, the layout they give, the objects the generated script leaves behind
// and how they are undone, the rotation words, the spacing units, the outline of long
// pads, a script that saves the array and the search that gives up. What they do as
// PINARRAY does is in d_arrayplacement_test.cpp.
#include "../application/window_cleanup.h"
#include "array_windows.h"
#include "commands/d_label.h"
#include "commands/scriptreader.h"
#include "Document/DocumentSelection.h"
#include "dialogs/filedialog.h"
#include "file_windows.h"
#include "model/o_librar.h"
#include "commands/d_padarray.h"
#include "dialog_driver.h"
#include "draw_window.h"
#include "file_contents.h"
#include "kelvorc.h"
#include "model/o_pad.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "scoped_setting.h"
#include "settings.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace DrawCommandTest;

namespace {

using tArrayWindow = ContactArrayTest::tFootprintWindow;

// One array line with its outcome. `setUp` may be null; what it places is part of the expected
// `contacts`, which list the whole footprint and not only the new ones.
struct tArrayCase {
  const char* name;
  std::function<void(tArrayWindow&)> setUp;
  const char* line;
  int steps;
  QStringList contacts;
  // The wires and texts the line adds; null to leave them unchecked.
  std::function<QStringList()> drawn;
};

} // namespace

// Runs each line in a new footprint and compares undo steps, contacts and drawn objects, then
// checks that neither the command nor a changed setting is left behind.
TEST(PadArrayCommand, ElevenWordsDrawTheArrayInOneUndoStep)
{
  // The words are sides, name prefix, first number, count, the two spacings, the unit, and four
  // switches: outline, name label, value label, delete existing. With LR, 5 contacts and 7.62 by
  // 2.54, the left side takes three going down, to y -5.08, and the right side the other two
  // starting at the bottom, so P4 sits at (7.62 -5.08) beside P3.
  const tArrayCase cases[] = {
    {"pads down the left and up the right", nullptr, "PADARRAY LR p 1 5 7.62 2.54 mm OFF OFF OFF OFF", 1,
     {"pad P1 (0 0)", "pad P2 (0 -2.54)", "pad P3 (0 -5.08)", "pad P4 (7.62 -5.08)", "pad P5 (7.62 -2.54)"}, nullptr},
    {"smds along the bottom and back along the top", nullptr, "SMDARRAY TB p 1 4 1.27 5 mm OFF OFF OFF OFF", 1,
     {"smd P1 (0 -5) 1", "smd P2 (1.27 -5) 1", "smd P3 (1.27 0) 1", "smd P4 (0 0) 1"}, nullptr},
    {"sides R give the same column as L", nullptr, "PADARRAY r q 0 3 0 1.27 mm off off off off", 1,
     {"pad Q0 (0 0)", "pad Q1 (0 -1.27)", "pad Q2 (0 -2.54)"}, nullptr},
    {"a unit that is no unit name is the grid's", nullptr, "PADARRAY B x 7 2 2 0 millimetre OFF OFF OFF OFF", 1,
     {"pad X7 (0 0)", "pad X8 (2 0)"}, nullptr},
    {"the spacing in mil", nullptr, "PADARRAY T a 1 2 100 0 MIL OFF OFF OFF OFF", 1,
     {"pad A1 (0 0)", "pad A2 (2.54 0)"}, nullptr},
    {"the words pass through the dialog's six digits", nullptr, "PADARRAY T a 1 2 1.2345678 0 mm OFF OFF OFF OFF", 1,
     // 1.23457 mm is 395062.4 units: without the six digits the step would be 395061.
     {"pad A1 (0 0)", "pad A2 (1.23456875 0)"}, nullptr},
    {"an existing pad shifts the array one grid step right",
     [](tArrayWindow& w) { w.Type(QStringLiteral("PAD 'X' (0 0);")); }, "PADARRAY L p 1 2 0 1.27 mm OFF OFF OFF OFF",
     1, {"pad X (0 0)", "pad P1 (1.27 0)", "pad P2 (1.27 -1.27)"}, nullptr},
    {"an smd on the bottom does not block smds on top",
     [](tArrayWindow& w) { w.Type(QStringLiteral("SMD 'B' (0 0); CHANGE LAYER 16 (0 0);")); },
     "SMDARRAY L p 1 1 0 0 mm OFF OFF OFF OFF", 1, {"smd B (0 0) 16", "smd P1 (0 0) 1"}, nullptr},
    {"an smd does not block pads",
     [](tArrayWindow& w) { w.Type(QStringLiteral("SMD 'S' (0 0);")); }, "PADARRAY L p 1 1 0 0 mm OFF OFF OFF OFF", 1,
     {"smd S (0 0) 1", "pad P1 (0 0)"}, nullptr},
    {"a pad blocks smds", [](tArrayWindow& w) { w.Type(QStringLiteral("PAD 'X' (0 0);")); },
     "SMDARRAY L p 1 1 0 0 mm OFF OFF OFF OFF", 1, {"pad X (0 0)", "smd P1 (1.27 0) 1"}, nullptr},
    {"an odd count leaves the second side one short", nullptr, "SMDARRAY TB s 0 3 2.54 3 mm OFF OFF OFF OFF", 1,
     {"smd S0 (0 -3) 1", "smd S1 (2.54 -3) 1", "smd S2 (2.54 0) 1"}, nullptr},
    {"outline and both labels",
     [](tArrayWindow& w) {
       // Fixed sizes, because the outline is derived from the smd and the place of the value label
       // from the text size.
       SetSmdSize(w.settings(), QStringLiteral("1 x 0.5"));
       SetTextSize(w.settings(), QStringLiteral("1.2"));
     },
     "SMDARRAY T p 1 3 1.27 0 mm ON ON ON OFF", 1, {"smd P1 (0 0) 1", "smd P2 (1.27 0) 1", "smd P3 (2.54 0) 1"},
     [] {
       // The outline passes the outer centres by one full smd size: from 0 - 1 to 2.54 + 1 in x,
       // and 0.5 either way in y. The name stands 0.2 above the top edge, at 0.7; the value lies
       // 0.2 plus the text height of 1.2 below the bottom edge, at -1.9.
       return QStringList{"21: (-1 0.5) (3.54 0.5)", "21: (3.54 0.5) (3.54 -0.5)", "21: (3.54 -0.5) (-1 -0.5)",
                          "21: (-1 -0.5) (-1 0.5)", "25: (-1 0.7) &gt;NAME", "27: (-1 -1.9) &gt;VALUE"};
     }},
    {"a name label present in any case gets no second",
     [](tArrayWindow& w) {
       SetSmdSize(w.settings(), QStringLiteral("1 x 0.5"));
       SetTextSize(w.settings(), QStringLiteral("1.2"));
       // The label is far from the array and in lower case. It must survive as it is, and only the
       // value label may be added.
       w.Type(QStringLiteral("LAYER 25; TEXT '>name' (20 20);"));
     },
     "SMDARRAY T p 1 3 1.27 0 mm OFF ON ON OFF", 1, {"smd P1 (0 0) 1", "smd P2 (1.27 0) 1", "smd P3 (2.54 0) 1"},
     [] { return QStringList{"25: (20 20) &gt;name", "27: (-1 -1.9) &gt;VALUE"}; }},
  };
  for (const tArrayCase& c : cases) {
    tArrayWindow w;
    if (c.setUp)
      c.setUp(w);
    // Taken after `setUp`, so the last check of the loop would catch a line that added nothing to
    // the prepared footprint.
    const QStringList before = w.Contacts();
    const int layer = w.settings().GetCurrentLayer();
    RunAndUndo(w, {QString::fromLatin1(c.line)}, c.steps, c.name);
    EXPECT_TRUE(w.messages().isEmpty()) << c.name << ": " << w.messages().join(QLatin1Char('|')).toStdString();
    // The array is expected to be there again after RunAndUndo, so the contacts are compared after
    // the undo check and not before it.
    EXPECT_EQ(w.Contacts(), c.contacts) << c.name;
    if (c.drawn)
      EXPECT_EQ(w.Drawn(), c.drawn()) << c.name;
    // No placing step: the command is over and the settings are as they were.
    EXPECT_EQ(w.array(), nullptr) << c.name;
    EXPECT_EQ(w.settings().GetCurrentLayer(), layer) << c.name;
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.GroupDefault")), QStringLiteral("0")) << c.name;
    EXPECT_NE(before, w.Contacts()) << c.name;
  }
}

TEST(PadArrayCommand, RotationWordsOfTheContacts)
{
  // A quarter turn is 0x400, which makes 0x200 an angle of 45 degrees that has no word of its own.
  // 0x1400 is the mirror bit 0x1000 together with R90.
  const struct {
    uint16_t rotation;
    const char* rot;
  } cases[] = {
    {0x0000, nullptr},
    {0x0400, "R90"},
    {0x0800, "R180"},
    {0x0C00, "R270"},
    // Any other angle gives R270; the mirror bit is left out.
    {0x0200, "R270"},
    {0x1400, "R90"},
  };
  for (const auto& c : cases) {
    tArrayWindow w;
    // Set before the line is typed, since none of the eleven words carries a rotation: the
    // contacts take it from the window's settings.
    w.settings().rotation = cRotation(c.rotation);
    w.Type(QStringLiteral("PADARRAY L p 1 2 0 1.27 mm OFF OFF OFF OFF"));
    const QString suffix = c.rot ? QLatin1Char(' ') + QString::fromLatin1(c.rot) : QString();
    EXPECT_EQ(w.Contacts(), QStringList({"pad P1 (0 0)" + suffix, "pad P2 (0 -1.27)" + suffix})) << c.rotation;
  }
}

// Steps are counted in units of 1/320000 mm. A mil is 8128 of them, so 0.1 mil is 812.8 and must
// give 812; rounding would give 813.
TEST(PadArrayLayout, SpacingIsTruncatedInTheChosenUnit)
{
  tArrayWindow w;
  const struct {
    const char* unit;
    const char* dx;
    // 64 bits wide, because 1000 inch make 8128000000 units, far beyond the 32-bit limit of
    // 2147483647.
    int64_t step;
  } cases[] = {{"mil", "0.1", 812}, {"mm", "2.54", 812800}, {"mic", "10", 3200}, {"inch", "0.1", 812800},
               {"inch", "1000", 8128000000}};
  for (const auto& c : cases) {
    cCmdPadArrayDialog dialog(&w.window(), nullptr, cmdPad);
    // The unit is chosen before the spacing is handed over, since the same "0.1" means 812 units
    // in mil and 812800 in inch.
    ASSERT_TRUE(dialog.SetUnitByName(QString::fromLatin1(c.unit)));
    bool dxOk = false, dyOk = false;
    dialog.SetSpacing(QString::fromLatin1(c.dx), QStringLiteral("0"), &dxOk, &dyOk);
    EXPECT_TRUE(dxOk && dyOk);
    EXPECT_EQ(dialog.GetStepX(), c.step) << c.unit << " " << c.dx;
  }
}

TEST(PadArrayLayout, LongPadsWidenTheOutline)
{
  // With a 2 mm pad the plain outline is 4 x 4 around the origin. A long pad adds 2 mm, and for
  // shape 3 the side depends on the rotation: to the right at 0, to the left at 0x800, where the
  // left edge moves from -2 to -4, and downwards at 0xC00. With the mirror bit set, as in the last
  // row, nothing is added.
  const struct {
    int shape;
    uint16_t rotation;
    const char* outline;
  } cases[] = {
    {1, 0x0000, "(-2 2) 4 x 4"},
    {3, 0x0000, "(-2 2) 6 x 4"},
    {3, 0x0800, "(-4 2) 6 x 4"},
    {4, 0x0400, "(-2 4) 4 x 6"},
    {3, 0x0C00, "(-2 2) 4 x 6"},
    {3, 0x1000, "(-2 2) 4 x 4"},
  };
  for (const auto& c : cases) {
    tArrayWindow w;
    w.settings().padShape = c.shape;
    // Larger than what the rules make of the drill, so that it is the pad's extent.
    w.settings().padDiameter.Parse(QStringLiteral("2"), true);
    w.settings().rotation = cRotation(c.rotation);
    cCmdPadArrayDialog dialog(&w.window(), nullptr, cmdPad);
    dialog.UnitFromGrid();
    dialog.LoadControls();
    // Name and side are filled in after LoadControls, so that loading the controls cannot replace
    // them, and before Validate, which has to accept them before the outline is asked for.
    dialog.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("P"));
    dialog.findChild<QListWidget*>(QStringLiteral("sidesList"))->item(0)->setSelected(true);
    cMessageAnswers answers;
    ASSERT_TRUE(dialog.Validate()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    // Back from internal units to millimetres. QString::number prints no trailing zeros, so
    // -640000 becomes "-2" as in the table.
    const auto mm = [](int32_t value) { return QString::number(value / 320000.0); };
    EXPECT_EQ(QStringLiteral("(%1 %2) %3 x %4")
                .arg(mm(dialog.GetOutlineLeft()), mm(dialog.GetOutlineTop()), mm(dialog.GetOutlineWidth()),
                     mm(dialog.GetOutlineHeight())),
              QString::fromLatin1(c.outline))
      << c.shape << " " << c.rotation;
  }
}

TEST(PadArrayCommand, AScriptInAFootprintWindowSavesTheArray)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString library = home.filePath(QStringLiteral("arr.lbr"));
  ASSERT_TRUE(WriteFileBytes(library, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1.27" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.127" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="25" name="tNames" color="7" fill="1" visible="yes" active="yes"/>
<layer number="27" name="tValues" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<library>
<packages>
<package name="P">
</package>
</packages>
</library>
</drawing>
</kelvo>
)"));
  // WRITE follows the array in the same script line, so the file can only hold the array if the
  // script goes on once the array's generated commands are done.
  const QString script = home.filePath(QStringLiteral("arr.scr"));
  ASSERT_TRUE(WriteFileBytes(script, "SMDARRAY TB p 1 4 1.27 5 mm ON ON ON OFF; WRITE;\n"));
  cMessageAnswers answers;
  cEditorWindow* window = OpenFileEditorWindow(library);
  ASSERT_NE(window, nullptr);
  oDrawing* drawing = window->GetDrawing();
  oPackage* package = drawing->GetLibrary()->FindPackage(QStringLiteral("P"));
  ASSERT_NE(package, nullptr);
  // The package is made the current object first, as the array is drawn into whatever the drawing
  // has open for editing.
  drawing->SetCurrentObject(package);
  EditAsFootprint(drawing);
  {
    // Holds the option at 0 for the run and puts the former value back at the closing brace.
    cScopedSetting groupDefault("Option.GroupDefault", "0");
    // The application keeps one; SCRIPT resolves its file name through it.
    FileDialogContextHandler fileDialogs;
    window->slotCommand(QStringLiteral("SCRIPT '%1'").arg(script));
    // The script is worked off through the event loop, so events are pumped until the queue is
    // empty and no script is running. The limit of 100 passes turns a script that never ends into
    // a failed test instead of a hanging one.
    for (int pass = 0; pass < 100 && (!window->GetQueue().IsEmpty() || IsScriptRunning()); ++pass)
      QApplication::processEvents();
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  // Read while the window is still open, so what is found was written by WRITE and not by anything
  // that closing might do.
  const QString saved = QString::fromUtf8(ReadFileBytes(library));
  CloseEditorWindowsAndPanel();
  // Cut down to the body of package P. The layer table is outside it, so the counts below cover
  // drawn objects only.
  const QString written = saved.section(QStringLiteral("<package name=\"P\">"), 1).section(QStringLiteral("</package>"), 0, 0);
  const QRegularExpression smd(QStringLiteral("<smd name=\"(P\\d)\" x=\"([^\"]*)\" y=\"([^\"]*)\""));
  QStringList smds;
  for (auto it = smd.globalMatch(written); it.hasNext();) {
    const auto match = it.next();
    smds << QStringLiteral("%1 (%2 %3)").arg(match.captured(1), match.captured(2), match.captured(3));
  }
  EXPECT_EQ(smds, QStringList({"P1 (0 -5)", "P2 (1.27 -5)", "P3 (1.27 0)", "P4 (0 0)"})) << written.toStdString();
  EXPECT_EQ(written.count(QStringLiteral("<wire ")), 4) << written.toStdString();
  // All four wires are on layer 21, and nothing else in the package may be: the smds and both
  // labels belong to other layers.
  EXPECT_EQ(written.count(QStringLiteral("layer=\"21\"")), 4);
  EXPECT_TRUE(written.contains(QStringLiteral("&gt;NAME</text>")));
  EXPECT_TRUE(written.contains(QStringLiteral("&gt;VALUE</text>")));
}

TEST(PadArrayCommand, WithNowhereToGoTheSearchGivesUp)
{
  tArrayWindow w;
  w.Type(QStringLiteral("PAD 'X' (0 0);"));
  // A grid without a step leaves every try where the first was.
  w.drawing()->GetGrid().Set(0, 1, unitMm, unitMm, 0.1, unitMm, unitMm);
  const QString before = w.Xml();
  w.Type(QStringLiteral("PADARRAY L p 1 1 0 0 mm OFF OFF OFF OFF"));
  // The blank at the end belongs to the message, which is compared character by character.
  EXPECT_EQ(w.messages(), QStringList(QStringLiteral("Cannot place pads, use the Delete Existing objects option or "
                                                     "move existing pads prior to starting this command. ")));
  // Giving up must not leave a partial array behind, so the whole footprint is compared and not
  // just its contacts.
  EXPECT_EQ(w.Xml(), before);
  // Deleting what is there needs no free place.
  w.Type(QStringLiteral("PADARRAY L p 1 1 0 0 mm OFF OFF OFF ON"));
  EXPECT_TRUE(w.messages().isEmpty());
  // X is gone and P1 stands at the origin, the very place that blocked the line before.
  EXPECT_EQ(w.Contacts(), QStringList({"pad P1 (0 0)"}));
}
