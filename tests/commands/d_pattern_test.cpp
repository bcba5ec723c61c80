// PATTERN: the word scheme of the command line, the copies it makes along a line and
// round a centre in one undo step, copies of net wires and of gates in a schematic,
// the refusals that leave the object on the cursor, the dialog with its unit boxes
// and count field, and a console run that writes the copies.
#include "commands/d_pattern.h"
#include "dialog_driver.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "draw_window.h"
#include "file_contents.h"
#include "gates_window.h"
#include "model/o_drawin.h"
#include "model/o_via.h"
#include "model/parsexml.h"
#include "process_runner.h"
#include "screenshot.h"
#include "settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace PatternTest {

using namespace DrawCommandTest;


// Picks one value out of the attribute text of an element. The name must stand at the start or
// after a blank, so asking for "x" cannot match the tail of a longer name. An attribute that is
// absent gives an empty string, because a failed match has no second capture; expectations with
// missing rotations build on that.
QString Attribute(const QString& attributes, const char* name)
{
  const QRegularExpression pattern(QStringLiteral("(^| )%1=\"([^\"]*)\"").arg(QLatin1String(name)));
  return pattern.match(attributes).captured(2);
}

// Every element of the tag in the XML as "(x y)" with the further attributes asked
// for, in the order written.
QStringList Placed(const QString& xml, const char* tag, std::initializer_list<const char*> extras = {})
{
  QStringList list;
  // The blank after the tag keeps it from matching tags that merely start the same way. The lazy
  // group leaves the closing slash out, so <via .../> and an element with contents give the same
  // attribute text.
  const QRegularExpression element(QStringLiteral("<%1 ([^>]*?)/?>").arg(QLatin1String(tag)));
  for (auto it = element.globalMatch(xml); it.hasNext();) {
    const QString a = it.next().captured(1);
    QString text = QStringLiteral("(%1 %2)").arg(Attribute(a, "x"), Attribute(a, "y"));
    // The blank is added even when the attribute is missing: a text without "rot" reads "(1 0) "
    // with a blank at its end, and the expected lists spell it that way.
    for (const char* extra : extras)
      text += QLatin1Char(' ') + Attribute(a, extra);
    list << text;
  }
  return list;
}

// A board in a millimetre grid with a via at (10 10).
class tBoardWindow : public tDrawWindow
{
public:
  // Types the VIA command and then ends it, so that the line or click of the test does not reach a
  // VIA that is still running.
  tBoardWindow() : tDrawWindow(edBoard)
  {
    Type(QStringLiteral("VIA (10 10);"));
    window().EndCommand(true);
  }
  QStringList Vias() { return Placed(Xml(), "via"); }
  // Null when no command runs as well as when another one does, which is how the tests see that
  // PATTERN has ended.
  cCmdPattern* pattern() { return dynamic_cast<cCmdPattern*>(command()); }
};

