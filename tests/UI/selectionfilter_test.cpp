// The selection filter panel on real editor windows: which sections each drawing
// shows, the rows of both lists against the drawing's filter, and what a change of a
// row does to picking on the canvas.
#include "../application/window_cleanup.h"
#include "../commands/edit_board.h"

#include "Document/DocumentSelection.h"
#include "UI/DocumentSelectionFilterView.h"
#include "UI/Inspector/selectionfilterlistview.h"
#include "UI/LayerSelectionFilterWidget.h"
#include "UI/TypeSelectionFilterWidget.h"
#include "editor/editorwindows.h"
#include "file_contents.h"
#include "kelvorc.h"
#include "model/o_schema.h"
#include "model/o_via.h"
#include "model/objecttypes.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "settings.h"
#include "u_ctrl/pulldownmenu.h"
#include "UI/ControlPanel/u_panel.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace EditBoard;

namespace SelectionFilterTest {

// Layers 1, 16, 17, 18, 20, 21 and the two origin layers; a signal wire on 1 from
// (10 10) to (30 10) with a via of another signal in its middle, a wire on 16 and a
// silk-screen line.
const char* FilterBoardText()
{
  // The wire of S1 runs from x 10 to x 30 at y 10 and the via of S2 sits at (20 10), so a pick
  // there has two candidates and the type filter decides between them. The wires on 16 and 21 lie
  // at y 20 and y 30, away from that point. Row counts in the tests rest on this layer table:
  // eight layers less the two origin layers make six rows.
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
<layer number="20" name="Dimension" color="24" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="23" name="tOrigins" color="15" fill="1" visible="yes" active="yes"/>
<layer number="24" name="bOrigins" color="15" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
<wire x1="5" y1="30" x2="25" y2="30" width="0.254" layer="21"/>
</plain>
<signals>
<signal name="S1">
<wire x1="10" y1="10" x2="30" y2="10" width="0.254" layer="1"/>
</signal>
<signal name="S2">
<via x="20" y="10" extent="1-16" drill="0.6"/>
</signal>
<signal name="S3">
<wire x1="10" y1="20" x2="30" y2="20" width="0.254" layer="16"/>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)";
}

// A net wire on 91 and a line on 94 side by side.
const char* FilterSchematicText()
{
  // Both lines are plain wire elements. The one inside a net segment counts as "Wire" for the
  // filter, the one under plain as "Line", so a test can switch off one and still reach the other.
  return R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="92" name="Busses" color="1" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
</layers>
<schematic>
<sheets>
<sheet>
<plain>
<wire x1="0" y1="10" x2="10" y2="10" width="0.254" layer="94"/>
</plain>
<nets>
<net name="A" class="0">
<segment>
<wire x1="0" y1="0" x2="10" y2="0" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)";
}

// Null when the window has no panel of that name or the panel is of another class, so callers
// check the result before they use it.
cDocumentSelectionFilterView* FilterPanel(cEditorWindow* window)
{
  return qobject_cast<cDocumentSelectionFilterView*>(window->FindDocumentPanel(QStringLiteral("Selection Filter")));
}

// Returns the drawing's own filter by reference: a change made through it takes effect on picking
// at once, without passing through the panel's lists.
cSelectionFilter& FilterOf(oDrawing* drawing)
{
  return *drawing->GetSettings().GetSelectionFilter();
}

// Whether a pick on the canvas may take the object, as picking asks it.
bool Pickable(oDrawing* drawing, const oAny* object)
{
  // Only the layer flags are handed over, yet the answer follows the selection filter too: it
  // turns false for a deselected type or layer while the layer itself stays visible.
  return object->IsVisible(drawing->GetSettings().GetLayerInfo().flags);
}

// Walks the tree depth first and appends each child ahead of its own children. The container
// passed in is not added, and what is already in the vector stays.
void CollectObjects(oAny* container, std::vector<oAny*>& found)
{
  for (cObjectList* list : container->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      found.push_back(child);
      CollectObjects(child, found);
    }
}

// Gives the first match in the order of CollectObjects, or null when there is none. Tests use the
// null to see that a wire was deleted, so a fixture should keep one wire on each layer asked for.
oAny* FirstWireOnLayer(oAny* root, int layer)
{
  std::vector<oAny*> objects;
  CollectObjects(root, objects);
  for (oAny* object : objects)
    if (object->ToWire() && object->GetLayer() == layer)
      return object;
  return nullptr;
}

// Null once the drawing holds no via, which is how the tests see that a DELETE took it.
oAny* FirstVia(oAny* root)
{
  std::vector<oAny*> objects;
  CollectObjects(root, objects);
  for (oAny* object : objects)
    if (object->GetTypeId() == otVia)
      return object;
  return nullptr;
}

