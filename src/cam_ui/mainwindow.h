// The form that hosts the board editor's side tool bar: the tall buttons for the
// manufacturing fly-out and for the MCAD product. The editor takes the tool bar onto its
// drawing area; the window itself is never shown.
#pragma once

#include <QMainWindow>

class QAction;
class QToolBar;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow {
  Q_OBJECT
public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // "manufactureBtn", "actionhalcynSync", "actionhalcynTeam".
  QAction* ManufacturingAction() const;
  QAction* HalcynSyncAction() const;
  QAction* HalcynTeamAction() const;
  // "sideToolBar", holding the three actions in that order.
  QToolBar* SideToolBar() const;

private:
  Ui::MainWindow* ui = nullptr;
};
