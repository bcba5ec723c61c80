// The CAM processor window: one JSON CAM job shown as a tree of output groups and
// outputs, the detail pane of the selected item, the job's header (units, description,
// export options) and the buttons that choose the board and run the job. The job lives
// in the tree and is built back from it whenever it is needed. The window touches no
// file, board or exporter: it asks for that work through its signals, and its
// controller, which derives from it, answers them. Only one exists at a time; opening
// it again makes a new one.
#pragma once

#include "cam_ui/UI/autoexcellondetailswidget.h"
#include "cam_ui/parser/ioutputparser.h"
#include "dialogs/widgets/unitconverter.h"

#include <QJsonObject>
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class AssemblyContainerWidget;
class BOMULPDetailWidget;
class DrawingHeaderDetails;
class DrillHeaderDetails;
class DxfJobDetailsWidget;
class ExcellonDetailsWidget;
class GerberJobDetailsWidget;
class Job;
class JobHeaderDetails;
class JobOldCamDetailWidget;
class PickAndPlaceDetailWidget;
class QAction;
class QMenu;
class QTimer;
class QTreeWidgetItem;
struct cPlotSectionInfo;

namespace Ui {
class CAMExportWidget;
}

class CAMExportWidget : public QMainWindow {
  Q_OBJECT
public:
  explicit CAMExportWidget(QWidget* parent = nullptr);
  ~CAMExportWidget() override;

  // The board's file, which the job's outputs are written beside; BOM outputs need the
  // schematic of its name.
  void SetBoard(const QString& boardFile);
  QString GetBoardFile() const { return boardFile; }

  // The window.
  void ResetJobView();
  void DisableProcessing();
  void EnableProcessing();
  void ShowStatusMessage(const QString& text);

  // The job document.
  void SetCamJob(const QJsonObject& job);
  QJsonObject GetCamJob() const;
  // The job of the current tree item alone: a group, or an output in its group.
  QJsonObject GetCurrentItemJob();
  // A fresh local time stamp and the window's author.
  QJsonObject StampJob(QJsonObject job) const;
  // Letter case does not count.
  bool IsJobModified(const QJsonObject& job) const;
  void SetSavedJob(const QJsonObject& job);
  QString GetSavedJobText() const { return savedJobText; }
  // A built-in template (":") or a job of the system examples, never saved in place.
  bool IsReadOnlyJobLocation(const QString& path) const;
  void StartModificationCheck();
  void StopModificationCheck();
  // Takes over both converters; other units than before convert every output.
  void SetUnitConverters(IUnitConverter* from, IUnitConverter* to);
  const UnitConverterPair& GetUnitConverters() const { return units; }
  QString GetGerberPrefix() const;
  QString GetDrillPrefix() const;
  QString GetDrawingPrefix() const;
  QString GetAssemblyPrefix() const;
  void SetJobFileName(const QString& name);
  QString GetJobFileName() const { return jobFileName; }
  void SetJobFilePath(const QString& path) { jobFilePath = path; }
  QString GetJobFilePath() const { return jobFilePath; }
  QString GetCurrentUnits() const { return currentUnits; }
  void SetUiLanguage(const QString& language) { uiLanguage = language; }
  QString GetDescriptionLanguage() const { return descriptionLanguage; }
  void SetAuthorName(const QString& name) { authorName = name; }
  void SetAuthorEmail(const QString& email) { authorEmail = email; }
  void SetExportToProjectDirectory(bool exportThere);
  void SetBoardFileExtension(const QString& extension) { boardFileExtension = extension; }
  QString GetBoardFileExtension() const { return boardFileExtension; }
  void SetBoardName(const QString& name) { boardName = name; }
  QString GetBoardName() const { return boardName; }
  QString GetExamplesDirectory() const { return examplesDirectory; }
  QJsonObject GetJobHeader() const { return jobHeader; }

