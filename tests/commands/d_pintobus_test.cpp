// PINTOBUS in a schematic window: the stubs from the pins of U1 to the selected bus, the
// pins that already have nets, a part that faces away, stubs that would land on a net,
// the refusals, the options it turns off and puts back, and a run through kelvo -C.
#include "commands/d_name.h"
#include "commands/d_pintobus.h"
#include "commands/undo.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_pin.h"
#include "model/o_symbol.h"
#include "model/o_sheet.h"

#include "breakout_window.h"
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace BreakoutTest {

using PlacingTest::FirstDifference;

namespace {

// The segment of D[0..7] beside U1.
const tPoint PartBusStart(-8 * G, -24 * G);
// In grid steps the segment stands at x -8 from y -24 up to -12. A step is 2.54 mm, so the same
// bus is at x -20.32 in the lines typed in millimetres.
const tPoint PartBusEnd(-8 * G, -12 * G);

// Adds to the breakout window what the tests share: selecting the bus beside U1, and running a
// line that has to be one undo step.
class tPinWindow : public tBreakoutWindow
{
public:
  // The assertion leaves only this function when the wire isn't found; the calling test is marked
  // as failed but runs on, with no bus selected.
  void SelectPartBus()
  {
    oWire* wire = BusWire(PartBusStart, PartBusEnd);
    ASSERT_NE(wire, nullptr);
    drawing()->SetObjectSelected(wire, true);
  }
  // Types the line and checks that one undo takes all it did back.
  void TypeOneStep(const QString& text)
  {
    // Text and undo position are taken before the line is typed and the answers are cleared, so
    // earlier NET lines in a test don't count.
    const QString before = Xml();
    const int position = undo().GetUndoPosition();
    answers.Clear();
    Type(text);
    // Must hold before Undo is called: with no new step, the undo would take back something older,
    // and with several it would take back only the last.
    ASSERT_EQ(undo().GetUndoPosition() - position, 1) << text.toStdString();
    const QString after = Xml();
    undo().Undo(false);
    EXPECT_EQ(FirstDifference(Xml(), before), "") << text.toStdString();
    // Redo leaves the drawing as the command made it, so the caller can go on to check the stubs.
    undo().Redo(false);
    EXPECT_EQ(FirstDifference(Xml(), after), "") << text.toStdString();
  }
};

QString Joined(const QStringList& texts)
{
  return texts.join(QLatin1Char('|'));
}

// The stub of a pin at y (grid steps) of U1's left side to the bus at x -8 steps.
QString Stub(const QString& name, int y)
{
  // Stub("D0", -17) gives "D0: (-3 -17)-(-7 -17) (-7 -17)-(-8 -16) label (-7 -17)": level from the
  // pin to one step before the bus, then a diagonal up to it, with the label at the bend.
  return QStringLiteral("%1: (-3 %2)-(-7 %2) (-7 %2)-(-8 %3) label (-7 %2)").arg(name).arg(y).arg(y + 1);
}

} // namespace

TEST(PinToBusCommand, ThePinsOfAPartGetStubsToTheSelectedBusInOneStep)
{
  tPinWindow w;
  w.settings().wireBend = 3;
  w.settings().textAlign = 8;
  w.settings().xref = true;
  // Taken after the three settings are changed, so the comparison at the end is with the user's
  // own state and not with that of a new window.
  const tValues values = w.Values();
  w.SelectPartBus();
  w.TypeOneStep(QStringLiteral("PINTOBUS U1"));
  EXPECT_EQ(Joined(w.answers.Texts()), "");
  EXPECT_EQ(w.Stubs(), (QStringList{Stub("D0", -17), Stub("D1", -18), Stub("D2", -19), Stub("D3", -20)}));
  EXPECT_EQ(w.Values(), values);
  // Saved options left behind, or the progress flag still up, would outlast the command and reach
  // whatever runs next.
  EXPECT_FALSE(cCmdPinToBus::HasSavedOptions());
  EXPECT_FALSE(BreakoutInProgress);
  EXPECT_EQ(w.running(), nullptr);
}

TEST(PinToBusCommand, RefusalsChangeNothing)
{
  struct Row {
    const char* what;
    bool selectBus;
    const char* text;
    const char* message;
  };
  // The blank at the end belongs to the message; the comparison is exact.
  const char* const howTo =
    "From the command line, with one or more buses selected, start this command then click on the part to "
    "breakout. Alternatively, right-click on a part or selection of parts, with one or more busses selected and "
    "choose 'Connect pins to bus' from the context menu. ";
  // The point in the second row is (-8 -18) in grid steps, on the selected bus. A row with a null
  // message only asks for exactly one answer, whatever its wording.
  const Row rows[] = {
    {"no bus selected", false, "PINTOBUS U1", "Select a bus to connect to first"},
    {"a bus wire instead of a part", true, "PINTOBUS (-20.32 -45.72)", howTo},
    {"no such part", true, "PINTOBUS U9", nullptr},
  };
  for (const Row& row : rows) {
    tPinWindow w;
    if (row.selectBus)
      w.SelectPartBus();
    const tValues values = w.Values();
    const QString before = w.Xml();
    const int position = w.undo().GetUndoPosition();
    w.answers.Clear();
    w.Type(QString::fromLatin1(row.text));
    // Has to stop the test when there is no answer, because first() below needs a list that isn't
    // empty.
    ASSERT_EQ(w.answers.Texts().size(), 1) << row.what << ": " << Joined(w.answers.Texts()).toStdString();
    if (row.message)
      EXPECT_EQ(w.answers.Texts().first(), QString::fromLatin1(row.message)) << row.what;
    EXPECT_EQ(w.undo().GetUndoPosition(), position) << row.what;
    EXPECT_EQ(FirstDifference(w.Xml(), before), "") << row.what;
    EXPECT_EQ(w.Values(), values) << row.what;
    EXPECT_FALSE(cCmdPinToBus::HasSavedOptions()) << row.what;
  }
}

TEST(PinToBusCommand, AClickedPartIsConnectedLikeANamedOne)
{
  tPinWindow w;
  w.SelectPartBus();
  w.answers.Clear();
  w.Type(QStringLiteral("PINTOBUS"));
  // The click lies one step to the right of the pin ends at x -3. The result has to equal that of
  // PINTOBUS U1.
  w.Click(-2 * G, -20 * G);
  EXPECT_EQ(Joined(w.answers.Texts()), "");
  EXPECT_EQ(w.Stubs(), (QStringList{Stub("D0", -17), Stub("D1", -18), Stub("D2", -19), Stub("D3", -20)}));
}

TEST(PinToBusCommand, PinsWithNetsAreSkippedAndNamedAfterTheOthersAreConnected)
{
  tPinWindow w;
  // D1 and D2 get a net of their own, one step to the left.
  w.Type(QStringLiteral("NET P1 (-7.62 -45.72) (-10.16 -45.72) (-10.16 -45.72);"));
  w.Type(QStringLiteral("NET P2 (-7.62 -48.26) (-10.16 -48.26) (-10.16 -48.26);"));
  // Stubs() lists these two nets as well, which is why the count at the end is 4: P1, P2 and the
  // new stubs of D0 and D3.
  ASSERT_EQ(w.Stubs().size(), 2) << Joined(w.Stubs()).toStdString();
  w.SelectPartBus();
  w.TypeOneStep(QStringLiteral("PINTOBUS U1"));
  EXPECT_EQ(w.answers.Texts(),
            QStringList{QStringLiteral("Pins D1, D2 skipped due to existing connected nets.  To connect to bus from "
                                       "these pins, remove the nets attached to these pins first.")});
  const QStringList stubs = w.Stubs();
  // Looked up by content and not by position, as P1 and P2 are in the same list.
  EXPECT_TRUE(stubs.contains(Stub("D0", -17))) << Joined(stubs).toStdString();
  EXPECT_TRUE(stubs.contains(Stub("D3", -20))) << Joined(stubs).toStdString();
  EXPECT_EQ(stubs.size(), 4) << Joined(stubs).toStdString();
}

TEST(PinToBusCommand, APartFacingAwayIsNamedAndGetsNothing)
{
  tPinWindow w;
  w.SelectPartBus();
  w.answers.Clear();
  // Typed directly, since TypeOneStep insists on an undo step and nothing is to be drawn here.
  w.Type(QStringLiteral("PINTOBUS U2"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("No new matching connections found for part U2, "
                                                          "Connections are made where part pin names match bus "
                                                          "member names.")});
  EXPECT_EQ(w.Stubs(), QStringList());
  EXPECT_FALSE(cCmdPinToBus::HasSavedOptions());
}

TEST(PinToBusCommand, APartTurnedToFaceTheBusFromTheLeftGetsRightAlignedLabels)
{
  tPinWindow w;
  w.SelectPartBus();
  w.TypeOneStep(QStringLiteral("PINTOBUS U3"));
  EXPECT_EQ(Joined(w.answers.Texts()), "");
  // From the pin to one step short of the bus, then up to the bus; labels end at the bend.
  QStringList expected;
  // Mirrors U1: the pins end at x -13, left of the bus, and the bend is at -9. For i = 0 the wire
  // runs from (-13 -23) to (-9 -23) and up to (-8 -22). D0 is now the lowest pin and D3, at y -20,
  // the highest.
  for (int i = 0; i < 4; ++i) {
    const int y = -23 + i;
    expected << QStringLiteral("D%1: (-13 %2)-(-9 %2) (-9 %2)-(-8 %3) label (-9 %2) align 2").arg(i).arg(y).arg(y + 1);
  }
  EXPECT_EQ(w.Stubs(), expected);
}

TEST(PinToBusCommand, APinNameInSmallLettersMatchesTheBusMember)
{
  tPinWindow w;
  oInstance* u1 = w.sheet()->FindInstanceByPartName(QStringLiteral("U1"));
  ASSERT_NE(u1, nullptr);
  oPin* pin = nullptr;
  for (oPin* candidate : u1->GetGate()->GetSymbol()->GetPins())
    if (candidate->GetName() == QLatin1String("D3"))
      pin = candidate;
  ASSERT_NE(pin, nullptr);
  // Renames the pin in the symbol itself, without a command, so the undo position isn't touched
  // before TypeOneStep reads it.
  pin->SetName(QStringLiteral("d3"));
  w.SelectPartBus();
  w.TypeOneStep(QStringLiteral("PINTOBUS U1"));
  EXPECT_EQ(Joined(w.answers.Texts()), "");
  const QStringList stubs = w.Stubs();
  ASSERT_EQ(stubs.size(), 4) << Joined(stubs).toStdString();
  // The part after the colon is the geometry and must be that of D3. The net name is compared in
  // capitals below, so either spelling of it is accepted.
  EXPECT_EQ(stubs[3].section(QLatin1Char(':'), 1), Stub("D3", -20).section(QLatin1Char(':'), 1));
  EXPECT_EQ(stubs[3].section(QLatin1Char(':'), 0, 0).toUpper(), QStringLiteral("D3"));
}

TEST(PinToBusCommand, StubsThatWouldLandOnANetDrawNothingAndPutTheValuesBack)
{
  tPinWindow w;
  // Through the bend of d3's stub.
  w.Type(QStringLiteral("NET BLOCK (-17.78 -53.34) (-17.78 -48.26) (-17.78 -48.26);"));
  // In grid steps BLOCK runs from (-7 -21) to (-7 -19), and D3's stub would bend at (-7 -20) in
  // between. The stubs of D0 and D1 would be clear of it, but one collision is enough for nothing
  // to be drawn.
  w.SelectPartBus();
  w.settings().wireBend = 1;
  w.settings().textAlign = 5;
  w.settings().xref = true;
  const tValues values = w.Values();
  // Read after BLOCK is drawn, so that net has to survive while no stub may be added.
  const QString before = w.Xml();
  const int position = w.undo().GetUndoPosition();
  w.answers.Clear();
  w.Type(QStringLiteral("PINTOBUS U1"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Some connections could not be made.  In order to use the "
                                                          "PINTOBUS command, remove/move the nets near the locations "
                                                          "where breakout nets would be.\n")});
  EXPECT_EQ(w.undo().GetUndoPosition(), position);
  EXPECT_EQ(FirstDifference(w.Xml(), before), "");
  EXPECT_EQ(w.Values(), values);
  EXPECT_FALSE(BreakoutInProgress);
  EXPECT_FALSE(cCmdPinToBus::HasSavedOptions());
}

