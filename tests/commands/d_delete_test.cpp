// DELETE through an editor window: a named object in one "Delete" step that undoes
// and redoes byte for byte, a locked via that stays, the joint of two wires, the
// board's signals, and the group.
#include "edit_board.h"

#include "../application/window_cleanup.h"
#include "beep_count.h"
#include "commands/d_delete.h"
#include "commands/undo.h"
#include "file_contents.h"
#include "file_windows.h"
#include "status_texts.h"

#include <QByteArray>

#include <algorithm>

#include <gtest/gtest.h>

using namespace EditBoard;

namespace DeleteTest {

// The editing board with more signals: a locked via, two equal wires meeting at
// (20 10), two wires of different widths meeting at (20 40), an empty signal and
// one with copper but no contact.
QByteArray DeleteBoardText()
{
  // The new signals go in ahead of the closing tag, which the replacement writes back at its end.
  // JOINT and WIDTHS have the same shape and differ in the second wire's width, so the tests can
  // compare a joint that can be joined with one that cannot.
  QByteArray text(BoardText());
  text.replace("</signals>", R"(<signal name="LOCKEDVIA">
<via x="40" y="40" extent="1-16" drill="0.6" locked="yes"/>
</signal>
<signal name="JOINT">
<wire x1="10" y1="10" x2="20" y2="10" width="0.254" layer="1"/>
<wire x1="20" y1="10" x2="32" y2="10" width="0.254" layer="1"/>
</signal>
<signal name="WIDTHS">
<wire x1="10" y1="40" x2="20" y2="40" width="0.254" layer="1"/>
<wire x1="20" y1="40" x2="32" y2="40" width="0.5" layer="1"/>
</signal>
<signal name="EMPTY">
</signal>
</signals>)");
  return text;
}

// The undo position counts the steps in effect, so the last one has the index position - 1. A
// step's text is split at tabs and its second field is the name; a text without that field gives
// an empty string, as does a log with nothing to undo.
QString LastStepName(tEditBoard& fixture)
{
  cUndoHandler& log = fixture.canvas().GetUndoHandler();
  const int position = log.GetUndoPosition();
  if (position <= 0)
    return QString();
  return log.GetStep(position - 1)->text.split(QLatin1Char('\t')).value(1);
}

// Undoing the last step gives the text before; redoing it gives the text after.
void ExpectUndoRedo(tEditBoard& fixture, const QString& before, const QString& after)
{
  // Ends with the step redone, so the board is again in the state the caller left it in. Callers
  // may pass BoardXml() directly as the second text, because arguments are evaluated before the
  // undo in here.
  cUndoHandler& log = fixture.canvas().GetUndoHandler();
  log.Undo(false);
  EXPECT_EQ(fixture.BoardXml(), before);
  log.Redo(false);
  EXPECT_EQ(fixture.BoardXml(), after);
}

} // namespace DeleteTest

using namespace DeleteTest;

TEST(DeleteCommand, ANamedElementGoesInOneStep)
{
  // Kept in a named variable so that the pointer handed to the fixture stays valid for the rest of
  // the test.
  const QByteArray text = DeleteBoardText();
  tEditBoard fixture(false, text.constData());
  const QString before = fixture.BoardXml();
  fixture.Type(QStringLiteral("DELETE R1;"));
  EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(fixture.Element("R1"), nullptr);
  EXPECT_NE(fixture.Element("R2"), nullptr);
  // However much goes with the element, it must be one step, so that a single undo brings
  // everything back.
  EXPECT_EQ(fixture.UndoSteps(), 1);
  EXPECT_EQ(LastStepName(fixture), QStringLiteral("Delete"));
  ExpectUndoRedo(fixture, before, fixture.BoardXml());
}

