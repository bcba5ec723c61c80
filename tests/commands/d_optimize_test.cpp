// OPTIMIZE through an editor window: which wire pairs join, names that match nothing,
// and the optimizing option that the command switches on only while it runs.
#include "edit_board.h"

#include "commands/d_optimize.h"
#include "draw_window.h"
#include "commands/undo.h"
#include "kelvorc.h"
#include "scoped_setting.h"

#include <QByteArray>

#include <gtest/gtest.h>

using namespace EditBoard;

namespace OptimizeTest {

// Pairs of wires in line: free ones in STRAIGHT and SECOND, two meeting at R1's pad 1 in PAD,
// three ends at one point in TEE.
QByteArray OptimizeBoardText()
{
  // The new signals go in before the closing tag, and the replacement ends with that tag again.
  // The replace acts on every occurrence, so the base text must hold the tag just once. In
  // STRAIGHT the wires 5 to 10 and 10 to 15 meet at (10 30), where nothing else ends.
  QByteArray text(BoardText());
  text.replace("</signals>", R"(<signal name="STRAIGHT">
<wire x1="5" y1="30" x2="10" y2="30" width="0.254" layer="1"/>
<wire x1="10" y1="30" x2="15" y2="30" width="0.254" layer="1"/>
</signal>
<signal name="SECOND">
<wire x1="5" y1="45" x2="10" y2="45" width="0.254" layer="16"/>
<wire x1="10" y1="45" x2="15" y2="45" width="0.254" layer="16"/>
</signal>
<signal name="PAD">
<contactref element="R1" pad="1"/>
<wire x1="5" y1="20" x2="9" y2="20" width="0.254" layer="1"/>
<wire x1="9" y1="20" x2="9.5" y2="20" width="0.254" layer="1"/>
</signal>
<signal name="TEE">
<wire x1="20" y1="30" x2="25" y2="30" width="0.254" layer="1"/>
<wire x1="25" y1="30" x2="30" y2="30" width="0.254" layer="1"/>
<wire x1="25" y1="30" x2="25" y2="35" width="0.254" layer="1"/>
</signal>
</signals>)");
  return text;
}

// Counts the signal's direct children that are wires, so a joined pair shows as 1 where it was 2.
// The cast is there for the iterator, which takes a non-const list; nothing is changed.
int WireCount(oSignal* signal)
{
  int count = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    count += child->ToWire() ? 1 : 0;
  return count;
}

} // namespace OptimizeTest

using namespace OptimizeTest;

// Run with the option on and off, since the command must join the same wires either way and then
// put the user's value back.
TEST(OptimizeCommand, OnlyWiresInLineAtAFreePointJoin)
{
  for (const char* option : {"1", "0"}) {
    SCOPED_TRACE(option);
    cScopedSetting setting("Option.Optimizing", option);
    // A named variable, declared before the fixture, keeps the bytes behind constData() alive for
    // as long as the fixture exists.
    const QByteArray text = OptimizeBoardText();
    tEditBoard fixture(false, text.constData());
    const QString before = fixture.BoardXml();
    fixture.Type(QStringLiteral("OPTIMIZE;"));
    EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(WireCount(fixture.Signal("STRAIGHT")), 1);
    EXPECT_EQ(WireCount(fixture.Signal("SECOND")), 1);
    EXPECT_EQ(WireCount(fixture.Signal("PAD")), 2) << "a pad keeps wires apart";
    EXPECT_EQ(WireCount(fixture.Signal("TEE")), 3) << "a third end keeps them apart";
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QString::fromLatin1(option))
        << "the user's setting is back after the command";
    // STRAIGHT and SECOND were both joined, yet a single undo must restore the whole board and a
    // single redo must bring both joins back.
    cUndoHandler& log = fixture.canvas().GetUndoHandler();
    const QString after = fixture.BoardXml();
    log.Undo(false);
    EXPECT_EQ(fixture.BoardXml(), before);
    log.Redo(false);
    EXPECT_EQ(fixture.BoardXml(), after);
  }
}

