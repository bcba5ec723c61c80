// HOLE in a board and a footprint: the drill word, a hole per click in its own undo
// step, the right click that turns nothing, and the editors that refuse it.
#include "commands/d_hole.h"

#include "placing_window.h"

#include <gtest/gtest.h>

namespace HoleTest {

using PlacingTest::Elements;
using PlacingTest::Mm;
using PlacingTest::tLibraryWindow;
using PlacingTest::tPlacingWindow;
using PlacingTest::TypeAndCheckUndo;

// The last argument of TypeAndCheckUndo is the number of undo steps the line must make: two points
// give two steps, one point gives one.
TEST(HoleCommand, TheDrillWordHoldsForEveryHoleAfterIt)
{
  tPlacingWindow w(wkBoard, "board");
  TypeAndCheckUndo(w, QStringLiteral("HOLE 3.2 (0 0) (5 0)"), 2);
  EXPECT_EQ(Elements(w.Xml(), QStringLiteral("hole")),
            (QStringList{QStringLiteral("<hole x=\"0\" y=\"0\" drill=\"3.2\"/>"),
                         QStringLiteral("<hole x=\"5\" y=\"0\" drill=\"3.2\"/>")}));
  EXPECT_TRUE(w.answers.Texts().isEmpty());
  // The next HOLE starts with that drill.
  w.window->EndCommand(true);
  // No drill word here, so the 3.2 in the result can only come from the setting the first HOLE
  // left behind. value(2) yields an empty string if the third hole is missing, which fails the
  // comparison instead of reading past the list.
  TypeAndCheckUndo(w, QStringLiteral("HOLE (0 7)"), 1);
  EXPECT_EQ(Elements(w.Xml(), QStringLiteral("hole")).value(2), QStringLiteral("<hole x=\"0\" y=\"7\" drill=\"3.2\"/>"));
}

TEST(HoleCommand, ARefusedDrillShowsTheParsersMessageAndTheLineGoesOn)
{
  tPlacingWindow w(wkBoard, "board");
  // Read before the line is typed, so that the comparison below shows the refused 999 left the
  // setting alone.
  const int drill = w.settings().holeDrill.GetCurrent();
  TypeAndCheckUndo(w, QStringLiteral("HOLE 999 (1 1)"), 1);
  ASSERT_EQ(w.answers.Texts().size(), 1);
  EXPECT_TRUE(w.answers.Texts()[0].startsWith(QStringLiteral("Invalid"))) << w.answers.Texts()[0].toStdString();
  EXPECT_EQ(w.settings().holeDrill.GetCurrent(), drill);
  const QStringList holes = Elements(w.Xml(), QStringLiteral("hole"));
  ASSERT_EQ(holes.size(), 1);
  // The drill is left out of the expected text because this hole takes whatever the current
  // setting is.
  EXPECT_TRUE(holes[0].startsWith(QStringLiteral("<hole x=\"1\" y=\"1\" drill=")));
}

TEST(HoleCommand, ARightClickTurnsNothingAndAClickPlaces)
{
  tPlacingWindow w(wkBoard, "board");
  w.Type(QStringLiteral("HOLE 1"));
  const cRotation before = w.settings().rotation;
  w.Click(2 * Mm, 2 * Mm, Qt::RightButton);
  EXPECT_EQ(w.settings().rotation, before);
  ASSERT_NE(w.running(), nullptr);
  EXPECT_EQ(w.running()->GetAttached()->GetRotation(), cRotation());
  w.Click(2 * Mm, 3 * Mm);
  // The hole lies at (2 3), the place of the second click. Nothing at (2 2) shows that the right
  // click did not place one either.
  EXPECT_EQ(Elements(w.Xml(), QStringLiteral("hole")), QStringList{QStringLiteral("<hole x=\"2\" y=\"3\" drill=\"1\"/>")});
  EXPECT_NE(w.running()->GetAttached(), nullptr) << "the next hole follows the mouse";
}

TEST(HoleCommand, FootprintsTakeHolesAndSymbolsRefuseThem)
{
  tLibraryWindow w;
  w.EditPackage();
  TypeAndCheckUndo(w, QStringLiteral("HOLE 1.5 (1 0)"), 1);
  EXPECT_EQ(Elements(w.Xml(), QStringLiteral("hole")), QStringList{QStringLiteral("<hole x=\"1\" y=\"0\" drill=\"1.5\"/>")});
  // The running HOLE is ended before the editor changes to the symbol, and the answers are cleared
  // so that the refusal is compared alone.
  w.window->EndCommand(true);
  w.EditSymbol();
  w.answers.Clear();
  w.Type(QStringLiteral("HOLE (0 0)"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("The Hole command can only be used in a board or package!")});
  EXPECT_EQ(w.running(), nullptr);
}

} // namespace HoleTest
