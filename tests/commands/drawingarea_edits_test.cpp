// Edits that would take an object beyond the drawing area (2000 mm from the origin) are
// taken back whole and reported with the range message typed points get, so that no
// file the program writes holds a coordinate its reader refuses.
#include "edit_board.h"

#include "commands/undo.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace DrawingAreaEditsTest {

using namespace EditBoard;

// The editing board with a silk-screen line from x = -1990 mm to 1990 mm at y = 10 mm.
QByteArray WideBoard()
{
  QByteArray text(BoardText());
  text.replace("</plain>", "<wire x1=\"-1990\" y1=\"10\" x2=\"1990\" y2=\"10\" width=\"0.2\" layer=\"21\"/>\n</plain>");
  return text;
}

} // namespace DrawingAreaEditsTest

using namespace DrawingAreaEditsTest;

TEST(DrawingAreaEdits, AnEditBeyondTheAreaIsTakenBackAndSaid)
{
  const struct {
    const char* what;
    const char* commands;
    const char* message;  // null: the edit is done
  } cases[] = {
      {"a wire moved 20 mm to the right", "GRID MM; MOVE (0 10) (20 10);",
       "Coordinates (2010 10) are out of range!\n\nMaximum allowed range is +/-2000 mm"},
      {"a wire moved 20 mm to the left", "GRID MM; MOVE (0 10) (-20 10);",
       "Coordinates (-2010 10) are out of range!\n\nMaximum allowed range is +/-2000 mm"},
      {"the whole board moved far out", "GRID MM; GROUP ALL; MOVE (>0 0) (1995 0);",
       "Coordinates (2015 5) are out of range!\n\nMaximum allowed range is +/-2000 mm"},
      {"a wire moved to the edge of the area", "GRID MM; MOVE (0 10) (10 10);", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray text = WideBoard();
    tEditBoard fixture(false, text.constData());
    const QString before = fixture.BoardXml();
    const int steps = fixture.UndoSteps();
    fixture.Type(QString::fromLatin1(c.commands));
    if (c.message) {
      EXPECT_EQ(fixture.BoardXml(), before);
      EXPECT_TRUE(fixture.answers.Texts().contains(QString::fromLatin1(c.message)))
          << fixture.answers.Texts().join(QStringLiteral(" | ")).toStdString();
      // No step is left to undo: the log stands as it did.
      EXPECT_EQ(fixture.UndoSteps(), steps);
      EXPECT_FALSE(fixture.canvas().GetUndoHandler().IsModified());
    } else {
      EXPECT_TRUE(fixture.answers.Texts().isEmpty()) << fixture.answers.Texts().join(QStringLiteral(" | ")).toStdString();
      EXPECT_TRUE(fixture.BoardXml().contains(QStringLiteral("x2=\"2000\"")));
    }
  }
}
