// ROTATE and MIRROR through an editor window: relative and absolute rotation words,
// a named object, the inspector's turn of a selection, and the 12-bit angle of a drag.
#include "edit_board.h"
#include "draw_window.h"

#include "commands/d_mirror.h"
#include "commands/d_rotate.h"
#include "commands/undo.h"
#include "file_contents.h"
#include "headless_run.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "model/o_instan.h"
#include "model/o_via.h"
#include "settings.h"
#include "status_texts.h"
#include "checks/drcerrors.h"

#include <QByteArray>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace EditBoard;

namespace RotateTest {

// The editing board with R1 at R30 and a third resistor.
QByteArray RotateBoardText()
{
  // QByteArray::replace leaves the text as it is when the pattern is not found, so both patterns
  // must match the text of BoardText() character for character. Were R1 written differently there,
  // it would silently stay unrotated and the angles expected below would be off by 30 degrees.
  QByteArray text(BoardText());
  text.replace(R"(value="10k" x="10" y="20"/>)", R"(value="10k" x="10" y="20" rot="R30"/>)");
  // R3 takes the place of the closing tag and brings the tag back with it, so it becomes the last
  // element. It has no rot attribute: a turn of R3 reads directly as its final angle.
  text.replace("</elements>", R"(<element name="R3" library="fix" package="R0805" value="1k" x="30" y="40"/>
</elements>)");
  return text;
}

// Returns the second tab-separated field of the step just before the undo position. The result is
// an empty string when nothing can be undone or the step's text has no tab, so a comparison with a
// step name fails instead of reading outside the log.
QString LastTurnStep(tEditBoard& fixture)
{
  cUndoHandler& log = fixture.canvas().GetUndoHandler();
  const int position = log.GetUndoPosition();
  return position > 0 ? log.GetStep(position - 1)->text.split(QLatin1Char('\t')).value(1) : QString();
}

// Packs the two output values of GetCenter into one point, so that a test can compare a position
// in a single expectation.
tPoint TurnedOrigin(oAny* object)
{
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  return tPoint(x, y);
}

// Takes back exactly one step, so a command that spread its work over two steps fails the first
// comparison. Callers pass the current BoardXml() as the state after the command; it is evaluated
// before the undo runs. The board is left in its turned state.
void ExpectTurnUndoRedo(tEditBoard& fixture, const QString& before, const QString& after)
{
  cUndoHandler& log = fixture.canvas().GetUndoHandler();
  log.Undo(false);
  EXPECT_EQ(fixture.BoardXml(), before);
  log.Redo(false);
  EXPECT_EQ(fixture.BoardXml(), after);
}

} // namespace RotateTest

using namespace RotateTest;

TEST(RotateCommand, ARotationWordTurnsByOrTo)
{
  // R1 starts at R30. A plain word adds to that, 30 + 45 = 75; the equals sign sets the angle,
  // giving 45; with no word the turn is a quarter, 30 + 90 = 120.
  const struct {
    const char* line;
    const char* rotation;
  } cases[] = {
      {"ROTATE R45 (10 20);", "R75"},
      {"ROTATE =R45 (10 20);", "R45"},
      {"ROTATE (10 20);", "R120"},
      // A bare R1 would be a rotation word; quoted it is a name.
      {"ROTATE R45 'R1';", "R75"},
  };
  // Each case loads its own board, so the rotation starts again at R30 and the expected count of
  // one undo step holds for every line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const QByteArray text = RotateBoardText();
    tEditBoard fixture(false, text.constData());
    const QString before = fixture.BoardXml();
    fixture.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FormatRotation(fixture.Element("R1")->GetRotation()), QString::fromLatin1(c.rotation));
    EXPECT_EQ(TurnedOrigin(fixture.Element("R1")), tPoint(Mm(10), Mm(20))) << "turned about its origin";
    EXPECT_EQ(fixture.UndoSteps(), 1);
    EXPECT_EQ(LastTurnStep(fixture), QStringLiteral("Rotate"));
    ExpectTurnUndoRedo(fixture, before, fixture.BoardXml());
  }
}

