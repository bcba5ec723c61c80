// NET on the sheet of gates: wires typed and clicked, the names and merges at their
// ends, the bus member checks, where a net ends by itself, pin snapping, Escape, the
// hand-over of NET BREAKOUT and a run through kelvo -C.
#include "commands/d_net.h"
#include "commands/netstuff.h"
#include "editor/drawwindow.h"
#include "geometry/busnames.h"
#include "geometry/gridsnap.h"
#include "messages.h"
#include "model/o_bend.h"
#include "model/o_bus.h"
#include "model/o_circle.h"
#include "model/o_net.h"
#include "model/o_sheet.h"
#include "settings.h"

#include "command_window.h"
#include "file_contents.h"
#include "gates_window.h"
#include "headless_run.h"
#include "placing_window.h"
#include "popup_answer.h"
#include "process_runner.h"
#include "scoped_setting.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace NetTest {

using GatesTest::NetXml;
using GatesTest::PinRefs;
using GatesTest::tGatesWindow;
using PlacingTest::Mm;
using PlacingTest::TypeAndCheckUndo;

// The cast gives null both when no command is running and when a different one is, so the tests
// assert the pointer before they use it.
cCmdNet* NetCommandOf(tGatesWindow& w)
{
  return dynamic_cast<cCmdNet*>(w.running());
}

QString Joined(const QStringList& texts)
{
  return texts.join(QLatin1Char('|'));
}

// A row runs in a window of its own, so N$1 is free again as a generated name. It gives the typed
// line, the undo steps expected, the net that must hold the wire afterwards and the questions
// asked. The D3 row draws (0 20.32)-(0 10) and then (0 10)-(10 10), hence two steps; the repeated
// last point ends the net without adding a third.
TEST(NetCommand, TypedWiresJoinNameAndMergeWhatTheyMeet)
{
  const struct {
    const char* line;
    int steps;
    const char* net;
    const char* wire;
    const char* gone;
    const char* messages;
  } cases[] = {
    // Free space: a new generated net, ended by the repeated point.
    {"NET (0 40) (10 40) (10 40)", 1, "N$1", "<wire x1=\"0\" y1=\"40\" x2=\"10\" y2=\"40\" width=\"0.1524\" layer=\"91\"/>",
     nullptr, ""},
    // From the generated net onto a named one: asked, merged, and ended there.
    {"NET (-15.24 -2.54) (-15.24 2.54)", 1, "CLK",
     "<wire x1=\"-15.24\" y1=\"-2.54\" x2=\"-15.24\" y2=\"2.54\" width=\"0.1524\" layer=\"91\"/>", "N$3",
     "Merge net segment 'N$3' into net 'CLK'?"},
    // A member of the bus it starts on: no question.
    {"NET D3 (0 20.32) (0 10) (10 10) (10 10)", 2, "D3",
     "<wire x1=\"0\" y1=\"10\" x2=\"10\" y2=\"10\" width=\"0.1524\" layer=\"91\"/>", nullptr, ""},
    // A given name for a wire in free space.
    {"NET GND (0 40) (10 40) (10 40)", 1, "GND",
     "<wire x1=\"0\" y1=\"40\" x2=\"10\" y2=\"40\" width=\"0.1524\" layer=\"91\"/>", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tGatesWindow w;
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), c.steps);
    EXPECT_EQ(Joined(w.answers.Texts()), QString::fromLatin1(c.messages));
    const QString xml = w.Xml();
    const QString net = NetXml(xml, QString::fromLatin1(c.net));
    EXPECT_TRUE(net.contains(QString::fromLatin1(c.wire))) << net.toStdString();
    // Set in the merge row alone: the absorbed net must no longer be found, which shows as an
    // empty result.
    if (c.gone) {
      EXPECT_EQ(NetXml(xml, QString::fromLatin1(c.gone)), QString());
    }
    ASSERT_NE(NetCommandOf(w), nullptr) << "the command waits for the next net";
    EXPECT_EQ(w.running()->GetAttached(), nullptr) << "the net has ended";
  }
}

// The wire joins N$3 to CLK. The surviving net must list the pins of both and stay in class 1, so
// a merge that moved the wires but dropped pin references or reset the class would fail here.
TEST(NetCommand, AMergedNetKeepsThePinsAndClassOfBoth)
{
  tGatesWindow w;
  w.Type(QStringLiteral("NET (-15.24 -2.54) (-15.24 2.54)"));
  const QString xml = w.Xml();
  EXPECT_EQ(PinRefs(xml, QStringLiteral("CLK")), QStringList({QStringLiteral("IC1.A.I0"), QStringLiteral("IC1.A.I1")}));
  EXPECT_TRUE(NetXml(xml, QStringLiteral("CLK")).startsWith(QStringLiteral("<net name=\"CLK\" class=\"1\"")));
}

