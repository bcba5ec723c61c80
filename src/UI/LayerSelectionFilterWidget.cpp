/*
 * Shows a drawing's layer presets above its visible layers and keeps the selected layer rows in
 * step with what the drawing's selection filter allows. A click on a layer writes just the changed
 * rows to the filter; a click on a preset replaces the filter's whole set and then rebuilds the
 * layer rows from it. Rows are tied to data by position alone: m_layerRows and m_presetSets hold
 * the layer number or layer set of the row with the same index.
 */
#include "UI/LayerSelectionFilterWidget.h"

#include "Document/DocumentSelection.h"
#include "UI/Inspector/selectionfilterlistview.h"
#include "commands/d_display.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "editor/palettes.h"
#include "kelvorc.h"
#include "model/o_drawin.h"
#include "optionvariables.h"
#include "settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QAbstractItemView>
#include <QIcon>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QListView>
#include <QSplitter>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStringList>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

// Null when there is no drawing or its settings hold no filter; the methods that use the filter
// check for this and then leave it and the rows as they are.
cSelectionFilter* LayerFilterOf(oDrawing* drawing)
{
  return drawing ? drawing->GetSettings().GetSelectionFilter().data() : nullptr;
}

void BuildLayerForm(QWidget* widget, cLayerSelectionFilterWidget::tForm& form)
{
  if (widget->objectName().isEmpty())
    widget->setObjectName(QStringLiteral("LayerSelectionFilterWidget"));
  widget->resize(400, 469);
  widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  widget->setMinimumSize(0, 150);
  widget->setWindowTitle(QCoreApplication::translate("LayerSelectionFilterWidget", "Form"));
  form.verticalLayout = new QVBoxLayout(widget);
  form.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  form.verticalLayout->setContentsMargins(0, 0, 0, 0);
  form.splitter = new QSplitter(Qt::Vertical, widget);
  form.splitter->setObjectName(QStringLiteral("splitter"));
  form.presetListView = new QListView(form.splitter);
  form.presetListView->setObjectName(QStringLiteral("presetListView"));
  form.presetListView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  form.presetListView->setFocusPolicy(Qt::NoFocus);
  form.listView = new cSelectionFilterListView(form.splitter);
  form.listView->setObjectName(QStringLiteral("listView"));
  form.listView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  form.listView->setFocusPolicy(Qt::NoFocus);
  // Both lists are already children of the splitter; adding them in this order fixes the presets
  // at index 0 and the layers at index 1, which the stretch factors in the constructor rely on.
  form.splitter->addWidget(form.presetListView);
  form.splitter->addWidget(form.listView);
  form.verticalLayout->addWidget(form.splitter);
}

} // namespace

cLayerSelectionFilterWidget::cLayerSelectionFilterWidget(oDrawing* drawing, QWidget* parent)
  : QWidget(parent), m_drawing(drawing)
{
  BuildLayerForm(this, m_form);
  m_form.splitter->setStretchFactor(0, 1);
  m_form.splitter->setStretchFactor(1, 3);

  QListView* layers = m_form.listView;
  layers->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layers->setAlternatingRowColors(true);
  layers->setIconSize(QSize(16, 16));
  layers->setEditTriggers(QAbstractItemView::NoEditTriggers);

  QListView* presets = m_form.presetListView;
  presets->setSelectionBehavior(QAbstractItemView::SelectRows);
  presets->setAlternatingRowColors(true);
  presets->setEditTriggers(QAbstractItemView::NoEditTriggers);
  presets->setSelectionMode(QAbstractItemView::SingleSelection);

  // Goes through SlotReset to the filter instead of selecting rows, so layers without a row become
  // selectable too.
  auto* selectAll = new QAction(QStringLiteral("Select All"), layers);
  connect(selectAll, &QAction::triggered, this, &cLayerSelectionFilterWidget::SlotReset);
  layers->addAction(selectAll);
  layers->setContextMenuPolicy(Qt::ActionsContextMenu);

  // The models must be set before Initialize, because setModel gives the view a new selection
  // model, and that is the one Initialize has to connect.
  m_layerModel = new QStandardItemModel(this);
  layers->setModel(m_layerModel);
  m_presetModel = new QStringListModel(this);
  presets->setModel(m_presetModel);

  Initialize();
}

cLayerSelectionFilterWidget::~cLayerSelectionFilterWidget() = default;

void cLayerSelectionFilterWidget::SetDrawing(oDrawing* drawing)
{
  m_drawing = drawing;
  Initialize();
}

// Without a drawing nothing is filled or connected; SetDrawing runs this again when one arrives.
// The unique connections let it run for one drawing after another without a slot being called
// twice for one change.
void cLayerSelectionFilterWidget::Initialize()
{
  if (!m_drawing)
    return;
  Refresh();
  connect(m_form.listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &cLayerSelectionFilterWidget::LayerSelectionChanged, Qt::UniqueConnection);
  connect(m_form.presetListView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &cLayerSelectionFilterWidget::PresetSelectionChanged, Qt::UniqueConnection);
  const cDrawWindow* canvas = m_drawing->GetWindow();
  QWidget* window = canvas ? canvas->window() : nullptr;
  // The window's class is not known here, so the signal is looked up by name at run time and
  // connected in string form; a window without it is left alone.
  if (window && window->metaObject()->indexOfSignal("ParameterChanged()") >= 0) {
    connect(window, SIGNAL(ParameterChanged()), this, SLOT(ParameterChanged()), Qt::UniqueConnection);
    connect(window, SIGNAL(LayerVisibilityChanged()), this, SLOT(ParameterChanged()), Qt::UniqueConnection);
  }
}