// A word that reads as an angle but names a part of the board turns that part: R3 is a
// resistor, not three degrees. A word that names no part stays an angle.
TEST(RotateCommand, AnAngleWordThatNamesAPartTurnsThePart)
{
  const struct {
    const char* line;
    const char* element;
    const char* rotation;
  } cases[] = {
      {"ROTATE R180 R3;", "R3", "R180"},
      {"ROTATE R90 R3;", "R3", "R90"},
      {"ROTATE R3;", "R3", "R90"},
      {"ROTATE =R45 R3;", "R3", "R45"},
      // No part is named R7: the word turns R1 (at R30) by 7 degrees more.
      {"ROTATE R7 (10 20);", "R1", "R37"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const QByteArray text = RotateBoardText();
    tEditBoard fixture(false, text.constData());
    const QString before = fixture.BoardXml();
    fixture.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FormatRotation(fixture.Element(c.element)->GetRotation()), QString::fromLatin1(c.rotation));
    EXPECT_EQ(fixture.UndoSteps(), 1);
    ExpectTurnUndoRedo(fixture, before, fixture.BoardXml());
  }
}

// In a schematic an angle word of no right angle is refused, unless it names a part:
// then the part turns.
TEST(RotateCommand, InASchematicAnAngleWordThatNamesAPartTurnsThePart)
{
  // A null error means that the command must run without any message. Otherwise the text must be
  // the only message and the sheet must stay as it was.
  const struct {
    const char* line;
    const char* error;
    const char* rotation;
  } cases[] = {
      {"ROTATE R1;", nullptr, "R90"},
      // A half turn would bring each pin's wire over the other pin and ask about the
      // short: a three-quarter turn shows the name after the angle.
      {"ROTATE R270 R1;", nullptr, "R270"},
      {"ROTATE R7;", "Non orthogonal orientations can only be used in a board or footprint!", "R0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Declared before the window, so the folder is deleted only after the window has been
    // destroyed. The command works on a copy, and the shared test design is not changed.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("design.sch"));
    ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch"))));
    DrawCommandTest::tDrawWindow window(DrawCommandTest::edSheet, path);
    const QString before = window.Xml();
    window.Type(QString::fromLatin1(c.line));
    if (c.error)
      EXPECT_EQ(window.messages(), QStringList{QString::fromLatin1(c.error)});
    else
      EXPECT_TRUE(window.messages().isEmpty()) << window.messages().join(QLatin1Char('\n')).toStdString();
    const oSheet* sheet = window.drawing()->GetSchematic()->GetSheet(1);
    ASSERT_NE(sheet, nullptr);
    // The instance is looked up after the command has run, also in the refused case, where it must
    // still be at R0.
    const oInstance* instance = sheet->FindInstanceByFullName(QStringLiteral("R1"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(FormatRotation(instance->GetRotation()), QString::fromLatin1(c.rotation));
    if (c.error)
      EXPECT_EQ(window.Xml(), before);
  }
}

// As a placement of MOVE does, a turn says on the status line how many findings the
// live DRC added: R1 turned upright lays its second pad on S2's wire, and turned back it
// adds none.
TEST(RotateCommand, ATurnTellsHowManyFindingsTheLiveDrcAdded)
{
  // R1 is unrotated here, with pad 2 at (11 20). A quarter turn about (10 20) brings the pad's
  // centre to (10 21), just under the lower end of the new wire at (10 21.3) and on the same
  // layer.
  const QByteArray text =
      QByteArray(BoardText())
          .replace("</signals>", "<signal name=\"S2\">\n"
                                 "<wire x1=\"10\" y1=\"21.3\" x2=\"10\" y2=\"30\" width=\"0.254\" layer=\"1\"/>\n"
                                 "</signal>\n</signals>");
  tEditBoard fixture(false, text.constData());
  ASSERT_NE(fixture.Signal("S2"), nullptr);
  // The list of findings is one object for the whole process. It is emptied first so that the
  // count after the turn is the number that the turn added, with nothing left over from another
  // test.
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  list.ClearErrors(true);
  // The collector is local to the call and exists while the line runs, so the second turn is
  // judged by its own status texts and not by those of the first. Texts without the command's
  // prefix are dropped.
  const auto statusOf = [&fixture](const QString& line) {
    cStatusTexts status;
    fixture.Type(line);
    return status.texts.filter(QStringLiteral("Rotate:"));
  };

  const QStringList first = statusOf(QStringLiteral("ROTATE R90 'R1';"));
  const int added = list.GetErrorCount(false);
  ASSERT_GT(added, 0) << "R1.2 lies on S2's wire";
  // The number of findings is left to the DRC and read back from the list, so the expected text
  // has to cover both the singular and the plural form.
  const QString expected = added == 1 ? QStringLiteral("Rotate: 1 new DRC finding")
                                      : QStringLiteral("Rotate: %1 new DRC findings").arg(added);
  EXPECT_EQ(first, QStringList{expected});

  // The turn is relative: 90 + 270 = 360 brings R1 back to its start, where the pad is clear of
  // the wire. The total must also fall, which shows that the earlier findings are withdrawn and
  // not just left uncounted.
  EXPECT_EQ(statusOf(QStringLiteral("ROTATE R270 'R1';")), QStringList{QStringLiteral("Rotate: no new DRC findings")});
  EXPECT_LT(list.GetErrorCount(false), added);
  // Leaves the shared list empty for whichever test runs next in this process.
  list.ClearErrors(true);
}

// R3 would also read as an angle of three degrees, as ROTATE can take it. Here it has to find the
// part, and the part must stay at (30 40) because it is mirrored about its own origin.
TEST(RotateCommand, MirrorTakesEveryWordAsAName)
{
  const QByteArray text = RotateBoardText();
  tEditBoard fixture(false, text.constData());
  const QString before = fixture.BoardXml();
  fixture.Type(QStringLiteral("MIRROR R3;"));
  EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(fixture.Element("R3")->GetRotation().IsMirrored());
  EXPECT_EQ(TurnedOrigin(fixture.Element("R3")), tPoint(Mm(30), Mm(40)));
  EXPECT_EQ(LastTurnStep(fixture), QStringLiteral("Mirror"));
  ExpectTurnUndoRedo(fixture, before, fixture.BoardXml());
}

// A name that is not on the board must give a message that contains the name, and must leave the
// board's XML exactly as it was.
TEST(RotateCommand, AnUnknownNameIsReported)
{
  const QByteArray text = RotateBoardText();
  tEditBoard fixture(false, text.constData());
  const QString before = fixture.BoardXml();
  fixture.Type(QStringLiteral("MIRROR XX;"));
  EXPECT_TRUE(fixture.answers.Contains(QStringLiteral("Unknown element: XX")))
      << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(fixture.BoardXml(), before);
}

TEST(RotateCommand, TheInspectorMirrorsEachSelectedPartAboutItsOwnOriginInOneStep)
{
  const QByteArray text = RotateBoardText();
  tEditBoard fixture(false, text.constData());
  const QString before = fixture.BoardXml();
  // names, parts and origins run in parallel and share one index. The origins are noted before the
  // mirroring, as the positions to compare with afterwards.
  const char* names[] = {"R1", "R2", "R3"};
  std::vector<oAny*> parts;
  std::vector<tPoint> origins;
  for (const char* name : names) {
    parts.push_back(fixture.Element(name));
    origins.push_back(TurnedOrigin(fixture.Element(name)));
  }
  fixture.drawing()->SelectObjects(parts);
  const cRotation saved = fixture.drawing()->GetSettings().rotation;
  // The function is called directly, without a command line. Mirrored about a common centre, R1 at
  // x 10 and R2 at x 30 would trade places; about their own origins all three parts stay where
  // they are.
  MirrorSelectionOfDrawing(fixture.drawing());
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(fixture.Element(names[i])->GetRotation().IsMirrored());
    EXPECT_EQ(TurnedOrigin(fixture.Element(names[i])), origins[i]);
  }
  EXPECT_EQ(fixture.drawing()->GetSettings().rotation, saved) << "the rotation box is left as it was";
  EXPECT_EQ(fixture.UndoSteps(), 1);
  EXPECT_EQ(LastTurnStep(fixture), QStringLiteral("Mirror"));
  ExpectTurnUndoRedo(fixture, before, fixture.BoardXml());
}

TEST(RotateCommand, ADragAngleRoundsToTheNearestTwelveBitStep)
{
  // A full turn has 4096 steps, so one step is about 0.0879 degrees and half a step about 0.04395.
  // That puts 0.0439 at word 0 and 0.0440 at word 1. Negative angles wrap: -90 is -1024 steps,
  // stored as 4096 - 1024 = 3072. An angle of 359.99 rounds up to 4096 and wraps to 0.
  const struct {
    double degrees;
    int word;
  } cases[] = {
      {89.96, 1024}, {90, 1024}, {0.0439, 0}, {0.0440, 1}, {-0.0440, 4095}, {-90, 3072}, {359.99, 0}, {45, 512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(cCmdRotate::DragAngleWord(c.degrees), c.word);
  }
}

TEST(RotateCommand, ADragAroundAnElementTurnsItByTheDragAngle)
{
  // R2's origin is (30 20); points in tenths of a millimetre from it. The drag from the
  // first to the second point sweeps 89.96 degrees, the second alone lies at 142.9.
  const struct {
    // The press is in millimetres on the board, the path in tenths from R2's origin. A press on
    // the origin has no direction, so the first path point at 53.0 degrees serves as the start and
    // 142.9 - 53.0 gives 89.96, which rounds to a quarter turn. A press at (31 20) lies at 0
    // degrees, and (0, 50) at 90. A null rotation means that the drag ends at its start direction
    // and must change nothing.
    const char* what;
    double pressX, pressY;
    std::vector<std::pair<int, int>> path;
    const char* rotation;
  } cases[] = {
      {"a press on the origin takes the direction from the first drag point", 30, 20, {{40, 53}, {-86, 65}}, "R90"},
      {"a press on a pad takes the direction from the press", 31, 20, {{10, 20}, {0, 50}}, "R90"},
      {"a drag that turns and comes back leaves the rotation", 31, 20, {{10, 20}, {0, 50}, {50, 0}}, nullptr},
      {"a drag let go at its start direction leaves the rotation", 31, 20, {{0, 50}, {50, 0}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tEditBoard fixture(false);
    // A grid of a tenth of a millimetre, about two pixels of the canvas: the pointer's
    // points are the grid points only once snapped.
    fixture.drawing()->GetSettings().GetGridSnap().Set(unitMm, unitMm, 0.1, unitMm, unitMm, 0.01);
    const QString before = fixture.BoardXml();
    fixture.Type(QStringLiteral("ROTATE"));
    fixture.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, fixture.PX(c.pressX), fixture.PY(c.pressY));
    for (const auto& point : c.path)
      fixture.MoveTo(30 + point.first / 10.0, 20 + point.second / 10.0, Qt::LeftButton);
    // Checked before the button is released, and also for the drags that have come back to their
    // start: the flag stands for a drag in progress, not for an angle other than zero.
    EXPECT_TRUE(cCmdRotate::DragActive) << "the rotation box shows the exact angle";
    // The button is released on the last point of the path, so the release itself adds no further
    // turn. As Qt has it for a release event, the button let go is no longer among the pressed
    // ones.
    const auto& last = c.path.back();
    fixture.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, fixture.PX(30 + last.first / 10.0),
                  fixture.PY(20 + last.second / 10.0));
    oElement* r2 = fixture.Element("R2");
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(TurnedOrigin(r2), tPoint(Mm(30), Mm(20))) << "turned about its origin";
    // The board must be identical, not merely show the same angle. The checks of a recorded step
    // further down do not apply to such a drag.
    if (!c.rotation) {
      EXPECT_EQ(fixture.BoardXml(), before);
      continue;
    }
    EXPECT_EQ(FormatRotation(r2->GetRotation()), QString::fromLatin1(c.rotation));
    EXPECT_EQ(fixture.UndoSteps(), 1);
    EXPECT_EQ(LastTurnStep(fixture), QStringLiteral("Rotate"));
    EXPECT_EQ(fixture.drawing()->GetSettings().rotation.word, cRotation::QuarterTurn)
        << "the rotation box shows ROTATE's step again";
    EXPECT_FALSE(cCmdRotate::DragActive);
    ExpectTurnUndoRedo(fixture, before, fixture.BoardXml());
  }
}

TEST(RotateCommand, ATypedRightPointTurnsTheGroupAsTheMouseDoes)
{
  // R1 at (10 20) and R2 at (30 20) in the group, turned about (20 20).
  const char* group = "GROUP (5 15) (35 15) (35 25) (5 25 >);";
  // Typed and clicked variants share their expected values. A quarter turn about (20 20) takes
  // R1's offset (-10, 0) to (0, -10), which is (20 10), and R2 to (20 30). Mirroring maps x to 40
  // - x and keeps y, so the two parts trade places.
  const struct {
    const char* command;
    bool typed;
    tPoint r1, r2;
    bool mirrored;
    const char* step;
  } cases[] = {
    {"ROTATE", true, {Mm(20), Mm(10)}, {Mm(20), Mm(30)}, false, "Rotate Group"},
    {"ROTATE", false, {Mm(20), Mm(10)}, {Mm(20), Mm(30)}, false, "Rotate Group"},
    {"MIRROR", true, {Mm(30), Mm(20)}, {Mm(10), Mm(20)}, true, "Mirror Group"},
    {"MIRROR", false, {Mm(30), Mm(20)}, {Mm(10), Mm(20)}, true, "Mirror Group"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.typed ? " typed" : " Ctrl+right click"));
    tEditBoard fixture(false);
    fixture.Type(QString::fromLatin1(group));
    ASSERT_NE(fixture.drawing()->GetGroup(), nullptr);
    // Both the XML and the step count are taken after GROUP, so whatever that command left in the
    // log is not charged to the turn, and one undo must lead back to exactly this state.
    const QString before = fixture.BoardXml();
    const int steps = fixture.UndoSteps();
    if (c.typed) {
      // The > before the coordinates makes the point a right click, the typed counterpart of the
      // Ctrl+right click in the other branch.
      fixture.Type(QString::fromLatin1(c.command) + QStringLiteral(" (>20 20);"));
    } else {
      fixture.Type(QString::fromLatin1(c.command));
      fixture.ClickAt(20, 20, Qt::RightButton, Qt::ControlModifier);
    }
    EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(TurnedOrigin(fixture.Element("R1")), c.r1);
    EXPECT_EQ(TurnedOrigin(fixture.Element("R2")), c.r2);
    EXPECT_EQ(fixture.Element("R1")->GetRotation().IsMirrored(), c.mirrored);
    EXPECT_EQ(fixture.UndoSteps(), steps + 1) << "one step";
    EXPECT_EQ(LastTurnStep(fixture), QString::fromLatin1(c.step));
    ExpectTurnUndoRedo(fixture, before, fixture.BoardXml());
  }
}

TEST(RotateCommand, AHeadlessRunTurnsTheGroupAboutATypedRightPoint)
{
  // The strings are compared with the saved file as they stand, so the order of the attributes and
  // the smashed mark count too. The positions are the same as in the window test above.
  const struct {
    const char* command;
    const char* r1;
    const char* r2;
  } cases[] = {
    {"ROTATE", R"(<element name="R1" library="fix" package="R0805" value="10k" x="20" y="10" smashed="yes" rot="R90"/>)",
     R"(<element name="R2" library="fix" package="R0805" value="22k" x="20" y="30" smashed="yes" rot="R90"/>)"},
    {"MIRROR", R"(<element name="R1" library="fix" package="R0805" value="10k" x="30" y="20" smashed="yes" rot="MR0"/>)",
     R"(<element name="R2" library="fix" package="R0805" value="22k" x="10" y="20" smashed="yes" rot="MR0"/>)"},
  };
  for (const auto& c : cases) {
    QTemporaryDir home, work;
    const QString path = work.filePath(QStringLiteral("turn.brd"));
    ASSERT_TRUE(WriteFileBytes(path, BoardText()));
    // WRITE has to come before QUIT, because the result is judged only by the file that the ended
    // process leaves behind. The command name replaces %1 in the line.
    const cProcessResult run = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"),
                QStringLiteral("GROUP (5 15) (35 15) (35 25) (5 25 >); %1 (>20 20); WRITE; QUIT")
                  .arg(QLatin1String(c.command)),
                path},
               commands_test::HeadlessRunOptions(home.path())));
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QByteArray saved = ReadFileBytes(path);
    EXPECT_TRUE(saved.contains(c.r1)) << c.command << "\n" << saved.constData();
    EXPECT_TRUE(saved.contains(c.r2)) << c.command;
    // This text is how R1 stands in the file before the run; if it is still found, the turn was
    // not saved.
    EXPECT_FALSE(saved.contains(R"(value="10k" x="10" y="20")")) << c.command << ": R1 is no longer where it was";
  }
}

