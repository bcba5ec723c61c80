// The write path of the inspector: a row's edit, the dialog's Apply and the attribute
// operations each reach the drawing as one named undo step, which undoes and redoes
// to the same file.
#include "UI/Inspector/anypropertiesinspector.h"

#include "model/o_attribute.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_wire.h"
#include "model/properties.h"

#include "inspector_fixture.h"
#include "message_answers.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace anypropertiesinspector_apply_test {

using namespace InspectorFixture;

// The search covers every child list of the owner and returns all matches instead of the first.
// Callers check for a size of 1, which shows both an attribute that was not added and one that was
// added twice.
std::vector<oAttribute*> AttributesOf(oAny* owner, const QString& name)
{
  std::vector<oAttribute*> found;
  for (cObjectList* list : owner->GetChildLists())
    for (oAny* child : InspectedEntries(*list))
      if (oAttribute* attribute = child->ToAttribute())
        if (attribute->GetName() == name)
          found.push_back(attribute);
  return found;
}

// The wire runs from (0, 20) to (10, 20) mm. Typing 4mm for X1 must move the start to x = 4 *
// 320000, at 320000 units to the millimetre, and leave the other end alone. The second half
// applies all kinds at once and must find nothing left to write.
TEST(InspectorChangeProperty, ATypedX1MovesOnlyThatEndInOneStepAndApplyingAllAfterwardsChangesNothing)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oWire* wire = board.Wire();
  ASSERT_NE(wire, nullptr);
  tTestInspector page({wire}, board.drawing.get());
  tInspectorHooks hooks;
  hooks.Install(page);
  const QString before = board.Xml();

  page.Type(pkX, QStringLiteral("4mm"));
  EXPECT_EQ(wire->GetEndPoint(false), tPoint(4 * 320000, 20 * 320000));
  EXPECT_EQ(wire->GetEndPoint(true), tPoint(10 * 320000, 20 * 320000));
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  // The edit's own hooks and the change's: each suspension is resumed.
  EXPECT_GE(hooks.suspended, 1);
  EXPECT_EQ(hooks.suspended, hooks.resumed);
  // The record is read from the wire again after the edit. Were it still the one from before, the
  // later comparison of all kinds would see a difference and write it.
  EXPECT_EQ(page.GetProperties().x1, 4 * 320000) << "the record is collected afresh";
  const QString after = board.Xml();
  EXPECT_NE(after, before);
  EXPECT_TRUE(after.contains(QLatin1String("x1=\"4\" y1=\"20\" x2=\"10\" y2=\"20\""))) << after.toStdString();

  // Nothing was edited since: all kinds at once find no difference.
  const PrimitiveAttributeValues none = page.MakeApplySet(wire, pkSelf);
  EXPECT_TRUE(none.toChange.IsEmpty());
  EXPECT_TRUE(none.present.IsEmpty());
  // pkSelf stands for all kinds here. The change opens its step as usual, but since nothing
  // differs the step count stays at 1, so the user gets no undo that does nothing.
  page.ChangeProperty(pkSelf);
  EXPECT_EQ(board.Xml(), after);
  EXPECT_EQ(board.Log().GetStepCount(), 1) << "a step without changes is not kept";

  ExpectInspectedUndoAndRedo(board, before, after);
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
}