// Looks a widget up by its object name among all descendants of the dialog. A missing one is
// reported with its name but still returned as null, since EXPECT does not stop the test; callers
// that keep the pointer assert it first.
template <class T>
T* Child(QWidget* dialog, const char* name)
{
  T* child = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Chooses a linear pattern in the dialog and presses Ok.
void LinearFromDialog(QWidget* dialog, int count, double x, double y)
{
  // Has to come first: the spacing boxes exist only while the linear type is checked, so the
  // lookups below would find nothing in a dialog that is still circular.
  Child<QRadioButton>(dialog, "radioTypeLinear")->click();
  Child<QSpinBox>(dialog, "numItemCount")->setValue(count);
  // The units are left as the dialog shows them, so the numbers count in the unit of the drawing's
  // grid, millimetres for the windows that use this helper.
  Child<QDoubleSpinBox>(dialog, "xSpacingSpinBox")->setValue(x);
  Child<QDoubleSpinBox>(dialog, "ySpacingSpinBox")->setValue(y);
  Child<QPushButton>(dialog, "btn_ok")->click();
}

// A click of the button at the drawing point of the window's canvas.
void ClickAt(cEditorWindow* window, int32_t x, int32_t y, Qt::MouseButton button = Qt::LeftButton)
{
  // Works on any editor window, for the tests that open files and have no click method of their
  // own. The point is turned into whole pixels first, because the events carry pixel positions.
  cDrawWindow* canvas = window->GetDrawWindow();
  const int px = RoundToInt(canvas->GetDisplayDevice()->WorldToPixelX(x));
  const int py = RoundToInt(canvas->GetDisplayDevice()->WorldToPixelY(y));
  canvas->SetCursorPosition(px, py, true);
  // The move goes first, without a button, so that the command has seen the position before the
  // press arrives.
  for (const auto& step : {std::make_pair(QEvent::MouseMove, Qt::NoButton), std::make_pair(QEvent::MouseButtonPress, button),
                           std::make_pair(QEvent::MouseButtonRelease, button)}) {
    // Qt reports the buttons still held after the event: the pressed one during the press, none
    // during the release.
    const Qt::MouseButtons held = step.first == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    const QMouseEvent event(step.first, QPointF(px, py), step.second, held, Qt::NoModifier);
    // Each event is processed before the next one is queued, so the command has finished with the
    // press when the release comes.
    QueueCommand(window->GetQueue(), new cEvent(event, px, py), false);
    window->ProcessEvents();
  }
}


TEST(PatternCommand, WordsMakeTheCopiesInOneUndoStep)
{
  // In a linear line the first point picks the object and the second takes the first copy; in a
  // circular one the centre stands between the two. The count is the number of copies, with the
  // original in addition: 4 copies 10 mil (0.254 mm) apart from (20 10) end at 20 + 3 * 0.254 =
  // 20.762, five vias in all.
  const struct {
    const char* name;
    const char* line;
    QStringList vias;
  } cases[] = {
    {"linear in mil, the original stays", "PATTERN LINEAR 4 10 MIL 0 MIL (10 10) (20 10)",
     {"(10 10)", "(20 10)", "(20.254 10)", "(20.508 10)", "(20.762 10)"}},
    {"the count word before the type is no count", "PATTERN 4 LINEAR 2 MM 0 MM (10 10) (20 10)",
     {"(10 10)", "(20 10)", "(22 10)", "(24 10)", "(26 10)"}},
    {"spacings are whole numbers, each in its unit", "PATTERN LINEAR 2 2.9 mm 1.7 Inch (10 10) (20 10)",
     {"(10 10)", "(20 10)", "(22 35.4)"}},
    {"an unknown unit leaves the unit", "PATTERN LINEAR 2 100 furlong 0 mil (10 10) (20 10)",
     {"(10 10)", "(20 10)", "(22.54 10)"}},
    {"circular, clockwise from the first point", "PATTERN CIRCULAR 4 90 (10 10) (0 0) (10 0)",
     {"(10 10)", "(10 0)", "(0 -10)", "(-10 0)", "(0 10)"}},
    {"a circle of the default count and angle", "PATTERN CIRCULAR (10 10) (0 0) (10 0)",
     {"(10 10)", "(10 0)", "(7.071065625 -7.071065625)", "(0 -10)", "(-7.071065625 -7.071065625)"}},
    {"the angle is truncated, the count the default", "PATTERN 2 CIRCULAR 90.9 (10 10) (0 0) (10 0)",
     {"(10 10)", "(10 0)", "(0 -10)", "(-10 0)", "(0 10)"}},
  };
  // A new window for each case, so that no copies or words carry over. In the third case 2.9 mm
  // becomes 2 and 1.7 inch becomes 1, or 25.4 mm, which puts the second copy at (22 35.4). In the
  // fourth 100 stays in mil, 2.54 mm. The circle without numbers makes 4 copies in steps of 45
  // degrees and so ends at 135 degrees.
  for (const auto& c : cases) {
    tBoardWindow w;
    // The 1 is the number of undo steps the whole line may take. The copies are compared after
    // this call, so they have to be in the drawing again when it returns.
    RunAndUndo(w, {QString::fromLatin1(c.line)}, 1, c.name);
    EXPECT_TRUE(w.messages().isEmpty()) << c.name << ": " << w.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.Vias(), c.vias) << c.name;
    EXPECT_EQ(w.pattern(), nullptr) << c.name << ": the command ends with its copies";
  }
}

TEST(PatternCommand, AnAngleWithAFractionStepsInWholeDegrees)
{
  tBoardWindow w;
  // 22.5 is cut to 22, and the eight copies stand at 0, 22, 44, 66, 88 degrees and so on. The
  // error grows with each copy, which makes a later one the better witness.
  w.Type(QStringLiteral("PATTERN CIRCULAR 8 22.5 (10 10) (0 0) (10 0)"));
  const QStringList vias = w.Vias();
  // The original and eight copies. The assertion also guards the index 5 below, which is the fifth
  // copy because the original has index 0.
  ASSERT_EQ(vias.size(), 9);
  // The fifth copy is 88 degrees round, not 90: still right of the centre.
  const QStringList fifth = vias[5].mid(1, vias[5].size() - 2).split(QLatin1Char(' '));
  // About 0.349; with steps of 22.5 degrees it would be 0. The tolerance allows for the rounding
  // of stored coordinates.
  EXPECT_NEAR(fifth[0].toDouble(), 10 * std::cos(88 * M_PI / 180), 1e-5) << vias[5].toStdString();
  EXPECT_NEAR(fifth[1].toDouble(), -10 * std::sin(88 * M_PI / 180), 1e-5) << vias[5].toStdString();
}

TEST(PatternCommand, RotateTurnsEachCopyTowardsTheCentre)
{
  tDrawWindow w(edBoard);
  w.Type(QStringLiteral("LAYER 1; TEXT 'A' (1 0);"));
  w.window().EndCommand(true);
  w.Type(QStringLiteral("PATTERN CIRCULAR 4 90 ROTATE (1 0) (0 0) (1 0)"));
  // Each copy is turned by the angle of its place plus 180 degrees: at (1 0) the place is at 0 and
  // the text at R180, at (0 -1) it is -90 + 180 = R90, at (-1 0) a full turn, written without
  // "rot", and at (0 1) R270. The original in front keeps its own angle.
  EXPECT_EQ(Placed(w.Xml(), "text", {"rot"}),
            QStringList({"(1 0) ", "(1 0) R180", "(0 -1) R90", "(-1 0) ", "(0 1) R270"}));
}

TEST(PatternCommand, AClickOnNothingKeepsWaiting)
{
  tBoardWindow w;
  // Nothing lies at (50 50), so that point is used up without a pick. The next one takes the via
  // and the last one places it; had the first point counted, the copies would start at (10 10).
  w.Type(QStringLiteral("PATTERN LINEAR 2 1 MM 0 MM (50 50) (10 10) (20 10)"));
  EXPECT_EQ(w.Vias(), QStringList({"(10 10)", "(20 10)", "(21 10)"}));
}

