// The quick actions section: which buttons a selection gets, in which order, and what
// a click does to the design. The board lies in an editor window, as the commands
// behind the buttons run in one.
#include "../../commands/edit_board.h"
#include "../../commands/update_pair.h"
#include "inspector_fixture.h"

#include "commands/commands.h"
#include "commands/undo.h"
#include "controls/iconset.h"
#include "dialogs/widgets/foldwidget.h"
#include "library/devicetreeview.h"
#include "library/u_lbr.h"
#include "model/o_any.h"
#include "model/o_via.h"
#include "dialog_driver.h"
#include "process_runner.h"
#include "screenshot.h"

#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

using InspectorFixture::tInspectedSchematic;
using InspectorFixture::tTestInspector;

// R1 on top and R2 on the bottom joined by S1: a top wire, a via at (20, 20) and a
// bottom wire; S2 and S3 hold a via each.
const char* QuickActionsBoardText()
{
  // The wire ends have to meet the pads that the placement gives. Pad 2 lies at x = 1 in the
  // package, so R1 at (10, 20) has it at (11, 20), where the top wire starts. R2 at (30, 25) is
  // mirrored, which turns x = 1 into -1 and puts its pad at (29, 25), where the bottom wire ends.
  // Move an element and its wire has to move too, as do the coordinates in FirstWire and
  // SecondWire. The XML declaration follows the opening bracket directly because nothing may stand
  // before it.
  return R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="18" name="Vias" color="2" fill="1" visible="yes" active="yes"/>
<layer number="19" name="Unrouted" color="6" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="25" name="tNames" color="7" fill="1" visible="yes" active="yes"/>
<layer number="27" name="tValues" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain/>
<libraries>
<library name="fix">
<packages>
<package name="R0805">
<smd name="1" x="-1" y="0" dx="1.3" dy="1.5" layer="1"/>
<smd name="2" x="1" y="0" dx="1.3" dy="1.5" layer="1"/>
</package>
</packages>
</library>
</libraries>
<elements>
<element name="R1" library="fix" package="R0805" value="10k" x="10" y="20"/>
<element name="R2" library="fix" package="R0805" value="22k" x="30" y="25" rot="MR0"/>
</elements>
<signals>
<signal name="S1">
<contactref element="R1" pad="2"/>
<contactref element="R2" pad="2"/>
<wire x1="11" y1="20" x2="20" y2="20" width="0.254" layer="1"/>
<via x="20" y="20" extent="1-16" drill="0.4"/>
<wire x1="20" y1="20" x2="29" y2="25" width="0.254" layer="16"/>
</signal>
<signal name="S2">
<via x="40" y="40" extent="1-16" drill="0.8"/>
</signal>
<signal name="S3">
<via x="45" y="40" extent="1-16" drill="0.8"/>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)";
}

