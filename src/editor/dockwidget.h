// The program's dock widget: a side panel of a main window that carries a name under
// which its place and state are saved.
#pragma once

#include <QDockWidget>
#include <QString>

class DockWidget : public QDockWidget
{
  Q_OBJECT
public:
  // The title also names the dock for its saved state.
  DockWidget(const QString& title, QWidget* parent = nullptr);
  ~DockWidget() override;

  // Whether the owner asked the dock to be shown; a derived dock may keep itself
  // hidden while it has nothing to show.
  bool IsVisibilityRequested() const { return m_visibilityRequested; }

protected:
  bool m_visibilityRequested = false;
};
