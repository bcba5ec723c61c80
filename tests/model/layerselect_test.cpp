/*
 * Checks the layer chooser dialog against one small board drawing: which layers it lists, how its
 * rows look in the plain and the full form, and how the selection behaves under refreshes, new
 * layer sets and mouse clicks. The fixture builds the drawing, then overwrites the flags in its
 * layer table; the dialogs get a pointer to that same table, so the flags decide what they offer.
 * Each test names a layer set, builds its dialogs on the fixture's window and reads rows back as
 * layer numbers rather than row positions.
 */
#include "Document/DocumentManager.h"
#include "editor/editorwindow.h"
#include "model/dflayers.h"
#include "model/layerselect.h"
#include "model/o_drawin.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace LayerSelectTest {

// A board editor showing a drawing with the layers 1, 16, 20, 21, 91 and 100, all
// usable and active except 20.
class LayerChooser : public ::testing::Test
{
protected:
  LayerChooser() : window(wkBoard)
  {
    auto* drawing = new oDrawing;
    // The layers are added out of numerical order, so the ascending rows expected by the tests
    // cannot come from the order of adding. Layer 21 alone is added as not visible, which the full
    // form shows as a missing icon.
    for (int number : {100, 1, 91, 21, 16, 20})
      drawing->AddDefaultLayer(number, number == 100 ? "Mine" : number == 1 ? "Top" : "Other", number != 21, 1, 4);
    document = cDocumentManager::Instance().CreateDocument(drawing, cDocumentManager::Instance().FindTypeById("board"));
    window.SetDocument(document);
    // Points into the drawing's own settings, not at a copy, so it is valid only while the drawing
    // lives.
    table = &drawing->GetSettings().GetLayerInfo();
    // Clears all 256 entries first, so that layers such as 5, which get no flags below, count as
    // unusable whatever adding the layers has set.
    for (int layer = 0; layer < 256; ++layer)
      table->flags[layer] = 0;
    for (int layer : {1, 16, 21, 91, 100})
      table->flags[layer] = 0x0F;
    table->flags[20] = 0x01;  // defined but not active
  }

  static cLayerSet Set(std::initializer_list<int> layers)
  {
    cLayerSet set;
    for (int layer : layers)
      set += layer;
    return set;
  }

  static QList<int> Rows(const cLayerSelect& dialog)
  {
    QList<int> rows;
    for (int i = 0; i < dialog.GetList()->topLevelItemCount(); ++i)
      rows << cLayerSelectList::GetRowLayer(dialog.GetList()->topLevelItem(i));
    return rows;
  }

  // Sets the state of every row, so rows outside the given layers are deselected, and layers
  // without a row are ignored. Selecting several layers needs a dialog that allows multiple
  // selection.
  static void Select(cLayerSelect& dialog, const QList<int>& layers)
  {
    for (int i = 0; i < dialog.GetList()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = dialog.GetList()->topLevelItem(i);
      row->setSelected(layers.contains(cLayerSelectList::GetRowLayer(row)));
    }
  }

  // Declared before the window and therefore destroyed after it.
  ManagedRef document;
  cEditorWindow window;
  cLayerInfo* table;
};

} // namespace LayerSelectTest

using namespace LayerSelectTest;

TEST_F(LayerChooser, OffersTheUsableActiveLayersOfTheSetInListOrder)
{
  struct Case {
    const char* what;
    cLayerSet set;
    // -1 presets no layer: the first row becomes current, or 0 is reported if there are no rows. A
    // given layer is reported even when nothing is listed, as with 7 below.
    int initial;
    QList<int> rows;
    int current;
    // The board name is expected where layer 1 heads the rows, the schematic name where 91 does or
    // the list is empty.
    const char* dialogName;
  } cases[] = {
    {"board and user layers", Set({1, 16, 20, 21, 100}), -1, {1, 16, 21, 100}, 1, "Dialog.Layer.Brd"},
    {"initial layer kept", Set({1, 16, 20, 21, 100}), 16, {1, 16, 21, 100}, 16, "Dialog.Layer.Brd"},
    {"schematic layer first", Set({91, 100}), -1, {91, 100}, 91, "Dialog.Layer.Sch"},
    {"only an inactive layer", Set({20}), -1, {}, 0, "Dialog.Layer.Sch"},
    {"nothing usable, initial given", Set({5, 20}), 7, {}, 7, "Dialog.Layer.Sch"},
    {"every layer", AllLayers, -1, {1, 16, 21, 91, 100}, 1, "Dialog.Layer.Brd"},
  };
  for (const Case& c : cases) {
    cLayerSelect dialog(&window, QStringLiteral("Layer"), QString(), table, c.set, false, 83, c.initial, false);
    EXPECT_EQ(Rows(dialog), c.rows) << c.what;
    EXPECT_EQ(dialog.GetCurrentLayer(), c.current) << c.what;
    EXPECT_EQ(dialog.GetDialogName(), QString::fromLatin1(c.dialogName)) << c.what;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Layer"));
  }
}