TEST(RotateCommand, MirroringAnElementKeepsALockedViaOnItsTrack)
{
  // R1's pad 2 at (11 20) has a top track to a via at (15 20), where a bottom track goes
  // on to (25 20). Mirrored, R1 goes to the bottom with the track to it: the via then
  // joins nothing that needs it, and goes unless it is locked.
  const struct {
    // The expected vias are written as the loop below formats them; an empty list means that the
    // via was removed.
    bool locked;
    QStringList vias;
  } cases[] = {
    {true, {"15 20 drill 0.6 locked"}},
    {false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locked ? "locked" : "unlocked");
    QByteArray text(BoardText());
    // The pattern runs over a line break and must match the board text exactly, otherwise no via
    // would get into S1. R2's contact goes together with the direct wire, as the bottom track ends
    // at (25 20), short of R2.
    text.replace(R"(<contactref element="R2" pad="1"/>
<wire x1="11" y1="20" x2="29" y2="20" width="0.254" layer="1"/>)",
                 QByteArray(R"(<wire x1="11" y1="20" x2="15" y2="20" width="0.254" layer="1"/>
<via x="15" y="20" extent="1-16" drill="0.6")") +
                   (c.locked ? " locked=\"yes\"" : "") + R"(/>
<wire x1="15" y1="20" x2="25" y2="20" width="0.254" layer="16"/>)");
    tEditBoard fixture(false, text.constData());
    ASSERT_NE(fixture.Signal("S1"), nullptr);
    const QString before = fixture.BoardXml();
    fixture.Type(QStringLiteral("MIRROR R1;"));
    EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(fixture.Element("R1")->GetRotation().IsMirrored());
    QStringList vias;
    // The iterator takes a list that is not const, while GetChildren() gives a const one. The cast
    // is only for reading; nothing is added or removed during the walk.
    for (cObjectListIterator it(const_cast<cObjectList&>(fixture.Signal("S1")->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oVia* via = child->ToVia()) {
        int32_t x = 0, y = 0;
        via->GetCenter(x, y);
        // Coordinates and drill are whole numbers of internal units. Dividing by a double keeps
        // the fraction, so the drill prints as 0.6, where an integer division would give 0. For an
        // unlocked via the last placeholder becomes empty.
        vias << QStringLiteral("%1 %2 drill %3%4")
                  .arg(x / double(Mm(1)))
                  .arg(y / double(Mm(1)))
                  .arg(via->GetDrill() / double(Mm(1)))
                  .arg(via->IsLocked() ? QStringLiteral(" locked") : QString());
      }
    EXPECT_EQ(vias, c.vias);
    EXPECT_EQ(LastTurnStep(fixture), QStringLiteral("Mirror"));
    // For the unlocked case this also requires that undo brings the removed via back, and that
    // redo takes it away again.
    ExpectTurnUndoRedo(fixture, before, fixture.BoardXml());
  }
}