// The page's record holds two differences, but only the rotation is the edited kind. The set to
// apply must carry that kind alone, in toChange as well as in present; otherwise a stale field of
// the record would travel along with an unrelated edit.
TEST(InspectorChangeProperty, ARotationTypedForOneElementAppliesTheRotationAlone)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oElement* element = board.Element("E1");
  tTestInspector page({element}, board.drawing.get());
  tInspectorHooks hooks;
  hooks.Install(page);
  const QString before = board.Xml();

  const PrimitiveAttributeValues record = [&] {
    // The value is put straight into the record, with no typing and therefore no edit, so that
    // there is something that could wrongly be applied along with the rotation.
    page.Record().value = QStringLiteral("changed but not asked for");
    page.Type(pkRotation, QStringLiteral("90"));
    return page.MakeApplySet(element, pkRotation);
  }();
  EXPECT_EQ(record.toChange, cLayerSet{pkRotation});
  EXPECT_EQ(record.present, cLayerSet{pkRotation});
  // A quarter turn is 1024 in the stored word, which makes 4096 for a full turn.
  EXPECT_EQ(element->GetRotation().word, 1024);
  EXPECT_EQ(element->GetValue(), QStringLiteral("10k")) << "the value was not the edited kind";
  int32_t x = 0, y = 0;
  element->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(10 * 320000, 10 * 320000));
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  const QString after = board.Xml();
  // The expected file is the old one with a single attribute inserted, so any other difference
  // shows up in the comparison. An element at 0 degrees has no rot attribute, which is why it can
  // simply be added after the others.
  QString expected = before;
  const QString placed =
      QStringLiteral("<element name=\"E1\" library=\"fix\" package=\"P\" value=\"10k\" x=\"10\" "
                     "y=\"10\" smashed=\"yes\"");
  // QString::replace leaves the text as it is when it finds nothing. Without this assert a changed
  // fixture would look like a failure of the edit.
  ASSERT_TRUE(before.contains(placed));
  expected.replace(placed, placed + QStringLiteral(" rot=\"R90\""));
  EXPECT_TRUE(after == expected) << "only the rotation of E1 differs:\n"
                                 << NewLines(expected, after) << "\ninstead of\n"
                                 << NewLines(after, expected);
  ExpectInspectedUndoAndRedo(board, before, after);
}

// The page holds the angle twice, as whole degrees and as a real number, and the drawing decides
// which one counts. With 270 and 270.5 set, the sheet writes MR270; with 12 and 12.5 the board
// writes R12.5. The letter for spin comes before the one for mirror, and R is there in each case.
TEST(InspectorChangeProperty, RotationTextFollowsTheFieldsAndTheAngleForm)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tInspectedSchematic schematic;
  tTestInspector boardPage({board.Element("E2")}, board.drawing.get());
  tTestInspector sheetPage({schematic.Instance("R1")}, schematic.drawing.get());
  EXPECT_EQ(boardPage.RotationText(), QStringLiteral("MR0")) << "collected from the mirrored element";
  EXPECT_EQ(sheetPage.RotationText(), QStringLiteral("R0"));
  const struct {
    tTestInspector* page;
    int whole;
    double real;
    bool spin, mirror;
    const char* text;
  } cases[] = {
      // Boards take real angles in their shortest form, sheets whole degrees.
      {&boardPage, 12, 12.5, false, false, "R12.5"},
      {&boardPage, 0, 0.087890625, false, false, "R0.087890625"},
      {&boardPage, 90, 90, true, true, "SMR90"},
      {&sheetPage, 270, 270.5, false, true, "MR270"},
      {&sheetPage, 90, 12.5, true, false, "SR90"},
  };
  for (const auto& c : cases) {
    c.page->SetRotationFields(c.whole, c.real, c.spin, c.mirror);
    EXPECT_EQ(c.page->RotationText(), QLatin1String(c.text)) << c.text;
  }
}

// Apply returns false to keep the dialog open and must then leave the drawing, the panel and the
// typed text alone. The pointers to the panel and the name editor are kept so that the test can
// tell an untouched panel from a rebuilt one with the same contents.
TEST(InspectorApply, AnInvalidNameChangesNothingAndLeavesThePanel)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oElement* element = board.Element("E1");
  tTestInspector page({element}, board.drawing.get(), true);
  page.SetNameCheck(true, 0);
  const QString before = board.Xml();
  const QWidget* panel = page.GetPropertiesWidget();
  auto* name = page.EditorOf<cStringEdit>(pkName);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(panel, nullptr);
  // The blank makes the name invalid.
  name->setText(QStringLiteral("R 1"));

  EXPECT_FALSE(page.Apply());
  EXPECT_EQ(board.Xml(), before);
  EXPECT_EQ(board.Log().GetStepCount(), 0);
  EXPECT_EQ(page.GetPropertiesWidget(), panel) << "the panel is not rebuilt";
  EXPECT_EQ(page.EditorOf<cStringEdit>(pkName), name);
  EXPECT_EQ(name->text(), QStringLiteral("R 1")) << "the typed name stays for the user to mend";
  EXPECT_EQ(answers.Messages().size(), 1);

  // A valid name goes through the dialog's one step; in dialog mode OK may close.
  answers.Clear();
  name->setText(QStringLiteral("R1"));
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(element->GetName(), QStringLiteral("R1"));
  // The dialog names its step differently from a row edit, which is called "Changing Properties";
  // tests can tell from the name which way a change went.
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Change properties")});
  const QString after = board.Xml();
  ExpectInspectedUndoAndRedo(board, before, after);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// ApplyAndRebuild returns false although the change went through, because the result tells whether
