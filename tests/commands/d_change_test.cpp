// CHANGE typed into a board and a sheet: the keyword and editor checks, the values it
// parses into the drawing's settings, a click that changes one object in one undo step,
// the group road and the value that does not parse.
#include "commands/d_change.h"
#include "dialog_driver.h"
#include "draw_window.h"
#include "popup_answer.h"
#include "model/o_board.h"
#include "model/o_signal.h"
#include "settings.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

namespace {

// A board with a silk-screen wire from (0 1) to (2 1), a text at (5 10), a dimension
// along y = 30 and the signal S1 with one wire from (11 20) to (29 20); net class 1 is
// "power".
const char* const ChangeBoard = R"(<?xml version="1.0" encoding="utf-8"?>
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
<layer number="22" name="bPlace" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
<wire x1="0" y1="1" x2="2" y2="1" width="0.254" layer="21"/>
<text x="5" y="10" size="1.27" layer="21">hello</text>
<dimension x1="0" y1="30" x2="10" y2="30" x3="5" y3="35" textsize="1.27" layer="21"/>
</plain>
<classes>
<class number="0" name="default" width="0" drill="0">
</class>
<class number="1" name="power" width="0" drill="0">
</class>
</classes>
<signals>
<signal name="S1">
<wire x1="11" y1="20" x2="29" y2="20" width="0.254" layer="1"/>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)";

// The board file in a directory of its own, written before the window opens it.
struct tChangeBoardFile {
  tChangeBoardFile()
  {
    // The directory member is already built when this body runs, since members are constructed
    // before it. The QFile closes when it goes out of scope here, which flushes the board text
    // before another object opens the path.
    path = dir.filePath(QStringLiteral("change.brd"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ChangeBoard);
  }
  QTemporaryDir dir;
  QString path;
};

// The order of the bases matters: tChangeBoardFile is built first, so the file exists when
// tDrawWindow receives path, and it is destroyed last, so the temporary directory outlives the
// window. Swapping the bases would pass a path that is not yet constructed.
class tChangeBoard : private tChangeBoardFile, public tDrawWindow
{
public:
  tChangeBoard() : tChangeBoardFile(), tDrawWindow(edBoard, path) {}

  // Gives null both when no command is running and when the running one is not CHANGE, so a single
  // null check tells whether CHANGE is still active.
  cCmdChange* change() { return dynamic_cast<cCmdChange*>(command()); }
};

} // namespace

TEST(ChangeCommand, AClickedObjectTakesTheValueInOneUndoStep)
{
  // The points are chosen from the board text: (1 1) is the middle of the wire from (0 1) to (2
  // 1), and (5 10) is the origin of the text. LAYER 22 and LAYER bPlace expect the same element,
  // because the name resolves to that layer's number. Each expected string is the whole element,
  // so a change to a second attribute would fail as well.
  const struct {
    const char* line;
    int32_t x, y;
    const char* changed;
  } cases[] = {
    {"CHANGE WIDTH 0.4", 1 * mm, 1 * mm, "<wire x1=\"0\" y1=\"1\" x2=\"2\" y2=\"1\" width=\"0.4\" layer=\"21\"/>"},
    {"CHANGE LAYER 22", 1 * mm, 1 * mm, "<wire x1=\"0\" y1=\"1\" x2=\"2\" y2=\"1\" width=\"0.254\" layer=\"22\"/>"},
    {"CHANGE LAYER bPlace", 1 * mm, 1 * mm, "<wire x1=\"0\" y1=\"1\" x2=\"2\" y2=\"1\" width=\"0.254\" layer=\"22\"/>"},
    {"CHANGE STYLE shortdash", 1 * mm, 1 * mm,
     "<wire x1=\"0\" y1=\"1\" x2=\"2\" y2=\"1\" width=\"0.254\" layer=\"21\" style=\"shortdash\"/>"},
    {"CHANGE SIZE 2", 5 * mm, 10 * mm, "<text x=\"5\" y=\"10\" size=\"2\" layer=\"21\">hello</text>"},
    {"CHANGE TEXT 'abc'", 5 * mm, 10 * mm, "<text x=\"5\" y=\"10\" size=\"1.27\" layer=\"21\">abc</text>"},
  };
  for (const auto& c : cases) {
    // A new window for each case keeps the settings, the edit and the undo steps of one line out
    // of the next.
    tChangeBoard w;
    const QString changed = RunAndUndo(
      w, {QString::fromLatin1(c.line)}, 1, [&] { w.Click(c.x, c.y); }, c.line);
    EXPECT_EQ(changed, QString::fromLatin1(c.changed)) << c.line;
    EXPECT_TRUE(w.messages().isEmpty()) << c.line << ": " << w.messages().join(QLatin1Char('|')).toStdString();
    // ASSERT rather than EXPECT: when the command has ended, the remaining cases are not run.
    ASSERT_NE(w.change(), nullptr) << c.line << ": the command waits for more clicks";
  }
}