QStringList RowTexts(QAbstractItemModel* model)
{
  QStringList texts;
  for (int row = 0; row < model->rowCount(); ++row)
    texts << model->index(row, 0).data().toString();
  return texts;
}

// Goes through the rows from top to bottom instead of asking for the selected indexes, whose order
// Qt does not promise. The result can thus be compared with a list written in row order.
QStringList SelectedTexts(QListView* list)
{
  QStringList texts;
  for (int row = 0; row < list->model()->rowCount(); ++row)
    if (list->selectionModel()->isSelected(list->model()->index(row, 0)))
      texts << list->model()->index(row, 0).data().toString();
  return texts;
}

// The text must match in full, so a layer is looked up as "16 Bottom", not as "16". Returns -1 if
// no row has the text.
int RowOf(QListView* list, const QString& text)
{
  for (int row = 0; row < list->model()->rowCount(); ++row)
    if (list->model()->index(row, 0).data().toString() == text)
      return row;
  return -1;
}

// Changes one row through the selection model and leaves the others as they are. It needs no
// laid-out view, unlike ClickRow. An ASSERT in a helper leaves the helper alone: the calling test
// goes on after the failure.
void SetRowSelected(QListView* list, const QString& text, bool selected)
{
  const int row = RowOf(list, text);
  ASSERT_GE(row, 0) << text.toStdString();
  list->selectionModel()->select(list->model()->index(row, 0),
                                 selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// A plain click (or one with modifiers) in the middle of the row, as the user makes it.
void ClickRow(QListView* list, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  const int row = RowOf(list, text);
  ASSERT_GE(row, 0) << text.toStdString();
  // The rectangle is in viewport coordinates, which is why the click goes to the viewport and not
  // to the list. It is valid only for a row the list has laid out, so the window must be shown and
  // its events processed first.
  const QRect rect = list->visualRect(list->model()->index(row, 0));
  ASSERT_TRUE(rect.isValid());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// Found by its visible text among the actions added to the list, so renaming the menu entry makes
// this return null.
QAction* SelectAllAction(QListView* list)
{
  for (QAction* action : list->actions())
    if (action->text() == QLatin1String("Select All"))
      return action;
  return nullptr;
}

// The members of a set in ascending order, with the last code included. The same set class holds
// layer numbers and object types, so callers pass 255 for layers and otNone for types.
std::vector<int> Codes(const cLayerSet& set, int last)
{
  std::vector<int> codes;
  for (int code = 0; code <= last; ++code)
    if (set.Contains(code))
      codes.push_back(code);
  return codes;
}

// The board fixture in a window that is shown, so that the lists lay out their rows.
class tFilterBoard : public tEditBoard
{
public:
  // The base class has already opened the board when this body runs. A missing panel is not
  // reported here but left null, so each test asserts the panel before it calls the accessors
  // below, which go through that pointer.
  tFilterBoard() : tEditBoard(false, FilterBoardText())
  {
    window->resize(1000, 800);
    window->show();
    panel = FilterPanel(window.get());
    if (panel) {
      panel->show();
      panel->resize(300, 700);
    }
    // Lets the pending show and resize events lay out the lists; without it the rows may have no
    // rectangle for ClickRow to hit.
    QCoreApplication::processEvents();
  }
  QListView* Types() { return panel->GetTypeList()->GetForm().listView; }
  QListView* Layers() { return panel->GetLayerList()->GetForm().listView; }
  QListView* Presets() { return panel->GetLayerList()->GetForm().presetListView; }
  // Looked up at each call, so it refers to the filter of the drawing the window shows at that
  // moment.
  cSelectionFilter& filter() { return FilterOf(drawing()); }

  cDocumentSelectionFilterView* panel = nullptr;
};

// Stored DISPLAY presets are replaced for a test and put back after it.
class tPresets
{
public:
  // Replaces the stored presets by the given values, numbered from 1: the first value goes to
  // Brd.CommandPopup.Display.1. An empty list leaves no preset stored.
  explicit tPresets(const QStringList& values)
  {
    // GetList gives the part of each key after the prefix, so the prefix is put back in front to
    // save the full key. This has to come before the removal, which would leave nothing to save.
    for (const QString& rest : KelvoRc.GetList(Base()))
      saved << qMakePair(Base() + rest, KelvoRc.GetString(Base() + rest));
    KelvoRc.RemoveWithPrefix(Base());
    for (int i = 0; i < values.size(); ++i)
      KelvoRc.Set(Base() + QStringLiteral(".%1").arg(i + 1), values[i]);
  }
  ~tPresets()
  {
    // Clears the prefix first, as a test or a window may have stored more keys than there were
    // before; setting the saved ones alone would leave those behind.
    KelvoRc.RemoveWithPrefix(Base());
    for (const auto& entry : saved)
      KelvoRc.Set(entry.first, entry.second);
  }
  // The key prefix of the board's presets, which the package editor is expected to share.
  static QString Base() { return QStringLiteral("Brd.CommandPopup.Display"); }

private:
  QList<QPair<QString, QString>> saved;
};

class SelectionFilter : public ::testing::Test
{
protected:
  // Runs after the test body has returned, when the windows and presets that are locals of the
  // test are already gone. It closes what was opened through the control panel, such as the
  // library window.
  void TearDown() override { CloseEditorWindowsAndPanel(); }
};

} // namespace SelectionFilterTest

using namespace SelectionFilterTest;

// ---- The panel ----

TEST_F(SelectionFilter, ABoardShowsTypesAndLayersAndResetRestoresBoth)
{
  tPresets presets({});
  tFilterBoard board;
  ASSERT_TRUE(board.panel);
  EXPECT_TRUE(board.panel->IsAvailable());
  ASSERT_TRUE(board.panel->GetTypeList());
  ASSERT_TRUE(board.panel->GetLayerList());
  // The types above the layers in one splitter.
  auto* splitter = board.panel->GetContent()->findChild<QSplitter*>(QString(), Qt::FindDirectChildrenOnly);
  // Searching direct children only makes sure this is the splitter of the two sections and not one
  // nested deeper.
  ASSERT_TRUE(splitter);
  ASSERT_EQ(splitter->count(), 2);
  EXPECT_TRUE(splitter->widget(0)->isAncestorOf(board.panel->GetTypeList()));
  EXPECT_TRUE(splitter->widget(1)->isAncestorOf(board.panel->GetLayerList()));

  SetRowSelected(board.Types(), QStringLiteral("Via"), false);
  SetRowSelected(board.Types(), QStringLiteral("Text"), false);
  SetRowSelected(board.Layers(), QStringLiteral("16 Bottom"), false);
  ASSERT_FALSE(board.filter().AllowsType(otVia));
  ASSERT_FALSE(board.filter().AllowsLayer(16));
  // A layer the drawing does not list, taken out by SET.
  board.filter().SetLayer(100, false);

  // The reset has to reach further than the lists: layer 100 has no row, so selecting all rows
  // would not be enough unless unlisted layers are put back as well.
  board.panel->ResetFilters();
  EXPECT_EQ(board.filter().GetTypes(), board.drawing()->GetSettings().GetDefaultSelectionTypes());
  cLayerSet all;
  // A full set holds the numbers 1 to 255, whether or not the drawing has such layers; 0 is not
  // part of it.
  all.InsertRange(1, 255);
  EXPECT_EQ(board.filter().GetLayers(), all);
  EXPECT_EQ(SelectedTexts(board.Types()).size(), 15);
  // Six of the eight layers in the fixture, as 23 and 24 have no row.
  EXPECT_EQ(SelectedTexts(board.Layers()).size(), 6);
}

TEST_F(SelectionFilter, ASchematicShowsTypesOnly)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("filter.sch"));
  ASSERT_TRUE(WriteFileBytes(path, FilterSchematicText()));
  // The reference is declared after the folder and before the window, so at the end of the test
  // the window goes first, then the reference, and the folder with the file last.
  ManagedRef document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
  cEditorWindow window(wkSchematic);
  window.SetDocument(document);
  ClearCommandQueue(window.GetQueue());
  window.resize(900, 700);
  window.show();
  cDocumentSelectionFilterView* panel = FilterPanel(&window);
  ASSERT_TRUE(panel);
  panel->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel->IsAvailable());
  // A schematic has no layer section at all: the pointer is null, not an empty list, so code that
  // works on both kinds of drawing must check it.
  EXPECT_EQ(panel->GetLayerList(), nullptr);
  QListView* types = panel->GetTypeList()->GetForm().listView;
  EXPECT_EQ(RowTexts(types->model()),
            QStringList({"Attribute", "Bus Wire", "Circle", "Dimension", "Frame", "Group", "Junction", "Label", "Line",
                         "Module Instance", "Part", "Polygon Edge", "Probe", "Rectangle", "Text", "Wire"}));

  // "Wire" off: the net wire goes out of reach, the line on 94 stays.
  oDrawing* drawing = window.GetDrawing();
  // The two wires differ in layer, 91 and 94, which is enough to tell them apart here.
  oAny* netWire = FirstWireOnLayer(drawing->GetSchematic(), 91);
  oAny* line = FirstWireOnLayer(drawing->GetSchematic(), 94);
  ASSERT_TRUE(netWire);
  ASSERT_TRUE(line);
  // Checked before the row changes, so that the later false can come from the filter alone and not
  // from a hidden layer.
  ASSERT_TRUE(Pickable(drawing, netWire));
  SetRowSelected(types, QStringLiteral("Wire"), false);
  EXPECT_FALSE(Pickable(drawing, netWire));
  EXPECT_TRUE(Pickable(drawing, line));
  // Taken out of the dock area, so that the size set next is not overruled by the window's layout.
  panel->setFloating(true);
  panel->resize(300, 520);
  QCoreApplication::processEvents();
  SaveScreenshot(panel, QStringLiteral("selection-filter-schematic"));
}

