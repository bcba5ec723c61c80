// MOVE through an editor window: named objects placed exactly, typed points taken as
// typed, the one "Move" step and its undo and redo, rotation while carrying, Escape,
// the group taken up by a right click or by GROUP's drag, a refused placement, the
// console run of a script, and the manual's examples of MOVE, COPY and PATTERN.
#include "edit_board.h"

#include "board_drag.h"

#include "../application/window_cleanup.h"
#include "checks/drcerrors.h"
#include "commands/d_group.h"
#include "commands/d_move.h"
#include "file_contents.h"
#include "headless_run.h"
#include "model/o_circle.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_rectangle.h"
#include "status_texts.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

using namespace EditBoard;

namespace MoveTest {

tPoint OriginOf(oAny* object)
{
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  return tPoint(x, y);
}

void Escape(tEditBoard& fixture)
{
  QueueCommand(fixture.window->GetQueue(), new cEvent(evCancel), false);
  fixture.window->ProcessEvents();
}

// A plain object whose owner never lets it stay where it was moved.
class tRefusingRectangle : public oRectangle
{
public:
  using oRectangle::oRectangle;
  bool ApplyConnections(oAny*) override { return false; }
  oAny* Duplicate() const override { return new tRefusingRectangle(*this); }
};

} // namespace MoveTest

using namespace MoveTest;