TEST(ChangeCommand, ATypedPointChangesTheObjectThereAndNamesTheStepChange)
{
  tChangeBoard w;
  // The point in parentheses stands in for the mouse click. The board's grid unit is mm, so (1 1)
  // is the same spot as a click at 1 * mm, 1 * mm.
  const QString changed = RunAndUndo(w, {QStringLiteral("CHANGE WIDTH 0.4 (1 1)")}, 1, "typed point");
  EXPECT_EQ(changed, QStringLiteral("<wire x1=\"0\" y1=\"1\" x2=\"2\" y2=\"1\" width=\"0.4\" layer=\"21\"/>"));
  // The undo text is cut at its first " (" so that the comparison covers the step's name and not
  // the detail that follows it.
  EXPECT_EQ(w.undo().Undo(false).section(QStringLiteral(" ("), 0, 0), QStringLiteral("Change"));
}

TEST(ChangeCommand, AValueWithoutAClickOnlySetsTheDefault)
{
  // Each case carries its own getter, because some settings are plain fields and others are read
  // through GetCurrent(). The lambdas capture nothing, so they convert to the function pointer. In
  // the expected values the multiplication comes first: 4 * mm / 10 is 0.4 mm in whole units,
  // while 4 / 10 * mm would be 0. The align words may come in either order or with a hyphen:
  // "center top" and "top-center" both store 7, and "top" alone stores 6. "pow" is enough to find
  // class 1, "power", and an automatic diameter is stored as 0.
  const struct {
    const char* line;
    int (*stored)(cDrawingSettings&);
    int expected;
  } cases[] = {
    {"CHANGE WIDTH 0.4;", [](cDrawingSettings& s) { return s.wireWidth.GetCurrent(); }, 4 * mm / 10},
    {"CHANGE ALIGN center top;", [](cDrawingSettings& s) { return s.textAlign; }, 7},
    {"CHANGE ALIGN top;", [](cDrawingSettings& s) { return s.textAlign; }, 6},
    {"CHANGE ALIGN top-center;", [](cDrawingSettings& s) { return s.textAlign; }, 7},
    {"CHANGE BORDER bottom left;", [](cDrawingSettings& s) { return s.frameBorder; }, 9},
    {"CHANGE POUR hatch;", [](cDrawingSettings& s) { return s.polygonPour; }, 1},
    {"CHANGE POUR CUTOUT;", [](cDrawingSettings& s) { return s.polygonPour; }, 2},
    {"CHANGE DIAMETER auto;", [](cDrawingSettings& s) { return s.padDiameter.GetCurrent(); }, 0},
    {"CHANGE DRILL 0.8;", [](cDrawingSettings& s) { return s.viaDrill.GetCurrent(); }, 8 * mm / 10},
    {"CHANGE CLASS pow;", [](cDrawingSettings& s) { return s.netClass; }, 1},
  };
  for (const auto& c : cases) {
    tChangeBoard w;
    const QString xml = w.Xml();
    // The line ends in a semicolon with no point before it, so the value reaches the settings
    // while no object is picked.
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(c.stored(w.settings()), c.expected) << c.line;
    EXPECT_EQ(w.Xml(), xml) << c.line << ": no object changes";
    EXPECT_EQ(w.undo().GetStepCount(), 0) << c.line;
    EXPECT_TRUE(w.messages().isEmpty()) << c.line << ": " << w.messages().join(QLatin1Char('|')).toStdString();
  }
}

