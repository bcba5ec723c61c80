// The inspector of design objects: what it collects, how the panel lays out the groups,
// which rows may be edited, and which design changes it follows.
#include "UI/Inspector/anypropertiesinspector.h"

#include "dialogs/widgets/foldwidget.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/properties.h"

#include "inspector_fixture.h"
#include "inspector_undo.h"
#include "message_answers.h"
#include "screenshot.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace anypropertiesinspector_test {

using namespace InspectorFixture;

// findChildren descends through all levels below the panel, so labels inside nested widgets count
// too. The texts come back raw, markup included, which is why the tests compare against strings
// such as "<b>Wire</b>".
QStringList LabelTexts(const QWidget* panel)
{
  QStringList texts;
  for (const QLabel* label : panel->findChildren<QLabel*>())
    texts << label->text();
  return texts;
}

// The record keeps two things apart: Has tells that a kind was collected, changeable tells that it
// may be edited. With several objects a kind stays changeable when all of them allow it, so one
// locked element is enough to take it out.
TEST(AnyPropertiesInspector, CollectsOneRecordWithTheKindsEveryObjectMayChange)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tTestInspector one({board.Element("E1")}, board.drawing.get());
  const PrimitiveAttributeValues& record = one.GetProperties();
  for (int kind : {pkName, pkValue, pkRotation, pkPosition, pkX, pkY})
    EXPECT_TRUE(record.Has(kind)) << kind;
  EXPECT_TRUE(record.changeable.Contains(pkPosition));
  EXPECT_TRUE(record.changeable.Contains(pkName));
  EXPECT_FALSE(record.changeable.Contains(pkPackageName)) << "library names are never edited";
  EXPECT_EQ(record.name, QStringLiteral("E1"));

  // A locked element keeps its place: the kinds both may change leave the position out.
  board.drawing->BeginUndoStep(QStringLiteral("lock"));
  board.Element("E3")->SetLocked(true);
  board.drawing->EndUndoStep();
  tTestInspector two({board.Element("E1"), board.Element("E3")}, board.drawing.get());
  // E1 alone had pkPosition in changeable. Adding the locked E3 removes it there while the kind
  // itself is still collected, so the row can be shown without being editable.
  EXPECT_TRUE(two.GetProperties().Has(pkPosition));
  EXPECT_FALSE(two.GetProperties().changeable.Contains(pkPosition));
  EXPECT_TRUE(two.GetProperties().changeable.Contains(pkValue));
  EXPECT_EQ(two.GetObjectType(), board.Element("E1")->GetTypeId());

  tTestInspector mixed({board.Element("E1"), board.Wire()}, board.drawing.get());
  EXPECT_EQ(mixed.GetObjectType(), 37);
  // One of the two kinds may survive for an element and a wire together; the check fails if both
  // do.
  EXPECT_FALSE(mixed.GetProperties().Has(pkName) && mixed.GetProperties().Has(pkValue));
}

TEST(AnyPropertiesInspector, RowsAreReadOnlyUnlessTheirKindMayChange)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  board.drawing->BeginUndoStep(QStringLiteral("lock"));
  board.Element("E3")->SetLocked(true);
  board.drawing->EndUndoStep();
  tTestInspector page({board.Element("E3")}, board.drawing.get());
  // The lock takes pkPosition out of the changeable kinds, yet the editors are registered under
  // pkX and pkY. This holds the link between them: a coordinate row must look up the kind of its
  // point, not its own.
  EXPECT_TRUE(page.EditorOf<cUnitEdit>(pkX)->IsReadOnly()) << "coordinates follow their point's kind";
  EXPECT_TRUE(page.EditorOf<cUnitEdit>(pkY)->IsReadOnly());
  EXPECT_FALSE(page.EditorOf<cStringEdit>(pkValue)->IsReadOnly());

  board.drawing->BeginUndoStep(QStringLiteral("unlock"));
  board.Element("E3")->SetLocked(false);
  board.drawing->EndUndoStep();
  // The page was built while E3 was locked. Its record is collected again first, and then the
  // read-only state is applied to the editors; in the reverse order the editors would be set from
  // the old record.
  page.Reload(true);
  page.UpdateReadOnly();
  EXPECT_FALSE(page.EditorOf<cUnitEdit>(pkX)->IsReadOnly());
}

