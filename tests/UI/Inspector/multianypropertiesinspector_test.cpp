// The page of several objects on a board: which types it lists and shows, which
// properties the objects share and which of them differ, how an edit reaches each
// object (and stops at the first that refuses), the table that narrows the page to
// chosen rows, the commands it offers, and the headings of its groups.
#include "../../commands/edit_board.h"
#include "UI/Inspector/multianypropertiesinspector.h"
#include "UI/Inspector/selectedobjectswidget.h"
#include "commands/commands.h"
#include "commands/d_align.h"
#include "comboboxsetups/comboboxsetups.h"
#include "controls/iconset.h"
#include "model/o_circle.h"
#include "model/o_polygo.h"
#include "model/o_via.h"
#include "model/objecttypes.h"

#include "application_sheet.h"
#include "inspector_fixture.h"
#include "message_answers.h"
#include "process_runner.h"
#include "screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

namespace {

using InspectorFixture::InspectedEntries;
using InspectorFixture::tInspectedBoard;
using InspectorFixture::tInspectorHooks;

// Signal S1: three wires along y = 20 mm, 0.25, 0.4 and 0.25 mm wide, a via and a
// polygon; a circle in the plain part; E1 and E3 turned by 90 degrees, E2 and E4
// mirrored and turned by 180.
QString MultiBoardText()
{
  // The wires start at x = 0, 20 and 40 mm and end at 10, 30 and 50. The tests lean on these
  // numbers: x and width differ while y is shared, and the second wire's start at 20 mm is the
  // point at which a common end of 20 is refused. Moving a wire here changes what those tests
  // show.
  return QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n<kelvo "
      "version=\"9.6.2\">\n"
      "<drawing>\n<grid distance=\"1\" unitdist=\"mm\" unit=\"mm\" style=\"lines\" multiple=\"1\" "
      "display=\"no\" altdistance=\"0.1\" altunitdist=\"mm\" altunit=\"mm\"/>\n<layers>\n"
      "<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"16\" name=\"Bottom\" color=\"1\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"17\" name=\"Pads\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"18\" name=\"Vias\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"21\" name=\"tPlace\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"27\" name=\"tValues\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"28\" name=\"bValues\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "</layers>\n<board>\n<plain>\n"
      "<circle x=\"5\" y=\"5\" radius=\"2\" width=\"0.2\" layer=\"21\"/>\n"
      "</plain>\n<libraries>\n<library name=\"fix\">\n<packages>\n<package name=\"P\">\n"
      "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
      "</package>\n</packages>\n</library>\n</libraries>\n"
      "<designrules name=\"r\">\n<param name=\"layerSetup\" value=\"(1*16)\"/>\n</designrules>\n"
      "<elements>\n"
      "<element name=\"E1\" library=\"fix\" package=\"P\" value=\"1\" x=\"10\" y=\"10\" rot=\"R90\"/>\n"
      "<element name=\"E2\" library=\"fix\" package=\"P\" value=\"2\" x=\"20\" y=\"10\" rot=\"MR180\"/>\n"
      "<element name=\"E3\" library=\"fix\" package=\"P\" value=\"3\" x=\"30\" y=\"10\" rot=\"R90\"/>\n"
      "<element name=\"E4\" library=\"fix\" package=\"P\" value=\"4\" x=\"40\" y=\"10\" rot=\"MR180\"/>\n"
      "</elements>\n<signals>\n<signal name=\"S1\">\n"
      "<wire x1=\"0\" y1=\"20\" x2=\"10\" y2=\"20\" width=\"0.25\" layer=\"1\"/>\n"
      "<wire x1=\"20\" y1=\"20\" x2=\"30\" y2=\"20\" width=\"0.4\" layer=\"1\"/>\n"
      "<wire x1=\"40\" y1=\"20\" x2=\"50\" y2=\"20\" width=\"0.25\" layer=\"1\"/>\n"
      "<via x=\"40\" y=\"40\" extent=\"1-16\" drill=\"0.8\"/>\n"
      "<polygon width=\"0.2\" layer=\"1\">\n<vertex x=\"60\" y=\"0\"/>\n<vertex x=\"70\" y=\"0\"/>\n"
      "<vertex x=\"70\" y=\"10\"/>\n</polygon>\n"
      "</signal>\n</signals>\n</board>\n</drawing>\n</kelvo>\n");
}

// Lengths are 32-bit integers with 320000 units to the millimetre. The cast cuts toward zero, so
// half a unit is added away from zero first to round: 0.3 mm gives 96000.5 and so 96000, -0.25 mm
// gives -80000.5 and so -80000. Beyond about 6710 mm the result no longer fits.
constexpr int32_t Mm(double mm)
{
  return int32_t(mm * 320000 + (mm < 0 ? -0.5 : 0.5));
}

struct tMultiBoard : tInspectedBoard {
  tMultiBoard() : tInspectedBoard(MultiBoardText()) {}

  // Goes through the signal's entries on each call and keeps their order, so wires[0] to wires[2]
  // are the wires at x = 0, 20 and 40 mm. A type the signal lacks gives an empty list.
  QList<oAny*> Of(int type) const
  {
    QList<oAny*> found;
    for (oAny* entry : InspectedEntries(Signal()->GetChildren()))
      if (entry->GetTypeId() == type)
        found << entry;
    return found;
  }
  QList<oAny*> Wires() const { return Of(otWire); }
  // value(0) answers null for an empty list, where an index would assert.
  oAny* Via() const { return Of(otVia).value(0); }
  oAny* Polygon() const { return Of(otPolygon).value(0); }
  // The circle belongs to no signal, so it is looked for among the board's own children, which
  // Of() does not visit.
  oAny* Circle() const
  {
    for (oAny* entry : InspectedEntries(Board()->GetChildren()))
      if (entry->ToCircle())
        return entry;
    return nullptr;
  }
  // As the canvas marks a selection: the inspector's observer follows selected objects.
  void Select(const QList<oAny*>& objects)
  {
    for (oAny* object : objects)
      drawing->SetObjectSelected(object, true);
  }
  oElement* Part(const char* name) const { return Element(name); }
  // What the edits here may change of an object: width, points and rotation.
  static QString Summary(const oAny* object);
};

// Two equal summaries stand for "this object was not touched". The text holds just these six
// values, so a changed layer, for instance, would not show in it; a test of such an edit needs
// more than this.
QString tMultiBoard::Summary(const oAny* object)
{
  PrimitiveAttributeValues record;
  object->GetProperties(record);
  return QStringLiteral("w%1 x%2,%3 x%4,%5 r%6")
      .arg(record.width)
      .arg(record.x1)
      .arg(record.y1)
      .arg(record.x2)
      .arg(record.y2)
      .arg(record.rotation);
}