  // The outputs tree.
  // The first item of the type in tree order; a group type missing from the tree is
  // made a new group at the end.
  Job* FindOrCreateContainer(int type);
  // Null for a type the window does not know.
  Job* AddOutputFromJson(const QJsonObject& output);
  Job* AddGerberOutput(const QJsonObject& output);
  // A span of layers greater than 0 is given to the output with its name.
  Job* AddExcellonOutput(const QJsonObject& output, int fromLayer = -1, int toLayer = -1);
  Job* AddAutoExcellonOutput(const QJsonObject& output);
  Job* AddDxfOutput(const QJsonObject& output);
  Job* AddBomOutput(const QJsonObject& output);
  Job* AddPickAndPlaceOutput(const QJsonObject& output);
  void ResetContainer(int type, const QJsonObject& group);
  void ClearContainer(QTreeWidgetItem* item, bool notifyLegacy);
  void ClearAllContainers(bool notifyLegacy);
  void RefreshOutputWarnings();
  // The only selected and the current item, its pane shown again.
  void SelectJobItem(QTreeWidgetItem* item);
  void HideAllPanes();
  void RefreshAllPanes();
  void RemoveJobItem(QTreeWidgetItem* item);
  Job* RebuildLegacyGroup();
  void UpdateBomAvailability();
  // The last item a pane was shown for; it may have left the tree since.
  QTreeWidgetItem* GetCurrentJobItem() const { return currentJobItem; }
  // Items taken out of the tree stay alive with the window, so that no pane or
  // pointer to them dangles.
  void ReleaseItems(const QList<QTreeWidgetItem*>& items);

  // The sections of the loaded legacy job, which the legacy group shows.
  void SetLegacySections(const std::vector<cPlotSectionInfo>& sections);
  const std::vector<cPlotSectionInfo>& GetLegacySections() const;
  QWidget* GetLegacyWidget() const { return legacyWidget; }

  // The job menus of folders: "Local CAM Jobs" gets one submenu per folder, titled
  // with the folder's name; a folder's submenu lists its job files, then the submenus
  // of its subfolders.
  void AddLocalCamJobFolders(const QStringList& folders);
  void FillMenuFromDirectoryTree(QMenu* menu, const QString& root);
  void AddCamFileActions(QMenu* menu, const QString& folder);
  QMenu* GetLocalJobsMenu() const { return localJobsMenu; }
  QMenu* GetExamplesMenu() const { return examplesMenu; }
  QMenu* GetRecentJobsMenu() const { return recentJobsMenu; }
  QMenu* GetTemplatesMenu() const { return templatesMenu; }

  // The recent jobs, most recent first, and their menu.
  void AddRecentJob(const QString& path);
  void RebuildRecentJobsMenu();
  QStringList GetRecentJobs() const { return recentJobs; }
  void SetRecentJobs(const QStringList& paths) { recentJobs = paths; }