TEST(MoveCommand, ANamedObjectLandsExactlyAndLeavesOneUndoStep)
{
  tEditBoard fixture(false);
  const QString before = fixture.BoardXml();
  const int steps = fixture.UndoSteps();
  // Off the 1-mm grid: typed points are not snapped.
  fixture.Type(QStringLiteral("MOVE R1 (12.34 25.5);"));
  EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(OriginOf(fixture.Element("R1")), tPoint(Mm(12.34), Mm(25.5)));
  // A board moves in Preserve_Angles mode: the track leaves the pad level and meets
  // its stationary end at 45 degrees.
  oWire* leg = fixture.WireFrom(fixture.Signal("S1"), 23.5, 25.5);
  ASSERT_TRUE(leg) << XmlOf(fixture.Signal("S1")).toStdString();
  EXPECT_EQ(leg->GetEndPoint(true), tPoint(Mm(29), Mm(20))) << "the track's other end stayed";
  oWire* level = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(fixture.Signal("S1")->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (oWire* wire = child->ToWire(); wire && wire != leg)
      level = wire;
  ASSERT_TRUE(level);
  EXPECT_EQ(level->GetEndPoint(true), tPoint(Mm(13.34), Mm(25.5))) << "the track's end at the pad came along";
  EXPECT_EQ(level->GetEndPoint(false), tPoint(Mm(23.5), Mm(25.5)));
  const QString moved = fixture.BoardXml();
  EXPECT_NE(moved, before);

  cUndoHandler& log = fixture.canvas().GetUndoHandler();
  ASSERT_EQ(fixture.UndoSteps(), steps + 1);
  int current = 0;
  const QStringList list = log.GetStepList(current);
  ASSERT_FALSE(list.isEmpty());
  EXPECT_TRUE(list.last().contains(QStringLiteral("Move"))) << list.last().toStdString();
  // The stored text is the time, the description and the document mark.
  EXPECT_EQ(log.GetStep(log.GetStepCount() - 1)->text.split(QLatin1Char('\t')).value(1), QStringLiteral("Move"));

  // UNDO and REDO are the log's own steps.
  log.Undo(false);
  EXPECT_EQ(fixture.BoardXml(), before);
  log.Redo(false);
  EXPECT_EQ(fixture.BoardXml(), moved);
}

TEST(MoveCommand, ATypedPointAfterARightClickLandsExactly)
{
  // The right click turns R1 where the pointer is; the grid snaps that point, and the
  // typed point after it must not be off by what the snap took away.
  const struct {
    const char* line;
    int turns;
  } cases[] = {
    {"GRID MM 1.27; MOVE R1 (>1 1) (30 20);", 1},
    {"MOVE R1 (>0.6 0.4) (30 20);", 1},
    {"GRID MM 1.27; MOVE R1 (>1 1) (>1 1) (12.34 25.5);", 2},
  };
  for (const auto& c : cases) {
    tEditBoard fixture(false);
    const int start = fixture.Element("R1")->GetRotation().word;
    fixture.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << c.line;
    const QString target = QString::fromLatin1(c.line).section(QLatin1Char('('), -1).section(QLatin1Char(')'), 0, 0);
    const tPoint origin = OriginOf(fixture.Element("R1"));
    EXPECT_EQ(QStringLiteral("%1 %2").arg(origin.x / double(Mm(1))).arg(origin.y / double(Mm(1))), target) << c.line;
    EXPECT_EQ(fixture.Element("R1")->GetRotation().word, (start + c.turns * 1024) % 4096) << c.line;
  }
}

// Two typed points move what lies at the first by the distance to the second, on a
// grid that neither point is on; an object taken by its name, or carried with Ctrl, is put
// down with its origin on the point.
TEST(MoveCommand, TwoTypedPointsMoveByTheirDistanceOffTheGrid)
{
  const struct {
    const char* what;
    const char* line;
    const char* written;  // what the board holds afterwards
  } cases[] = {
      {"a circle taken at its edge", "LAYER 21; CIRCLE 0.2 (40 40) (42.5 40); MOVE (42.5 40) (44.3 41.7);",
       "<circle x=\"41.8\" y=\"41.7\" radius=\"2.5\" width=\"0.2\" layer=\"21\"/>"},
      {"a circle on a finer grid", "GRID MM 0.01; LAYER 21; CIRCLE 0.2 (20 40) (25 40); MOVE (25 40) (35 40);",
       "<circle x=\"30\" y=\"40\" radius=\"5\" width=\"0.2\" layer=\"21\"/>"},
      {"a rectangle taken at its corner", "LAYER 21; RECT (40 30) (44.4 33.3); MOVE (44.4 33.3) (45.9 34.5);",
       "<rectangle x1=\"41.5\" y1=\"31.2\" x2=\"45.9\" y2=\"34.5\" layer=\"21\"/>"},
      {"the group taken at a typed point", "GROUP (0 0) (10 0) (10 10) (0 10 >); MOVE (>5.4 5.3) (25.4 5.3);",
       "<wire x1=\"25\" y1=\"5\" x2=\"20\" y2=\"5\" width=\"0.254\" layer=\"21\"/>"},
      {"an element taken by its name", "MOVE R1 (12.34 25.5);", "x=\"12.34\" y=\"25.5\""},
      {"an element carried with Ctrl", "MOVE (C 9.4 20.4) (C 15.25 25.25);", "x=\"15.25\" y=\"25.25\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tEditBoard fixture(false);
    fixture.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
    const QString written = fixture.BoardXml();
    EXPECT_TRUE(written.contains(QLatin1String(c.written))) << c.line << "\n" << written.toStdString();
  }
}

TEST(MoveCommand, AnUnknownNameIsReportedAndNothingChanges)
{
  tEditBoard fixture(false);
  const QString before = fixture.BoardXml();
  fixture.Type(QStringLiteral("MOVE XX"));
  EXPECT_TRUE(fixture.answers.Contains(QStringLiteral("Unknown element: XX")))
      << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(fixture.BoardXml(), before);
  EXPECT_EQ(fixture.UndoSteps(), 0);
  auto* move = dynamic_cast<cCmdMove*>(fixture.running());
  ASSERT_TRUE(move) << "MOVE waits for a pick";
  EXPECT_FALSE(move->IsCarrying());
}

TEST(MoveCommand, RightClicksTurnTheCarriedObjectAQuarterEach)
{
  tEditBoard fixture(false);
  fixture.Type(QStringLiteral("MOVE R1"));
  auto* move = dynamic_cast<cCmdMove*>(fixture.running());
  ASSERT_TRUE(move && move->IsCarrying());
  const int start = fixture.Element("R1")->GetRotation().word;
  for (int turn = 1; turn <= 4; ++turn) {
    SCOPED_TRACE(turn);
    fixture.ClickAt(10, 20, Qt::RightButton);
    EXPECT_EQ(fixture.Element("R1")->GetRotation().word, (start + turn * 1024) % 4096)
        << "the turn shows before the pointer moves";
    EXPECT_TRUE(move->IsCarrying());
  }
  EXPECT_EQ(OriginOf(fixture.Element("R1")), tPoint(Mm(10), Mm(20)));
}

TEST(MoveCommand, EscapePutsEverythingBackWithoutAnUndoStep)
{
  tEditBoard fixture(false);
  const QString before = fixture.BoardXml();

  fixture.Type(QStringLiteral("MOVE R1"));
  fixture.MoveTo(33, 7);
  ASSERT_NE(fixture.BoardXml(), before) << "the carried object really moves";
  Escape(fixture);
  EXPECT_EQ(fixture.BoardXml(), before);
  EXPECT_EQ(fixture.UndoSteps(), 0);
  EXPECT_EQ(fixture.canvas().GetUndoHandler().GetStepCount(), 0) << "no step to redo either";
  auto* move = dynamic_cast<cCmdMove*>(fixture.running());
  ASSERT_TRUE(move) << "MOVE waits for the next pick";
  EXPECT_FALSE(move->IsCarrying());
  EXPECT_EQ(fixture.drawing()->GetSettings().rotation.word, 0);
}

TEST(MoveCommand, CtrlRightClickWithoutGroupCarriesNothing)
{
  tEditBoard fixture(false);
  cStatusTexts status;
  const QString before = fixture.BoardXml();
  fixture.Type(QStringLiteral("MOVE"));
  fixture.Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, fixture.PX(10), fixture.PY(20),
                Qt::ControlModifier);
  fixture.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, fixture.PX(10), fixture.PY(20),
                Qt::ControlModifier);
  EXPECT_TRUE(status.texts.contains(QStringLiteral("No group defined!"))) << status.texts.join('|').toStdString();
  auto* move = dynamic_cast<cCmdMove*>(fixture.running());
  ASSERT_TRUE(move);
  EXPECT_FALSE(move->IsCarrying());
  EXPECT_EQ(fixture.BoardXml(), before);
}