// The name is matched without regard to case: "straight" joins STRAIGHT, and SECOND keeps its two
// wires.
TEST(OptimizeCommand, ANamedSignalAloneJoins)
{
  const QByteArray text = OptimizeBoardText();
  tEditBoard fixture(false, text.constData());
  fixture.Type(QStringLiteral("OPTIMIZE straight;"));
  EXPECT_EQ(WireCount(fixture.Signal("STRAIGHT")), 1);
  EXPECT_EQ(WireCount(fixture.Signal("SECOND")), 2);
  fixture.Type(QStringLiteral("OPTIMIZE GND;"));
  EXPECT_TRUE(fixture.answers.Contains(QStringLiteral("Unknown signal: GND")))
      << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(OptimizeCommand, AClickJoinsTheWiresOfTheClickedSignalOnly)
{
  const QByteArray text = OptimizeBoardText();
  tEditBoard fixture(false, text.constData());
  fixture.Type(QStringLiteral("OPTIMIZE"));
  // The point (7 30) lies on the first STRAIGHT wire, which runs from x 5 to 10 at y 30.
  fixture.ClickAt(7, 30);
  EXPECT_EQ(WireCount(fixture.Signal("STRAIGHT")), 1);
  EXPECT_EQ(WireCount(fixture.Signal("SECOND")), 2);
  fixture.Type(QStringLiteral(";"));
  EXPECT_EQ(WireCount(fixture.Signal("SECOND")), 2) << "after a click the end of the command joins nothing more";
}

TEST(OptimizeCommand, ANameInAPackageIsNoObjectToOptimize)
{
  cScopedSetting setting("Option.Optimizing", "0");
  DrawCommandTest::tDrawWindow w(DrawCommandTest::edPackage);
  w.settings().SetCurrentLayer(21);
  // Two wires in line that OPTIMIZE alone would join.
  w.Type(QStringLiteral("SET OPTIMIZING OFF; LINE 0.2 (0 0) (10 0) (20 0);"));
  // Makes sure the option is still off after drawing, so the wires 0 to 10 and 10 to 20 were not
  // already joined as they were drawn.
  ASSERT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QStringLiteral("0"));
  // Taken after the wires are drawn, so the comparisons below see only what OPTIMIZE does.
  const QString before = w.Xml();
  const int steps = w.undo().GetStepCount();
  w.Type(QStringLiteral("OPTIMIZE GND;"));
  EXPECT_EQ(w.messages(), QStringList{QStringLiteral("No object to optimize: GND")});
  EXPECT_EQ(w.Xml(), before);
  EXPECT_EQ(w.undo().GetStepCount(), steps);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QStringLiteral("0"));
  // The counter-check: these wires can be joined, so the unchanged drawing above was due to the
  // name and not to a lack of anything to join.
  w.Type(QStringLiteral("OPTIMIZE;"));
  EXPECT_NE(w.Xml(), before) << "without a name the package's wires join";
}

// Starting from both values shows that the end of the command restores the earlier setting: "0"
// goes back to off, and "1" is not switched off.
TEST(OptimizeCommand, TheOptionIsOnWhileTheCommandRuns)
{
  for (const char* option : {"0", "1"}) {
    SCOPED_TRACE(option);
    cScopedSetting setting("Option.Optimizing", option);
    const QByteArray text = OptimizeBoardText();
    tEditBoard fixture(false, text.constData());
    // Without a semicolon the command stays active and waits for clicks, which lets the option be
    // read in the middle of the run.
    fixture.Type(QStringLiteral("OPTIMIZE"));
    ASSERT_NE(fixture.running(), nullptr);
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QStringLiteral("1"));
    fixture.ClickAt(7, 30);
    EXPECT_EQ(WireCount(fixture.Signal("STRAIGHT")), 1);
    // A click that joins wires does not end the command, so the option has to stay on for the next
    // one.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QStringLiteral("1"));
    fixture.Type(QStringLiteral(";"));
    EXPECT_EQ(fixture.running(), nullptr);
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QString::fromLatin1(option));
  }
}