TEST(NetCommand, DecliningTheMergeChangesNothingAndKeepsTheWireUnderWay)
{
  tGatesWindow w;
  w.ShowAllLayers();
  const QString before = w.Xml();
  // Queued ahead of the line, because the question comes up while the line is being handled.
  // Without it the same line goes through with the merge, as the test above shows.
  w.answers.Answer(mbNo);
  w.Type(QStringLiteral("NET (-15.24 -2.54) (-15.24 2.54)"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Merge net segment 'N$3' into net 'CLK'?")});
  EXPECT_EQ(PlacingTest::FirstDifference(w.Xml(), before), "");
  cCmdNet* command = NetCommandOf(w);
  ASSERT_NE(command, nullptr);
  // A finished net would have null here. Being attached to the bend means that the refused end
  // point was not taken and the wire still waits for another one.
  EXPECT_EQ(command->GetAttached(), static_cast<oAny*>(command->GetBend())) << "the wire is still under way";
}

// A refusal gives exactly one message and no undo step. In the first two rows the last point lies
// on a bus that has no member A. The third row fails on the name itself, which is put in capitals
// before it is reported: 'a b' comes back as 'A B'.
TEST(NetCommand, RefusedLinesLeaveTheDrawingAsItWas)
{
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    {"NET A (0 40) (0 30.48)", "A is not member of bus DATA"},
    {"NET A (0 40) (0 20.32)", "A is not member of bus D[0..7]"},
    {"NET 'a b' (0 40) (10 40)", "Invalid or reserved character ' ' in net name: 'A B'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tGatesWindow w;
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), 0);
    EXPECT_EQ(w.answers.Texts(), QStringList{QString::fromLatin1(c.message)});
  }
}

TEST(NetCommand, ABoardRefusesTheCommand)
{
  PlacingTest::tPlacingWindow w(wkBoard, "board");
  w.Type(QStringLiteral("NET (0 0) (10 0)"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("The Net command can only be used in a schematic!")});
  EXPECT_EQ(w.running(), nullptr);
}

// The bus is looked up at the point the net starts from. Its link to the net has to come and go
// with the wires: two wires make two steps, so the first Undo takes back (0 10)-(10 10) and the
// second the other wire, together with the net and the link.
TEST(NetCommand, ANetStartedOnABusLinksTheBusWithItsMember)
{
  tGatesWindow w;
  w.Type(QStringLiteral("NET D3 (0 20.32) (0 10) (10 10) (10 10)"));
  oNet* net = w.sheet()->FindNet(QStringLiteral("D3"));
  ASSERT_NE(net, nullptr);
  oBus* bus = w.sheet()->FindBusAt(0, int32_t(20.32 * Mm));
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(bus->GetName(), QStringLiteral("D[0..7]"));
  EXPECT_TRUE(bus->GetOutgoingLinks().contains(net));
  w.undo().Undo(false);
  w.undo().Undo(false);
  EXPECT_EQ(w.sheet()->FindNet(QStringLiteral("D3")), nullptr);
  EXPECT_TRUE(bus->GetOutgoingLinks().isEmpty()) << "the link goes with the step that made it";
}

TEST(NetCommand, AnUnnamedNetOnABusTakesTheMemberChosenFromItsMenu)
{
  tGatesWindow w;
  // The menu of D[0..7] lists D0 to D7; the fourth is D3.
  AnswerPopup(3);
  // The answer is set before the line is typed, since the menu opens while the line is handled.
  // Its index counts from zero, so 3 picks D3. The choice names the net, and nothing further may
  // be asked.
  TypeAndCheckUndo(w, QStringLiteral("NET (0 20.32) (0 10) (10 10) (10 10)"), 2);
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
  oNet* net = w.sheet()->FindNet(QStringLiteral("D3"));
  ASSERT_NE(net, nullptr);
  EXPECT_TRUE(w.sheet()->FindBusAt(0, int32_t(20.32 * Mm))->GetOutgoingLinks().contains(net));
}

// An answer of -1 stands for a menu closed without a choice. The start on the bus is then refused,
// so the points after it draw nothing either: no undo step and no message.
TEST(NetCommand, NothingChosenFromTheMemberMenuRefusesThePoint)
{
  tGatesWindow w;
  AnswerPopup(-1);
  TypeAndCheckUndo(w, QStringLiteral("NET (0 20.32) (0 10) (10 10) (10 10)"), 0);
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
}