TEST(MoveCommand, TheGroupFollowsFromTheRightClickPoint)
{
  tEditBoard fixture(false);
  oWire* silk = fixture.WireFrom(5, 5);
  // The area holds only the silk wire's first end: only that end moves.
  fixture.Type(QStringLiteral("GROUP (0 0) (10 0) (10 10) (0 10 >); MOVE (>5 5) (25 5);"));
  EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(silk->GetEndPoint(false), tPoint(Mm(25), Mm(5)));
  EXPECT_EQ(silk->GetEndPoint(true), tPoint(Mm(20), Mm(5)));
  EXPECT_EQ(fixture.UndoSteps(), 1);
  EXPECT_EQ(silk->GetFlags() & ofSelected, 0x1u) << "the group survives the move";
  EXPECT_EQ(silk->GetFlags() & 0x3F0, 0u) << "no mark of the move is left";
}

TEST(MoveCommand, ADragInTheIdleGroupMovesTheObjectAndGroupRunsAgain)
{
  tEditBoard fixture(true);
  fixture.MoveTo(45, 45);
  ASSERT_TRUE(fixture.running() && fixture.running()->GetCode() == cmdGroup) << "the idle GROUP runs";
  fixture.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, fixture.PX(10), fixture.PY(20));
  fixture.MoveTo(11, 21, Qt::LeftButton);
  ASSERT_TRUE(fixture.running() && fixture.running()->GetCode() == cmdMove) << "the drag handed over to MOVE";
  fixture.MoveTo(16, 23, Qt::LeftButton);
  fixture.MoveTo(20, 25, Qt::LeftButton);
  fixture.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, fixture.PX(20), fixture.PY(25));
  EXPECT_EQ(OriginOf(fixture.Element("R1")), tPoint(Mm(20), Mm(25)));
  EXPECT_EQ(OriginOf(fixture.Element("R2")), tPoint(Mm(30), Mm(20))) << "only the dragged object moved";
  // Preserve_Angles: level from the moved pad, then 45 degrees to the stationary end.
  oWire* leg = fixture.WireFrom(fixture.Signal("S1"), 24, 25);
  ASSERT_TRUE(leg) << XmlOf(fixture.Signal("S1")).toStdString();
  EXPECT_EQ(leg->GetEndPoint(true), tPoint(Mm(29), Mm(20)));
  int level = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(fixture.Signal("S1")->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (oWire* wire = child->ToWire(); wire && wire != leg)
      level += wire->GetEndPoint(false) == tPoint(Mm(24), Mm(25)) && wire->GetEndPoint(true) == tPoint(Mm(21), Mm(25));
  EXPECT_EQ(level, 1) << "the track's end on the moved pad followed";
  ASSERT_TRUE(fixture.running());
  EXPECT_EQ(fixture.running()->GetCode(), cmdGroup) << "the idle GROUP runs again";
  EXPECT_EQ(GroupAction.state, 0);
  EXPECT_EQ(fixture.UndoSteps(), 1);
}

