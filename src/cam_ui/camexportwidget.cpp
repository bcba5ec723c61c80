/*
 * Runs the job editor window: a tree of output groups on one side, one pane per kind of output on
 * the other, and signals for work that needs files or the board. A job enters through SetCamJob,
 * which fills the tree group by group, and leaves through GetCamJob, which puts the tree's groups
 * into the kept header, jobHeader. Every selection ends in OnSelectJobDetail, which hands the tree
 * item to its pane. Modification is found by comparing job texts on a timer, not by tracking
 * edits. Items taken out of the tree stay alive in releasedItems, since panes and currentJobItem
 * may still point at them. Legacy sections are a second source: their group is rebuilt from
 * legacySections and is not part of the job's JSON.
 */
#include "cam_ui/camexportwidget.h"
#include "help.h"

#include "cam_ui/UI/assemblycontainerwidget.h"
#include "cam_ui/UI/bomulpdetailwidget.h"
#include "cam_ui/UI/drawingheaderdetails.h"
#include "cam_ui/UI/drillheaderdetails.h"
#include "cam_ui/UI/dxfjobdetailswidget.h"
#include "cam_ui/UI/excellondetailswidget.h"
#include "cam_ui/UI/gerberjobdetailswidget.h"
#include "cam_ui/UI/jobheaderdetails.h"
#include "cam_ui/UI/joboldcamdetailwidget.h"
#include "cam_ui/UI/pickandplacedetailwidget.h"
#include "cam_ui/UI/treewidgetitem/container/twiassemblyjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/container/twidrawingjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/container/twidrilljobcontainer.h"
#include "cam_ui/UI/treewidgetitem/container/twigerberjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/container/twioldcamjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/detail/twiautoexcellonjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twibomjobulpdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twidxfjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twiexcellonjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twigerberjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twioldcamjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twipickandplacejobdetail.h"
#include "cam_ui/descriptioneditor.h"
#include "cam_ui/ui_camexportwidget.h"
#include "editor/drillpreview.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "output/menuplot.h"
#include "u_ctrl/textbrowser.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <iterator>

// The manual's page of the CAM Processor.
constexpr int CamProcessorHelpTopic = 14;

namespace CamExportWidgetKeys {
// Keys of the job's JSON. "outputs" is used on two levels: at the top it lists the groups, and
// inside a group it lists that group's outputs. "output_type" is likewise read on both: at the top
// it tells a ZIP from a folder, in a group it names the group's kind.
const QLatin1String Outputs("outputs");
const QLatin1String OutputType("output_type");
const QLatin1String Type("type");
const QLatin1String Units("units");
const QLatin1String Description("description");
const QLatin1String Timestamp("timestamp");
const QLatin1String Author("author");

// The indented text every job is written and compared in.
QString JobText(const QJsonObject& job)
{
  return QString::fromUtf8(QJsonDocument(job).toJson(QJsonDocument::Indented));
}

// Top-level items of the tree, the legacy group included. IsJobGroupType below leaves the legacy
// group out, which keeps legacy sections out of GetCamJob; deleting and moving use this wider
// test.
bool IsGroupType(int type)
{
  return type == CamItemGerberContainer || type == CamItemDrillContainer || type == CamItemOldCamContainer ||
         type == CamItemDrawingContainer || type == CamItemAssemblyContainer;
}

// The groups a job holds, in the order the editor writes them.
bool IsJobGroupType(int type)
{
  return type == CamItemGerberContainer || type == CamItemDrawingContainer || type == CamItemDrillContainer ||
         type == CamItemAssemblyContainer;
}

// The group of an output's "output_type", compared exactly; 0 for none.
int GroupTypeOf(const QString& outputType)
{
  if (outputType == QLatin1String("gerber"))
    return CamItemGerberContainer;
  if (outputType == QLatin1String("drawing"))
    return CamItemDrawingContainer;
  if (outputType == QLatin1String("drill"))
    return CamItemDrillContainer;
  if (outputType == QLatin1String("assembly"))
    return CamItemAssemblyContainer;
  // SetCamJob tests the result as a condition and skips the group on 0, so no container type may
  // have the value 0.
  return 0;
}

// The outputs a group holds: the pairs a single output is exported in.
bool IsOutputOf(int outputType, int groupType)
{
  // Legacy sections and the groups themselves fall to the default. GetCurrentItemJob relies on
  // that to leave the outputs empty for a section. A new output type needs its case here, or
  // exporting it alone yields a job without outputs.
  switch (outputType) {
  case CamItemGerberDetail:
    return groupType == CamItemGerberContainer;
  case CamItemDxfDetail:
    return groupType == CamItemDrawingContainer;
  case CamItemExcellonDetail:
  case CamItemAutoExcellonDetail:
    return groupType == CamItemDrillContainer;
  case CamItemBomDetail:
  case CamItemPickAndPlaceDetail:
    return groupType == CamItemAssemblyContainer;
  default:
    return false;
  }
}

// A path into the Qt resources. Its leading ":" is what IsReadOnlyJobLocation recognises, so a job
// opened from a template cannot be saved in place, and RebuildRecentJobsMenu cuts this prefix off
// for display.
const char* const TemplatePrefix = ":/cam/job_templates/";

// The slot may be a member function or a lambda. The window is both parent and receiver: the
// action lives as long as the window, whichever menus show it, so clearing a menu does not delete
// it.
template <typename Slot>
QAction* NewAction(CAMExportWidget* window, const QString& text, const char* name, Slot slot)
{
  auto* action = new QAction(text, window);
  action->setObjectName(QLatin1String(name));
  QObject::connect(action, &QAction::triggered, window, slot);
  return action;
}
} // namespace CamExportWidgetKeys

using namespace CamExportWidgetKeys;

CAMExportWidget::CAMExportWidget(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::CAMExportWidget>()),
      authorEmail(QStringLiteral("support@velmonte.com")), authorName(QStringLiteral("Velmonte Kelvo")),
      examplesDirectory(ExpandPathVariables(QStringLiteral("$ZAZEREDA/examples/cam/examples")))
{
  // Closing the window deletes it, so it has to be created with new, and pointers to it are
  // invalid after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  ui->setupUi(this);
  AddHelpKey(this, CamProcessorHelpTopic);
  checkTimer = new QTimer(this);
  checkTimer->setObjectName(QStringLiteral("modificationCheck"));
  checkTimer->setInterval(modificationCheckInterval);

  CreateDxfPane();
  CreateDrawingHeaderPane();
  CreateExcellonPane();
  CreateBomPane();
  CreateAssemblyPane();
  CreateDrillHeaderPane();
  CreateAutoExcellonPane();
  CreatePickAndPlacePane();

  connect(this, &CAMExportWidget::NewBoardLoaded, this, &CAMExportWidget::OnNewBoardLoaded);
  // Connected before all panes exist. A change of the current item would reach HideAllPanes while
  // some pane pointers are still unset, which is why that method tests each one for null.
  connect(ui->twJobs, &QTreeWidget::currentItemChanged, this, &CAMExportWidget::OnSelectJobDetail);
  connect(this, &CAMExportWidget::OldCamWidgetLoaded, this, &CAMExportWidget::OnOldCamWidgetLoaded);
  // Two signals of one box with different jobs. Qt emits clicked only for the user's action, so
  // only that writes the choice into jobHeader; stateChanged also follows setChecked, so the
  // project directory box keeps in step when SetCamJob or ResetJobView changes the ZIP box.
  connect(ui->cbExportAsZIP, &QCheckBox::clicked, this, &CAMExportWidget::OnExportAsZIPClicked);
  connect(ui->cbExportAsZIP, &QCheckBox::stateChanged, this,
          &CAMExportWidget::UpdateExportToProjectDirectoryState);
  connect(ui->btnEditDescription, &QPushButton::clicked, this, &CAMExportWidget::OnEditDescriptionClicked);
  connect(ui->btnSelectBoard, &QPushButton::clicked, this, &CAMExportWidget::OnSelectBoardClicked);
  connect(ui->btnProcess_Job, &QPushButton::clicked, this, &CAMExportWidget::OnProcessJobClicked);
  connect(ui->cbExportToProjectDirectory, &QCheckBox::clicked, this,
          &CAMExportWidget::ExportToProjectDirectoryClicked);
  connect(this, &CAMExportWidget::RequestShowJobWarnings, this, &CAMExportWidget::OnRequestShowJobWarnings);
  connect(ui->leJobName, &QLineEdit::textEdited, this, &CAMExportWidget::OnCAMJobFileNameChanged);

  // Has to come before CreateMenus, which puts these actions into the menu of the add button.
  CreateActions();
  ShowStatusMessage(TR("Ready"));
  CreateMenus();

  ui->twJobs->setHeaderLabel(Translate("CAMExportWidget", "Output Files"));
  ui->twJobs->setSelectionMode(QAbstractItemView::SingleSelection);
  // The groups are made up front and appended in this order. GetCamJob walks the tree from the
  // top, so this order is also the one in which a job's groups are written: Gerber, drill,
  // assembly, drawing.
  for (int type : {CamItemGerberContainer, CamItemDrillContainer, CamItemAssemblyContainer,
                   CamItemDrawingContainer, CamItemOldCamContainer})
    FindOrCreateContainer(type);
  ui->btnPlus->setMenu(addOutputMenu);
  // The shortcut presses the save button instead of saving. That button opens its menu at once, so
  // Ctrl+S offers both Save and Save As and writes nothing by itself.
  auto* saveShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
  saveShortcut->setObjectName(QStringLiteral("saveShortcut"));
  saveShortcut->setContext(Qt::WindowShortcut);
  connect(saveShortcut, &QShortcut::activated, ui->btnSaveJob, [this]() { ui->btnSaveJob->animateClick(); });
  connect(ui->btnMinus, &QPushButton::clicked, this, &CAMExportWidget::OnDeleteButtonClick);
  ui->btnJobs->setMenu(jobsMenu);
  CreateGerberPane();
  CreateJobHeaderPane();
  FillUnits();
  CreateLegacyPane();
  ui->twJobs->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui->twJobs, &QTreeWidget::customContextMenuRequested, this,
          &CAMExportWidget::OnCustomContextMenuRequested);
  // The tree's double click passes an item and a column, hence the overload with two parameters;
  // the context menu's action uses the one without.
  connect(ui->twJobs, &QTreeWidget::itemDoubleClicked, this,
          qOverload<QTreeWidgetItem*, int>(&CAMExportWidget::OnRequestUpgradeItem));
  CreateContextActions();
  UpdateExportToProjectDirectoryState();
  // Needs actionExport, which CreateContextActions has just made. Processing stays off until
  // OnNewBoardLoaded turns it on.
  DisableProcessing();
  PlaceOnScreen();
}