TEST(NetCommand, ABusNameThatDoesNotParseShowsWhereItFails)
{
  tGatesWindow w;
  oBus* bus = w.sheet()->FindBusAt(0, int32_t(20.32 * Mm));
  ASSERT_NE(bus, nullptr);
  // The name is set on the object itself, and the test parses the same text with its own cBusName.
  // The expected text, error position and wording come from there, so the test checks that the
  // command passes the parser's report on, not what the report says.
  bus->SetName(QStringLiteral("D[0..x]"));
  cBusName parsed(bus->GetName());
  ASSERT_FALSE(parsed.Parse());
  TypeAndCheckUndo(w, QStringLiteral("NET (0 20.32) (0 10)"), 0);
  ASSERT_EQ(w.answers.Texts().size(), 1);
  const QString shown = w.answers.Texts()[0];
  EXPECT_TRUE(shown.startsWith(QStringLiteral("<pre>") + parsed.GetText() + QLatin1Char('\n'))) << shown.toStdString();
  // The caret stands under the character where the parse stopped.
  const QString caretLine = shown.section(QLatin1Char('\n'), 1).section(QStringLiteral("</pre>"), 0, 0);
  // The position counts from zero: an error at position 5 needs five blanks before the caret.
  EXPECT_EQ(caretLine, QString(parsed.GetErrorPosition(), QLatin1Char(' ')) + QLatin1Char('^'));
  EXPECT_TRUE(shown.endsWith(QStringLiteral("</pre><br>") + parsed.GetErrorText())) << shown.toStdString();
}

// Four end points are tried under both values of the option, in eight windows. A net ends by
// itself if its last point meets a wire, a pin or a bus and the option is on; in free space it
// goes on under either value. The wire must be drawn in all eight cases, so the undo position is 1
// whether or not the net ended.
TEST(NetCommand, AutomaticEndsFollowTheOption)
{
  const struct {
    const char* line;
    bool endsWhenOn;
  } cases[] = {
    {"NET (12.7 10) (12.7 0)", true},       // on the wire of net Y
    {"NET (33.02 10) (33.02 2.54)", true},  // on the loose pin I0 of IC2C
    {"NET D5 (5 10) (5 20.32)", true},      // on the bus D[0..7]
    {"NET (50 40) (60 40)", false},         // in free space
  };
  for (const char* option : {"1", "0"}) {
    cScopedSetting autoEnd("Option.AutoEndNet", option);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.line) + " with the option " + option);
      tGatesWindow w;
      w.Type(QString::fromLatin1(c.line));
      EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
      cCmdNet* command = NetCommandOf(w);
      ASSERT_NE(command, nullptr);
      const bool ended = command->GetAttached() == nullptr;
      EXPECT_EQ(ended, c.endsWhenOn && QLatin1String(option) == QLatin1String("1"));
      EXPECT_EQ(w.undo().GetUndoPosition(), 1) << "one step for the wire";
    }
  }
}

TEST(NetCommand, AWireEndingOnAPinReferencesIt)
{
  tGatesWindow w;
  w.Type(QStringLiteral("NET (33.02 10) (33.02 2.54)"));
  EXPECT_EQ(PinRefs(w.Xml(), QStringLiteral("N$1")), QStringList{QStringLiteral("IC2.C.I0")});
}

TEST(NetCommand, AClickNearAPinEndLandsOnItWithTheMarkerShown)
{
  tGatesWindow w;
  w.Type(QStringLiteral("NET"));
  cCmdNet* command = NetCommandOf(w);
  ASSERT_NE(command, nullptr);
  // The pin I1 of IC2C ends at (33.02 -2.54); the cursor is 0.3 mm away.
  const int32_t pinX = int32_t(33.02 * Mm), pinY = int32_t(-2.54 * Mm);
  // The cursor is off the pin by 0.3 mm in x and 0.2 mm in y, so the checks below, which expect
  // exactly the pin's point, pass only if the position was snapped.
  w.MoveTo(pinX + 3 * Mm / 10, pinY + 2 * Mm / 10);
  const oCircle* marker = command->GetSnapMarker();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(w.canvas().GetHighlightObject(), marker);
  EXPECT_EQ(tPoint(marker->GetX(), marker->GetY()), tPoint(pinX, pinY));
  EXPECT_EQ(marker->GetRadius(), 243840);
  EXPECT_EQ(marker->GetWidth(), 8128);
  w.Click(pinX + 3 * Mm / 10, pinY + 2 * Mm / 10);
  EXPECT_EQ(command->GetStart(), tPoint(pinX, pinY));
  // Far from every pin the marker goes.
  w.MoveTo(int32_t(45.72 * Mm), int32_t(-12.7 * Mm));
  // The pointer is compared, not followed, so this holds whether or not the marker object still
  // exists.
  EXPECT_NE(w.canvas().GetHighlightObject(), marker);
  w.Click(int32_t(45.72 * Mm), int32_t(-12.7 * Mm));
  w.Click(int32_t(45.72 * Mm), int32_t(-12.7 * Mm));
  EXPECT_EQ(command->GetAttached(), nullptr) << "the double click ended the net";
  const QString xml = w.Xml();
  EXPECT_EQ(PinRefs(xml, QStringLiteral("N$1")), QStringList{QStringLiteral("IC2.C.I1")});
  EXPECT_TRUE(NetXml(xml, QStringLiteral("N$1")).contains(QStringLiteral("x1=\"33.02\" y1=\"-2.54\"")))
    << NetXml(xml, QStringLiteral("N$1")).toStdString();
}

