// COPY through an editor window: a picked object placed as a duplicate in its own undo
// step, carried by the click or by its centre, net wires that join their segment or
// start a new one, and the group roads: the clipboard at the start, the right click
// that cuts and pastes, and the Ctrl+C and Ctrl+X keys.
#include "draw_window.h"
#include "edit_board.h"

#include "commands/cutpaste.h"
#include "commands/d_copy.h"
#include "commands/undo.h"
#include "file_contents.h"
#include "geometry/nametable.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_segmen.h"
#include "scoped_setting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace CopyTest {

using EditBoard::Mm;
using EditBoard::tEditBoard;

// Returns the bytes stored under the drawing's own MIME type, so ordinary text on the clipboard
// does not count. Both a missing data object and a missing format give an empty string, which is
// why the tests check with isEmpty().
QString ClipboardText()
{
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data ? QString::fromUtf8(data->data(QString::fromLatin1(DrawingMimeType))) : QString();
}

// "x y m" of the reference line on the clipboard.
QString ReferenceOnClipboard()
{
  // The expression is anchored to the start of the text and wants a newline straight after the
  // tag, so the reference has to be the first line. For example x="20" y="20" m="0" gives "20 20
  // 0"; a reference farther down gives an empty result.
  static const QRegularExpression line(QStringLiteral("^<reference x=\"([^\"]*)\" y=\"([^\"]*)\" m=\"([^\"]*)\">\n"));
  const QRegularExpressionMatch match = line.match(ClipboardText());
  return match.hasMatch() ? QStringLiteral("%1 %2 %3").arg(match.captured(1), match.captured(2), match.captured(3))
                          : QString();
}

// A closed outline, its last point repeating the first, around the elements R1 and R2. Its middle
// is (20 20), the point the clipboard tests use as reference.
const char* const GroupBoth = "GROUP (5 15) (35 15) (35 25) (5 25) (5 15);";

// Counts the net's direct children that are segments. The caller must pass a net that is not null,
// since ToNet() is used unchecked. The const_cast is there because the iterator takes a mutable
// list; the loop just reads.
int SegmentCount(const oAny* net)
{
  int count = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(net->ToNet()->GetChildren())); oAny* child = it.Current();
       it.Next())
    count += child->ToSegment() ? 1 : 0;
  return count;
}

} // namespace CopyTest

using namespace CopyTest;

// The original wire runs from (5 5) to (20 5). Carried by the click, it shifts by (11 8) - (10 5)
// = (1 3), which gives 6 to 21 at y = 8. Carried by its centre it shifts by (11 8) - (12.5 5) =
// (-1.5 3), which gives 3.5 to 18.5.
TEST(CopyCommand, APickedWireIsPlacedAsADuplicateInOneStep)
{
  const struct {
    const char* line;
    double x1, y1, x2, y2;
  } cases[] = {
      // Carried by the clicked point.
      {"COPY (10 5) (11 8);", 6, 8, 21, 8},
      // Ctrl: carried by its centre (12.5 5).
      {"COPY (C 10 5) (11 8);", 3.5, 8, 18.5, 8},
  };
  for (const auto& c : cases) {
    tEditBoard fixture(false);
    const QString before = fixture.BoardXml();
    fixture.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << c.line;
    // The copy is looked up by its expected start point. The assertion has to come before the end
    // point checks, which dereference the result.
    oWire* copy = fixture.WireFrom(c.x1, c.y1);
    ASSERT_TRUE(copy) << c.line << "\n" << fixture.BoardXml().toStdString();
    EXPECT_EQ(copy->x2, Mm(c.x2)) << c.line;
    EXPECT_EQ(copy->y2, Mm(c.y2)) << c.line;
    EXPECT_TRUE(fixture.WireFrom(5, 5)) << c.line << ": the original stays";
    EXPECT_EQ(fixture.UndoSteps(), 1) << c.line;
    // The text with the copy is kept before the undo, so that the redo can be compared with it
    // exactly.
    const QString after = fixture.BoardXml();
    fixture.canvas().GetUndoHandler().Undo(false);
    EXPECT_EQ(fixture.BoardXml(), before) << c.line;
    fixture.canvas().GetUndoHandler().Redo(false);
    EXPECT_EQ(fixture.BoardXml(), after) << c.line;
  }
}