TEST(PatternCommand, PositionsBeyondTheDrawingAreaAreRefusedBeforeAnythingIsMade)
{
  tBoardWindow w;
  const QString before = w.Xml();
  // Taken along with the XML, because a refused pattern must not leave an empty undo step either.
  const int steps = w.undo().GetStepCount();
  // Words would end the command with the line: the dialog keeps it open for the clicks.
  cModalDriver driver;
  // Ten copies 1000 mm apart. The first two, at 20 and 1020, would still fit, so a check made copy
  // by copy would leave them behind.
  driver.Queue([](QWidget* dialog) { LinearFromDialog(dialog, 10, 1000, 0); });
  w.Type(QStringLiteral("PATTERN"));
  w.Click(10 * mm, 10 * mm);
  w.Click(20 * mm, 10 * mm);
  // The message names the first position that does not fit, 20 + 2 * 1000 = 2020, and not the last
  // of the ten.
  EXPECT_EQ(w.messages(),
            QStringList(QStringLiteral("Coordinates (2020 10) are out of range!\n\nMaximum allowed range is +/-2000 mm")));
  EXPECT_EQ(w.Xml(), before);
  EXPECT_EQ(w.undo().GetStepCount(), steps);
  // The via is still on the cursor, and a click in range places the copies.
  ASSERT_NE(w.pattern(), nullptr);
  EXPECT_NE(w.pattern()->GetAttached(), nullptr);
}

TEST(PatternCommand, ATypedCountOrAngleOutsideTheDialogsRangeIsRefused)
{
  // 1000 and 0 are the nearest values outside 1 to 999. The huge count also shows that the refusal
  // comes before any copying, which would take very long.
  for (const char* count : {"2000000000", "1000", "0", "-5"}) {
    for (const char* line : {"PATTERN CIRCULAR %1 30 (10 10) (0 0) (10 0)", "PATTERN LINEAR %1 1 MM 0 MM (10 10) (20 10)"}) {
      const QString typed = QString::fromLatin1(line).arg(QLatin1String(count));
      tBoardWindow w;
      const QString before = w.Xml();
      const int steps = w.undo().GetStepCount();
      w.Type(typed);
      // Exactly one message, with the word as it was typed. The points that follow on the line
      // must neither add another nor place anything.
      EXPECT_EQ(w.messages(), QStringList(QStringLiteral("Invalid option: %1").arg(QLatin1String(count))))
          << typed.toStdString();
      EXPECT_EQ(w.Xml(), before) << typed.toStdString();
      EXPECT_EQ(w.undo().GetStepCount(), steps) << typed.toStdString();
    }
  }
  // So is a typed angle beyond the dialog's, which once overflowed on its way to radians.
  for (const char* angle : {"1e308", "-1e308", "1001", "-1500"}) {
    // The count of 4 is valid here, so the message can only come from the angle.
    const QString typed = QStringLiteral("PATTERN CIRCULAR 4 %1 (10 10) (0 0) (10 0)").arg(QLatin1String(angle));
    tBoardWindow w;
    const QString before = w.Xml();
    w.Type(typed);
    EXPECT_EQ(w.messages(), QStringList(QStringLiteral("Invalid option: %1").arg(QLatin1String(angle))))
        << typed.toStdString();
    EXPECT_EQ(w.Xml(), before) << typed.toStdString();
  }
  // The range's ends are taken.
  tBoardWindow w;
  // A count of 1 gives just the copy at the second point; the spacing has no step to apply to.
  w.Type(QStringLiteral("PATTERN LINEAR 1 1 MM 0 MM (10 10) (20 10)"));
  EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(w.Vias(), QStringList({"(10 10)", "(20 10)"}));
}

TEST(PatternCommand, WithWordsTheEndOfTheLineEndsIt)
{
  tBoardWindow w;
  const QString before = w.Xml();
  // The line picks the via but has no point to place it. The command must end there and leave the
  // drawing as it was, without waiting for a click as it does after the dialog.
  w.Type(QStringLiteral("PATTERN LINEAR 2 1 MM 0 MM (10 10)"));
  EXPECT_EQ(w.pattern(), nullptr);
  EXPECT_EQ(w.Xml(), before);
}

TEST(PatternSheet, CopiedNetWiresJoinTheSegmentTheyTouch)
{
  tDrawWindow w(edSheet);
  w.Type(QStringLiteral("NET (0 0) (10 0);"));
  w.window().EndCommand(true);
  // The wire is taken at (5 0) and put down at (15 0), a shift of 10. The first copy runs from (10
  // 0) to (20 0) and shares an end with the original; the second lies 10 higher and touches
  // nothing.
  RunAndUndo(w, {QStringLiteral("PATTERN LINEAR 2 0 MM 10 MM (5 0) (15 0)")}, 1, "net wires");
  const QString xml = w.Xml();
  // A segment spans several lines, so the dot has to match line breaks too. The lazy group stops
  // at the first closing tag and keeps the segments apart.
  const QRegularExpression segment(QStringLiteral("<segment>(.*?)</segment>"),
                                   QRegularExpression::DotMatchesEverythingOption);
  QStringList segments;
  for (auto it = segment.globalMatch(xml); it.hasNext();) {
    QStringList wires;
    const QString inner = it.next().captured(1);
    for (auto wire = QRegularExpression(QStringLiteral("<wire ([^>]*)/>")).globalMatch(inner); wire.hasNext();) {
      const QString a = wire.next().captured(1);
      wires << QStringLiteral("(%1 %2) (%3 %4)")
                 .arg(Attribute(a, "x1"), Attribute(a, "y1"), Attribute(a, "x2"), Attribute(a, "y2"));
    }
    segments << wires.join(QLatin1String(", "));
  }
  // The touching copy is listed in the segment of the original, the free one in a segment of its
  // own.
  EXPECT_EQ(segments, QStringList({"(0 0) (10 0), (10 0) (20 0)", "(10 10) (20 10)"}));
  // Both segments belong to the same net: a copy does not open a new one, even where it touches
  // nothing.
  EXPECT_EQ(xml.count(QStringLiteral("<net ")), 1);
}