TEST(MoveCommand, ARefusedPlacementLeavesTheDrawingAsBeforeThePick)
{
  tEditBoard fixture(false);
  auto* refusing = new tRefusingRectangle(fixture.board());
  refusing->Set(Mm(40), Mm(2), Mm(45), Mm(4), 21, DefaultRotation);
  fixture.drawing()->InsertObject(refusing, fixture.board(), nullptr);
  const QString before = fixture.BoardXml();
  ASSERT_TRUE(before.contains(QStringLiteral("x1=\"40\""))) << before.toStdString();
  fixture.Type(QStringLiteral("MOVE (42.5 3)"));
  auto* move = dynamic_cast<cCmdMove*>(fixture.running());
  ASSERT_TRUE(move && move->IsCarrying()) << "the rectangle was picked";
  fixture.MoveTo(20, 40);
  ASSERT_NE(fixture.BoardXml(), before) << "carried away";
  fixture.ClickAt(20, 40);
  EXPECT_EQ(fixture.BoardXml(), before);
  EXPECT_EQ(fixture.UndoSteps(), 0);
  EXPECT_EQ(fixture.canvas().GetUndoHandler().GetStepCount(), 0);
  EXPECT_EQ(fixture.running(), nullptr) << "a refused placement ends MOVE with an error";
}

TEST(MoveCommand, AConsoleScriptGroupsMovesAndWrites)
{
  QTemporaryDir home;
  tEditBoard fixture(false);
  const QString board = fixture.dir.filePath(QStringLiteral("console.brd"));
  ASSERT_TRUE(QFile::copy(fixture.path, board));
  const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
      {QStringLiteral("-C"), QStringLiteral("GROUP (0 0) (10 0) (10 10) (0 10 >); MOVE (>5 5) (25 5); WRITE; QUIT"),
       board},
      commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QByteArray written = ReadFileBytes(board);
  EXPECT_TRUE(written.contains("<wire x1=\"25\" y1=\"5\" x2=\"20\" y2=\"5\" width=\"0.254\" layer=\"21\"/>"))
      << written.constData();
  EXPECT_TRUE(written.contains("<wire x1=\"2\" y1=\"2\" x2=\"3\" y2=\"3\" width=\"0.254\" layer=\"51\"/>"));
}

TEST(MoveCommand, MiddleClickMirrorsAndAltSnapsToTheAlternateGrid)
{
  tEditBoard fixture(false);
  fixture.Type(QStringLiteral("MOVE R1"));
  auto* move = dynamic_cast<cCmdMove*>(fixture.running());
  ASSERT_TRUE(move && move->IsCarrying());
  // The pointer off both grids: the 1-mm grid takes it first.
  fixture.MoveTo(15.33, 22.47);
  EXPECT_EQ(OriginOf(fixture.Element("R1")), tPoint(Mm(15), Mm(22)));
  // Alt pressed while carrying: the same pointer position on the 0.1-mm grid.
  QueueCommand(fixture.window->GetQueue(), new cEvent(evKey, 0, 0, pmAlt, Qt::Key_Alt), false);
  fixture.window->ProcessEvents();
  EXPECT_EQ(OriginOf(fixture.Element("R1")), tPoint(Mm(15.3), Mm(22.5)));
  EXPECT_FALSE(fixture.Element("R1")->GetRotation().IsMirrored());
  fixture.Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, fixture.PX(15), fixture.PY(22));
  fixture.Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, fixture.PX(15), fixture.PY(22));
  EXPECT_TRUE(fixture.Element("R1")->GetRotation().IsMirrored()) << "mirrored at once";
  EXPECT_TRUE(move->IsCarrying());
  fixture.ClickAt(15, 22);
  EXPECT_FALSE(move->IsCarrying());
  EXPECT_TRUE(fixture.Element("R1")->GetRotation().IsMirrored());
  EXPECT_EQ(fixture.drawing()->GetSettings().rotation.word, 0) << "the rotation box shows 0 again after placing";
  EXPECT_EQ(fixture.UndoSteps(), 1);
}

namespace MoveTest {

// The fixture board with one more signal; its wires in mm on layer 1.
std::string BoardWithSignal(const char* wires)
{
  std::string text = BoardText();
  const std::string anchor = "</signals>";
  text.insert(text.find(anchor), std::string("<signal name=\"N\">\n") + wires + "</signal>\n");
  return text;
}

std::string WireXml(const char* x1, const char* y1, const char* x2, const char* y2)
{
  return std::string("<wire x1=\"") + x1 + "\" y1=\"" + y1 + "\" x2=\"" + x2 + "\" y2=\"" + y2 +
         "\" width=\"0.2\" layer=\"1\"/>";
}

} // namespace MoveTest