TEST(AnyPropertiesInspector, TheFirstGroupNamesTheTitleAndLaterGroupsGetALineAndAHeader)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oWire* wire = board.Wire();
  tTestInspector page({wire}, board.drawing.get());
  // The first group shows nothing, the second the wire's width and ends, the third
  // repeats the width, which the second already showed.
  page.groups = {{cLayerSet{pkLocked}, QStringLiteral("Signal"), board.Signal()},
                 {cLayerSet{pkWidth, pkPosition}, QStringLiteral("Wire"), wire},
                 {cLayerSet{pkWidth, pkPosition2}, QStringLiteral("Segment"), board.Signal()}};
  // The constructor has already built a panel before the groups are replaced, so the new groups
  // need this reset to become visible.
  page.ResetAfterStateChanged();
  ASSERT_NE(page.GetPropertiesFold(), nullptr);
  // The title takes its type from the first group even though that group adds no rows. "Signal"
  // therefore appears here and not as a header in the grid.
  EXPECT_EQ(page.GetPropertiesFold()->GetTitleLabel()->text(),
            QStringLiteral("<b>Properties</b><b> of Signal</b>"));
  const QStringList labels = LabelTexts(page.GetPropertiesWidget());
  EXPECT_TRUE(labels.contains(QStringLiteral("<b>Wire</b>")));
  EXPECT_TRUE(labels.contains(QStringLiteral("<b>Segment</b>")));
  EXPECT_FALSE(labels.contains(QStringLiteral("<b>Signal</b>"))) << "the first group's type is in the title";
  // QLabel derives from QFrame, so findChildren returns the labels as well; the test of the shape
  // picks out the separator lines. Three groups give two lines, because none goes above the first.
  int lines = 0;
  for (const QFrame* frame : page.GetPropertiesWidget()->findChildren<QFrame*>())
    lines += frame->frameShape() == QFrame::HLine ? 1 : 0;
  EXPECT_EQ(lines, 2) << "one line before each later group with rows";
  // Each kind once, in the first group that reports it.
  ASSERT_EQ(page.rowObjects[pkWidth].size(), 1u);
  // The second and the third group both ask for pkWidth, with different objects. The row must edit
  // the wire, the object of the group that came first, and not the signal of the later one.
  EXPECT_EQ(page.rowObjects[pkWidth].front(), wire);
  ASSERT_EQ(page.rowObjects[pkPosition2].size(), 2u) << "the second point's two coordinates";
  EXPECT_EQ(page.rowObjects[pkPosition2].front(), board.Signal());
  EXPECT_EQ(page.GetRowRegistry().at(pkWidth).size(), 1u);
}

TEST(AnyPropertiesInspector, APanelWithoutRowsSaysWhetherTheObjectsShareNoKind)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  const struct {
    QList<oAny*> objects;
    const char* text;
  } cases[] = {
      {{board.Wire()}, "\n No Properties \n"},
      {{board.Wire(), board.Element("E1")}, "\n No Common Properties \n"},
  };
  for (const auto& c : cases) {
    // The last argument turns on dialog mode. There the first group gets its header inside the
    // grid, unlike a page with a fold, whose title carries the type.
    tTestInspector page(c.objects, board.drawing.get(), true);
    // A kind neither object reports.
    page.groups = {{cLayerSet{pkDrill}, QStringLiteral("Any"), c.objects.first()}};
    page.ResetAfterStateChanged();
    const QStringList labels = LabelTexts(page.GetPropertiesWidget());
    // QStringList::contains compares whole strings, so the line breaks and blanks around the words
    // belong to what is checked. One wire expects "No Properties"; a wire with an element expects
    // "No Common Properties".
    EXPECT_TRUE(labels.contains(QLatin1String(c.text))) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("<b>Any</b>")))
        << "dialog mode heads the first group in the grid";
    EXPECT_TRUE(page.GetRowRegistry().empty());
  }
}