TEST(PatternSheet, CopiedWiresSplitTheWiresTheyEndOn)
{
  tDrawWindow w(edSheet);
  w.Type(QStringLiteral("NET (0 0) (20 0) (20 10);"));
  w.window().EndCommand(true);
  // The copy of the vertical wire ends half way along the horizontal one.
  w.Type(QStringLiteral("PATTERN LINEAR 1 0 MM 0 MM (20 5) (10 5)"));
  QStringList wires;
  for (auto it = QRegularExpression(QStringLiteral("<wire ([^>]*)/>")).globalMatch(w.Xml()); it.hasNext();) {
    const QString a = it.next().captured(1);
    wires << QStringLiteral("(%1 %2) (%3 %4)")
               .arg(Attribute(a, "x1"), Attribute(a, "y1"), Attribute(a, "x2"), Attribute(a, "y2"));
  }
  // Sorted, because the order in which split wires are written is not what is tested.
  wires.sort();
  EXPECT_EQ(wires, QStringList({"(0 0) (10 0)", "(10 0) (10 10)", "(10 0) (20 0)", "(20 0) (20 10)"}));
}


// The gates schematic with the supply gate P of the 7400 made a gate that every part
// must have.
class tMustGateWindow : public PlacingTest::tPlacingWindow
{
public:
  // The file has to exist before the base class opens it, which is why Fixture is static and
  // called in the initialiser. The body then brings the first sheet into the window.
  tMustGateWindow() : tPlacingWindow(wkSchematic, Fixture())
  {
    cObjectListIterator it(const_cast<cObjectList&>(drawing()->GetSchematic()->GetSheets()));
    window->EditSheet(it.Current()->ToSheet()->GetSheetID());
  }
  static QString Fixture()
  {
    // Static, so the directory outlives each window that has the file open and is removed at the
    // end of the program.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("must.sch"));
    QString text = QString::fromUtf8(ReadFileBytes(GatesTest::GatesFixture()));
    // The position is part of the search text to hit this one gate. A text that is not found is
    // left alone without an error, so the test checks for "must" itself.
    text.replace(QStringLiteral("x=\"40.64\" y=\"0\" addlevel=\"request\""), QStringLiteral("x=\"40.64\" y=\"0\" addlevel=\"must\""));
    WriteFileBytes(path, text.toUtf8());
    return path;
  }
};


TEST(PatternSheet, EachCopyOfAGateIsANewPartWithItsMustGates)
{
  tMustGateWindow w;
  const QString before = w.Xml();
  ASSERT_TRUE(before.contains(QStringLiteral("addlevel=\"must\"")));
  // The spacing word is truncated: 50 mm.
  w.Type(QStringLiteral("PATTERN LINEAR 2 0 MM 50.8 MM (0 0) (0 101.6)"));
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
  const QString xml = w.Xml();
  QStringList parts;
  for (auto it = QRegularExpression(QStringLiteral("<part name=\"([^\"]*)\"")).globalMatch(xml); it.hasNext();)
    parts << it.next().captured(1);
  // The new parts follow the existing ones and take the next free numbers of their prefix, IC3 and
  // IC4.
  EXPECT_EQ(parts, QStringList({"IC1", "IC2", "U1", "R1", "IC3", "IC4"}));
  QStringList added;
  // The blanks around the names compare whole words, so that a longer part name starting with IC3
  // would not be counted.
  for (const QString& instance : Placed(xml, "instance", {"part", "gate"}))
    if (instance.contains(QStringLiteral(" IC3 ")) || instance.contains(QStringLiteral(" IC4 ")))
      added << instance;
  // The must gate keeps its distance from gate A as in the device, 40.64 to the right at the same
  // height, for each of the two copies.
  EXPECT_EQ(added, QStringList({"(0 101.6) IC3 A", "(40.64 101.6) IC3 P", "(0 151.6) IC4 A", "(40.64 151.6) IC4 P"}));
  // One undo step takes all of it back.
  w.undo().Undo(false);
  // Parts and instances must both be gone, hence the comparison of the whole XML.
  EXPECT_EQ(w.Xml(), before);
}

