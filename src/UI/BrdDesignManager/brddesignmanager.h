// The board editor's design manager panel: the board's devices, signals and groups as
// stacks of linked lists, and the query filter tab. A selection in a list is zoomed to
// and made the drawing's selection as the two options say; the lists' context menus
// call the editing slots below, which change the board in undo steps of their own.
#pragma once

#include "dialogs/widgets/designmanagerbase.h"
#include "model/o_multip.h"

#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DesignAspectHelper;
class DesignManagerFilterTab;
class DesignManagerSectionView;
class QAction;
class QActionGroup;
class QComboBox;
class QHBoxLayout;
class QItemSelectionModel;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class cDrawWindow;
class oDrawing;
class oElement;
class oSignal;

namespace Ui {
// The panel's widget tree, under the object names its slots and styles rely on.
class BrdDesignManager {
public:
  QHBoxLayout* horizontalLayout;
  cVerticalScrollArea* scrollArea;
  QWidget* scrollAreaWidgetContents;
  QVBoxLayout* verticalLayout_3;
  QHBoxLayout* horizontalLayout_2;
  QWidget* HeaderSection;
  QHBoxLayout* viewDropHeader;
  QLabel* label;
  QComboBox* viewOptionsDrop;
  QPushButton* btnHelp;
  QStackedWidget* stackedWidget;
  QWidget* componentPage;
  QVBoxLayout* verticalLayout;
  QSplitter* splitterComponent;
  DesignManagerSectionView* sectionComponentClass;
  DesignManagerSectionView* sectionComponent;
  DesignManagerSectionView* sectionComponentItem;
  QWidget* netPage;
  QVBoxLayout* verticalLayout_2;
  QSplitter* splitterNet;
  DesignManagerSectionView* sectionNetClass;
  DesignManagerSectionView* sectionNet;
  DesignManagerSectionView* sectionNetItem;
  QWidget* groupsPage;
  QVBoxLayout* verticalLayout1;
  QSplitter* splitterGroup;
  DesignManagerSectionView* sectionGroup;
  DesignManagerSectionView* sectionGroupItem;
  QWidget* groupsPage1;
  DesignManagerFilterTab* filterPage;

  void setupUi(QWidget* form);
};
}  // namespace Ui

class BrdDesignManager : public BaseDesignManager {
  Q_OBJECT
public:
  enum View { None = 0, PCBNets = 1, PCBComponents = 2, PCBGroups = 3 };
  Q_ENUM(View)
  enum class Mode { None = 0, Browser = 1, Filter = 2 };
  Q_ENUM(Mode)

  // document may be null; editorWindow receives the command of EditNetClasses.
  BrdDesignManager(IDesignDocument* document, QObject* editorWindow, QWidget* parent);
  ~BrdDesignManager() override;

  QSize sizeHint() const override { return QSize(300, 600); }

  void SetDocument(IDesignDocument* document) override;
  // The mode, view, splitter sizes, both options and every section's options.
  void SaveState(Writer writer) override;
  // False when nothing at all was stored.
  bool RestoreState(Reader reader) override;
  void Refresh() override;
  void DesignChanged(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                     bool undone) override;
  // Its models take an object they list as inserted again without a second row.
  bool WaitsWhileHidden() const override { return true; }
  void NetClassesChanged(const std::vector<int>& added, const std::vector<int>& removed,
                         const std::vector<int>& changed) override;
  void SelectionChanged(QItemSelectionModel* selection) override;

  void SetMode(Mode mode);
  // 0 stands for the devices; nothing happens outside Browser mode.
  void SetView(View view);
  void SyncViewSelector();
  // Zooms to and selects the chosen objects, each as its option says; force does both.
  void ApplySelectionToEditor(bool force);
  void MirrorSelectionIntoDrawing();

  Mode GetMode() const { return mode; }
  View GetView() const { return view; }
  IDesignDocument* Document() const { return document; }
  DesignAspectHelper* Helper(View which) const { return aspectHelpers.value(which, nullptr); }
  const Ui::BrdDesignManager& Form() const { return *form; }
  const oContainer& SelectedObjects() const { return selectedObjects; }
  QAction* SelectAction() const { return selectAction; }
  QAction* ZoomAction() const { return zoomAction; }
  QAction* BrowserAction() const { return browserAction; }
  QAction* FilterAction() const { return filterAction; }

public slots:
  void OnParameterChanged();
  void UpdateEditorSelectionFromView(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void ContactToSignal(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void ContactToComponent(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void DeleteObjects(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void EditNetClasses();
  void RipupSignals(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void RipupObjects(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void RipupConnectedCopper(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void RipupConnectedCopperOnLayer(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void RipupContactSignals(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void RipupBetweenComponents(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void QuickRouteAirwires(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void QuickRouteSignals(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void FanoutDevices(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void FanoutSignals(const QModelIndex& Index, QItemSelectionModel* SelectionModel);
  void SlotViewOptionChanged(const QString& ViewName);
  void SlotBtnFilterHelpClicked();

private slots:
  void OnAspectSelectionChanged(QItemSelectionModel* selectionModel);

private:
  void SetupUserInterface();
  void CreateAspectHelpers();
  void SetupHelpButton();
  void ShowComponent(oAny* element);
  void ShowSignal(oAny* signal);
  // The column-0 objects of the selected rows: a group that cannot be selected stands
  // for its members, a cell of several objects for each of them.
  std::vector<oAny*> CollectSelected(const QItemSelectionModel* selectionModel) const;
  // The objects of the selected rows, one per row that holds a single object.
  static std::vector<oAny*> RowObjects(const QItemSelectionModel* selectionModel);
  static std::vector<oElement*> ChosenElements(const QItemSelectionModel* selectionModel);
  static std::vector<oSignal*> ChosenSignals(const QItemSelectionModel* selectionModel);
  // The work on the chosen objects in an undo step named after the command.
  void EditInStep(int command, QItemSelectionModel* selectionModel, bool clearTemporary,
                  const std::function<void(const std::vector<oAny*>&)>& work);
  // The object of the row of the index.
  static oAny* IndexObject(const QModelIndex& index);
  oDrawing* Drawing() const;
  // The canvas of the window that shows the drawing.
  cDrawWindow* Canvas() const;
  void ClearTemporaryObject();
  void SelectInDrawing(oAny* object);
  static QList<int> GetSplitterSizes(QSplitter* splitter);
  static void SetSplitterSizes(QSplitter* splitter, const QList<int>& sizes);

  Mode mode = Mode::None;
  View view = None;
  int updateDepth = 0;
  QMap<View, DesignAspectHelper*> aspectHelpers;
  QMap<View, QSplitter*> splitters;
  IDesignDocument* document = nullptr;
  QObject* editorWindow;
  std::unique_ptr<Ui::BrdDesignManager> form;
  oContainer selectedObjects;
  QActionGroup* modeActions = nullptr;
  QAction* browserAction = nullptr;
  QAction* filterAction = nullptr;
  QAction* selectAction = nullptr;
  QAction* zoomAction = nullptr;
};

Q_DECLARE_METATYPE(BrdDesignManager::Mode)