TEST(AnyPropertiesInspector, TheAlwaysVectorFontSettingFreesTheRatioAndLocksTheFont)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oAny* text = board.Text();
  ASSERT_NE(text, nullptr);
  const struct {
    bool alwaysVector;
    bool fontReadOnly, ratioReadOnly;
  } cases[] = {
      {false, false, true},
      {true, true, false},
  };
  for (const auto& c : cases) {
    // The setting is assigned before the page is constructed, and each case gets a page of its
    // own, so no state carries over from the case before.
    board.drawing->AssignAlwaysVectorFont(c.alwaysVector);
    tTestInspector page({text}, board.drawing.get());
    // Both cases rest on a text whose own font is not 0. Then the difference between them comes
    // from the drawing's setting and not from the text.
    ASSERT_NE(page.GetProperties().font, 0) << "a text not in the vector font";
    // Exactly one of the two kinds is locked in each case: with the setting off the font is
    // editable and the ratio is not, with it on the reverse holds.
    EXPECT_EQ(page.IsReadOnlyKind(pkFont), c.fontReadOnly) << c.alwaysVector;
    EXPECT_EQ(page.IsReadOnlyKind(pkRatio), c.ratioReadOnly) << c.alwaysVector;
    // IsReadOnlyKind gives the rule; this call carries it over to the editors, which are then
    // checked separately.
    page.UpdateReadOnly();
    EXPECT_EQ(page.EditorOf<cIntEdit>(pkFont)->IsReadOnly(), c.fontReadOnly);
    EXPECT_EQ(page.EditorOf<cIntEdit>(pkRatio)->IsReadOnly(), c.ratioReadOnly);
  }
  for (int kind : {pkWireLength, pkPackageName, pkAttributeValue})
    EXPECT_TRUE(ReadOnlyPropertyKinds.Contains(kind)) << kind;
}

TEST(AnyPropertiesInspector, ThePageFollowsChangesOfTheSelectionItsPartsAndOwnersOnly)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oWire* wire = board.Wire();
  board.drawing->SetObjectSelected(wire, true);
  tTestInspector page({wire}, board.drawing.get());
  // Edits run inside an undo step, since the page reports changes when the step ends. The counters
  // are read after this helper has returned.
  const auto change = [&board](const std::function<void()>& edit) {
    board.drawing->BeginUndoStep(QStringLiteral("edit"));
    edit();
    board.drawing->EndUndoStep();
  };

  // An unrelated element moves: the wire's page stays as it is.
  const int actions = page.actionsBuilt;
  // E3 gets a new value. It is neither the selected wire nor a part or an owner of it, so neither
  // the rows nor the quick actions may be rebuilt.
  change([&board] { board.Element("E3")->ChangeValue(QStringLiteral("4n7")); });
  EXPECT_EQ(page.refreshes, 0);
  EXPECT_EQ(page.actionsBuilt, actions);
  // The wire itself changes: its row shows the new width, once, at the step's end.
  change([wire] {
    wire->ChangeWidth(320000);
    wire->ChangeWidth(640000);
  });
  // Two width changes in one step give one refresh, and the row shows the final 640000, not the
  // 320000 in between.
  EXPECT_EQ(page.refreshes, 1);
  EXPECT_EQ(page.actionsBuilt, actions + 1) << "the quick actions follow what the wire now allows";
  EXPECT_EQ(page.GetProperties().width, 640000);
  EXPECT_EQ(page.EditorOf<cUnitEdit>(pkWidth)->GetValue(), 640000);
  // Its owner changes: the signal's change concerns the selected wire.
  change([&board] { board.Signal()->ChangeName(QStringLiteral("S9")); });
  EXPECT_EQ(page.refreshes, 2);
  // The wire's record takes its name from the signal, so a rename of the signal has to reach a
  // page that inspects the wire alone.
  EXPECT_EQ(page.GetProperties().name, QStringLiteral("S9"));
  // A selected element's part: its attribute text.
  board.drawing->SetObjectSelected(board.Element("E2"), true);
  tTestInspector element({board.Element("E2")}, board.drawing.get());
  // The page inspects E2 while the edit goes to its attribute children. However many of them
  // change layer, they share one step, so one refresh is expected.
  change([&board] {
    for (oAny* child : InspectedEntries(board.Element("E2")->GetChildren()))
      if (child->ToAttribute())
        child->ChangeLayer(27);
  });
  EXPECT_EQ(element.refreshes, 1);
}

