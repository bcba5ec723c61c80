// The interface through which the views and panels of an editor window see the
// drawing they belong to.
#pragma once

#include <string>
#include <vector>

class IDocumentView;
class cObserver;

class IDesignDocument
{
public:
  virtual ~IDesignDocument() = default;
  virtual void AddView(IDocumentView* view) = 0;
  virtual void RemoveView(IDocumentView* view) = 0;
  virtual int GetViewCount() const = 0;
  virtual IDocumentView* GetView(int index) const = 0;
  virtual IDocumentView* FindView(const std::string& name) const = 0;
  virtual void AddObserver(cObserver* observer) = 0;
  virtual void RemoveObserver(cObserver* observer) = 0;
};

// Keeps the views attached to a drawing; it owns none of them, and the same view may
// be attached more than once.
class DesignDocument : public IDesignDocument
{
public:
  void AddView(IDocumentView* view) override { m_views.push_back(view); }
  void RemoveView(IDocumentView* view) override;
  int GetViewCount() const override { return int(m_views.size()); }
  IDocumentView* GetView(int index) const override;
  IDocumentView* FindView(const std::string& name) const override;
  // A document without observers ignores them; the drawing passes them to its manager.
  void AddObserver(cObserver* observer) override {}
  void RemoveObserver(cObserver* observer) override {}

private:
  std::vector<IDocumentView*> m_views;
};
