// The rows of the properties panel as the page builds them: which label, editor, state
// and value each kind gets, what an edit through a row writes, and the rows' special
// rules (mixed values, fonts, locks, descriptions, shapes and directions).
#include "UI/Inspector/anypropertiesinspector.h"
#include "UI/Inspector/multianypropertiesinspector.h"

#include "UI/NetClass/netclassdialog.h"
#include "comboboxsetups/comboboxsetups.h"
#include "dialogs/u_dialog.h"
#include "model/o_boardgroup.h"
#include "model/o_elemen.h"
#include "model/o_module.h"
#include "model/o_pin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/objecttypes.h"
#include "model/properties.h"

#include "../../commands/update_pair.h"
#include "dialog_driver.h"
#include "file_open_watch.h"
#include "inspector_fixture.h"
#include "message_answers.h"
#include "screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace anypropertiesinspector_rows_test {

using namespace InspectorFixture;

// The fixture board with a second signal: two wires of other widths, the first in two
// groups, and two polygons that differ in their thermals. Vias keep their stop mask up
// to a drill of 0.5 mm.
QString RowsBoardText()
{
  // Each replacement hangs on a piece of the fixture's text, and QString::replace does nothing
  // when that piece is missing. A change to BoardText() can therefore drop an object silently; the
  // tests then see a null object or too short a list.
  QString text = BoardText();
  text.replace(QStringLiteral("</plain>\n"),
               QStringLiteral("<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" columns=\"4\" rows=\"3\" layer=\"21\"/>\n"
                              "<dimension x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" x3=\"5\" y3=\"5\" textsize=\"3.5\" "
                              "layer=\"21\"/>\n</plain>\n"));
  text.replace(QStringLiteral("shape=\"round\"/>\n</package>"),
               QStringLiteral("shape=\"round\"/>\n<smd name=\"2\" x=\"2\" y=\"0\" dx=\"1\" dy=\"2\" layer=\"1\"/>\n"
                              "</package>"));
  text.replace(QStringLiteral("<elements>\n"),
               QStringLiteral("<groups>\n<board_group name=\"G1\"/>\n<board_group name=\"G2\"/>\n</groups>\n<elements>\n"));
  text.replace(QStringLiteral("<designrules name=\"r\">\n"),
               QStringLiteral("<designrules name=\"r\">\n<param name=\"mlViaStopLimit\" value=\"0.5mm\"/>\n"));
  // The first wire names its groups as G2 G1, against the alphabet, so that a sorted list can be
  // told from one in file order. The first polygon has no thermals attribute and the second turns
  // them off, which gives the pair a mixed value.
  text.replace(QStringLiteral("</signal>\n</signals>"),
               QStringLiteral("</signal>\n<signal name=\"S2\">\n"
                              "<wire x1=\"0\" y1=\"30\" x2=\"10\" y2=\"30\" width=\"0.4\" layer=\"1\" "
                              "grouprefs=\"G2 G1\"/>\n"
                              "<wire x1=\"10\" y1=\"30\" x2=\"20\" y2=\"30\" width=\"0.5\" layer=\"1\"/>\n"
                              "<polygon width=\"0.2\" layer=\"1\">\n<vertex x=\"1\" y=\"51\"/>\n"
                              "<vertex x=\"8\" y=\"51\"/>\n<vertex x=\"8\" y=\"58\"/>\n</polygon>\n"
                              "<polygon width=\"0.2\" layer=\"1\" thermals=\"no\">\n<vertex x=\"11\" y=\"51\"/>\n"
                              "<vertex x=\"18\" y=\"51\"/>\n<vertex x=\"18\" y=\"58\"/>\n</polygon>\n"
                              "</signal>\n</signals>"));
  return text;
}

// The fixture schematic with a text on its sheet and a module with one port, described
// by a line with one word too long for the panel.
QString RowsSchematicText()
{
  // As with the board, each insertion depends on a piece of the fixture's text being there.
  QString text = SchematicText();
  // The description tests three things at once: escaped bold tags that must vanish, a word of 101
  // characters that must be broken, and a second line that must not be shown. The two ports differ
  // in direction so that a page over both has a mixed value.
  text.replace(QStringLiteral("</libraries>\n"),
               QStringLiteral("</libraries>\n<modules>\n<module name=\"M\" prefix=\"M\" dx=\"30.48\" dy=\"20.32\">\n"
                              "<description>&lt;b&gt;Amp&lt;/b&gt; with ") +
                   QString(101, QLatin1Char('x')) +
                   QStringLiteral(" inside\nsecond line</description>\n"
                                  "<ports>\n<port name=\"IN\" side=\"left\" coord=\"2.54\" direction=\"in\"/>\n"
                                  "<port name=\"OUT\" side=\"right\" coord=\"2.54\" direction=\"out\"/>\n</ports>\n"
                                  "<sheets>\n<sheet>\n</sheet>\n</sheets>\n</module>\n</modules>\n"));
  text.replace(QStringLiteral("<drawing>\n<schematic>"),
               QStringLiteral("<drawing>\n<layers>\n"
                              "<layer number=\"94\" name=\"Symbols\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
                              "<layer number=\"97\" name=\"Info\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
                              "</layers>\n<schematic>"));
  text.replace(QStringLiteral("<sheet>\n<instances>"),
               QStringLiteral("<sheet>\n<plain>\n<text x=\"1\" y=\"2\" size=\"1.778\" layer=\"97\">NOTE</text>\n"
                              "</plain>\n<instances>"));
  return text;
}

// The helpers give null or an empty list when nothing fits, and the tests assert on that. Signal
// names are the exception: Of() uses the signal without a check, so the name must exist in
// RowsBoardText().
struct tRowsBoard : tInspectedBoard {
  tRowsBoard() : tInspectedBoard(RowsBoardText()) {}
  oSignal* Signal(const char* name) const
  {
    for (oAny* entry : InspectedEntries(Board()->GetSignals()))
      if (entry->GetName() == QLatin1String(name))
        return entry->ToSignal();
    return nullptr;
  }
  // The signal's children of the type, in their order.
  QList<oAny*> Of(const char* signal, int type) const
  {
    QList<oAny*> found;
    for (oAny* entry : InspectedEntries(Signal(signal)->GetChildren()))
      if (entry->GetTypeId() == type)
        found << entry;
    return found;
  }
  // The first plain object or package contact of the type.
  oAny* First(int type) const
  {
    for (oAny* entry : InspectedEntries(Board()->GetChildren()))
      if (entry->GetTypeId() == type)
        return entry;
    for (oAny* entry : InspectedEntries(Element("E1")->GetPackage()->GetChildren()))
      if (entry->GetTypeId() == type)
        return entry;
    return nullptr;
  }
  // The pad may belong to any element's package; the elements are tried in their order and the
  // first pad found is returned.
  oAny* Pad() const
  {
    for (oAny* entry : InspectedEntries(Board()->GetElements()))
      if (oElement* element = entry->ToElement())
        for (oAny* child : InspectedEntries(element->GetPackage()->GetChildren()))
          if (child->GetTypeId() == otPad)
            return child;
    return nullptr;
  }
};

