// The form that hosts the board editor's side tool bar: the buttons for the
// manufacturing fly-out and for the MCAD product. The editor takes the tool bar onto its
// canvas; the form itself is never shown.
#pragma once

#include <QMainWindow>

class QAction;
class QToolBar;

class MainWindow : public QMainWindow
{
  Q_OBJECT
public:
  explicit MainWindow(QWidget* parent = nullptr);

  QAction* GetManufacturingAction() const { return manufacturing; }
  QAction* GetHalcynAction() const { return halcyn; }
  QAction* GetPublishToHalcynTeamAction() const { return publish; }
  // Object name "sideToolBar".
  QToolBar* GetSideToolBar() const { return toolBar; }

private:
  QAction* manufacturing = nullptr;
  QAction* halcyn = nullptr;
  QAction* publish = nullptr;
  QToolBar* toolBar = nullptr;
};
