// PINSWAP on the sheet of gates and on its board, alone and as a pair: pins and pads
// that exchange their nets and signals, with the partner following, and the refusals.
#include "commands/d_pinswap.h"
#include "messages.h"
#include "model/o_contac.h"

#include "file_contents.h"
#include "gates_window.h"
#include "headless_run.h"
#include "placing_window.h"
#include "process_runner.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace PinswapTest {

using GatesTest::PinRefs;
using GatesTest::SignalPads;
using GatesTest::tGatesWindow;
using PlacingTest::Mm;
using PlacingTest::TypeAndCheckUndo;

// Puts a bar between the texts, so one comparison covers their number, order and wording. An empty
// list gives an empty string, which lets a table row with an empty message stand for "no answer at
// all".
QString Joined(const QStringList& texts)
{
  return texts.join(QLatin1Char('|'));
}

// The board of gates alone, in millimetres, IC1 at (20 20): its pad n of the lower row
// lies at (12.38 + 2.54 (n - 1), 16.19).
class tBoardWindow : public PlacingTest::tPlacingWindow
{
public:
  // Loads only the board file, so PINSWAP finds no schematic to consult here; the linked case is
  // tested through tGatesPair.
  tBoardWindow() : tPlacingWindow(wkBoard, QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/gates.brd")) {}
};

TEST(PinswapCommand, TwoInputsOfOneGateSwapTheirNets)
{
  tGatesWindow w;
  // The first point is I0 of gate A, the second I1. The last argument is the number of undo steps
  // the line has to leave, 0 for a refusal.
  TypeAndCheckUndo(w, QStringLiteral("PINSWAP (-7.62 2.54) (-7.62 -2.54)"), 1);
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
  const QString xml = w.Xml();
  // CLK has to arrive on I1 and N$3 on I0. Checking both nets tells an exchange from a net that
  // merely moved to the other pin.
  EXPECT_EQ(Joined(PinRefs(xml, QStringLiteral("CLK"))), QStringLiteral("IC1.A.I1"));
  EXPECT_EQ(Joined(PinRefs(xml, QStringLiteral("N$3"))), QStringLiteral("IC1.A.I0"));
}

TEST(PinswapCommand, RefusedPinsChangeNothing)
{
  // The rows reach different checks: pins of two gates, two pins already on one net, a pin whose
  // SwapLevel is 0, and a first point with no pin under it. In the third row the second pin is
  // swappable, so one bad pin is enough to refuse.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    // I0 of A and I0 of B: two gates.
    {"PINSWAP (-7.62 2.54) (-7.62 -17.78)", "Can't swap pin I0 and I0"},
    // Both inputs of B are on X.
    {"PINSWAP (-7.62 -17.78) (-7.62 -22.86)", "Pins belong to same net!"},
    {"PINSWAP (7.62 0) (-7.62 2.54)", "Pin O has SwapLevel 0 and therefore can't be swapped!"},
    {"PINSWAP (30 40) (-7.62 2.54)", "No object selected!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A window per row keeps the answers and undo steps of one refusal out of the next.
    tGatesWindow w;
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), 0);
    // The whole list is compared, so a second message after the expected one would fail as well.
    EXPECT_EQ(w.answers.Texts(), QStringList{QString::fromLatin1(c.message)});
  }
}

TEST(PinswapCommand, ClickedPinsSwapOnePairAtATime)
{
  tGatesWindow w;
  w.ShowAllLayers();
  w.Type(QStringLiteral("PINSWAP"));
  // The cast gives null both when no command is running and when another one is, and the assertion
  // then ends the test before any click is sent.
  ASSERT_NE(dynamic_cast<cCmdPinswap*>(w.running()), nullptr);
  EXPECT_EQ(w.window->GetStatusDetail(), QStringLiteral("Left-click to select first pin to swap"));
  w.Click(int32_t(-7.62 * Mm), int32_t(2.54 * Mm));
  EXPECT_EQ(w.window->GetStatusDetail(), QStringLiteral("Left-click to select second pin to swap"));
  // Between the two clicks the pseudo object marks the chosen pin; it has to be gone once the swap
  // is done, as checked below.
  EXPECT_NE(w.canvas().GetPseudoObject(), nullptr) << "the first pin is highlighted";
  w.Click(int32_t(-7.62 * Mm), int32_t(-2.54 * Mm));
  // The window is new, so position 1 means that the two clicks together made a single undo step.
  EXPECT_EQ(w.undo().GetUndoPosition(), 1);
  EXPECT_EQ(w.canvas().GetPseudoObject(), nullptr);
  EXPECT_EQ(Joined(PinRefs(w.Xml(), QStringLiteral("CLK"))), QStringLiteral("IC1.A.I1"));
  // The command goes on after a swap and asks for a first pin again, so further pairs need no new
  // PINSWAP.
  EXPECT_EQ(w.window->GetStatusDetail(), QStringLiteral("Left-click to select first pin to swap"));
}