// The fixture's page with the real quick actions over the codes the test offers.
class tQuickActionsPage : public tTestInspector {
public:
  // While the base constructor runs, virtual calls cannot reach this class, and the member codes
  // is not yet set. The page built there therefore knows nothing of the offered codes, and the
  // body has to build it a second time.
  tQuickActionsPage(const QList<oAny*>& objects, oDrawing* drawing, const cLayerSet& codes, bool dialogMode = false,
                    const cInspectorViewState& state = cInspectorViewState())
      : tTestInspector(objects, drawing, dialogMode, state), codes(codes)
  {
    // The base built its page before this class could answer for the codes.
    ClearPanel();
    // In the constructor body the virtual calls reach the overrides below, and codes already holds
    // its value, so this pass builds the section that the tests look at.
    Rebuild();
  }
  // The answer is whatever the test passed in, so a page can be offered codes independently of
  // what its objects would offer themselves.
  cLayerSet GetCommandCodes() const override { return codes; }
  // The qualified call binds to the inspector's own version and passes over any override in the
  // classes between. A plain call would come back to this method without end.
  cFoldWidget* AddQuickActions(QVBoxLayout* layout, const cLayerSet& commands) override
  {
    return cAnyPropertiesInspector::AddQuickActions(layout, commands);
  }
  // Null when the page built no quick actions section. Tests that expect one assert on this before
  // they use it.
  cFoldWidget* Section() const { return actionsFold; }
  // Direct children come in the order in which the fold's widget holds them, and the order test
  // compares just that sequence. Without a section the list is empty, so callers such as ToolTips
  // and Button work on a page without buttons as well.
  QList<QPushButton*> Buttons() const
  {
    if (!actionsFold)
      return {};
    return actionsFold->GetWidget()->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
  }
  // The buttons carry icons and no text, so the tool tip is what tells them apart in the tests.
  QStringList ToolTips() const
  {
    QStringList tips;
    for (QPushButton* button : Buttons())
      tips << button->toolTip();
    return tips;
  }
  // Gives the first button with exactly this tool tip, or null. The tests that click assert on the
  // result first and print the tips that are there when it is missing.
  QPushButton* Button(const QString& toolTip) const
  {
    for (QPushButton* button : Buttons())
      if (button->toolTip() == toolTip)
        return button;
    return nullptr;
  }

  cLayerSet codes;
};

// The codes a context menu offers every object, as the inspector of several objects
// offers them.
cLayerSet CodesSharedByAll(const QList<oAny*>& objects)
{
  cLayerSet codes;
  // An intersection: a code stays only if each object offers it. If one object offered {A, B} and
  // the next {B, C}, {B} would remain. An empty list gives an empty set.
  for (int i = 0; i < objects.size(); ++i) {
    // The first set is taken whole, because intersecting with the still empty start value would
    // leave nothing for any selection.
    if (i == 0)
      codes = GetContextCommandSet(objects[i]);
    else
      codes &= GetContextCommandSet(objects[i]);
  }
  return codes;
}

// The board with helpers that find its wires and vias again on each call. Checks made after a
// click therefore see what the board holds then, not a pointer kept from before the command ran.
class tQuickActionsBoard : public EditBoard::tEditBoard {
public:
  tQuickActionsBoard() : tEditBoard(false, QuickActionsBoardText()) {}
  oWire* FirstWire() { return WireFrom(11, 20); }
  // The point (20, 20) is also where the first wire ends, so this lookup depends on matching the
  // start of a wire.
  oWire* SecondWire() { return WireFrom(20, 20); }
  // The vias of S2 and S3.
  QList<oAny*> Vias()
  {
    // S1 is left out because its via joins the two wires; what remains is one via each from S2 and
    // S3. Once those are deleted the list is empty, which the two-via case checks.
    QList<oAny*> vias;
    for (oAny* signal : InspectorFixture::InspectedEntries(board()->GetSignals()))
      if (signal->GetName() != QLatin1String("S1"))
        for (oAny* entry : InspectorFixture::InspectedEntries(signal->ToSignal()->GetChildren()))
          if (entry->ToVia())
            vias << entry;
    return vias;
  }
  // As a click in the canvas selects: the view's model, whose report gives the canvas
  // the group that the commands work on, and the drawing's selection.
  void Select(const QList<oAny*>& objects)
  {
    // The old selection goes first, so a test may call this repeatedly on one board and each call
    // leaves just the given objects chosen. ASSERT_NE below needs a function that returns void, so
    // Select cannot hand back a result.
    canvas().GetSelectionModel()->ClearSelection();
    for (oAny* object : objects)
      canvas().GetSelectionModel()->Select(object);
    // A new group starts without members, so the marks come after it.
    ASSERT_NE(drawing()->GetGroup(), nullptr);
    for (oAny* object : objects)
      drawing()->SetObjectSelected(object, true);
  }
};

// A ripped-up wire leaves its copper layer for the unrouted one, or the drawing.
bool IsRouted(const oWire* wire)
{
  // A null wire counts as not routed, which covers a lookup that finds nothing after the rip-up.
  // On the untouched board the first wire is on layer 1 and the second on layer 16, so both give
  // true; on layer 19 either would give false.
  return wire && wire->GetLayer() != 19;
}