CAMExportWidget::~CAMExportWidget()
{
  // The tree deletes the items it holds; those taken out go here, before the panes
  // that may still point at them are gone.
  releasedItems.clear();
}

// Only keeps the path, which IsSchematicAvailable uses to look for the schematic. The outputs and
// panes are brought up to date by OnNewBoardLoaded.
void CAMExportWidget::SetBoard(const QString& file)
{
  boardFile = file;
}

// Each folder becomes a submenu titled with its last path part: "/home/cam/fab" appears as "fab".
// The submenus are added to those already there, so a second call with the same folders would show
// them twice.
void CAMExportWidget::AddLocalCamJobFolders(const QStringList& folders)
{
  for (const QString& folder : folders) {
    QMenu* menu = localJobsMenu->addMenu(QFileInfo(folder).fileName());
    FillMenuFromDirectoryTree(menu, folder);
  }
}

// Mirrors a folder tree as nested menus, with the .cam files as entries. Every subfolder gets a
// submenu, even one without jobs; a root that is missing or not a folder leaves the menu as it
// was.
void CAMExportWidget::FillMenuFromDirectoryTree(QMenu* menu, const QString& root)
{
  if (!QFileInfo(root).isDir())
    return;
  // The iterator builds its paths from this one, and they are looked up as keys in the table of
  // menus. The canonical form keeps a root given with "..", a symbolic link or a trailing slash
  // from missing its own entry.
  const QString top = QFileInfo(root).canonicalFilePath();
  QHash<QString, QMenu*> menus{{top, menu}};
  QDirIterator it(top, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString folder = it.next();
    // A folder is visited before what lies in it, so the parent's menu is already in the table.
    // With top "/jobs", the folder "/jobs/fab/old" looks up "/jobs/fab" and lands in the submenu
    // "fab". The root menu is the fallback for a path not found.
    QMenu* parentMenu = menus.value(QFileInfo(folder).path(), menu);
    QMenu* sub = parentMenu->addMenu(QFileInfo(folder).fileName());
    menus.insert(folder, sub);
    AddCamFileActions(sub, folder);
  }
  // Done last, so the files lying directly in the root come below the submenus.
  AddCamFileActions(menu, top);
}

void CAMExportWidget::AddCamFileActions(QMenu* menu, const QString& folder)
{
  // The list is sorted by name and holds only this folder's files; subfolders are handled by
  // FillMenuFromDirectoryTree.
  const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.cam")}, QDir::Files, QDir::Name);
  for (const QFileInfo& file : files) {
    QAction* action = menu->addAction(file.fileName());
    const QString path = file.absoluteFilePath();
    action->setData(path);
    // The menu shows the folder as it was when it was built.
    connect(action, &QAction::triggered, this, [this, path]() {
      if (!QFileInfo::exists(path)) {
        ShowError(TR("File doesn't exist."));
        return;
      }
      emit RequestLoadCamFromFile(path);
    });
  }
}

// ---------------------------------------------------------------------------------
// Building the window

void CAMExportWidget::CreateActions()
{
  actionNewGerber =
      NewAction(this, TR("New Gerber output"), "actionNewGerber", &CAMExportWidget::CreateNewGerberJobDetail);
  // A lambda is needed because the method takes two layer numbers while triggered carries a single
  // bool. Default arguments do not apply through a member pointer, so a direct connection would
  // not compile.
  actionNewExcellon = NewAction(this, TR("New Excellon output"), "actionNewExcellon",
                                [this]() { CreateNewExcellonJobDetail(); });
  actionNewAutoExcellon = NewAction(this, TR("New Auto Excellon output"), "actionNewAutoExcellon",
                                    &CAMExportWidget::CreateNewAutoExcellonJobDetail);
  actionNewBom =
      NewAction(this, TR("New BOM output"), "actionNewBom", &CAMExportWidget::CreateNewBOMULPJobDetail);
  actionNewPickAndPlace = NewAction(this, TR("New Pick And Place output"), "actionNewPickAndPlace",
                                    &CAMExportWidget::CreateNewPickAndPlaceJobDetail);
  actionNewDxf =
      NewAction(this, TR("New DXF output"), "actionNewDxf", &CAMExportWidget::CreateNewDXFJobDetail);
  actionOpenLegacy = NewAction(this, TR("Open Legacy CAM job"), "actionOpenLegacy",
                               &CAMExportWidget::OnRequestOpenOldCamWindow);
}

void CAMExportWidget::CreateMenus()
{
  actionOpenCamFile =
      NewAction(this, TR("Open CAM File..."), "actionOpenCamFile", &CAMExportWidget::OnSelectLoadCamJob);
  // The first entry, the empty job, goes straight into the jobs menu. The Templates submenu is
  // filled from index 1 on, so a new template belongs after the first entry.
  const std::pair<QAction*, const char*> templates[] = {
      {ui->actionLoad_Create_CAM_Job, "template_empty.cam"},
      {ui->action1_Layer_Default, "template_1_layer.cam"},
      {ui->action2_Layer_Default, "template_2_layer.cam"},
      {ui->action4_Layer_Default, "template_4_layer.cam"},
      {ui->action6_Layer_Default, "template_6_layer.cam"},
      {ui->action8_Layer_Default, "template_8_layer.cam"},
      {ui->action10_Layer_Default, "template_10_layer.cam"},
      {ui->action12_Layer_Default, "template_12_layer.cam"},
      {ui->action14_Layer_Default, "template_14_layer.cam"},
      {ui->action16_Layer_Default, "template_16_layer.cam"},
  };
  for (const auto& entry : templates) {
    // Templates take the same way as files on disk: the resource path is sent with
    // RequestLoadCamFromFile.
    const QString path = QLatin1String(TemplatePrefix) + QLatin1String(entry.second);
    connect(entry.first, &QAction::triggered, this, [this, path]() { emit RequestLoadCamFromFile(path); });
  }

  addOutputMenu = new QMenu(this);
  addOutputMenu->setObjectName(QStringLiteral("addOutputMenu"));
  addOutputMenu->addActions({actionNewGerber, actionNewExcellon, actionNewAutoExcellon, actionNewBom,
                             actionNewPickAndPlace, actionNewDxf, actionOpenLegacy});

  jobsMenu = new QMenu(this);
  jobsMenu->setObjectName(QStringLiteral("jobsMenu"));
  recentJobsMenu = new QMenu(TR("Recent CAM jobs"), jobsMenu);
  recentJobsMenu->setObjectName(QStringLiteral("recentJobsMenu"));
  // Connected to the menu rather than to its actions, because RebuildRecentJobsMenu throws the
  // actions away and makes new ones with each change of the list.
  connect(recentJobsMenu, &QMenu::triggered, this, &CAMExportWidget::OnRecentCAMJobsMenuActivated);
  RebuildRecentJobsMenu();
  localJobsMenu = new QMenu(QStringLiteral("Local CAM Jobs"), jobsMenu);
  localJobsMenu->setObjectName(QStringLiteral("localJobsMenu"));
  templatesMenu = new QMenu(TR("Templates"), jobsMenu);
  templatesMenu->setObjectName(QStringLiteral("templatesMenu"));
  for (size_t i = 1; i < std::size(templates); ++i)
    templatesMenu->addAction(templates[i].first);
  examplesMenu = new QMenu(TR("System Examples"), jobsMenu);
  examplesMenu->setObjectName(QStringLiteral("examplesMenu"));
  FillMenuFromDirectoryTree(examplesMenu, examplesDirectory);
  jobsMenu->addAction(ui->actionLoad_Create_CAM_Job);
  jobsMenu->addAction(actionOpenCamFile);
  jobsMenu->addMenu(recentJobsMenu);
  jobsMenu->addSeparator();
  jobsMenu->addMenu(localJobsMenu);
  jobsMenu->addMenu(templatesMenu);
  jobsMenu->addSeparator();
  jobsMenu->addMenu(examplesMenu);

  actionSaveJob = NewAction(this, TR("Save Job File"), "actionSaveJob", &CAMExportWidget::OnSaveJobClicked);
  actionSaveJobAs = NewAction(this, TR("Save Job File As ..."), "actionSaveJobAs",
                              &CAMExportWidget::OnRequestSaveJobAsToFile);
  saveMenu = new QMenu(this);
  saveMenu->setObjectName(QStringLiteral("saveMenu"));
  saveMenu->addActions({actionSaveJob, actionSaveJobAs});
  ui->btnSaveJob->setMenu(saveMenu);
  ui->btnSaveJob->setPopupMode(QToolButton::InstantPopup);
}

