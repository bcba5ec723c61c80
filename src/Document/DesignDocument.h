// The interface through which the views and panels of an editor window see the
// drawing they belong to.
#pragma once

#include <string>
#include <vector>

class IDocumentView;
class QMainWindow;
class cObserver;

class IDesignDocument
{
public:
  virtual ~IDesignDocument() = default;
  virtual std::string GetDocumentTitle() const = 0;
  virtual std::string GetDocumentPath() const = 0;
  virtual std::string GetDocumentKind() const = 0;
  virtual void RefreshDocument() = 0;
  virtual void AddView(IDocumentView* view) = 0;
  virtual void RemoveView(IDocumentView* view) = 0;
  virtual int GetViewCount() const = 0;
  virtual IDocumentView* GetView(int index) const = 0;
  virtual IDocumentView* FindView(const std::string& name) const = 0;
  virtual void AddObserver(cObserver* observer) = 0;
  virtual void RemoveObserver(cObserver* observer) = 0;
  // Builds the dock panels that fit the kind of the editor window and docks them.
  virtual void CreatePanelViews(QMainWindow* window) = 0;
};

// Keeps the views attached to a drawing; it owns none of them, and the same view may
// be attached more than once.
class DesignDocument : public IDesignDocument
{
public:
  std::string GetDocumentTitle() const override { return "NOT IMPLEMENTED YET"; }
  std::string GetDocumentPath() const override { return "NOT IMPLEMENTED YET"; }
  std::string GetDocumentKind() const override { return "NOT IMPLEMENTED YET"; }
  void RefreshDocument() override {}
  void AddView(IDocumentView* view) override { m_views.push_back(view); }
  void RemoveView(IDocumentView* view) override;
  int GetViewCount() const override { return int(m_views.size()); }
  IDocumentView* GetView(int index) const override;
  IDocumentView* FindView(const std::string& name) const override;
  // A document without observers ignores them; the drawing passes them to its manager.
  void AddObserver(cObserver* observer) override {}
  void RemoveObserver(cObserver* observer) override {}
  // Board editor: design manager, inspector, selection filter; library editor:
  // inspector, selection filter; schematic editor: sheets, inspector, selection
  // filter, design manager. The panels go to the left dock area, stacked as tabs on
  // the first; other windows get none.
  void CreatePanelViews(QMainWindow* window) override;

private:
  std::vector<IDocumentView*> m_views;
};
