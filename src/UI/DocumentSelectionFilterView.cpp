/*
 * Builds a dock panel with a list of types and, for boards and footprints, a list of layers,
 * stacked in a splitter above a Reset button. The constructor takes over the document first,
 * because both section builders read the drawing from the member it sets. Later document changes
 * pass through SetDocument to whichever lists exist, while a change of drawing type adds or
 * removes the layers section. Either list pointer may be null, so each use of one checks it.
 */
#include "UI/DocumentSelectionFilterView.h"

#include "UI/Inspector/DocumentObjectInspectorView.h"
#include "UI/LayerSelectionFilterWidget.h"
#include "UI/TypeSelectionFilterWidget.h"
#include "dialogs/widgets/designmanagerbase.h"
#include "editor/editorwindow.h"
#include "model/o_drawin.h"
#include "settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Adding the list to the layout makes it a child of the section, so deleting the section deletes
// the list with it.
QWidget* MakeFilterSection(QWidget* parent, const QString& title, QWidget* list)
{
  auto* section = new QWidget(parent);
  section->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(title, section));
  layout->addWidget(list);
  return section;
}

} // namespace

cDocumentSelectionFilterView::cDocumentSelectionFilterView(IDesignDocument* document, QMainWindow* window)
  : DocumentPanelView(QStringLiteral("Selection Filter"), document, window), m_window(window)
{
  // No list exists yet, so this call only sets the drawing and informs the base class.
  if (document)
    SetDocument(document);
  m_content = new QWidget;
  m_content->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(m_content);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->setAlignment(Qt::AlignTop);
  m_splitter = new QSplitter(Qt::Vertical, m_content);
  layout->addWidget(m_splitter);
  CreateTypesSection();
  UpdateLayersSection();

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch();
  auto* reset = new QPushButton(QStringLiteral("Reset"), m_content);
  connect(reset, &QPushButton::clicked, this, &cDocumentSelectionFilterView::ResetFilters);
  row->addWidget(reset);
  layout->addLayout(row);

  InstallScrollArea();
  if (auto* editor = qobject_cast<cEditorWindow*>(window))
    connect(editor, &cEditorWindow::DrawingTypeChanged, this, &cDocumentSelectionFilterView::DrawingTypeChanged);
}

cDocumentSelectionFilterView::~cDocumentSelectionFilterView()
{
  if (m_content)
    m_content->deleteLater();
}

bool cDocumentSelectionFilterView::IsAvailable() const
{
  return HasInspectableObjects(GetDocument());
}

void cDocumentSelectionFilterView::SetDocument(IDesignDocument* document)
{
  // Null for a document that is not a drawing; the lists are then handed null too. The layers
  // section is not added or removed here.
  m_drawing = dynamic_cast<oDrawing*>(document);
  DocumentPanelView::SetDocument(document);
  if (m_typeList)
    m_typeList->SetDrawing(m_drawing);
  if (m_layerList)
    m_layerList->SetDrawing(m_drawing);
}

void cDocumentSelectionFilterView::CreateTypesSection()
{
  if (m_typesSection)
    return;
  m_typeList = new cTypeSelectionFilterWidget(m_drawing);
  m_typesSection = MakeFilterSection(m_content, QStringLiteral("Types"), m_typeList);
  m_splitter->addWidget(m_typesSection);
}

void cDocumentSelectionFilterView::UpdateLayersSection()
{
  // Without a drawing there is no mode to go by, and the section stays as it is.
  if (!m_drawing)
    return;
  const int type = m_drawing->GetSettings().GetMode();
  if (type == emBoard || type == emFootprint) {
    // A change from emBoard to emFootprint keeps the existing list; leaving both modes removes it,
    // and coming back builds a new one.
    if (m_layersSection)
      return;
    m_layerList = new cLayerSelectionFilterWidget(m_drawing);
    m_layersSection = MakeFilterSection(m_content, QStringLiteral("Layers"), m_layerList);
    m_splitter->addWidget(m_layersSection);
  } else if (m_layersSection) {
    m_layersSection->deleteLater();
    // Until the deferred deletion the old section must not take part in the layout.
    m_layersSection->hide();
    // Cleared at once, not when the deletion runs: SetDocument and ResetFilters then skip the
    // dying list, and a return to a board can build a new section straight away.
    m_layersSection = nullptr;
    m_layerList = nullptr;
  }
}

void cDocumentSelectionFilterView::InstallScrollArea()
{
  auto* container = new QWidget;
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new cVerticalScrollArea(container);
  scroll->setWidget(m_content);
  scroll->UpdateMargins();
  layout->addWidget(scroll);
  setWidget(container);
}

void cDocumentSelectionFilterView::DrawingTypeChanged()
{
  if (IsAvailable()) {
    UpdateLayersSection();
    if (auto* editor = qobject_cast<cEditorWindow*>(m_window))
      editor->AddPanelToggleAction(toggleViewAction());
  }
  // Runs for an unavailable panel as well, since availability may have just ended.
  ReapplyVisibility();
}

void cDocumentSelectionFilterView::ResetFilters()
{
  if (m_typeList)
    m_typeList->ResetTypes();
  if (m_layerList)
    m_layerList->ResetLayers();
}