// The module, port, text and pin that the fixture lacks or hides deep in its tree are reached here
// by name, by order or by type.
struct tRowsSchematic : tInspectedSchematic {
  tRowsSchematic() : tInspectedSchematic(RowsSchematicText()) {}
  oModule* Module() const { return drawing->GetSchematic()->FindModule(QStringLiteral("M")); }
  // The first port is IN, whose direction is "in".
  oAny* Port() const
  {
    for (oAny* entry : InspectedEntries(Module()->GetPorts()))
      return entry;
    return nullptr;
  }
  oAny* Text() const
  {
    for (oAny* entry : InspectedEntries(drawing->GetSchematic()->GetSheet(1)->GetChildren()))
      if (entry->ToText())
        return entry;
    return nullptr;
  }
  // The first symbol with a pin named 1 decides, over all libraries in their order.
  oAny* Pin() const
  {
    for (oAny* entry : InspectedEntries(drawing->GetSchematic()->GetLibraries()))
      for (oSymbol* symbol : entry->ToLibrary()->GetSymbols())
        if (oPin* pin = symbol->FindPin(QStringLiteral("1")))
          return pin;
    return nullptr;
  }
};

// The rows of one object of each kind, as the page's order gives them.
TEST(InspectorRows, EachObjectShowsItsRowsInThePanelsOrder)
{
  // The two drawings live through the whole test, while each case builds a page of its own, so
  // rows of one object cannot linger in the next.
  cMessageAnswers answers;
  tRowsBoard board;
  tRowsSchematic schematic;
  struct tCase {
    const char* name;
    oAny* object;
    oDrawing* drawing;
    std::vector<tShownRow> rows;
  };
  // A row is given as its label, the class of its editor, whether it is enabled and the text it
  // shows. Some states follow from other rows: Ratio is disabled while the font is proportional,
  // and Spacing while the pour is solid. Values are in the drawing's unit, so the sheet's text of
  // 1.778 mm reads 70, as 1.778 / 0.0254 = 70 mil. The via's diameter reads "auto", while the two
  // derived diameters next to it show the computed 1.2064.
  const std::vector<tCase> cases = {
      {"board wire",
       board.Of("S1", otWire).value(0),
       board.drawing.get(),
       {{"From", "QWidget", true, ""},
        {"To", "QWidget", true, ""},
        {"&Width", "cComboBox4Sizes", true, "0.25"},
        {"&Style", "cComboBox4Strings", true, "continuous"},
        {"&Cap", "cComboBox4Strings", false, "round"},
        {"&Layer", "cComboBox4Layers", true, "  1 Top"},
        {"Curve", "cRealEdit", true, "0"},
        {"Locked", "cCheckBox", true, "off"},
        {"Name", "cStringEdit", true, "S1"},
        {"&Net Class", "cComboBox4NetClasses", true, "0 default"},
        {"Airwires hidden", "cCheckBox", true, "off"}}},
      {"via",
       board.Of("S1", otVia).value(0),
       board.drawing.get(),
       {{"Position", "QWidget", true, ""},
        {"Dia&meter", "cComboBox4Sizes", true, "auto"},
        {"Outer Layer Diam.", "cStringEdit", true, "1.2064 (read-only)"},
        {"Inner Layer Diam.", "cStringEdit", true, "1.2064 (read-only)"},
        {"&Drill", "cComboBox4Sizes", true, "0.8"},
        {"&Shape", "cComboBox4Strings", true, "round"},
        {"&Layer", "cComboBox4ViaLength", true, "1-16"},
        {"Locked", "cCheckBox", true, "off"},
        {"Stop", "cCheckBox", true, "off"},
        {"Name", "cStringEdit", true, "S1"},
        {"&Net Class", "cComboBox4NetClasses", true, "0 default"},
        {"Airwires hidden", "cCheckBox", true, "off"}}},
      {"polygon",
       board.Of("S2", otPolygon).value(1),
       board.drawing.get(),
       {{"&Width", "cComboBox4Sizes", true, "0.2"},
        {"&Layer", "cComboBox4Layers", true, "  1 Top"},
        {"&Polygon Pour", "cComboBox4Strings", true, "solid"},
        {"&Spacing", "cComboBox4Sizes", false, "1.27"},
        {"&Isolate", "cComboBox4Sizes", true, "0"},
        {"&Rank", "cComboBox4Numbers", true, "1"},
        {"Locked", "cCheckBox", true, "off"},
        {"Orphans", "cCheckBox", true, "off"},
        {"Thermals", "cCheckBox", true, "off"},
        {"Name", "cStringEdit", true, "S2"},
        {"&Net Class", "cComboBox4NetClasses", true, "0 default"},
        {"Airwires hidden", "cCheckBox", true, "off"}}},
      {"board text",
       board.Text(),
       board.drawing.get(),
       {{"Position", "QWidget", true, ""},
        {"Angle", "cRealEdit", true, "0"},
        {"", "cCheckBox", true, "off"},
        {"&Size", "cComboBox4Sizes", true, "1.5"},
        {"&Ratio", "cComboBox4Numbers", false, "8 %"},
        {"Line Distance", "cComboBox4Numbers", true, "50 %"},
        {"&Font", "cComboBox4Strings", true, "proportional"},
        {"&Align", "cComboBox4Strings", true, "bottom-left"},
        {"&Layer", "cComboBox4Layers", true, " 21 tPlace"},
        {"&Value", "cTextEdit", true, "HELLO"},
        {"", "QLabel", true, "Shift+Enter to add a new line"},
        {"Locked", "cCheckBox", true, "off"}}},
      {"schematic text",
       schematic.Text(),
       schematic.drawing.get(),
       {{"Position", "QWidget", true, ""},
        {"Angle", "cComboBox4Numbers", true, "0"},
        {"", "cCheckBox", true, "off"},
        {"&Size", "cComboBox4Sizes", true, "70"},
        {"&Ratio", "cComboBox4Numbers", false, "8 %"},
        {"Line Distance", "cComboBox4Numbers", true, "50 %"},
        {"&Font", "cComboBox4Strings", true, "proportional"},
        {"&Align", "cComboBox4Strings", true, "bottom-left"},
        {"&Layer", "cComboBox4Layers", true, " 97 Info"},
        {"&Value", "cTextEdit", true, "NOTE"},
        {"", "QLabel", true, "Shift+Enter to add a new line"},
        {"Locked", "cCheckBox", false, "off"}}},
      {"frame",
       board.First(otFrame),
       board.drawing.get(),
       {{"From", "QWidget", true, ""},
        {"To", "QWidget", true, ""},
        {"&Layer", "cComboBox4Layers", true, " 21 tPlace"},
        {"&Columns", "cComboBox4Numbers", true, "4"},
        {"&Rows", "cComboBox4Numbers", true, "3"},
        {"&Border", "cComboBox4Strings", true, "all"},
        {"Locked", "cCheckBox", true, "off"}}},
      // Without a font of its own the ratio counts.
      {"dimension",
       board.First(otDimension),
       board.drawing.get(),
       {{"From", "QWidget", true, ""},
        {"To", "QWidget", true, ""},
        {"Align", "QWidget", true, ""},
        {"&Size", "cComboBox4Sizes", true, "3.5"},
        {"&Ratio", "cComboBox4Numbers", true, "8 %"},
        {"&Layer", "cComboBox4Layers", true, " 21 tPlace"},
        {"&DType", "cComboBox4Strings", true, "parallel"},
        {"Line Width", "cComboBox4Sizes", true, "0.13"},
        {"Ext. Line Width", "cComboBox4Sizes", true, "auto"},
        {"Ext. Line Length", "cComboBox4Sizes", true, "auto"},
        {"Ext. Line Offset", "cComboBox4Sizes", true, "auto"},
        {"Unit", "cComboBox", true, "mm"},
        {"Precision", "QWidget", true, ""},
        {"Show unit", "cCheckBox", true, "off"},
        {"Locked", "cCheckBox", true, "off"}}},
      {"smd",
       board.First(otSmd),
       board.drawing.get(),
       {{"Name", "cStringEdit", true, "2"},
        {"Position", "QWidget", true, ""},
        {"Angle", "cRealEdit", true, "0"},
        {"&Smd Size", "cComboBox4Sizes2", true, "1 x 2"},
        {"&Layer", "cComboBox4Layers", true, "  1 Top"},
        {"&Roundness", "cComboBox4Numbers", true, "0 %"},
        {"Locked", "cCheckBox", true, "off"},
        {"Thermals", "cCheckBox", true, "on"},
        {"Stop", "cCheckBox", true, "on"},
        {"Cream", "cCheckBox", true, "on"}}},
      {"element",
       board.Element("E1"),
       board.drawing.get(),
       {{"Name", "cStringEdit", true, "E1"},
        {"Position", "QWidget", true, ""},
        {"Angle", "cRealEdit", true, "0"},
        {"", "cCheckBox", true, "off"},
        {"Footprint", "cShadowEdit", true, "P (read-only)"},
        {"Library", "cShadowEdit", true, "fix (read-only)"},
        {"&Value", "cStringEdit", true, "10k"},
        {"Populate", "cCheckBox", true, "on"},
        {"Locked", "cCheckBox", true, "off"}}},
      // An attribute, then the element that owns it.
      {"attribute",
       board.Element("E2")->FindAttribute(QStringLiteral("X"), false),
       board.drawing.get(),
       {{"Name", "cStringEdit", true, "X (read-only)"},
        {"Value", "cStringEdit", true, "1 (read-only)"},
        {"Position", "QWidget", true, ""},
        {"Angle", "cRealEdit", true, "0"},
        {"", "cCheckBox", true, "on"},
        {"&Size", "cComboBox4Sizes", true, "1.27"},
        {"&Ratio", "cComboBox4Numbers", false, "8 %"},
        {"&Font", "cComboBox4Strings", true, "proportional"},
        {"&Align", "cComboBox4Strings", true, "bottom-left"},
        {"&Layer", "cComboBox4Layers", true, " 28 bValues"},
        {"&Display", "cComboBox4Strings", true, "off"},
        {"Name", "cStringEdit", true, "E2"},
        {"Footprint", "cShadowEdit", true, "P (read-only)"},
        {"Library", "cShadowEdit", true, "fix (read-only)"},
        {"&Value", "cStringEdit", true, "22k"},
        {"Populate", "cCheckBox", true, "on"},
        {"Locked", "cCheckBox", true, "off"}}},
      {"pin",
       schematic.Pin(),
       schematic.drawing.get(),
       {{"Name", "cStringEdit", true, "1"},
        {"Position", "QWidget", true, ""},
        {"Angle", "cComboBox4Numbers", true, "0"},
        {"&Direction", "cComboBox4Strings", true, "io"},
        {"&Swap Level", "cSpinBox", true, "0"},
        {"&Length", "cComboBox4Strings", true, "long"},
        {"&Function", "cComboBox4Strings", true, "none"},
        {"&Visible", "cComboBox4Strings", true, "both"}}},
      {"port",
       schematic.Port(),
       schematic.drawing.get(),
       {{"Name", "cStringEdit", true, "IN"}, {"&Direction", "cComboBox4Strings", true, "in"}}},
      {"gate instance",
       schematic.Instance("R1"),
       schematic.drawing.get(),
       {{"Name", "cStringEdit", true, "R1"},
        {"Position", "QWidget", true, ""},
        {"Gate", "cStringEdit", true, "G$1 (R) (read-only)"},
        {"Angle", "cComboBox4Numbers", true, "0"},
        {"", "cCheckBox", true, "off"},
        {"Device", "cShadowEdit", true, "R-Q (R) (read-only)"},
        {"Footprint", "cShadowEdit", true, "Q2 (read-only)"},
        {"Library", "cShadowEdit", true, "lib (read-only)"}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A null object ends the test here instead of failing inside the page.
    ASSERT_NE(c.object, nullptr);
    tRowsPage page({c.object}, c.drawing);
    EXPECT_EQ(ShownRows(page), c.rows);
  }
}


// The set passed last names the kinds that may not change. Drill and Shape are in it and get
// disabled combos; Stop and Locked are in it as well, yet their check boxes stay enabled. Diameter
// is not in it and serves as the control.
TEST(InspectorRows, AKindThatMayNotChangeDisablesItsComboAndLineButNeverItsCheckBox)
{
  cMessageAnswers answers;
  tRowsBoard board;
  oAny* via = board.Of("S1", otVia).value(0);
  tRowsPage page({via}, board.drawing.get(), false, cLayerSet{pkDrill, pkShape, pkStop, pkLocked});
  const std::vector<tShownRow> rows = ShownRows(page);
  const struct {
    const char* label;
    // Five rows of the same page: two that are barred and disabled, one that is not barred, and
    // two boxes that are barred but stay enabled.
    bool enabled;
  } cases[] = {{"&Drill", false}, {"&Shape", false}, {"Dia&meter", true}, {"Stop", true}, {"Locked", true}};
  for (const auto& c : cases) {
    const tShownRow* row = FindRow(rows, QString::fromLatin1(c.label));
    ASSERT_NE(row, nullptr) << c.label;
    EXPECT_EQ(row->enabled, c.enabled) << c.label;
  }
  // A derived text is never typed over.
  auto* outer = page.EditorOf<cStringEdit>(pkViaDiameters);
  ASSERT_NE(outer, nullptr);
  EXPECT_TRUE(outer->isReadOnly());
}

// The three widths are 0.25, 0.4 and 0.5, so no item of the list fits all wires and the combo
// stands on an empty one. That item only shows that the values differ; if it could be chosen, the
// choice would carry no width to apply.
TEST(InspectorRows, DifferingWidthsShowAnEmptyItemThatCannotBeChosenAgainAndAChosenWidthReachesAll)
{
  cMessageAnswers answers;
  tRowsBoard board;
  const QList<oAny*> wires = board.Of("S1", otWire) + board.Of("S2", otWire);
  ASSERT_EQ(wires.size(), 3);
  const QString before = board.Xml();
  tRowsPage page(wires, board.drawing.get());
  tInspectorHooks hooks;
  hooks.Install(page);
  auto* combo = page.EditorOf<cComboBox4Sizes>(pkWidth);
  ASSERT_NE(combo, nullptr);
  const int empty = combo->currentIndex();
  EXPECT_EQ(combo->currentText(), QString());
  // Qt keeps an item's flags in the model, so the test needs the standard item model behind the
  // combo to see whether the item can be selected.
  auto* model = qobject_cast<QStandardItemModel*>(combo->model());
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(model->item(empty)->flags() & Qt::ItemIsSelectable);

  const int chosen = 0;
  const QString width = combo->itemText(chosen);
  ASSERT_FALSE(width.isEmpty());
  // Setting the index from code does not emit activated(), which Qt reserves for a choice by the
  // user. The test sends it by hand, and it is this signal that makes the row write the width.
  combo->setCurrentIndex(chosen);
  emit combo->activated(chosen);
  for (oAny* wire : wires) {
    PrimitiveAttributeValues record;
    wire->GetProperties(record);
    // The item's text is in the grid's unit, so it is parsed with the same grid before it is
    // compared with the stored width.
    EXPECT_EQ(record.width, board.drawing->GetSettings().GetGridSnap().ParseLength(width)) << width.toStdString();
  }
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  // Three wires are changed, but the display is suspended and resumed once for the whole edit and
  // not for every object.
  EXPECT_EQ(hooks.suspended, 1);
  EXPECT_EQ(hooks.resumed, 1);
  EXPECT_FALSE(model->item(empty)->flags() & Qt::ItemIsSelectable) << "the objects no longer differ";
  board.Log().Undo(true);
  EXPECT_EQ(board.Xml(), before);
}

// The first polygon has thermals and the second does not, so the box starts out partly checked. A
// click then leads to Checked, and the box has to give up its third state at once: Qt would
// otherwise pass through PartiallyChecked again on the way from Unchecked, a state that says
// nothing about what to write.
TEST(InspectorRows, APartlyCheckedThermalsBoxIsCheckedByTheFirstClickAndThenTakesTwoStates)
{
  cMessageAnswers answers;
  tRowsBoard board;
  const QList<oAny*> polygons = board.Of("S2", otPolygon);
  ASSERT_EQ(polygons.size(), 2);
  tRowsPage page(polygons, board.drawing.get());
  tInspectorHooks hooks;
  hooks.Install(page);
  auto* box = page.EditorOf<cCheckBox>(pkThermals);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
  // The record is read from the polygon on each call, so the comparison sees the drawing and not
  // the box.
  const auto thermals = [&](int i) {
    PrimitiveAttributeValues record;
    polygons[i]->GetProperties(record);
    return record.thermals;
  };
  const Qt::CheckState states[] = {Qt::Checked, Qt::Unchecked, Qt::Checked};
  for (Qt::CheckState expected : states) {
    box->click();
    EXPECT_EQ(box->checkState(), expected);
    EXPECT_FALSE(box->isTristate());
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(thermals(i), expected == Qt::Checked) << i;
  }
  // Three clicks are three edits, each with its own step.
  EXPECT_EQ(board.Log().GetStepCount(), 3);
}

// The same kind offers different words for different objects. A via has the first three of the
// pad's five shapes, and a pin has one direction more than a port, "sup", at the end of the list.
TEST(InspectorRows, ShapeAndDirectionListsDependOnTheObject)
{
  cMessageAnswers answers;
  tRowsBoard board;
  tRowsSchematic schematic;
  const struct {
    const char* name;
    oAny* object;
    oDrawing* drawing;
    int kind;
    QStringList texts;
  } cases[] = {
      {"via", board.Of("S1", otVia).value(0), board.drawing.get(), pkShape,
       {"square", "round", "octagon"}},
      {"pad", board.Pad(), board.drawing.get(), pkShape, {"square", "round", "octagon", "long", "offset"}},
      {"port", schematic.Port(), schematic.drawing.get(), pkDirection,
       {"nc", "in", "out", "io", "oc", "pwr", "pas", "hiz"}},
      {"pin", schematic.Pin(), schematic.drawing.get(), pkDirection,
       {"nc", "in", "out", "io", "oc", "pwr", "pas", "hiz", "sup"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.object, nullptr);
    tRowsPage page({c.object}, c.drawing);
    auto* combo = page.EditorOf<QComboBox>(c.kind);
    ASSERT_NE(combo, nullptr);
    // The whole list is compared, in order, so an extra word fails as well as a missing one.
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
      texts << combo->itemText(i);
    EXPECT_EQ(texts, c.texts);
  }
}

// The page of several objects builds its rows without an object of their own: the ports'
// shared type still keeps "sup" out of their directions.
TEST(InspectorRows, SeveralPortsOfferOnlyThePortDirections)
{
  // This page class is used directly, without the fixture's helpers, so the shown type has to be
  // put into the view state by hand and the editor is fetched from the row registry.
  cMessageAnswers answers;
  tRowsSchematic schematic;
  QList<oAny*> ports;
  for (oAny* entry : InspectedEntries(schematic.Module()->GetPorts()))
    ports << entry;
  ASSERT_EQ(ports.size(), 2);
  cInspectorViewState state;
  // Without an object of their own, the rows can learn only from this set that they are dealing
  // with ports.
  state.shownTypes.Insert(otPort);
  cMultiAnyPropertiesInspector page(nullptr, ports, state, false);
  const auto found = page.GetRowRegistry().find(pkDirection);
  ASSERT_NE(found, page.GetRowRegistry().end());
  auto* combo = dynamic_cast<QComboBox*>(found->second.front());
  ASSERT_NE(combo, nullptr);
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i)
    texts << combo->itemText(i);
  // "in" and "out" differ, so the empty item of a mixed value follows the directions.
  EXPECT_EQ(texts, (QStringList{"nc", "in", "out", "io", "oc", "pwr", "pas", "hiz", ""}));
}

// The setting belongs to the drawing and overrides the text's own font. The row then shows
// "vector" in a plain read-only line, and Ratio becomes editable.
TEST(InspectorRows, TheForcedVectorFontShowsAReadOnlyFontAndFreesTheRatio)
{
  cMessageAnswers answers;
  tRowsBoard board;
  const struct {
    bool forced;
    tShownRow font, ratio;
  } cases[] = {
      {false, {"&Font", "cComboBox4Strings", true, "proportional"}, {"&Ratio", "cComboBox4Numbers", false, "8 %"}},
      {true, {"&Font", "QLineEdit", true, "vector (read-only)"}, {"&Ratio", "cComboBox4Numbers", true, "8 %"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forced);
    // Set before the page is created, because the rows are built with it.
    board.drawing->AssignAlwaysVectorFont(c.forced);
    tRowsPage page({board.Text()}, board.drawing.get());
    const std::vector<tShownRow> rows = ShownRows(page);
    ASSERT_NE(FindRow(rows, QStringLiteral("&Font")), nullptr);
    EXPECT_EQ(*FindRow(rows, QStringLiteral("&Font")), c.font);
    ASSERT_NE(FindRow(rows, QStringLiteral("&Ratio")), nullptr);
    EXPECT_EQ(*FindRow(rows, QStringLiteral("&Ratio")), c.ratio);
    // A row that is not in the registry has no editor that could be applied, so showing the forced
    // font cannot write it into the text.
    EXPECT_EQ(page.GetRowRegistry().count(pkFont), c.forced ? 0u : 1u) << "a shown font is not an edit";
  }
}

// The bold tags are gone, the second line is missing and the line ends in a blank. The word of 101
// characters is broken in the middle: 50 characters, a hyphen, then the remaining 51, since 50 +
// 51 = 101.
TEST(InspectorRows, TheDescriptionShowsItsFirstPlainLineWithOverlongWordsHyphenated)
{
  cMessageAnswers answers;
  tRowsSchematic schematic;
  ASSERT_NE(schematic.Module(), nullptr);
  tRowsPage page({schematic.Module()}, schematic.drawing.get());
  const std::vector<tShownRow> rows = ShownRows(page);
  const tShownRow* row = FindRow(rows, QStringLiteral("Description"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->editor, QStringLiteral("QLabel"));
  EXPECT_EQ(row->value, QStringLiteral("Amp with ") + QString(50, QLatin1Char('x')) + QLatin1Char('-') +
                            QString(51, QLatin1Char('x')) + QStringLiteral(" inside "));
}

// A package description from a library someone handed over names a large file as its
// picture, in an encoded tag that the first plain line decodes. The element's page shows
// the line as text, and nothing reads the file.
TEST(InspectorRows, ADescriptionNamingAFileAsItsPictureShowsAsTextAndReadsNothing)
{
  // The picture's name is relative, so the file can only be found if the working folder is the one
  // that holds it. The test therefore changes that folder for the whole process and has to change
  // it back.
  cMessageAnswers answers;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString large = folder.filePath(QStringLiteral("large.png"));
  {
    // The inner block closes the file before the watch starts, so the test's own writing is not
    // counted. resize() gives the file its 20 MiB without data having to be written.
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(20 * 1024 * 1024));
  }
  QString text = BoardText();
  const QString package = QStringLiteral("<package name=\"P\">\n");
  // If the fixture no longer named its package like this, the description would not be inserted
  // and there would be no row to look at.
  ASSERT_TRUE(text.contains(package));
  // By a name relative to the working folder, as the toolkit reads it: a whole path would
  // be a word long enough for the row to break it.
  text.replace(package, package + QStringLiteral("<description>&amp;lt;img src=&quot;large.png&quot;&amp;gt; Chip "
                                                 "resistor</description>\n"));
  // The old folder is noted when the object is created, before setCurrent, and restored by the
  // destructor even when an assert leaves the test early. Being declared after the temporary
  // folder, it is destroyed first, so the process has left that folder by the time it is deleted.
  struct tWorkingFolder {
    QString before = QDir::currentPath();
    ~tWorkingFolder() { QDir::setCurrent(before); }
  } working;
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  tInspectedBoard board(text);
  ASSERT_NE(board.Element("E1"), nullptr);
  // The watch starts after the board has been read and before the page exists, so what it counts
  // comes from building and showing the page.
  cFileOpenWatch watch(large);
  ASSERT_TRUE(watch.IsWatching());
  tRowsPage page({board.Element("E1")}, board.drawing.get());
  // A label may wait until it is laid out or painted before it loads a picture, so it is not
  // enough to build the page: it is shown, drawn into a screenshot and given time to handle its
  // events.
  page.resize(400, 700);
  page.show();
  SaveScreenshot(&page, QStringLiteral("inspector_description_naming_a_file"));
  QCoreApplication::processEvents();
  const std::vector<tShownRow> rows = ShownRows(page);
  const tShownRow* row = FindRow(rows, QStringLiteral("Description"));
  ASSERT_NE(row, nullptr);
  // The text is decoded twice, once by the XML reader and once when the plain line is made, and
  // only then looks like a tag. The row must show it letter for letter, as words of the
  // description.
  EXPECT_EQ(row->value, QStringLiteral("<img src=\"large.png\"> Chip resistor "));
  EXPECT_EQ(watch.TakeCount(), 0) << "the label read the file it names";
}

// The row exists in both drawings, but in a schematic neither the box nor its label is enabled.
// The label is looked up by its text because the registry knows the editors only.
TEST(InspectorRows, LockedIsDisabledInASchematicLabelAndBox)
{
  cMessageAnswers answers;
  tRowsBoard board;
  tRowsSchematic schematic;
  const struct {
    const char* name;
    oAny* object;
    oDrawing* drawing;
    bool enabled;
  } cases[] = {{"board", board.Text(), board.drawing.get(), true},
               {"schematic", schematic.Text(), schematic.drawing.get(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRowsPage page({c.object}, c.drawing);
    auto* box = page.EditorOf<cCheckBox>(pkLocked);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->isEnabled(), c.enabled);
    QLabel* label = nullptr;
    for (QLabel* candidate : page.GetPropertiesWidget()->findChildren<QLabel*>())
      if (candidate->text() == QLatin1String("Locked"))
        label = candidate;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->isEnabled(), c.enabled);
  }
}

// The third argument puts the page into dialog mode. The same signal that writes at once in the
// panel must then leave the drawing and the undo log alone until Apply is called.
TEST(InspectorRows, InTheDialogNothingIsAppliedBeforeTheDialogApplies)
{
  cMessageAnswers answers;
  tRowsBoard board;
  oAny* via = board.Of("S1", otVia).value(0);
  const QString before = board.Xml();
  tRowsPage page({via}, board.drawing.get(), true);
  auto* shape = page.EditorOf<cComboBox4Strings>(pkShape);
  ASSERT_NE(shape, nullptr);
  // Index 2 is "octagon" in a via's list of square, round and octagon.
  shape->setCurrentIndex(2);
  // Sent by hand, since setCurrentIndex does not emit it; without it the test would not show that
  // the row holds back after a user's choice.
  emit shape->activated(2);
  EXPECT_EQ(board.Xml(), before);
  EXPECT_EQ(board.Log().GetStepCount(), 0);
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Change properties")});
  EXPECT_TRUE(board.Xml().contains(QStringLiteral("shape=\"octagon\""))) << NewLines(before, board.Xml());
  // The dialog lays its rows out flat: neither the properties nor the attributes of an
  // element that has some get a section that folds.
  EXPECT_TRUE(page.findChildren<cFoldWidget*>().isEmpty());
  // E2 has the attribute X, so this page has attributes to lay out besides its properties.
  tRowsPage element({board.Element("E2")}, board.drawing.get(), true);
  ASSERT_NE(element.GetPropertiesWidget(), nullptr);
  EXPECT_TRUE(element.findChildren<cFoldWidget*>().isEmpty());
}

// An edit through a row of the page over one object of a fresh drawing, and a text
// that the edit writes into the drawing.
template <class Drawing> struct tRowEdit {
  // Named in the trace of a failure.
  const char* name;
  // A function and not a pointer, because the drawing it looks in is created only when the case
  // runs.
  std::function<oAny*(Drawing&)> object;
  // Works on the finished page, in the way a user would: by choosing, typing or clicking in a row.
  std::function<void(tRowsPage&)> edit;
  // May already occur in the drawing, since the occurrences are counted before and after.
  const char* written;
};

// Each edit is one step that writes its text once more, and one undo gives the
// original text back.
template <class Drawing> void ExpectEachRowEditInOneStepThatOneUndoTakesBack(const std::vector<tRowEdit<Drawing>>& cases)
{
  // An assert in here leaves this function but not the test that called it, so the cases after a
  // missing object are not run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With a new drawing for each case, the undo log is empty at the start and the list of step
    // names can be compared as a whole.
    Drawing shown;
    oAny* object = c.object(shown);
    ASSERT_NE(object, nullptr);
    const QString before = shown.Xml();
    tRowsPage page({object}, shown.drawing.get());
    tInspectorHooks hooks;
    hooks.Install(page);
    c.edit(page);
    const QString after = shown.Xml();
    EXPECT_EQ(shown.StepNames(), QStringList{QStringLiteral("Changing Properties")});
    const QString written = QString::fromLatin1(c.written);
    // Counting tells more than a search: the rows board has a polygon with thermals="no" from the
    // start, so that text must go from one occurrence to two. An edit that writes it twice fails
    // as well.
    EXPECT_EQ(after.count(written), before.count(written) + 1) << NewLines(before, after);
    // One undo must be enough, and the comparison is with the whole file, so leftovers of the edit
    // anywhere in it are found.
    shown.Log().Undo(true);
    EXPECT_EQ(shown.Xml(), before);
  }
}

// An edit through each kind of row: one step that writes the change, and one undo that
// gives the original text back.
TEST(InspectorRows, AnEditThroughARowIsOneStepThatOneUndoTakesBack)
{
  // The cases cover a list chosen from, a size typed in and a box clicked. They share the checks
  // of the helper, which also creates their drawings.
  cMessageAnswers answers;
  ExpectEachRowEditInOneStepThatOneUndoTakesBack<tRowsBoard>({
      {"a text's layer", [](tRowsBoard& b) { return b.Text(); },
       [](tRowsPage& p) { ChooseInRow(p.EditorOf<QComboBox>(pkLayer), QStringLiteral(" 22 bPlace")); },
       "layer=\"22\""},
      {"via shape", [](tRowsBoard& b) { return b.Of("S1", otVia).value(0); },
       [](tRowsPage& p) { ChooseInRow(p.EditorOf<QComboBox>(pkShape), QStringLiteral("octagon")); },
       "shape=\"octagon\""},
      {"pad drill", [](tRowsBoard& b) { return b.Pad(); },
       [](tRowsPage& p) {
         // The drill is typed, not picked, so the text need not be in the list. setEditText leaves
         // the current index as it is; the row has to take the text when activated() arrives. An
         // assert in this function leaves only the edit, and the helper then fails for want of a
         // step.
         auto* combo = p.EditorOf<QComboBox>(pkDrill);
         ASSERT_NE(combo, nullptr);
         combo->setEditText(QStringLiteral("1.1"));
         emit combo->activated(combo->currentIndex());
       },
       "drill=\"1.1\""},
      {"thermals of a polygon", [](tRowsBoard& b) { return b.Of("S2", otPolygon).value(0); },
       [](tRowsPage& p) {
         // The first polygon has its thermals on, so one click turns them off and writes the
         // attribute.
         auto* box = p.EditorOf<cCheckBox>(pkThermals);
         ASSERT_NE(box, nullptr);
         box->click();
       },
       "thermals=\"no\""},
  });
}

// The limit of 0.5 comes from the mlViaStopLimit parameter that RowsBoardText() adds to the design
// rules. A pad has the same row, but the limit is about vias, so its box stays without text.
TEST(InspectorRows, AViasStopBoxNamesTheDrillUpToWhichTheMaskIsKept)
{
  cMessageAnswers answers;
  tRowsBoard board;
  const struct {
    const char* name;
    oAny* object;
    QString text;
  } cases[] = {{"via", board.Of("S1", otVia).value(0), QStringLiteral(" (not applicable if drill > 0.5)")},
               {"pad", board.Pad(), QString()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRowsPage page({c.object}, board.drawing.get());
    auto* box = page.EditorOf<cCheckBox>(pkStop);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), c.text);
  }
}

// The page is built over the signal itself, which has a net class row with a button beside its
// list.
TEST(InspectorRows, TheNetClassButtonOpensTheNetClassDialog)
{
  cMessageAnswers answers;
  tRowsBoard board;
  tRowsPage page({board.Signal("S1")}, board.drawing.get());
  // The button has no entry in the registry, so it is found by its text.
  QPushButton* button = nullptr;
  for (QPushButton* candidate : page.GetPropertiesWidget()->findChildren<QPushButton*>())
    if (candidate->text() == QLatin1String("..."))
      button = candidate;
  ASSERT_NE(button, nullptr);
  ASSERT_NE(page.EditorOf<cComboBox4NetClasses>(pkClass), nullptr);
  // A modal dialog runs its own event loop and click() does not return until it is closed. What is
  // to happen in the dialog must therefore be queued before the click.
  cModalDriver driver;
  bool opened = false;
  driver.Queue([&](QWidget* modal) {
    auto* dialog = qobject_cast<cNetClassDialog*>(modal);
    // The result is kept in a flag and checked after the dialog is gone.
    opened = dialog != nullptr;
    // A window of another type is closed as well, since the test would otherwise wait in it for
    // ever.
    if (dialog)
      dialog->GetCancelButton()->click();
    else
      modal->close();
  });
  button->click();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(opened);
  EXPECT_EQ(board.Log().GetStepCount(), 0) << "a cancelled dialog changes nothing";
}

// The list of groups is no value to edit but a choice of what the button acts on: picking a group
// changes nothing, and Remove takes the wire out of the one that is picked.
TEST(InspectorRows, RemovingAGroupTakesTheObjectOutOfItInOneStep)
{
  cMessageAnswers answers;
  tRowsBoard board;
  // The first wire of S2 is in both groups, listed in the file as G2 G1.
  oAny* wire = board.Of("S2", otWire).value(0);
  const QString before = board.Xml();
  tRowsPage page({wire}, board.drawing.get());
  tInspectorHooks hooks;
  hooks.Install(page);
  auto* combo = page.EditorOf<cComboBox>(pkGroupRefs);
  ASSERT_NE(combo, nullptr);
  QStringList names;
  for (int i = 0; i < combo->count(); ++i)
    names << combo->itemText(i);
  EXPECT_EQ(names, (QStringList{QStringLiteral("G1"), QStringLiteral("G2")})) << "sorted";
  QPushButton* remove = nullptr;
  for (QPushButton* candidate : page.GetPropertiesWidget()->findChildren<QPushButton*>())
    if (candidate->text() == QLatin1String("Remove"))
      remove = candidate;
  ASSERT_NE(remove, nullptr);
  // Index 0 is G1 because the list is sorted, though the wire names G2 first.
  combo->setCurrentIndex(0);
  remove->click();
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  const QString after = board.Xml();
  // With its closing quote the text cannot match the original "G2 G1", so finding it shows that G1
  // is gone and G2 has stayed.
  EXPECT_TRUE(after.contains(QStringLiteral("grouprefs=\"G2\""))) << NewLines(before, after);
  board.Log().Undo(true);
  EXPECT_EQ(board.Xml(), before);
}

// The rows test schematic (in mil) with a framed group of the default frame look, a
// group without a frame, and a net whose label shows its cross-reference.
QString GroupsSchematicText()
{
  // The text builds on RowsSchematicText() and relies on its layer 94 as the place to insert layer
  // 91, which the net's wire and label need.
  QString text = RowsSchematicText();
  text.replace(QStringLiteral("<layer number=\"94\""),
               QStringLiteral("<layer number=\"91\" name=\"Nets\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
                              "<layer number=\"94\""));
  // The first group has a title size and font but no other look of its own, so its remaining rows
  // show defaults. The second differs from the default only in not being selectable.
  text.replace(QStringLiteral("<parts>\n"),
               QStringLiteral("<groups>\n<schematic_group name=\"FRAMED\" titleSize=\"2.54\" titleFont=\"vector\">\n"
                              "<description>Power</description>\n</schematic_group>\n"
                              "<schematic_group name=\"LOOSE\" selectable=\"no\"/>\n</groups>\n<parts>\n"));
  // The label sits on the end of the net's wire, at (10.16, 20.32), in the same segment.
  text.replace(QStringLiteral("</instances>\n</sheet>"),
               QStringLiteral("</instances>\n<nets>\n<net name=\"N1\" class=\"0\">\n<segment>\n"
                              "<wire x1=\"0\" y1=\"20.32\" x2=\"10.16\" y2=\"20.32\" width=\"0.1524\" layer=\"91\"/>\n"
                              "<label x=\"10.16\" y=\"20.32\" size=\"1.778\" layer=\"91\" xref=\"yes\"/>\n"
                              "</segment>\n</net>\n</nets>\n</sheet>"));
  return text;
}

// Groups are found by name, the label by a search of the first sheet, since it lies several levels
// down in net and segment.
struct tGroupsSchematic : tInspectedSchematic {
  tGroupsSchematic() : tInspectedSchematic(GroupsSchematicText()) {}
  oAny* Group(const char* name) const { return drawing->GetSchematic()->FindGroup(QLatin1String(name)); }
  oAny* Label() const { return FirstOfType(drawing->GetSchematic()->GetSheet(1), otLabel); }
  // The first object of the type below the owner, depth first.
  static oAny* FirstOfType(oAny* owner, int type)
  {
    // An object is compared before its own children are searched, and a branch is finished before
    // the next one starts. Null means that nothing below the owner has the type; the owner itself
    // is not compared.
    for (cObjectList* list : owner->GetChildLists())
      for (oAny* entry : InspectedEntries(*list)) {
        if (entry->GetTypeId() == type)
          return entry;
        if (oAny* found = FirstOfType(entry, type))
          return found;
      }
    return nullptr;
  }
};

// The rows that only groups and labels report: a framed group's title and annotation
// rows, the options of every group, a label's cross-reference.
TEST(InspectorRows, GroupsAndLabelsShowTheirOwnRows)
{
  // The FRAMED group gets the full set of rows and LOOSE only its name and option, so the presence
  // of a row is itself part of the result. Lengths are shown in mil: the title size of 2.54 mm
  // reads 100 and the label's 1.778 mm reads 70.
  cMessageAnswers answers;
  tGroupsSchematic schematic;
  tRowsBoard board;
  const struct {
    const char* name;
    oAny* object;
    oDrawing* drawing;
    std::vector<tShownRow> rows;
  } cases[] = {
      {"framed schematic group",
       schematic.Group("FRAMED"),
       schematic.drawing.get(),
       {{"Name", "cStringEdit", true, "FRAMED"},
        {"&Width", "cComboBox4Sizes", true, "8"},
        {"&Style", "cComboBox4Strings", true, "shortdash"},
        {"&Title Size", "cComboBox4Sizes", true, "100"},
        {"&Title Font", "cComboBox4Strings", true, "vector"},
        {"&Annotation Layer", "cComboBox4Layers", true, " 97 Info"},
        {"Description", "QLabel", true, "Power "},
        {"Show Annotations", "cCheckBox", true, "on"},
        {"Selectable", "cCheckBox", true, "on"}}},
      // Without a frame there is no title and nothing to annotate.
      {"schematic group without a frame",
       schematic.Group("LOOSE"),
       schematic.drawing.get(),
       {{"Name", "cStringEdit", true, "LOOSE"}, {"Selectable", "cCheckBox", true, "off"}}},
      {"board group", board.Board()->FindGroup(QStringLiteral("G1")), board.drawing.get(),
       {{"Name", "cStringEdit", true, "G1"}, {"Selectable", "cCheckBox", true, "on"}}},
      {"label",
       schematic.Label(),
       schematic.drawing.get(),
       {{"Position", "QWidget", true, ""},
        {"Angle", "cComboBox4Numbers", true, "0"},
        {"", "cCheckBox", true, "off"},
        {"&Size", "cComboBox4Sizes", true, "70"},
        {"&Ratio", "cComboBox4Numbers", false, "8 %"},
        {"&Font", "cComboBox4Strings", true, "proportional"},
        {"&Align", "cComboBox4Strings", true, "bottom-left"},
        {"&Layer", "cComboBox4Layers", true, " 91 Nets"},
        {"Xref", "cCheckBox", true, "on"},
        {"Locked", "cCheckBox", false, "off"},
        // Then the label's net.
        {"Name", "cStringEdit", true, "N1"},
        {"&Net Class", "cComboBox4NetClasses", true, "0 default"},
        {"Allocation", "QTreeWidget", true, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.object, nullptr);
    tRowsPage page({c.object}, c.drawing);
    EXPECT_EQ(ShownRows(page), c.rows);
  }
  // The two group options sit straight in column 1 with their labels for buddies.
  tRowsPage page({schematic.Group("FRAMED")}, schematic.drawing.get());
  // Other check boxes carry text or share a container. For these two the label has to be found
  // through its buddy, which shows that the label's shortcut and the box belong together, and the
  // box itself must have no text that would name it twice.
  for (int kind : {pkShowAnnotations, pkGroupSelectable}) {
    auto* box = page.EditorOf<cCheckBox>(kind);
    ASSERT_NE(box, nullptr) << kind;
    cBuddyLabel* label = nullptr;
    for (cBuddyLabel* candidate : page.GetPropertiesWidget()->findChildren<cBuddyLabel*>())
      if (candidate->buddy() == box)
        label = candidate;
    EXPECT_NE(label, nullptr) << kind;
    EXPECT_EQ(box->text(), QString()) << kind;
  }
}

// An edit through each of these rows: one step that writes the change, and one undo
// that gives the original text back.
TEST(InspectorRows, AnEditOfAGroupOrLabelRowIsOneStepThatOneUndoTakesBack)
{
  cMessageAnswers answers;
  // An assert needs a function that returns nothing, and it leaves only this one. If the box is
  // missing, no edit takes place and the helper reports the missing step too.
  const auto click = [](cCheckBox* box) {
    ASSERT_NE(box, nullptr);
    box->click();
  };
  // The title size is typed in mil and written in millimetres: 150 * 0.0254 = 3.81. The last two
  // cases look for a whole tag, because going back to a default removes the attribute: LOOSE loses
  // its selectable="no" and the label its xref="yes", so there is no new attribute to search for.
  ExpectEachRowEditInOneStepThatOneUndoTakesBack<tGroupsSchematic>({
      {"the title size", [](tGroupsSchematic& s) { return s.Group("FRAMED"); },
       [](tRowsPage& p) {
         auto* combo = p.EditorOf<QComboBox>(pkTitleSize);
         ASSERT_NE(combo, nullptr);
         combo->setEditText(QStringLiteral("150"));
         emit combo->activated(combo->currentIndex());
       },
       "titleSize=\"3.81\""},
      {"the title font", [](tGroupsSchematic& s) { return s.Group("FRAMED"); },
       [](tRowsPage& p) { ChooseInRow(p.EditorOf<QComboBox>(pkTitleFont), QStringLiteral("fixed")); },
       "titleFont=\"fixed\""},
      {"the annotation layer", [](tGroupsSchematic& s) { return s.Group("FRAMED"); },
       [](tRowsPage& p) { ChooseInRow(p.EditorOf<QComboBox>(pkGroupLayer), QStringLiteral(" 94 Symbols")); },
       "layer=\"94\""},
      {"show annotations", [](tGroupsSchematic& s) { return s.Group("FRAMED"); },
       [&](tRowsPage& p) { click(p.EditorOf<cCheckBox>(pkShowAnnotations)); }, "showAnnotations=\"no\""},
      {"selectable", [](tGroupsSchematic& s) { return s.Group("LOOSE"); },
       [&](tRowsPage& p) { click(p.EditorOf<cCheckBox>(pkGroupSelectable)); },
       "<schematic_group name=\"LOOSE\"/>"},
      {"the label's cross-reference", [](tGroupsSchematic& s) { return s.Label(); },
       [&](tRowsPage& p) { click(p.EditorOf<cCheckBox>(pkXref)); },
       "<label x=\"10.16\" y=\"20.32\" size=\"1.778\" layer=\"91\"/>"},
  });
}

// With its schematic open beside it, a board's elements are populated as the
// schematic's variants say: the box may not be changed here then.
TEST(InspectorRows, PopulateIsDisabledWhileTheBoardHasAPartnerDrawing)
{
  // The same element of the same kind of board is looked at twice, and only the partner differs,
  // so the partner alone can explain the change in the row.
  const struct {
    const char* name;
    bool withSchematic;
    bool enabled;
  } cases[] = {{"a board alone", false, true}, {"a board with its schematic", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateTest::tUpdatePair pair(true, c.withSchematic);
    ASSERT_NE(pair.boardWindow, nullptr);
    // If the two drawings were not linked, the second case would test a lone board; the pair's
    // messages tell why.
    ASSERT_EQ(pair.IsLinked(), c.withSchematic) << pair.Messages().toStdString();
    oElement* element = pair.board()->GetBoard()->FindElement(QStringLiteral("R1"));
    ASSERT_NE(element, nullptr);
    tRowsPage page({element}, pair.board());
    const std::vector<tShownRow> rows = ShownRows(page);
    const tShownRow* populate = FindRow(rows, QStringLiteral("Populate"));
    ASSERT_NE(populate, nullptr);
    // The box stays checked in both cases. A partner bars the change but does not alter what is
    // shown.
    EXPECT_EQ(*populate, (tShownRow{"Populate", "cCheckBox", c.enabled, "on"}));
    const tShownRow* locked = FindRow(rows, QStringLiteral("Locked"));
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->enabled) << "only Populate follows the partner";
  }
}

// The rows page whose objects differ in the kinds given.
class tMixedRowsPage : public tRowsPage {
public:
  // While the base constructor runs, a virtual call still reaches the base's own IsMixed, and the
  // member mixed is not yet set. The rows built there know nothing of the kinds given, so the body
  // throws them away and builds them again.
  tMixedRowsPage(const QList<oAny*>& objects, oDrawing* drawing, const cLayerSet& mixed)
      : tRowsPage(objects, drawing), mixed(mixed)
  {
    // The base built its rows before this class could answer.
    ClearPanel();
    // Record first, rows second: Rebuild shows what Reload has collected.
    Reload(true);
    Rebuild();
  }
  // Answers for the objects, so a single object is enough to see how an editor shows a mixed
  // value.
  bool IsMixed(int kind) const override { return mixed.Contains(kind); }

  // Set after the base is constructed and before the rows are built anew.
  cLayerSet mixed;
};

// Each editor class shows differing values as it can: texts and lists go empty, a
// check box partly checked, a spin box keeps the first object's value. Showing it
// changes nothing.
TEST(InspectorRows, EachEditorShowsThatTheObjectsDifferAsItsClassCan)
{
  // The read-only lines keep their mark but lose their text. The spin box has no empty state and
  // goes on showing 0, so nothing in this row tells the user that the objects differ.
  cMessageAnswers answers;
  tRowsBoard board;
  tRowsSchematic schematic;
  const struct {
    const char* name;
    oAny* object;
    oDrawing* drawing;
    int kind;
    tShownRow row;
  } cases[] = {
      {"a size list", board.Of("S1", otVia).value(0), board.drawing.get(), pkDrill,
       {"&Drill", "cComboBox4Sizes", true, ""}},
      {"a word list", board.Of("S1", otVia).value(0), board.drawing.get(), pkShape,
       {"&Shape", "cComboBox4Strings", true, ""}},
      // The list sits in the row's container, beside its button.
      {"a plain list", board.Of("S2", otWire).value(0), board.drawing.get(), pkGroupRefs,
       {"Groups", "QWidget", true, ""}},
      {"a check box", board.Of("S2", otPolygon).value(0), board.drawing.get(), pkThermals,
       {"Thermals", "cCheckBox", true, "partial"}},
      {"an info line", board.Element("E2")->FindAttribute(QStringLiteral("X"), false), board.drawing.get(),
       pkAttributeValue, {"Value", "cStringEdit", true, " (read-only)"}},
      {"a reference line", board.Element("E1"), board.drawing.get(), pkPackageName,
       {"Footprint", "cShadowEdit", true, " (read-only)"}},
      {"a spin box", schematic.Pin(), schematic.drawing.get(), pkSwapLevel, {"&Swap Level", "cSpinBox", true, "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.object, nullptr);
    // The drawing is written out before the page exists, so the comparison covers the building of
    // the rows as well as the reading of them.
    const QString before = c.drawing->WriteString();
    tMixedRowsPage page({c.object}, c.drawing, cLayerSet{c.kind, cLayerSet::BSEND});
    const std::vector<tShownRow> rows = ShownRows(page);
    // For the groups the row's editor is the container, which has no text, so the list inside it
    // is checked through the registry below.
    const tShownRow* row = FindRow(rows, c.row.label);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(*row, c.row);
    // Lines, check boxes and the spin box give null here and skip this part. A combo must stand on
    // an item that has neither text nor data and cannot be selected.
    if (auto* combo = page.EditorOf<QComboBox>(c.kind)) {
      auto* model = qobject_cast<QStandardItemModel*>(combo->model());
      ASSERT_NE(model, nullptr);
      EXPECT_EQ(combo->currentText(), QString());
      EXPECT_FALSE(model->item(combo->currentIndex())->flags() & Qt::ItemIsSelectable);
      EXPECT_EQ(combo->currentData(), QVariant());
    }
    EXPECT_EQ(c.drawing->WriteString(), before);
    // The text could agree by chance after a change and its reversal; an empty undo log rules that
    // out.
    EXPECT_FALSE(c.drawing->GetWindow()->GetUndoHandler().CanUndo());
  }
}

// The layer list offers the layers every inspected object allows, and the first
// object's own layer even where the others may not go.
TEST(InspectorRows, TheLayerListOffersWhatEveryObjectAllowsAndTheCurrentLayer)
{
  // An SMD may go on layers 1 and 16, a text on more. Together they offer what both allow, and the
  // empty item at the end shows that their layers differ.
  cMessageAnswers answers;
  tRowsBoard board;
  oAny* smd = board.First(otSmd);
  ASSERT_NE(smd, nullptr);
  // The order of the objects matters. With the SMD first, its layer 1 is among the shared ones.
  // With the text first, its own layer 21 is added although the SMD may not go there, as the list
  // would otherwise lack the first object's layer.
  const struct {
    const char* name;
    QList<oAny*> objects;
    QStringList offered;
  } cases[] = {
      {"an SMD", {smd}, {"  1 Top", " 16 Bottom"}},
      {"an SMD and a text", {smd, board.Text()}, {"  1 Top", " 16 Bottom", ""}},
      {"a text and an SMD", {board.Text(), smd}, {"  1 Top", " 16 Bottom", " 21 tPlace", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRowsPage page(c.objects, board.drawing.get());
    auto* combo = page.EditorOf<QComboBox>(pkLayer);
    ASSERT_NE(combo, nullptr);
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
      texts << combo->itemText(i);
    // Joined into one string, the layers can be read in a failure message, and a missing or extra
    // empty item still shows as a separator.
    EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(), c.offered.join(QLatin1Char('|')).toStdString());
  }
}

} // namespace anypropertiesinspector_rows_test