void CAMExportWidget::CreateContextActions()
{
  actionDelete = NewAction(this, TR("Delete"), "actionDelete", &CAMExportWidget::OnRequestDeleteItem);
  actionDeleteAll =
      NewAction(this, TR("Delete all"), "actionDeleteAll", &CAMExportWidget::OnRequestClearContainer);
  actionDuplicate =
      NewAction(this, TR("Duplicate"), "actionDuplicate", &CAMExportWidget::OnRequestDuplicateItem);
  actionExport = NewAction(this, TR("Export"), "actionExport", &CAMExportWidget::OnRequestProcessJobDetails);
  actionUpgradeItem = NewAction(this, TR("Convert legacy section to new CAM format"), "actionUpgradeItem",
                                qOverload<>(&CAMExportWidget::OnRequestUpgradeItem));
  actionUpgradeAll = NewAction(this, TR("Convert all eligible legacy sections to new CAM format"),
                               "actionUpgradeAll", &CAMExportWidget::OnRequestUpgradeAllItems);
  // The controller makes the outputs from the board's stackup.
  actionGenerateDrills = new QAction(TR("Generate Excellon outputs based on PCB stackup"), this);
  actionGenerateDrills->setObjectName(QStringLiteral("actionGenerateDrills"));
  // Becomes usable with the first board, in OnNewBoardLoaded, and is not disabled again
  // afterwards.
  actionGenerateDrills->setEnabled(false);
  contextMenu = new QMenu(this);
  contextMenu->setObjectName(QStringLiteral("contextMenu"));
}

void CAMExportWidget::FillUnits()
{
  // The visible text is translated, the data is the word the job's JSON holds under "units".
  // SetCamJob finds the entry by that data, so it must stay exactly as jobs write it.
  ui->cmbUnits->addItem(TR("Imperial"), QStringLiteral("imperial"));
  ui->cmbUnits->addItem(TR("Metric"), QStringLiteral("metric"));
  currentUnits = ui->cmbUnits->currentData().toString();
  // Qt emits activated only for the user's choice. When SetCamJob sets the entry, OnSelectedUnit
  // does not run and no value is converted.
  connect(ui->cmbUnits, qOverload<int>(&QComboBox::activated), this, &CAMExportWidget::OnSelectedUnit);
}

void CAMExportWidget::PlaceOnScreen()
{
  // The offsets below are half of this size, 400 of 800 and 345 of 690, so the window is centred;
  // a change here needs them changed too. On a screen from (0, 0) to 1920 x 1080 the corner lands
  // near (560, 195).
  resize(800, 690);
  // No screen is found when the pointer lies outside all of them; the primary screen stands in.
  // Without either, the position is left to the window system.
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QPoint centre = screen->geometry().center();
    move(centre.x() - 400, centre.y() - 345);
  }
  // Taking the button out and adding it again moves it to the end of the bottom row.
  ui->hLayout_Bottom->removeWidget(ui->btnCancel);
  ui->hLayout_Bottom->addWidget(ui->btnCancel);
}

// Puts the panes and the header area back to an empty state before another job is shown. The tree
// is left alone: its groups are emptied by ClearAllContainers or, one at a time, by
// ResetContainer.
void CAMExportWidget::ResetJobView()
{
  ui->tbJobDescription->clear();
  ui->btnEditDescription->setEnabled(false);
  // SetCamJob only ever checks this box, for a ZIP job. Without this line a folder job opened
  // after a ZIP job would still show the box checked.
  ui->cbExportAsZIP->setChecked(false);
  // Making a pane anew drops the tree item it was showing and the connections made to it, so
  // whoever connects to a pane from outside must do so again after this.
  CreateGerberPane();
  CreateJobHeaderPane();
  ShowStatusMessage(TR("Ready"));
  CreateDxfPane();
  CreateDrawingHeaderPane();
  CreateExcellonPane();
  CreateDrillHeaderPane();
  CreateBomPane();
  CreateAssemblyPane();
  UpdateExportToProjectDirectoryState();
}

// The export action is hidden as well as disabled. Context menus add it without asking whether a
// board is loaded, and an invisible action does not appear in them.
void CAMExportWidget::DisableProcessing()
{
  ui->btnProcess_Job->setEnabled(false);
  actionExport->setEnabled(false);
  actionExport->setVisible(false);
}

void CAMExportWidget::EnableProcessing()
{
  ui->btnProcess_Job->setEnabled(true);
  actionExport->setEnabled(true);
  actionExport->setVisible(true);
}

void CAMExportWidget::ShowStatusMessage(const QString& text)
{
  statusBar()->showMessage(text);
}

void CAMExportWidget::OnSelectBoardClicked()
{
  emit RequestLoadBoardFile();
}

void CAMExportWidget::OnSelectLoadCamJob()
{
  emit RequestLoadCamFile();
}

// Exporting into the project directory and exporting as a ZIP exclude each other. The member
// exportToProjectDirectory keeps the user's wish while the box is forced off: with the wish set,
// checking ZIP clears the box and unchecking ZIP brings the tick back. Since setChecked does not
// emit clicked, forcing the box is not taken for a choice by the user.
void CAMExportWidget::UpdateExportToProjectDirectoryState()
{
  if (ui->cbExportAsZIP->isChecked()) {
    ui->cbExportToProjectDirectory->setEnabled(false);
    ui->cbExportToProjectDirectory->setChecked(false);
  } else {
    ui->cbExportToProjectDirectory->setEnabled(true);
    ui->cbExportToProjectDirectory->setChecked(exportToProjectDirectory);
  }
}

void CAMExportWidget::OnNewBoardLoaded()
{
  actionGenerateDrills->setEnabled(true);
  // Selecting the current item again reloads its pane and, for a Gerber or Excellon output, asks
  // for a preview of the new board.
  if (QTreeWidgetItem* current = ui->twJobs->currentItem())
    SelectJobItem(current);
  EnableProcessing();
  RebuildLegacyGroup();
  RefreshOutputWarnings();
}

// ---------------------------------------------------------------------------------
// Recent jobs

void CAMExportWidget::AddRecentJob(const QString& path)
{
  // Removing the path first moves a job opened again to the front instead of listing it twice. The
  // list itself has no length limit here.
  recentJobs.removeAll(path);
  recentJobs.prepend(path);
  RebuildRecentJobsMenu();
}

void CAMExportWidget::RebuildRecentJobsMenu()
{
  recentJobsMenu->clear();
  for (const QString& path : recentJobs) {
    // The text is only for display; the full path travels in the action's data.
    // ":/cam/job_templates/template_2_layer.cam" is shown as "template_2_layer.cam" followed by
    // the template mark.
    QString text = path;
    if (text.startsWith(QLatin1String(TemplatePrefix)))
      text = text.mid(int(qstrlen(TemplatePrefix))) + TR(" (template)");
    QAction* action = recentJobsMenu->addAction(text);
    action->setData(path);
  }
  if (recentJobs.isEmpty())
    recentJobsMenu->addAction(TR("empty"))->setEnabled(false);
}