// The gates schematic and its board as one project, IC1 with the attribute MPN in both.
class tAttributePair
{
public:
  // Writes both changed files into one directory under the same base name and opens them, so that
  // they become partners. The self-closing element and part are opened up to take the attribute as
  // a child.
  tAttributePair()
  {
    // A global option, so it is set before the files are opened and put back by the destructor for
    // the tests that follow.
    OptionVariables.groupDefault = false;
    QString board = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/gates.brd")));
    QString schematic = QString::fromUtf8(ReadFileBytes(GatesTest::GatesFixture()));
    board.replace(QStringLiteral("value=\"7400\" x=\"20\" y=\"20\"/>"),
                  QStringLiteral("value=\"7400\" x=\"20\" y=\"20\">\n<attribute name=\"MPN\" value=\"X-1\" x=\"20\" "
                                 "y=\"20\" size=\"1.778\" layer=\"27\" display=\"off\"/>\n</element>"));
    schematic.replace(QStringLiteral("<part name=\"IC1\" library=\"q\" deviceset=\"7400\" device=\"\"/>"),
                      QStringLiteral("<part name=\"IC1\" library=\"q\" deviceset=\"7400\" device=\"\">\n<attribute "
                                     "name=\"MPN\" value=\"X-1\"/>\n</part>"));
    WriteFileBytes(dir.filePath(QStringLiteral("gates.brd")), board.toUtf8());
    WriteFileBytes(dir.filePath(QStringLiteral("gates.sch")), schematic.toUtf8());
    boardWindow = OpenFileEditorWindow(dir.filePath(QStringLiteral("gates.brd")));
    schematicWindow = OpenFileEditorWindow(dir.filePath(QStringLiteral("gates.sch")));
    // Messages from opening the files are dropped, so that a test sees only those of its own
    // command.
    answers.Clear();
  }
  ~tAttributePair()
  {
    // The windows close before the members are destroyed, while the directory with their files
    // still exists.
    CloseEditorWindowsAndPanel();
    OptionVariables.groupDefault = savedGroupDefault;
  }

  cMessageAnswers answers;
  QTemporaryDir dir;
  cEditorWindow* boardWindow = nullptr;
  cEditorWindow* schematicWindow = nullptr;

private:
  // Initialised before the constructor's body runs, so it holds the value from before the change
  // there.
  bool savedGroupDefault = OptionVariables.groupDefault;
};

TEST(PatternSheet, TheBoardOfTheProjectGetsTheNewPartsWithTheirAttributes)
{
  tAttributePair pair;
  ASSERT_TRUE(pair.boardWindow && pair.schematicWindow);
  // Without the link between the two drawings the board would get nothing from the schematic and
  // the test would prove nothing.
  ASSERT_NE(pair.boardWindow->GetDrawing()->GetPartner(), nullptr);
  // Shows that the replacement in the fixture text took effect.
  ASSERT_TRUE(pair.schematicWindow->GetDrawing()->WriteString().contains(QStringLiteral("name=\"MPN\"")));
  TypeCommandLine(pair.schematicWindow, QStringLiteral("PATTERN LINEAR 2 10 MM 0 MM (0 0) (0 101.6)"));
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << pair.answers.Texts().join(QLatin1Char('|')).toStdString();
  const QString board = pair.boardWindow->GetDrawing()->WriteString();
  for (const char* name : {"IC3", "IC4"}) {
    // The attribute stands on a line of its own inside the element, so the dot must match line
    // breaks.
    const QRegularExpression element(
      QStringLiteral("<element name=\"%1\"[^>]*>(.*?)</element>").arg(QLatin1String(name)),
      QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = element.match(board);
    // On failure the start of the element list is printed, to show which parts the board did get.
    ASSERT_TRUE(match.hasMatch()) << name << board.section(QStringLiteral("<elements>"), 1).left(1200).toStdString();
    EXPECT_TRUE(match.captured(1).contains(QStringLiteral("name=\"MPN\" value=\"X-1\""))) << name;
  }
}

TEST(PatternSheet, AGateHangsOnTheCursorAsItsWholeDevice)
{
  tMustGateWindow w;
  cModalDriver driver;
  // One copy with no spacing: only what hangs on the cursor and where it lands matters here.
  driver.Queue([](QWidget* dialog) { LinearFromDialog(dialog, 1, 0, 0); });
  w.Type(QStringLiteral("PATTERN"));
  w.Click(0, 0);
  const cCommand* running = w.running();
  ASSERT_NE(running, nullptr);
  ASSERT_NE(running->GetAttached(), nullptr);
  // A gate was clicked, but a device is carried: the copy is going to be a new part and brings its
  // must gates along.
  EXPECT_NE(running->GetAttached()->ToDevice(), nullptr);
  w.Click(0, 101.6 * PlacingTest::Mm);
  QStringList added;
  for (const QString& instance : Placed(w.Xml(), "instance", {"part", "gate"}))
    if (instance.contains(QStringLiteral(" IC3 ")))
      added << instance;
  // The must gate P is placed by the same click as A, just as when the copies are made from words.
  EXPECT_EQ(added, QStringList({"(0 101.6) IC3 A", "(40.64 101.6) IC3 P"}));
}

TEST(PatternBoard, AnElementWithPadsIsRefusedInABoardWithASchematic)
{
  GatesTest::tGatesPair pair;
  ASSERT_TRUE(pair.IsLinked());
  const QString board = pair.BoardXml();
  const QString schematic = pair.SchematicXml();
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) { LinearFromDialog(dialog, 2, 10, 0); });
  TypeCommandLine(pair.boardWindow, QStringLiteral("PATTERN"));
  // Picking the element is allowed; the refusal comes only with the click that would place it.
  ClickAt(pair.boardWindow, 20 * mm, 20 * mm);
  const cCommand* running = pair.boardWindow->GetCurrentCommand();
  ASSERT_NE(running, nullptr);
  ASSERT_NE(running->GetAttached(), nullptr);
  ASSERT_NE(running->GetAttached()->ToElement(), nullptr);
  // Only messages of the placing click may count below.
  pair.answers.Clear();
  ClickAt(pair.boardWindow, 20 * mm, 60 * mm);
  EXPECT_EQ(pair.answers.Texts(),
            QStringList(QStringLiteral("Can't backannotate this operation.\n\nPlease do this in the schematic!")));
  // Neither drawing may change: a board with new elements would no longer agree with its
  // schematic.
  EXPECT_EQ(pair.BoardXml(), board);
  EXPECT_EQ(pair.SchematicXml(), schematic);
  // Fetched anew, since the earlier pointer would be no proof that the command is still running.
  running = pair.boardWindow->GetCurrentCommand();
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(running->GetCode(), cmdPattern);
  EXPECT_NE(running->GetAttached(), nullptr) << "the element stays on the cursor";
}