// The rows show what an undo left, whether the user's UNDO ran or the undo log was
// stepped back directly, and they are refreshed once for it.
TEST(AnyPropertiesInspector, AnUndoneStepRefreshesTheRowsOnce)
{
  for (const InspectorUndo::tUndoWay& c : InspectorUndo::UndoWays()) {
    SCOPED_TRACE(c.how);
    // Each way of undoing starts on a fresh board with a fresh page, so the refresh counts below
    // begin at zero every time.
    EditBoard::tEditBoard b(false);
    oWire* wire = b.WireFrom(11, 20);
    ASSERT_NE(wire, nullptr);
    // Read before the edit; it is the value that the wire, the record and the row must all return
    // to.
    const int32_t width = wire->width;
    b.drawing()->SetObjectSelected(wire, true);
    tTestInspector page({wire}, b.drawing());
    b.drawing()->BeginUndoStep(QStringLiteral("edit"));
    wire->ChangeWidth(640000);
    b.drawing()->EndUndoStep();
    // These two are assertions because the rest builds on them: the count of 2 after the undo
    // means one more refresh only if the edit gave exactly one.
    ASSERT_EQ(page.refreshes, 1);
    ASSERT_EQ(page.EditorOf<cUnitEdit>(pkWidth)->GetValue(), 640000);
    c.undo(b);
    EXPECT_EQ(wire->width, width);
    EXPECT_EQ(page.GetProperties().width, width);
    EXPECT_EQ(page.EditorOf<cUnitEdit>(pkWidth)->GetValue(), width) << "the row shows the width after the undo";
    EXPECT_EQ(page.refreshes, 2);
    // A dirty observer would still hold a change to report, and the next step's end would deliver
    // it.
    EXPECT_FALSE(page.GetObserver()->IsDirty());
    // An empty step changes nothing itself but gives a leftover report its chance to arrive. Had
    // the undo been left pending, the count would go to 3 here.
    b.drawing()->BeginUndoStep(QStringLiteral("nothing"));
    b.drawing()->EndUndoStep();
    EXPECT_EQ(page.refreshes, 2) << "the undo was reported once";
  }
}

TEST(AnyPropertiesInspector, SettingTheViewStateRebuildsThePanelOnce)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tTestInspector page({board.Wire()}, board.drawing.get());
  // Construction builds the panel once. With that pinned, the 2 after SetState proves a single
  // rebuild.
  ASSERT_EQ(page.rebuilds, 1);
  // Kept for comparing addresses and never dereferenced, as the rebuild replaces this panel.
  const QWidget* panel = page.GetPropertiesWidget();
  cInspectorViewState state;
  state.SetFolded(cInspectorViewState::sectionProperties, true);
  page.SetState(state);
  EXPECT_EQ(page.rebuilds, 2);
  EXPECT_NE(page.GetPropertiesWidget(), panel);
  ASSERT_NE(page.GetPropertiesFold(), nullptr);
  EXPECT_TRUE(page.GetPropertiesFold()->IsFolded()) << "the new panel opens as the state says";
  // The state handed in said folded, and the toggle opens the section. The unfolded value saved
  // below can therefore come only from the widget's current condition, not from the stored state.
  page.GetPropertiesFold()->Toggle();
  cInspectorViewState saved;
  page.SaveState(saved);
  EXPECT_FALSE(saved.IsFolded(cInspectorViewState::sectionProperties)) << "the user's fold is kept";
}

