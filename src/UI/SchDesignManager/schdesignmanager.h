// The schematic editor's design manager: a header with the mode bar (the navigator
// page in Browser mode, the filter tab in Filter mode) and the two options that decide
// whether rows chosen in any schematic design manager are selected in the drawing and
// zoomed to. The options are shared by every schematic window; each window keeps its
// own check marks.
#pragma once

#include "dialogs/widgets/designmanagerbase.h"
#include "editor/editorwindow.h"

#include <QObject>

class DesignManagerFilterTab;
class NavigatorPage;
class QAction;
class QActionGroup;
class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;
class oDrawing;
class oSchematic;

namespace Ui {
class SchDesignManager {
public:
  QVBoxLayout* verticalLayout;
  QWidget* dockWidgetContents;
  QVBoxLayout* layoutMain;
  cVerticalScrollArea* scrollArea;
  QWidget* scrollAreaWidgetContents;
  QVBoxLayout* verticalLayout_2;
  QHBoxLayout* layoutTopBar;
  QWidget* headerWidget;
  QStackedWidget* stackedWidget;
  ::NavigatorPage* browserPage;
  DesignManagerFilterTab* filterPage;

  void setupUi(QWidget* form);
};
}  // namespace Ui

class SchDesignManager : public BaseDesignManager {
  Q_OBJECT
public:
  enum Mode { None = 0, Browser = 1, Filter = 2 };
  Q_ENUM(Mode)

  SchDesignManager(IDesignDocument* document, cEditorWindow* window, QWidget* parent = nullptr);
  ~SchDesignManager() override;

  void SetDocument(IDesignDocument* document) override;
  // "Mode", "Zoom" and "Select", then the navigator's own keys.
  void SaveState(Writer writer) override;
  // True when "Mode" held the name of a mode.
  bool RestoreState(Reader reader) override;
  void Refresh() override;
  // The navigator follows the batch in Browser mode only; the filter tab is told of
  // any change, in every mode.
  void DesignChanged(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                     bool undone) override;
  void NetClassesChanged(const std::vector<int>& added, const std::vector<int>& removed,
                         const std::vector<int>& changed) override;
  void SelectionChanged(QItemSelectionModel* selection) override {}

  // Anything but Browser or Filter gives None.
  void SetMode(int mode);
  // Shows the mode's page; a mode without page gives None and keeps the page shown.
  void ApplyMode(Mode mode);
  void OnModeSelected(int value);
  void RefreshCurrentPage();
  void SyncModeFromPage();
  void OnSelectInDesignToggled(bool checked);
  void OnZoomToSelectionToggled(bool checked);

  Mode GetMode() const { return mode; }
  IDesignDocument* GetDocument() const { return document; }
  NavigatorPage* GetNavigatorPage() const { return form->browserPage; }
  DesignManagerFilterTab* GetFilterTab() const { return form->filterPage; }
  QStackedWidget* GetStackedWidget() const { return form->stackedWidget; }
  QAction* BrowserAction() const { return browserAction; }
  QAction* FilterAction() const { return filterAction; }
  QAction* SelectAction() const { return selectAction; }
  QAction* ZoomAction() const { return zoomAction; }

public slots:
  void OnParameterChanged() {}
  void SheetOrganisation(eSheetOrganisation so, const cSheetID& SheetID1, const cSheetID& SheetID2,
                         const oSchematic* Schematic);

private:
  void SetupUi();
  void CreateHeader();
  QWidget* CreateModeBar();
  QWidget* CreateOptionsBar();

  Ui::SchDesignManager* form;
  IDesignDocument* document = nullptr;
  oDrawing* drawing = nullptr;
  cEditorWindow* window;
  Mode mode = None;
  QAction* zoomAction = nullptr;
  QAction* selectAction = nullptr;
  QActionGroup* actionGroup = nullptr;
  QAction* browserAction = nullptr;
  QAction* filterAction = nullptr;
};
