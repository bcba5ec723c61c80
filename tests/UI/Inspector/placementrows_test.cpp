// The rows of where an object lies and how it is turned or shaped: which of the point,
// angle, arc, curve and dimension rows each object gets with which editors, and what an
// edit through them writes into the drawing, one undo step each.
#include "UI/Inspector/anypropertiesinspector.h"
#include "UI/Inspector/singleanypropertiesinspector.h"

#include "comboboxsetups/comboboxsetups.h"
#include "dialogs/u_dialog.h"
#include "model/o_elemen.h"
#include "model/o_librar.h"
#include "model/o_schema.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/objecttypes.h"
#include "model/properties.h"

#include "inspector_fixture.h"
#include "message_answers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLayoutItem>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace placementrows_test {

using namespace InspectorFixture;

// The kinds whose rows are told here; the other rows are left out of the panel so that
// the listings show these alone.
const cLayerSet PlacementKinds{pkPosition, pkPosition2, pkPosition3, pkRotation, pkCurve,
                               pkArc,      pkRadius,    pkDline,     pkDunit};

// The fixture board with a dimension (its extension lines 1 mm long) and a polygon
// whose first edge is a quarter arc in its plain part.
QString PlacementBoardText()
{
  QString text = BoardText();
  text.replace(QStringLiteral("</plain>\n"),
               QStringLiteral("<dimension x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" x3=\"5\" y3=\"5\" textsize=\"3.5\" "
                              "layer=\"21\" extlength=\"1\"/>\n"
                              "<polygon width=\"0.2\" layer=\"21\">\n<vertex x=\"50\" y=\"10\" curve=\"90\"/>\n"
                              "<vertex x=\"40\" y=\"0\"/>\n<vertex x=\"50\" y=\"0\"/>\n</polygon>\n"
                              "</plain>\n"));
  return text;
}

// The fixture schematic whose symbol carries a text.
QString PlacementSchematicText()
{
  QString text = SchematicText();
  text.replace(QStringLiteral("<drawing>\n<schematic>"),
               QStringLiteral("<drawing>\n<layers>\n"
                              "<layer number=\"94\" name=\"Symbols\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
                              "<layer number=\"95\" name=\"Names\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
                              "</layers>\n<schematic>"));
  text.replace(QStringLiteral("<symbol name=\"R\">\n"),
               QStringLiteral("<symbol name=\"R\">\n<text x=\"0\" y=\"2.54\" size=\"1.778\" layer=\"95\">&gt;NAME</text>\n"));
  return text;
}

// The first object of the type below the root, nearest first, looking also into the
// elements' packages and the schematic's symbols.
oAny* FindOfType(oAny* root, int type)
{
  if (!root)
    return nullptr;
  std::vector<oAny*> pending{root};
  while (!pending.empty()) {
    oAny* at = pending.front();
    pending.erase(pending.begin());
    if (at != root && at->GetTypeId() == type)
      return at;
    for (cObjectList* list : at->GetChildLists())
      for (oAny* child : InspectedEntries(*list))
        pending.push_back(child);
    if (oElement* element = at->ToElement())
      if (element->GetPackage())
        pending.push_back(element->GetPackage());
    if (oSchematic* schematic = at->ToSchematic())
      for (oAny* entry : InspectedEntries(schematic->GetLibraries()))
        for (oSymbol* symbol : entry->ToLibrary()->GetSymbols())
          pending.push_back(symbol);
  }
  return nullptr;
}

// The rows page of the fixture, showing only the kinds of the mask.
class tPlacementPage : public tRowsPage {
public:
  tPlacementPage(oAny* object, oDrawing* drawing, const cLayerSet& hidden = cLayerSet())
      : tRowsPage({object}, drawing), mask(PlacementKinds)
  {
    mask.RemoveAll(hidden);
    // Built again now that the mask is in force.
    ResetAfterStateChanged();
  }
  void AdjustShownKinds(cLayerSet& kinds) override { kinds &= mask; }

