// The layer index of a board whose layer table lacks the origin layer of its elements
// (23, or 24 for a mirrored element): edits that take elements out of the board take
// their pads, SMDs and texts out of the index as well, so that the index never lists
// an object the board no longer holds; and the program's run of such an edit ends well.
#include "edit_board.h"

#include "commands/undo.h"
#include "file_contents.h"
#include "model/layerset.h"
#include "model/o_contac.h"
#include "model/o_macro.h"
#include "process_runner.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace LocatorTest {

using namespace EditBoard;

// Every object the board holds, its elements' placed packages included.
QSet<const oAny*> HeldObjects(oAny* object)
{
  QSet<const oAny*> held{object};
  if (oElement* element = object->ToElement())
    if (oPackage* placed = element->GetPlacedPackage())
      held += HeldObjects(placed);
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      held += HeldObjects(child);
  return held;
}

// What the index lists on any layer, compared as pointers only: an entry the board no
// longer holds may be gone.
std::vector<oAny*> Indexed(const oDrawing* drawing)
{
  cLayerSet layers;
  layers.InsertRange(1, 255);
  std::vector<oAny*> found;
  drawing->FindObjectsInBox(cBox(-640000000, -640000000, 640000000, 640000000), layers, found);
  return found;
}

int StrangersInIndex(tEditBoard& fixture)
{
  const QSet<const oAny*> held = HeldObjects(fixture.board());
  int strangers = 0;
  for (const oAny* object : Indexed(fixture.drawing()))
    strangers += !held.contains(object);
  return strangers;
}

// The editing board without the origin layers of either side.
QByteArray BoardWithoutOrigins()
{
  QByteArray text(BoardText());
  text.replace("<layer number=\"23\" name=\"tOrigins\" color=\"15\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n", "");
  return text;
}

} // namespace LocatorTest

using namespace LocatorTest;

TEST(LocatorWithoutOriginLayers, EditsThatTakeElementsAwayLeaveNothingOfThemInTheIndex)
{
  const struct {
    const char* what;
    const char* commands;
  } cases[] = {
      {"an element deleted", "DELETE R1;"},
      {"a mirrored element deleted", "MIRROR R1; DELETE R1;"},
      {"a group cut, deleted and pasted back", "GROUP ALL; CUT (0 0); DELETE (>0 0); PASTE (0 0);"},
      {"an element moved", "MOVE R1 (15 25);"},
  };
  const QByteArray text = BoardWithoutOrigins();
  ASSERT_FALSE(text.contains("number=\"23\""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tEditBoard fixture(false, text.constData());
    ASSERT_TRUE(fixture.board());
    // R1's SMDs are indexed, although R1 itself is not.
    const int indexedBefore = int(Indexed(fixture.drawing()).size());
    ASSERT_GT(indexedBefore, 0);
    fixture.Type(QString::fromLatin1(c.commands));
    EXPECT_EQ(StrangersInIndex(fixture), 0);
    // Saving clears the log, which frees what the edits took away; the index is then
    // rebuilt as a check does it.
    fixture.canvas().GetUndoHandler().Clear(false);
    fixture.drawing()->RebuildLocators();
    EXPECT_EQ(StrangersInIndex(fixture), 0);
  }
}

TEST(LocatorWithoutOriginLayers, UndoPutsTheDeletedElementsPadsBackIntoTheIndex)
{
  tEditBoard fixture(false, BoardWithoutOrigins().constData());
  oElement* element = fixture.Element("R1");
  ASSERT_TRUE(element);
  const oContact* pad = element->GetPlacedPackage()->FindContact(QStringLiteral("1"));
  ASSERT_TRUE(pad);
  const auto padsAt = [&fixture](int32_t x, int32_t y) {
    std::vector<oAny*> found;
    fixture.drawing()->FindObjectsAtPoint(x, y, cLayerSet(1), found);
    int contacts = 0;
    for (const oAny* object : found)
      contacts += object->ToContact() != nullptr;
    return contacts;
  };
  int32_t x = 0, y = 0;
  pad->GetCenter(x, y);
  ASSERT_EQ(padsAt(x, y), 1);
  fixture.Type(QStringLiteral("DELETE R1;"));
  EXPECT_EQ(padsAt(x, y), 0);
  fixture.canvas().GetUndoHandler().Undo(false);
  EXPECT_EQ(padsAt(x, y), 1);
  EXPECT_EQ(StrangersInIndex(fixture), 0);
}

// The board of the consistency checks has no layer 23 either: a deleted element, a
// save that frees it and a check that walks the index, run by the program.
TEST(LocatorWithoutOriginLayers, ARunThatDeletesSavesAndChecksEndsWell)
{
  QTemporaryDir folder;
  const QString board = folder.filePath(QStringLiteral("consist-base.brd"));
  ASSERT_TRUE(
      WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base.brd"))));
  ASSERT_FALSE(ReadFileBytes(board).contains("number=\"23\""));
  cProcessOptions options;
  options.workingDirectory = folder.path();
  options.timeoutMs = 30000;
  // The commands run before the window closes.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  for (const char* commands : {"DELETE R1; WRITE @out1.brd; DRC; QUIT", "MIRROR R2; DELETE R2; WRITE @out2.brd; DRC; QUIT"}) {
    SCOPED_TRACE(commands);
    const cProcessResult run = RunKelvo({QStringLiteral("-C"), QString::fromLatin1(commands), board}, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  }
}
