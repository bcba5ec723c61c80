/*
 * Shows the object types a drawing offers as a sorted list whose selected rows are the types its
 * selection filter lets through. Refresh carries the filter's state into the list, and
 * TypeSelectionChanged carries the user's clicks back into the filter and redraws the canvas.
 * m_typeRows links the two directions: its entry at a row is the type code shown there, so it must
 * be rebuilt together with the model. Refresh blocks the selection signals while it restores the
 * rows, which keeps the two directions from feeding each other.
 */
#include "UI/TypeSelectionFilterWidget.h"

#include "Document/DocumentSelection.h"
#include "UI/Inspector/selectionfilterlistview.h"
#include "editor/drawwindow.h"
#include "model/o_drawin.h"
#include "model/objecttypes.h"
#include "settings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Null without a drawing, and every user of the filter returns early on null; a list left without
// a drawing therefore ignores clicks.
cSelectionFilter* TypeFilterOf(oDrawing* drawing)
{
  return drawing ? drawing->GetSettings().GetSelectionFilter().data() : nullptr;
}

void BuildTypeForm(QWidget* widget, cTypeSelectionFilterWidget::tForm& form)
{
  if (widget->objectName().isEmpty())
    widget->setObjectName(QStringLiteral("TypeSelectionFilterWidget"));
  widget->resize(400, 469);
  widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  widget->setMinimumSize(0, 150);
  widget->setWindowTitle(QCoreApplication::translate("TypeSelectionFilterWidget", "Form"));
  form.verticalLayout_2 = new QVBoxLayout(widget);
  form.verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  form.verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  form.listView = new cSelectionFilterListView(widget);
  form.listView->setObjectName(QStringLiteral("listView"));
  form.listView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  form.listView->setMinimumSize(0, 0);
  form.listView->setFocusPolicy(Qt::NoFocus);
  form.verticalLayout_2->addWidget(form.listView);
}

} // namespace

cTypeSelectionFilterWidget::cTypeSelectionFilterWidget(oDrawing* drawing, QWidget* parent)
  : QWidget(parent), m_drawing(drawing)
{
  BuildTypeForm(this, m_form);
  cSelectionFilterListView* list = m_form.listView;
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setAlternatingRowColors(true);
  list->setIconSize(QSize(16, 16));
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_model = new QStandardItemModel(this);
  list->setModel(m_model);
  auto* selectAll = new QAction(QStringLiteral("Select All"), list);
  connect(selectAll, &QAction::triggered, this, &cTypeSelectionFilterWidget::SlotReset);
  list->addAction(selectAll);
  list->setContextMenuPolicy(Qt::ActionsContextMenu);
  Initialize();
}

cTypeSelectionFilterWidget::~cTypeSelectionFilterWidget() = default;

void cTypeSelectionFilterWidget::SetDrawing(oDrawing* drawing)
{
  m_drawing = drawing;
  Initialize();
}

void cTypeSelectionFilterWidget::Initialize()
{
  // With no drawing the old rows stay in the list.
  if (!m_drawing)
    return;
  Refresh();
  // Runs again for each new drawing while the list keeps its selection model, so the unique
  // connection prevents a click from being handled twice.
  connect(m_form.listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &cTypeSelectionFilterWidget::TypeSelectionChanged, Qt::UniqueConnection);
  const cDrawWindow* canvas = m_drawing->GetWindow();
  QWidget* window = canvas ? canvas->window() : nullptr;
  // The signal is looked up by name because the window is known here only as a QWidget; a window
  // without it is simply not connected.
  if (window && window->metaObject()->indexOfSignal("ParameterChanged()") >= 0)
    connect(window, SIGNAL(ParameterChanged()), this, SLOT(ParameterChanged()), Qt::UniqueConnection);
}

void cTypeSelectionFilterWidget::Refresh()
{
  const cSelectionFilter* filter = TypeFilterOf(m_drawing);
  if (!filter)
    return;
  m_typeRows.clear();
  m_selectedCodes.clear();
  const cLayerSet offered = m_drawing->GetSettings().GetDefaultSelectionTypes();
  // First and Last are asked only of a set that has members.
  if (offered.Any())
    for (int code = offered.First(); code <= offered.Last(); ++code)
      if (offered.Contains(code)) {
        m_typeRows.push_back(code);
        if (filter->AllowsType(code))
          m_selectedCodes.push_back(code);
      }
  // QString's operator< compares the UTF-16 code units, so case matters.
  std::sort(m_typeRows.begin(), m_typeRows.end(),
            [](int32_t a, int32_t b) { return GetObjectTypeName(a) < GetObjectTypeName(b); });

  // Clearing resets the model, and a selection model drops its selection on a reset without
  // emitting selectionChanged, so no type is switched off here.
  m_model->clear();
  for (int32_t code : m_typeRows)
    m_model->appendRow(new QStandardItem(GetObjectTypeIcon(code), GetObjectTypeName(code)));

  QItemSelectionModel* selection = m_form.listView->selectionModel();
  // Unblocked, clearing the selection would reach TypeSelectionChanged and switch the types off in
  // the filter itself. The earlier blocking state is put back afterwards.
  const bool blocked = selection->blockSignals(true);
  selection->clearSelection();
  for (int32_t code : m_selectedCodes) {
    // Sorting has moved the codes, so the row is looked up: if codes 3 and 7 are named "Wire" and
    // "Pad", the rows hold 7, 3 and code 3 is selected at row 1.
    const auto row = std::find(m_typeRows.begin(), m_typeRows.end(), code);
    if (row != m_typeRows.end())
      selection->select(m_model->index(int(row - m_typeRows.begin()), 0), QItemSelectionModel::Select);
  }
  selection->blockSignals(blocked);
  // The view missed the blocked selection signals and has to be told to repaint.
  m_form.listView->viewport()->update();
}

void cTypeSelectionFilterWidget::RedrawCanvas()
{
  if (cDrawWindow* canvas = m_drawing ? m_drawing->GetWindow() : nullptr)
    canvas->Redraw(false);
}

void cTypeSelectionFilterWidget::ResetTypes()
{
  cSelectionFilter* filter = TypeFilterOf(m_drawing);
  if (!filter)
    return;
  // The filter is set first, for Refresh reads the selected rows back from it.
  filter->SetTypes(m_drawing->GetSettings().GetDefaultSelectionTypes());
  RedrawCanvas();
  Refresh();
}

void cTypeSelectionFilterWidget::TypeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
  cSelectionFilter* filter = TypeFilterOf(m_drawing);
  if (!filter)
    return;
  const auto apply = [&](const QItemSelection& ranges, bool on) {
    // Only differences arrive. With A, B and C selected, a plain click on B reports A and C as
    // deselected and nothing as selected, so B's type stays on untouched. Rows outside m_typeRows
    // are ignored.
    for (const QModelIndex& index : ranges.indexes())
      if (index.row() >= 0 && size_t(index.row()) < m_typeRows.size())
        filter->SetType(m_typeRows[size_t(index.row())], on);
  };
  apply(selected, true);
  apply(deselected, false);
  RedrawCanvas();
}

void cTypeSelectionFilterWidget::ParameterChanged()
{
  // Takes the filter's present state into the list and writes nothing back.
  Refresh();
}

void cTypeSelectionFilterWidget::SlotReset()
{
  ResetTypes();
}