  // The kind's registered editors of the class, in their order.
  template <class Editor> std::vector<Editor*> EditorsOf(int kind) const
  {
    std::vector<Editor*> found;
    const auto entry = GetRowRegistry().find(kind);
    if (entry != GetRowRegistry().end())
      for (cDialogItem* item : entry->second)
        if (auto* editor = dynamic_cast<Editor*>(item))
          found.push_back(editor);
    return found;
  }
  cCheckBox* Box(int kind, const char* text) const
  {
    for (cCheckBox* box : EditorsOf<cCheckBox>(kind))
      if (box->text() == QLatin1String(text))
        return box;
    return nullptr;
  }

  cLayerSet mask;
};

// The widgets of a cell, in their order, looking into layouts and containers.
void CollectCellWidgets(QLayoutItem* item, std::vector<QWidget*>& widgets)
{
  if (!item)
    return;
  if (QWidget* widget = item->widget()) {
    if (widget->layout() && widget->metaObject() == &QWidget::staticMetaObject)
      CollectCellWidgets(widget->layout(), widgets);
    else
      widgets.push_back(widget);
    return;
  }
  if (QLayout* layout = item->layout())
    for (int i = 0; i < layout->count(); ++i)
      CollectCellWidgets(layout->itemAt(i), widgets);
}

// Every row of the panel with each widget of its cell: a row of several editors gives
// one entry per editor, all under the row's label; a row without a widget in its cell
// (a label alone, or an empty line of boxes) gives one entry without an editor.
std::vector<tShownRow> PlacementRows(const cAnyPropertiesInspector& page)
{
  std::vector<tShownRow> rows;
  QWidget* panel = page.GetPropertiesWidget();
  QGridLayout* grid = panel ? panel->findChild<QGridLayout*>() : nullptr;
  if (!grid)
    return rows;
  for (int r = 0; r < grid->rowCount(); ++r) {
    QLayoutItem* labelItem = grid->itemAtPosition(r, 0);
    QLayoutItem* cell = grid->itemAtPosition(r, 1);
    if (!labelItem && !cell)
      continue;
    const auto* label = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
    const QString text = label ? label->text() : QString();
    std::vector<QWidget*> widgets;
    CollectCellWidgets(cell, widgets);
    if (widgets.empty())
      rows.push_back({text, QString(), true, QString()});
    for (QWidget* widget : widgets) {
      // Boxes side by side are told apart by their own texts.
      QString value = ShownValue(widget);
      if (const auto* box = qobject_cast<const QCheckBox*>(widget))
        if (!box->text().isEmpty())
          value += QLatin1Char(' ') + box->text();
      rows.push_back({text, QString::fromLatin1(widget->metaObject()->className()), widget->isEnabled(), value});
    }
  }
  return rows;
}

QStringList ComboTexts(const QComboBox* combo)
{
  QStringList texts;
  for (int i = 0; combo && i < combo->count(); ++i)
    texts << combo->itemText(i);
  return texts;
}

