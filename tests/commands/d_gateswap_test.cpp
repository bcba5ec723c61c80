// GATESWAP on the sheet of gates: named and clicked gates exchanged with the nets
// following, a placed gate turned into an unplaced one, the refusals, the pin check
// against a board, and a run through kelvo -C.
#include "commands/d_gateswap.h"
#include "messages.h"

#include "file_contents.h"
#include "gates_window.h"
#include "headless_run.h"
#include "placing_window.h"
#include "process_runner.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace GateswapTest {

using GatesTest::PinRefs;
using GatesTest::tGatesWindow;
using PlacingTest::Elements;
using PlacingTest::Mm;
using PlacingTest::TypeAndCheckUndo;

// GATESWAP is run in three settings: a single schematic window, a linked pair of schematic and
// board, and the built program. The outcome is read from the XML, where the instance elements show
// which gate stands at which place and the pin references show what the nets CLK and X connect.
// Before a swap, IC1A stands at (0 0) on CLK and IC1B at (0 -20.32) on X. Joined turns such lists
// into one string with "|" between the items, so that a table row can hold the expected list as
// plain text.
QString Joined(const QStringList& texts)
{
  return texts.join(QLatin1Char('|'));
}

TEST(GateswapCommand, SwappedGatesTakeTheNetsOfTheOtherPlace)
{
  const struct {
    const char* line;
    const char* instances;
    // The nets stay with the place, not with the gate. CLK belongs to (0 0), so after IC1A and
    // IC1B are swapped it lists IC1.B.I0, and X lists the two inputs of IC1.A.
    const char* clk;
    const char* x;
  } cases[] = {
    {"GATESWAP IC1A IC1B",
     "<instance part=\"IC1\" gate=\"B\" x=\"0\" y=\"0\" smashed=\"yes\"/>|<instance part=\"IC1\" gate=\"A\" x=\"0\" y=\"-20.32\" smashed=\"yes\"/>",
     "IC1.B.I0", "IC1.A.I0|IC1.A.I1"},
    // Gates of two parts with the same level and symbol.
    {"GATESWAP IC1A IC2C",
     "<instance part=\"IC2\" gate=\"C\" x=\"0\" y=\"0\" smashed=\"yes\"/>|<instance part=\"IC1\" gate=\"B\" x=\"0\" y=\"-20.32\" smashed=\"yes\"/>",
     "IC2.C.I0", "IC1.B.I0|IC1.B.I1"},
    // A gate that is not placed: the placed instance becomes it.
    {"GATESWAP IC1A IC1D",
     "<instance part=\"IC1\" gate=\"D\" x=\"0\" y=\"0\" smashed=\"yes\"/>|<instance part=\"IC1\" gate=\"B\" x=\"0\" y=\"-20.32\" smashed=\"yes\"/>",
     "IC1.D.I0", "IC1.B.I0|IC1.B.I1"},
    {"GATESWAP IC1D IC1A",
     "<instance part=\"IC1\" gate=\"D\" x=\"0\" y=\"0\" smashed=\"yes\"/>|<instance part=\"IC1\" gate=\"B\" x=\"0\" y=\"-20.32\" smashed=\"yes\"/>",
     "IC1.D.I0", "IC1.B.I0|IC1.B.I1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tGatesWindow w;
    // A swap makes one undo step, whether it exchanges two placed gates or turns one into an
    // unplaced gate. The refused swaps below pass 0.
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), 1);
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
    const QString xml = w.Xml();
    // Only the first two instances are compared, those at (0 0) and (0 -20.32). The swap changes
    // their part and gate but not their order or position.
    EXPECT_EQ(Joined(Elements(xml, QStringLiteral("instance")).mid(0, 2)), QString::fromLatin1(c.instances));
    EXPECT_EQ(Joined(PinRefs(xml, QStringLiteral("CLK"))), QString::fromLatin1(c.clk));
    EXPECT_EQ(Joined(PinRefs(xml, QStringLiteral("X"))), QString::fromLatin1(c.x));
  }
}

TEST(GateswapCommand, RefusedSwapsChangeNothing)
{
  const struct {
    const char* line;
    // Messages give the names in upper case, so "ic1a u1a" comes back as IC1A and U1A. IC1P and
    // IC1X are refused on their own, and the message names no second gate.
    const char* message;
  } cases[] = {
    {"GATESWAP IC1A IC1A", "Can't swap gate IC1A and IC1A"},
    {"GATESWAP IC1P IC1A", "Can't swap gate IC1P"},
    {"GATESWAP IC1X", "Unknown part: IC1X"},
    {"GATESWAP ic1a u1a", "Can't swap gate IC1A and U1A"},
    // C of IC1 lies on another sheet.
    {"GATESWAP IC1A IC1C", "Can't swap gate IC1A and IC1C"},
    {"GATESWAP IC1D IC2D", "Can't swap unused gates!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tGatesWindow w;
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), 0);
    EXPECT_EQ(w.answers.Texts(), QStringList{QString::fromLatin1(c.message)});
  }
}