// The board's default mode keeps the angles in a console run: the U's crossbar carried
// 3 mm up lengthens the uprights; a straight track's middle wire carried 2 mm aside
// becomes leg, shortened middle and leg while the outer wires stay as they were.
TEST(MoveCommand, AConsoleMoveKeepsTheWiresAngles)
{
  struct tCase {
    const char* what;
    const char* wires;
    const char* command;
    // Wires as x1 y1 x2 y2, written either way round.
    std::vector<std::array<const char*, 4>> written;
    std::vector<std::string> absent;
  };
  const tCase cases[] = {
      {"U",
       R"(<wire x1="0" y1="0" x2="0" y2="10" width="0.2" layer="1"/>
<wire x1="0" y1="10" x2="20" y2="10" width="0.2" layer="1"/>
<wire x1="20" y1="0" x2="20" y2="10" width="0.2" layer="1"/>
)",
       "MOVE (10 10) (10 13); WRITE; QUIT",
       {{"0", "0", "0", "13"}, {"0", "13", "20", "13"}, {"20", "0", "20", "13"}},
       {"y2=\"10\" width=\"0.2\"", "layer=\"19\""}},
      {"straight track",
       R"(<wire x1="0" y1="0" x2="10" y2="0" width="0.2" layer="1"/>
<wire x1="10" y1="0" x2="20" y2="0" width="0.2" layer="1"/>
<wire x1="20" y1="0" x2="30" y2="0" width="0.2" layer="1"/>
)",
       "MOVE (15 0) (15 2); WRITE; QUIT",
       {{"0", "0", "10", "0"}, {"20", "0", "30", "0"}, {"10", "0", "12", "2"}, {"12", "2", "18", "2"},
        {"18", "2", "20", "0"}},
       {WireXml("10", "0", "20", "0"), WireXml("10", "2", "20", "2"), "layer=\"19\""}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir home;
    QTemporaryDir folder;
    const QString board = folder.filePath(QStringLiteral("u.brd"));
    {
      QFile file(board);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(QByteArray::fromStdString(BoardWithSignal(c.wires)));
    }
    const cProcessResult run = commands_test::ExpectRunEnded(
        RunKelvo({QStringLiteral("-C"), QString::fromLatin1(c.command), board},
                 commands_test::HeadlessRunOptions(home.path())));
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QByteArray written = ReadFileBytes(board);
    const int start = written.indexOf("<signal name=\"N\">");
    ASSERT_GE(start, 0) << written.constData();
    const QByteArray signal = written.mid(start, written.indexOf("</signal>", start) - start);
    for (const auto& [x1, y1, x2, y2] : c.written) {
      const std::string forward = WireXml(x1, y1, x2, y2), backward = WireXml(x2, y2, x1, y1);
      EXPECT_TRUE(signal.contains(forward.c_str()) || signal.contains(backward.c_str()))
          << forward << "\n"
          << signal.constData();
    }
    EXPECT_EQ(signal.count("<wire "), int(c.written.size())) << signal.constData();
    for (const std::string& text : c.absent)
      EXPECT_FALSE(signal.contains(text.c_str())) << text << "\n" << signal.constData();
  }
}

namespace MoveTest {

// Pads J1 at (30 10) and J2 at (5 7.3), the signal S from J1 to J2 on the top layer
// with a via at (20 10) where the first wire ends.
std::string BoardWithVia()
{
  std::string text = BoardText();
  const auto insert = [&text](const std::string& anchor, const std::string& what) {
    text.insert(text.find(anchor), what);
  };
  insert("</packages>", "<package name=\"PAD\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1.3\" dy=\"1.5\" "
                        "layer=\"1\"/>\n</package>\n");
  insert("</elements>",
         "<element name=\"J1\" library=\"fix\" package=\"PAD\" value=\"\" x=\"30\" y=\"10\"/>\n"
         "<element name=\"J2\" library=\"fix\" package=\"PAD\" value=\"\" x=\"5\" y=\"7.3\"/>\n");
  insert("</signals>", "<signal name=\"S\">\n<contactref element=\"J1\" pad=\"1\"/>\n"
                       "<contactref element=\"J2\" pad=\"1\"/>\n" +
                           WireXml("30", "10", "20", "10") + "\n" + WireXml("20", "10", "19.75", "10") +
                           "\n" + WireXml("19.75", "10", "5", "7.3") +
                           "\n<via x=\"20\" y=\"10\" extent=\"1-16\" drill=\"0.4\"/>\n</signal>\n");
  return text;
}

} // namespace MoveTest

