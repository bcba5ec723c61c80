// Docking the panels of a design document in an editor window.
#pragma once

#include <Qt>

class DocumentPanelView;
class QMainWindow;

// The kind of a main window (eWindowKind); -1 for a window that is none of ours.
int GetWindowKind(const QMainWindow* window);

// Docks the panel in the area, makes the window its parent and tells the panel the
// window's kind.
void AddDocumentPanel(QMainWindow* window, DocumentPanelView* panel, Qt::DockWidgetArea area);
