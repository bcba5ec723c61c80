// PASTE in a board and its schematic: a board clipboard with pads refused in the paired
// board, parts pasted into the schematic whose board elements come beside the board
// with the pair still consistent and one UNDO for both, and the question before a
// coarse board grid.
#include "Document/DocumentLink.h"
#include "Document/DocumentManager.h"
#include "checks/consist.h"
#include "checks/o_projec.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "linked_pair_windows.h"
#include "file_windows.h"
#include "geometry/units.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_grid.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "optionvariables.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace PastePairTest {

// Opens a board and its schematic from copies in a temporary folder, so CUT, PASTE and UNDO never
// touch the shared data files. The base class holds the folder and the windows.
class tPair : public cLinkedPairWindows
{
public:
  tPair()
  {
    const QString board = dir.filePath(QStringLiteral("pair.brd"));
    const QString schematic = dir.filePath(QStringLiteral("pair.sch"));
    WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.brd")));
    WriteFileBytes(schematic, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.sch")));
    Open(board, schematic);
  }
  // Closes the windows while answers still exists. The base destructor runs after this member is
  // gone, and a message during closing would come too late for it.
  ~tPair() override { Close(); }

  QString BoardText() { return board()->WriteString(); }
  QString SchematicText() { return schematic()->WriteString(); }
  // Returned as a set so that the names from before a paste can be subtracted from those after it.
  QSet<QString> ElementNames()
  {
    QSet<QString> names;
    for (cObjectListIterator it(const_cast<cObjectList&>(board()->GetBoard()->GetElements())); oAny* e = it.Current();
         it.Next())
      names.insert(e->GetName());
    return names;
  }
  bool Consistent() { return cConsistencyChecker(board(), schematic(), nullptr).RunConsistencyCheck(); }

  cMessageAnswers answers;
};

// The whole text of the refusal, with its line breaks, shared by the tests for PASTE and for COPY.
const char* const BackAnnotation = "Can't backannotate this operation.\n\nPlease do this in the schematic!";

} // namespace PastePairTest

using namespace PastePairTest;

// New pads on the board would have no part in the schematic, so the paired board can't take them
// and sends the user to the schematic. Both drawings have to stay as they were.
TEST(PastePair, ABoardClipboardWithPadsIsRefusedInAPairedBoard)
{
  tPair pair;
  // The refusal depends on the link between the two drawings. Were they not partners, the rest of
  // the test would say nothing about pairs.
  ASSERT_TRUE(pair.board()->GetPartner());
  TypeCommandLine(pair.boardWindow.get(), QStringLiteral("GROUP ALL;"));
  TypeCommandLine(pair.boardWindow.get(), QStringLiteral("CUT (0 0);"));
  // The baseline is read after GROUP and CUT, so whatever these leave in the drawings isn't blamed
  // on PASTE.
  const QString board = pair.BoardText();
  const QString schematic = pair.SchematicText();
  TypeCommandLine(pair.boardWindow.get(), QStringLiteral("PASTE (0 100);"));
  EXPECT_TRUE(pair.answers.Contains(QString::fromLatin1(BackAnnotation)))
      << pair.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(pair.BoardText(), board);
  EXPECT_EQ(pair.SchematicText(), schematic);
  EXPECT_TRUE(pair.Consistent());
}

// The clipboard holds only schematic parts, so the board elements have to be made along with them.
// They are placed outside the existing board, where they can't land on anything already there.
TEST(PastePair, PartsPastedIntoTheSchematicGetElementsBesideTheBoard)
{
  tPair pair;
  // The box and the names are read before the paste. Later both would include the new elements.
  const cBox boardBox = pair.board()->GetBoard()->GetBoundingBox();
  const QSet<QString> oldElements = pair.ElementNames();
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("GROUP ALL;"));
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("CUT (0 0);"));
  const QString board = pair.BoardText();
  const QString schematic = pair.SchematicText();
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("PASTE (0 -3);"));
  EXPECT_FALSE(pair.answers.Contains(QStringLiteral("Consistency")))
      << pair.answers.Texts().join(QLatin1Char('\n')).toStdString();
  // Leaves just the names that the paste added. The elements are found by name, so the test
  // needn't know which free names were chosen.
  const QSet<QString> added = pair.ElementNames() - oldElements;
  EXPECT_EQ(added.size(), 3) << "R1, C10 and J1 each got a copy";
  for (const QString& name : added) {
    oElement* element = pair.board()->GetBoard()->FindElement(name);
    ASSERT_TRUE(element);
    // Arranged in rows downward from the board's bottom edge, from its left edge on.
    EXPECT_LT(element->GetBoundingBox().top, boardBox.bottom + 1) << name.toStdString();
    EXPECT_GE(element->GetBoundingBox().left, boardBox.left - 1) << name.toStdString();
  }
  EXPECT_TRUE(pair.Consistent());
  // One UNDO takes back the paste in both drawings.
  pair.schematicWindow->GetDrawWindow()->GetUndoHandler().Undo(false);
  EXPECT_EQ(pair.SchematicText(), schematic);
  EXPECT_EQ(pair.BoardText(), board);
}

// The limit itself is still allowed: 50 mil raises no question, 100 mil does. No gives up the
// whole paste and Yes goes on with it.
TEST(PastePair, ACoarseBoardGridIsQuestionedAbove50Mil)
{
  const struct {
    // An answer of 0 means that none is queued, which fits the row where no question is expected.
    double mil;
    bool asked;
    int answer;
    bool pasted;
  } cases[] = {
      {50, false, 0, true},
      {100, true, mbNo, false},
      {100, true, mbYes, true},
  };
  for (const auto& c : cases) {
    tPair pair;
    // The grid is set on the board although the commands are typed in the schematic, because the
    // new elements are placed on the board's grid.
    pair.board()->GetGrid().Set(c.mil, 1, unitMil, unitMil, 10, unitMil, unitMil);
    TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("GROUP ALL;"));
    TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("CUT (0 0);"));
    const QString schematic = pair.SchematicText();
    // Messages from GROUP and CUT are dropped here. The answer is queued only afterwards, so that
    // clearing can't affect it.
    pair.answers.Clear();
    if (c.answer)
      pair.answers.Answer(c.answer);
    TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("PASTE (0 -3);"));
    EXPECT_EQ(pair.answers.Contains(QStringLiteral("which is larger than '50 mil'")), c.asked) << c.mil;
    // Looks at the schematic, where the parts go. After No it must be unchanged, so the question
    // has to be settled before anything stays inserted.
    EXPECT_EQ(pair.SchematicText() != schematic, c.pasted) << c.mil;
  }
}

// COPY makes a new element just as PASTE does, so it meets the same refusal when the copy is put
// down, not when it is picked up.
TEST(PastePair, ACopiedElementWithPadsIsNotPlacedInAPairedBoard)
{
  tPair pair;
  const QString board = pair.BoardText();
  // R1 sits at (20 60); Ctrl carries it by its origin.
  TypeCommandLine(pair.boardWindow.get(), QStringLiteral("COPY (C 20 60) (20 50)"));
  EXPECT_TRUE(pair.answers.Contains(QString::fromLatin1(BackAnnotation)))
      << pair.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(pair.BoardText(), board);
  // Only this one copy is refused, not the command. The check also guards the next line, which
  // uses the pointer.
  ASSERT_TRUE(pair.boardWindow->GetCurrentCommand()) << "COPY goes on";
  EXPECT_FALSE(pair.boardWindow->GetCurrentCommand()->IsCarrying()) << "the copy is no longer shown";
}
