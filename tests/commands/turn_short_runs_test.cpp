// A turned or mirrored two-pin part whose dragged wire comes to lie over its other pin:
// the short is asked about in a kelvo -C run, as a part placed across a wire is, and
// the end of input declines it, so the part stays as it was in the schematic and, by
// forward annotation, on the board.
#include "run_folder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace turn_short_runs_test {

using commands_test::tRunFolder;

// The contact references of the board's signal, as "element pad".
QStringList ContactsOf(const QString& board, const char* signal)
{
  const QRegularExpression block(QStringLiteral("<signal name=\"%1\"[^>]*>(.*?)</signal>").arg(QLatin1String(signal)),
                                 QRegularExpression::DotMatchesEverythingOption);
  QStringList contacts;
  const QRegularExpression reference(QStringLiteral("<contactref element=\"([^\"]*)\" pad=\"([^\"]*)\""));
  for (auto it = reference.globalMatch(block.match(board).captured(1)); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    contacts << m.captured(1) + QLatin1Char(' ') + m.captured(2);
  }
  return contacts;
}

TEST(TurnShortRuns, APinTurnedOntoTheNetOfItsOtherPinIsNotConnectedSilently)
{
  const struct {
    const char* commands;
    bool asked;
  } cases[] = {
      {"GRID MM 1; ROTATE R180 (0 -40.64)", true},
      {"GRID MM 1; MIRROR (0 -40.64)", true},
      {"GRID MM 1; ROTATE =MR0 'R1'", true},
      // A quarter turn takes no pin across the wire.
      {"GRID MM 1; ROTATE R90 (0 -40.64)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    tRunFolder folder;
    folder.Copy(QStringLiteral("commands/data/gates.sch"));
    folder.Copy(QStringLiteral("commands/data/gates.brd"));
    folder.Run(QLatin1String(c.commands) + QStringLiteral("; WRITE; QUIT"), QStringLiteral("gates.sch"));
    EXPECT_EQ(folder.Output().contains(QStringLiteral("Part placement will create a short")), c.asked)
        << folder.Output().toStdString();
    EXPECT_EQ(ContactsOf(folder.Text(QStringLiteral("gates.brd")), "Z"), QStringList({"IC1 6", "R1 2"}));
    const QString schematic = folder.Text(QStringLiteral("gates.sch"));
    EXPECT_FALSE(schematic.contains(QStringLiteral("<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>")));
    folder.ExpectDesignFilesRead();
  }
}

} // namespace turn_short_runs_test
