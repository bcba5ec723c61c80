// The inspector page of a drawing while nothing of it is selected. For a board it
// offers the board's statistics in a section of their own, which follows every edit.
// Nothing on it is applied, so it never lets its owner close by itself.
#pragma once

#include "Document/Observer.h"
#include "UI/Inspector/boardinformation.h"
#include "UI/Inspector/inspector.h"
#include "dialogs/widgets/foldwidget.h"

#include <QPointer>

#include <memory>

class QVBoxLayout;
class cDrawingInspector;
class oDrawing;

// Tells the page at the end of a step whether the drawing changed in it, and the
// board's table each change as it happens, so that the table can follow it.
class cDrawingChangeObserver : public cObserver {
public:
  cDrawingChangeObserver(oDrawing* drawing, cDrawingInspector* inspector);

  void OnObjectAdded(oAny* object) override;
  void OnObjectRemoved(oAny* object) override;
  void OnObjectChanged(oAny* object, oAny* oldCopy) override;
  void ProcessChanges() override;
  // An undo changes the board as a step does, and not every undo is followed by the end
  // of a step (a command takes back a step that turned out refused, and goes on).
  void ProcessUndoneChanges() override { ProcessChanges(); }

  bool IsDirty() const { return dirty; }

private:
  oDrawing* drawing;
  cDrawingInspector* inspector;
  bool dirty = false;
};

class cDrawingInspector : public cInspector {
  Q_OBJECT
public:
  cDrawingInspector(oDrawing* drawing, const cInspectorViewState& state, QWidget* parent = nullptr);
  ~cDrawingInspector() override;

  bool ApplyAndRebuild() override { return false; }
  bool Apply() override { return false; }

  // Null until the section is first shown unfolded.
  cBoardInformation* GetBoardInformation() const { return boardInformation; }
  // Null for drawings that are no board.
  cFoldWidget* GetBoardInformationFold() const { return boardInformationFold; }
  cDrawingChangeObserver* GetObserver() const { return observer.get(); }

public slots:
  void Rebuild();
  void SaveFoldStates();
  // Builds the board's table on the section's first unfolding, and brings it up to
  // date once it is there.
  void ResetAfterStateChanged() override;

private:
  bool ShowsBoard() const;

  QPointer<cBoardInformation> boardInformation;
  oDrawing* drawing;
  std::unique_ptr<cDrawingChangeObserver> observer;
  QPointer<cFoldWidget> boardInformationFold;
  QVBoxLayout* layout = nullptr;
};