// A move keeps the via it carries, and the via at the far end of the wires it moves,
// in every move mode, even where the via joins nothing but top wires: the via picked
// at (20 10) lands at (23 9), and moving J2 or its wire's end leaves the via where it
// was. The board written is read back with the reader, every wire end meeting copper
// where the wires follow what moves.
TEST(MoveCommand, AConsoleMoveKeepsTheViasItCarriesAndFinds)
{
  const struct {
    const char* command;
    double viaX, viaY;
  } moves[] = {
      {"MOVE (20 10) (23 9)", 23, 9},
      {"MOVE J2 (5 5)", 20, 10},
      {"MOVE (5 7.3) (5 5)", 20, 10},
  };
  for (const char* mode : {"FREE", "PRESERVE_ANGLES", "DISCONNECT"})
    for (const auto& move : moves) {
      const QString line = QStringLiteral("SET MOVE_MODE %1; GRID MM 0.25; %2; WRITE; QUIT")
                               .arg(QLatin1String(mode), QLatin1String(move.command));
      SCOPED_TRACE(line.toStdString());
      QTemporaryDir home;
      QTemporaryDir folder;
      const QString path = folder.filePath(QStringLiteral("v.brd"));
      ASSERT_TRUE(WriteFileBytes(path, QByteArray::fromStdString(BoardWithVia())));
      const cProcessResult run = commands_test::ExpectRunEnded(
          RunKelvo({QStringLiteral("-C"), line, path}, commands_test::HeadlessRunOptions(home.path())));
      EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
      const QByteArray written = ReadFileBytes(path);
      tEditBoard fixture(false, written.constData());
      oSignal* signal = fixture.Signal("S");
      ASSERT_NE(signal, nullptr) << written.constData();
      QStringList vias;
      for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren()));
           oAny* child = it.Current(); it.Next())
        if (child->ToVia())
          vias << QStringLiteral("%1 %2")
                      .arg(OriginOf(child).x / double(Mm(1)))
                      .arg(OriginOf(child).y / double(Mm(1)));
      EXPECT_EQ(vias, QStringList{QStringLiteral("%1 %2").arg(move.viaX).arg(move.viaY)})
          << written.constData();
      // Disconnect leaves the wire ends where they were, an airwire from each.
      if (QLatin1String(mode) != QLatin1String("DISCONNECT"))
        EXPECT_EQ(LooseWireEnds(fixture.board()), QStringList()) << written.constData();
    }
}

namespace MoveTest {

// The routed wires of the signal as ends in either order.
std::vector<std::pair<tPoint, tPoint>> RoutedWires(const oSignal* signal)
{
  std::vector<std::pair<tPoint, tPoint>> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (const oWire* wire = child->ToWire(); wire && !wire->IsAirWire())
      wires.emplace_back(wire->OneEnd(), wire->OtherEnd());
  return wires;
}

bool HasWire(const std::vector<std::pair<tPoint, tPoint>>& wires, const std::pair<tPoint, tPoint>& wire)
{
  return std::any_of(wires.begin(), wires.end(), [&](const auto& other) {
    return other == wire || (other.first == wire.second && other.second == wire.first);
  });
}

} // namespace MoveTest