// If the command went on carrying the wire after placing it, the click at (40 45) would put a
// second copy at x = 35 to 50 and add another undo step. The single step shows that a pick on
// empty space leaves no trace in the log either.
TEST(CopyCommand, EveryClickAfterAPickPicksAgain)
{
  tEditBoard fixture(false);
  // Pick, place, then a click on empty space picks nothing and places nothing.
  fixture.Type(QStringLiteral("COPY (10 5) (10 8) (40 45) (40 48);"));
  EXPECT_TRUE(fixture.WireFrom(5, 8));
  EXPECT_EQ(fixture.UndoSteps(), 1);
}

// The wire from (0 0) to (10 0) is picked at its middle. Placed at (15 0), the copy runs from (10
// 0) to (20 0) and touches the original's end, so one segment holds both. Placed at (5 10), it
// touches nothing and needs a second segment, still in the same net.
TEST(CopyCommand, ANetWireJoinsItsSegmentOrStartsANewOneOfTheNet)
{
  const struct {
    const char* place;
    int segments;
  } cases[] = {
      // The copy's left end lies on the original wire.
      {"(15 0)", 1},
      {"(5 10)", 2},
  };
  for (const auto& c : cases) {
    DrawCommandTest::tDrawWindow w(DrawCommandTest::edSheet);
    // The layer must be set before LINE, because a wire drawn on the net layer becomes a net. The
    // count asserted below confirms that it did.
    w.settings().SetCurrentLayer(91);
    w.Type(QStringLiteral("LINE (0 0) (10 0);"));
    oSheet* sheet = w.editObject()->ToSheet();
    ASSERT_EQ(sheet->GetNets().Count(), 1);
    // Taken after LINE, so that undoing the one COPY step must lead back to the sheet with its
    // first wire and not to an empty one.
    const QString before = w.Xml();
    w.Type(QStringLiteral("COPY (5 0) %1;").arg(QLatin1String(c.place)));
    EXPECT_EQ(sheet->GetNets().Count(), 1) << c.place << ": the copy stays in the net";
    // The lookup takes internal units, hence the factor. The point (5 0) lies on the original
    // wire, which stays in place, so it finds the net in both cases.
    oAny* net = sheet->FindNetAt(5 * DrawCommandTest::mm, 0);
    ASSERT_TRUE(net);
    EXPECT_EQ(SegmentCount(net), c.segments) << c.place << "\n" << w.Xml().toStdString();
    const QString after = w.Xml();
    w.undo().Undo(false);
    EXPECT_EQ(w.Xml(), before) << c.place;
    w.undo().Redo(false);
    EXPECT_EQ(w.Xml(), after) << c.place;
  }
}

TEST(CopyCommand, TheGroupGoesToTheClipboardAtItsCentreWhenCopyStarts)
{
  tEditBoard fixture(false);
  fixture.Type(QString::fromLatin1(GroupBoth));
  // Cleared after the group is made and before COPY starts, so a reference found afterwards can
  // only come from the start of COPY.
  QGuiApplication::clipboard()->clear();
  fixture.Type(QStringLiteral("COPY"));
  EXPECT_TRUE(ReferenceOnClipboard().endsWith(QLatin1String(" 0"))) << ClipboardText().left(80).toStdString();
  // COPY was typed without a semicolon and is still running, waiting for a click, so the test ends
  // it itself.
  fixture.window->EndCommand(true);
}