void CAMExportWidget::OnRecentCAMJobsMenuActivated(QAction* MenuAction)
{
  // The disabled "empty" entry carries no data and gives an empty text, which matches nothing.
  const QString wanted = MenuAction ? MenuAction->data().toString() : QString();
  for (const QString& path : recentJobs)
    if (!wanted.isEmpty() && path == wanted) {
      // The loop must end right after the signal: loading a job may call AddRecentJob, which
      // reorders the list being walked.
      emit RequestLoadCamFromFile(path);
      return;
    }
}

// ---------------------------------------------------------------------------------
// The job document

void CAMExportWidget::SetCamJob(const QJsonObject& job)
{
  // Collects, over all groups of this job, what ResetContainer finds no item for; the status line
  // shows it at the end.
  leftOutOutputs.clear();
  const QJsonValue outputType = job.value(OutputType);
  if (outputType.isString() && outputType.toString().toLower() == QLatin1String("zip"))
    ui->cbExportAsZIP->setChecked(true);

  // A unit that is missing, not a text or spelled differently from the data of the units box
  // leaves the box and currentUnits as they were.
  const int unitEntry = ui->cmbUnits->findData(job.value(Units).toString(), Qt::UserRole, Qt::MatchExactly);
  if (job.value(Units).isString() && unitEntry >= 0) {
    ui->cmbUnits->setCurrentIndex(unitEntry);
    currentUnits = ui->cmbUnits->itemData(unitEntry).toString();
    // From and to are the same on purpose: the job's numbers are already in its own unit, and
    // SetUnitConverters converts nothing when both names are equal. It comes before the outputs
    // are added because new items take their unit suffix from the converters.
    emit RequestUnitConverter(currentUnits, currentUnits);
  }

  const QJsonValue description = job.value(Description);
  QString text;
  if (description.isObject()) {
    // The description is an object with one text per language code. The user interface's language
    // is tried first, then the default one, and descriptionLanguage ends on the language shown so
    // that the editor opens on it. A description that is not an object shows as empty.
    const QJsonObject languages = description.toObject();
    descriptionLanguage = uiLanguage;
    text = languages.value(descriptionLanguage).toString();
    if (text.isEmpty()) {
      descriptionLanguage = defaultDescriptionLanguage;
      text = languages.value(descriptionLanguage).toString();
    }
  }
  ui->tbJobDescription->setText(text);
  ui->btnEditDescription->setEnabled(true);

  // Groups of unknown type are passed over. A group the job does not mention keeps its present
  // outputs, so the tree has to be emptied before another job is set; of two groups of the same
  // type the later one replaces the earlier.
  for (const QJsonValue& value : job.value(Outputs).toArray()) {
    const QJsonObject group = value.toObject();
    if (const int type = GroupTypeOf(group.value(OutputType).toString()))
      ResetContainer(type, group);
  }
  UpdateExportToProjectDirectoryState();

  // The saved state takes its outputs from the tree, not from the file. Items may write their JSON
  // differently from how it was read, or leave an output out; comparing with the file's own text
  // would then report a freshly opened job as modified. Up to this point jobHeader still belongs
  // to the previous job, hence only the outputs are taken from GetCamJob.
  QJsonObject saved = job;
  saved.insert(Outputs, GetCamJob().value(Outputs));
  SetSavedJob(saved);
  // A job that parses may hold outputs the editor has no item for; it says which it
  // leaves out, since they are missing from every job it writes.
  if (!leftOutOutputs.isEmpty())
    ShowStatusMessage(leftOutOutputs.join(QStringLiteral("; ")));
}

QJsonObject CAMExportWidget::GetCamJob() const
{
  // The header holds the whole last saved job with later changes to units, output type and
  // description; its old outputs are replaced below. Keys the editor does not know therefore
  // survive a load and save.
  QJsonObject job = jobHeader;
  QJsonArray groups;
  for (QTreeWidgetItemIterator it(ui->twJobs); *it; ++it)
    if (IsJobGroupType((*it)->type()))
      groups.append(static_cast<const Job*>(*it)->GetJson());
  job.insert(Outputs, groups);
  return job;
}

QJsonObject CAMExportWidget::GetCurrentItemJob()
{
  QJsonObject job = jobHeader;
  QTreeWidgetItem* item = ui->twJobs->currentItem();
  QJsonArray outputs;
  // An item without parent is a group and is exported whole. An output is wrapped in its own
  // group's JSON, so the group's settings still apply to it. With nothing selected, or with a
  // legacy section, the job has no outputs.
  if (item && !item->parent()) {
    outputs.append(static_cast<const Job*>(item)->GetJson());
  } else if (item && IsOutputOf(item->type(), item->parent()->type())) {
    outputs.append(static_cast<JsonJobContainer*>(item->parent())->GetJsonWithChild(item));
  }
  job.insert(Outputs, outputs);
  return job;
}

