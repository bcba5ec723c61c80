/*
 * Fills a dialog with a list of drawing layers from which one or several can be chosen. ReadLayers
 * filters the drawing's layers by the given set and the layer table into m_selectable, and
 * RefreshList turns that array into rows through MakeRow. Each row carries its layer number, so a
 * selection outlives a rebuild. A change to m_selectable shows only after RefreshList, and
 * MakeCurrentRowOf has to run after that, since a rebuild discards the current row.
 */
#include "model/layerselect.h"

#include "editor/editorwindow.h"
#include "editor/palettes.h"
#include "kelvoassert.h"
#include "model/dflayers.h"
#include "model/o_drawin.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QSet>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace LayerSelect {

const int SampleSize = 16;

QIcon VisibilityIcon()
{
  return QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
}

QIcon DeleteIcon()
{
  return QApplication::style()->standardIcon(QStyle::SP_TrashIcon);
}

} // namespace LayerSelect

cLayerSelectList::cLayerSelectList(cLayerSelect* dialog, bool multiple, bool fullForm)
  : cTreeWidget(dialog), m_multiple(multiple), m_fullForm(fullForm)
{
  setColumnCount(fullForm ? 5 : 3);
  setAllColumnsShowFocus(true);
  setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  setIconSize(QSize(LayerSelect::SampleSize, LayerSelect::SampleSize));

  auto* header = new QTreeWidgetItem;
  header->setText(NumberColumn(), QStringLiteral("   #"));
  header->setText(NameColumn(), TR("Name"));
  if (fullForm) {
    header->setText(0, QStringLiteral("  "));
    header->setIcon(0, LayerSelect::VisibilityIcon());
    header->setToolTip(0, TR("Toggle layer visibility"));
    header->setText(4, QStringLiteral("  "));
    header->setIcon(4, LayerSelect::DeleteIcon());
    header->setToolTip(4, TR("Delete layer (for user-created layers only)"));
  }
  setHeaderItem(header);

  // The local header item hides the method of the same name, hence this->.
  QHeaderView* view = this->header();
  if (fullForm) {
    view->setStretchLastSection(false);
    // In the full form the name takes the spare width although the delete column follows it. In
    // the plain form the name is the last column, so stretching the last section does the same.
    for (int column = 0; column < columnCount(); ++column)
      view->setSectionResizeMode(column, column == NameColumn() ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  }
  else
    view->setStretchLastSection(true);
}

cLayerSelectList::~cLayerSelectList() = default;

int cLayerSelectList::GetRowLayer(const QTreeWidgetItem* row)
{
  // The number sits under the user role of column 0 in both forms, apart from any text shown
  // there. A null row gives 0, which is no layer.
  return row ? row->data(0, Qt::UserRole).toInt() : 0;
}

void cLayerSelectList::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  if (!m_multiple || columnAt(event->pos().x()) != 0) {
    cTreeWidget::mousePressEvent(event);
    return;
  }
  // A click on the visibility column must not change which rows are selected.
  const SelectionMode mode = selectionMode();
  // The mode must be put back afterwards: MakeCurrentRowOf and showEvent read it to tell a
  // multiple choice from a single one.
  setSelectionMode(QAbstractItemView::NoSelection);
  cTreeWidget::mousePressEvent(event);
  setSelectionMode(mode);
}

void cLayerSelectList::mouseMoveEvent(QMouseEvent* event)
{
  // columnAt gives -1 beyond the last column, so a drag out there does not reach the base class
  // and leaves the selection alone.
  if (columnAt(event->pos().x()) >= 0)
    cTreeWidget::mouseMoveEvent(event);
}

cLayerSelect::cLayerSelect(cEditorWindow* window, const QString& title, const QString& unused,
                           cLayerInfo* layerTable, const cLayerSet& layers, bool multiple, int flags,
                           int initialLayer, bool fullForm)
  : cDialog(window, title, flags), m_window(window), m_drawing(window ? window->GetDrawing() : nullptr),
    m_layerTable(layerTable), m_fullForm(fullForm)
{
  Q_UNUSED(unused);
  m_list = new cLayerSelectList(this, multiple, fullForm);
  m_list->setRootIsDecorated(false);
  if (QVBoxLayout* content = GetContentLayout())
    content->addWidget(m_list);
  ReadLayers(layers);
  // An initial layer is taken even if it is not offered; MakeCurrentRowOf then finds no row for
  // it. With nothing offered the current layer is 0.
  m_current = initialLayer >= 0 ? initialLayer : m_selectableCount > 0 ? m_selectable[0] : 0;
  // A virtual call inside a constructor runs this class's own RefreshList, not the override of a
  // derived dialog.
  RefreshList();
  MakeCurrentRowOf(m_current);
  // The first offered layer decides the dialog name: 1 to 80 gives the board name, anything else
  // or an empty list the schematic one.
  const bool board = m_selectableCount > 0 && BoardLayers.Contains(m_selectable[0]);
  SetDialogName(board ? QStringLiteral("Layer.Brd") : QStringLiteral("Layer.Sch"), QSize(576, 576));
  m_list->setFocus();
}

cLayerSelect::~cLayerSelect() = default;

