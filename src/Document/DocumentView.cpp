/*
 * Ties a view to its document and selection model: construction registers the view as an observer,
 * destruction takes it off again, and a panel also leaves its document's view list.
 */
#include "Document/DocumentView.h"

#include "Document/DesignDocument.h"

DocumentView::DocumentView() : m_selectionModel(std::make_shared<cDocumentSelectionModel>())
{
  m_selectionModel->AddObserver(this);
}

DocumentView::~DocumentView()
{
  // The model is handed out by shared pointer and can outlive the view, so it must not keep a
  // pointer to it.
  m_selectionModel->RemoveObserver(this);
}

void DocumentView::SetDocument(IDesignDocument* document)
{
  m_document = document;
  m_selectionModel->SetDocument(document);
}

DocumentPanelView::DocumentPanelView(const QString& name, IDesignDocument* document, QWidget* parent)
  : DockWidget(name, parent), m_name(name)
{
  SetDocument(document);
}

DocumentPanelView::~DocumentPanelView()
{
  if (IDesignDocument* document = GetDocument())
    document->RemoveView(this);
}

void DocumentPanelView::setVisible(bool visible)
{
  m_visibilityRequested = visible;
  DockWidget::setVisible(visible && IsAvailable());
}