// These are compared letter by letter with the tool tips, so a changed wording or capital in the
// section has to be changed here as well.
const QString ObjectsRipup = QStringLiteral("Trace, via, or polygon");
const QString CopperRipup = QStringLiteral("Connected copper");
const QString LayerCopperRipup = QStringLiteral("Connected copper On Same Layer");
const QString SignalRipup = QStringLiteral("Signal");
const QString BetweenRipup = QStringLiteral("Between components");

TEST(QuickActions, EveryOfferedCommandGetsItsButtonInTheFixedOrder)
{
  // This has to come before the page is made, since the loop further down expects a picture on
  // each button. The icons are looked for from the directory that holds the program's binary.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  tQuickActionsBoard b;
  // The codes are listed in a different order from the buttons expected below, so the sequence has
  // to come from the section itself.
  const cLayerSet all{cmdRipup, cmdAlign, cmdMirror, cmdRotate, cmdReplace, cmdValue, cmdAttribute, cmdDelete};
  tQuickActionsPage page({b.Element("R1")}, b.drawing(), all);
  ASSERT_NE(page.Section(), nullptr);
  EXPECT_EQ(page.Section()->GetTitleLabel()->text(), QStringLiteral("<b>Quick Actions</b>"));
  // Eight codes give nineteen buttons: six codes have one each, cmdAlign has nine and cmdRipup
  // four here. The tip for wires between components is missing because that button needs two
  // elements and the page shows one.
  const QStringList expected{QStringLiteral("Delete an object"),
                             QStringLiteral("Define attributes"),
                             QStringLiteral("Define the value of an object"),
                             QStringLiteral("Replace a part with a different device"),
                             QStringLiteral("Rotate around origin"),
                             QStringLiteral("Mirror an object"),
                             QStringLiteral("Align Left Edges"),
                             QStringLiteral("Align Right Edges"),
                             QStringLiteral("Align Top Edges"),
                             QStringLiteral("Align Bottom Edges"),
                             QStringLiteral("Align Centers Horizontally"),
                             QStringLiteral("Align Centers Vertically"),
                             QStringLiteral("Align To Grid"),
                             QStringLiteral("Distribute Horizontally"),
                             QStringLiteral("Distribute Vertically"),
                             ObjectsRipup,
                             CopperRipup,
                             LayerCopperRipup,
                             SignalRipup};
  // Comparing whole lists checks order and number together: an additional, missing or moved button
  // fails here.
  EXPECT_EQ(page.ToolTips(), expected);
  // With no text on it, a button without an icon would be blank, so both conditions are checked
  // together. The tool tip in the message names the button that failed.
  for (QPushButton* button : page.Buttons()) {
    EXPECT_TRUE(button->text().isEmpty()) << button->toolTip().toStdString();
    EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();
  }
  const QImage picture = SaveScreenshot(page.Section(), QStringLiteral("quickactions_element"));
  EXPECT_GT(CountInk(picture), 0);
}