// the dialog may close. The old panel still exists when the new one is compared with it, so the
// two addresses cannot be the same by chance.
TEST(InspectorApply, ApplyAndRebuildAppliesThenRebuildsAndKeepsTheDialogOpen)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oElement* element = board.Element("E3");
  tTestInspector page({element}, board.drawing.get(), true);
  const QWidget* panel = page.GetPropertiesWidget();
  page.EditorOf<cStringEdit>(pkValue)->setText(QStringLiteral("2n2"));
  EXPECT_FALSE(page.ApplyAndRebuild());
  EXPECT_EQ(element->GetValue(), QStringLiteral("2n2"));
  EXPECT_NE(page.GetPropertiesWidget(), panel);
  EXPECT_EQ(page.EditorOf<cStringEdit>(pkValue)->text(), QStringLiteral("2n2"));
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Change properties")});
  // The old panel has left the page at once: only the new rows accept values.
  size_t registered = 0;
  for (const auto& entry : page.GetRowRegistry())
    registered += entry.second.size();
  EXPECT_EQ(size_t(page.findChildren<cLineEdit*>().size()), registered);
  // Before the old panel is deleted, an edit in the new one is what OK applies.
  page.EditorOf<cStringEdit>(pkValue)->setText(QStringLiteral("3n3"));
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(element->GetValue(), QStringLiteral("3n3"));
}

// The editors of a page over several objects start with values too, so applying must go by what
// was edited and not by what the editors hold. If it did not, E3 would take the name, value and
// place of E1.
TEST(InspectorApply, SeveralObjectsTakeOnlyWhatWasEditedNotTheFirstObjectsValues)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oElement* first = board.Element("E1");
  oElement* second = board.Element("E3");
  tTestInspector page({first, second}, board.drawing.get(), true);
  const QString before = board.Xml();
  // Nothing edited: names, values and places stay as they are.
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(board.Xml(), before);
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
  // The value edited: both take it, and nothing else changes.
  page.EditorOf<cStringEdit>(pkValue)->setText(QStringLiteral("4k7"));
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(first->GetValue(), QStringLiteral("4k7"));
  EXPECT_EQ(second->GetValue(), QStringLiteral("4k7"));
  EXPECT_EQ(second->GetName(), QStringLiteral("E3"));
  int32_t x = 0, y = 0;
  second->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(30 * 320000, 10 * 320000));
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Change properties")});
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
}

// X2 at 0 puts the end on the start, (0, 20) mm, and the wire refuses to have no length. The way
// out after the refusal has to do the same tidying as a successful edit: close the step, resume
// what was suspended, and reload record and row, or the page would go on showing a value the wire
// does not have.
TEST(InspectorChangeProperty, WireEndsMadeEqualAreRefusedTheStepClosesAndTheRowsReload)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oWire* wire = board.Wire();
  tTestInspector page({wire}, board.drawing.get());
  tInspectorHooks hooks;
  hooks.Install(page);
  const QString before = board.Xml();

  page.Type(pkX2, QStringLiteral("0mm"));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages().front().text,
            QStringLiteral("'From' and 'To' coordinates can't be identical"));
  EXPECT_EQ(board.Xml(), before);
  EXPECT_EQ(board.Log().GetOpenEventCount(), 0) << "the step is closed";
  EXPECT_FALSE(board.Log().IsRecording());
  EXPECT_EQ(hooks.suspended, hooks.resumed);
  EXPECT_EQ(page.GetProperties().x2, 10 * 320000) << "the record holds what the wire kept";
  EXPECT_EQ(page.EditorOf<cUnitEdit>(pkX2)->GetValue(), 10 * 320000) << "the row shows it";

  // A later edit of the other coordinate still works.
  answers.Clear();
  // This edit shows that the refused one leaves nothing behind: with X2 still 0 in the record, the
  // wire would end at the wrong x.
  page.Type(pkY2, QStringLiteral("25mm"));
  EXPECT_EQ(wire->GetEndPoint(true), tPoint(10 * 320000, 25 * 320000));
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// No hooks are installed on this page. The lack is reported in a message, but the user's input is
// not thrown away: the width becomes 0.5 * 320000 = 160000 and the step is recorded as usual.
TEST(InspectorChangeProperty, AnEditWithoutTheCallablesIsReportedAndStillApplied)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oWire* wire = board.Wire();
  tTestInspector page({wire}, board.drawing.get());
  page.Type(pkWidth, QStringLiteral("0.5mm"));
  EXPECT_EQ(page.GetProperties().width, 160000);
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages().front().text.contains(QLatin1String("unexpected condition")));
}