TEST(AnyPropertiesInspector, TheHooksReachEveryRowEditorBeforeAndAfterTheyAreRegistered)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tTestInspector page({board.Wire()}, board.drawing.get());
  tInspectorHooks hooks;
  // The hooks go in after the page has built its rows, so they have to reach editors that already
  // exist. The reset further down covers the other order, in which new editors are built with
  // hooks already in place.
  hooks.Install(page);
  // A key in a row runs the hooks around itself.
  auto* width = page.EditorOf<cUnitEdit>(pkWidth);
  ASSERT_NE(width, nullptr);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  // sendEvent delivers the key before it returns, so the counters can be read on the next line
  // without running an event loop.
  QCoreApplication::sendEvent(width, &key);
  EXPECT_EQ(hooks.suspended, 1);
  EXPECT_EQ(hooks.resumed, 1);
  page.ResetAfterStateChanged();
  // The reset builds new rows, so the editor is looked up again; the earlier pointer belongs to
  // the replaced panel.
  auto* rebuilt = page.EditorOf<cUnitEdit>(pkWidth);
  ASSERT_NE(rebuilt, nullptr);
  QCoreApplication::sendEvent(rebuilt, &key);
  EXPECT_EQ(hooks.suspended, 2);
  EXPECT_EQ(hooks.resumed, 2);
}

TEST(AnyPropertiesInspector, AnEditorRowHoldsOffTheOwnersUpdatesAroundItsEditAndItsChange)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tTestInspector page({board.Wire()}, board.drawing.get());
  // Each call with the board's number of undo steps at that moment.
  QStringList calls;
  // The step count shows on which side of the change a call falls: 0 means before the step was
  // recorded, 1 means after it.
  const auto log = [&](const char* what) {
    calls << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(board.Log().GetStepCount());
  };
  page.SetSuspendUpdates([&] { log("suspend"); });
  page.SetResumeUpdates([&] { log("resume"); });
  auto* width = page.EditorOf<cUnitEdit>(pkWidth);
  ASSERT_NE(width, nullptr);
  width->setText(QStringLiteral("1.5mm"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(width, &enter);
  // The row's own pair encloses the change's, which encloses the one step.
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  // Traced: the row suspends for the key at 0, the change suspends again at 0, the step is
  // recorded, then the change and the row resume at 1. The calls nest, so an owner has to cope
  // with two suspends in a row before the first resume.
  EXPECT_EQ(calls, QStringList({"suspend 0", "suspend 0", "resume 1", "resume 1"}));

  // An editor the inspector did not build takes the same pair when it is handed over.
  QString text;
  // The editor is given the string's address, so the string is declared first and outlives it.
  cStringEdit extra(&text);
  page.PassUpdateHooks(&extra);
  calls.clear();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QCoreApplication::sendEvent(&extra, &key);
  // One pair this time, because a typed letter commits nothing and the inner pair of a change does
  // not occur. The 1 in both entries is the step left by the width edit above.
  EXPECT_EQ(calls, QStringList({"suspend 1", "resume 1"}));
  EXPECT_EQ(board.Log().GetStepCount(), 1) << "a key alone changes nothing";
}

TEST(AnyPropertiesInspector, ReferenceRowsShowTheVersionOnlyWhenTheRecordHoldsOne)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tTestInspector page({board.Element("E1")}, board.drawing.get());
  // The texts are written straight into the page's record, so the checks depend on how the strings
  // are put together and not on what the board's library holds.
  PrimitiveAttributeValues& record = page.Record();
  record.SetInfoText(pkPackageName, QStringLiteral("P"));
  record.SetInfoText(pkPackageVersion, QStringLiteral("3"));
  record.SetInfoText(pkLibraryName, QStringLiteral("fix"));
  // Removing the kind differs from setting it empty. The library name without a version kind stays
  // plain "fix", whereas the empty device set version below still yields "R-US (Version )".
  record.present.Remove(pkLibraryVersion);
  record.SetInfoText(pkDeviceName, QStringLiteral("R-US"));
  record.SetInfoText(pkDeviceSetVersion, QString());
  record.SetHierarchy(QStringLiteral("R7"), QStringLiteral("M1:A"));
  const struct {
    int kind;
    const char* text;
  } cases[] = {
      {pkPackageName, "P (Version 3)"},
      {pkLibraryName, "fix"},
      {pkDeviceName, "R-US (Version )"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(page.GetReferenceText(c.kind), QLatin1String(c.text)) << c.kind;
  // The two parts passed to SetHierarchy are joined by "@", the name first.
  EXPECT_EQ(page.GetHierarchyText(), QStringLiteral("R7@M1:A"));
}

TEST(AnyPropertiesInspector, ABusNameCommitIsOneStepAfterWhichTheRecordIsCollectedAgain)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tTestInspector page({board.Wire()}, board.drawing.get());
  tInspectorHooks hooks;
  hooks.Install(page);
  // The callback opens no undo step of its own. The single step found afterwards is thus the one
  // that ApplyNameChange puts around it.
  page.commit = [&board] { board.Signal()->ChangeName(QStringLiteral("DATA")); };
  page.ApplyNameChange();
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  // The test does not reload the page. The new signal name is in the wire's record because the
  // commit collects it again.
  EXPECT_EQ(page.GetProperties().name, QStringLiteral("DATA"));
  EXPECT_EQ(hooks.suspended, 1);
  EXPECT_EQ(hooks.resumed, 1);
}

TEST(AnyPropertiesInspector, ARebuiltPropertiesPanelTakesThePlaceOfTheOldOneInItsSection)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tTestInspector page({board.Wire()}, board.drawing.get());
  cFoldWidget* fold = page.GetPropertiesFold();
  ASSERT_NE(fold, nullptr);
  const QWidget* old = page.GetPropertiesWidget();
  page.RebuildPropertiesPanel();
  // The fold stays the same object and receives the new panel as its content, so pointers to the
  // section remain valid over a rebuild while pointers to the panel do not.
  EXPECT_EQ(page.GetPropertiesFold(), fold);
  EXPECT_NE(page.GetPropertiesWidget(), old);
  EXPECT_EQ(fold->GetWidget(), page.GetPropertiesWidget());
  EXPECT_EQ(page.GetRowRegistry().count(pkWidth), 1u);

  tTestInspector dialog({board.Wire()}, board.drawing.get(), true);
  const QWidget* shown = dialog.GetPropertiesWidget();
  dialog.RebuildPropertiesPanel();
  EXPECT_NE(dialog.GetPropertiesWidget(), shown);
  // In dialog mode the new panel must again be a direct child of the page, as checked here, where
  // the page above hands it to the fold.
  EXPECT_EQ(dialog.GetPropertiesWidget()->parentWidget(), &dialog);
  EXPECT_EQ(dialog.actionsBuilt, 0) << "the dialog has no quick actions";
  SaveScreenshot(&page, QStringLiteral("inspector-wire"));
  const QImage picture = SaveScreenshot(&dialog, QStringLiteral("inspector-wire-dialog"));
  // Guards against a rebuilt panel that exists but paints nothing.
  EXPECT_GT(CountInk(picture), 0);
}