TEST_F(SelectionFilter, TheLibraryShowsSectionsByTheEditedObjectAndKeepsTheLayers)
{
  tPresets presets({});
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("contents.lbr"));
  // The test works on a copy in a temporary folder, so nothing it does can change the shared test
  // data.
  ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/editor/data/contents.lbr"))));
  auto* window = qobject_cast<cLibraryEditorWindow*>(OpenFileWindow(cControlPanel::Instance(), path, 0, true));
  ASSERT_TRUE(window);
  ClearCommandQueue(window->GetQueue());
  cDocumentSelectionFilterView* panel = FilterPanel(window);
  ASSERT_TRUE(panel);
  QMenu* view = window->GetPulldownMenu()->GetMenu(cPulldownMenu::msView);
  ASSERT_TRUE(view);
  // Counts how often the panel's toggle stands in the View menu instead of asking whether it is
  // there: 0 means not offered, and a 2 would show that a rebuilt menu had taken it twice.
  const auto toggles = [&] { return view->actions().count(panel->toggleViewAction()); };

  // The overview: nothing to filter, and no toggle yet.
  EXPECT_FALSE(panel->IsAvailable());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(toggles(), 0);

  // Editing a package makes the panel available and visible without a call to show it, and adds
  // the toggle to the menu.
  ASSERT_TRUE(window->EditFootprint(QStringLiteral("SO8")));
  ClearCommandQueue(window->GetQueue());
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel->IsAvailable());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(toggles(), 1);
  ASSERT_TRUE(panel->GetLayerList());
  QListView* types = panel->GetTypeList()->GetForm().listView;
  EXPECT_EQ(RowTexts(types->model()),
            QStringList({"Attribute", "Circle", "Dimension", "Frame", "Hole", "Line", "Pad", "Polygon Edge",
                         "Rectangle", "Smd", "Text", "Wire"}));
  EXPECT_EQ(SelectedTexts(types).size(), 12);
  // The package editor reads the board's presets.
  EXPECT_EQ(cLayerSelectionFilterWidget::GetPresetKeyBase(emFootprint), tPresets::Base());
  // Layer 1 out of the set before the switch to a symbol.
  QListView* layers = panel->GetLayerList()->GetForm().listView;
  // Asserted here in the test body, where a failure ends the test; inside SetRowSelected it would
  // end the helper alone.
  const int top = RowOf(layers, QStringLiteral("1 Top"));
  ASSERT_GE(top, 0);
  SetRowSelected(layers, QStringLiteral("1 Top"), false);
  ASSERT_FALSE(FilterOf(window->GetDrawing()).AllowsLayer(1));

  ASSERT_TRUE(window->EditSymbol(QStringLiteral("A1")));
  ClearCommandQueue(window->GetQueue());
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel->isVisible());
  // The layer list found for the package must not be used from here on. The pointer is fetched
  // anew once a package is edited again.
  EXPECT_EQ(panel->GetLayerList(), nullptr);
  // The rows are rebuilt at the next parameter change.
  emit window->ParameterChanged();
  EXPECT_EQ(RowTexts(types->model()), QStringList({"Circle", "Dimension", "Frame", "Line", "Pin", "Polygon Edge",
                                                   "Rectangle", "Text"}));

  ASSERT_TRUE(window->EditFootprint(QStringLiteral("R0805")));
  ClearCommandQueue(window->GetQueue());
  QCoreApplication::processEvents();
  ASSERT_TRUE(panel->GetLayerList());
  layers = panel->GetLayerList()->GetForm().listView;
  // The layer taken out before the symbol was edited is still out: the choice lives in the
  // drawing's filter, not in the list, and the new list has to read it from there.
  EXPECT_FALSE(FilterOf(window->GetDrawing()).AllowsLayer(1));
  // The expected selection is made from the rows themselves, all but "1 Top", so the test does not
  // depend on which other layers the library file has.
  QStringList others = RowTexts(layers->model());
  others.removeAll(QStringLiteral("1 Top"));
  ASSERT_FALSE(others.isEmpty());
  EXPECT_EQ(SelectedTexts(layers), others);
  // The menu, built anew for the package, offers the toggle once again.
  EXPECT_EQ(toggles(), 1);
  emit window->ParameterChanged();
  // The twelve types of a package are back and all selected, although the symbol in between
  // offered eight and had no "Pad", "Smd", "Hole" or "Wire". Types that are not offered for a
  // while must not count as deselected.
  EXPECT_EQ(RowTexts(types->model()).size(), 12);
  EXPECT_EQ(SelectedTexts(types).size(), 12);
  EXPECT_EQ(Codes(FilterOf(window->GetDrawing()).GetTypes(), otNone),
            Codes(window->GetDrawing()->GetSettings().GetDefaultSelectionTypes(), otNone));

  // A device set, like the overview, leaves nothing to filter, so the panel hides again.
  ASSERT_TRUE(window->EditDeviceSet(QStringLiteral("A")));
  ClearCommandQueue(window->GetQueue());
  QCoreApplication::processEvents();
  EXPECT_FALSE(panel->IsAvailable());
  EXPECT_FALSE(panel->isVisible());
}

