// The widget inside the inspector dock: it always holds one page, built for what the
// dock was told to show, and carries the user's choices from each page to the next.
#pragma once

#include "UI/Inspector/inspector.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class IDesignDocument;
class cVerticalScrollArea;
class oAny;
class oDrawing;

class cObjectInspector : public QWidget
{
  Q_OBJECT
public:
  // The callables are the dock's, handed to every page it shows; either may be empty.
  cObjectInspector(IDesignDocument* document, QObject* editorWindow, std::function<void()> suspendUpdates,
                   std::function<void()> resumeUpdates, QWidget* parent = nullptr);
  ~cObjectInspector() override;

  // Without a document the page becomes the empty one, so that no page outlives the
  // drawing it shows.
  void SetDocument(IDesignDocument* document);
  void ShowDrawing();
  void ShowObject(oAny* object);
  void ShowObjects(const QList<oAny*>& objects);
  // The outgoing page is deleted only once control is back in the event loop: it may be
  // replaced from within its own handlers. A null page leaves the area empty.
  void SetContent(QWidget* content);
  void SaveInspectorState();

  oDrawing* GetDrawing() const { return drawing; }
  QWidget* GetContent() const { return content; }
  const cInspectorViewState& GetViewState() const { return viewState; }
  cVerticalScrollArea* GetScrollArea() const { return scrollArea; }

public slots:
  void OnParameterChanged();

private:
  oDrawing* drawing = nullptr;
  QPointer<QObject> editorWindow;
  QPointer<QWidget> content;
  cInspectorViewState viewState;
  cVerticalScrollArea* scrollArea = nullptr;
  std::function<void()> suspendUpdates;
  std::function<void()> resumeUpdates;
};