TEST(ChangeCommand, DimensionLinesAndUnitsChangeOnlyTheGivenParts)
{
  tChangeBoard w;
  // The dash holds the place of the first part and leaves it unset, so 0.2 goes to the second
  // part, the extension width.
  w.Type(QStringLiteral("CHANGE DLINE - 0.2"));
  ASSERT_NE(w.change(), nullptr);
  // Exactly one bit is set, which matches the one part that was given. The click applies the parts
  // in this mask and leaves the others as the object has them.
  EXPECT_EQ(w.change()->GetPartMask(), 0x20);
  const int lineWidth = w.settings().dimensionLineWidth.GetCurrent();
  // (5 30) lies midway between the dimension's end points (0 30) and (10 30).
  w.Click(5 * mm, 30 * mm);
  const QString xml = w.Xml();
  EXPECT_NE(xml.indexOf(QStringLiteral("extwidth=\"0.2\"")), -1) << xml.toStdString();
  // The attribute is absent from the board text to begin with, so finding it here would mean that
  // the click wrote a part nobody typed.
  EXPECT_EQ(xml.indexOf(QStringLiteral("extlength=")), -1) << "only the extension width was given";
  EXPECT_EQ(w.settings().dimensionLineWidth.GetCurrent(), lineWidth);

  // A second window, so that the DLINE command and its edit play no part in the DUNIT checks. One
  // line fills three settings: the unit, whether it is shown, and the precision.
  tChangeBoard u;
  u.Type(QStringLiteral("CHANGE DUNIT mm on 3;"));
  EXPECT_TRUE(u.messages().isEmpty());
  EXPECT_EQ(u.settings().dimensionUnit, 1);
  EXPECT_TRUE(u.settings().dimensionUnitShown);
  EXPECT_EQ(u.settings().dimensionPrecision, 3);
  u.Type(QStringLiteral("CHANGE DUNIT 12;"));
  // The earlier DUNIT line logged nothing, so the whole list must equal this one message.
  EXPECT_EQ(u.messages(), QStringList{"Invalid Dunit value: '12'\n\n(valid values: see help)"});
}

TEST(ChangeCommand, KeywordsAreRefusedOutsideTheirEditors)
{
  // Abbreviated keywords are reported by their full names: VI as 'visible' and SW as 'swaplevel'.
  // The POUR case is refused for its value, and the message therefore names CUTOUT. The last two
  // cases depend on the state of the annotation as well as on the editor.
  const struct {
    eEditor editor;
    const char* line;
    const char* message;
  } cases[] = {
    {edSheet, "CHANGE DRILL 0.8", "Parameter 'drill' is only valid in Board and Footprint Editor"},
    {edSheet, "CHANGE POUR CUTOUT", "Parameter 'CUTOUT' is only valid in Board and Footprint Editor"},
    {edBoard, "CHANGE VI off", "Parameter 'visible' is only valid in Symbol Editor"},
    {edBoard, "CHANGE SW 1", "Parameter 'swaplevel' is only valid in Symbol and Device Editor"},
    {edPackage, "CHANGE CLASS 1", "Parameter 'class' is only valid in Board and Schematic Editor"},
    {edSheet, "CHANGE SMD 1 1", "Parameter 'smd' is only valid in Footprint Editor"},
    {edBoard, "CHANGE NOSUCH 1", "Unknown change option: NOSUCH"},
    {edSheet, "CHANGE POPULATE OFF", "This operation is only possible in a board without active f/b annotation!\n\n"
                                     "The VARIANT command has to be used in the schematic instead."},
    {edBoard, "CHANGE PACKAGE 'FK' R1",
     "This operation is only possible with active f/b annotation!\n\nUse the REPLACE command instead if you don't "
     "have a schematic."},
  };
  for (const auto& c : cases) {
    tDrawWindow w(c.editor);
    const QString xml = w.Xml();
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(w.messages(), QStringList{QString::fromLatin1(c.message)}) << c.line;
    // None of these lines ends in a semicolon, so it is the refusal itself that ends the command.
    EXPECT_EQ(w.command(), nullptr) << c.line << ": the command ends";
    EXPECT_EQ(w.Xml(), xml) << c.line;
  }
}