// ---- The layer list ----

TEST_F(SelectionFilter, TheLayerRowsAreTheShownLayersWithoutTheOrigins)
{
  tPresets presets({});
  // Set before the window is made, as the swatches are drawn when the list is filled.
  cScopedSetting iconSize("Interface.IconSize", "32");
  tFilterBoard board;
  ASSERT_TRUE(board.panel);
  EXPECT_EQ(RowTexts(board.panel->GetLayerList()->GetLayerModel()),
            QStringList({"1 Top", "16 Bottom", "17 Pads", "18 Vias", "20 Dimension", "21 tPlace"}));
  EXPECT_EQ(SelectedTexts(board.Layers()).size(), 6);
  // Swatches made at 32 pixels, shown at 16.
  const QIcon icon = board.panel->GetLayerList()->GetLayerModel()->item(0)->icon();
  ASSERT_FALSE(icon.availableSizes().isEmpty());
  // The size in the setting decides how large the swatch is made; the list's own icon size of 16
  // decides how it is shown.
  EXPECT_EQ(icon.availableSizes().first(), QSize(32, 32));
  EXPECT_EQ(board.Layers()->iconSize(), QSize(16, 16));
}

TEST_F(SelectionFilter, AMissingIconSizeIsWrittenAsSixteen)
{
  tPresets presets({});
  cScopedSetting iconSize("Interface.IconSize", nullptr);
  tFilterBoard board;
  ASSERT_TRUE(board.panel);
  // The window's own bars may have stored a size of theirs; the list reads it again at
  // the next parameter change.
  KelvoRc.Remove(QStringLiteral("Interface.IconSize"));
  // Emitted after the key is removed, so the list finds no size, falls back to 16 and stores it.
  emit board.window->ParameterChanged();
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Interface.IconSize")), QStringLiteral("16"));
  // value(0) gives an invalid size when the icon has none, so the check fails in that case instead
  // of reading past the list.
  EXPECT_EQ(board.panel->GetLayerList()->GetLayerModel()->item(0)->icon().availableSizes().value(0), QSize(16, 16));
}