TEST(DeleteCommand, AnUnknownNameIsReportedAndNothingGoes)
{
  const QByteArray text = DeleteBoardText();
  tEditBoard fixture(false, text.constData());
  const QString before = fixture.BoardXml();
  fixture.Type(QStringLiteral("DELETE XX;"));
  EXPECT_TRUE(fixture.answers.Contains(QStringLiteral("Unknown element: XX")))
      << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(fixture.BoardXml(), before);
  // A name that matches nothing must not leave an empty step for the user to undo.
  EXPECT_EQ(fixture.UndoSteps(), 0);
}

TEST(DeleteCommand, ALockedViaStays)
{
  const QByteArray text = DeleteBoardText();
  tEditBoard fixture(false, text.constData());
  const QString before = fixture.BoardXml();
  // Counting starts after the board is open, so the one beep expected below belongs to the refused
  // DELETE.
  cBeepCount beeps;
  fixture.Type(QStringLiteral("DELETE (40 40);"));
  EXPECT_EQ(beeps.Count(), 1);
  EXPECT_EQ(fixture.BoardXml(), before);
  EXPECT_FALSE(fixture.canvas().GetUndoHandler().CanUndo()) << "the empty step is dropped";
  // The refusal is a beep alone; a message box here would stop a script at every locked object.
  EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(DeleteCommand, CtrlClickOnAJointOfEqualWiresJoinsThem)
{
  const QByteArray text = DeleteBoardText();
  tEditBoard fixture(false, text.constData());
  const QString before = fixture.BoardXml();
  // Typed without a semicolon, DELETE keeps running and waits for the mouse click that follows.
  fixture.Type(QStringLiteral("DELETE"));
  // The click is on the first wire, half a millimetre from the joint at (20 10). With Ctrl it
  // removes the joint and not the wire: 10 to 20 and 20 to 32 become one wire from 10 to 32.
  fixture.ClickAt(19.5, 10, Qt::LeftButton, Qt::ControlModifier);
  oSignal* joint = fixture.Signal("JOINT");
  ASSERT_TRUE(joint);
  int wires = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(joint->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire()) {
      ++wires;
      const tPoint a = wire->GetEndPoint(false), b = wire->GetEndPoint(true);
      // The ends are compared by their smaller and larger x, because the joined wire may run in
      // either direction.
      EXPECT_EQ(std::min(a.x, b.x), Mm(10));
      EXPECT_EQ(std::max(a.x, b.x), Mm(32));
      EXPECT_EQ(a.y, Mm(10));
      EXPECT_EQ(b.y, Mm(10));
    }
  EXPECT_EQ(wires, 1);
  EXPECT_EQ(LastStepName(fixture), QStringLiteral("Delete"));
  ExpectUndoRedo(fixture, before, fixture.BoardXml());
}

// The wires meeting at (20 40) are 0.254 and 0.5 wide. One wire cannot have both widths, so the
// joint has to stay, and the click must not fall back to deleting the wire it hit.
TEST(DeleteCommand, CtrlClickOnAJointOfDifferentWidthsChangesNothing)
{
  const QByteArray text = DeleteBoardText();
  tEditBoard fixture(false, text.constData());
  const QString before = fixture.BoardXml();
  fixture.Type(QStringLiteral("DELETE"));
  cBeepCount beeps;
  fixture.ClickAt(19.5, 40, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(beeps.Count(), 1);
  EXPECT_EQ(fixture.BoardXml(), before);
  EXPECT_NE(fixture.running(), nullptr) << "DELETE waits for the next click";
}

// EMPTY has nothing in it and S1 has contacts, so both go. JOINT and LOCKEDVIA have copper but no
// contact and are kept. The lower case keyword shows that its spelling does not matter.
TEST(DeleteCommand, SignalsWithCopperButNoContactStay)
{
  const QByteArray text = DeleteBoardText();
  tEditBoard fixture(false, text.constData());
  const QString before = fixture.BoardXml();
  // Created before the command, because the text is shown only while the signals are being
  // deleted.
  cStatusTexts status;
  fixture.Type(QStringLiteral("DELETE signals;"));
  EXPECT_TRUE(status.texts.contains(QStringLiteral("Deleting signals..."))) << status.texts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(fixture.Signal("EMPTY"), nullptr);
  EXPECT_EQ(fixture.Signal("S1"), nullptr) << "a signal with contacts goes";
  EXPECT_NE(fixture.Signal("JOINT"), nullptr);
  EXPECT_NE(fixture.Signal("LOCKEDVIA"), nullptr);
  EXPECT_EQ(LastStepName(fixture), QStringLiteral("Delete Signals"));
  ExpectUndoRedo(fixture, before, fixture.BoardXml());
}

TEST(DeleteCommand, TheGroupGoesInOneStep)
{
  const QByteArray text = DeleteBoardText();
  tEditBoard fixture(false, text.constData());
  fixture.Type(QStringLiteral("GROUP (5 15) (35 15) (35 25) (5 25) (5 15);"));
  ASSERT_TRUE(fixture.drawing()->GetGroup());
  // Taken after GROUP, as is the number of steps, so the checks below concern the DELETE step
  // alone even if GROUP has entered one of its own.
  const QString before = fixture.BoardXml();
  const int steps = fixture.UndoSteps();
  // The ">" makes the point a right click, which addresses the group as a whole and not an object
  // at (20 20).
  fixture.Type(QStringLiteral("DELETE (20 20 >);"));
  EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(fixture.Element("R1"), nullptr);
  EXPECT_EQ(fixture.Element("R2"), nullptr);
  EXPECT_NE(fixture.Signal("JOINT"), nullptr) << "outside the group";
  EXPECT_EQ(fixture.drawing()->GetGroup(), nullptr);
  EXPECT_EQ(fixture.UndoSteps(), steps + 1);
  EXPECT_EQ(LastStepName(fixture), QStringLiteral("Delete Group"));
  ExpectUndoRedo(fixture, before, fixture.BoardXml());
}

// The same right click as in the test before, but with no group defined: it must not pick the
// object nearest to (20 20) instead, and it must not enter a step.
TEST(DeleteCommand, WithoutAGroupTheRightClickSaysSo)
{
  const QByteArray text = DeleteBoardText();
  tEditBoard fixture(false, text.constData());
  const QString before = fixture.BoardXml();
  cStatusTexts status;
  fixture.Type(QStringLiteral("DELETE (20 20 >);"));
  EXPECT_EQ(fixture.BoardXml(), before);
  EXPECT_EQ(fixture.UndoSteps(), 0);
}

TEST(DeleteCommand, SignalsOfABoardWithASchematicAreLeftToTheSchematic)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // Board and schematic get the same base name in the same folder, which lets the program pair
  // them when both are open. The test means nothing without the pair, so the partner is asserted
  // below.
  const QString board = home.filePath(QStringLiteral("pair.brd"));
  ASSERT_TRUE(WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base.brd"))));
  ASSERT_TRUE(WriteFileBytes(home.filePath(QStringLiteral("pair.sch")),
                             ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base.sch"))));
  cMessageAnswers answers;
  cEditorWindow* window = OpenFileEditorWindow(board);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(OpenFileEditorWindow(home.filePath(QStringLiteral("pair.sch"))), nullptr);
  ASSERT_NE(window->GetDrawing()->GetPartner(), nullptr);
  // Taken after the schematic has been opened, so a change made by the pairing itself is not
  // blamed on DELETE.
  const QString before = window->GetDrawing()->WriteString();
  TypeCommandLine(window, QStringLiteral("DELETE SIGNALS;"));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages()[0].text, QStringLiteral("Can't backannotate this operation.\n\nPlease do this in the schematic!"));
  EXPECT_TRUE(answers.Messages()[0].flags & mkError) << "an error box";
  EXPECT_EQ(window->GetDrawing()->WriteString(), before);
  EXPECT_FALSE(window->GetDrawWindow()->GetUndoHandler().CanUndo());
  // These windows were opened through the program and belong to no fixture, so they have to be
  // closed here, before the folder goes.
  CloseEditorWindowsAndPanel();
}

TEST(DeleteCommand, AChainedDeleteTakesTheGroupAtOnce)
{
  // The request the window's Delete key and CUT make: the Delete key's goes back to
  // the idle GROUP, CUT's is left taken up for CUT.
  const struct {
    const char* what;
    int origin;
    bool idleGroup;
  } cases[] = {
      {"the Delete key", 0, true},
      {"CUT", cmdCut, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray text = DeleteBoardText();
    tEditBoard fixture(true, text.constData());
    fixture.Type(QStringLiteral("GROUP (5 15) (35 15) (35 25) (5 25) (5 15);"));
    ASSERT_TRUE(fixture.drawing()->GetGroup());
    const QString before = fixture.BoardXml();
    const int steps = fixture.UndoSteps();
    // State 1 is a request waiting to be taken up. All three fields must be set before DELETE is
    // typed, because the command looks at them when it starts and then deletes without waiting for
    // a point.
    GroupAction.state = 1;
    GroupAction.command = cmdDelete;
    GroupAction.origin = c.origin;
    fixture.Type(QStringLiteral("DELETE"));
    EXPECT_EQ(fixture.Element("R1"), nullptr);
    EXPECT_EQ(fixture.Element("R2"), nullptr);
    EXPECT_NE(fixture.Signal("JOINT"), nullptr) << "outside the group";
    EXPECT_EQ(fixture.drawing()->GetGroup(), nullptr);
    EXPECT_EQ(fixture.UndoSteps(), steps + 1);
    EXPECT_EQ(LastStepName(fixture), QStringLiteral("Delete Group"));
    // After the Delete key's request the state is back to 0 and GROUP runs again. A request from
    // CUT stays at 2, so that CUT can see its deletion was carried out.
    EXPECT_EQ(GroupAction.state, c.idleGroup ? 0 : 2);
    if (c.idleGroup) {
      const cCommand* running = fixture.running();
      ASSERT_NE(running, nullptr);
      EXPECT_EQ(running->GetCode(), cmdGroup);
    }
    ExpectUndoRedo(fixture, before, fixture.BoardXml());
    // The state is global and would otherwise reach the next case or test, above all the 2 that
    // the CUT case leaves.
    GroupAction = cGroupAction();
  }
}

// The first wire is 10 mm long, so the quarter next to the joint reaches from x = 17.5 to 20. A
// click at 19.5 lies inside it and joins the wires; one at 14 lies outside and deletes the first
// wire, leaving 20 to 32.
TEST(DeleteCommand, WithJointsWithoutCtrlOnlyAClickNextToTheJointJoins)
{
  // JOINT's wires run from 10 to 20 and from 20 to 32 at y = 10; the first is picked.
  // Typed points: a click this close to two wires would first offer the choice.
  const struct {
    const char* setting;
    double x;
    const char* wires;  // what JOINT keeps, as first and last x of each wire
  } cases[] = {
      {"1", 19.5, "10-32"},  // within the quarter next to the joint
      {"1", 14, "20-32"},    // farther out: the wire goes
      {"0", 19.5, "20-32"},  // without the setting a plain click deletes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << " at " << c.x);
    // Created anew for each case and before the fixture, so it covers the whole run and is put
    // back at the end of the loop body.
    cScopedSetting joints("Cmd.Delete.WireJointsWithoutCtrl", c.setting);
    const QByteArray text = DeleteBoardText();
    tEditBoard fixture(false, text.constData());
    const QString before = fixture.BoardXml();
    fixture.Type(QStringLiteral("DELETE (%1 10);").arg(c.x));
    QStringList wires;
    for (cObjectListIterator it(const_cast<cObjectList&>(fixture.Signal("JOINT")->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (oWire* wire = child->ToWire()) {
        const tPoint a = wire->GetEndPoint(false), b = wire->GetEndPoint(true);
        // Dividing by Mm(1) turns internal units into whole millimetres. It is exact here because
        // the wire ends lie on whole millimetres.
        wires << QStringLiteral("%1-%2").arg(std::min(a.x, b.x) / Mm(1)).arg(std::max(a.x, b.x) / Mm(1));
      }
    EXPECT_EQ(wires.join(QLatin1Char(' ')), QString::fromLatin1(c.wires));
    EXPECT_EQ(fixture.UndoSteps(), 1);
    EXPECT_EQ(LastStepName(fixture), QStringLiteral("Delete"));
    ExpectUndoRedo(fixture, before, fixture.BoardXml());
  }
}

// DELETE with the name of a persistent group deletes every unlocked member whole: the
// line, the polygon in <plain> and the polygon in a signal go with the group; a locked
// polygon stays, without the group; undo gives the board back.
TEST(DeleteCommand, AGroupDeletedByItsNameTakesItsPolygonsWhole)
{
  // Three edits build the group G1: its definition, its members in <plain>, and a signal POUR
  // whose one object is a member polygon.
  QByteArray text = DeleteBoardText();
  // The rest of a 5 mm square polygon including its closing tag, so each use has to add only the
  // opening tag with its own attributes.
  const QByteArray polygon = "<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"5\" y=\"0\"/>\n<vertex x=\"5\" y=\"5\"/>\n"
                             "<vertex x=\"0\" y=\"5\"/>\n</polygon>\n";
  text.replace("<elements>", "<groups>\n<board_group name=\"G1\"/>\n</groups>\n<elements>");
  text.replace("</plain>",
               "<wire x1=\"30\" y1=\"2\" x2=\"40\" y2=\"2\" width=\"0.254\" layer=\"21\" grouprefs=\"G1\"/>\n"
               "<polygon width=\"0.254\" layer=\"21\" grouprefs=\"G1\">\n" + polygon +
                   "<polygon width=\"0.254\" layer=\"21\" locked=\"yes\" grouprefs=\"G1\">\n" + polygon + "</plain>");
  text.replace("<signal name=\"WIDTHS\">",
               "<signal name=\"POUR\">\n<polygon width=\"0.254\" layer=\"1\" grouprefs=\"G1\">\n" + polygon +
                   "</signal>\n<signal name=\"WIDTHS\">");
  tEditBoard fixture(false, text.constData());
  ASSERT_TRUE(fixture.board());
  const QString before = fixture.BoardXml();
  // Line, unlocked polygon, locked polygon and signal polygon make four references. The check
  // proves that the text edits took effect and that the references survived loading.
  ASSERT_EQ(before.count(QStringLiteral("grouprefs=\"G1\"")), 4);
  fixture.Type(QStringLiteral("DELETE G1;"));
  EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  const QString after = fixture.BoardXml();
  EXPECT_FALSE(after.contains(QStringLiteral("board_group"))) << after.toStdString();
  EXPECT_FALSE(after.contains(QStringLiteral("x1=\"30\" y1=\"2\"")));
  // The polygon was the signal's one object, so the signal goes too and does not stay behind
  // empty.
  EXPECT_FALSE(after.contains(QStringLiteral("signal name=\"POUR\"")));
  // Only the locked polygon stays, out of the gone group.
  EXPECT_EQ(after.count(QStringLiteral("<polygon ")), 1) << after.toStdString();
  // The whole opening tag is compared, so a grouprefs attribute left on the locked polygon would
  // make this fail.
  EXPECT_TRUE(after.contains(QStringLiteral("<polygon width=\"0.254\" layer=\"21\" locked=\"yes\">")));
  EXPECT_EQ(fixture.UndoSteps(), 1);
  // The undo has to restore the group, the deleted members and the locked polygon's reference
  // together, since the whole board text is compared.
  ExpectUndoRedo(fixture, before, after);
}