void cLayerSelect::ReadLayers(const cLayerSet& layers)
{
  m_selectableCount = 0;
  for (QString& name : m_names)
    name.clear();
  if (!m_drawing)
    return;
  auto& list = const_cast<cObjectList&>(m_drawing->GetLayers());
  for (cObjectListIterator it(list); oAny* object = it.Current(); it.Next()) {
    const oLayer* layer = object->ToLayer();
    if (!layer)
      continue;
    // The mask keeps the index within the 256 entries of m_names.
    const int number = layer->GetLayer() & 0xFF;
    m_names[number] = layer->GetName();
    // Both low flag bits must be set. Without a layer table no layer is offered, but the names are
    // still read.
    const bool usable = m_layerTable && (m_layerTable->flags[number] & 0x03) == 0x03;
    if (usable && layers.Contains(number) && m_selectableCount < 256)
      m_selectable[m_selectableCount++] = number;
  }
}

QTreeWidgetItem* cLayerSelect::MakeRow(int layer) const
{
  // The row has no owner until the caller adds it to a tree. The layer indexes m_names and the
  // table directly, so it must lie in 0..255.
  auto* row = new QTreeWidgetItem;
  row->setData(0, Qt::UserRole, layer);
  const int number = m_list->NumberColumn();
  row->setText(number, QString::number(layer));
  row->setTextAlignment(number, Qt::AlignRight | Qt::AlignVCenter);
  const int colour = m_layerTable ? m_layerTable->colour[layer] : 0;
  const int fill = m_layerTable ? m_layerTable->fill[layer] : 0;
  row->setIcon(m_list->SampleColumn(), QIcon(MakeLayerSwatch(LayerSelect::SampleSize, colour, fill, m_palette)));
  row->setText(m_list->NameColumn(), m_names[layer]);
  if (m_fullForm) {
    const oLayer* object = m_drawing ? m_drawing->FindLayerByNumber(layer) : nullptr;
    row->setIcon(0, object && object->IsLayerVisible() ? LayerSelect::VisibilityIcon() : QIcon());
    if (layer >= 100)
      row->setIcon(4, LayerSelect::DeleteIcon());
  }
  return row;
}

QList<int> cLayerSelect::GetSelectedLayers() const
{
  QList<int> layers;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = m_list->topLevelItem(i);
    if (row->isSelected())
      layers << cLayerSelectList::GetRowLayer(row);
  }
  return layers;
}

void cLayerSelect::RefreshList()
{
  // Selected layers are remembered as numbers because clear() deletes the row items.
  const QList<int> selectedLayers = GetSelectedLayers();
  const QSet<int> selected(selectedLayers.begin(), selectedLayers.end());
  m_list->clear();
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < m_selectableCount; ++i)
    rows << MakeRow(m_selectable[i]);
  m_list->addTopLevelItems(rows);
  // Selecting has to wait until the rows are in the list: an item without a tree ignores
  // setSelected.
  for (QTreeWidgetItem* row : rows)
    if (selected.contains(cLayerSelectList::GetRowLayer(row)))
      row->setSelected(true);
  m_list->resizeColumnToContents(0);
  m_list->resizeColumnToContents(1);
}

void cLayerSelect::MakeCurrentRowOf(int layer)
{
  for (int i = 0; i < m_list->topLevelItemCount(); ++i)
    if (cLayerSelectList::GetRowLayer(m_list->topLevelItem(i)) == layer) {
      // A single choice starts on the current layer; a multiple choice keeps its
      // selection.
      if (m_list->selectionMode() == QAbstractItemView::ExtendedSelection)
        m_list->setCurrentItem(m_list->topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
      else
        m_list->setCurrentItem(m_list->topLevelItem(i));
      return;
    }
}

void cLayerSelect::InsertSelectable(int layer)
{
  if (m_selectableCount >= 256)
    return;
  int position = 0;
  // The scan stops at the first higher number, so it finds the place and any duplicate only in an
  // ascending array. Inserting 17 into 1, 16, 21 stops at index 2 and gives 1, 16, 17, 21.
  while (position < m_selectableCount && m_selectable[position] <= layer) {
    if (m_selectable[position] == layer)
      return;
    ++position;
  }
  // Moving from the end down keeps each entry from being overwritten before it is copied.
  for (int k = m_selectableCount; k > position; --k)
    m_selectable[k] = m_selectable[k - 1];
  m_selectable[position] = layer;
  ++m_selectableCount;
}

void cLayerSelect::RemoveSelectable(int layer)
{
  int kept = 0;
  // Compacts in place: kept never runs ahead of k, so no unread entry is lost.
  for (int k = 0; k < m_selectableCount; ++k)
    if (m_selectable[k] != layer)
      m_selectable[kept++] = m_selectable[k];
  m_selectableCount = kept;
}

void cLayerSelect::SetLayers(const cLayerSet& layers)
{
  // Names are read anew from the drawing as well, replacing whatever a derived dialog put into the
  // working names.
  ReadLayers(layers);
  // If the new set offers nothing, the previous current layer stays.
  if (m_selectableCount > 0)
    m_current = m_selectable[0];
  RefreshList();
  MakeCurrentRowOf(m_current);
  m_list->setFocus();
}

void cLayerSelect::showEvent(QShowEvent* event)
{
  if (m_list->selectionMode() != QAbstractItemView::ExtendedSelection && m_list->currentItem())
    m_list->scrollToItem(m_list->currentItem());
  cDialog::showEvent(event);
}