TEST_F(SelectionFilter, AHiddenLayerLeavesTheListAndComesBackSelected)
{
  tPresets presets({});
  tFilterBoard board;
  ASSERT_TRUE(board.panel);
  board.Type(QStringLiteral("DISPLAY -16;"));
  EXPECT_FALSE(RowTexts(board.Layers()->model()).contains(QStringLiteral("16 Bottom")));
  // The row is gone but the filter still allows the layer. If removing a row counted as
  // deselecting it, layer 16 would come back unselected.
  EXPECT_TRUE(board.filter().AllowsLayer(16));
  board.Type(QStringLiteral("DISPLAY 16;"));
  EXPECT_TRUE(SelectedTexts(board.Layers()).contains(QStringLiteral("16 Bottom")));
}

TEST_F(SelectionFilter, ADeselectedLayerIsNotPickedWhileItStaysVisible)
{
  tPresets presets({});
  tFilterBoard board;
  ASSERT_TRUE(board.panel);
  oAny* wire = FirstWireOnLayer(board.board(), 1);
  oAny* bottom = FirstWireOnLayer(board.board(), 16);
  ASSERT_TRUE(wire);
  ASSERT_TRUE(bottom);
  ASSERT_TRUE(Pickable(board.drawing(), wire));
  // Control toggles this one row. A plain click would select "1 Top" alone and take the other
  // layers out instead.
  ClickRow(board.Layers(), QStringLiteral("1 Top"), Qt::ControlModifier);
  EXPECT_FALSE(board.filter().AllowsLayer(1));
  // The filter and the display are separate: the layer is still drawn, and only picking passes
  // over it.
  EXPECT_TRUE(board.drawing()->GetSettings().GetLayerInfo().IsVisible(1));
  EXPECT_FALSE(Pickable(board.drawing(), wire));
  EXPECT_TRUE(Pickable(board.drawing(), bottom));
  // The origin layers stay in, whatever is taken out.
  board.filter().SetLayer(23, false);
  // Taking out layer 23 had no effect. The origin layers have no row, so a user could not bring
  // them back through the list.
  EXPECT_TRUE(board.filter().AllowsLayer(23));

  // "Select All" brings back the row and a layer that is not listed.
  board.filter().SetLayer(100, false);
  QAction* selectAll = SelectAllAction(board.Layers());
  ASSERT_TRUE(selectAll);
  selectAll->trigger();
  EXPECT_TRUE(Pickable(board.drawing(), wire));
  // Layer 100 has no row to select, so "Select All" must fill the set itself and not just mark the
  // rows.
  EXPECT_TRUE(board.filter().AllowsLayer(100));
  EXPECT_EQ(SelectedTexts(board.Layers()).size(), 6);
}

