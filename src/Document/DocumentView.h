// Anything that shows a design document and follows a selection model of it: the
// drawing canvas and the dock panels of the editor windows.
#pragma once

#include "UI/Inspector/DocumentSelectionModel.h"
#include "editor/dockwidget.h"

#include <QString>

#include <memory>
#include <string>

class IDesignDocument;

class IDocumentView : public iDocumentSelectionModel::Observer
{
public:
  ~IDocumentView() override = default;
  // Panels answer their panel name.
  virtual std::string GetName() const = 0;
  virtual void OnViewActivated() = 0;
  virtual void OnViewDeactivated() = 0;
  virtual void OnViewRefresh() = 0;
  // A view that has nothing to show for its document stays hidden.
  virtual bool IsAvailable() const = 0;
  virtual IDesignDocument* GetDocument() const = 0;
  virtual void SetDocument(IDesignDocument* document) = 0;
  virtual std::shared_ptr<const cDocumentSelectionModel> GetSelectionModel() const = 0;
  virtual std::shared_ptr<cDocumentSelectionModel> GetSelectionModel() = 0;
};

class DocumentView : public IDocumentView
{
public:
  // Without a document; the view observes its own selection model from the start.
  DocumentView();
  DocumentView(const DocumentView&) = delete;
  DocumentView& operator=(const DocumentView&) = delete;
  ~DocumentView() override;

  void OnSelectionChanged(const iDocumentSelection& selected, const iDocumentSelection& deselected) override {}
  void OnSelectionCleared() override {}
  std::string GetName() const override { return "Default View"; }
  void OnViewActivated() override {}
  void OnViewDeactivated() override {}
  void OnViewRefresh() override {}
  bool IsAvailable() const override { return true; }
  IDesignDocument* GetDocument() const override { return m_document; }
  void SetDocument(IDesignDocument* document) override;
  std::shared_ptr<const cDocumentSelectionModel> GetSelectionModel() const override { return m_selectionModel; }
  std::shared_ptr<cDocumentSelectionModel> GetSelectionModel() override { return m_selectionModel; }

private:
  IDesignDocument* m_document = nullptr;
  std::shared_ptr<cDocumentSelectionModel> m_selectionModel;
};

// The base of the dock panels of an editor window. A panel that is not available is
// kept hidden whatever was asked; the request is remembered and applied again by
// ReapplyVisibility.
class DocumentPanelView : public DockWidget, public DocumentView
{
  Q_OBJECT
public:
  DocumentPanelView(const QString& name, IDesignDocument* document, QWidget* parent);
  // Leaves the view list of its document.
  ~DocumentPanelView() override;

  std::string GetName() const override { return m_name.toStdString(); }
  void OnViewActivated() override {}
  virtual int GetWindowKind() const { return m_windowKind; }
  virtual void SetWindowKind(int kind) { m_windowKind = kind; }
  // Whether the window's menu offers the panel's toggle, and the window keeps whether
  // the user closed it.
  virtual bool OffersMenuToggle() const { return true; }
  // A panel that adds its toggle itself once it applies, not when it is docked.
  virtual bool DefersMenuToggle() const { return false; }

  void setVisible(bool visible) override;
  void ReapplyVisibility() { setVisible(m_visibilityRequested); }

private:
  QString m_name;
  int m_windowKind = -1;
};
