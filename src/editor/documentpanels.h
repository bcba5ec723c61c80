// Docking the panels of a design document in an editor window, keeping whether the
// user closed them, and letting floating panels follow the focus between windows.
#pragma once

#include <QString>
#include <Qt>

#include <memory>

class DocumentPanelView;
class QMainWindow;
class QSettings;

// The kind the focus follows for the control panel's window.
constexpr int ControlPanelFocusKind = 9;

// The kind of a main window (eWindowKind); -1 for a window that is none of ours.
int GetWindowKind(const QMainWindow* window);

// Where the panels' closed state lives between runs: the platform's settings store of
// "Velmonte" and "Kelvo <version>", not the program's own settings.
std::unique_ptr<QSettings> OpenPanelStateStore();

// The window kind a window title stands for: the first of "Board", "Library",
// "Schematic" and "Control Panel" it holds gives 0, 4, 5 or 9; none gives -1.
int GetFocusKindOfTitle(const QString& title);

// Docks the panel where the window's layout had it (else in the area), makes the
// window its parent and tells the panel the window's kind. An editor window also
// keeps the panel in its panel map, restores whether the user closed it, offers its
// toggle in the View menu and refreshes its parameter bar when the panel shows or hides.
void AddDocumentPanel(QMainWindow* window, DocumentPanelView* panel, Qt::DockWidgetArea area);