// The layer is chosen for each owner and not once for the selection: in one step the mirrored E2
// gets layer 28 and the unmirrored E1 layer 27, while an instance on a sheet gets 96. The new
// attribute also takes its owner's rotation.
TEST(InspectorAttributes, AddedAttributesGoOnTheLayersOfTheirOwnersInOneStep)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tInspectedSchematic schematic;
  // The layers run parallel to the objects. E2 stands first so that the layer of the first object,
  // used for both, would fail.
  const struct {
    tInspectedDrawing* shown;
    QList<oAny*> objects;
    std::vector<int> layers;
  } cases[] = {
      {&board, {board.Element("E2"), board.Element("E1")}, {28, 27}},
      {&schematic, {schematic.Instance("R1")}, {96}},
  };
  for (const auto& c : cases) {
    tTestInspector page(c.objects, c.shown->drawing.get());
    const QString before = c.shown->Xml();
    EXPECT_TRUE(page.AddAttribute(QStringLiteral("ABC"), QStringLiteral("1"), adBoth));
    EXPECT_EQ(c.shown->StepNames(), QStringList{QStringLiteral("Adding Attribute")});
    for (int i = 0; i < c.objects.size(); ++i) {
      const std::vector<oAttribute*> added = AttributesOf(c.objects[i], QStringLiteral("ABC"));
      ASSERT_EQ(added.size(), 1u) << i;
      EXPECT_EQ(added.front()->GetLayer(), c.layers[size_t(i)]) << i;
      EXPECT_EQ(added.front()->GetDisplay(), adBoth) << i;
      EXPECT_EQ(added.front()->GetRotation(), c.objects[i]->GetRotation()) << i;
    }
    const QString after = c.shown->Xml();
    EXPECT_TRUE(after.contains(QLatin1String("name=\"ABC\""))) << after.toStdString();
    ExpectInspectedUndoAndRedo(*c.shown, before, after);
  }
  // The instance carries the visible attribute, but the value is kept by its part, so both have to
  // be written.
  oPart* part = schematic.Instance("R1")->GetPart();
  EXPECT_EQ(part->GetAttribute(QStringLiteral("ABC"), true), QStringLiteral("1"))
      << "the part holds the value";
}

// E2 has an X already and E3 has none. Adding means setting the value where the name exists,
// without a second attribute of that name and without touching its display, and creating the
// attribute where it is missing.
TEST(InspectorAttributes, AnAttributeSomeObjectsHaveTakesTheNewValueThereAndIsAddedElsewhere)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oElement* mirrored = board.Element("E2");
  oElement* plain = board.Element("E3");
  tTestInspector page({mirrored, plain}, board.drawing.get());
  const QString before = board.Xml();
  EXPECT_TRUE(page.AddAttribute(QStringLiteral("X"), QStringLiteral("5"), adValue));
  for (oElement* element : {mirrored, plain}) {
    const std::vector<oAttribute*> x = AttributesOf(element, QStringLiteral("X"));
    ASSERT_EQ(x.size(), 1u) << element->GetName().toStdString();
    EXPECT_EQ(x.front()->GetEffectiveValue(), QStringLiteral("5"));
  }
  EXPECT_EQ(AttributesOf(mirrored, QStringLiteral("X")).front()->GetDisplay(), adOff)
      << "the present one keeps its look";
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Adding Attribute")});
  const QString after = board.Xml();
  // Read back, each element still holds one X.
  tInspectedDrawing reread(QStringLiteral("again.brd"), after);
  ASSERT_TRUE(reread.drawing);
  EXPECT_EQ(reread.Xml(), after);
  EXPECT_EQ(after.count(QLatin1String("name=\"X\"")), 2);
  ExpectInspectedUndoAndRedo(board, before, after);
}

