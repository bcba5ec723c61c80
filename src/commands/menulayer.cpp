/*
 * Puts the inherited layer list into a framed popup and accepts the current row through Ok or a
 * double click.
 */
#include "commands/menulayer.h"

#include "kelvoassert.h"

#include <QGroupBox>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

cMenuLayer::cMenuLayer(cEditorWindow* window, cLayerInfo* layerFlags, const cLayerSet& candidates,
                       int preselectedLayer)
    : cLayerSelect(window, TR("Layer"), QString(), layerFlags, candidates, false, 0, preselectedLayer, false)
{
  auto* box = new QGroupBox(this);
  auto* layout = new QVBoxLayout(box);
  cLayerSelectList* list = GetList();
  list->setMinimumSize(250, 150);
  layout->addWidget(list);
  layout->addSpacing(20);
  if (QVBoxLayout* content = GetContentLayout())
    content->addWidget(box);
  list->setFocus();
  connect(list, &QTreeWidget::itemDoubleClicked, this, &cMenuLayer::Ok);
}

void cMenuLayer::Ok()
{
  // With no current row, or a number cell that does not parse as an integer, the layer set before
  // stays in force and the popup is still accepted.
  if (const QTreeWidgetItem* row = GetList()->currentItem()) {
    bool ok = false;
    const int layer = row->text(GetList()->NumberColumn()).toInt(&ok);
    if (ok)
      SetCurrentLayer(layer);
  }
  accept();
}