TEST(PinToBusCommand, AFollowUpThatCannotStartStillPutsTheOptionsBack)
{
  tPinWindow w;
  w.SelectPartBus();
  // The PINTOBUS that the script ends with finds no bus selected.
  int built = 0;
  // The hook sees the code of a command about to be built. It counts the PINTOBUS ones and clears
  // the selection at the second; returning null leaves the building to the program, as the stubs
  // of the first one show.
  const cCommandBuilder previous = SetCommandBuilderHook([&](int code) -> cCommand* {
    if (code == cmdPintobus && ++built == 2)
      w.drawing()->ClearSelection();
    return nullptr;
  });
  w.answers.Clear();
  w.Type(QStringLiteral("PINTOBUS U1"));
  // The hook refers to built and w, locals of this test, so the previous one has to be back before
  // they go out of scope.
  SetCommandBuilderHook(previous);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Select a bus to connect to first")});
  // The stubs were drawn before the follow-up was refused, and they stay.
  EXPECT_EQ(w.Stubs().size(), 4);
  // Even though the second PINTOBUS never started, both options must read as switched on again.
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QStringLiteral("1"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.AutoEndNet")), QStringLiteral("1"));
  EXPECT_FALSE(cCmdPinToBus::HasSavedOptions());
  EXPECT_FALSE(BreakoutInProgress);
}

TEST(PinToBusCommand, TheProgramConnectsAPartFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("breakout.sch"));
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(BreakoutFixture())));
  // The GROUP point is (-8 -14) in grid steps, on the bus beside U1. It does in the script what
  // SelectPartBus does in the window tests, and without it PINTOBUS would ask for a bus.
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("GROUP (-20.32 -35.56); PINTOBUS U1; WRITE; QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  // Only the start of the net element is searched for, up to the name, so its other attributes
  // don't matter here.
  for (const char* net : {"D0", "D1", "D2", "D3"})
    EXPECT_TRUE(saved.contains(QStringLiteral("<net name=\"%1\"").arg(QLatin1String(net)))) << net << "\n"
                                                                                                << saved.toStdString();
}

} // namespace BreakoutTest