// Which buttons a board selection gets from the codes its objects offer.
TEST(QuickActions, TheRipupButtonsFollowTheSelectionOnABoard)
{
  tQuickActionsBoard b;
  // Tips in present must appear and tips in absent must not; a tip in neither list is left
  // unchecked. One wire gets both connected-copper buttons, two wires lose them but keep the
  // signal one, and the button for wires between components comes with two elements but not with
  // one.
  const struct {
    const char* what;
    QList<oAny*> objects;
    QStringList present;
    QStringList absent;
  } cases[] = {
      {"one wire", {b.FirstWire()}, {ObjectsRipup, CopperRipup, LayerCopperRipup, SignalRipup}, {BetweenRipup}},
      {"two wires", {b.FirstWire(), b.SecondWire()}, {ObjectsRipup, SignalRipup}, {CopperRipup, LayerCopperRipup}},
      {"two elements", {b.Element("R1"), b.Element("R2")}, {BetweenRipup}, {}},
      {"one element", {b.Element("R1")}, {}, {BetweenRipup}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    b.Select(test.objects);
    // Here the codes come from the objects themselves, so the cases cover the offer of the context
    // menu and the choice of the section together.
    const cLayerSet codes = CodesSharedByAll(test.objects);
    // If the shared codes lacked cmdDelete, the missing Delete button would be no fault of the
    // section, so the test stops here instead.
    ASSERT_TRUE(codes.Contains(cmdDelete));
    tQuickActionsPage page(test.objects, b.drawing(), codes);
    const QStringList tips = page.ToolTips();
    EXPECT_TRUE(tips.contains(QStringLiteral("Delete an object"))) << tips.join(QLatin1Char('|')).toStdString();
    for (const QString& tip : test.present)
      EXPECT_TRUE(tips.contains(tip)) << tip.toStdString();
    for (const QString& tip : test.absent)
      EXPECT_FALSE(tips.contains(tip)) << tip.toStdString();
  }
  // Two elements get their button from their type alone.
  tQuickActionsPage page({b.Element("R1"), b.Element("R2")}, b.drawing(), cLayerSet());
  // The exact comparison also shows that an empty set of codes brings no other button, Delete
  // included.
  EXPECT_EQ(page.ToolTips(), QStringList{BetweenRipup});
}

TEST(QuickActions, ASectionAppearsOnlyWhereAButtonApplies)
{
  tQuickActionsBoard b;
  // A single wire is used because two elements would get their rip-up button even from an empty
  // set of codes, and with it a section.
  tQuickActionsPage nothing({b.FirstWire()}, b.drawing(), cLayerSet());
  EXPECT_EQ(nothing.Section(), nullptr);
  // The search goes through the whole page, so a quick actions fold that was built but left empty
  // would be counted as a second one.
  EXPECT_TRUE(nothing.findChildren<cFoldWidget*>().size() == 1) << "only the properties section";
  // Codes without a button of their own give none either.
  tQuickActionsPage unrelated({b.FirstWire()}, b.drawing(), cLayerSet{cmdMove, cmdInfo});
  EXPECT_EQ(unrelated.Section(), nullptr);
  // The same wire with the same codes gets a full section on an ordinary page, as the rip-up test
  // shows. What differs is the last argument, so the missing section is due to dialog mode.
  tQuickActionsPage dialog({b.FirstWire()}, b.drawing(), CodesSharedByAll({b.FirstWire()}), true);
  EXPECT_EQ(dialog.Section(), nullptr);
  EXPECT_TRUE(dialog.findChildren<QPushButton*>().isEmpty()) << "the Properties dialog shows no quick actions";
}

TEST(QuickActions, AlignmentNeedsItsCodeAndFreeAngles)
{
  const QString alignLeft = QStringLiteral("Align Left Edges");
  tQuickActionsBoard b;
  // cmdDelete makes sure that there is a section at all. Without one ToolTips would be empty and
  // the check for the missing alignment would pass for the wrong reason.
  tQuickActionsPage without({b.Element("R1")}, b.drawing(), cLayerSet{cmdDelete, cmdMove});
  EXPECT_FALSE(without.ToolTips().contains(alignLeft));
  tQuickActionsPage with({b.Element("R1")}, b.drawing(), cLayerSet{cmdAlign});
  EXPECT_TRUE(with.ToolTips().contains(alignLeft));
  tInspectedSchematic s;
  // cmdAlign is offered here too, so its button is missing because of the drawing and not of the
  // codes. The Delete button expected below shows that the section itself was built.
  tQuickActionsPage sheet({s.Instance("R1")}, s.drawing.get(), cLayerSet{cmdAlign, cmdDelete});
  EXPECT_FALSE(sheet.ToolTips().contains(alignLeft)) << "whole degrees only on a sheet";
  EXPECT_TRUE(sheet.ToolTips().contains(QStringLiteral("Delete an object")));
  EXPECT_FALSE(sheet.ToolTips().contains(SignalRipup)) << "rip-up is a board's";
}

TEST(QuickActions, SeveralPartsOnASheetGetNoReplaceRotateOrMirror)
{
  const QStringList turning{QStringLiteral("Replace a part with a different device"),
                            QStringLiteral("Rotate around origin"), QStringLiteral("Mirror an object")};
  // All the codes are offered in both cases, so what differs between them is the number of parts.
  const cLayerSet codes{cmdDelete, cmdReplace, cmdRotate, cmdMirror};
  const struct {
    const char* what;
    std::initializer_list<const char*> parts;
    bool turns;
  } cases[] = {{"one part", {"R1"}, true}, {"two parts", {"R1", "R2"}, false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // Each case opens its own schematic, so the part marked in the first case is not still
    // selected in the second.
    tInspectedSchematic s;
    // The sheet an editor shows.
    s.drawing->SetCurrentObject(s.drawing->GetSchematic()->GetSheet(1));
    ASSERT_NE(s.drawing->GetCurrentSchematicBase(), nullptr);
    QList<oAny*> objects;
    // Each part goes into the list for the page and is marked in the drawing as well, so that the
    // page's objects and the drawing's selection agree.
    for (const char* part : test.parts) {
      objects << s.Instance(part);
      s.drawing->SetObjectSelected(s.Instance(part), true);
    }
    tQuickActionsPage page(objects, s.drawing.get(), codes);
    const QStringList tips = page.ToolTips();
    EXPECT_TRUE(tips.contains(QStringLiteral("Delete an object")));
    // The comparison with turns works in both directions: one part must have all three buttons,
    // two parts must have none of them.
    for (const QString& tip : turning)
      EXPECT_EQ(tips.contains(tip), test.turns) << tip.toStdString();
  }
}

TEST(QuickActions, AFoldedSectionStaysFoldedOnTheNextPage)
{
  tQuickActionsBoard b;
  const cLayerSet codes = CodesSharedByAll({b.FirstWire()});
  tQuickActionsPage first({b.FirstWire()}, b.drawing(), codes);
  ASSERT_NE(first.Section(), nullptr);
  EXPECT_FALSE(first.Section()->IsFolded());
  first.Section()->Toggle();
  // The state is the one thing handed from the first page to the next: SaveState writes the fold
  // into it and the constructor of the next page reads it.
  cInspectorViewState state;
  first.SaveState(state);
  EXPECT_TRUE(state.IsFolded(cInspectorViewState::sectionQuickActions));
  // Another wire is shown on purpose of the check: the fold belongs to the section and not to the
  // object. The false before the state is the default for dialogMode, spelled out to reach the
  // last parameter.
  tQuickActionsPage next({b.SecondWire()}, b.drawing(), codes, false, state);
  ASSERT_NE(next.Section(), nullptr);
  EXPECT_TRUE(next.Section()->IsFolded());
}

// A click runs its command at once on the selection as one undo step, which one undo
// takes back to the very bytes the board had.
TEST(QuickActions, AClickChangesTheSelectionInOneStep)
{
  // Selection and check are functions, not object lists, because each case runs on a board of its
  // own that does not exist yet when this table is filled.
  const struct {
    const char* what;
    QString button;
    std::function<QList<oAny*>(tQuickActionsBoard&)> selection;
    std::function<void(tQuickActionsBoard&)> check;
  } cases[] = {
      {"the signal of one wire", SignalRipup, [](tQuickActionsBoard& b) { return QList<oAny*>{b.FirstWire()}; },
       [](tQuickActionsBoard& b) {
         // S1 holds a wire on layer 1 and one on layer 16. Choosing the first and ripping up the
         // signal has to take both off their copper.
         EXPECT_FALSE(IsRouted(b.FirstWire()));
         EXPECT_FALSE(IsRouted(b.SecondWire())) << "the whole signal";
       }},
      {"the one wire", ObjectsRipup, [](tQuickActionsBoard& b) { return QList<oAny*>{b.FirstWire()}; },
       [](tQuickActionsBoard& b) {
         EXPECT_FALSE(IsRouted(b.FirstWire()));
         EXPECT_TRUE(IsRouted(b.SecondWire())) << "only the wire";
       }},
      {"the copper joined to one wire", CopperRipup,
       [](tQuickActionsBoard& b) { return QList<oAny*>{b.FirstWire()}; },
       [](tQuickActionsBoard& b) {
         // The joined copper runs from the top wire through the via at (20, 20) to the bottom
         // wire. The next case starts from the same wire but stays on layer 1, so there the bottom
         // wire has to survive.
         EXPECT_FALSE(IsRouted(b.FirstWire()));
         EXPECT_FALSE(IsRouted(b.SecondWire())) << "through the via";
       }},
      {"the copper joined to one wire on its layer", LayerCopperRipup,
       [](tQuickActionsBoard& b) { return QList<oAny*>{b.FirstWire()}; },
       [](tQuickActionsBoard& b) {
         EXPECT_FALSE(IsRouted(b.FirstWire()));
         EXPECT_TRUE(IsRouted(b.SecondWire())) << "the bottom wire stays";
       }},
      {"the wires between two elements", BetweenRipup,
       [](tQuickActionsBoard& b) { return QList<oAny*>{b.Element("R1"), b.Element("R2")}; },
       [](tQuickActionsBoard& b) {
         // S1 is the one signal that connects R1 and R2, so both of its wires go although no wire
         // was selected.
         EXPECT_FALSE(IsRouted(b.FirstWire()));
         EXPECT_FALSE(IsRouted(b.SecondWire()));
       }},
      {"two vias", QStringLiteral("Delete an object"), [](tQuickActionsBoard& b) { return b.Vias(); },
       [](tQuickActionsBoard& b) { EXPECT_TRUE(b.Vias().isEmpty()); }},
      {"an element turned", QStringLiteral("Rotate around origin"),
       [](tQuickActionsBoard& b) { return QList<oAny*>{b.Element("R1")}; },
       [](tQuickActionsBoard& b) { EXPECT_EQ(b.Element("R1")->GetRotation().GetDegrees(), 90); }},
      {"an element mirrored", QStringLiteral("Mirror an object"),
       [](tQuickActionsBoard& b) { return QList<oAny*>{b.Element("R1")}; },
       [](tQuickActionsBoard& b) { EXPECT_TRUE(b.Element("R1")->GetRotation().IsMirrored()); }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // A new board for each case keeps the step counts and the XML free of what the case before
    // did.
    tQuickActionsBoard b;
    const QList<oAny*> objects = test.selection(b);
    b.Select(objects);
    // Kept for the comparison after the click: turning or mirroring an element must not leave its
    // angle behind as the setting for later commands.
    const cRotation rotation = b.drawing()->GetSettings().rotation;
    tQuickActionsPage page(objects, b.drawing(), CodesSharedByAll(objects));
    QPushButton* button = page.Button(test.button);
    ASSERT_NE(button, nullptr) << page.ToolTips().join(QLatin1Char('|')).toStdString();
    // Text and step count are taken after the selection and right before the click, so the
    // differences found later come from the button alone.
    const QString before = b.BoardXml();
    const int steps = b.UndoSteps();
    button->click();
    EXPECT_EQ(b.UndoSteps(), steps + 1);
    // The check has to run before the undo, which puts the board back and would hide the effect.
    test.check(b);
    EXPECT_EQ(b.drawing()->GetSettings().rotation, rotation) << "the rotation parameter comes back";
    b.canvas().GetUndoHandler().Undo(true);
    EXPECT_EQ(b.BoardXml(), before);
  }
}

TEST(QuickActions, AnAlignmentButtonAppliesItsModeAndRestoresTheDrawingsOwn)
{
  tQuickActionsBoard b;
  const QList<oAny*> elements{b.Element("R1"), b.Element("R2")};
  b.Select(elements);
  // A known value from before the page is built, to compare with at the end: the button applies a
  // mode of its own for one run and must not leave it in the settings.
  b.drawing()->GetSettings().alignMode = 4;
  tQuickActionsPage page(elements, b.drawing(), cLayerSet{cmdAlign});
  QPushButton* button = page.Button(QStringLiteral("Align Top Edges"));
  ASSERT_NE(button, nullptr);
  const QString before = b.BoardXml();
  button->click();
  // R1 starts at height 20 and R2 at 25, so a click that did nothing would be caught here and
  // again by the comparison of the heights.
  EXPECT_NE(b.BoardXml(), before);
  // Equal centres can stand for equal top edges because both elements use the same package and
  // neither is turned; mirroring R2 swaps left and right but not its height. With another package
  // on one of them this comparison would no longer hold.
  const auto height = [&b](const char* name) {
    int32_t x = 0, y = 0;
    b.Element(name)->GetCenter(x, y);
    return y;
  };
  EXPECT_EQ(height("R1"), height("R2")) << "both at one height";
  EXPECT_EQ(b.drawing()->GetSettings().alignMode, 4);
}

TEST(QuickActions, TheAttributeButtonOpensTheAttributesOfTheSelectedElement)
{
  tQuickActionsBoard b;
  b.Select({b.Element("R1")});
  tQuickActionsPage page({b.Element("R1")}, b.drawing(), CodesSharedByAll({b.Element("R1")}));
  QPushButton* button = page.Button(QStringLiteral("Define attributes"));
  ASSERT_NE(button, nullptr) << page.ToolTips().join(QLatin1Char('|')).toStdString();
  const QString before = b.BoardXml();
  cModalDriver driver;
  QString title;
  // Queued before the click, because click() does not return while the modal dialog is open. The
  // title is copied out, as the dialog is closed by the time it is compared.
  driver.Queue([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  button->click();
  // Shows that just one dialog came up and was answered; had none opened, the title would still be
  // empty.
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("Attributes of R1"));
  EXPECT_EQ(b.BoardXml(), before) << "cancelled: nothing changes";
}

TEST(QuickActions, TheValueButtonAsksForTheValueOfTheSelectedElement)
{
  tQuickActionsBoard b;
  b.Select({b.Element("R1")});
  tQuickActionsPage page({b.Element("R1")}, b.drawing(), CodesSharedByAll({b.Element("R1")}));
  QPushButton* button = page.Button(QStringLiteral("Define the value of an object"));
  ASSERT_NE(button, nullptr) << page.ToolTips().join(QLatin1Char('|')).toStdString();
  const QString before = b.BoardXml();
  cModalDriver driver;
  // The answer has to be ready before the click, which waits for the dialog. The 10k expected in
  // the line is the value of R1 in the board text, so the dialog has to start from the element's
  // present value.
  driver.Queue([](QWidget* dialog) {
    auto* line = dialog->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("10k"));
    line->setText(QStringLiteral("47k"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  button->click();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(b.Element("R1")->GetValue(), QStringLiteral("47k"));
  // The count starts at zero on a new board, so this also shows that selecting R1 made no step of
  // its own.
  EXPECT_EQ(b.UndoSteps(), 1);
  b.canvas().GetUndoHandler().Undo(true);
  EXPECT_EQ(b.BoardXml(), before);
}

// REPLACE asks the library chooser for the device or footprint; the choice replaces
// the selected object in one step, in both drawings of a pair, which one undo takes
// back to the very bytes.
TEST(QuickActions, TheReplaceButtonReplacesTheSelectionWithTheChoiceOfTheChooser)
{
  // The text breaks off after the value, so the check fixes library, package and value of the new
  // element and leaves open the attributes written after them.
  const char* const replacedElement = "<element name=\"R1\" library=\"rcl\" package=\"0207/10\" value=\"1k\"";
  const struct {
    const char* what;
    bool inSchematic;
    const char* chosen;
    // Null where no schematic is involved; the check of the part's text is then left out.
    const char* part;
  } cases[] = {
      {"an element's footprint on a board alone", false, "0207/10", nullptr},
      {"a part's device in the schematic beside its board", true, "R-EU_0207/10",
       "<part name=\"R1\" library=\"rcl\" deviceset=\"R-EU_\" device=\"0207/10\" value=\"1k\"/>"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    UpdateTest::tUpdatePair pair(true, test.inSchematic);
    // The pair has to be linked in just the case that starts from the schematic, because there the
    // board must follow the change.
    ASSERT_EQ(pair.IsLinked(), test.inSchematic) << pair.Messages().toStdString();
    cEditorWindow* window = test.inSchematic ? pair.schematicWindow : pair.boardWindow;
    oDrawing* drawing = window->GetDrawing();
    oAny* object = nullptr;
    // In a schematic the selectable object is a placed instance and not the part itself, so the
    // part is looked up by name and its first instance taken. On a board the element is used
    // directly.
    if (test.inSchematic) {
      const oPart* part = drawing->GetSchematic()->FindPart(QStringLiteral("R1"));
      ASSERT_TRUE(part && !part->GetPlacedInstances().empty());
      object = part->GetPlacedInstances().front();
    } else {
      object = drawing->GetBoard()->FindElement(QStringLiteral("R1"));
    }
    ASSERT_NE(object, nullptr);
    drawing->SetObjectSelected(object, true);
    tQuickActionsPage page({object}, drawing, CodesSharedByAll({object}));
    QPushButton* button = page.Button(QStringLiteral("Replace a part with a different device"));
    ASSERT_NE(button, nullptr) << page.ToolTips().join(QLatin1Char('|')).toStdString();
    // The text covers both drawings, so the comparison after the undo would also notice a change
    // left behind in the partner drawing.
    const QString before = pair.BothXml();
    const int steps = pair.Log(window).GetStepCount();
    cModalDriver driver;
    QString offered;
    // The lambda may capture the locals by reference, as it runs inside the click below while they
    // still exist. It leaves offered empty if an assertion ends it early, and the comparison after
    // the click then fails.
    driver.Queue([&](QWidget* modal) {
      auto* chooser = qobject_cast<cDeviceDialog*>(modal);
      ASSERT_NE(chooser, nullptr);
      // The tree is searched at every depth for the exact text. Exactly one hit is required, so
      // that the choice cannot depend on the order of the entries.
      const QList<QTreeWidgetItem*> found = chooser->GetTree()->findItems(
          QString::fromLatin1(test.chosen), Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1);
      offered = found.first()->text(0);
      chooser->GetTree()->setCurrentItem(found.first());
      chooser->GetOkButton()->click();
    });
    button->click();
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(offered, QString::fromLatin1(test.chosen));
    EXPECT_EQ(pair.Messages(), QString());
    // The board is checked in both cases: even when the part is replaced in the schematic, the
    // element on the board has to take the new package.
    EXPECT_TRUE(pair.BoardXml().contains(QString::fromLatin1(replacedElement))) << InspectorFixture::NewLines(before, pair.BothXml());
    if (test.part)
      EXPECT_TRUE(pair.SchematicXml().contains(QString::fromLatin1(test.part)));
    EXPECT_EQ(pair.Log(window).GetStepCount(), steps + 1);
    // The page is the one built before the click and the test never rebuilds it, so it must have
    // followed the change by itself. The same holds after the undo, when R0805 has to be back.
    EXPECT_EQ(page.GetProperties().package, QStringLiteral("0207/10")) << "the page follows the replacement";
    pair.Log(window).Undo(false);
    EXPECT_EQ(pair.BothXml(), before);
    EXPECT_EQ(page.GetProperties().package, QStringLiteral("R0805")) << "and its undo";
  }
}

} // namespace