TEST(AnyPropertiesInspector, ANetListsTheFrameCellsItCoversOnEverySheetItLiesOn)
{
  cMessageAnswers answers;
  // Sheet 1: a frame of four columns and four rows over 100 mm, the net from column 1
  // to column 3 in the top row; sheet 2: the net without a frame; sheet 3: no net.
  const QString wire = QStringLiteral("<nets>\n<net name=\"N1\" class=\"0\">\n<segment>\n"
                                      "<wire x1=\"5\" y1=\"95\" x2=\"60\" y2=\"95\" width=\"0.1524\" "
                                      "layer=\"91\"/>\n</segment>\n</net>\n</nets>\n");
  const QString text =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n"
          "<schematic>\n<sheets>\n<sheet>\n<plain>\n<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"100\" "
          "columns=\"4\" rows=\"4\" layer=\"94\"/>\n</plain>\n") +
      wire + QStringLiteral("</sheet>\n<sheet>\n") + wire +
      QStringLiteral("</sheet>\n<sheet>\n</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
  tInspectedDrawing schematic(QStringLiteral("nets.sch"), text);
  ASSERT_TRUE(schematic.drawing);
  // The page is given the net of sheet 1 alone. The row for sheet 2 has to come from the net N1
  // that the same XML fragment puts there.
  oSheet* sheet = schematic.drawing->GetSchematic()->GetSheet(1);
  oNet* net = sheet->FindNet(QStringLiteral("N1"));
  ASSERT_NE(net, nullptr);
  tTestInspector page({net}, schematic.drawing.get(), true);
  const QList<QTreeWidget*> tables = page.GetPropertiesWidget()->findChildren<QTreeWidget*>();
  ASSERT_EQ(tables.size(), 1);
  const QTreeWidget* table = tables.front();
  EXPECT_EQ(table->headerItem()->text(0), QStringLiteral("Sheet"));
  EXPECT_EQ(table->headerItem()->text(1), QStringLiteral("Row"));
  EXPECT_EQ(table->headerItem()->text(2), QStringLiteral("Column"));
  // Asserted before the items are read, since topLevelItem returns null for an index out of range.
  ASSERT_EQ(table->topLevelItemCount(), 2) << "the third sheet has no such net";
  const QStringList first{table->topLevelItem(0)->text(0), table->topLevelItem(0)->text(1),
                          table->topLevelItem(0)->text(2)};
  // Four columns over 100 mm are 25 mm wide each: x 5 lies in column 1 and x 60 in column 3, hence
  // "1..3". With rows of the same height, y 95 lies in the topmost, between 75 and 100, which is
  // "A"; a single row is written without a range.
  EXPECT_EQ(first, (QStringList{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("1..3")}));
  const QStringList second{table->topLevelItem(1)->text(0), table->topLevelItem(1)->text(1),
                           table->topLevelItem(1)->text(2)};
  // Without a frame there are no cells to name, but the sheet still gets its line, with row and
  // column left empty.
  EXPECT_EQ(second, (QStringList{QStringLiteral("2"), QString(), QString()})) << "no frame on sheet 2";
  EXPECT_TRUE(LabelTexts(page.GetPropertiesWidget()).contains(QStringLiteral("Allocation")));
  SaveScreenshot(&page, QStringLiteral("inspector-net-allocation"));
}