TEST(PinswapCommand, ALibraryRefusesTheCommand)
{
  PlacingTest::tLibraryWindow w;
  w.EditPackage();
  w.Type(QStringLiteral("PINSWAP"));
  EXPECT_EQ(w.answers.Texts(),
            QStringList{QStringLiteral("The Pinswap command can only be used in a board or schematic!")});
  // A refused command must not stay active, or later clicks in the library would go to it.
  EXPECT_EQ(w.running(), nullptr);
}

TEST(PinswapCommand, ABoardWithoutSchematicSwapsAnyTwoPadsOfOneElement)
{
  // The clk column is the pad expected on CLK after the line: IC1.2 if pads 1 and 2 were
  // exchanged, IC1.1 if nothing happened. Pad positions follow from the formula above, for example
  // pad 4 at 12.38 + 2.54 * 3 = 20.
  const struct {
    const char* line;
    int steps;
    const char* message;
    const char* clk;
  } cases[] = {
    // Pads 1 (CLK) and 2 (N$3) of IC1.
    {"PINSWAP (12.38 16.19) (14.92 16.19)", 1, "", "IC1.2"},
    // Pad 1 of IC1 and pad 1 of IC2.
    {"PINSWAP (12.38 16.19) (37.38 16.19)", 0, "Can't swap pads that belong to different parts!", "IC1.1"},
    // Pads 4 and 5 are both on X.
    {"PINSWAP (20 16.19) (22.54 16.19)", 0, "Pins belong to same net!", "IC1.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tBoardWindow w;
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), c.steps);
    // For the row that succeeds, the empty message matches the empty string that Joined makes of
    // no answers.
    EXPECT_EQ(Joined(w.answers.Texts()), QString::fromLatin1(c.message));
    EXPECT_EQ(Joined(SignalPads(w.Xml(), QStringLiteral("CLK"))), QString::fromLatin1(c.clk));
  }
}

TEST(PinswapCommand, ClickedPadsOfOneElementSwapTheirSignals)
{
  tBoardWindow w;
  w.ShowAllLayers();
  w.Type(QStringLiteral("PINSWAP"));
  ASSERT_NE(dynamic_cast<cCmdPinswap*>(w.running()), nullptr);
  w.Click(int32_t(12.38 * Mm), int32_t(16.19 * Mm));
  EXPECT_EQ(w.window->GetStatusDetail(), QStringLiteral("Left-click to select second pin to swap"));
  EXPECT_NE(w.canvas().GetPseudoObject(), nullptr) << "the first pad is highlighted";
  w.Click(int32_t(14.92 * Mm), int32_t(16.19 * Mm));
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
  EXPECT_EQ(w.undo().GetUndoPosition(), 1);
  // N$3 is checked along with CLK, so the signal that was on pad 2 must have come back to pad 1.
  EXPECT_EQ(Joined(SignalPads(w.Xml(), QStringLiteral("CLK"))), QStringLiteral("IC1.2"));
  EXPECT_EQ(Joined(SignalPads(w.Xml(), QStringLiteral("N$3"))), QStringLiteral("IC1.1"));
}

TEST(PinswapCommand, ARightClickMovesTheChoiceAmongThePadsUnderTheClick)
{
  tBoardWindow w;
  w.ShowAllLayers();
  w.Type(QStringLiteral("PINSWAP"));
  auto* command = dynamic_cast<cCmdPinswap*>(w.running());
  ASSERT_NE(command, nullptr);
  // Midway between pads 1 and 2 of IC1.
  const int32_t x = int32_t(13.65 * Mm), y = int32_t(16.19 * Mm);
  // x is (12.38 + 14.92) / 2 = 13.65, equally far from both pads, so the click can't decide and
  // the picker holds both as candidates.
  w.Click(x, y);
  ASSERT_TRUE(command->GetPadPicker().IsChoosing());
  ASSERT_EQ(command->GetPadPicker().GetCandidates().size(), 2u);
  const oContact* first = command->GetPadPicker().GetCurrentPad();
  // With two candidates, one right click has to move on to the other pad without taking it; the
  // picker is still choosing afterwards.
  w.Click(x, y, Qt::RightButton);
  const oContact* second = command->GetPadPicker().GetCurrentPad();
  ASSERT_NE(second, first);
  // The highlight on the canvas must follow the picker, since it is how the user sees which pad a
  // left click would take. The cast brings both pointers to the base type for the comparison.
  EXPECT_EQ(w.canvas().GetHighlightObject(), static_cast<const oAny*>(second));
  // The left button takes the highlighted pad; the other one is clicked directly.
  w.Click(x, y);
  EXPECT_FALSE(command->GetPadPicker().IsChoosing());
  // The test doesn't rely on which pad the picker offers first. If the right click led to pad 2,
  // the next click goes to pad 1 at 12.38, otherwise to pad 2 at 14.92; both ways end with CLK on
  // pad 2.
  const bool secondIsPad2 = second->GetName() == QLatin1String("2");
  w.Click(int32_t((secondIsPad2 ? 12.38 : 14.92) * Mm), y);
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
  EXPECT_EQ(Joined(SignalPads(w.Xml(), QStringLiteral("CLK"))), QStringLiteral("IC1.2"));
}

