// The object inspector panel of an editor window. It follows the drawing's own
// selection: after each finished step or handled event it shows the drawing when
// nothing is selected, one object's page, or the page of several objects.
#pragma once

#include "Document/DocumentView.h"
#include "Document/Observer.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QMainWindow;
class cDocumentObjectInspectorView;
class cObjectInspector;
class oAny;
class oDrawing;

// True when the document's drawing has objects to inspect: a board, a schematic, or
// a library whose current edit object is a symbol or a package.
bool HasInspectableObjects(const IDesignDocument* document);

// Marks what may change the shown page and rebuilds it once the step or event is over.
// Objects that come or go only matter while they are selected.
class cObjectInspectorSelectionObserver : public cObserver
{
public:
  cObjectInspectorSelectionObserver(IDesignDocument* document, cDocumentObjectInspectorView* view);

  void OnObjectAdded(oAny* object) override;
  void OnObjectRemoved(oAny* object) override;
  void OnSettingsChanged(cSettingsStore*) override { dirty = true; }
  void OnObjectSelected(oAny*) override { dirty = true; }
  void OnObjectsSelected(const std::vector<oAny*>&) override { dirty = true; }
  void OnObjectDeselected(oAny*) override { dirty = true; }
  void OnObjectsDeselected(const std::vector<oAny*>&) override { dirty = true; }
  void ProcessChanges() override { Refresh(); }
  void OnEvent(const cEvent&) override { Refresh(); }
  // An undo may take selected objects away, and not every undo is followed by the end
  // of a step: a page must not stay on objects that are gone.
  void ProcessUndoneChanges() override { Refresh(); }

  void Refresh();
  bool IsDirty() const { return dirty; }

private:
  oDrawing* GetDrawing() const;

  IDesignDocument* document;
  cDocumentObjectInspectorView* view;
  bool dirty = false;
  bool selectionShown = false;
};

class cDocumentObjectInspectorView : public DocumentPanelView
{
  Q_OBJECT
public:
  cDocumentObjectInspectorView(IDesignDocument* document, QMainWindow* window);
  ~cDocumentObjectInspectorView() override;

  bool IsAvailable() const override { return HasInspectableObjects(GetDocument()); }
  // The toggle joins the window's menu the first time the panel applies.
  bool DefersMenuToggle() const override { return !IsAvailable(); }
  void SetDocument(IDesignDocument* document) override;

  // Null shows the drawing, as does any object while the panel does not apply.
  void ShowObject(oAny* object);
  void ShowObjects(const QList<oAny*>& objects);

  // Nested: the page is rebuilt once, when the outermost suspension ends.
  void SuspendUpdates();
  void ResumeUpdates();

  cObjectInspector* GetInspector() const { return inspector; }
  cObjectInspectorSelectionObserver* GetObserver() const { return observer.get(); }

public slots:
  void OnDrawingTypeChanged();

private:
  cObjectInspector* inspector = nullptr;
  QPointer<QMainWindow> window;
  std::unique_ptr<cObjectInspectorSelectionObserver> observer;
};