TEST(CopyCommand, InTheClassicModeTheGroupStaysOffTheClipboardAndThePromptOffersIt)
{
  // Set before the windows are created and kept for both runs of the loop, since the setting has
  // to be in force when COPY starts.
  cScopedSetting classic("Cmd.Copy.ClassicKelvoMode", "1");
  for (const bool group : {false, true}) {
    tEditBoard fixture(false);
    if (group)
      fixture.Type(QString::fromLatin1(GroupBoth));
    QGuiApplication::clipboard()->clear();
    // Started as a button starts it: a typed line's end would set the plain prompt.
    QueueCommand(fixture.window->GetQueue(), new cEvent(cmdCopy), false);
    // QueueCommand just puts the event into the window's queue; COPY starts here, when the queue
    // is worked off. The prompt can be read only after this.
    fixture.window->ProcessEvents();
    EXPECT_TRUE(ClipboardText().isEmpty()) << group;
    EXPECT_EQ(fixture.window->GetStatusDetail(),
              group ? QStringLiteral("Left-click to select object to copy (Ctrl+right-click to copy group)")
                    : QStringLiteral("Left-click to select object to copy"));
    fixture.window->EndCommand(true);
  }
}

// In a typed line ">" marks the point as a right click. Nothing has been picked yet, so COPY takes
// it as a request for the group: it writes the group to the clipboard with (20 20) as reference
// and hands over to PASTE.
TEST(CopyCommand, ARightClickWithNothingCarriedCutsAndPastesTheGroup)
{
  tEditBoard fixture(false);
  fixture.Type(QString::fromLatin1(GroupBoth));
  const QString before = fixture.BoardXml();
  fixture.Type(QStringLiteral("COPY (> 20 20)"));
  EXPECT_EQ(ReferenceOnClipboard(), QStringLiteral("20 20 %1").arg(pmRightClick));
  ASSERT_TRUE(fixture.running());
  EXPECT_EQ(fixture.running()->GetCode(), int(cmdPaste)) << "the copy hangs on the cursor";
  EXPECT_EQ(fixture.BoardXml(), before) << "nothing is placed before the click";
  // The click places the group's reference, (20 20), at (20 30). The pasted elements therefore
  // land 10 mm above their originals, at y = 30.
  fixture.Type(QStringLiteral("(20 30)"));
  // Counts the elements whose centre lies at y = 30, ten above the reference. The two originals
  // stay lower and are not counted.
  int atTen = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(fixture.board()->GetElements())); oAny* entry = it.Current();
       it.Next()) {
    int32_t x = 0, y = 0;
    entry->GetCenter(x, y);
    atTen += y == Mm(30) ? 1 : 0;
  }
  EXPECT_EQ(atTen, 2) << fixture.BoardXml().toStdString();
}

TEST(CopyCommand, TheCopyAndCutKeysWriteTheGroupAtTheCursor)
{
  const struct {
    int command;
    const char* line;
    bool deleted;
  } cases[] = {
      {cmdCopy, "COPY", false},
      {cmdCut, "CUT", true},
  };
  for (const auto& c : cases) {
    tEditBoard fixture(false);
    fixture.Type(QString::fromLatin1(GroupBoth));
    QGuiApplication::clipboard()->clear();
    // The position lies a little off a whole millimetre, while the reference expected below is
    // exactly 20 20. This shows that the keys use the snapped cursor position and not the raw one.
    LastCursorPosition = tPoint(Mm(20.2), Mm(19.9));
    // GroupAction is global. It is reset before the request is filled in, so no field is left from
    // an earlier one, and it has to be complete before the command line is typed, because the
    // command reads it when it starts.
    GroupAction = cGroupAction();
    GroupAction.state = 1;
    GroupAction.command = c.command;
    fixture.Type(QString::fromLatin1(c.line));
    // Reset again straight after the command, so that neither the next case nor a later test finds
    // a request waiting.
    GroupAction = cGroupAction();
    EXPECT_EQ(ReferenceOnClipboard(), QStringLiteral("20 20 %1").arg(pmRightButton)) << c.line;
    // COPY must leave both elements and CUT must take both, so the one flag gives the expected
    // answer for R1 and R2 alike.
    EXPECT_EQ(fixture.Element("R1") == nullptr, c.deleted) << c.line;
    EXPECT_EQ(fixture.Element("R2") == nullptr, c.deleted) << c.line;
  }
}