TEST(PinswapCommand, PadsOfAPairAreCheckedAgainstTheSchematic)
{
  // Pad 12 lies straight above pad 3, both at x 17.46, in the upper row at y 23.81. The rows fail
  // in turn for a pad without a placed pin, for pins of two gates and for a pin with SwapLevel 0;
  // the last message names both pin and pad.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    // Pad 12 is I0 of gate D, which is not placed.
    {"PINSWAP (17.46 23.81) (14.92 16.19)", "Pad 12 has no corresponding pin used in the schematic!"},
    // Pad 1 is I0 of gate A, pad 4 I0 of gate B.
    {"PINSWAP (12.38 16.19) (20 16.19)", "Can't swap pins that belong to different gates!"},
    // Pad 3 is the output of A.
    {"PINSWAP (17.46 16.19) (12.38 16.19)", "Pin O (Pad 3) has SwapLevel 0 and therefore can't be swapped!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    GatesTest::tGatesPair pair;
    // The link is a precondition: these refusals come from looking up the pins of the pads in the
    // schematic.
    ASSERT_TRUE(pair.IsLinked());
    // Both drawings are kept as text, because a refusal in the board window must leave the partner
    // untouched too.
    const QString schematic = pair.SchematicXml();
    const QString board = pair.BoardXml();
    TypeCommandLine(pair.boardWindow, QString::fromLatin1(c.line));
    EXPECT_EQ(pair.answers.Texts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(pair.SchematicXml(), schematic);
    EXPECT_EQ(pair.BoardXml(), board);
  }
}

TEST(PinswapCommand, SwappedPadsOfAPairTakeTheSchematicAlong)
{
  GatesTest::tGatesPair pair;
  ASSERT_TRUE(pair.IsLinked());
  const QString schematic = pair.SchematicXml();
  const QString board = pair.BoardXml();
  TypeCommandLine(pair.boardWindow, QStringLiteral("PINSWAP (12.38 16.19) (14.92 16.19)"));
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
  EXPECT_EQ(Joined(SignalPads(pair.BoardXml(), QStringLiteral("CLK"))), QStringLiteral("IC1.2"));
  EXPECT_EQ(Joined(PinRefs(pair.SchematicXml(), QStringLiteral("CLK"))), QStringLiteral("IC1.A.I1"));
  // Undo is called in the board window only, yet both drawings must return to their earlier text:
  // the swap in the schematic is taken back together with the one on the board.
  pair.boardWindow->GetDrawWindow()->GetUndoHandler().Undo(false);
  EXPECT_EQ(pair.BoardXml(), board);
  EXPECT_EQ(pair.SchematicXml(), schematic);
}

TEST(PinswapCommand, SwappedPinsOfAPairTakeTheBoardAlong)
{
  GatesTest::tGatesPair pair;
  ASSERT_TRUE(pair.IsLinked());
  const QString board = pair.BoardXml();
  // The same exchange as in the test before, started from the other side: I0 and I1 of gate A are
  // pads 1 and 2 of IC1, so CLK has to end on pad 2.
  TypeCommandLine(pair.schematicWindow, QStringLiteral("PINSWAP (-7.62 2.54) (-7.62 -2.54)"));
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
  EXPECT_EQ(Joined(SignalPads(pair.BoardXml(), QStringLiteral("CLK"))), QStringLiteral("IC1.2"));
  // Undoing in the schematic must carry the board back as well.
  pair.schematicWindow->GetDrawWindow()->GetUndoHandler().Undo(false);
  EXPECT_EQ(pair.BoardXml(), board);
}

TEST(PinswapCommand, TheProgramSwapsPinsFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("gates.sch"));
  // WRITE saves over the file that was opened, so the run works on a copy in the temporary
  // directory and the fixture stays as it is.
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(GatesTest::GatesFixture())));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("PINSWAP (-7.62 2.54) (-7.62 -2.54); WRITE; QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  // The file is read back after the process has ended, so this checks what was saved and not the
  // state in memory.
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  EXPECT_EQ(Joined(PinRefs(saved, QStringLiteral("CLK"))), QStringLiteral("IC1.A.I1")) << saved.toStdString();
}

} // namespace PinswapTest