TEST(ChangeCommand, TheVisibleKeywordsResolveByTheirFirstLetters)
{
  // A short prefix that fits several keywords still has one fixed meaning: S is style, though SH,
  // SM and SP lead to others, P is pour and D is diameter. A longer prefix selects the others, as
  // in VI for visible and VIA for via. The lower-case words show that case is ignored, and a word
  // that fits nothing gives -1. A new keyword must not shift these results, since users type the
  // short forms.
  const struct {
    const char* word;
    int kind;
  } cases[] = {{"S", pkStyle},  {"SH", pkShape},   {"SM", pkSmd},   {"SP", pkSpacing}, {"P", pkPour},
               {"PA", pkPackage}, {"T", pkThermals}, {"V", pkVisible}, {"VI", pkVisible}, {"VIA", pkVia},
               {"D", pkDiameter}, {"DR", pkDrill}, {"R", pkRank},   {"C", pkCap},      {"F", pkFirst},
               {"A", pkAlign},  {"dl", pkDline},   {"x", pkXref}, {"z", -1}};
  for (const auto& c : cases)
    EXPECT_EQ(cCmdChange::FindKeyword(QString::fromLatin1(c.word)), c.kind) << c.word;
}

TEST(ChangeCommand, AValueThatDoesNotParseIsReportedAndChangesNothing)
{
  tChangeBoard w;
  const QString xml = w.Xml();
  const bool thermals = w.settings().thermals;
  // "o" begins both "on" and "off", so it selects neither. The point after it lies on the
  // silk-screen wire, which shows that the rest of the line has no effect once the value has
  // failed. The message quotes the word in upper case.
  w.Type(QStringLiteral("CHANGE THERMALS o (1 1)"));
  EXPECT_EQ(w.messages(), QStringList{"Invalid thermals: O"});
  EXPECT_EQ(w.settings().thermals, thermals);
  EXPECT_EQ(w.Xml(), xml);
  EXPECT_EQ(w.undo().GetStepCount(), 0);

  // A width out of range keeps the width that was current, and the click after it
  // gives the wire nothing.
  tChangeBoard v;
  const int width = v.settings().wireWidth.GetCurrent();
  const QString before = v.Xml();
  // The parser reports the range itself and the line goes on: its end opens the menu,
  // which the user dismisses.
  AnswerPopup(-1);
  v.Type(QStringLiteral("CHANGE WIDTH 300 (1 1)"));
  // ASSERT, because the next line reads element 0 of the list.
  ASSERT_EQ(v.messages().size(), 1);
  // Just the start of the message is compared, which leaves the wording after the quoted value
  // open.
  EXPECT_TRUE(v.messages()[0].startsWith(QStringLiteral("Invalid wire width: '300'"))) << v.messages()[0].toStdString();
  EXPECT_EQ(v.settings().wireWidth.GetCurrent(), width);
  EXPECT_EQ(v.Xml(), before);
}

TEST(ChangeCommand, AClassGoesToTheSignalOfTheClickedWire)
{
  // The class belongs to the signal and not to the wire: the click at (20 20) hits the middle of
  // the wire from (11 20) to (29 20), and the check reads netClass from the signal that owns it.
  tChangeBoard w;
  oBoard* board = w.drawing()->GetBoard();
  oSignal* signal = board->FindSignal(QStringLiteral("S1"));
  ASSERT_NE(signal, nullptr);
  ASSERT_EQ(int(signal->netClass), 0);
  RunAndUndo(w, {QStringLiteral("CHANGE CLASS 1")}, 1, [&] { w.Click(20 * mm, 20 * mm); }, "class");
  // Read after RunAndUndo has returned, so the change has to be in force again by then.
  EXPECT_EQ(int(signal->netClass), 1);
  EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join(QLatin1Char('|')).toStdString();
}