TEST_F(SelectionFilter, PresetsFromTheStoredDisplaySets)
{
  struct tCase {
    const char* name;
    QStringList values;
    QStringList rows;
  };
  // A preset is stored as a name, one semicolon and the layers. "Two; None 1 16" gives the row
  // "<Two>"; "Broken 1 16" has no semicolon and "A;1;16" has two, so neither gives a row. "<All>"
  // comes first even when nothing is stored.
  const tCase cases[] = {
    {"none stored", {}, {"<All>"}},
    {"a preset", {"Two; None 1 16"}, {"<All>", "<Two>"}},
    {"no separator and two are skipped", {"Broken 1 16", "A;1;16", "Fine; 21"}, {"<All>", "<Fine>"}},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.name);
    tFilterBoard board;
    ASSERT_TRUE(board.panel);
    // Stored once the window is up, so that its own DISPLAY menu does not rewrite them.
    tPresets presets(test.values);
    // The presets were stored after the list was filled; this signal makes it read them again.
    emit board.window->ParameterChanged();
    EXPECT_EQ(board.panel->GetLayerList()->GetPresetModel()->stringList(), test.rows);
  }
}

TEST_F(SelectionFilter, APresetReplacesTheLayersUntilARowIsClicked)
{
  tPresets presets({QStringLiteral("Two; None 1 16")});
  tFilterBoard board;
  ASSERT_TRUE(board.panel);
  QListView* list = board.Presets();
  // Row 0 is "<All>", so the first stored preset stands in row 1.
  list->setCurrentIndex(list->model()->index(1, 0));
  // "None" clears the set, then 1 and 16 are put in; 23 and 24 are there because the origin layers
  // always stay in. The row list below shows just "1 Top" and "16 Bottom".
  EXPECT_EQ(Codes(board.filter().GetLayers(), 255), std::vector<int>({1, 16, 23, 24}));
  EXPECT_EQ(SelectedTexts(board.Layers()), QStringList({"1 Top", "16 Bottom"}));
  // Applying the preset changes the layer rows itself, and that change must not be taken for one
  // made by hand, which would unmark the preset.
  EXPECT_EQ(list->currentIndex().row(), 1);
  ClickRow(board.Types(), QStringLiteral("Via"), Qt::ControlModifier);
  EXPECT_FALSE(board.filter().AllowsType(otVia));
  SaveScreenshot(board.panel, QStringLiteral("selection-filter-board-preset"));

  // A hand-made change unmarks the preset, so choosing it again applies it again.
  ClickRow(board.Layers(), QStringLiteral("21 tPlace"), Qt::ControlModifier);
  EXPECT_TRUE(board.filter().AllowsLayer(21));
  // Both the current index and the selection have to be cleared. Were the row still current,
  // setting it again would be no change for Qt and no signal would apply the preset.
  EXPECT_FALSE(list->currentIndex().isValid());
  EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());

  // "<All>" selects every row; an invalid index changes nothing.
  list->setCurrentIndex(list->model()->index(0, 0));
  EXPECT_EQ(SelectedTexts(board.Layers()).size(), 6);
  const cLayerSet before = board.filter().GetLayers();
  // Clearing the mark leaves the preset list without a valid index, so the slot has to take one
  // without touching the layers.
  board.panel->GetLayerList()->PresetSelectionChanged(QModelIndex());
  EXPECT_EQ(board.filter().GetLayers(), before);
}

// ---- The type list ----