TEST(PatternProcess, AConsoleRunWritesTheCopies)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // The process is given this file and writes the result back to it, so the file read at the end
  // is the output.
  const QString board = home.filePath(QStringLiteral("b.brd"));
  ASSERT_TRUE(WriteFileBytes(board, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="yes" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="18" name="Vias" color="2" fill="1" visible="yes" active="yes"/>
<layer number="19" name="Unrouted" color="6" fill="1" visible="yes" active="yes"/>
<layer number="20" name="Dimension" color="24" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
</plain>
<signals>
<signal name="S">
<via x="10" y="10" extent="1-16" drill="0.6"/>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)"));
  cProcessOptions options;
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  // WRITE saves the drawing to its file and QUIT ends the process, which the exit code depends on.
  // The semicolon after the last point ends PATTERN before WRITE begins.
  const cProcessResult run = RunKelvo(
    {QStringLiteral("-C"), QStringLiteral("PATTERN LINEAR 3 5 MM 0 MM (10 10) (20 10); WRITE; QUIT"), board}, options);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  // The original and three copies at 20, 25 and 30.
  EXPECT_EQ(Placed(QString::fromUtf8(ReadFileBytes(board)), "via"),
            QStringList({"(10 10)", "(20 10)", "(25 10)", "(30 10)"}));
}


// A board in a 0.05 inch grid shown in millimetres.
class tInchGridWindow : public tDrawWindow
{
public:
  // Spacings shown by the dialog come from this grid: 0.05 inch is 1.27 mm. The command is linked
  // to the window by hand, because it is not started through a command line.
  explicit tInchGridWindow(eEditor editor = edBoard) : tDrawWindow(editor)
  {
    drawing()->GetGrid().Set(0.05, 1, unitInch, unitMm, 0.01, unitInch, unitMm);
    command.Link(&window(), &canvas(), &window().GetQueue(), FindCommandByCode(cmdPattern));
  }
  // A command of the window that nobody started: the dialog writes into it.
  cCmdPattern command;
};


TEST(PatternDialog, LinearShowsTheGridAndConvertsThroughInternalUnits)
{
  tInchGridWindow w;
  cCmdPattern& command = w.command;
  cCmdPatternDialog dialog(&w.window(), &command);
  EXPECT_TRUE(Child<QRadioButton>(&dialog, "radioTypeCircular")->isChecked());
  EXPECT_EQ(Child<QDoubleSpinBox>(&dialog, "angleSpinBox")->value(), 45.0);
  // The type goes into the command as soon as it is chosen, before Ok; counts, spacings and angles
  // wait for Ok.
  EXPECT_EQ(command.GetType(), cCmdPattern::typeCircular);
  Child<QRadioButton>(&dialog, "radioTypeLinear")->click();
  EXPECT_EQ(command.GetType(), cCmdPattern::typeLinear);
  QDoubleSpinBox* x = Child<QDoubleSpinBox>(&dialog, "xSpacingSpinBox");
  QDoubleSpinBox* y = Child<QDoubleSpinBox>(&dialog, "ySpacingSpinBox");
  QComboBox* xUnit = Child<QComboBox>(&dialog, "xUnitComboBox");
  ASSERT_TRUE(x && y && xUnit);
  EXPECT_EQ(x->value(), 1.27);
  EXPECT_EQ(y->value(), 1.27);
  EXPECT_EQ(xUnit->currentText(), QStringLiteral("mm"));
  EXPECT_EQ(Child<QComboBox>(&dialog, "yUnitComboBox")->currentText(), QStringLiteral("mm"));
  // The number is the index in the unit box. The conversions below show the order: 0 microns, 1
  // millimetres, 2 mil, 3 inches.
  EXPECT_EQ(command.GetXUnit(), 1);
  EXPECT_EQ(command.GetYUnit(), 1);

  // setCurrentIndex does not emit activated(), which Qt sends only for a choice by the user, so
  // the signal is sent here.
  const auto choose = [&](int unit) {
    xUnit->setCurrentIndex(unit);
    emit xUnit->activated(unit);
  };
  const struct {
    double typed;
    int from;
    int to;
    double shown;
  } conversions[] = {
    {10, 2, 1, 0.254},
    {0.254, 1, 2, 10},
    {1.001, 1, 0, 1001},
    {2.5, 3, 2, 2500},
  };
  for (const auto& c : conversions) {
    // This choice converts whatever the last case left in the box; setValue then overwrites it, so
    // the cases do not depend on each other.
    choose(c.from);
    x->setValue(c.typed);
    choose(c.to);
    // 10 mil become 0.254 mm and back, 1.001 mm become 1001 microns, 2.5 inches become 2500 mil.
    // Each result fits into the three decimals of the box.
    EXPECT_DOUBLE_EQ(x->value(), c.shown) << c.typed << " " << c.from << " to " << c.to;
    EXPECT_EQ(command.GetXUnit(), c.to);
  }
  EXPECT_EQ(x->decimals(), 3);
  // Back to circular and linear again: what was typed is gone, the grid is back.
  Child<QRadioButton>(&dialog, "radioTypeCircular")->click();
  // The spacing boxes are gone while the type is circular, not just hidden, so a pointer to them
  // must not be used after the type has changed.
  EXPECT_EQ(dialog.findChild<QDoubleSpinBox*>(QStringLiteral("xSpacingSpinBox")), nullptr);
  Child<QRadioButton>(&dialog, "radioTypeLinear")->click();
  EXPECT_EQ(Child<QDoubleSpinBox>(&dialog, "xSpacingSpinBox")->value(), 1.27);
  EXPECT_EQ(Child<QComboBox>(&dialog, "xUnitComboBox")->currentText(), QStringLiteral("mm"));
}