// Works on a copy: the new time and author go out with the job, while jobHeader keeps its values
// until SetSavedJob is given the stamped job. Stamping jobHeader itself would make each job look
// modified. The time is local and carries no zone.
QJsonObject CAMExportWidget::StampJob(QJsonObject job) const
{
  job.insert(Timestamp, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
  job.insert(Author,
             QJsonObject{{QStringLiteral("email"), authorEmail}, {QStringLiteral("name"), authorName}});
  return job;
}

bool CAMExportWidget::IsJobModified(const QJsonObject& job) const
{
  // Compares the whole job as text, without regard to letter case. Header changes count as well as
  // changes of outputs, and a change that is undone makes the job unmodified again.
  return JobText(job).toLower() != savedJobText.toLower();
}

// Sets the point of comparison for IsJobModified and the header for later jobs together. Setting
// one without the other would leave a job that looks modified without any edit.
void CAMExportWidget::SetSavedJob(const QJsonObject& job)
{
  jobHeader = job;
  savedJobText = JobText(job);
}

bool CAMExportWidget::IsReadOnlyJobLocation(const QString& path) const
{
  // A leading ":" marks a Qt resource, which cannot be written. The examples are recognised by
  // their folder's path occurring in the given one, with letter case respected.
  return path.startsWith(QLatin1Char(':')) || path.contains(examplesDirectory, Qt::CaseSensitive);
}

void CAMExportWidget::StartModificationCheck()
{
  // Starting twice must not run the check twice per timeout; the unique connection makes a second
  // call only restart the interval. StopModificationCheck undoes the connection too, so a later
  // start begins afresh.
  connect(checkTimer, &QTimer::timeout, this, &CAMExportWidget::OnRequestCheckModifications,
          Qt::UniqueConnection);
  checkTimer->start(modificationCheckInterval);
}

void CAMExportWidget::StopModificationCheck()
{
  checkTimer->stop();
  disconnect(checkTimer, &QTimer::timeout, this, &CAMExportWidget::OnRequestCheckModifications);
}

void CAMExportWidget::OnRequestCheckModifications()
{
  const bool modified = IsJobModified(GetCamJob());
  // Saving in place needs both a change and a writable location. Save As stays available, and the
  // button's highlight below follows the change alone, so an edited template is still shown as
  // unsaved.
  actionSaveJob->setEnabled(modified && !IsReadOnlyJobLocation(jobFilePath));
  checkTimer->start(modificationCheckInterval);
  // The output checks run only when the job's text differs from that of the last round, so an idle
  // window does not repeat them at each interval.
  if (JobText(GetCamJob()).toLower() != lastCheckedText) {
    RefreshOutputWarnings();
    lastCheckedText = JobText(GetCamJob()).toLower();
  }
  ui->btnSaveJob->setStyleSheet(modified ? saveHighlightStyle : QString());
}

void CAMExportWidget::OnSelectedUnit(int CurrentIndex)
{
  // Writing the unit into the header makes the change part of the job, so it counts as a
  // modification and is saved.
  jobHeader.insert(Units, ui->cmbUnits->itemData(CurrentIndex).toString().toLower());
  // The old unit has to be kept before currentUnits is overwritten. Going from Imperial to Metric
  // requests "imperial" to "metric", and SetUnitConverters then converts the values held by the
  // outputs.
  const QString previous = currentUnits;
  currentUnits = ui->cmbUnits->currentData().toString();
  emit RequestUnitConverter(previous, currentUnits);
}

void CAMExportWidget::SetUnitConverters(IUnitConverter* from, IUnitConverter* to)
{
  units.SetSourceConverter(from);
  units.SetDisplayConverter(to);
  // Equal names mean the values are already in the unit shown, as when SetCamJob opens a job;
  // converting then would be wrong. With a converter missing nothing is converted either, but both
  // have been handed to units by then.
  if (!from || !to || from->Name() == to->Name())
    return;
  for (int i = 0; i < ui->twJobs->topLevelItemCount(); ++i)
    if (Job* group = dynamic_cast<Job*>(ui->twJobs->topLevelItem(i)))
      group->ConvertUnits(units);
  // The panes still show the numbers from before the conversion; they are loaded again from the
  // items.
  RefreshAllPanes();
}

QString CAMExportWidget::GroupPrefix(int type) const
{
  // A group is found or made as the tree has it, which changes nothing a job holds.
  auto* group =
      dynamic_cast<JsonJobContainer*>(const_cast<CAMExportWidget*>(this)->FindOrCreateContainer(type));
  return group ? group->GetFilenamePrefix() : QString();
}

QString CAMExportWidget::GetGerberPrefix() const
{
  return GroupPrefix(CamItemGerberContainer);
}

QString CAMExportWidget::GetDrillPrefix() const
{
  return GroupPrefix(CamItemDrillContainer);
}

QString CAMExportWidget::GetDrawingPrefix() const
{
  return GroupPrefix(CamItemDrawingContainer);
}

QString CAMExportWidget::GetAssemblyPrefix() const
{
  return GroupPrefix(CamItemAssemblyContainer);
}

void CAMExportWidget::SetJobFileName(const QString& name)
{
  // setText does not emit textEdited, so OnCAMJobFileNameChanged is not called and the member has
  // to be set here as well.
  jobFileName = name;
  ui->leJobName->setText(name);
}

void CAMExportWidget::OnCAMJobFileNameChanged(QString NewFileName)
{
  jobFileName = NewFileName;
}

void CAMExportWidget::SetExportToProjectDirectory(bool exportThere)
{
  exportToProjectDirectory = exportThere;
  UpdateExportToProjectDirectoryState();
}

void CAMExportWidget::OnExportAsZIPClicked(bool Clicked)
{
  // Reached only by the user's click; the header then carries the choice into the job, where
  // OnRequestProcessJob reads it.
  jobHeader.insert(OutputType, Clicked ? QStringLiteral("zip") : QStringLiteral("directory"));
}

void CAMExportWidget::OnEditDescriptionClicked()
{
  auto* editor = new DescriptionEditor(this);
  connect(editor, &DescriptionEditor::NewDescription, this, &CAMExportWidget::OnNewJobDescription);
  editor->SetDescription(descriptionLanguage, jobHeader.value(Description).toObject());
  // The dialog is modal, so NewDescription arrives, if at all, before this call returns. It is
  // connected first for that reason, and the dialog is deleted only afterwards.
  editor->exec();
  editor->deleteLater();
}

void CAMExportWidget::OnNewJobDescription(QString SelectedLanguage, QJsonObject NewDescriptionJson)
{
  ui->tbJobDescription->clear();
  ui->tbJobDescription->setHtml(NewDescriptionJson.value(SelectedLanguage).toString());
  descriptionLanguage = SelectedLanguage;
  // The object with all languages replaces the old one, so the editor has to return the texts it
  // did not change too.
  jobHeader.insert(Description, NewDescriptionJson);
}

void CAMExportWidget::OnProcessJobClicked()
{
  OnRequestProcessJob();
}

void CAMExportWidget::OnRequestProcessJob()
{
  const QJsonObject job = GetCamJob();
  // The ZIP choice is read from the job, not from the check box; the two agree because a click
  // writes into jobHeader. The arguments after the job are, in order: as ZIP, with legacy
  // sections, into the project directory.
  const bool zip = job.value(OutputType).toString().toLower() == QLatin1String("zip");
  emit RequestProcessJob(job, zip, true, exportToProjectDirectory);
}

void CAMExportWidget::OnRequestProcessJobDetails()
{
  if (!ui->twJobs->currentItem())
    return;
  // Exporting the current item alone leaves out the ZIP, the legacy sections and the project
  // directory, whatever the boxes say.
  emit RequestProcessJob(StampJob(GetCurrentItemJob()), false, false, false);
}

void CAMExportWidget::OnSaveJobClicked()
{
  emit RequestSaveJsonFile(StampJob(GetCamJob()));
}

void CAMExportWidget::OnRequestSaveJobAsToFile()
{
  emit RequestSaveJsonAsToFile(StampJob(GetCamJob()));
}

// ---------------------------------------------------------------------------------
// The outputs tree

Job* CAMExportWidget::FindOrCreateContainer(int type)
{
  Job* found = nullptr;
  // The first item of the type is taken, so there is one group per type and repeated calls return
  // the same one. A new group belongs to the tree. An unknown type gives null, which callers
  // passing a type from outside have to test.
  for (QTreeWidgetItemIterator it(ui->twJobs); *it && !found; ++it)
    if ((*it)->type() == type)
      found = dynamic_cast<Job*>(*it);
  if (!found) {
    switch (type) {
    case CamItemGerberContainer:
      found = new TWIGerberJobContainer(QJsonObject(), ui->twJobs);
      break;
    case CamItemDrillContainer:
      found = new TWIDrillJobContainer(QJsonObject(), ui->twJobs);
      break;
    case CamItemAssemblyContainer:
      found = new TWIAssemblyJobContainer(QJsonObject(), ui->twJobs);
      break;
    case CamItemDrawingContainer:
      found = new TWIDrawingJobContainer(QJsonObject(), ui->twJobs);
      break;
    case CamItemOldCamContainer:
      found = new TWIOldCamJobContainer(QJsonObject(), ui->twJobs);
      break;
    default:
      return nullptr;
    }
  }
  found->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return found;
}

// Chooses the item by the output's "type", compared exactly: "DXF" is known, "dxf" is not. The
// item goes into the group of its own kind, whichever group listed it. Null for an unknown type;
// ResetContainer reports it, and duplicating then adds nothing.
Job* CAMExportWidget::AddOutputFromJson(const QJsonObject& output)
{
  const QString type = output.value(Type).toString();
  if (type == QLatin1String("gerber_layer"))
    return AddGerberOutput(output);
  if (type == QLatin1String("DXF"))
    return AddDxfOutput(output);
  if (type == QLatin1String("excellon"))
    return AddExcellonOutput(output);
  if (type == QLatin1String("autodrills"))
    return AddAutoExcellonOutput(output);
  if (type == QLatin1String("bom"))
    return AddBomOutput(output);
  if (type == QLatin1String("pick_and_place"))
    return AddPickAndPlaceOutput(output);
  return nullptr;
}

Job* CAMExportWidget::AddGerberOutput(const QJsonObject& output)
{
  auto* item = new TWIGerberJobDetail(output, FindOrCreateContainer(CamItemGerberContainer));
  item->SetUnit(units.DisplaySuffix());
  SelectJobItem(item);
  return item;
}

Job* CAMExportWidget::AddExcellonOutput(const QJsonObject& output, int fromLayer, int toLayer)
{
  auto* item = new TWIExcellonJobDetail(output, FindOrCreateContainer(CamItemDrillContainer));
  item->SetUnit(units.DisplaySuffix());
  // Both layers must be above 0 for the span to be set; otherwise the item keeps the layers and
  // name of its JSON. Layers 1 and 16 give an output named "Excellon 1 - 16".
  if (fromLayer > 0 && toLayer > 0) {
    item->SetLayerRange(fromLayer, toLayer);
    item->SetName(TR("Excellon %1 - %2").arg(fromLayer).arg(toLayer));
  }
  SelectJobItem(item);
  return item;
}

Job* CAMExportWidget::AddAutoExcellonOutput(const QJsonObject& output)
{
  auto* item = new TWIAutoExcellonJobDetail(output, FindOrCreateContainer(CamItemDrillContainer));
  item->SetUnit(units.DisplaySuffix());
  SelectJobItem(item);
  return item;
}

Job* CAMExportWidget::AddDxfOutput(const QJsonObject& output)
{
  auto* item = new TWIDxfJobDetail(output, FindOrCreateContainer(CamItemDrawingContainer));
  SelectJobItem(item);
  return item;
}

Job* CAMExportWidget::AddBomOutput(const QJsonObject& output)
{
  auto* item = new TWIBOMULPJobDetail(output, FindOrCreateContainer(CamItemAssemblyContainer));
  SelectJobItem(item);
  // Whether a bill of materials can be exported depends on the schematic next to the board, which
  // the new item does not know by itself.
  UpdateBomAvailability();
  return item;
}

Job* CAMExportWidget::AddPickAndPlaceOutput(const QJsonObject& output)
{
  auto* item = new TWIPickAndPlaceJobDetail(output, FindOrCreateContainer(CamItemAssemblyContainer));
  SelectJobItem(item);
  return item;
}

void CAMExportWidget::NoteLeftOutOutput(const QJsonObject& output)
{
  leftOutOutputs << TR("Invalid output type (%1)").arg(output.value(Type).toString());
}

void CAMExportWidget::CreateNewGerberJobDetail()
{
  if (gerberPane)
    AddGerberOutput(QJsonDocument::fromJson(
                        GerberJobDetailsWidget::GetDefaultOutputJson(QStringLiteral("Other")).toUtf8())
                        .object());
}

void CAMExportWidget::CreateNewExcellonJobDetail(int FromLayer, int ToLayer)
{
  if (!excellonPane)
    return;
  AddExcellonOutput(QJsonDocument::fromJson(ExcellonDetailsWidget::DefaultJson().toUtf8()).object(),
                    FromLayer, ToLayer);
  // A new drill output can change which of the stackup's spans are covered, so the job's warnings
  // are requested again.
  emit RequestCheckJobWarnings();
}

void CAMExportWidget::CreateNewAutoExcellonJobDetail()
{
  if (!autoExcellonPane)
    return;
  AddAutoExcellonOutput(QJsonDocument::fromJson(AutoExcellonDetailsWidget::DefaultJson().toUtf8()).object());
  emit RequestCheckJobWarnings();
}

void CAMExportWidget::CreateNewDXFJobDetail()
{
  if (dxfPane)
    AddDxfOutput(QJsonDocument::fromJson(DxfJobDetailsWidget::DefaultJson().toUtf8()).object());
}

void CAMExportWidget::CreateNewBOMULPJobDetail()
{
  if (bomPane)
    AddBomOutput(QJsonDocument::fromJson(BOMULPDetailWidget::DefaultJson().toUtf8()).object());
}

void CAMExportWidget::CreateNewPickAndPlaceJobDetail()
{
  if (pickAndPlacePane)
    AddPickAndPlaceOutput(
        QJsonDocument::fromJson(PickAndPlaceDetailWidget::DefaultJobJson().toUtf8()).object());
}

void CAMExportWidget::ResetContainer(int type, const QJsonObject& group)
{
  Job* container = FindOrCreateContainer(type);
  if (!container)
    return;
  // The old outputs go first, so that those read from the group's JSON do not add to them.
  ReleaseItems(container->takeChildren());
  container->SetJson(group);
  // Each output added is also selected. With the flag off, the Gerber outputs passed through while
  // loading ask for no board preview; it is on again before the group's first output is selected,
  // so that one does.
  previewFlag = false;
  for (const QJsonValue& output : group.value(Outputs).toArray())
    if (output.isObject() && !AddOutputFromJson(output.toObject()))
      NoteLeftOutOutput(output.toObject());
  previewFlag = true;
  if (container->childCount() > 0)
    SelectJobItem(container->child(0));
}

// Takes over items already detached from the tree and keeps them until the window goes, because a
// pane or currentJobItem may still point at them. An item still in the tree must not be passed: it
// would be deleted twice. Each item may be handed over only once.
void CAMExportWidget::ReleaseItems(const QList<QTreeWidgetItem*>& items)
{
  for (QTreeWidgetItem* item : items)
    releasedItems.emplace_back(item);
}

void CAMExportWidget::ClearContainer(QTreeWidgetItem* item, bool notifyLegacy)
{
  if (!item)
    return;
  // With notifyLegacy the owner of the legacy job is told to drop its sections too. Without it
  // only the tree is emptied: legacySections is untouched, and the next RebuildLegacyGroup brings
  // the sections back.
  if (notifyLegacy && item->type() == CamItemOldCamContainer) {
    emit RequestRemoveAllOldCamSections();
    RebuildLegacyGroup();
  }
  ReleaseItems(item->takeChildren());
}

void CAMExportWidget::ClearAllContainers(bool notifyLegacy)
{
  // The groups are collected before any is cleared, so changes to the tree during the signals do
  // not disturb the walk. Empty groups are skipped and cause no signal.
  QList<QTreeWidgetItem*> groups;
  for (int i = 0; i < ui->twJobs->topLevelItemCount(); ++i)
    if (ui->twJobs->topLevelItem(i)->childCount() > 0)
      groups << ui->twJobs->topLevelItem(i);
  for (QTreeWidgetItem* group : groups)
    ClearContainer(group, notifyLegacy);
}

void CAMExportWidget::OnRequestClearContainer()
{
  ClearContainer(ui->twJobs->currentItem(), true);
}

void CAMExportWidget::OnRequestDeleteItem()
{
  RemoveJobItem(ui->twJobs->currentItem());
}

void CAMExportWidget::OnRequestDuplicateItem()
{
  if (const Job* item = dynamic_cast<const Job*>(ui->twJobs->currentItem()))
    AddOutputFromJson(item->GetJson());
}

void CAMExportWidget::OnRequestOpenOldCamWindow()
{
  emit RequestOldImplementation();
}

void CAMExportWidget::OnDeleteButtonClick(bool)
{
  QTreeWidgetItem* item = ui->twJobs->currentItem();
  // Groups are permanent and have no parent, so only outputs and legacy sections get past this
  // test.
  if (!item || !item->parent() || IsGroupType(item->type()))
    return;
  QTreeWidgetItem* group = item->parent();
  const int position = group->indexOfChild(item);
  RemoveJobItem(item);
  // The panes drop the removed item, so no later edit goes into an output that is no longer in the
  // job.
  gerberPane->ClearJob();
  dxfPane->ClearJob();
  excellonPane->ClearJob();
  // The item that moved up into the gap is selected, or the last one if the end was removed.
  // Deleting position 2 of 3 outputs leaves 2, and min(2, 1) selects position 1.
  if (group->childCount() > 0)
    SelectJobItem(group->child(std::min(position, group->childCount() - 1)));
}

bool CAMExportWidget::UpgradeSection(QTreeWidgetItem* item)
{
  // Anything but a convertible legacy section is refused, so the callers may pass an arbitrary
  // item or null, as a double click in the tree does. The section itself stays; removing it is up
  // to the caller.
  auto* section = dynamic_cast<TWIOldCamJobDetail*>(item);
  if (!section || !section->IsConvertible())
    return false;
  AddOutputFromJson(section->ToJson(units));
  return true;
}

void CAMExportWidget::OnRequestUpgradeItem()
{
  // Kept in a variable because UpgradeSection selects the new output: afterwards the tree's
  // current item is that output, and removing the current item would undo the conversion.
  QTreeWidgetItem* item = ui->twJobs->currentItem();
  if (!UpgradeSection(item))
    return;
  RemoveJobItem(item);
  emit ItemsUpgraded();
}

void CAMExportWidget::OnRequestUpgradeItem(QTreeWidgetItem* Item, int)
{
  if (!UpgradeSection(Item))
    return;
  RemoveJobItem(Item);
  emit ItemsUpgraded();
}

void CAMExportWidget::OnRequestUpgradeAllItems()
{
  // The entry belongs to the legacy group; whatever else is current, only legacy
  // sections are ever taken out here.
  Job* legacy = FindOrCreateContainer(CamItemOldCamContainer);
  // The sections are detached before the loop, which so walks a list of its own while outputs are
  // added and signals sent. ReleaseItems keeps them alive for that time.
  const QList<QTreeWidgetItem*> sections = legacy->takeChildren();
  ReleaseItems(sections);
  bool converted = false;
  for (QTreeWidgetItem* section : sections)
    if (UpgradeSection(section)) {
      converted = true;
      emit RequestRemoveDetailJob(section);
    }
  // Brings back the sections that were not converted: the group is filled from legacySections,
  // which the receiver of RequestRemoveDetailJob must have brought up to date by now.
  RebuildLegacyGroup();
  if (converted)
    emit ItemsUpgraded();
}

void CAMExportWidget::RefreshOutputWarnings()
{
  for (QTreeWidgetItemIterator it(ui->twJobs); *it; ++it) {
    Job* item = dynamic_cast<Job*>(*it);
    std::unique_ptr<JSONParser::IOutputParser> parser = item ? item->CreateParser() : nullptr;
    if (!parser)
      continue;
    // The receiver puts its warnings into the parser passed by reference. They are read right
    // after the signal, so the connection has to be direct; the parser is gone when this round of
    // the loop ends.
    emit RequestCheckWarningDetail(*parser, item->GetJson());
    QStringList texts;
    for (const JSONParser::CAMJobParserWarning& warning : parser->GetWarnings())
      texts << warning.text;
    item->SetErrors(texts);
    // A bill of materials that cannot be exported keeps saying why.
    auto* bom = dynamic_cast<TWIBOMULPJobDetail*>(item);
    if (bom && texts.isEmpty() && !bom->IsSchematicAvailable())
      bom->SetSchematicAvailable(false);
  }
}

void CAMExportWidget::OnCustomContextMenuRequested(QPoint Point)
{
  if (QTreeWidgetItem* item = ui->twJobs->itemAt(Point)) {
    // The menu's actions work on the tree's current item, so the item under the pointer has to
    // become current before the menu opens.
    SelectJobItem(item);
    FillContextMenu(item);
  }
  contextMenu->popup(ui->twJobs->viewport()->mapToGlobal(Point));
}

void CAMExportWidget::FillContextMenu(QTreeWidgetItem* item)
{
  // The actions belong to the window, so this only takes them out of the menu and they can be
  // added again for the next item.
  contextMenu->clear();
  switch (item->type()) {
  case CamItemGerberContainer:
    contextMenu->addActions({actionNewGerber, actionDeleteAll, actionExport});
    break;
  case CamItemDrillContainer:
    contextMenu->addActions(
        {actionNewExcellon, actionNewAutoExcellon, actionDeleteAll, actionGenerateDrills, actionExport});
    break;
  case CamItemDrawingContainer:
    contextMenu->addActions({actionNewDxf, actionDeleteAll, actionExport});
    break;
  case CamItemAssemblyContainer:
    contextMenu->addActions({actionNewBom, actionNewPickAndPlace, actionDeleteAll, actionExport});
    break;
  case CamItemOldCamContainer:
    contextMenu->addActions({actionOpenLegacy, actionDeleteAll, actionUpgradeAll});
    break;
  case CamItemBomDetail:
    contextMenu->addActions({actionDelete, actionDuplicate});
    if (IsSchematicAvailable())
      contextMenu->addAction(actionExport);
    break;
  case CamItemOldCamDetail:
    contextMenu->addActions({actionOpenLegacy, actionDelete});
    if (static_cast<TWIOldCamJobDetail*>(item)->IsConvertible())
      contextMenu->addAction(actionUpgradeItem);
    break;
  default:
    contextMenu->addActions({actionDelete, actionDuplicate, actionExport});
    break;
  }
}

// ---------------------------------------------------------------------------------
// Selection and panes

namespace CamExportWidgetKeys {
template <typename Pane> void ShowPane(Pane* pane, Job* item)
{
  // The order matters: LoadFromJob reads the item that SetJob has just set, and would otherwise
  // fill the pane from the one shown before.
  pane->SetJob(item);
  pane->LoadFromJob();
  pane->show();
}
} // namespace CamExportWidgetKeys

// Takes the pane pointer by reference, so the member always names the living pane. The old pane is
// deleted at once and its connections go with it: this must not run from a signal of that same
// pane, and the caller has to connect the new one. The new pane stays hidden until an item of its
// kind is selected.
template <typename Pane> Pane* CAMExportWidget::ReplacePane(Pane*& pane)
{
  if (pane) {
    ui->hLayout_JobDetails->removeWidget(pane);
    delete pane;
  }
  pane = new Pane(this);
  ui->hLayout_JobDetails->addWidget(pane);
  pane->hide();
  return pane;
}

void CAMExportWidget::CreateGerberPane()
{
  GerberJobDetailsWidget* pane = ReplacePane(gerberPane);
  connect(pane, &GerberJobDetailsWidget::NewEditLayerWindow, this, &CAMExportWidget::OnbtnEditLayerClicked);
  connect(pane, &GerberJobDetailsWidget::RequestProcessJobDetails, this,
          &CAMExportWidget::OnRequestProcessJobDetails);
  connect(pane, &GerberJobDetailsWidget::RequestExportImage, this,
          &CAMExportWidget::RequestExportGerberPreviewImage);
  // A pane asks for a file name through the window, which passes the request on. The answer,
  // FileNameResolutionSolved, goes to all the panes connected to it and not only to the one that
  // asked.
  connect(pane, &GerberJobDetailsWidget::RequestParseFileName, this,
          &CAMExportWidget::RequestFileNameResolution);
  connect(this, &CAMExportWidget::FileNameResolutionSolved, pane,
          &GerberJobDetailsWidget::FileNameResolutionSolved);
}

void CAMExportWidget::CreateJobHeaderPane()
{
  ReplacePane(jobHeaderPane);
}

void CAMExportWidget::CreateDxfPane()
{
  DxfJobDetailsWidget* pane = ReplacePane(dxfPane);
  connect(pane, &DxfJobDetailsWidget::RequestProcessJobDetails, this,
          &CAMExportWidget::OnRequestProcessJobDetails);
  connect(pane, &DxfJobDetailsWidget::RequestParseFileName, this,
          &CAMExportWidget::RequestFileNameResolution);
  connect(this, &CAMExportWidget::FileNameResolutionSolved, pane,
          &DxfJobDetailsWidget::FileNameResolutionSolved);
}

void CAMExportWidget::CreateDrawingHeaderPane()
{
  ReplacePane(drawingHeaderPane);
}

void CAMExportWidget::CreateExcellonPane()
{
  ExcellonDetailsWidget* pane = ReplacePane(excellonPane);
  connect(pane, &ExcellonDetailsWidget::RequestProcessJobDetails, this,
          &CAMExportWidget::OnRequestProcessJobDetails);
  // Other layers can change which spans of the stackup the drill outputs cover, so the job's
  // warnings are requested anew.
  connect(pane, &ExcellonDetailsWidget::LayerSelectionChanged, this,
          &CAMExportWidget::RequestCheckJobWarnings);
  connect(pane, &ExcellonDetailsWidget::RequestDrillBoardPreview, this,
          &CAMExportWidget::RequestUpdateDrillPreview);
  connect(pane, &ExcellonDetailsWidget::RequestParseFileName, this,
          &CAMExportWidget::RequestFileNameResolution);
  connect(this, &CAMExportWidget::FileNameResolutionSolved, pane,
          &ExcellonDetailsWidget::FileNameResolutionSolved);
}

void CAMExportWidget::CreateDrillHeaderPane()
{
  ReplacePane(drillHeaderPane);
}

void CAMExportWidget::CreateBomPane()
{
  BOMULPDetailWidget* pane = ReplacePane(bomPane);
  connect(pane, &BOMULPDetailWidget::RequestProcessJobDetails, this,
          &CAMExportWidget::OnRequestProcessJobDetails);
  connect(pane, &BOMULPDetailWidget::RequestParseFileName, this, &CAMExportWidget::RequestFileNameResolution);
  connect(this, &CAMExportWidget::FileNameResolutionSolved, pane,
          &BOMULPDetailWidget::FileNameResolutionSolved);
}

void CAMExportWidget::CreateAssemblyPane()
{
  ReplacePane(assemblyPane);
}

void CAMExportWidget::CreateAutoExcellonPane()
{
  AutoExcellonDetailsWidget* pane = ReplacePane(autoExcellonPane);
  connect(pane, &AutoExcellonDetailsWidget::RequestProcessJobDetails, this,
          &CAMExportWidget::OnRequestProcessJobDetails);
  connect(pane, &AutoExcellonDetailsWidget::RequestAutoDrillFilesListByLayersOnBoard, this,
          &CAMExportWidget::RequestGenerateAutoDrillFileList);
  connect(this, &CAMExportWidget::AutoDrillInfoByLayersSolved, pane,
          &AutoExcellonDetailsWidget::SetAutoDrillFileList);
}

void CAMExportWidget::CreatePickAndPlacePane()
{
  PickAndPlaceDetailWidget* pane = ReplacePane(pickAndPlacePane);
  connect(pane, &PickAndPlaceDetailWidget::RequestProcessJobDetails, this,
          &CAMExportWidget::OnRequestProcessJobDetails);
  connect(pane, &PickAndPlaceDetailWidget::RequestParseFileName, this,
          &CAMExportWidget::RequestFileNameResolution);
  connect(this, &CAMExportWidget::FileNameResolutionSolved, pane,
          &PickAndPlaceDetailWidget::FileNameResolutionSolved);
}

void CAMExportWidget::CreateLegacyPane()
{
  ReplacePane(legacyPane);
}

QList<QWidget*> CAMExportWidget::GetPanes() const
{
  // A new pane has to be added here, or HideAllPanes leaves it visible beside the next one shown.
  return {gerberPane, jobHeaderPane, dxfPane,          drawingHeaderPane, excellonPane, drillHeaderPane,
          bomPane,    assemblyPane,  autoExcellonPane, pickAndPlacePane,  legacyPane};
}

void CAMExportWidget::HideAllPanes()
{
  for (QWidget* pane : GetPanes())
    if (pane)
      pane->hide();
}

void CAMExportWidget::OnSelectJobDetail(QTreeWidgetItem* Item, QTreeWidgetItem*)
{
  // Nothing current, as when the tree loses its selection, keeps the last pane and currentJobItem.
  // The item may be out of the tree by then but is still alive in releasedItems.
  if (!Item)
    return;
  currentJobItem = Item;
  HideAllPanes();
  Job* job = dynamic_cast<Job*>(Item);
  switch (Item->type()) {
  case CamItemGerberContainer:
    ShowPane(jobHeaderPane, job);
    break;
  case CamItemGerberDetail:
    ShowPane(gerberPane, job);
    // The layers are read from the pane, so it has to be loaded first. The flag is off while
    // ResetContainer fills a group.
    if (previewFlag)
      emit RequestUpdatePreview(gerberPane->GetLayerNumbers(), gerberPane->IsBoardShapeIncluded(),
                                gerberPane->IsCutoutsIncluded(), job);
    break;
  case CamItemDrillContainer:
    ShowPane(drillHeaderPane, job);
    break;
  case CamItemOldCamContainer:
    legacyPane->show();
    legacyPane->HideContent();
    break;
  case CamItemOldCamDetail:
    legacyPane->show();
    legacyPane->ShowContent();
    // The index is the section's position in legacySections, set by RebuildLegacyGroup; it tells
    // the legacy window which section to show.
    emit OnRequestSelectOldCamTab(static_cast<TWIOldCamJobDetail*>(Item)->GetSectionIndex());
    break;
  case CamItemExcellonDetail:
    ShowPane(excellonPane, job);
    emit RequestUpdateDrillPreview(excellonPane->GetFromLayer(), excellonPane->GetToLayer(), job);
    break;
  case CamItemAutoExcellonDetail:
    ShowPane(autoExcellonPane, job);
    break;
  case CamItemDrawingContainer:
    ShowPane(drawingHeaderPane, job);
    break;
  case CamItemDxfDetail:
    ShowPane(dxfPane, job);
    break;
  case CamItemAssemblyContainer:
    ShowPane(assemblyPane, job);
    break;
  case CamItemBomDetail:
    ShowPane(bomPane, job);
    break;
  case CamItemPickAndPlaceDetail:
    ShowPane(pickAndPlacePane, job);
    break;
  default:
    break;
  }
}

void CAMExportWidget::SelectJobItem(QTreeWidgetItem* item)
{
  if (!item)
    return;
  ui->twJobs->clearSelection();
  ui->twJobs->setCurrentItem(item);
  item->setSelected(true);
  // Called directly because Qt does not emit currentItemChanged for an item that is already
  // current, and its pane would then not be reloaded. When the item does change, the pane is
  // loaded by the signal and once more here, so OnSelectJobDetail must bear being repeated.
  OnSelectJobDetail(item, nullptr);
}

void CAMExportWidget::RefreshAllPanes()
{
  jobHeaderPane->LoadFromJob();
  gerberPane->LoadFromJob();
  dxfPane->LoadFromJob();
  excellonPane->LoadFromJob();
  drillHeaderPane->LoadFromJob();
  drawingHeaderPane->LoadFromJob();
  bomPane->LoadFromJob();
  assemblyPane->LoadFromJob();
  // Shows the current item's pane again and, for a Gerber or Excellon output, requests the preview
  // anew.
  OnSelectJobDetail(currentJobItem, nullptr);
}

void CAMExportWidget::RemoveJobItem(QTreeWidgetItem* item)
{
  // Groups have no parent and cannot be removed, only emptied.
  if (!item || !item->parent())
    return;
  // Sent while the section is still in the tree and before the rebuild below. Its receiver has to
  // take the section out of legacySections by then, or RebuildLegacyGroup puts it back.
  if (item->type() == CamItemOldCamDetail)
    emit RequestRemoveDetailJob(item);
  item->parent()->removeChild(item);
  ReleaseItems({item});
  RebuildLegacyGroup();
  emit RequestCheckJobWarnings();
}

void CAMExportWidget::MoveCurrentItem(int step)
{
  QTreeWidgetItem* item = ui->twJobs->currentItem();
  QTreeWidgetItem* group = item ? item->parent() : nullptr;
  if (!group || !IsGroupType(group->type()))
    return;
  const int index = group->indexOfChild(item);
  const int target = index + step;
  // An item stays within its group: at index 0 a step of -1 gives -1, and at the last index a step
  // of 1 gives childCount; neither moves anything.
  if (target >= 0 && target < group->childCount()) {
    group->takeChild(index);
    group->insertChild(target, item);
    // Taking the item out made another one current, so it is selected again; pressing the button
    // repeatedly then keeps moving the same item.
    ui->twJobs->clearSelection();
    ui->twJobs->setCurrentItem(item);
    item->setSelected(true);
  }
  if (auto* section = dynamic_cast<TWIOldCamJobDetail*>(item))
    section->UpdateConvertibleMark();
}

void CAMExportWidget::on_btnJobUp_clicked(bool)
{
  MoveCurrentItem(-1);
}

void CAMExportWidget::on_btnJobDown_clicked(bool)
{
  MoveCurrentItem(1);
}

void CAMExportWidget::OnOldCamWidgetLoaded(QWidget* OldWidget)
{
  legacyWidget = OldWidget;
  legacyPane->SetContentWidget(OldWidget);
  FindOrCreateContainer(CamItemOldCamContainer);
  RebuildLegacyGroup();
}

void CAMExportWidget::SetLegacySections(const std::vector<cPlotSectionInfo>& sections)
{
  // Only stores the sections. The tree follows with the next RebuildLegacyGroup.
  legacySections = sections;
}

const std::vector<cPlotSectionInfo>& CAMExportWidget::GetLegacySections() const
{
  return legacySections;
}

Job* CAMExportWidget::RebuildLegacyGroup()
{
  Job* group = FindOrCreateContainer(CamItemOldCamContainer);
  // A persistent index follows its item through the removals and insertions below, and turns
  // invalid if the item itself is taken out. The selection thus survives unless it was on a legacy
  // section; then the first rebuilt section becomes current, if there is one.
  const QPersistentModelIndex current = ui->twJobs->currentIndex();
  ReleaseItems(group->takeChildren());
  for (size_t i = 0; i < legacySections.size(); ++i) {
    const cPlotSectionInfo& info = legacySections[i];
    auto* section = new TWIOldCamJobDetail(QJsonObject(), group);
    section->SetSectionName(info.name);
    section->SetSectionIndex(i);
    section->SetLayers(std::vector<unsigned int>(info.layers.begin(), info.layers.end()));
    section->SetDevice(info.device);
    section->SetOutputFile(info.output);
    section->SetMirror(info.mirror != 0);
    section->SetOffsetX(info.offsetX);
    section->SetOffsetY(info.offsetY);
    section->SetRotate(info.rotate);
    section->SetUpsideDown(info.upsideDown);
  }
  group->setExpanded(true);
  if (current.isValid())
    ui->twJobs->setCurrentIndex(current);
  else if (group->childCount() > 0)
    ui->twJobs->setCurrentItem(group->child(0));
  return group;
}

bool CAMExportWidget::IsSchematicAvailable() const
{
  // The schematic is expected beside the board under the same name. Without a board there is none,
  // and the file is looked for anew on each call.
  return !boardFile.isEmpty() && QFileInfo::exists(ReplaceFileExtension(boardFile, QStringLiteral(".sch")));
}

void CAMExportWidget::UpdateBomAvailability()
{
  const bool available = IsSchematicAvailable();
  // The items and the pane are told separately: the pane's export button has to agree with the
  // marks in the tree.
  for (QTreeWidgetItemIterator it(ui->twJobs); *it; ++it)
    if (auto* bom = dynamic_cast<TWIBOMULPJobDetail*>(*it))
      bom->SetSchematicAvailable(available);
  bomPane->SetExportEnabled(available);
}

void CAMExportWidget::OnbtnEditLayerClicked(std::vector<uint> LayersNumber)
{
  emit RequestLayersWindow(LayersNumber);
}

void CAMExportWidget::OnRequestShowJobWarnings(std::vector<JSONParser::CAMJobParserWarning> Warnings)
{
  auto* drill = static_cast<TWIDrillJobContainer*>(FindOrCreateContainer(CamItemDrillContainer));
  // Cleared first, so that the mark disappears when the new list of warnings no longer holds one
  // about the stackup.
  drill->SetStackupWarning(false);
  drillHeaderPane->ShowStackupWarning(false);
  // Every parser warning is of kind 0; the drill outputs' check marks a stackup they
  // miss with a warning of no text, and only that one says so.
  for (const JSONParser::CAMJobParserWarning& warning : Warnings)
    if (warning.kind == 0 && warning.text.isEmpty()) {
      drill->SetStackupWarning(true);
      drillHeaderPane->ShowStackupWarning(true);
    }
}