// What each object shows of its place, turn and shape: the points by which kinds are
// shown, whole or free angles, the boxes beside the angle, the arc and the dimension.
TEST(PlacementRows, EachObjectShowsItsPointsAngleArcAndDimensionRows)
{
  cMessageAnswers answers;
  tInspectedBoard board(PlacementBoardText());
  tInspectedSchematic schematic(PlacementSchematicText());
  oAny* boardRoot = board.Board();
  oAny* schematicRoot = schematic.drawing->GetSchematic();
  // Of a wire only a polygon's edge shows its arc.
  oAny* arc = FindOfType(boardRoot, otPolygonEdge);
  struct tCase {
    const char* name;
    oAny* object;
    oDrawing* drawing;
    cLayerSet hidden;
    std::vector<tShownRow> rows;
    // The angle combo's entries, where the angle is a combo.
    QStringList angles;
  };
  const std::vector<tCase> cases = {
      {"wire: two ends",
       board.Wire(),
       board.drawing.get(),
       {},
       {{"From", "cUnitEdit", true, "0"},
        {"From", "cUnitEdit", true, "20"},
        {"To", "cUnitEdit", true, "10"},
        {"To", "cUnitEdit", true, "20"},
        {"Curve", "cRealEdit", true, "0"}},
       {}},
      {"dimension: three points, its lines and unit",
       FindOfType(boardRoot, otDimension),
       board.drawing.get(),
       {},
       {{"From", "cUnitEdit", true, "0"},
        {"From", "cUnitEdit", true, "0"},
        {"To", "cUnitEdit", true, "10"},
        {"To", "cUnitEdit", true, "0"},
        {"Align", "cUnitEdit", true, "5"},
        {"Align", "cUnitEdit", true, "5"},
        {"Line Width", "cComboBox4Sizes", true, "0.13"},
        {"Ext. Line Width", "cComboBox4Sizes", true, "auto"},
        {"Ext. Line Length", "cComboBox4Sizes", true, "1"},
        {"Ext. Line Offset", "cComboBox4Sizes", true, "auto"},
        {"Unit", "cComboBox", true, "mm"},
        {"Precision", "cIntEdit", true, "2"},
        {"Precision", "QLabel", true, "digits"},
        {"Show unit", "cCheckBox", true, "off"}},
       {}},
      {"the first and third points: no Align without To",
       FindOfType(boardRoot, otDimension),
       board.drawing.get(),
       {pkPosition2, pkDline, pkDunit},
       {{"Position", "cUnitEdit", true, "0"}, {"Position", "cUnitEdit", true, "0"}},
       {}},
      {"without the first point no point rows at all",
       FindOfType(boardRoot, otDimension),
       board.drawing.get(),
       {pkPosition, pkPosition2, pkDline, pkDunit},
       {},
       {}},
      {"via: one point",
       board.Via(),
       board.drawing.get(),
       {},
       {{"Position", "cUnitEdit", true, "40"}, {"Position", "cUnitEdit", true, "40"}},
       {}},
      {"element on a board: any angle, mirror and spin",
       board.Element("E2"),
       board.drawing.get(),
       {},
       {{"Position", "cUnitEdit", true, "20"},
        {"Position", "cUnitEdit", true, "10"},
        {"Angle", "cRealEdit", true, "0"},
        {"", "cCheckBox", true, "on &Mirror"},
        {"", "cCheckBox", true, "off &Spin"}},
       {}},
      {"text on a board: any angle, mirror and spin",
       board.Text(),
       board.drawing.get(),
       {},
       {{"Position", "cUnitEdit", true, "1"},
        {"Position", "cUnitEdit", true, "2"},
        {"Angle", "cRealEdit", true, "0"},
        {"", "cCheckBox", true, "off &Mirror"},
        {"", "cCheckBox", true, "off &Spin"}},
       {}},
      {"part in a schematic: quarter turns only",
       schematic.Instance("R1"),
       schematic.drawing.get(),
       {},
       {{"Position", "cUnitEdit", true, "400"},
        {"Position", "cUnitEdit", true, "400"},
        {"Angle", "cComboBox4Numbers", true, "0"},
        {"", "cCheckBox", true, "off &Mirror"}},
       {"0", "90", "180", "270"}},
      // The empty row stays, so that the rows below keep their places.
      {"pad: no mirror",
       FindOfType(boardRoot, otPad),
       board.drawing.get(),
       {},
       {{"Position", "cUnitEdit", true, "0"},
        {"Position", "cUnitEdit", true, "0"},
        {"Angle", "cRealEdit", true, "0"},
        {"", "", true, ""}},
       {}},
      {"text in a symbol: no spin",
       FindOfType(schematicRoot, otText),
       schematic.drawing.get(),
       {},
       {{"Position", "cUnitEdit", true, "0"},
        {"Position", "cUnitEdit", true, "100"},
        {"Angle", "cComboBox4Numbers", true, "0"},
        {"", "cCheckBox", true, "off &Mirror"}},
       {"0", "90", "180", "270"}},
      {"curved polygon edge: its arc read-only, its curve editable",
       arc,
       board.drawing.get(),
       {},
       {{"From", "cUnitEdit", true, "50"},
        {"From", "cUnitEdit", true, "10"},
        {"To", "cUnitEdit", true, "40"},
        {"To", "cUnitEdit", true, "0"},
        {"Curve", "cRealEdit", true, "90"},
        {"<b>Arc</b>", "", true, ""},
        {"Center", "cUnitEdit", true, "50 (read-only)"},
        {"Center", "cUnitEdit", true, "0 (read-only)"},
        // An edge's radius follows from its polygon.
        {"Radius", "cUnitEdit", true, "10 (read-only)"},
        {"Start Angle", "cStringEdit", true, "90 (read-only)"},
        {"End Angle", "cStringEdit", true, "180 (read-only)"}},
       {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.object, nullptr);
    tPlacementPage page(c.object, c.drawing, c.hidden);
    EXPECT_EQ(PlacementRows(page), c.rows);
    const std::vector<cComboBox4Numbers*> combos = page.EditorsOf<cComboBox4Numbers>(pkRotation);
    EXPECT_EQ(combos.empty() ? QStringList() : ComboTexts(combos.front()), c.angles);
    // The angle box takes no typed text.
    for (cComboBox4Numbers* combo : combos)
      EXPECT_FALSE(combo->isEditable());
  }
}

// The row's editor refuses a value outside its range: nothing is applied then.
TEST(PlacementRows, PrecisionAndCurveTakeOnlyValuesInTheirRanges)
{
  tInspectedBoard board(PlacementBoardText());
  const struct {
    const char* text;
    int kind;
    bool taken;
  } cases[] = {{"10", pkDunit, false}, {"-1", pkDunit, false}, {"9", pkDunit, true},    {"0", pkDunit, true},
               {"361", pkCurve, false}, {"-400", pkCurve, false}, {"-90", pkCurve, true}, {"45", pkCurve, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    cMessageAnswers answers;
    oAny* object = c.kind == pkDunit ? FindOfType(board.Board(), otDimension) : static_cast<oAny*>(board.Wire());
    tPlacementPage page(object, board.drawing.get());
    tInspectorHooks hooks;
    hooks.Install(page);
    cLineEdit* edit = c.kind == pkDunit ? static_cast<cLineEdit*>(page.EditorsOf<cIntEdit>(pkDunit).front())
                                        : page.EditorsOf<cRealEdit>(pkCurve).front();
    const int steps = board.Log().GetStepCount();
    edit->setText(QString::fromLatin1(c.text));
    edit->Accept(nullptr, true);
    EXPECT_EQ(board.Log().GetStepCount() - steps, c.taken ? 1 : 0);
    EXPECT_EQ(answers.Messages().isEmpty(), c.taken) << answers.Texts().join(QLatin1Char('|')).toStdString();
  }
}

// An edit through one of the rows, with the line of the edited object before and after.
struct tPlacementEdit {
  const char* name;
  bool inSchematic;
  std::function<oAny*(tInspectedBoard&, tInspectedSchematic&)> object;
  std::function<void(tPlacementPage&)> edit;
  std::string before;
  std::string after;
};

std::vector<tPlacementEdit> PlacementEdits()
{
  // The text typed into the kind's first line editor, accepted as Enter does.
  const auto type = [](int kind, const char* text) {
    return [kind, text](tPlacementPage& page) {
      std::vector<cLineEdit*> edits = page.EditorsOf<cLineEdit>(kind);
      ASSERT_FALSE(edits.empty());
      edits.front()->setText(QString::fromLatin1(text));
      edits.front()->Accept(nullptr, true);
    };
  };
  const auto click = [](int kind, const char* box) {
    return [kind, box](tPlacementPage& page) {
      cCheckBox* found = page.Box(kind, box);
      ASSERT_NE(found, nullptr);
      found->click();
    };
  };
  // The text typed into one of the dimension's line lists, taken as Enter does.
  const auto typeLine = [](int index, const char* text) {
    return [index, text](tPlacementPage& page) {
      std::vector<cComboBox4Sizes*> lists = page.EditorsOf<cComboBox4Sizes>(pkDline);
      ASSERT_EQ(lists.size(), 4u);
      lists[index]->setEditText(QString::fromLatin1(text));
      emit lists[index]->activated(lists[index]->currentIndex());
    };
  };
  const char* const e1 = "<element name=\"E1\" library=\"fix\" package=\"P\" value=\"10k\" x=\"10\" y=\"10\" smashed=\"yes\"";
  const std::string e1Line = std::string(e1) + "/>";
  const std::string e1Turned = std::string(e1) + " rot=\"R45\"/>";
  const std::string e1Mirrored = std::string(e1) + " rot=\"MR0\"/>";
  const char* const wire = "<wire x1=\"0\" y1=\"20\" x2=\"10\" y2=\"20\" width=\"0.25\" layer=\"1\"/>";
  const std::string dimension =
      "<dimension x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" x3=\"5\" y3=\"5\" textsize=\"3.5\" layer=\"21\"";
  const std::string dimensionLine = dimension + " extlength=\"1\"/>";
  return {
      {"angle 45 of an element",
       false,
       [](tInspectedBoard& b, tInspectedSchematic&) { return b.Element("E1"); },
       type(pkRotation, "45"),
       e1Line,
       e1Turned},
      {"mirror of an element",
       false,
       [](tInspectedBoard& b, tInspectedSchematic&) { return b.Element("E1"); },
       click(pkRotation, "&Mirror"),
       e1Line,
       e1Mirrored},
      {"spin of a board text",
       false,
       [](tInspectedBoard& b, tInspectedSchematic&) { return b.Text(); },
       click(pkRotation, "&Spin"),
       "<text x=\"1\" y=\"2\" size=\"1.5\" layer=\"21\">HELLO</text>",
       "<text x=\"1\" y=\"2\" size=\"1.5\" layer=\"21\" rot=\"SR0\">HELLO</text>"},
      // Whole quarter turns, chosen from the list.
      {"angle 90 of a part in a schematic",
       true,
       [](tInspectedBoard&, tInspectedSchematic& s) { return s.Instance("R1"); },
       [](tPlacementPage& page) {
         std::vector<cComboBox4Numbers*> combos = page.EditorsOf<cComboBox4Numbers>(pkRotation);
         ASSERT_EQ(combos.size(), 1u);
         const int index = combos.front()->findText(QStringLiteral("90"));
         ASSERT_GE(index, 0);
         combos.front()->setCurrentIndex(index);
         emit combos.front()->textActivated(combos.front()->currentText());
       },
       "<instance part=\"R1\" gate=\"G$1\" x=\"10.16\" y=\"10.16\" smashed=\"yes\"/>",
       "<instance part=\"R1\" gate=\"G$1\" x=\"10.16\" y=\"10.16\" smashed=\"yes\" rot=\"R90\"/>"},
      {"curve 90 of a wire",
       false,
       [](tInspectedBoard& b, tInspectedSchematic&) { return b.Wire(); },
       type(pkCurve, "90"),
       wire,
       "<wire x1=\"0\" y1=\"20\" x2=\"10\" y2=\"20\" width=\"0.25\" layer=\"1\" curve=\"90\"/>"},
      {"precision 3 of a dimension",
       false,
       [](tInspectedBoard& b, tInspectedSchematic&) { return FindOfType(b.Board(), otDimension); },
       type(pkDunit, "3"),
       dimensionLine,
       dimension + " extlength=\"1\" precision=\"3\"/>"},
      {"shown unit of a dimension",
       false,
       [](tInspectedBoard& b, tInspectedSchematic&) { return FindOfType(b.Board(), otDimension); },
       click(pkDunit, ""),
       dimensionLine,
       dimension + " extlength=\"1\" visible=\"yes\"/>"},
      {"line width 0.3 of a dimension",
       false,
       [](tInspectedBoard& b, tInspectedSchematic&) { return FindOfType(b.Board(), otDimension); },
       typeLine(0, "0.3"),
       dimensionLine,
       dimension + " width=\"0.3\" extlength=\"1\"/>"},
      // The extension lists take "auto" for the length that follows the text.
      {"automatic extension line length of a dimension",
       false,
       [](tInspectedBoard& b, tInspectedSchematic&) { return FindOfType(b.Board(), otDimension); },
       typeLine(2, "auto"),
       dimensionLine,
       dimension + "/>"},
      // The other end stays where it was.
      {"x of a wire's second end",
       false,
       [](tInspectedBoard& b, tInspectedSchematic&) { return b.Wire(); },
       type(pkX2, "15"),
       wire,
       "<wire x1=\"0\" y1=\"20\" x2=\"15\" y2=\"20\" width=\"0.25\" layer=\"1\"/>"},
  };
}

// Each edit through a row is one step that one undo takes back to the original bytes.
TEST(PlacementRows, EachEditIsOneStepThatOneUndoTakesBack)
{
  for (const tPlacementEdit& c : PlacementEdits()) {
    SCOPED_TRACE(c.name);
    cMessageAnswers answers;
    tInspectedBoard board(PlacementBoardText());
    tInspectedSchematic schematic(PlacementSchematicText());
    tInspectedDrawing& shown = c.inSchematic ? static_cast<tInspectedDrawing&>(schematic) : board;
    const QString original = shown.Xml();
    ASSERT_TRUE(original.contains(QString::fromStdString(c.before))) << c.before;
    oAny* object = c.object(board, schematic);
    ASSERT_NE(object, nullptr);
    tPlacementPage page(object, shown.drawing.get());
    tInspectorHooks hooks;
    hooks.Install(page);
    c.edit(page);
    const QString edited = shown.Xml();
    EXPECT_EQ(shown.StepNames(), QStringList{QStringLiteral("Changing Properties")});
    // A changed signal draws its airwires afresh: they are no part of the edit.
    QStringList added = QString::fromStdString(NewLines(original, edited)).split(QLatin1Char('\n'));
    added.erase(std::remove_if(added.begin(), added.end(),
                               [](const QString& line) { return line.contains(QLatin1String("layer=\"19\"")); }),
                added.end());
    EXPECT_EQ(added, QStringList{QString::fromStdString(c.after)});
    EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    ExpectInspectedUndoAndRedo(shown, original, edited);
  }
}

// A page whose object another page changed shows what a page built afresh shows.
TEST(PlacementRows, ARowEditedOnOnePageIsShownByTheOtherPageOfTheObject)
{
  for (const tPlacementEdit& c : PlacementEdits()) {
    SCOPED_TRACE(c.name);
    cMessageAnswers answers;
    tInspectedBoard board(PlacementBoardText());
    tInspectedSchematic schematic(PlacementSchematicText());
    tInspectedDrawing& shown = c.inSchematic ? static_cast<tInspectedDrawing&>(schematic) : board;
    oAny* object = c.object(board, schematic);
    ASSERT_NE(object, nullptr);
    // The pages follow the changes of what the drawing has selected.
    shown.drawing->SetObjectSelected(object, true);
    tPlacementPage watching(object, shown.drawing.get());
    const std::vector<tShownRow> before = PlacementRows(watching);
    tPlacementPage editing(object, shown.drawing.get());
    tInspectorHooks hooks;
    hooks.Install(editing);
    c.edit(editing);
    ASSERT_EQ(shown.StepNames().size(), 1);
    const std::vector<tShownRow> rebuilt = PlacementRows(tPlacementPage(object, shown.drawing.get()));
    EXPECT_NE(rebuilt, before);
    EXPECT_EQ(PlacementRows(watching), rebuilt);
  }
}

// The page of one object decides by where the object lies whether its angle turns
// freely: the rotation row's editors follow it.
TEST(PlacementRows, OnTheOneObjectPageTheAngleRowFollowsWhereTheObjectLies)
{
  cMessageAnswers answers;
  tInspectedBoard board(PlacementBoardText());
  tInspectedSchematic schematic(PlacementSchematicText());
  const struct {
    const char* name;
    oAny* object;
    QStringList editors;
  } cases[] = {
      {"element on a board", board.Element("E2"), {"cRealEdit", "cCheckBox &Mirror", "cCheckBox &Spin"}},
      {"pad of a board's package", FindOfType(board.Board(), otPad), {"cRealEdit"}},
      {"part on a sheet", schematic.Instance("R1"), {"cComboBox4Numbers", "cCheckBox &Mirror"}},
      {"text in a symbol", FindOfType(schematic.drawing->GetSchematic(), otText),
       {"cComboBox4Numbers", "cCheckBox &Mirror"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.object, nullptr);
    cSingleAnyPropertiesInspector page(nullptr, c.object, cInspectorViewState(), false);
    QStringList editors;
    const auto found = page.GetRowRegistry().find(pkRotation);
    if (found != page.GetRowRegistry().end())
      for (cDialogItem* item : found->second) {
        QString editor = QString::fromLatin1(dynamic_cast<QObject*>(item)->metaObject()->className());
        if (const auto* box = dynamic_cast<QCheckBox*>(item))
          editor += QLatin1Char(' ') + box->text();
        editors << editor;
      }
    EXPECT_EQ(editors, c.editors);
  }
}

} // namespace placementrows_test