TEST(GateswapCommand, ClickedGatesSwapAndTheCommandWaitsForTheNextPair)
{
  tGatesWindow w;
  w.ShowAllLayers();
  w.Type(QStringLiteral("GATESWAP"));
  // Kept to show at the end that the very same command is still running after the swap.
  auto* command = dynamic_cast<cCmdGateswap*>(w.running());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(w.window->GetStatusDetail(), QStringLiteral("Left-click to select first gate to swap"));
  w.Click(0, 0);
  // Counts the gates picked so far: 1 after the first click, and 0 again once the second click has
  // completed the pair.
  EXPECT_EQ(command->GetCount(), 1);
  EXPECT_EQ(w.window->GetStatusDetail(), QStringLiteral("Left-click to select second gate to swap"));
  EXPECT_NE(w.canvas().GetPseudoObject(), nullptr) << "the first gate is highlighted";
  // The place of IC1B, 20.32 mm below the first gate, converted to the integer units of the
  // drawing.
  w.Click(0, int32_t(-20.32 * Mm));
  EXPECT_EQ(command->GetCount(), 0);
  EXPECT_EQ(w.canvas().GetPseudoObject(), nullptr);
  EXPECT_EQ(w.undo().GetUndoPosition(), 1);
  EXPECT_EQ(Joined(PinRefs(w.Xml(), QStringLiteral("CLK"))), QStringLiteral("IC1.B.I0"));
  EXPECT_EQ(w.running(), command);
}

TEST(GateswapCommand, AGateWithAPinOnTwoPadsIsRefusedWhenABoardFollows)
{
  GatesTest::tGatesPair pair;
  ASSERT_TRUE(pair.IsLinked());
  const QString schematic = pair.SchematicXml();
  const QString board = pair.BoardXml();
  // One gate is enough: the refusal comes before a second one is named.
  TypeCommandLine(pair.schematicWindow, QStringLiteral("GATESWAP U1A"));
  EXPECT_EQ(pair.answers.Texts(),
            QStringList{QStringLiteral("Can't swap gate 'U1A' because pin 'VCC' is connected to several pads!")});
  EXPECT_EQ(pair.SchematicXml(), schematic);
  EXPECT_EQ(pair.BoardXml(), board);
}

TEST(GateswapCommand, TheBoardFollowsASwapAndOneUndoTakesBothBack)
{
  GatesTest::tGatesPair pair;
  ASSERT_TRUE(pair.IsLinked());
  const QString schematic = pair.SchematicXml();
  const QString board = pair.BoardXml();
  TypeCommandLine(pair.schematicWindow, QStringLiteral("GATESWAP IC1A IC1B"));
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
  const QString swapped = pair.BoardXml();
  // The pads follow the pins. CLK now reaches input I0 of gate B, which is pad 4, and X reaches
  // the two inputs of gate A, pads 1 and 2.
  EXPECT_EQ(GatesTest::SignalPads(swapped, QStringLiteral("CLK")), QStringList{QStringLiteral("IC1.4")});
  EXPECT_EQ(GatesTest::SignalPads(swapped, QStringLiteral("X")),
            QStringList({QStringLiteral("IC1.1"), QStringLiteral("IC1.2")}));
  // Undo is called on the schematic's handler only, and the board has to go back along with it.
  pair.schematicWindow->GetDrawWindow()->GetUndoHandler().Undo(false);
  EXPECT_EQ(pair.SchematicXml(), schematic);
  EXPECT_EQ(pair.BoardXml(), board);
}

TEST(GateswapCommand, TheProgramSwapsGatesFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("gates.sch"));
  // The run works on a copy, because WRITE without a name saves into the file that was opened.
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(GatesTest::GatesFixture())));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("GATESWAP IC1A IC1B; WRITE; QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  // Read from the file on disk, so this checks what the program saved and not just what it held in
  // memory.
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  EXPECT_TRUE(saved.contains(QStringLiteral("<instance part=\"IC1\" gate=\"B\" x=\"0\" y=\"0\" smashed=\"yes\"/>"))) << saved.toStdString();
  EXPECT_EQ(Joined(PinRefs(saved, QStringLiteral("CLK"))), QStringLiteral("IC1.B.I0"));
}

} // namespace GateswapTest