// On the demonstration board, routed, a console MOVE of a part in the default mode:
// the tracks that follow its pads end near them, or stay straight from a pad to where
// they went on before where no course keeps clear (R4 moved 3 mm down lands on a GND
// track). Before, one of R4's tracks ran 7 mm off along its line and back through R4's
// pads. R1 moved 2 mm right adds no design rule finding. The board written is read back.
TEST(MoveCommand, APartsTracksKeepNearItOrStayStraight)
{
  const struct {
    const char* part;
    double dx, dy;
    bool clean;
  } moves[] = {{"R4", 0, -3, false}, {"R1", 2, 0, true}};
  const QString project =
      QStringLiteral(KELVO_SOURCE_ROOT "/resources/install/examples/projects/examples/led-driver/");
  const QByteArray original = ReadFileBytes(project + QStringLiteral("led-driver.brd"));
  ASSERT_FALSE(original.isEmpty());
  for (const auto& move : moves) {
    SCOPED_TRACE(move.part);
    tEditBoard before(false, original.constData());
    oElement* part = before.Element(move.part);
    ASSERT_NE(part, nullptr);
    const tPoint origin = OriginOf(part);
    const tPoint offset(Mm(move.dx), Mm(move.dy));
    QTemporaryDir home;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("led-driver.brd"));
    ASSERT_TRUE(WriteFileBytes(path, original));
    const QString line = QStringLiteral("MOVE %1 (%2 %3); WRITE; QUIT")
                             .arg(QLatin1String(move.part))
                             .arg((origin.x + offset.x) / double(Mm(1)))
                             .arg((origin.y + offset.y) / double(Mm(1)));
    const cProcessResult run = commands_test::ExpectRunEnded(
        RunKelvo({QStringLiteral("-C"), line, path}, commands_test::HeadlessRunOptions(home.path())));
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QByteArray written = ReadFileBytes(path);
    tEditBoard after(false, written.constData());
    ASSERT_NE(after.Element(move.part), nullptr);
    EXPECT_EQ(OriginOf(after.Element(move.part)), tPoint(origin.x + offset.x, origin.y + offset.y));
    for (oAny* contact : part->GetContacts()) {
      const oSignal* signal = contact->Signal();
      if (!signal)
        continue;
      SCOPED_TRACE(signal->name.toStdString());
      const tPoint pad = OriginOf(contact), moved(pad.x + offset.x, pad.y + offset.y);
      const auto was = RoutedWires(signal);
      // Near the pad: the box of the pad before and after, and of the ends of its wires,
      // widened by the move.
      cBox near(pad.x, pad.y, pad.x, pad.y);
      near.Unite(cBox(moved.x, moved.y, moved.x, moved.y));
      std::vector<tPoint> ends;
      for (const auto& [a, b] : was) {
        ends.push_back(a);
        ends.push_back(b);
        if (a == pad || b == pad)
          for (const tPoint end : {a, b})
            near.Unite(cBox(end.x, end.y, end.x, end.y));
      }
      near.Inflate(int32_t(std::hypot(double(offset.x), double(offset.y))));
      const oSignal* now = after.Signal(signal->name.toLatin1().constData());
      ASSERT_NE(now, nullptr);
      for (const auto& wire : RoutedWires(now)) {
        if (HasWire(was, wire))
          continue;
        // Each end of a new wire is where a wire of the signal ended before (the straight
        // track from the pad, a wire cut or lengthened at its other end), or lies near.
        for (const tPoint end : {wire.first, wire.second})
          EXPECT_TRUE(std::find(ends.begin(), ends.end(), end) != ends.end() || near.Contains(end.x, end.y))
              << "the wire from (" << wire.first.x / double(Mm(1)) << " " << wire.first.y / double(Mm(1))
              << ") to (" << wire.second.x / double(Mm(1)) << " " << wire.second.y / double(Mm(1))
              << ") ends far off";
      }
    }
    QStringList findings = BoardDrcFindings(after.drawing());
    for (const QString& finding : BoardDrcFindings(before.drawing()))
      findings.removeOne(finding);
    std::printf("%s: %d new design rule findings\n", move.part, int(findings.size()));
    for (const QString& finding : findings)
      std::printf("  %s\n", qPrintable(finding));
    if (move.clean)
      EXPECT_EQ(findings, QStringList());
  }
}

// With the live DRC on, each placement says on the status line how many findings it
// added: the first move sets R1.1 on S2's wire, the second moves R2 where nothing is and
// leaves R1's findings as they were, the third takes R1 back, which adds none.
TEST(MoveCommand, APlacementTellsHowManyFindingsTheLiveDrcAdded)
{
  const QByteArray text =
      QByteArray(BoardText())
          .replace("</signals>", "<signal name=\"S2\">\n"
                                 "<wire x1=\"20\" y1=\"24\" x2=\"20\" y2=\"40\" width=\"0.254\" layer=\"1\"/>\n"
                                 "</signal>\n</signals>");
  tEditBoard fixture(false, text.constData());
  ASSERT_NE(fixture.Signal("S2"), nullptr);
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  list.ClearErrors(true);
  const auto statusOf = [&fixture](const QString& line) {
    cStatusTexts status;
    fixture.Type(line);
    return status.texts.filter(QStringLiteral("Move:"));
  };

  const QStringList first = statusOf(QStringLiteral("MOVE R1 (21 28);"));
  const int added = list.GetErrorCount(false);
  ASSERT_GT(added, 0) << "R1.1 lies on S2's wire";
  const QString expected = added == 1 ? QStringLiteral("Move: 1 new DRC finding")
                                      : QStringLiteral("Move: %1 new DRC findings").arg(added);
  EXPECT_EQ(first, QStringList{expected});

  EXPECT_EQ(statusOf(QStringLiteral("MOVE R2 (35 10);")), QStringList{QStringLiteral("Move: no new DRC findings")});
  EXPECT_EQ(list.GetErrorCount(false), added) << "R1's findings stay";

  EXPECT_EQ(statusOf(QStringLiteral("MOVE R1 (10 20);")), QStringList{QStringLiteral("Move: no new DRC findings")});
  EXPECT_LT(list.GetErrorCount(false), added);
  list.ClearErrors(true);
}

