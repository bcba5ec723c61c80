// The three editor windows: a board, a schematic and a library. Each is the common
// editor window with what only its kind of document needs.
#pragma once

#include "Document/ManagedRef.h"
#include "editor/editorwindow.h"
#include "u_ctrl/commandpopup.h"

#include <QString>

class cAutorouterIndicator;
class cSimulationMenu;
class oAny;

class cBoardEditorWindow : public cEditorWindow {
  Q_OBJECT
public:
  // The handle is released at the end; the window keeps its own.
  explicit cBoardEditorWindow(ManagedRef document);
  // Keeps the layout for the next board window.
  ~cBoardEditorWindow() override;

  // The board's layers, its current layer and bend, a fresh start and its observers.
  void SetDocument(const ManagedRef& document) override;
  // The design-block icon for a design block, else the board's; the title follows.
  virtual void UpdateWindowIcon();
  cAutorouterIndicator* GetAutorouterIndicator() const { return autorouterIndicator; }

private:
  cAutorouterIndicator* autorouterIndicator = nullptr;
};

class cSchematicEditorWindow : public cEditorWindow {
  Q_OBJECT
public:
  // Shows the sheet of that number once the document is attached.
  cSchematicEditorWindow(ManagedRef document, int sheet);
  ~cSchematicEditorWindow() override;

  virtual void UpdateWindowIcon();
  cSimulationMenu* GetSimulationMenu() const { return simulationMenu; }
  cMenuCommandPopup& GetSimulationPopup() { return simulationPopup; }

public slots:
  void slotToggleSimulationMenu(bool Checked);
  // "Simulation.ShowMenu" shows or hides the simulation bar.
  void slotAdjustSchUserInterface();

private:
  cSimulationMenu* simulationMenu = nullptr;
  cMenuCommandPopup simulationPopup;
};

class cLibraryEditorWindow : public cEditorWindow {
  Q_OBJECT
public:
  // checkForUpdates: whether a managed library is checked for a newer version.
  cLibraryEditorWindow(ManagedRef document, bool checkForUpdates);
  ~cLibraryEditorWindow() override;

  void SetDocument(const ManagedRef& document) override;
  bool IsCheckingForUpdates() const { return checkForUpdates; }

signals:
  void LibraryUpdated(int value, QString status);

private:
  bool checkForUpdates = false;
  bool firstPaintHandled = false;
};
