// MARK through an editor window: a point sets and shows the mark, MARK alone switches
// its display, a click is snapped, and a command that MARK interrupts goes on.
#include "command_window.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CommandTest;

namespace MarkTest {

// Rounds to the nearest unit instead of truncating, so a product that floating point leaves just
// under a whole number does not come out one unit short.
int32_t Units(double mm)
{
  return int32_t(std::lround(mm * InternalPerMm));
}

struct tMark {
  bool shown;
  int32_t x, y;
};

tMark MarkOf(tCommandWindow& window)
{
  int32_t x = 0, y = 0;
  window.canvas().GetMark(x, y);
  return {window.canvas().IsMarkShown(), x, y};
}

} // namespace MarkTest

using namespace MarkTest;

TEST(MarkCommand, APointSetsTheMarkAndMarkAloneTogglesIt)
{
  tCommandWindow window;
  UseMillimetres(window.drawing());
  // The rows run in order on one window and build on each other: the second hides the mark and
  // reads (0, 0), yet the third shows it at (5, 5) again, so hiding must not lose the position.
  const struct {
    const char* typed;
    bool shown;
    double x, y;
  } steps[] = {
      {"MARK (5 5);", true, 5, 5},
      {"MARK;", false, 0, 0},
      {"MARK;", true, 5, 5},
      {"MARK (-2.5 7.25)", true, -2.5, 7.25},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.typed);
    window.Type(QString::fromLatin1(step.typed));
    const tMark mark = MarkOf(window);
    EXPECT_EQ(mark.shown, step.shown);
    EXPECT_EQ(mark.x, Units(step.x));
    EXPECT_EQ(mark.y, Units(step.y));
    EXPECT_EQ(window.window.GetCurrentCommand(), nullptr) << "MARK ends at once";
  }
  EXPECT_TRUE(window.answers.Messages().isEmpty()) << window.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(MarkCommand, AClickIsSnappedToTheGrid)
{
  tCommandWindow window;
  UseMillimetres(window.drawing());
  window.Type(QStringLiteral("MARK"));
  // One coordinate has to go down (1.3 to 1) and the other up (2.6 to 3), so plain truncation or
  // rounding up would fail one of them.
  window.Click(window.PX(Units(1.3)), window.PY(Units(2.6)));
  const tMark mark = MarkOf(window);
  EXPECT_TRUE(mark.shown);
  EXPECT_EQ(mark.x, Units(1));
  EXPECT_EQ(mark.y, Units(3));
  EXPECT_EQ(window.window.GetCurrentCommand(), nullptr);
}

TEST(MarkCommand, TheInterruptedCommandGoesOn)
{
  tCommandWindow window;
  UseMillimetres(window.drawing());
  window.Spy(cmdWire);
  window.Type(QStringLiteral("WIRE"));
  tSpyCommand* wire = window.running();
  ASSERT_TRUE(wire);
  window.Type(QStringLiteral("MARK (5 5)"));
  EXPECT_EQ(window.running(), wire) << "WIRE runs again";
  // An equal pointer alone could be a new object at a reused address; the log rules that out with
  // a Resume and no deletion.
  EXPECT_TRUE(window.log.contains(QStringLiteral("Resume")));
  EXPECT_FALSE(window.log.contains(QStringLiteral("deleted Wire")));
  EXPECT_TRUE(MarkOf(window).shown);
  EXPECT_EQ(MarkOf(window).x, Units(5));
}

TEST(MarkCommand, GoIsOfferedAtTheEndOfALine)
{
  tCommandWindow window;
  bool goEnabled = false;
  // Connected before MARK is typed, and to the command itself as soon as CommandChanged reports
  // it, so that a button signal sent while the command starts is not missed.
  QObject::connect(&window.window, &cEditorWindow::CommandChanged, [&goEnabled, &window](Events code) {
    if (code == cmdMark)
      QObject::connect(window.window.GetCurrentCommand(), &cCommand::EnableButton,
                       [&goEnabled](Events button, bool on) {
                         if (button == evEndOfCommand)
                           goEnabled = on;
                       });
  });
  window.Type(QStringLiteral("MARK"));
  EXPECT_TRUE(goEnabled);
  ASSERT_TRUE(window.window.GetCurrentCommand());
  EXPECT_EQ(window.window.GetCurrentCommand()->GetCode(), cmdMark);
}