TEST(NetCommand, EscapeEndsTheNetAndGivesTheNetClassBack)
{
  tGatesWindow w;
  w.settings().netClass = 0;
  w.Type(QStringLiteral("NET"));
  cCmdNet* command = NetCommandOf(w);
  ASSERT_NE(command, nullptr);
  // The loose end of CLK, a net of class 1.
  w.Click(int32_t(-15.24 * Mm), int32_t(2.54 * Mm));
  EXPECT_EQ(w.settings().netClass, 1) << "new wires take the class of the net they belong to";
  // The user's own class, kept while the setting holds that of CLK, so that it can be put back
  // when the net ends.
  EXPECT_EQ(command->GetSavedNetClass(), 0);
  EXPECT_EQ(command->GetAttached(), static_cast<oAny*>(command->GetBend()));
  w.MoveTo(int32_t(-25.4 * Mm), int32_t(2.54 * Mm));
  w.Escape();
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_EQ(w.settings().netClass, 0);
  EXPECT_EQ(w.window->GetStatusDetail(), QStringLiteral("Left-click to start net wire"));
  EXPECT_EQ(w.undo().GetUndoPosition(), 0) << "nothing was drawn";
}

TEST(NetCommand, BreakoutHandsItsWordsAndClickOver)
{
  // Declared outside the window's block, because the spies write to it through a pointer up to
  // their deletion, which is logged too.
  QStringList log;
  const cCommandBuilder previous = SetCommandBuilderHook([&log](int code) -> cCommand* {
    // Null leaves a command to the normal builder, so NET itself is the real one and NETBREAKOUT
    // alone is swapped for the spy.
    if (code != cmdNetbreakout)
      return nullptr;
    auto* spy = new CommandTest::tSpyCommand(&log);
    spy->onWord = [](const QString&) { return cCommand::csContinue; };
    return spy;
  });
  {
    tGatesWindow w;
    w.Type(QStringLiteral("NET BREAKOUT A 2"));
    EXPECT_EQ(log, QStringList({QStringLiteral("Start"), QStringLiteral("Word A"), QStringLiteral("Word 2"),
                                QStringLiteral("AfterParameters")}));
    w.Type(QStringLiteral("NET BREAKOUT X (5.08 2.54)"));
    // The first hand-over's command went when the second started.
    log.removeAll(QStringLiteral("deleted Netbreakout"));
    // The first hand-over left four entries, checked above. With the deletion entry taken out
    // first, cutting four leaves those of the second.
    log = log.mid(4);
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.mid(0, 3), QStringList({QStringLiteral("Start"), QStringLiteral("Word X"),
                                          QStringLiteral("AfterParameters")}));
    EXPECT_TRUE(log.contains(QStringLiteral("Click %1 %2").arg(int32_t(5.08 * Mm)).arg(int32_t(2.54 * Mm))))
      << Joined(log).toStdString();
    w.window->EndCommand(true);
  }
  // The hook holds a reference to the local log, so it must not stay installed after this test.
  SetCommandBuilderHook(previous);
}

TEST(NetCommand, TheProgramDrawsANetFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // The run works on a copy in the temporary folder, since WRITE saves over the opened file and
  // the fixture must stay as it is for other tests.
  const QString schematic = home.filePath(QStringLiteral("gates.sch"));
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(GatesTest::GatesFixture())));
  const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
    {QStringLiteral("-C"), QStringLiteral("NET GND (0 40) (10 40) (10 40); WRITE; QUIT"), schematic},
    commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  EXPECT_TRUE(NetXml(saved, QStringLiteral("GND"))
                .contains(QStringLiteral("<wire x1=\"0\" y1=\"40\" x2=\"10\" y2=\"40\" width=\"0.1524\" layer=\"91\"/>")))
    << saved.toStdString();
}

} // namespace NetTest