TEST(PatternDialog, CountsOutsideOneTo999AreRefusedWhileTyped)
{
  cNumItemSpinBox spin;
  const struct {
    const char* text;
    // An empty field is intermediate and not invalid, otherwise a user could not clear it to type
    // another count. 0 is invalid at once because no further digit can make it a count in range.
    QValidator::State state;
  } cases[] = {{"0", QValidator::Invalid}, {"1000", QValidator::Invalid}, {"-3", QValidator::Invalid},
               {"999", QValidator::Acceptable}, {"1", QValidator::Acceptable}, {"", QValidator::Intermediate}};
  for (const auto& c : cases) {
    QString text = QString::fromLatin1(c.text);
    int position = text.size();
    EXPECT_EQ(spin.validate(text, position), c.state) << c.text;
  }
  // Typed as a user does: the fourth digit of 1000 does not go in.
  QLineEdit* edit = spin.findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  // The digits go in one by one: 1, 10 and 100 are accepted, 1000 is not, so the text stays at
  // 100.
  TypeText(edit, QStringLiteral("1000"));
  EXPECT_EQ(edit->text(), QStringLiteral("100"));
  edit->selectAll();
  // With everything selected the 0 would replace the whole text. It is refused, and the old text
  // stays.
  TypeText(edit, QStringLiteral("0"));
  EXPECT_EQ(edit->text(), QStringLiteral("100"));
}

TEST(PatternDialog, TheRotateBoxIsGreyInASchematic)
{
  // Board and package stand for the editors in which the box works; the label has to follow the
  // box.
  for (eEditor editor : {edBoard, edSheet, edPackage}) {
    tInchGridWindow w(editor);
    cCmdPatternDialog dialog(&w.window(), &w.command);
    QCheckBox* rotate = Child<QCheckBox>(&dialog, "rotateCheckBox");
    QLabel* label = Child<QLabel>(&dialog, "RotateItem");
    ASSERT_TRUE(rotate && label);
    EXPECT_EQ(rotate->isEnabled(), editor != edSheet) << EditorName(editor);
    EXPECT_EQ(label->isEnabled(), editor != edSheet) << EditorName(editor);
  }
}

TEST(PatternDialog, OkWritesOnlyTheCheckedType)
{
  {
    tInchGridWindow w;
    cCmdPattern& command = w.command;
    cCmdPatternDialog dialog(&w.window(), &command);
    // The dialog starts as circular, so Ok writes count, angle and rotation and leaves the linear
    // values at the command's own 10.
    Child<QSpinBox>(&dialog, "numItemCount")->setValue(7);
    Child<QDoubleSpinBox>(&dialog, "angleSpinBox")->setValue(30);
    Child<QCheckBox>(&dialog, "rotateCheckBox")->setChecked(true);
    Child<QPushButton>(&dialog, "btn_ok")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(command.GetCount(), 7);
    EXPECT_EQ(command.GetAngle(), 30.0);
    EXPECT_TRUE(command.IsRotateItems());
    EXPECT_EQ(command.GetXSpacing(), 10.0) << "circular leaves the spacings";
    EXPECT_EQ(command.GetYSpacing(), 10.0);
  }
  {
    // A new window and command, so that the values written above cannot pass for those of the
    // linear case.
    tInchGridWindow w;
    cCmdPattern& command = w.command;
    cCmdPatternDialog dialog(&w.window(), &command);
    Child<QRadioButton>(&dialog, "radioTypeLinear")->click();
    Child<QDoubleSpinBox>(&dialog, "ySpacingSpinBox")->setValue(3.5);
    Child<QPushButton>(&dialog, "btn_ok")->click();
    // Not touched in the dialog: the 1.27 offered from the grid is written just like a value that
    // was typed.
    EXPECT_EQ(command.GetXSpacing(), 1.27);
    EXPECT_EQ(command.GetYSpacing(), 3.5);
    EXPECT_EQ(command.GetAngle(), 45.0) << "linear leaves the angle";
    EXPECT_EQ(command.GetType(), cCmdPattern::typeLinear);
  }
}