namespace MoveTest {

// The runnable examples of a page of the manual, each block's lines joined as one
// command line, as the manual's test runs them.
std::vector<std::pair<QString, QString>> ManualExamples(const char* page)
{
  const QString text =
      QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_SOURCE_ROOT "/resources/help/topics/") + QLatin1String(page)));
  static const QRegularExpression block(QStringLiteral("<pre class=\"(run-brd|run-sch)\">(.*?)</pre>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  std::vector<std::pair<QString, QString>> examples;
  for (auto it = block.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    QStringList lines;
    for (const QString& line : match.captured(2).split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty())
        lines << line.trimmed().replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&amp;"), QLatin1String("&"));
    examples.emplace_back(match.captured(1), lines.join(QStringLiteral("; ")));
  }
  return examples;
}

// Millimetres to a thousandth, which takes in the unit that a turned point may lose.
QString Millimetres(int32_t value)
{
  return QString::number(std::round(value / 320.0) / 1000.0, 'g', 10);
}

// What the examples place, as "kind name (x y)": elements, vias and tPlace circles of a
// board, gate instances of a schematic. The libraries are not entered.
void CollectPlaced(oAny* object, QStringList& placed)
{
  if (object->ToLibrary())
    return;
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  const QString at = QStringLiteral("(%1 %2)").arg(Millimetres(x), Millimetres(y));
  if (const oElement* element = object->ToElement())
    placed << QStringLiteral("element %1 %2").arg(element->GetName(), at);
  else if (object->ToVia())
    placed << QStringLiteral("via %1").arg(at);
  else if (const oCircle* circle = object->ToCircle(); circle && circle->GetLayer() == 21)
    placed << QStringLiteral("circle %1 r %2").arg(at, Millimetres(circle->GetRadius()));
  else if (const oInstance* instance = object->ToInstance(); instance && instance->GetPart())
    placed << QStringLiteral("instance %1 %2").arg(instance->GetPart()->GetName(), at);
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      CollectPlaced(child, placed);
}

QStringList Placed(cEditorWindow* window)
{
  QStringList placed;
  CollectPlaced(window->GetDrawing()->GetRootObject(), placed);
  return placed;
}

} // namespace MoveTest

// The examples of the MOVE, COPY and PATTERN pages, run as written on the demonstration
// project's board and schematic, put things where the pages say: the demonstration
// board's 50-mil grid must not pull a typed point onto it.
TEST(MovingCommands, TheManualsExamplesPutThingsWhereThePagesSay)
{
  const struct {
    const char* page;
    int example;
    const char* says;
    std::vector<const char*> placed;  // what is new or moved, sorted
  } cases[] = {
      {"094.htm", 0, "R1's origin at 10 mm, 30 mm", {"element R1 (10 30)"}},
      {"094.htm", 1, "the part up by 10.16 mm", {"instance R1 (86.36 142.24)"}},
      {"055.htm", 0, "R1 copied to the right as R11", {"instance R11 (100 132.08)"}},
      {"055.htm", 1, "the circle and its copy 10 mm to the right", {"circle (10 10) r 5", "circle (20 10) r 5"}},
      {"104.htm", 0, "three copies of R1 100 mil apart",
       {"instance R11 (20 20)", "instance R12 (22.54 20)", "instance R13 (25.08 20)"}},
      {"104.htm", 1, "a via and four copies round 70 mm, 5 mm",
       {"via (60 5)", "via (60 5)", "via (70 -5)", "via (70 15)", "via (80 5)"}},
  };
  const QString project = QStringLiteral(KELVO_SOURCE_ROOT "/resources/install/examples/projects/examples/led-driver/");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const auto examples = ManualExamples(c.page);
    ASSERT_GT(int(examples.size()), c.example) << c.page;
    const auto& [kind, line] = examples[size_t(c.example)];
    SCOPED_TRACE(line.toStdString());
    QTemporaryDir folder;
    const QString name = kind == QLatin1String("run-brd") ? QStringLiteral("led-driver.brd") : QStringLiteral("led-driver.sch");
    ASSERT_TRUE(QFile::copy(project + name, folder.filePath(name)));
    QFile(folder.filePath(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    cMessageAnswers answers;
    cEditorWindow* window = OpenFileEditorWindow(folder.filePath(name));
    ASSERT_TRUE(window);
    const QStringList before = Placed(window);
    TypeCommandLine(window, line);
    window->EndCommand(true);
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
    QStringList placed = Placed(window);
    for (const QString& old : before)
      placed.removeOne(old);
    placed.sort();
    QStringList expected;
    for (const char* text : c.placed)
      expected << QString::fromLatin1(text);
    EXPECT_EQ(placed, expected);
    CloseEditorWindowsAndPanel();
  }
}