TEST_F(SelectionFilter, ANewBoardListsItsFifteenTypesSelected)
{
  tFilterBoard board;
  ASSERT_TRUE(board.panel);
  EXPECT_EQ(RowTexts(board.Types()->model()),
            QStringList({"Airwire", "Attribute", "Circle", "Device", "Dimension", "Frame", "Group", "Hole", "Line",
                         "Polygon Edge", "Rectangle", "Spline", "Text", "Via", "Wire"}));
  // All fifteen start selected, which matches the drawing's default set of types.
  EXPECT_EQ(SelectedTexts(board.Types()).size(), 15);
  // Every row has its type's icon.
  auto* model = board.panel->GetTypeList()->GetModel();
  for (int row = 0; row < model->rowCount(); ++row)
    EXPECT_FALSE(model->item(row)->icon().isNull()) << model->item(row)->text().toStdString();
}

TEST_F(SelectionFilter, ADeselectedTypeIsNotPickedAndTheCanvasIsRedrawn)
{
  tFilterBoard board;
  ASSERT_TRUE(board.panel);
  oAny* via = FirstVia(board.board());
  oAny* wire = FirstWireOnLayer(board.board(), 1);
  ASSERT_TRUE(via);
  ASSERT_TRUE(wire);
  ASSERT_TRUE(Pickable(board.drawing(), via));
  // Read just before the click, so that requests made while the window opened do not count. The
  // check below asks for more than this number, not for an exact count.
  const int redraws = board.canvas().GetRepaintRequests();
  ClickRow(board.Types(), QStringLiteral("Via"), Qt::ControlModifier);
  EXPECT_FALSE(board.filter().AllowsType(otVia));
  EXPECT_FALSE(Pickable(board.drawing(), via));
  EXPECT_TRUE(Pickable(board.drawing(), wire));
  EXPECT_GT(board.canvas().GetRepaintRequests(), redraws);
}

TEST_F(SelectionFilter, ClicksChooseTypesAsInAnyList)
{
  tFilterBoard board;
  ASSERT_TRUE(board.panel);
  // A plain click leaves that type alone.
  ClickRow(board.Types(), QStringLiteral("Text"));
  // A plain click drops the other fourteen rows, and the filter follows with "Text" as its single
  // type.
  EXPECT_EQ(Codes(board.filter().GetTypes(), otNone), std::vector<int>({otText}));
  // Shift extends from the clicked row to the one before.
  ClickRow(board.Types(), QStringLiteral("Airwire"));
  ClickRow(board.Types(), QStringLiteral("Text"), Qt::ShiftModifier);
  EXPECT_EQ(SelectedTexts(board.Types()),
            QStringList({"Airwire", "Attribute", "Circle", "Device", "Dimension", "Frame", "Group", "Hole", "Line",
                         "Polygon Edge", "Rectangle", "Spline", "Text"}));
  EXPECT_FALSE(board.filter().AllowsType(otVia));
  EXPECT_FALSE(board.filter().AllowsType(otWire));
  EXPECT_TRUE(board.filter().AllowsType(otSpline));
  // "Select All" of the context menu: every offered type again.
  QAction* selectAll = SelectAllAction(board.Types());
  ASSERT_TRUE(selectAll);
  selectAll->trigger();
  EXPECT_EQ(SelectedTexts(board.Types()).size(), 15);
  EXPECT_EQ(board.filter().GetTypes(), board.drawing()->GetSettings().GetDefaultSelectionTypes());
}

TEST_F(SelectionFilter, SetSelectTypesShowsAtTheNextParameterChange)
{
  tFilterBoard board;
  ASSERT_TRUE(board.panel);
  board.Type(QStringLiteral("SET SelectTypes Via Text;"));
  QCoreApplication::processEvents();
  // The command changes the filter of the drawing; the rows follow when the window says its
  // parameters changed.
  emit board.window->ParameterChanged();
  // In row order, not in the order of the command, which named "Via" first.
  EXPECT_EQ(SelectedTexts(board.Types()), QStringList({"Text", "Via"}));
}