// The page as the panel makes it, with the callables of a dock.
struct tMultiPage {
  // The page gets no parent, so the unique_ptr owns it. The hooks go in once the page is built;
  // what the constructor does runs without them.
  explicit tMultiPage(const QList<oAny*>& objects, const cInspectorViewState& state = cInspectorViewState())
      : page(new cMultiAnyPropertiesInspector(nullptr, objects, state, false))
  {
    hooks.Install(*page);
  }
  // A rebuilt panel leaves its old widgets to the event loop; they go before the board.
  ~tMultiPage()
  {
    // Members are destroyed in reverse order, which would take the hooks before the page.
    // Resetting the page here lets it go while the hooks it was given still exist.
    page.reset();
    // No event loop runs in these tests, so widgets left to deleteLater would stay. Sending the
    // deferred deletes by hand removes them now, which is before the board goes as long as the
    // page is declared after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // So "page->" asks the inspector itself, while "page." reaches the helpers of this struct.
  cMultiAnyPropertiesInspector* operator->() const { return page.get(); }
  QString PropertiesTitle() const
  {
    // A page without a Properties section gives an empty text, so a test comparing titles fails
    // with a message instead of following a null pointer.
    return page->GetPropertiesFold() ? page->GetPropertiesFold()->GetTitleLabel()->text() : QString();
  }
  // The type boxes of "Shown Types" in their order, as "Name" or "[Name]" when ticked.
  QStringList TypeBoxes() const
  {
    QStringList boxes;
    for (int type : page->GetTypeCodes())
      if (QCheckBox* box = page->GetTypeBox(type))
        boxes << (box->isChecked() ? QStringLiteral("[%1]").arg(box->text()) : box->text());
    return boxes;
  }
  void Tick(int type, bool on)
  {
    // The box is fetched by type at each call, because a tick can rebuild the page and replace its
    // widgets. setChecked signals only a change: ticking a box that is already ticked does nothing
    // to the page.
    QCheckBox* box = page->GetTypeBox(type);
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on with
    // the page as it was.
    ASSERT_NE(box, nullptr) << type;
    box->setChecked(on);
  }
  // Looks the editor up in the page's row registry each time instead of keeping it, since a
  // rebuild makes new rows. Null means that the page has no width row, or that its first editor is
  // not a size list; the tests use this to tell that the width is not shared.
  cComboBox4Sizes* WidthCombo() const
  {
    const auto found = page->GetRowRegistry().find(pkWidth);
    if (found == page->GetRowRegistry().end() || found->second.empty())
      return nullptr;
    return dynamic_cast<cComboBox4Sizes*>(found->second.front());
  }
  // Chooses the width as a click into the list does.
  void ChooseWidth(const QString& text)
  {
    cComboBox4Sizes* combo = WidthCombo();
    ASSERT_NE(combo, nullptr);
    int index = combo->findText(text);
    // A text the list lacks is appended first, so a test can choose any width, and even "abc",
    // which the page then has to refuse.
    if (index < 0) {
      combo->addItem(text);
      index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    // setCurrentIndex does not send activated, which Qt keeps for a choice by the user, so it is
    // sent by hand; without it the page would not take the width. It comes last, so the combo is
    // not used here after the page has reacted and perhaps replaced its rows.
    emit combo->activated(index);
  }

  std::unique_ptr<cMultiAnyPropertiesInspector> page;
  tInspectorHooks hooks;
};

// The width in drawing units, to be compared with Mm(): 0.25 mm is 80000.
int32_t WidthOf(const oAny* object)
{
  PrimitiveAttributeValues record;
  object->GetProperties(record);
  return record.width;
}

// After one width edit: the objects have the width, the drawing recorded one step, and
// undoing and redoing it gives the texts before and after; nothing was reported.
void ExpectOneWidthStep(tMultiBoard& board, const QList<oAny*>& objects, double mm, const QString& before,
                        const cMessageAnswers& answers)
{
  for (oAny* object : objects)
    EXPECT_EQ(WidthOf(object), Mm(mm));
  // The list of steps must hold this one name and nothing else, so the helper fits only the first
  // edit of a board. Three changed wires still count as one step.
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  // The text after the edit is taken before undo and redo run, because it is what the redo has to
  // give back.
  const QString after = board.Xml();
  InspectorFixture::ExpectInspectedUndoAndRedo(board, before, after);
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(MultiInspector, ThreeWiresAndAViaListBothTypesAndWithoutViasTheWidthReachesOnlyTheWires)
{
  // Declared before the board and the page, so it is destroyed after them and still there for a
  // message that comes up while they go.
  cMessageAnswers answers;
  tMultiBoard board;
  const QList<oAny*> wires = board.Wires();
  ASSERT_EQ(wires.size(), 3);
  board.Select(wires + QList<oAny*>{board.Via()});
  const QString before = board.Xml();
  tMultiPage page(wires + QList<oAny*>{board.Via()});

  ASSERT_NE(page->GetShownTypesFold(), nullptr);
  EXPECT_EQ(page->GetShownTypesFold()->GetTitleLabel()->text(), QStringLiteral("<b>Shown Types</b>"));
  // The vias stand first although the wires were passed first: the order of the boxes does not
  // follow the order of the objects.
  EXPECT_EQ(page.TypeBoxes(), (QStringList{QStringLiteral("[Vias]"), QStringLiteral("[Wires]")}));
  // Both boxes get one common minimum width, at least what the "Wires" box asks for, so neither
  // label is cut off.
  EXPECT_EQ(page->GetTypeBox(otVia)->minimumWidth(), page->GetTypeBox(otWire)->minimumWidth());
  EXPECT_GE(page->GetTypeBox(otVia)->minimumWidth(), page->GetTypeBox(otWire)->sizeHint().width());
  EXPECT_EQ(page.PropertiesTitle(), QStringLiteral("<b>Properties</b><b> of Assorted Objects</b>"));
  EXPECT_EQ(page->GetObjects().size(), 4);
  EXPECT_EQ(page.WidthCombo(), nullptr) << "a via has no width";

  page.Tick(otVia, false);
  EXPECT_FALSE(page->GetViewState().shownTypes.Contains(otVia));
  EXPECT_EQ(page.TypeBoxes(), (QStringList{QStringLiteral("Vias"), QStringLiteral("[Wires]")}));
  {
    // The next selection's page leaves the vias out as well.
    cInspectorViewState saved;
    // SaveState fills the object it is given, and the next page is built from that copy. The via
    // is passed to it again, yet it lists the type unticked and works on the wire alone. The block
    // ends that page before the edit below.
    page->SaveState(saved);
    tMultiPage next({board.Via(), wires[0]}, saved);
    EXPECT_EQ(next.TypeBoxes(), (QStringList{QStringLiteral("Vias"), QStringLiteral("[Wires]")}));
    EXPECT_EQ(next->GetObjects(), QList<oAny*>{wires[0]});
  }
  EXPECT_EQ(page.PropertiesTitle(), QStringLiteral("<b>Properties</b><b> of Wires</b>"));
  // GetObjects is what an edit reaches, here the three wires; GetObjectCount goes on counting all
  // that the page was given.
  EXPECT_EQ(page->GetObjects(), wires);
  EXPECT_EQ(page->GetObjectCount(), 4) << "the page still holds the via";
  const QString via = tMultiBoard::Summary(board.Via());

  page.ChooseWidth(QStringLiteral("0.6"));
  EXPECT_EQ(tMultiBoard::Summary(board.Via()), via);
  // Each suspension must be matched by a resumption. A count left over would mean that the page
  // returned from the edit without calling its owner's second hook.
  EXPECT_EQ(page.hooks.suspended, page.hooks.resumed);
  ExpectOneWidthStep(board, wires, 0.6, before, answers);
}

TEST(MultiInspector, APolygonIsListedUntickedAndShownOnlyOnceTicked)
{
  cMessageAnswers answers;
  tMultiBoard board;
  const QList<oAny*> wires = board.Wires().mid(0, 2);
  const QList<oAny*> objects = QList<oAny*>{board.Polygon()} + wires;
  // The test rests on polygons not being in the default set; if they were, the box would start
  // ticked and the first expectations would fail for a reason that has nothing to do with the
  // page.
  ASSERT_FALSE(cInspectorViewState().shownTypes.Contains(otPolygon));
  tMultiPage page(objects);
  EXPECT_EQ(page.TypeBoxes(), (QStringList{QStringLiteral("Polygons"), QStringLiteral("[Wires]")}));
  EXPECT_EQ(page->GetObjects(), wires);
  EXPECT_EQ(page.PropertiesTitle(), QStringLiteral("<b>Properties</b><b> of Wires</b>"));

  page.Tick(otPolygon, true);
  EXPECT_TRUE(page->GetViewState().shownTypes.Contains(otPolygon));
  EXPECT_EQ(page.TypeBoxes(), (QStringList{QStringLiteral("[Polygons]"), QStringLiteral("[Wires]")}));
  // Once ticked, the polygon is back in its old place, ahead of the wires: the page keeps the
  // order it was given and filters it, rather than appending what is ticked later.
  EXPECT_EQ(page->GetObjects(), objects);
  EXPECT_EQ(page.PropertiesTitle(), QStringLiteral("<b>Properties</b><b> of Assorted Objects</b>"));

  // One type only, and that one shown: nothing to choose, no section.
  tMultiPage two(wires);
  // A section with a single ticked box is left out, while the polygon page below keeps its single
  // unticked one, since that box is the only way to bring the objects into view.
  EXPECT_EQ(two->GetShownTypesFold(), nullptr);
  // One type only, but left out: the section offers it.
  tMultiPage polygon({board.Polygon(), board.Polygon()});
  EXPECT_EQ(polygon.TypeBoxes(), QStringList{QStringLiteral("Polygons")});
}

TEST(MultiInspector, WithEveryTypeUntickedOnlyTheShownTypesStay)
{
  cMessageAnswers answers;
  tMultiBoard board;
  tMultiPage page(board.Wires() + QList<oAny*>{board.Via()});
  page.Tick(otVia, false);
  page.Tick(otWire, false);
  // With nothing left to work on, the sections, rows, groups and the record of shared properties
  // must all be emptied. A leftover row would edit objects the page no longer shows.
  EXPECT_TRUE(page->GetObjects().isEmpty());
  // This section must outlive the others: without its boxes there would be no way back from the
  // empty page.
  EXPECT_NE(page->GetShownTypesFold(), nullptr);
  EXPECT_EQ(page.TypeBoxes(), (QStringList{QStringLiteral("Vias"), QStringLiteral("Wires")}));
  EXPECT_EQ(page->GetPropertiesFold(), nullptr);
  EXPECT_EQ(page->GetSelectedObjectsFold(), nullptr);
  EXPECT_TRUE(page->GetRowRegistry().empty());
  EXPECT_TRUE(page->GetPropertyGroups().isEmpty());
  EXPECT_TRUE(page->GetProperties().present.IsEmpty());
  EXPECT_EQ(page->GetObjectType(), otNone);

  // Ticking one type is enough to build the rows and the table again. The vias stay out, so the
  // width, which they lack, is shared once more.
  page.Tick(otWire, true);
  EXPECT_EQ(page->GetObjects(), board.Wires());
  EXPECT_NE(page.WidthCombo(), nullptr);
  EXPECT_NE(page->GetSelectedObjectsFold(), nullptr);
}

TEST(MultiInspector, DifferingWidthsShowMixedUntilOneWidthIsChosenForAll)
{
  cMessageAnswers answers;
  tMultiBoard board;
  const QList<oAny*> wires = board.Wires();
  board.Select(wires);
  const QString before = board.Xml();
  tMultiPage page(wires);
  // One object that differs makes a kind mixed: the widths are 0.25, 0.4 and 0.25 mm. The wires
  // start at x = 0, 20 and 40 mm, so x is mixed too, while the layer and y are the same for all.
  EXPECT_TRUE(page->IsMixed(pkWidth));
  EXPECT_FALSE(page->IsMixed(pkLayer));
  EXPECT_FALSE(page->IsMixed(pkY)) << "all lie at y = 20 mm";
  EXPECT_TRUE(page->IsMixed(pkX));
  ASSERT_NE(page.WidthCombo(), nullptr);
  // A mixed width leaves the list without a text, so no one wire's width is passed off as that of
  // all three.
  EXPECT_EQ(page.WidthCombo()->currentText(), QString());

  page.ChooseWidth(QStringLiteral("0.3"));
  EXPECT_FALSE(page->IsMixed(pkWidth));
  EXPECT_EQ(page.WidthCombo()->currentText(), QStringLiteral("0.3"));
  ExpectOneWidthStep(board, wires, 0.3, before, answers);

  // Undone, the widths differ again, and the row says so.
  board.Log().Undo(true);
  // The helper above ends with the step redone, so this one undo leads back to the text from
  // before the edit. The page has to read the wires again by itself; nothing here asks it to.
  EXPECT_EQ(board.Xml(), before);
  EXPECT_TRUE(page->IsMixed(pkWidth));
  EXPECT_EQ(page.WidthCombo()->currentText(), QString());
}

// A text the width list refuses is reported and changes nothing: the objects keep their
// differing widths, no step is recorded and the row shows them as differing again.
TEST(MultiInspector, ARefusedWidthLeavesDifferingWidthsAlone)
{
  // Each text gets its own board, because the list of steps has to be empty after the refusal. The
  // first is no number; the second, taken as millimetres, would be 31999680000 units, far beyond
  // 32 bits.
  for (const char* typed : {"abc", "99999"}) {
    SCOPED_TRACE(typed);
    cMessageAnswers answers;
    tMultiBoard board;
    const QList<oAny*> wires = board.Wires();
    board.Select(wires);
    const QString before = board.Xml();
    tMultiPage page(wires);
    ASSERT_TRUE(page->IsMixed(pkWidth));
    page.ChooseWidth(QLatin1String(typed));
    EXPECT_EQ(board.Xml(), before);
    EXPECT_EQ(board.StepNames(), QStringList());
    // One message for the whole edit, not one for each of the three wires.
    EXPECT_EQ(answers.Texts().size(), 1) << qPrintable(answers.Texts().join('|'));
    EXPECT_TRUE(page->IsMixed(pkWidth));
    ASSERT_NE(page.WidthCombo(), nullptr);
    EXPECT_EQ(page.WidthCombo()->currentText(), QString());
    // A width the list takes still reaches every wire.
    page.ChooseWidth(QStringLiteral("0.3"));
    // 0.3 mm times 320000 units is 96000. The step checked after it is the first on this board,
    // which shows again that the refusal recorded none.
    for (oAny* wire : wires)
      EXPECT_EQ(WidthOf(wire), 96000);
    EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  }
}

TEST(MultiInspector, PointsAreSharedOnlyByObjectsWithAsManyPoints)
{
  cMessageAnswers answers;
  tMultiBoard board;
  const QList<oAny*> wires = board.Wires();
  // Two wires share both points. A wire and a circle do not even share the first, because the
  // number of points has to match before any is shared. A via and an element have one each, so
  // they share the first and no second.
  const struct {
    const char* what;
    QList<oAny*> objects;
    bool first, second;
  } cases[] = {
      {"two wires", wires.mid(0, 2), true, true},
      {"two wires and a circle", wires.mid(0, 2) + QList<oAny*>{board.Circle()}, false, false},
      {"a circle and a wire", {board.Circle(), wires[0]}, false, false},
      {"a via and an element", {board.Via(), board.Part("E1")}, true, false},
  };
  cInspectorViewState all;
  // The circle has to be among the shown types. Left out, the page would work on the wires alone,
  // and they would share both points; the assertion in the loop guards against such a case passing
  // unnoticed.
  all.shownTypes.Insert(otCircle);
  for (const auto& c : cases) {
    tMultiPage page(c.objects, all);
    ASSERT_EQ(page->GetObjects(), c.objects) << c.what;
    // A reference into the page's own record, read before anything can change the page.
    const cLayerSet& present = page->GetProperties().present;
    EXPECT_EQ(present.Contains(pkPosition), c.first) << c.what;
    EXPECT_EQ(present.Contains(pkPosition2), c.second) << c.what;
    EXPECT_FALSE(present.Contains(pkPosition3)) << c.what;
    // The other kinds they share stay.
    EXPECT_TRUE(present.Contains(pkLayer) || !c.objects.first()->ToWire()) << c.what;
  }
}

TEST(MultiInspector, ReadOnlyKindsAreNotShownForSeveralObjects)
{
  cMessageAnswers answers;
  tMultiBoard board;
  PrimitiveAttributeValues one;
  board.Wires().first()->GetProperties(one);
  // A single wire does have the direction, so its absence from the page below comes from there
  // being several objects and not from the wire lacking it.
  ASSERT_TRUE(one.present.Contains(pkWireDirection));
  tMultiPage page(board.Wires());
  EXPECT_FALSE(page->GetProperties().present.Contains(pkWireDirection));
  EXPECT_TRUE(page->GetProperties().present.Contains(pkWidth));
  EXPECT_TRUE(page->GetProperties().changeable.Contains(pkWidth));
}

TEST(MultiInspector, ChosenTableRowsNarrowTheEditsToTheirObjects)
{
  cMessageAnswers answers;
  tMultiBoard board;
  const QList<oAny*> wires = board.Wires();
  board.Select(wires);
  const QString before = board.Xml();
  tMultiPage page(wires);
  cSelectedObjectsWidget* table = page->GetSelectedObjectsWidget();
  ASSERT_NE(table, nullptr);
  ASSERT_NE(page->GetSelectedObjectsFold(), nullptr);
  EXPECT_EQ(page->GetSelectedObjectsFold()->GetTitleLabel()->text(), QStringLiteral("<b>Selected Objects</b>"));
  EXPECT_EQ(table->GetModel()->rowCount(), 3);

  // The view shows the proxy, so rows are chosen by proxy indexes. Select without Clear adds to
  // what is chosen, so after the loop both rows 0 and 2 are selected.
  QItemSelectionModel* selection = table->GetView()->selectionModel();
  for (int row : {0, 2})
    selection->select(table->GetProxy()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // The table may sort its rows, so rows 0 and 2 need not be the first and third wire. The chosen
  // objects are therefore read back from the table, and the expectations on their widths follow
  // from what was found: 0.25 with 0.25 is shared, 0.25 with 0.4 is mixed.
  const QList<oAny*> chosen = table->GetSelectedObjects();
  ASSERT_EQ(chosen.size(), 2);
  EXPECT_EQ(page->GetObjects(), chosen);
  // Only the rows above the table are made anew. Replacing the table as well would lose the very
  // selection that narrowed the page.
  EXPECT_EQ(page->GetSelectedObjectsWidget(), table) << "the table stays";
  // The chosen two have the same width: the row is no longer mixed.
  const bool sameWidth = WidthOf(chosen[0]) == WidthOf(chosen[1]);
  EXPECT_EQ(page->IsMixed(pkWidth), !sameWidth);
  // The rows were built afresh for the two.
  ASSERT_NE(page.WidthCombo(), nullptr);
  EXPECT_EQ(page.WidthCombo()->currentText().isEmpty(), !sameWidth);

  // Finds the one wire that was not chosen. The const_cast is there just because contains() of a
  // list of plain pointers takes no pointer to const; the wire is not changed through it.
  const oAny* other = nullptr;
  for (const oAny* wire : wires)
    if (!chosen.contains(const_cast<oAny*>(wire)))
      other = wire;
  ASSERT_NE(other, nullptr);
  const QString untouched = tMultiBoard::Summary(other);
  page.ChooseWidth(QStringLiteral("0.7"));
  EXPECT_EQ(tMultiBoard::Summary(other), untouched);
  ExpectOneWidthStep(board, chosen, 0.7, before, answers);

  // No row chosen: all shown objects again.
  selection->clearSelection();
  // An empty selection means "no narrowing" and not "no objects", so the edits reach all three
  // wires again.
  EXPECT_EQ(page->GetObjects(), wires);
}

// A rebuilt page leaves its old sections to the event loop. Until they go, a change of
// style lays their table out again, which read every row's object: the edit that
// rebuilt the page may have deleted them (a selection replaced or undone, then a style
// sheet set, ended in the deleted objects' properties).
TEST(MultiInspector, ATableOfARebuiltPageLetsGoOfItsObjectsBeforeItIsDeleted)
{
  cMessageAnswers answers;
  tMultiBoard board;
  const QList<oAny*> wires = board.Wires();
  tMultiPage page(wires);
  cSelectedObjectsWidget* table = page->GetSelectedObjectsWidget();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetView()->model()->rowCount(), 3);
  // A QPointer turns null once its widget is deleted, so the test can tell an old view that is
  // still waiting from one that has gone. A plain pointer would dangle unnoticed.
  const QPointer<cSelectedObjectsTableView> oldView = table->GetView();

  page->ResetAfterStateChanged();
  ASSERT_FALSE(oldView.isNull()) << "the old section waits for the event loop";
  EXPECT_FALSE(oldView->isVisible());
  // The old view is emptied during the rebuild itself, so whatever lays it out while it waits
  // finds no row and asks no object.
  EXPECT_EQ(oldView->model()->rowCount(), 0);
  ASSERT_NE(page->GetSelectedObjectsWidget(), nullptr);
  EXPECT_NE(page->GetSelectedObjectsWidget()->GetView(), oldView.data());
  EXPECT_EQ(page->GetSelectedObjectsWidget()->GetView()->model()->rowCount(), 3) << "the new table shows them";
  {
    // Set up and taken down within this block, while the old view still waits for its deletion, so
    // the view lives through both changes of style.
    tApplicationSheet sheet;
  }
  // Delivers the pending deletion now; with no event loop running, the old view would otherwise
  // stay.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(oldView.isNull());
}

// The page with its record and rotation fields open, as the rows that edit them would.
class tOpenMultiPage : public cMultiAnyPropertiesInspector {
public:
  using cMultiAnyPropertiesInspector::cMultiAnyPropertiesInspector;
  // Clears the widgets that rebuilds left behind, as tMultiPage does, but here the page itself is
  // still standing, since a derived destructor runs before that of its base.
  ~tOpenMultiPage() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  // Lets a test write a value as a row would before it calls ChangeProperty. Writing alone changes
  // no object.
  PrimitiveAttributeValues& Record() { return properties; }
  QString Rotation() const
  {
    // Whole angle, real angle, then M for mirrored and S for spin. The blank before the letters
    // stays when neither is set, so a plain turn by 90 degrees on a board reads "0 90 " with a
    // blank at its end.
    return QStringLiteral("%1 %2 %3%4").arg(angleInt).arg(angleReal).arg(mirror ? "M" : "").arg(spin ? "S" : "");
  }
};

TEST(MultiInspector, ARefusedEndStopsAtTheSecondWireInOneStep)
{
  cMessageAnswers answers;
  tMultiBoard board;
  const QList<oAny*> wires = board.Wires();
  board.Select(wires);
  const QString before = board.Xml();
  tOpenMultiPage page(nullptr, wires, cInspectorViewState(), false);
  tInspectorHooks hooks;
  hooks.Install(page);
  page.show();
  // The last expectations ask where the keyboard focus is after the refusal, which needs a window
  // that is shown and active.
  QApplication::setActiveWindow(&page);
  const QString third = tMultiBoard::Summary(wires[2]);

  // The second wire starts at x = 20 mm: its end there would coincide with its start.
  page.Record().x2 = Mm(20);
  // The wires are changed in their order. The first becomes 0 to 20 mm; the second would run from
  // 20 to 20 and is refused; the third, from 40 to 20, would be possible but is not tried any
  // more.
  page.ChangeProperty(pkX2);
  EXPECT_EQ(static_cast<oWire*>(wires[0])->GetEndPoint(true), tPoint(Mm(20), Mm(20))) << "the first changed";
  EXPECT_EQ(static_cast<oWire*>(wires[1])->GetEndPoint(true), tPoint(Mm(30), Mm(20)));
  EXPECT_EQ(tMultiBoard::Summary(wires[2]), third) << "the third is not reached";
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages().front().text, QStringLiteral("'From' and 'To' coordinates can't be identical"));
  // The change of the first wire is kept and recorded, so one undo can take it back. The count of
  // open events below shows that the step was closed on the way out of the refusal too.
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  EXPECT_EQ(board.Log().GetOpenEventCount(), 0);
  EXPECT_EQ(hooks.suspended, hooks.resumed);
  // The 20 mm written into the record must not linger there. The ends are now 20, 30 and 50 mm,
  // and the record holds that of the last wire while the kind is marked as mixed.
  EXPECT_EQ(page.GetProperties().x2, Mm(50)) << "the record holds the objects' values again";
  EXPECT_TRUE(page.IsMixed(pkX2));
  EXPECT_TRUE(page.hasFocus() || QApplication::focusWidget() == &page);
  const QString after = board.Xml();
  InspectorFixture::ExpectInspectedUndoAndRedo(board, before, after);
}

TEST(MultiInspector, DifferingRotationsShowAngleZeroWithoutMirrorOrSpin)
{
  cMessageAnswers answers;
  tMultiBoard board;
  // The last two cases are mixed pairs in both orders, mirrored element second and then first.
  // Equal results show that neither the first nor the last object lends its angle or mirror to the
  // page.
  const struct {
    const char* what;
    QList<const char*> elements;
    bool mixed;
    const char* rotation;
    // The angle, then the states of the mirror and the spin box (1: partly checked).
    const char* rows;
  } cases[] = {
      // On a board the angle row edits the real angle: once built, the whole one is 0.
      {"both turned by 90", {"E1", "E3"}, false, "0 90 ", "90 0 0"},
      {"both mirrored and turned by 180", {"E2", "E4"}, false, "0 180 M", "180 2 0"},
      {"one turned, one mirrored", {"E1", "E2"}, true, "0 0 ", " 1 1"},
      {"one mirrored, one turned", {"E4", "E3"}, true, "0 0 ", " 1 1"},
  };
  for (const auto& c : cases) {
    QList<oAny*> objects;
    for (const char* name : c.elements)
      objects << board.Part(name);
    tOpenMultiPage page(nullptr, objects, cInspectorViewState(), false);
    EXPECT_EQ(page.IsMixed(pkRotation), c.mixed) << c.what;
    EXPECT_EQ(page.Rotation(), QString::fromLatin1(c.rotation)) << c.what;
    // The angle row and its boxes show that the objects differ, or the shared turn.
    const auto found = page.GetRowRegistry().find(pkRotation);
    ASSERT_NE(found, page.GetRowRegistry().end()) << c.what;
    QStringList shown;
    // Collects the angle text and the check states in the order of the editors, and passes over
    // editors of other classes. Joined by blanks, an empty angle with two partly checked boxes
    // gives " 1 1", and a shared mirrored turn by 180 degrees gives "180 2 0".
    for (cDialogItem* editor : found->second) {
      if (auto* line = dynamic_cast<QLineEdit*>(editor))
        shown << line->text();
      else if (auto* box = dynamic_cast<QCheckBox*>(editor))
        shown << QString::number(int(box->checkState()));
    }
    EXPECT_EQ(shown.join(QLatin1Char(' ')), QString::fromLatin1(c.rows)) << c.what;
  }
}

// The tool tips of the page's quick action buttons.
QStringList QuickActionTips(const cMultiAnyPropertiesInspector& page)
{
  QStringList tips;
  // Searches the children at every depth. Buttons without a tool tip are passed over, as the tip
  // is what the tests know an action by.
  for (const QPushButton* button : page.findChildren<QPushButton*>())
    if (!button->toolTip().isEmpty())
      tips << button->toolTip();
  return tips;
}

// Holds Shift, as the keyboard would, while it lives; released otherwise.
class tMultiShift {
public:
  explicit tMultiShift(bool held)
  {
    // The hook is set for both values of held, so a key that is really down does not change the
    // outcome of a case. The flag is captured by value because the hook outlives the constructor's
    // argument.
    previous = SetModifierQueryHook([held] { return held ? Qt::KeyboardModifiers(Qt::ShiftModifier) : Qt::NoModifier; });
  }
  // Puts back the hook that was there before, so one holder may live inside another as long as
  // they end in reverse order.
  ~tMultiShift() { SetModifierQueryHook(previous); }

private:
  cModifierQuery previous;
};

TEST(MultiInspector, QuickActionsNeverOfferValueOrAttributeAndAlignOnlyWhereEveryObjectAligns)
{
  cMessageAnswers answers;
  tMultiBoard board;
  const QList<oAny*> elements{board.Part("E1"), board.Part("E3")};
  // Each element alone offers what the page of several leaves out.
  ASSERT_TRUE(GetContextCommandSet(elements[0]).Contains(cmdValue));
  ASSERT_TRUE(GetContextCommandSet(elements[0]).Contains(cmdAttribute));
  ASSERT_TRUE(GetContextCommandSet(elements[0]).Contains(cmdMove));
  // The element and the wire appear twice, with Shift as the only difference: without it the wire
  // keeps ALIGN from being offered, with it ALIGN is there. The element and via need no Shift. The
  // rip-up between components wants exactly two elements, so a third, or a via in place of the
  // second, removes it.
  const struct {
    const char* what;
    QList<oAny*> objects;
    bool shift;
    bool align;
    bool remove;
    // The rip-up between two elements, for exactly two of them.
    bool between;
  } cases[] = {
      {"two elements", elements, false, true, true, true},
      {"three elements", elements + QList<oAny*>{board.Part("E2")}, false, true, true, false},
      {"an element and a via", {elements[0], board.Via()}, false, true, true, false},
      {"an element and a wire", {elements[0], board.Wires()[0]}, false, false, true, false},
      {"an element and a wire, Shift held", {elements[0], board.Wires()[0]}, true, true, true, false},
      // A polygon offers neither DELETE nor MOVE: no ALIGN, Shift or not.
      {"a polygon and a wire, Shift held", {board.Polygon(), board.Wires()[0]}, true, false, false, false},
  };
  cInspectorViewState all;
  // Without this the polygon would be left out, and the last case would test a page of one wire.
  all.shownTypes.Insert(otPolygon);
  for (const auto& c : cases) {
    // Held before the page is built, because the commands offered are worked out from the
    // modifiers, and released only after the page has gone.
    const tMultiShift shift(c.shift);
    tMultiPage page(c.objects, all);
    const cLayerSet codes = page->GetCommandCodes();
    EXPECT_FALSE(codes.Contains(cmdValue)) << c.what;
    EXPECT_FALSE(codes.Contains(cmdAttribute)) << c.what;
    EXPECT_EQ(codes.Contains(cmdAlign), c.align) << c.what;
    EXPECT_EQ(codes.Contains(cmdDelete), c.remove) << c.what;
    // The set of codes and the buttons are checked side by side: a command taken from the set must
    // have no button either, and one kept in it must have one.
    const QStringList tips = QuickActionTips(*page.page);
    EXPECT_FALSE(tips.contains(QStringLiteral("Define the value of an object"))) << c.what;
    EXPECT_FALSE(tips.contains(QStringLiteral("Define attributes"))) << c.what;
    EXPECT_EQ(tips.contains(QStringLiteral("Align Left Edges")), c.align) << c.what;
    EXPECT_EQ(tips.contains(QStringLiteral("Delete an object")), c.remove) << c.what;
    EXPECT_EQ(tips.contains(QStringLiteral("Between components")), c.between) << c.what;
  }
}

TEST(MultiInspector, AlignNeedsEveryWorkingObjectAlignableAndMoveForAll)
{
  cMessageAnswers answers;
  tMultiBoard board;
  // The wire is left out of what the page works on, so the elements decide.
  tMultiPage page({board.Part("E1"), board.Part("E3"), board.Wires()[0]});
  // One wire among the objects is enough to withhold ALIGN from all of them.
  EXPECT_FALSE(page->GetCommandCodes().Contains(cmdAlign));
  // The command set has to be worked out anew when the shown types change. The wire is still held
  // by the page, but only the two elements that remain are asked.
  page.Tick(otWire, false);
  EXPECT_EQ(page->GetObjects().size(), 2);
  EXPECT_TRUE(page->GetCommandCodes().Contains(cmdAlign));
}

TEST(MultiInspector, GroupTitlesArePluralsOfTheSharedTypeOrAssortedObjects)
{
  cMessageAnswers answers;
  tMultiBoard board;
  const QList<oAny*> wires = board.Wires();
  // The plural depends on distinct objects, not on the length of the list: one wire given twice is
  // "Wire". That matters for owners, where several wires lead to the same signal again and again.
  const struct {
    const char* what;
    QList<oAny*> objects;
    const char* title;
  } cases[] = {
      {"three wires", wires, "Wires"},
      {"the same wire twice", {wires[0], wires[0]}, "Wire"},
      {"wires and a via", {wires[0], board.Via()}, "Assorted Objects"},
      {"two elements", {board.Part("E1"), board.Part("E2")}, "Devices"},
      {"the owners of the wires, one signal", {board.Signal(), board.Signal()}, "Signal"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetObjectsTitle(c.objects), QString::fromLatin1(c.title)) << c.what;
  const struct {
    int type;
    const char* plural;
  } plurals[] = {{otWire, "Wires"}, {otVia, "Vias"}, {otPolygon, "Polygons"}, {otBus, "Busses"}, {otCircle, "Circles"}};
  for (const auto& p : plurals)
    EXPECT_EQ(GetPluralTypeName(p.type), QString::fromLatin1(p.plural)) << p.type;
}

TEST(MultiInspector, PropertyGroupsGoUpThroughSharedOwnersWithoutTheName)
{
  cMessageAnswers answers;
  tMultiBoard board;
  tMultiPage wires(board.Wires());
  const QList<cPropertyGroup> groups = wires->GetPropertyGroups();
  // At least two, since the owners of the signal may add groups of their own further up. The first
  // two are fixed: the objects themselves, then the signal they share.
  ASSERT_GE(groups.size(), 2);
  EXPECT_EQ(groups[0].title, QStringLiteral("Wires"));
  EXPECT_EQ(groups[1].title, QStringLiteral("Signal"));
  for (const cPropertyGroup& group : groups) {
    EXPECT_FALSE(group.kinds.Contains(pkName)) << group.title.toStdString();
    // A group that stands for several objects names no single one, so code that reads a group has
    // to expect null here.
    EXPECT_EQ(group.object, nullptr) << group.title.toStdString();
  }
  EXPECT_TRUE(groups[0].kinds.Contains(pkWidth));
  EXPECT_EQ(wires->GetOwnerType(), otSignal);

  // Owners of different types end the groups after the first.
  cInspectorViewState all;
  // The circle lies in the plain part and the wire in a signal, so their owners differ in type.
  // The climb ends at once, with one group and no owner type.
  all.shownTypes.Insert(otCircle);
  tMultiPage mixed({board.Wires()[0], board.Circle()}, all);
  ASSERT_EQ(mixed->GetPropertyGroups().size(), 1);
  EXPECT_EQ(mixed->GetPropertyGroups()[0].title, QStringLiteral("Assorted Objects"));
  EXPECT_EQ(mixed->GetOwnerType(), otNone);
}

TEST(MultiInspector, AnEmptyListAnswersNoneEverywhere)
{
  cMessageAnswers answers;
  // No objects at all, unlike the page whose types are all unticked: there is not even a drawing
  // to ask, so each answer has to come without reaching for a first object.
  tMultiPage page({});
  EXPECT_EQ(page->GetDrawing(), nullptr);
  EXPECT_EQ(page->GetObjectType(true), otNone);
  EXPECT_EQ(page->GetObjectType(false), otNone);
  EXPECT_EQ(page->GetOwnerType(), otNone);
  EXPECT_EQ(page->GetObjectCount(), 0);
  EXPECT_TRUE(page->GetPropertyGroups().isEmpty());
  EXPECT_TRUE(page->GetCommandCodes().IsEmpty());
  EXPECT_FALSE(page->AllowsFreeAngles());
  EXPECT_FALSE(page->IsInBoard());
  // With no object to refuse the change, applying it counts as done; false would report a failure
  // where nothing was tried.
  EXPECT_TRUE(page->ApplyProperty(pkWidth));
  EXPECT_EQ(page->GetShownTypesFold(), nullptr);
  EXPECT_EQ(page->GetPropertiesFold(), nullptr);
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(MultiInspector, TheBoardAnswersForAnglesLayersAndVariants)
{
  cMessageAnswers answers;
  tMultiBoard board;
  tMultiPage page(board.Wires());
  EXPECT_EQ(page->GetDrawing(), board.drawing.get());
  EXPECT_TRUE(page->IsInBoard());
  EXPECT_TRUE(page->AllowsFreeAngles());
  EXPECT_TRUE(page->HasNoCurrentVariant());
  cLayerSet allowed = board.Wires()[0]->GetAllowedLayers();
  // Builds the expected set as an intersection: a layer stays only if each wire allows it, so the
  // page offers no layer that one of its objects would refuse.
  for (oAny* wire : board.Wires())
    allowed &= wire->GetAllowedLayers();
  EXPECT_EQ(page->GetAllowedLayers(), allowed);
  EXPECT_EQ(page->GetObjectType(), otWire);
  // Set on the drawing behind the page's back. The page has to ask the drawing at each call, as an
  // answer kept from its construction would still be true.
  board.drawing->GetSettings().currentVariant = QStringLiteral("V");
  EXPECT_FALSE(page->HasNoCurrentVariant());
}

TEST(MultiInspector, TheFoldsAreKeptAndAFoldedTableIsMadeOnItsFirstUnfold)
{
  cMessageAnswers answers;
  tMultiBoard board;
  cInspectorViewState state;
  state.SetFolded(cInspectorViewState::sectionSelectedObjects, true);
  tMultiPage page(board.Wires() + QList<oAny*>{board.Via()}, state);
  ASSERT_NE(page->GetSelectedObjectsFold(), nullptr);
  EXPECT_TRUE(page->GetSelectedObjectsFold()->IsFolded());
  // A folded table is not built, so null is a normal answer here and callers have to check for it.
  // A refresh must not build it either.
  EXPECT_EQ(page->GetSelectedObjectsWidget(), nullptr);
  page->RefreshExtras();
  EXPECT_EQ(page->GetSelectedObjectsWidget(), nullptr) << "still folded";

  page->GetSelectedObjectsFold()->Toggle();
  // Unfolding does two things: it records the new fold in the page's state and makes the table,
  // which then sits inside the section.
  EXPECT_FALSE(page->GetViewState().IsFolded(cInspectorViewState::sectionSelectedObjects));
  ASSERT_NE(page->GetSelectedObjectsWidget(), nullptr);
  EXPECT_EQ(page->GetSelectedObjectsFold()->GetWidget(), page->GetSelectedObjectsWidget());
  // Three wires and the via, the objects shown when the table was made and not when the page was.
  EXPECT_EQ(page->GetSelectedObjectsWidget()->GetModel()->rowCount(), 4);

  page->GetShownTypesFold()->Toggle();
  EXPECT_TRUE(page->GetViewState().IsFolded(cInspectorViewState::sectionShownTypes));
  // The next page opens as this one was left.
  cInspectorViewState saved;
  // The saved state now has the types folded and the table open, the reverse of how this page
  // began. The next page therefore makes its table at once, with no toggle to set it off.
  page->SaveState(saved);
  tMultiPage next(board.Wires() + QList<oAny*>{board.Via()}, saved);
  EXPECT_TRUE(next->GetShownTypesFold()->IsFolded());
  EXPECT_FALSE(next->GetSelectedObjectsFold()->IsFolded());
  EXPECT_NE(next->GetSelectedObjectsWidget(), nullptr);
}

TEST(MultiInspector, ScreenshotOfThreeWiresAndAViaWithoutViasAndTwoRowsChosen)
{
  cMessageAnswers answers;
  // The icons are found next to the program's binary, not in the folder the tests run in.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  tMultiBoard board;
  tMultiPage page(board.Wires() + QList<oAny*>{board.Via()});
  page.Tick(otVia, false);
  cSelectedObjectsWidget* table = page->GetSelectedObjectsWidget();
  ASSERT_NE(table, nullptr);
  for (int row : {0, 1})
    table->GetView()->selectionModel()->select(table->GetProxy()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_EQ(page->GetObjects().size(), 2);
  // A fixed size keeps the picture independent of the size the layout would pick.
  page->resize(420, 900);
  const QImage picture = SaveScreenshot(page.page.get(), QStringLiteral("multiinspector_wires_two_rows"));
  // Checks only that something was drawn; how the page looks is left to whoever opens the saved
  // picture.
  EXPECT_GT(CountInk(picture), 0);
}

// The page lives on while its objects go: a quick action that deletes them makes one
// step, and the page's refresh at its end does not reach for the deleted objects.
TEST(MultiInspector, DeletingTheObjectsByTheQuickActionLeavesThePageStanding)
{
  cMessageAnswers answers;
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  EditBoard::tEditBoard board(false);
  const QList<oAny*> elements{board.Element("R1"), board.Element("R2")};
  // The command works on the canvas's selection, and the page's observer follows the marks in the
  // drawing, so the two elements are entered in both. The assertion in between makes sure that the
  // selection became a group.
  board.canvas().GetSelectionModel()->ClearSelection();
  for (oAny* element : elements)
    board.canvas().GetSelectionModel()->Select(element);
  ASSERT_NE(board.drawing()->GetGroup(), nullptr);
  for (oAny* element : elements)
    board.drawing()->SetObjectSelected(element, true);
  const QString before = board.drawing()->WriteString();
  tMultiPage page(elements);
  QPushButton* remove = nullptr;
  for (QPushButton* button : page->findChildren<QPushButton*>())
    if (button->toolTip() == QStringLiteral("Delete an object"))
      remove = button;
  ASSERT_NE(remove, nullptr);
  // Steps are counted from here, so whatever the board recorded earlier does not matter; deleting
  // both elements must add exactly one.
  const int steps = board.canvas().GetUndoHandler().GetUndoPosition();
  remove->click();
  EXPECT_EQ(board.canvas().GetUndoHandler().GetUndoPosition(), steps + 1);
  EXPECT_EQ(board.Element("R1"), nullptr);
  EXPECT_EQ(board.Element("R2"), nullptr);
  // Undone while the page is still alive, so it also has to stand the return of the elements whose
  // deletion it lived through.
  board.canvas().GetUndoHandler().Undo(true);
  EXPECT_EQ(board.drawing()->WriteString(), before);
}

TEST(MultiInspector, TwoPartsOnASheetAreShownAsPartsOfTheSheet)
{
  cMessageAnswers answers;
  InspectorFixture::tInspectedSchematic sheet;
  // On a sheet the list holds the instances of the parts, whose owner is the sheet; hence the
  // types expected below, although the title calls them "Parts".
  const QList<oAny*> parts{sheet.Instance("R1"), sheet.Instance("R2")};
  ASSERT_NE(parts[0], nullptr);
  ASSERT_NE(parts[1], nullptr);
  tMultiPage page(parts);
  EXPECT_EQ(page->GetDrawing(), sheet.drawing.get());
  EXPECT_FALSE(page->IsInBoard());
  EXPECT_FALSE(page->AllowsFreeAngles()) << "whole degrees on a sheet";
  EXPECT_EQ(page->GetObjectType(), otInstance);
  EXPECT_EQ(page->GetOwnerType(), otSheet);
  EXPECT_EQ(page.PropertiesTitle(), QStringLiteral("<b>Properties</b><b> of Parts</b>"));
  EXPECT_EQ(page->GetShownTypesFold(), nullptr) << "one type, shown";
  const cLayerSet codes = page->GetCommandCodes();
  // One part alone offers VALUE, so its absence from the set of the page comes from there being
  // two.
  EXPECT_TRUE(GetContextCommandSet(parts[0]).Contains(cmdValue));
  EXPECT_FALSE(codes.Contains(cmdValue));
  EXPECT_FALSE(codes.Contains(cmdAttribute));
  EXPECT_TRUE(codes.Contains(cmdMove));
  EXPECT_TRUE(codes.Contains(cmdAlign)) << "gate instances can be aligned";
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
}

// The same refusal typed into the "To" row: the row holds the record's value again, not
// the typed one.
TEST(MultiInspector, ARefusedEndTypedIntoTheRowShowsTheRowAsBefore)
{
  cMessageAnswers answers;
  tMultiBoard board;
  const QList<oAny*> wires = board.Wires();
  board.Select(wires);
  tMultiPage page(wires);
  const auto found = page->GetRowRegistry().find(pkX2);
  ASSERT_NE(found, page->GetRowRegistry().end());
  // The first editor registered for this kind is the field for x. It is empty at the start because
  // the wires end at 10, 30 and 50 mm.
  auto* x = dynamic_cast<cUnitEdit*>(found->second.front());
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(x->text().isEmpty()) << "the ends differ";
  x->setText(QStringLiteral("20mm"));
  // Accepting takes the typed text through the same path as leaving the field: the first wire
  // moves its end to 20 mm, the second refuses, the third keeps 50 mm.
  x->Accept(nullptr, true);
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(static_cast<oWire*>(wires[0])->GetEndPoint(true), tPoint(Mm(20), Mm(20)));
  EXPECT_EQ(static_cast<oWire*>(wires[2])->GetEndPoint(true), tPoint(Mm(50), Mm(20)));
  // Row and record have to agree after the refusal. The next check rules out that they agree on
  // the typed 20 mm, which would show a value that two of the wires do not have.
  EXPECT_EQ(x->GetValue(), page->GetProperties().x2);
  EXPECT_NE(x->GetValue(), Mm(20));
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Properties")});
}

// The cells of a table column by its header text, in the model's row order.
QStringList ColumnTexts(const cSelectedItemsTableModel* model, const QString& header)
{
  // The column is found by its header, so the tests do not depend on the order of the columns; a
  // header that is not there gives an empty list. Rows are read from the model itself and not the
  // sorted proxy, so sorting the table does not change the result.
  QStringList texts;
  for (int column = 0; column < model->columnCount(); ++column)
    if (model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() == header)
      for (int row = 0; row < model->rowCount(); ++row)
        texts << model->data(model->index(row, column), Qt::DisplayRole).toString();
  return texts;
}

TEST(MultiInspector, TheTableFollowsAnEditOfThePage)
{
  cMessageAnswers answers;
  tMultiBoard board;
  const QList<oAny*> wires = board.Wires();
  board.Select(wires);
  tMultiPage page(wires);
  cSelectedObjectsWidget* table = page->GetSelectedObjectsWidget();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(ColumnTexts(table->GetModel(), QStringLiteral("Width")),
            (QStringList{QStringLiteral("0.25"), QStringLiteral("0.4"), QStringLiteral("0.25")}));
  page.ChooseWidth(QStringLiteral("0.5"));
  EXPECT_EQ(page->GetSelectedObjectsWidget(), table) << "refreshed in place";
  EXPECT_EQ(ColumnTexts(table->GetModel(), QStringLiteral("Width")), (QStringList{QStringLiteral("0.5"), QStringLiteral("0.5"), QStringLiteral("0.5")}));
  // The table has to follow the undo as well as the edit. The undo comes from the log and not from
  // the page, so the page learns of it only by watching the objects selected above.
  board.Log().Undo(true);
  EXPECT_EQ(ColumnTexts(table->GetModel(), QStringLiteral("Width")),
            (QStringList{QStringLiteral("0.25"), QStringLiteral("0.4"), QStringLiteral("0.25")}));
}

} // namespace