TEST(ChangeCommand, AClassChosenInTheMenuBecomesCurrentWhateverTheCaseOfItsName)
{
  tChangeBoard w;
  // The class list holds "0 default", "1 power" and the typed-value entry.
  AnswerPopup(1);
  // With no value on the line the class menu opens while Type is running, which is why the answer
  // is queued beforehand. Entry 1, counted from 0, is "1 power".
  w.Type(QStringLiteral("CHANGE CLASS"));
  ASSERT_NE(w.command(), nullptr);
  EXPECT_EQ(w.settings().netClass, 1);
  EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join(QLatin1Char('|')).toStdString();
}

TEST(ChangeCommand, RatioWithoutAValueAsksForItAndACancelEndsTheCommand)
{
  tChangeBoard w;
  // An unusual starting value, so that the 12 found later in the edit field can be traced to this
  // setting.
  w.settings().textRatio = 12;
  const QString before = w.Xml();
  // The texts are copied out while the dialog is open and compared after Type has returned.
  struct Prompt {
    QString title, label, initial;
  } prompt;
  cModalDriver driver;
  // Queued before the line is typed, because the dialog appears inside Type and has to be answered
  // there.
  driver.Queue([&](QWidget* dialog) {
    prompt.title = dialog->windowTitle();
    // Without a label the text stays empty and the comparison further down fails, instead of a
    // null pointer being read here.
    if (auto* label = dialog->findChild<QLabel*>())
      prompt.label = label->text();
    auto* edit = dialog->findChild<QLineEdit*>();
    // Inside a lambda this leaves the lambda and not the test, so OK would not be clicked.
    ASSERT_NE(edit, nullptr);
    prompt.initial = edit->text();
    edit->setText(QStringLiteral("20"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  w.Type(QStringLiteral("CHANGE RATIO"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(prompt.title, QStringLiteral("Change Ratio"));
  EXPECT_EQ(prompt.label, QStringLiteral("New Ratio:"));
  EXPECT_EQ(prompt.initial, QStringLiteral("12"));
  EXPECT_EQ(w.settings().textRatio, 20);
  EXPECT_NE(w.change(), nullptr) << "an answered prompt leaves the command waiting for clicks";

  driver.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Cancel")); });
  w.Type(QStringLiteral("CHANGE RATIO"));
  // The driver counts over its whole life, so the second dialog brings the count to 2.
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(w.settings().textRatio, 20);
  EXPECT_EQ(w.change(), nullptr) << "a cancelled prompt ends the command";
  EXPECT_EQ(w.Xml(), before);
}

TEST(ChangeCommand, TheGroupTakesTheValueInOneStepNamedChangeGroup)
{
  tChangeBoard w;
  w.Type(QStringLiteral("GROUP ALL;"));
  // The expected drawing is the current one with two widths replaced. Comparing the whole text
  // also proves that the text and the dimension, which are in the group too, stay as they were.
  QString expected = w.Xml();
  expected.replace(QStringLiteral("<wire x1=\"0\" y1=\"1\" x2=\"2\" y2=\"1\" width=\"0.254\""),
                   QStringLiteral("<wire x1=\"0\" y1=\"1\" x2=\"2\" y2=\"1\" width=\"0.4\""));
  expected.replace(QStringLiteral("<wire x1=\"11\" y1=\"20\" x2=\"29\" y2=\"20\" width=\"0.254\""),
                   QStringLiteral("<wire x1=\"11\" y1=\"20\" x2=\"29\" y2=\"20\" width=\"0.4\""));
  // Guards the replacements: if neither pattern matched the written XML, expected would equal the
  // unchanged drawing.
  ASSERT_NE(expected, w.Xml());
  // The ">" aims the point at the group instead of an object, so both wires change although
  // neither passes through (0 0).
  RunAndUndo(w, {QStringLiteral("CHANGE WIDTH 0.4 (>0 0)")}, 1, "group");
  EXPECT_EQ(w.Xml(), expected) << "both wires, and nothing else";
  EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join(QLatin1Char('|')).toStdString();
  w.undo().Redo(false);
  EXPECT_EQ(w.undo().Undo(false).section(QStringLiteral(" ("), 0, 0), QStringLiteral("Change Group"));
}

TEST(ChangeCommand, TextForTheGroupNeedsATypedText)
{
  tChangeBoard w;
  w.Type(QStringLiteral("GROUP ALL;"));
  const QString xml = w.Xml();
  // No quoted text precedes the point, so there is no value that the group could take. The command
  // reports this and ends.
  w.Type(QStringLiteral("CHANGE TEXT (>0 0)"));
  EXPECT_EQ(w.messages(), QStringList{"Can't do this with groups!"});
  EXPECT_EQ(w.Xml(), xml);
  EXPECT_EQ(w.command(), nullptr);

  // GROUP is not typed again: the group outlives the refused command. The board has one text, so
  // one element changes.
  const QString changed = RunAndUndo(w, {QStringLiteral("CHANGE TEXT 'abc' (>0 0)")}, 1, "group text");
  EXPECT_EQ(changed, QStringLiteral("<text x=\"5\" y=\"10\" size=\"1.27\" layer=\"21\">abc</text>"));
}

TEST(ChangeCommand, StartResetsThePadFlagsForTheEditor)
{
  for (const eEditor editor : {edBoard, edPackage}) {
    tDrawWindow w(editor);
    cDrawingSettings& s = w.settings();
    // Each flag is first set to the opposite of what the start should leave, so an untouched flag
    // would fail its check. The exception is thermals in the board, which is set to false and must
    // still be false.
    s.first = true;
    s.cream = false;
    s.stop = editor == edBoard;
    s.thermals = false;
    // CHANGE without a keyword opens a menu. Dismissing it shows that the flags are reset by the
    // start itself and not by a chosen option.
    AnswerPopup(-1);
    w.Type(QStringLiteral("CHANGE"));
    EXPECT_FALSE(s.first) << EditorName(editor);
    EXPECT_TRUE(s.cream) << EditorName(editor);
    EXPECT_EQ(s.stop, editor != edBoard) << EditorName(editor) << ": a board starts with stop off";
    EXPECT_EQ(s.thermals, editor != edBoard) << EditorName(editor) << ": a board keeps its thermals";
  }
}

TEST(ChangeCommand, ACommandRunInsideClearsThePromptAndTheNextLineAsksForTheValueAgain)
{
  tChangeBoard w;
  const QString before = w.Xml();
  w.Type(QStringLiteral("CHANGE WIDTH 0.5"));
  ASSERT_NE(w.change(), nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click on object to change Width"));
  w.Click(20 * mm, 20 * mm);
  // Makes sure there is a step for UNDO to take back; otherwise the comparison with the earlier
  // drawing would hold without proving anything.
  ASSERT_EQ(w.undo().GetStepCount(), 1);
  // UNDO runs inside CHANGE and takes the canvas.
  w.Type(QStringLiteral("UNDO"));
  EXPECT_EQ(w.Xml(), before);
  ASSERT_NE(w.change(), nullptr) << "UNDO ran inside CHANGE";
  EXPECT_TRUE(w.window().GetStatusDetail().isEmpty()) << w.window().GetStatusDetail().toStdString();
  // The next line that ends in CHANGE asks for the value again; dismissed, it leaves
  // the settings' width, which the typed point still gives the wire.
  AnswerPopup(-1);
  w.Type(QStringLiteral("(20 20)"));
  ASSERT_NE(w.change(), nullptr);
  // No element of the board has this width at first and the UNDO removed the earlier edit, so a
  // match must come from the typed point at (20 20).
  EXPECT_TRUE(w.Xml().contains(QStringLiteral("width=\"0.5\""))) << w.Xml().toStdString();
}