namespace CopyTest {

// The fixture schematic with a part U1 of four gates, placed by its gate A at
// (50.8 50.8): B is added always, C can be added, D on request.
QString QuadSchematic(const QString& folder)
{
  // The schematic is made by editing the text of a test file. Each marker is written back as part
  // of its replacement, which keeps the XML well formed; a marker that is not found would leave
  // the text unchanged without any error.
  QByteArray text = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch"));
  text.replace("</devicesets>", R"(<deviceset name="QUAD" prefix="U">
<gates>
<gate name="A" symbol="R" x="0" y="0" addlevel="must"/>
<gate name="B" symbol="R" x="10.16" y="0" addlevel="always"/>
<gate name="C" symbol="R" x="20.32" y="0" addlevel="can"/>
<gate name="D" symbol="R" x="30.48" y="0" addlevel="request"/>
</gates>
<devices>
<device name="">
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
</devicesets>)");
  text.replace("<parts>\n", "<parts>\n<part name=\"U1\" library=\"fix\" deviceset=\"QUAD\" device=\"\"/>\n");
  // Only gate A gets an instance. A gate B beside the copy can therefore come only from its add
  // level, not from duplicating something already on the sheet.
  text.replace("<instances>\n", "<instances>\n<instance part=\"U1\" gate=\"A\" x=\"50.8\" y=\"50.8\"/>\n");
  const QString path = folder + QStringLiteral("/quad.sch");
  WriteFileBytes(path, text);
  return path;
}

} // namespace CopyTest

TEST(CopyCommand, AGateInstanceBecomesANewPartWithItsMustAndAlwaysGates)
{
  // Declared before the window, so the folder is removed after the window that has the file open
  // is gone.
  QTemporaryDir folder;
  DrawCommandTest::tDrawWindow w(DrawCommandTest::edSheet, QuadSchematic(folder.path()));
  oSheet* sheet = w.editObject()->ToSheet();
  ASSERT_TRUE(sheet);
  // The whole drawing is compared and not just the sheet, because the copy also adds a part to the
  // schematic's part list.
  const QString before = w.drawing()->WriteString();
  // Ctrl: carried by the instance's own origin.
  w.Type(QStringLiteral("COPY (C 50.8 50.8) (50.8 70.8);"));
  EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join(QLatin1Char('\n')).toStdString();
  QStringList placed;
  QString newPart;
  for (cObjectListIterator it(const_cast<cObjectList&>(sheet->GetInstances())); oAny* entry = it.Current(); it.Next()) {
    const oInstance* instance = entry->ToInstance();
    // Leaves the gates of the new part: instances without a part, those of U1 and those of other
    // device sets are skipped. The null check must stay first, since the other conditions use the
    // part.
    if (!instance->GetPart() || instance->GetPart()->GetName() == QLatin1String("U1") ||
        instance->GetPart()->GetDevice()->GetDeviceSet()->GetName() != QLatin1String("QUAD"))
      continue;
    newPart = instance->GetPart()->GetName();
    int32_t x = 0, y = 0;
    instance->GetCenter(x, y);
    placed << QStringLiteral("%1 %2 %3").arg(instance->GetGate()->GetName()).arg(x).arg(y);
  }
  // Sorted by gate name, so the result does not depend on the order of the instances in the sheet.
  placed.sort();
  // The move is 20 mm up. A goes from (50.8 50.8) to (50.8 70.8), and B keeps its offset of 10.16
  // and lands at x = 60.96. Adding 0.5 rounds before the cast cuts off the fraction, so 60.96 *
  // 320000 gives 19507200 even if the product falls just short. C and D must not appear.
  EXPECT_EQ(placed, (QStringList{QStringLiteral("A %1 %2").arg(int32_t(50.8 * 320000 + 0.5)).arg(int32_t(70.8 * 320000 + 0.5)),
                                 QStringLiteral("B %1 %2").arg(int32_t(60.96 * 320000 + 0.5)).arg(int32_t(70.8 * 320000 + 0.5))}));
  EXPECT_TRUE(newPart.startsWith(QLatin1String("U")) && newPart != QLatin1String("U1")) << newPart.toStdString();
  const QString after = w.drawing()->WriteString();
  w.undo().Undo(false);
  EXPECT_EQ(w.drawing()->WriteString(), before);
  w.undo().Redo(false);
  EXPECT_EQ(w.drawing()->WriteString(), after);
}