TEST_F(LayerChooser, RowsOfThePlainAndTheFullForm)
{
  cLayerSelect plain(&window, QStringLiteral("Layer"), QString(), table, Set({1, 100}), false, 83, -1, false);
  cLayerSelectList* list = plain.GetList();
  ASSERT_EQ(list->columnCount(), 3);
  EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("   #"));
  EXPECT_EQ(list->headerItem()->text(1), QString());
  EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Name"));
  EXPECT_TRUE(list->header()->stretchLastSection());
  EXPECT_FALSE(list->rootIsDecorated());
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  const QTreeWidgetItem* top = list->topLevelItem(0);
  EXPECT_EQ(top->text(0), QStringLiteral("1"));
  EXPECT_TRUE(top->textAlignment(0) & Qt::AlignRight);
  EXPECT_FALSE(top->icon(1).isNull()) << "the colour sample";
  EXPECT_EQ(top->text(2), QStringLiteral("Top"));
  EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("Mine"));
  EXPECT_EQ(list->currentItem(), top);

  cLayerSelect full(&window, QStringLiteral("Visible Layers"), QString(), table, Set({1, 21, 91, 100}), true, 0, -1,
                    true);
  // From here on the pointer means the full form's list, where the number and the name sit one
  // column further right, at 1 and 3, behind the visibility column.
  list = full.GetList();
  ASSERT_EQ(list->columnCount(), 5);
  const QTreeWidgetItem* header = list->headerItem();
  EXPECT_EQ(header->toolTip(0), QStringLiteral("Toggle layer visibility"));
  EXPECT_EQ(header->text(1), QStringLiteral("   #"));
  EXPECT_EQ(header->text(3), QStringLiteral("Name"));
  EXPECT_EQ(header->toolTip(4), QStringLiteral("Delete layer (for user-created layers only)"));
  EXPECT_FALSE(header->icon(0).isNull());
  EXPECT_FALSE(header->icon(4).isNull());
  EXPECT_EQ(list->header()->sectionResizeMode(3), QHeaderView::Stretch);
  EXPECT_EQ(list->header()->sectionResizeMode(1), QHeaderView::ResizeToContents);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  struct Row {
    int layer;
    bool visible;
    bool deletable;
  } rows[] = {{1, true, false}, {21, false, false}, {91, true, false}, {100, true, true}};
  // Stops the test on a wrong count, since the loop dereferences four rows and topLevelItem()
  // returns null past the end.
  ASSERT_EQ(list->topLevelItemCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    EXPECT_EQ(row->text(1), QString::number(rows[i].layer));
    EXPECT_EQ(!row->icon(0).isNull(), rows[i].visible) << rows[i].layer;
    EXPECT_EQ(!row->icon(4).isNull(), rows[i].deletable) << rows[i].layer;
  }
}

TEST_F(LayerChooser, SelectionSurvivesRefreshAndNewLayerSets)
{
  cLayerSelect dialog(&window, QStringLiteral("Layers"), QString(), table, Set({16, 21, 100}), true, 0, -1, false);
  Select(dialog, {16, 100});
  dialog.RefreshList();
  EXPECT_EQ(Rows(dialog), (QList<int>{16, 21, 100}));
  EXPECT_EQ(dialog.GetSelectedLayers(), (QList<int>{16, 100}));

  // The rows move down by one; the same layers stay selected.
  dialog.SetLayers(Set({1, 16, 21, 100}));
  EXPECT_EQ(Rows(dialog), (QList<int>{1, 16, 21, 100}));
  // Keeping row positions instead of layers would fail here: 16 and 100 were rows 0 and 2, which
  // now hold 1 and 21.
  EXPECT_EQ(dialog.GetSelectedLayers(), (QList<int>{16, 100}));
  EXPECT_EQ(dialog.GetCurrentLayer(), 1);

  // A selected layer that is no longer offered is dropped.
  dialog.SetLayers(Set({21, 100}));
  EXPECT_EQ(dialog.GetSelectedLayers(), (QList<int>{100}));
  // The current layer is separate from the selection: 21 is current as the first row, while only
  // 100 is selected.
  EXPECT_EQ(dialog.GetCurrentLayer(), 21);
}

TEST_F(LayerChooser, ClickOnTheVisibilityColumnKeepsTheSelection)
{
  cLayerSelect dialog(&window, QStringLiteral("Visible Layers"), QString(), table, Set({1, 16, 21}), true, 0, -1,
                      true);
  dialog.show();
  Select(dialog, {1});
  cLayerSelectList* list = dialog.GetList();
  // Sends a press and a release straight to the viewport, in its coordinates: 2 pixels inside the
  // column's left edge, at half the row's height. sendEvent() delivers at once and takes no
  // ownership, so the events can live on the stack.
  const auto click = [list](int row, int column) {
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    const QPoint point(list->header()->sectionViewportPosition(column) + 2, rect.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
  };
  // Row 1 is layer 16, which is not selected; an ordinary click there would replace the selection
  // {1} with {16}, as the click on column 3 does below.
  click(1, 0);
  EXPECT_EQ(dialog.GetSelectedLayers(), (QList<int>{1})) << "the visibility column";
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  click(1, 3);
  EXPECT_EQ(dialog.GetSelectedLayers(), (QList<int>{16})) << "the name column selects";
}