TEST(PatternDialog, ThePatternRunsFromTheDialog)
{
  tBoardWindow w;
  cModalDriver driver;
  QString title;
  // Has to be queued before PATTERN is typed, because the dialog is modal and Type returns only
  // after it has been answered.
  driver.Queue([&](QWidget* dialog) {
    title = dialog->windowTitle();
    LinearFromDialog(dialog, 2, 3, 0);
  });
  w.Type(QStringLiteral("PATTERN"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("Pattern"));
  ASSERT_NE(w.pattern(), nullptr);
  w.Click(10 * mm, 10 * mm);
  ASSERT_NE(w.pattern()->GetAttached(), nullptr);
  // Only the placing click is run here; choosing in the dialog and picking the via come before and
  // are not part of the undo step.
  RunAndUndo(w, {}, 1, [&] { w.Click(20 * mm, 10 * mm); }, "from the dialog");
  EXPECT_EQ(w.Vias(), QStringList({"(10 10)", "(20 10)", "(23 10)"}));
  EXPECT_EQ(w.pattern(), nullptr);
}

TEST(PatternDialog, CancelEndsTheCommandAndEscapeOpensTheDialogAgain)
{
  tBoardWindow w;
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    Child<QRadioButton>(dialog, "radioTypeLinear")->click();
    Child<QPushButton>(dialog, "btn_ok")->click();
  });
  int reopened = 0;
  // The second answer is for the dialog that Escape brings back while the via hangs on the cursor.
  // The counter proves that it did open.
  driver.Queue([&](QWidget* dialog) {
    ++reopened;
    Child<QPushButton>(dialog, "btn_cancel")->click();
  });
  w.Type(QStringLiteral("PATTERN"));
  ASSERT_NE(w.pattern(), nullptr);
  w.Click(10 * mm, 10 * mm);
  ASSERT_NE(w.pattern()->GetAttached(), nullptr);
  w.Escape();
  EXPECT_EQ(reopened, 1);
  EXPECT_EQ(w.pattern(), nullptr);
  // Only the original is left: the via on the cursor was a copy and is gone with the command.
  EXPECT_EQ(w.Vias(), QStringList({"(10 10)"}));
}

TEST(PatternDialog, ACircleIsChosenInStagesAndRightClicksTurnTheCopies)
{
  tDrawWindow w(edBoard);
  w.Type(QStringLiteral("LAYER 1; TEXT 'A' (10 0);"));
  w.window().EndCommand(true);
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    // The count is left at its default of 4, which closes the circle in steps of 90 degrees.
    Child<QDoubleSpinBox>(dialog, "angleSpinBox")->setValue(90);
    Child<QCheckBox>(dialog, "rotateCheckBox")->setChecked(true);
    Child<QPushButton>(dialog, "btn_ok")->click();
  });
  w.Type(QStringLiteral("PATTERN"));
  auto* pattern = dynamic_cast<cCmdPattern*>(w.command());
  ASSERT_NE(pattern, nullptr);
  // Each prompt is taken before the click it asks for, so the list shows the stages in order.
  QStringList prompts{pattern->GetPrompt()};
  w.Click(10 * mm, 0);
  prompts << pattern->GetPrompt();
  EXPECT_EQ(pattern->GetStage(), 1);
  EXPECT_EQ(pattern->GetAttached(), nullptr) << "nothing hangs on the cursor before the centre is known";
  w.Click(0, 0);
  prompts << pattern->GetPrompt();
  EXPECT_EQ(pattern->GetStage(), 2);
  ASSERT_NE(pattern->GetAttached(), nullptr);
  EXPECT_EQ(prompts, QStringList({"Left-click to select object to pattern", "Left-click to select center of the circle.",
                                  "Left-click to place the first item of the pattern"}));
  // A right click turns the carried text by 90 degrees; every copy turns with it.
  w.Click(10 * mm, 0, Qt::RightButton);
  w.Click(10 * mm, 0);
  EXPECT_EQ(Placed(w.Xml(), "text", {"rot"}),
            QStringList({"(10 0) ", "(10 0) R270", "(0 -10) R180", "(-10 0) R90", "(0 10) "}));
  EXPECT_EQ(w.command(), nullptr);
}

TEST(PatternDialog, CtrlTakesTheObjectsCentreAsReference)
{
  const struct {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    const char* circle;
  } cases[] = {
    {"the clicked point", Qt::NoModifier, "(25 10)"},
    {"the centre with Ctrl", Qt::ControlModifier, "(30 10)"},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edBoard);
    w.Type(QStringLiteral("LAYER 1; CIRCLE 0.1 (10 10) (15 10);"));
    w.window().EndCommand(true);
    cModalDriver driver;
    driver.Queue([](QWidget* dialog) { LinearFromDialog(dialog, 1, 0, 0); });
    w.Type(QStringLiteral("PATTERN"));
    // The click lies on the ring, 5 mm right of the centre (10 10). Without Ctrl that point is the
    // reference, so placing at (30 10) shifts the circle by 15 and its centre lands at 25. With
    // Ctrl the centre itself lands at 30.
    w.Click(15 * mm, 10 * mm, Qt::LeftButton, c.modifiers);
    w.Click(30 * mm, 10 * mm);
    EXPECT_EQ(Placed(w.Xml(), "circle"), QStringList({"(10 10)", c.circle})) << c.name;
  }
}

TEST(PatternDialog, LooksAsDesigned)
{
  tInchGridWindow w;
  cCmdPattern& command = w.command;
  cCmdPatternDialog dialog(&w.window(), &command);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pattern"));
  const QImage circular = SaveScreenshot(&dialog, QStringLiteral("pattern_dialog_circular"));
  EXPECT_EQ(circular.size(), QSize(300, 220));
  EXPECT_FALSE(Child<QSpinBox>(&dialog, "numTextIncrement")->isVisible());
  Child<QRadioButton>(&dialog, "radioTypeLinear")->click();
  const QImage linear = SaveScreenshot(&dialog, QStringLiteral("pattern_dialog_linear"));
  // The same size as for the circular type, so the dialog does not jump when the type is changed.
  EXPECT_EQ(linear.size(), QSize(300, 220));
  EXPECT_EQ(Child<QComboBox>(&dialog, "xUnitComboBox")->count(), 4);
  EXPECT_EQ(Child<QSpinBox>(&dialog, "numItemCount")->maximum(), 999);
}

} // namespace PatternTest