TEST(CopyCommand, AClickOnEmptySpaceDropsTheCarriedObjectSoTheRightClickCopiesTheGroup)
{
  const struct {
    const char* line;
    bool pasting;
  } cases[] = {
      // The placed copy's original is still remembered: the right click turns.
      {"COPY (10 5) (10 8) (> 20 20)", false},
      {"COPY (10 5) (10 8) (45 45) (> 20 20)", true},
  };
  for (const auto& c : cases) {
    tEditBoard fixture(false);
    fixture.Type(QString::fromLatin1(GroupBoth));
    fixture.Type(QString::fromLatin1(c.line));
    ASSERT_TRUE(fixture.running()) << c.line;
    // In the first case COPY is still the running command after the right click; in the second
    // PASTE has taken over. The group exists in both, so only the click on empty space makes the
    // difference.
    EXPECT_EQ(fixture.running()->GetCode() == int(cmdPaste), c.pasting) << c.line;
  }
}

TEST(CopyCommand, ASheetCutInOneWindowIsPastedAlikeInAnother)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("design.sch"));
  WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch")));
  DrawCommandTest::tDrawWindow source(DrawCommandTest::edSheet, path);
  DrawCommandTest::tDrawWindow target(DrawCommandTest::edSheet);
  source.Type(QStringLiteral("GROUP ALL;"));
  // A typed CUT writes the group to the clipboard and leaves it on the sheet, so the source can
  // still serve as the expected result at the end. Equal reference points for CUT and PASTE keep
  // the coordinates the same.
  source.Type(QStringLiteral("CUT (0 0);"));
  // Names that earlier pastes took are free again in the new schematic.
  ResetLookupTables();
  target.Type(QStringLiteral("PASTE (0 0);"));
  // The parts' gates, the busses and the nets with their pin references; what the
  // sheet's plain objects become is the sheet's own paste rules' affair.
  const auto withoutPlain = [](QString xml) {
    // Cuts from "<plain>" up to, but not including, "</plain>". A text without this pair of tags
    // is returned as it is.
    const int from = xml.indexOf(QLatin1String("<plain>"));
    const int to = xml.indexOf(QLatin1String("</plain>"));
    return from < 0 || to < from ? xml : xml.remove(from, to - from);
  };
  EXPECT_EQ(withoutPlain(target.Xml()), withoutPlain(source.Xml()));
}

TEST(CopyCommand, PastedPartsTakeTheNumberOptionAsAnOffset)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("design.sch"));
  WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch")));
  DrawCommandTest::tDrawWindow source(DrawCommandTest::edSheet, path);
  DrawCommandTest::tDrawWindow target(DrawCommandTest::edSheet);
  source.Type(QStringLiteral("GROUP ALL;"));
  source.Type(QStringLiteral("CUT (0 0);"));
  ResetLookupTables();
  // The number is added to the one in each name, so Q1, R1 and R2 become Q101, R101 and R102.
  // Without it the parts would keep their names in the empty target.
  target.Type(QStringLiteral("PASTE 100 (0 0);"));
  QStringList parts;
  for (cObjectListIterator it(const_cast<cObjectList&>(target.drawing()->GetSchematic()->GetParts()));
       oAny* part = it.Current(); it.Next())
    parts << part->GetName();
  parts.sort();
  EXPECT_EQ(parts, (QStringList{QStringLiteral("Q101"), QStringLiteral("R101"), QStringLiteral("R102")}));
}