// The cases run in order on the same drawings and build on each other: the first renames X to Y,
// later ones set and remove that Y, and removing it again then finds nothing. They cannot be
// reordered or run singly.
TEST(InspectorAttributes, RenameSetAndRemoveReportWhetherAnObjectHadTheAttribute)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tInspectedSchematic schematic;
  oElement* element = board.Element("E2");
  tTestInspector elements({element, board.Element("E3")}, board.drawing.get());
  // A part instance answers differently from elements: removing an attribute it lacks returns
  // true, though the drawing does not change. The last case holds on to that difference.
  tTestInspector part({schematic.Instance("R1")}, schematic.drawing.get());

  const struct {
    const char* what;
    tInspectedDrawing* shown;
    std::function<bool()> run;
    bool result;
    const char* step;
    bool changes;
  } cases[] = {
      {"rename X on the element that has it", &board,
       [&] {
         return elements.RenameAttribute(QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("1"));
       },
       true, "Changing Attribute Name", true},
      {"rename a name nobody has", &board,
       [&] { return elements.RenameAttribute(QStringLiteral("NONE"), QStringLiteral("Z"), QString()); },
       false, "Changing Attribute Name", false},
      {"set the value of Y", &board,
       [&] { return elements.SetAttributeValue(QStringLiteral("Y"), QStringLiteral("7")); }, true,
       "Changing Attributes", true},
      {"set a value nobody has", &board,
       [&] { return elements.SetAttributeValue(QStringLiteral("NONE"), QStringLiteral("7")); }, false,
       "Changing Attributes", false},
      {"remove Y", &board, [&] { return elements.RemoveAttribute(QStringLiteral("Y")); }, true,
       "Removing Attributes", true},
      {"remove from elements that lack it", &board,
       [&] { return elements.RemoveAttribute(QStringLiteral("Y")); }, false, "Removing Attributes", false},
      {"remove from a part instance that lacks it", &schematic,
       [&] { return part.RemoveAttribute(QStringLiteral("X")); }, true, "Removing Attributes", false},
  };
  for (const auto& c : cases) {
    const QString before = c.shown->Xml();
    // The count before the call shows whether the case left a step. If it did, the step must have
    // the right name; if not, the case must be one that changes nothing, so a change outside the
    // undo log is caught.
    const int steps = c.shown->Log().GetStepCount();
    EXPECT_EQ(c.run(), c.result) << c.what;
    EXPECT_EQ(c.shown->Xml() != before, c.changes) << c.what;
    EXPECT_FALSE(c.shown->Log().IsRecording()) << c.what << ": the step is closed";
    if (c.shown->Log().GetStepCount() > steps)
      EXPECT_EQ(c.shown->StepNames().last(), QLatin1String(c.step)) << c.what;
    else
      EXPECT_FALSE(c.changes) << c.what;
  }
  EXPECT_TRUE(AttributesOf(element, QStringLiteral("X")).empty());
  EXPECT_TRUE(AttributesOf(element, QStringLiteral("Y")).empty());
}

// Here the attribute exists on the part only, and a search among the instance's own attributes
// would report that there is nothing to set.
TEST(InspectorAttributes, APartAttributeTheInstanceDoesNotShowStillTakesANewValue)
{
  cMessageAnswers answers;
  tInspectedSchematic schematic;
  oInstance* instance = schematic.Instance("R2");
  oPart* part = instance->GetPart();
  // The preparation is recorded as a step of its own, so the inspector's step is the last one and
  // not the only one.
  schematic.drawing->BeginUndoStep(QStringLiteral("edit"));
  part->SetAttribute(QStringLiteral("MPN"), QStringLiteral("A"));
  schematic.drawing->EndUndoStep();
  ASSERT_EQ(instance->FindAttribute(QStringLiteral("MPN"), true), nullptr);

  tTestInspector page({instance}, schematic.drawing.get());
  const QString before = schematic.Xml();
  EXPECT_TRUE(page.SetAttributeValue(QStringLiteral("MPN"), QStringLiteral("B")));
  EXPECT_EQ(part->GetAttribute(QStringLiteral("MPN"), true), QStringLiteral("B"));
  EXPECT_EQ(schematic.StepNames().last(), QStringLiteral("Changing Attributes"));
  const QString after = schematic.Xml();
  // The text before was taken after the preparation, so a single undo must bring back the value A
  // and not a part without the attribute.
  schematic.Log().Undo(true);
  EXPECT_EQ(schematic.Xml(), before);
  schematic.Log().Redo(true);
  EXPECT_EQ(schematic.Xml(), after);
}

} // namespace anypropertiesinspector_apply_test