  Ui::CAMExportWidget* GetForm() const { return ui.get(); }
  QMenu* GetAddOutputMenu() const { return addOutputMenu; }
  QMenu* GetContextMenu() const { return contextMenu; }
  QMenu* GetJobsMenu() const { return jobsMenu; }
  QMenu* GetSaveMenu() const { return saveMenu; }
  QAction* GetSaveJobAction() const { return actionSaveJob; }
  QAction* GetSaveJobAsAction() const { return actionSaveJobAs; }
  QAction* GetExportAction() const { return actionExport; }
  QAction* GetGenerateDrillsAction() const { return actionGenerateDrills; }
  GerberJobDetailsWidget* GetGerberPane() const { return gerberPane; }
  JobHeaderDetails* GetJobHeaderPane() const { return jobHeaderPane; }
  DxfJobDetailsWidget* GetDxfPane() const { return dxfPane; }
  DrawingHeaderDetails* GetDrawingHeaderPane() const { return drawingHeaderPane; }
  ExcellonDetailsWidget* GetExcellonPane() const { return excellonPane; }
  DrillHeaderDetails* GetDrillHeaderPane() const { return drillHeaderPane; }
  BOMULPDetailWidget* GetBomPane() const { return bomPane; }
  AssemblyContainerWidget* GetAssemblyPane() const { return assemblyPane; }
  AutoExcellonDetailsWidget* GetAutoExcellonPane() const { return autoExcellonPane; }
  PickAndPlaceDetailWidget* GetPickAndPlacePane() const { return pickAndPlacePane; }
  JobOldCamDetailWidget* GetLegacyPane() const { return legacyPane; }
  // The panes in the window's order, whichever are visible.
  QList<QWidget*> GetPanes() const;

signals:
  void ItemsUpgraded();
  void NewBoardLoaded();
  void OldCamWidgetLoaded(QWidget* OldWidget);
  void OnRequestSelectOldCamTab(size_t Index);
  void RequestLayersWindow(std::vector<uint> LayersNumber);
  void RequestLoadBoardFile();
  void RequestLoadCamFile();
  void RequestLoadCamFromFile(QString CamFile);
  void RequestOldImplementation();
  void RequestProcessJob(QJsonObject Job, bool CreateZIP, bool ExportLegacy, bool ExportToProjectDir);
  void RequestRemoveDetailJob(QTreeWidgetItem* ItemToDelete);
  void RequestSaveJsonAsToFile(QJsonObject Work);
  void RequestSaveJsonFile(QJsonObject Work);
  void RequestUnitConverter(QString FromUnit, QString ToUnit);
  void RequestUpdatePreview(std::vector<uint> layerList, bool IncludeBoardShape, bool IncludeMillingInfo,
                            const Job* Item);
  void RequestRemoveAllOldCamSections();
  void ExportToProjectDirectoryClicked(bool Value);
  void RequestExportGerberPreviewImage(QPixmap Image);
  void RequestShowJobWarnings(std::vector<JSONParser::CAMJobParserWarning> Warnings);
  void RequestCheckJobWarnings();
  void RequestFileNameResolution(QString FormatedName);
  void FileNameResolutionSolved(QString ResolvedName);
  void RequestUpdateDrillPreview(uint LayerFrom, uint LayerTo, const Job* CurrentJob);
  void RequestGenerateAutoDrillFileList();
  void AutoDrillInfoByLayersSolved(std::vector<FileNameByLayerInfo> AutoDrillFileInfoList);
  void RequestCheckWarningDetail(JSONParser::IOutputParser& ObjectParser, QJsonObject object);

protected slots:
  void OnbtnEditLayerClicked(std::vector<uint> LayersNumber);
  void OnCustomContextMenuRequested(QPoint Point);
  void OnEditDescriptionClicked();
  void OnExportAsZIPClicked(bool Clicked);
  void OnNewBoardLoaded();
  void OnNewJobDescription(QString SelectedLanguage, QJsonObject NewDescriptionJson);
  void OnProcessJobClicked();
  void OnRecentCAMJobsMenuActivated(QAction* MenuAction);
  void OnRequestClearContainer();
  void OnRequestDeleteItem();
  void OnRequestDuplicateItem();
  void OnRequestOpenOldCamWindow();
  void OnRequestProcessJob();
  void OnRequestProcessJobDetails();
  void OnRequestSaveJobAsToFile();
  void OnRequestUpgradeAllItems();
  void OnRequestUpgradeItem();
  void OnRequestUpgradeItem(QTreeWidgetItem* Item, int Column);
  void OnSaveJobClicked();
  void OnSelectBoardClicked();
  void OnSelectedUnit(int CurrentIndex);
  void OnSelectLoadCamJob();
  void UpdateExportToProjectDirectoryState();
  void OnRequestShowJobWarnings(std::vector<JSONParser::CAMJobParserWarning> Warnings);

public slots:
  void CreateNewBOMULPJobDetail();
  void CreateNewPickAndPlaceJobDetail();
  void CreateNewDXFJobDetail();
  void CreateNewAutoExcellonJobDetail();
  void CreateNewGerberJobDetail();
  void CreateNewExcellonJobDetail(int FromLayer = 1, int ToLayer = 16);
  void on_btnJobDown_clicked(bool Clicked);
  void on_btnJobUp_clicked(bool Clicked);
  void OnDeleteButtonClick(bool Clicked);
  void OnOldCamWidgetLoaded(QWidget* OldWidget);
  void OnSelectJobDetail(QTreeWidgetItem* Item, QTreeWidgetItem* PreviousItem);
  void OnRequestCheckModifications();

protected slots:
  // The job's file name as typed; the field is read-only, so only code types there.
  void OnCAMJobFileNameChanged(QString NewFileName);

private:
  void CreateActions();
  void CreateMenus();
  void CreateContextActions();
  void FillUnits();
  void PlaceOnScreen();
  void FillContextMenu(QTreeWidgetItem* item);
  void MoveCurrentItem(int step);
  // Converts the section into an output of its group and takes it out of the tree.
  bool UpgradeSection(QTreeWidgetItem* item);
  bool IsSchematicAvailable() const;
  QString GroupPrefix(int type) const;
  void NoteLeftOutOutput(const QJsonObject& output);