QString cLayerSelectionFilterWidget::GetPresetKeyBase(int drawingType)
{
  // A package editor's DISPLAY keeps its presets under the board's prefix, so the
  // package shares them.
  const bool boardLayers = drawingType == emBoard || drawingType == emFootprint;
  return (boardLayers ? QStringLiteral("Brd.") : QString()) + QStringLiteral("CommandPopup.Display");
}

void cLayerSelectionFilterWidget::Refresh()
{
  if (!LayerFilterOf(m_drawing))
    return;
  RefreshPresets();
  RefreshLayers();
}

void cLayerSelectionFilterWidget::RefreshPresets()
{
  // Each preset adds one row and one set, so row 0 goes with the set of layers 0 to 255 and row n
  // with m_presetSets[n]. An entry that is passed over must add neither.
  m_presetSets.clear();
  QStringList rows{QStringLiteral("<All>")};
  cLayerSet all;
  all.InsertRange(0, 255);
  m_presetSets.push_back(all);
  const QString base = GetPresetKeyBase(m_drawing->GetSettings().GetMode());
  for (const QString& rest : KelvoRc.GetList(base)) {
    // A stored preset reads name;definition. A value that does not split into exactly two parts is
    // passed over, for example an empty one, which gives a single part.
    const QStringList parts = KelvoRc.GetStringWithDefault(base + rest, "").split(QLatin1Char(';'));
    if (parts.size() != 2)
      continue;
    cLayerSet layers;
    ResolveLayerSetDefinition(m_drawing, parts[1], layers, base, true);
    rows << QLatin1Char('<') + parts[0] + QLatin1Char('>');
    m_presetSets.push_back(layers);
  }
  m_presetModel->setStringList(rows);
}

void cLayerSelectionFilterWidget::RefreshLayers()
{
  const cSelectionFilter* filter = LayerFilterOf(m_drawing);
  if (!filter)
    return;
  const cLayerInfo& info = m_drawing->GetSettings().GetLayerInfo();
  // The vector selected holds row positions, not layer numbers. With layers 1, 16, 23 and 17
  // visible in that order and a filter that allows 16 and 17, m_layerRows becomes 1, 16, 17 and
  // selected becomes 1, 2.
  m_layerRows.clear();
  std::vector<int> selected;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_drawing->GetLayers())); oAny* layer = it.Current(); it.Next()) {
    const int number = layer->GetLayer() & 0xFF;
    if (!info.IsVisible(number) || number == 23 || number == 24)
      continue;
    if (filter->AllowsLayer(uint8_t(number)))
      selected.push_back(int(m_layerRows.size()));
    m_layerRows.push_back(uint8_t(number));
  }

  m_layerModel->clear();
  const int size = KelvoRc.GetInt(QStringLiteral("Interface.IconSize"), 16, true);
  const cDrawWindow* canvas = m_drawing->GetWindow();
  const int palette =
      canvas && canvas->GetDisplayDevice() ? canvas->GetDisplayDevice()->GetPaletteType() : int(bgWhite);
  for (uint8_t number : m_layerRows) {
    auto* item = new QStandardItem(QIcon(MakeLayerSwatch(size, info.colour[number], info.fill[number], palette)),
                                   QString::number(number) + QLatin1Char(' ') + m_drawing->GetLayerName(number));
    m_layerModel->appendRow(item);
  }

  QItemSelectionModel* selection = m_form.listView->selectionModel();
  // Unblocked, these calls would run LayerSelectionChanged, which writes to the filter and drops
  // the chosen preset. The view hears nothing either, hence the explicit repaint at the end.
  const bool blocked = selection->blockSignals(true);
  selection->clearSelection();
  for (int row : selected)
    selection->select(m_layerModel->index(row, 0), QItemSelectionModel::Select);
  selection->blockSignals(blocked);
  m_form.listView->viewport()->update();
}

void cLayerSelectionFilterWidget::ResetLayers()
{
  cSelectionFilter* filter = LayerFilterOf(m_drawing);
  if (!filter)
    return;
  cLayerSet all;
  all.InsertRange(1, 255);
  filter->SetSelectableLayers(all);
  Refresh();
}

// Receives only the rows whose state changed, so layers that have no row keep what the filter
// holds for them.
void cLayerSelectionFilterWidget::LayerSelectionChanged(const QItemSelection& selected,
                                                        const QItemSelection& deselected)
{
  cSelectionFilter* filter = LayerFilterOf(m_drawing);
  if (!filter)
    return;
  const auto apply = [&](const QItemSelection& ranges, bool on) {
    for (const QModelIndex& index : ranges.indexes())
      if (index.row() >= 0 && size_t(index.row()) < m_layerRows.size())
        filter->SetLayer(m_layerRows[size_t(index.row())], on);
  };
  apply(selected, true);
  apply(deselected, false);
  // A choice made by hand need not match the preset any more. Calling clear drops the current
  // index as well as the selection, so a click on the same preset counts as a row change again and
  // reapplies it.
  QItemSelectionModel* presets = m_form.presetListView->selectionModel();
  const bool blocked = presets->blockSignals(true);
  presets->clear();
  presets->blockSignals(blocked);
  m_form.presetListView->viewport()->update();
}

void cLayerSelectionFilterWidget::PresetSelectionChanged(const QModelIndex& current)
{
  cSelectionFilter* filter = LayerFilterOf(m_drawing);
  if (!filter || !current.isValid() || current.row() < 0 || size_t(current.row()) >= m_presetSets.size())
    return;
  filter->SetSelectableLayers(m_presetSets[size_t(current.row())]);
  // Only the layer rows are rebuilt; a full Refresh would reset the preset list and lose the row
  // just chosen.
  RefreshLayers();
}

void cLayerSelectionFilterWidget::ParameterChanged()
{
  Refresh();
}

void cLayerSelectionFilterWidget::SlotReset()
{
  ResetLayers();
}