TEST(SelectionFilterWithoutWindow, ListsWithoutADrawingStayEmptyAndWithoutACanvasSkipTheRedraw)
{
  // Without a drawing there is no filter to read or change, so both calls must return without
  // doing anything.
  cTypeSelectionFilterWidget none(nullptr);
  none.Refresh();
  none.ResetTypes();
  EXPECT_EQ(none.GetModel()->rowCount(), 0);
  cLayerSelectionFilterWidget noLayers(nullptr);
  noLayers.Refresh();
  EXPECT_EQ(noLayers.GetLayerModel()->rowCount(), 0);
  // Not even "<All>" is offered when there is no drawing.
  EXPECT_EQ(noLayers.GetPresetModel()->rowCount(), 0);

  // A drawing of its own with no canvas: the record changes all the same.
  oDrawing drawing;
  // The mode decides which types are offered, so it is set before the widget is made; a board has
  // both "Via" and "Wire".
  drawing.GetSettings().SetMode(emBoard);
  // The codes given to the set end with BSEND, which marks the end of the list and is not a
  // member.
  FilterOf(&drawing).SetTypes(cLayerSet{otVia, cLayerSet::BSEND});
  cTypeSelectionFilterWidget types(&drawing);
  // The list takes its selection from the filter when it is made; no Refresh is needed first.
  EXPECT_EQ(SelectedTexts(types.GetForm().listView), QStringList({"Via"}));
  types.ResetTypes();
  EXPECT_EQ(FilterOf(&drawing).GetTypes(), drawing.GetSettings().GetDefaultSelectionTypes());
  // Selected through the model, as the widget is never shown and has no laid-out row to click.
  types.GetForm().listView->selectionModel()->select(types.GetModel()->index(RowOf(types.GetForm().listView, "Wire"), 0),
                                                   QItemSelectionModel::Deselect);
  EXPECT_FALSE(FilterOf(&drawing).AllowsType(otWire));
}

// ---- Picking through a command ----

TEST_F(SelectionFilter, ADeleteAtAPointTakesOnlyWhatThePanelLeaves)
{
  struct tCase {
    const char* deselected;
    bool wireStays;
    bool viaStays;
  };
  // With "Via" deselected, the delete at (20 10) takes the wire and the via stays; with "Wire"
  // deselected it is the other way round.
  const tCase cases[] = {{"Via", false, true}, {"Wire", true, false}};
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.deselected);
    tFilterBoard board;
    ASSERT_TRUE(board.panel);
    SetRowSelected(board.Types(), QLatin1String(test.deselected), false);
    // The point lies on both objects. Each case opens a new board, since the delete changes it.
    board.Type(QStringLiteral("DELETE (20 10);"));
    EXPECT_EQ(FirstWireOnLayer(board.board(), 1) != nullptr, test.wireStays);
    EXPECT_EQ(FirstVia(board.board()) != nullptr, test.viaStays);
  }
}

TEST_F(SelectionFilter, SetSelectTypesInAScriptRunDeletesAsThePanelDoes)
{
  struct tRun {
    const char* name;
    const char* commands;
    bool viaStays;
  };
  // Unfiltered, the via is what the point picks; without vias the wire below it goes.
  const tRun runs[] = {
    {"all types", "DELETE (20 10); WRITE; QUIT", false},
    {"no vias", "SET SelectTypes all -Via; DELETE (20 10); WRITE; QUIT", true},
  };
  // Keeps the file written by the run without vias, for the comparison with the panel at the end.
  QString withoutVias;
  for (const tRun& run : runs) {
    SCOPED_TRACE(run.name);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("filter.brd"));
    ASSERT_TRUE(WriteFileBytes(path, FilterBoardText()));
    cProcessOptions options;
    // Each run has a home and a working directory of its own, so it neither reads nor changes the
    // settings of the user or of the other run.
    options.home = folder.path();
    options.workingDirectory = folder.path();
    // The window stays open until the commands have run.
    options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
    const cProcessResult result = RunKelvo({QStringLiteral("-C"), QLatin1String(run.commands), path}, options);
    // Checked before the exit code, which says nothing about the commands if the process had to be
    // stopped.
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    const QString written = QString::fromUtf8(ReadFileBytes(path));
    const QString via = QStringLiteral("<via x=\"20\" y=\"10\"");
    const QString wire = QStringLiteral("<wire x1=\"10\" y1=\"10\" x2=\"30\" y2=\"10\"");
    // The signal S3 is away from the point and must survive both runs. Its presence shows that a
    // whole board was written, so that a missing via or wire below means a deletion and not an
    // empty file.
    ASSERT_TRUE(written.contains(QStringLiteral("<signal name=\"S3\">"))) << written.toStdString();
    EXPECT_EQ(written.contains(via), run.viaStays) << written.toStdString();
    // One delete takes one object, so exactly one of the two must be left in the file.
    EXPECT_EQ(written.contains(wire), !run.viaStays) << written.toStdString();
    if (run.viaStays)
      withoutVias = written;
  }

  // The same point in a window with "Via" deselected in the panel writes the same file.
  tFilterBoard board;
  ASSERT_TRUE(board.panel);
  SetRowSelected(board.Types(), QStringLiteral("Via"), false);
  // The same delete as in the runs above, but with the type taken out through the panel and not by
  // SET.
  board.Type(QStringLiteral("DELETE (20 10);"));
  board.Type(QStringLiteral("WRITE;"));
  QCoreApplication::processEvents();
  // Compares the whole text, so anything else the panel's change left in the written file would
  // show here too.
  EXPECT_EQ(QString::fromUtf8(ReadFileBytes(board.path)), withoutVias);
}