  void CreateGerberPane();
  void CreateJobHeaderPane();
  void CreateDxfPane();
  void CreateDrawingHeaderPane();
  void CreateExcellonPane();
  void CreateDrillHeaderPane();
  void CreateBomPane();
  void CreateAssemblyPane();
  void CreateAutoExcellonPane();
  void CreatePickAndPlacePane();
  void CreateLegacyPane();
  template <typename Pane> Pane* ReplacePane(Pane*& pane);

  std::unique_ptr<Ui::CAMExportWidget> ui;
  QString boardFile;

  bool exportToProjectDirectory = false;
  QJsonObject jobHeader;
  QString currentUnits;
  QString jobFileName;
  QString jobFilePath;
  QString savedJobText;
  QString lastCheckedText;
  QString descriptionLanguage;
  QString uiLanguage;
  const QString defaultDescriptionLanguage = QStringLiteral("EN");
  QString authorEmail;
  QString authorName;
  QString boardFileExtension;
  QString boardName;
  QString localCamJobDirectories;
  QString examplesDirectory;
  const int modificationCheckInterval = 500;
  const QString saveHighlightStyle = QStringLiteral("background-color:#CDEAF8;");
  QTimer* checkTimer = nullptr;
  bool previewFlag = true;
  UnitConverterPair units;
  QStringList recentJobs;
  QTreeWidgetItem* currentJobItem = nullptr;
  QWidget* legacyWidget = nullptr;
  std::vector<cPlotSectionInfo> legacySections;
  std::vector<std::unique_ptr<QTreeWidgetItem>> releasedItems;
  // Outputs of the last loaded job the window does not know.
  QStringList leftOutOutputs;

  GerberJobDetailsWidget* gerberPane = nullptr;
  JobHeaderDetails* jobHeaderPane = nullptr;
  DxfJobDetailsWidget* dxfPane = nullptr;
  DrawingHeaderDetails* drawingHeaderPane = nullptr;
  ExcellonDetailsWidget* excellonPane = nullptr;
  DrillHeaderDetails* drillHeaderPane = nullptr;
  BOMULPDetailWidget* bomPane = nullptr;
  AssemblyContainerWidget* assemblyPane = nullptr;
  AutoExcellonDetailsWidget* autoExcellonPane = nullptr;
  PickAndPlaceDetailWidget* pickAndPlacePane = nullptr;
  JobOldCamDetailWidget* legacyPane = nullptr;

  QAction* actionNewGerber = nullptr;
  QAction* actionNewExcellon = nullptr;
  QAction* actionNewAutoExcellon = nullptr;
  QAction* actionNewBom = nullptr;
  QAction* actionNewPickAndPlace = nullptr;
  QAction* actionNewDxf = nullptr;
  QAction* actionOpenLegacy = nullptr;
  QAction* actionDelete = nullptr;
  QAction* actionDeleteAll = nullptr;
  QAction* actionDuplicate = nullptr;
  QAction* actionExport = nullptr;
  QAction* actionUpgradeItem = nullptr;
  QAction* actionUpgradeAll = nullptr;
  QAction* actionGenerateDrills = nullptr;
  QAction* actionOpenCamFile = nullptr;
  QAction* actionSaveJob = nullptr;
  QAction* actionSaveJobAs = nullptr;
  QMenu* addOutputMenu = nullptr;
  QMenu* contextMenu = nullptr;
  QMenu* jobsMenu = nullptr;
  QMenu* recentJobsMenu = nullptr;
  QMenu* localJobsMenu = nullptr;
  QMenu* templatesMenu = nullptr;
  QMenu* examplesMenu = nullptr;
  QMenu* saveMenu = nullptr;
};