TEST(AnyPropertiesInspector, EachClassAddsItsOwnKindsToWhatTheObjectSupports)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oAny* attribute = nullptr;
  // If E2 has several attributes the last one is used; any of them serves the check.
  for (oAny* child : InspectedEntries(board.Element("E2")->GetChildren()))
    if (child->ToAttribute())
      attribute = child;
  ASSERT_NE(attribute, nullptr);
  const struct {
    const char* what;
    oAny* object;
    std::vector<int> added;
    std::vector<int> absent;
  } cases[] = {
      // An attribute is a text too, but shows its name and value instead.
      {"attribute", attribute, {pkAttributeName, pkAttributeValue}, {pkLocked}},
      {"text", board.Text(), {pkValue, pkLocked}, {pkAttributeName}},
      {"element",
       board.Element("E1"),
       {pkPackageName, pkPackageUrn, pkLibraryName, pkOverridden3dPackage, pkCustom3dPackage, pkDescription,
        pkSmash, pkPopulate, pkLocked, pkModuleLocation},
       {pkSymbolName}},
      {"via", board.Via(), {pkLocked, pkViaDiameters}, {pkWireLength}},
      {"plain wire", board.Wire(), {pkLocked}, {pkWireLength, pkWireDirection, pkArc}},
  };
  for (const auto& c : cases) {
    PrimitiveAttributeValues record;
    // The kinds depend on the record as well as on the object, so it is filled from the object
    // under test before the kinds are asked for.
    c.object->GetProperties(record, false);
    const cLayerSet kinds = GetInspectorKinds(c.object, record);
    // What an object supports is the lower bound: its class may add kinds to this set but must not
    // drop any.
    EXPECT_TRUE(kinds.ContainsAll(c.object->GetSupportedProperties())) << c.what;
    for (int kind : c.added)
      EXPECT_TRUE(kinds.Contains(kind)) << c.what << " " << kind;
    for (int kind : c.absent)
      EXPECT_FALSE(kinds.Contains(kind)) << c.what << " " << kind;
  }
  // A null object is allowed and gives the empty set.
  EXPECT_TRUE(GetInspectorKinds(nullptr, PrimitiveAttributeValues()).IsEmpty());
}

} // namespace anypropertiesinspector_test
