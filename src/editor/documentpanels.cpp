/*
 * Docks document panels in a window, remembers across sessions which of them were closed, and
 * shows or hides them as the focus moves between windows. AddDocumentPanel enters a panel in the
 * editor window's list, which the saving, closing, focus and removal code then walks. The closed
 * states live in a settings store under keys made from the panels' object names, so a changed
 * object name loses its stored state.
 */
#include "editor/documentpanels.h"

#include "Document/DesignDocument.h"
#include "Document/DocumentView.h"
#include "application/version.h"
#include "editor/basewindow.h"
#include "editor/editorwindow.h"
#include "u_ctrl/pulldownmenu.h"

#include <QAction>
#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QSettings>
#include <QWindow>

#include <utility>

// Gives -1 for null and for a window that is no cBaseWindow.
int GetWindowKind(const QMainWindow* window)
{
  const auto* base = qobject_cast<const cBaseWindow*>(window);
  return base ? base->GetWindowKind() : -1;
}

std::unique_ptr<QSettings> OpenPanelStateStore()
{
  // The version is part of the name, so each program version keeps panel states of its own.
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmonte"),
                                     QStringLiteral("Kelvo ") + GetVersionString());
}

int GetFocusKindOfTitle(const QString& title)
{
  // In this order: a board's title that also names its schematic counts as a board.
  static const std::pair<const char*, int> kinds[] = {
    {"Board", wkBoard}, {"Library", wkLibrary}, {"Schematic", wkSchematic}, {"Control Panel", ControlPanelFocusKind}};
  for (const auto& kind : kinds)
    if (title.contains(QLatin1String(kind.first)))
      return kind.second;
  return -1;
}

void AddDocumentPanel(QMainWindow* window, DocumentPanelView* panel, Qt::DockWidgetArea area)
{
  if (!window || !panel)
    return;
  // Succeeds when the window's restored layout holds a place for a dock of this object name; the
  // given area serves only as the fallback.
  if (!window->restoreDockWidget(panel))
    window->addDockWidget(area, panel);
  auto* editor = qobject_cast<cEditorWindow*>(window);
  if (editor)
    editor->InsertDocumentPanel(panel);
  panel->setParent(window);
  panel->SetWindowKind(GetWindowKind(window));
  if (!editor)
    return;
  if (panel->OffersMenuToggle()) {
    const std::unique_ptr<QSettings> store = OpenPanelStateStore();
    // Set after docking, because DockWidget clears its closed flag on reaching a dock area. This
    // only marks the panel; KeepClosedDocumentPanelsClosed does the hiding.
    panel->SetClosed(editor->IsDocumentPanelStoredClosed(*store, panel));
    if (!panel->DefersMenuToggle())
      editor->AddPanelToggleAction(panel->toggleViewAction());
  }
  // Connected last, so the visibility changes caused by docking above do not reach
  // ParameterChanged.
  QObject::connect(panel, &QDockWidget::visibilityChanged, editor, &cEditorWindow::ParameterChanged);
}

// ---- The panel map of an editor window ----

void cEditorWindow::InsertDocumentPanel(DocumentPanelView* panel)
{
  if (panel && !m_documentPanels.contains(panel))
    m_documentPanels.append(panel);
}

DocumentPanelView* cEditorWindow::FindDocumentPanel(const QString& name) const
{
  const std::string wanted = name.toStdString();
  for (DocumentPanelView* panel : m_documentPanels)
    if (panel->GetName() == wanted)
      return panel;
  return nullptr;
}

bool cEditorWindow::IsDocumentPanelStoredClosed(QSettings& store, const DocumentPanelView* panel) const
{
  // A panel without an entry reads as open. SaveDocumentPanelStates stores a bool, which QVariant
  // turns into the text "true" or "false" compared here.
  return store.value(MakeDockSettingsKey(panel->objectName()), QStringLiteral("false")).toString() ==
         QLatin1String("true");
}

void cEditorWindow::KeepClosedDocumentPanelsClosed()
{
  const std::unique_ptr<QSettings> store = OpenPanelStateStore();
  for (DocumentPanelView* panel : m_documentPanels)
    if (panel->OffersMenuToggle() && IsDocumentPanelStoredClosed(*store, panel)) {
      panel->hide();
      // hide() sends no close event, so the mark has to be set by hand.
      panel->SetClosed(true);
    }
}

void cEditorWindow::SaveDocumentPanelStates()
{
  const std::unique_ptr<QSettings> store = OpenPanelStateStore();
  // Stores the closed mark, not the visibility: a panel that OrganizeDockWindows merely hid is
  // still saved as open.
  for (const DocumentPanelView* panel : m_documentPanels)
    store->setValue(MakeDockSettingsKey(panel->objectName()), panel->IsClosed());
}

void cEditorWindow::RemoveDocumentPanels()
{
  // Has to come first, since the list it walks is emptied on the next line.
  SaveDocumentPanelStates();
  const QList<DocumentPanelView*> panels = std::exchange(m_documentPanels, {});
  for (DocumentPanelView* panel : panels) {
    if (IDesignDocument* document = panel->GetDocument())
      document->RemoveView(panel);
    panel->SetDocument(nullptr);
    removeDockWidget(panel);
    // Deleted from the event loop, so that events of the panel still being handled can finish.
    panel->deleteLater();
  }
}

void cEditorWindow::AddPanelToggleAction(QAction* action)
{
  if (m_pulldownMenu)
    m_pulldownMenu->AddViewAction(action);
}

// With a board window focused, board panels that are not closed are shown, and floating panels of
// other kinds are hidden; docked ones stay in their own window. A title that names no kind gives
// -1 and hides nothing.
void cEditorWindow::OrganizeDockWindows(QWindow* Window)
{
  if (!Window || Window->title().isEmpty())
    return;
  const int focused = GetFocusKindOfTitle(Window->title());
  const QList<DocumentPanelView*> panels = m_documentPanels;
  for (DocumentPanelView* panel : panels) {
    if (panel->GetWindowKind() == focused && !panel->IsClosed()) {
      panel->show();
    } else if (focused >= 0) {
      if (panel->IsClosed())
        panel->close();
      const QObject* parent = panel->parent();
      const bool inFloatingGroup = parent && qstrcmp(parent->metaObject()->className(), "QDockWidgetGroupWindow") == 0;
      if (inFloatingGroup || panel->isFloating()) {
        // Set before hide(), because DockWidget's event filter reads it during the hide and again
        // at the next show.
        panel->SetKeepVisibility(true);
        panel->hide();
      }
    }
  }
}
