/*
 * Drives the CAM export window: it loads a board and a job, answers the panes' requests for
 * previews and resolved names, saves jobs and runs the export. Signals of the base widget lead to
 * the slots here, which work on shared state: the owned board drawing, the layer manager that
 * refers to it and the legacy window for old CAM sections. Loading a board replaces the drawing
 * first and the layer manager after it. An export asks for the output location, builds the
 * exporters, checks all their files together and only then writes.
 */
#include "cam_ui/camexporterinterface.h"

#include "cam_ui/UI/excellondetailswidget.h"
#include "cam_ui/UI/gerberjobdetailswidget.h"
#include "cam_ui/UI/treewidgetitem/detail/twiexcellonjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twigerberjobdetail.h"
#include "cam_ui/UI/treewidgetitem/job.h"
#include "cam_ui/builder/camoutputpath.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "cam_ui/processor/drillcollector.h"
#include "cam_ui/processor/outputzipper.h"
#include "cam_ui/processor/gerberx2filefunction.h"
#include "dialogs/filedialog.h"
#include "dialogs/layermanager.h"
#include "directories.h"
#include "editor/displaydevice.h"
#include "editor/drawingimages.h"
#include "editor/matrixpainter.h"
#include "editor/drillpreview.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "languages.h"
#include "legacyobserverhelper.h"
#include "messages.h"
#include "application/kelvoapp.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/layerset.h"
#include "model/outputdevicescope.h"
#include "settings.h"
#include "UI/ControlPanel/u_panel.h"
#include "output/camjob.h"
#include "output/jobfile.h"
#include "output/jsonloader.h"
#include "output/menuplot.h"
#include "webapi/googleanalytics.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QUrl>

#include <algorithm>

namespace CamControllerKeys {
const QLatin1String EmptyTemplate(EmptyCamJobTemplate);
// A number counted from 1 is appended, so the first entry is "Cam.RecentCAMFiles.1".
const QLatin1String RecentKey("Cam.RecentCAMFiles.");
const QLatin1String ExportToProjectKey("Cam.ExportToProjectDirectory");
const QLatin1String WarnUpgradeKey("Cam.WarnUpgradeLegacyItems");

}  // namespace CamControllerKeys

QString CamJobTemplateForCopperLayers(const std::vector<uint32_t>& layers)
{
  const QString chosen = ChooseCamJobTemplate(std::vector<int>(layers.begin(), layers.end()));
  return chosen.isEmpty() ? QString(CamControllerKeys::EmptyTemplate) : chosen;
}

namespace CamControllerKeys {
bool LoadJson(const QString& path, QJsonObject& root)
{
  QFile file(path);
  cJsonLoader loader;
  // On failure root stays as it was. LoadCamFromFile takes false for a file that is not JSON and
  // tries it as a legacy job.
  if (!loader.LoadFile(file))
    return false;
  root = loader.GetRootObject();
  return true;
}

// The first folder of the list that can be written and lies outside the installation.
QString WritableFolder(const QString& list)
{
  const QString folder = FindWritableFolder(ExpandPathList(list));
  return folder.isNull() ? QString() : ExpandPathVariables(folder);
}

// Where the output of a board goes that the temporary folder holds, a copy of an
// example that goes when the program ends: the user's CAM folder, made when it is not
// there yet, else the projects folder, else the home folder.
QString UsersOutputFolder()
{
  QString folder = WritableFolder(GetCamDirectories());
  for (const QString& entry : GetCamDirectories().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (!folder.isEmpty())
      break;
    // The tests run from left to right, so a folder is made only after it is known to lie outside
    // both the installation and the temporary folder. A folder that cannot be made or written
    // leaves the search to the next entry.
    const QString path = ExpandPathVariables(entry);
    if (!IsInProgramFolder(path) && !cTempFolder::Instance().Contains(path) && QDir().mkpath(path) &&
        QFileInfo(path).isWritable())
      folder = path;
  }
  if (folder.isEmpty())
    folder = WritableFolder(GetProjectDirectory());
  if (folder.isEmpty())
    folder = WritableFolder(GetProjectsDirectories());
  return folder.isEmpty() ? QDir::homePath() : folder;
}

// What a title bar takes besides the title: the window's icon and its three buttons.
constexpr int TitleBarRoom = 160;

// The width a title bar needs for the whole title, in the largest font a desktop is
// likely to give its title bars.
int TitleBarWidth(const QString& title)
{
  QFont font = QApplication::font();
  font.setBold(true);
  // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead: 12
  // pixels become 12 * 5 / 4 = 15.
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * 1.25);
  else
    font.setPixelSize(font.pixelSize() * 5 / 4);
  // A font height of 24 gives a room of 160 * 24 / 16 = 240, while a height of 16 or less keeps
  // the 160.
  const QFontMetrics metrics(font);
  // The icon and the buttons grow with the font as the bar's height does.
  const int room = std::max(TitleBarRoom, TitleBarRoom * metrics.height() / 16);
  // The title of an MDI subwindow may have a font of its own; the wider of the two measurements
  // counts.
  const int mdiWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title);
  return std::max(metrics.horizontalAdvance(title), mdiWidth) + room;
}

// A box of the window's own with its standard icon, title and text.
QMessageBox* MakeBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                     QMessageBox::StandardButtons buttons)
{
  auto* box = new QMessageBox(icon, title, text, buttons, parent);
  // The callers hold the box in a unique_ptr and may read its buttons after exec, so it must not
  // delete itself when it closes.
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  // A box is as narrow as its text: a short text ("Job processed successfully!") left
  // the title cut in the middle by the title bar. The box is kept wide enough for the
  // title beside the title bar's icon and buttons. The window manager draws that bar
  // in a font of its own, which the program cannot ask for: desktops set it bold and up
  // to a quarter larger than the text of the windows.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    // The spacer gets a row of its own below the others and spans every column, so it widens the
    // box without moving its contents. The layout takes ownership of it.
    grid->addItem(new QSpacerItem(TitleBarWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}
}  // namespace CamControllerKeys

using namespace CamControllerKeys;

QStringList SplitDirectoryList(const QString& folders)
{
  QStringList usable;
  for (const QString& part : folders.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // Expanded before the comparison, so two spellings that lead to the same text count as one
    // folder.
    const QString folder = ExpandPathVariables(part);
    if (!usable.contains(folder))
      usable << folder;
  }
  QStringList existing;
  for (const QString& folder : usable)
    if (QFileInfo(folder).isDir())
      existing << folder;
  return existing;
}

QString GetCamJobDescription(const QString& path)
{
  QJsonObject root;
  if (LoadJson(path, root)) {
    cCamJob job;
    // Parsed only to tell whether the file holds a valid job; the text is read from the JSON
    // itself. An invalid job gives an empty description.
    if (!job.Parse(root))
      return QString();
    const QJsonObject description = root.value(QLatin1String("description")).toObject();
    const QString text = description.value(GetUiLanguage().toUpper()).toString();
    // A language without a text falls back to English, and a job without either gives an empty
    // string.
    return text.isEmpty() ? description.value(QLatin1String("EN")).toString() : text;
  }
  // A file that is not JSON is read as a legacy job.
  cJobHandler legacy(path);
  legacy.Read();
  return legacy.IsLoaded() ? legacy.GetDescription(false) : QString();
}

// ---------------------------------------------------------------------------------
// Construction

cCamExporterInterface::cCamExporterInterface(const tCamJobRecord& record, QWidget* parent)
    : CAMExportWidget(parent), record(record), camJob(std::make_unique<cCamJob>())
{
  setWindowModality(Qt::ApplicationModal);
  // The signals are connected before anything is loaded, as the loading below emits some that the
  // slots here must answer.
  ConnectSignals();
  // Registered before the first job is loaded, because a unit that is not in the map yields a null
  // converter.
  RegisterUnitConverters();
  SetUiLanguage(GetUiLanguage().toUpper());
  FillAuthor();
  CreateLegacyCamWindow();
  // An empty path loads the empty template, so the window has a job even when no board or parent
  // leads to another one.
  LoadCamFromFile(QString());
  LoadInitialBoardAndJob();
  LoadRecentJobs();
  OnKelvoRcChanged();
  RegisterFileFunctionParsers();
}

cCamExporterInterface::~cCamExporterInterface()
{
  // The legacy window is taken out of the widget tree while this object still lives. As a child it
  // would be deleted by Qt together with its parent, although a shared pointer owns it.
  if (legacyWindow) {
    legacyWindow->ClearJob();
    // The window is shared with the CAM machinery: it must outlive this one's widgets.
    legacyWindow->hide();
    legacyWindow->setParent(nullptr);
  }
  legacyWindow.reset();
  // Deleted by hand before the board, since it was given that drawing; left to Qt as a child it
  // would go only after the board.
  delete layerManager;
  layerManager = nullptr;
  delete board;
  board = nullptr;
}

void cCamExporterInterface::ConnectSignals()
{
  connect(this, &CAMExportWidget::RequestLayersWindow, this, &cCamExporterInterface::OnRequestLayersWindow);
  // The slot has two overloads, so the one with the item has to be chosen by its parameter list.
  connect(this, &CAMExportWidget::RequestUpdatePreview, this,
          qOverload<std::vector<uint>, bool, bool, const Job*>(&cCamExporterInterface::OnRequestBoardPreview));
  connect(this, &CAMExportWidget::RequestUpdateDrillPreview, this, &cCamExporterInterface::OnRequestDrillPreview);
  connect(GetGenerateDrillsAction(), &QAction::triggered, this,
          &cCamExporterInterface::OnRequestCreateDrillsBasedOnStackup);
  connect(this, &CAMExportWidget::RequestFileNameResolution, this, &cCamExporterInterface::OnRequestNameResolution);
  connect(this, &CAMExportWidget::RequestGenerateAutoDrillFileList, this,
          &cCamExporterInterface::OnRequestAutoDrillInfoByLayers);
  connect(this, &CAMExportWidget::RequestCheckJobWarnings, this, &cCamExporterInterface::OnCheckForJobWarnings);
  connect(this, &CAMExportWidget::RequestCheckWarningDetail, this,
          &cCamExporterInterface::OnRequestCheckDetailWarnings);
  connect(this, &CAMExportWidget::RequestExportGerberPreviewImage, this,
          &cCamExporterInterface::OnExportGerberPreviewImage);
  ConnectGerberPaneSignals();
  connect(this, &CAMExportWidget::RequestProcessJob, this, &cCamExporterInterface::OnRequestProcessJob);
  connect(this, &CAMExportWidget::RequestSaveJsonAsToFile, this, &cCamExporterInterface::OnRequestSaveToFile);
  connect(this, &CAMExportWidget::RequestSaveJsonFile, this, &cCamExporterInterface::OnRequestSaveFile);
  // An empty path makes the slot ask the user for a file.
  connect(this, &CAMExportWidget::RequestLoadBoardFile, this,
          [this]() { OnRequestSelectBoardFilePath(QString()); });
  connect(this, &CAMExportWidget::RequestLoadCamFile, this, &cCamExporterInterface::OnRequestSelectCamJobFile);
  connect(this, &CAMExportWidget::OnRequestSelectOldCamTab, this,
          &cCamExporterInterface::OnSelectDetailJobFromOldCam);
  connect(this, &CAMExportWidget::RequestOldImplementation, this, &cCamExporterInterface::LoadOldCamJob);
  connect(this, &CAMExportWidget::RequestRemoveDetailJob, this, &cCamExporterInterface::onRequestRemoveDetailJob);
  connect(this, &CAMExportWidget::RequestLoadCamFromFile, this, &cCamExporterInterface::LoadCamFromFile);
  connect(this, &CAMExportWidget::RequestUnitConverter, this,
          &cCamExporterInterface::OnRequestUpdateUnitConverter);
  connect(this, &CAMExportWidget::ItemsUpgraded, this, &cCamExporterInterface::OnItemsUpgraded);
  connect(this, &CAMExportWidget::RequestRemoveAllOldCamSections, this,
          &cCamExporterInterface::OnRequestRemoveAllOldCamSections);
  connect(this, &CAMExportWidget::ExportToProjectDirectoryClicked, this,
          &cCamExporterInterface::OnExportToProjectDirectoryClicked);
  connect(GetSettingsObserver(), &cLegacyObserverHelper::KelvoRcChanged, this,
          &cCamExporterInterface::OnKelvoRcChanged);
}

void cCamExporterInterface::FillAuthor()
{
  // The program knows no user's name or address yet: the window's author stays.
  const QString first;
  const QString last;
  const QString email;
  const QString name = first + QLatin1Char(' ') + last;
  // Two empty parts still join to one space, so that is what stands for no name.
  if (name != QLatin1String(" "))
    SetAuthorName(name);
  if (!email.isEmpty())
    SetAuthorEmail(email);
}

void cCamExporterInterface::SetCamFolderText(const QString& folders)
{
  camFolders = folders;
  AddLocalCamJobFolders(SplitDirectoryList(folders));
}

void cCamExporterInterface::LoadInitialBoardAndJob()
{
  QString job = EmptyTemplate;
  if (auto* editor = qobject_cast<cEditorWindow*>(parentWidget())) {
    const oDrawing* drawing = editor->GetDrawing();
    // The board is loaded through its path, not shared with the editor. A drawing without a
    // confirmed name or an existing file is therefore passed over, and the job stays the empty
    // template.
    if (drawing && drawing->GetBoard() && !drawing->IsFileNameUnconfirmed() &&
        QFileInfo(drawing->GetFilePath()).isFile()) {
      LoadBoardFile(drawing->GetFilePath());
      if (board)
        job = CamJobTemplateForCopperLayers(cDrillCollector(board).GetCopperLayers());
    }
  }
  // Without a parent the empty template that the constructor loaded stays.
  if (parentWidget())
    LoadCamFromFile(job);
}

// ---------------------------------------------------------------------------------
// The board

void cCamExporterInterface::OnRequestSelectBoardFilePath(const QString& path)
{
  const QString previous = GetBoardFile();
  if (!path.isEmpty()) {
    SetBoard(path);
  } else {
    QString start = previous;
    if (start.isEmpty()) {
      const QStringList projects = GetProjectsDirectories().split(QLatin1Char(';'), Qt::SkipEmptyParts);
      start = projects.isEmpty() ? ExpandPathVariables(GetProjectDirectory()) : projects.first();
    }
    const QString chosen = AskOneFile(TR("Select board file"), start, QStringLiteral("*.brd"), false);
    if (!chosen.isEmpty())
      SetBoard(chosen);
  }
  // Only a changed path loads the board, so choosing the current file again or cancelling keeps
  // the open drawing.
  if (!GetBoardFile().isEmpty() && GetBoardFile() != previous)
    LoadBoardFile(GetBoardFile());
  UpdateBomAvailability();
}

void cCamExporterInterface::LoadBoardFile(const QString& path)
{
  // The order matters: OpenBoardDrawing reads the path set here, CreateLayerManager hands on the
  // drawing it opened, and the job's warnings are checked against the new board.
  SetBoard(path);
  OpenBoardDrawing();
  CreateLayerManager();
  ShowStatusMessage(BoardStatusText());
  UpdateBomAvailability();
  emit RequestCheckJobWarnings();
}

void cCamExporterInterface::OpenBoardDrawing()
{
  const QString path = ExpandPathVariables(GetBoardFile());
  oDrawing* opened = Application::OpenDrawingFile(path, 1, 0);
  // A drawing that holds no board, such as a schematic, is dropped and treated like a file that
  // could not be opened.
  if (opened && !opened->GetBoard()) {
    delete opened;
    opened = nullptr;
  }
  // The previous drawing goes in either case, so after a failure the window has no board and the
  // slots that need one turn back.
  delete board;
  board = opened;
  if (!board) {
    ShowError(TR("Invalid board file."));
    return;
  }
  {
    // The outline and milling outputs and the previews draw the outline signal's
    // polygons: they are calculated once here, on a screen device of their own. The
    // calculation tells the user of invalid polygons itself; the board stays loaded.
    cDisplayDevice screen;
    // Declared after the screen, the scope ends before it, so the device is still there when the
    // scope closes.
    const cOutputDeviceScope device(*board, &screen);
    board->GetBoard()->CalculatePolygons(true, 0, false, IdentityTransformation);
  }
  if (legacyWindow) {
    SetLegacySections({});
    legacyWindow->LoadDrawing(path);
    ShowLegacySections();
  }
  // For "amp.rev2.brd" the extension is "brd" and the name "amp.rev2": only the last dot
  // separates.
  SetBoardFileExtension(QFileInfo(path).suffix());
  SetBoardName(QFileInfo(path).completeBaseName());
  emit NewBoardLoaded();
}

void cCamExporterInterface::CreateLayerManager()
{
  auto* created = new Layers::LayerManager(this);
  created->setObjectName(QStringLiteral("layerManager"));
  created->hide();
  // The old manager goes only once its replacement exists, and its connections go with it.
  delete layerManager;
  layerManager = created;
  // The drawing may be null here, when a job is loaded before any board.
  layerManager->SetDrawing(board);
  connect(layerManager, &Layers::LayerManager::LayersSelected, this, &cCamExporterInterface::OnLayersSelected);
}

QString cCamExporterInterface::BoardStatusText() const
{
  const cDrawingSettings* settings = board && board->GetBoard() ? board->GetBoard()->GetDrawingSettings() : nullptr;
  // With a variant the text reads "amp.brd (Variant: EU)", otherwise it is the path alone.
  if (settings && !settings->currentVariant.isEmpty())
    return (QStringLiteral("%1 (") + TR("Variant") + QStringLiteral(": %2)"))
        .arg(GetBoardFile(), settings->currentVariant);
  return GetBoardFile();
}

// ---------------------------------------------------------------------------------
// Jobs

void cCamExporterInterface::LoadCamFromFile(const QString& requested)
{
  // The check pauses while job, path and tree do not match each other. No branch below returns
  // early, so it is started again on every way out.
  StopModificationCheck();
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("cam"), QStringLiteral("loadcamfromfile"),
                                        QString::fromLatin1(requested.toUtf8().toBase64()), 0);
  const QString path = requested.isEmpty() ? QString(EmptyTemplate) : requested;
  CreateLayerManager();
  QJsonObject root;
  if (!QFileInfo::exists(path)) {
    ShowError(TR("File doesn't exist."));
    SetJobFilePath(QString());
  } else if (LoadJson(path, root)) {
    camJob = std::make_unique<cCamJob>();
    camJob->SetBoard(board);
    // The tree is emptied only after the job has parsed; a refused job shows its errors and leaves
    // the listed outputs alone.
    if (camJob->Parse(root)) {
      GetSaveJobAction()->setEnabled(!IsReadOnlyJobLocation(path));
      ResetWindowForJob();
      ClearAllContainers(true);
      // Set before ApplyJobToWindow, which takes the job's display name from this path.
      SetJobFilePath(path);
      ApplyJobToWindow(root);
      CreateLegacyCamWindow();
    } else {
      ShowError(camJob->GetErrors().join(QLatin1Char(',')));
    }
  } else {
    GetSaveJobAction()->setEnabled(false);
    // A file that is no JSON may be a legacy job. It is shown as legacy sections over the empty
    // template, and the job path names the template, so a later save does not target the legacy
    // file.
    if (legacyWindow && legacyWindow->LoadJob(path, false)) {
      ClearAllContainers(false);
      SetJobFilePath(EmptyTemplate);
      QJsonObject empty;
      LoadJson(EmptyTemplate, empty);
      ApplyJobToWindow(empty);
      ShowLegacySections();
      emit OldCamWidgetLoaded(legacyWindow.get());
    } else {
      ShowError(TR("Invalid file format"));
      SetJobFilePath(QString());
    }
  }
  StartModificationCheck();
  RefreshOutputWarnings();
}

void cCamExporterInterface::ResetWindowForJob()
{
  ResetJobView();
  ConnectGerberPaneSignals();
  ShowStatusMessage(BoardStatusText());
}

void cCamExporterInterface::ApplyJobToWindow(const QJsonObject& job)
{
  SetJobFileName(QFileInfo(GetJobFilePath()).fileName());
  if (GerberJobDetailsWidget* pane = GetGerberPane()) {
    pane->SetEditLayersEnabled(true);
    pane->SetLayerPresets(layerManager ? layerManager->GetPresetNames() : QStringList());
  }
  SetCamJob(job);
  emit RequestCheckJobWarnings();
}

void cCamExporterInterface::OnRequestSelectCamJobFile()
{
  // Cancelling here, or a save that fails, leaves the current job loaded.
  if (MaybeSaveChanges()) {
    const QStringList folders = GetCamDirectories().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString chosen =
        AskOneFile(TR("Select CAM file"), folders.isEmpty() ? QString() : folders.first(), QStringLiteral("*.cam"), false);
    if (!chosen.isEmpty()) {
      CreateLayerManager();
      LoadCamFromFile(chosen);
    }
  }
  if (!GetBoardFile().isEmpty())
    OpenBoardDrawing();
}

// ---------------------------------------------------------------------------------
// Saving

void cCamExporterInterface::OnRequestSaveFile(const QJsonObject& job)
{
  WriteJobFile(QFileInfo(GetJobFilePath()).absoluteFilePath(), job);
}

QString cCamExporterInterface::ProposeSaveName() const
{
  QString proposal =
      QDir::toNativeSeparators(QFileInfo(GetJobFilePath()).path() + QLatin1Char('/') + GetJobFileName());
  // A name without the ".cam" ending is no job file and gives no proposal.
  if (!proposal.endsWith(QLatin1String(".cam")))
    proposal.clear();
  // The job's own path is proposed unless it lies in the program's folders or in the Qt resources,
  // whose paths begin with a colon.
  if (!proposal.isEmpty() && !cControlPanel::IsInProgramDirectories(proposal) &&
      !proposal.startsWith(QLatin1Char(':')))
    return proposal;
  const QString boardFile = GetBoardFile();
  if (!boardFile.isEmpty()) {
    QString folder = QFileInfo(boardFile).absolutePath();
    // A job saved beside a board in the temporary folder would go with that folder, so a project
    // folder is proposed instead. For a board "/work/amp.brd" in a lasting folder the proposal is
    // "/work/amp.cam".
    if (!QFileInfo(boardFile).isFile() || cTempFolder::Instance().Contains(boardFile)) {
      folder = WritableFolder(GetProjectDirectory());
      if (folder.isEmpty())
        folder = WritableFolder(GetProjectsDirectories());
    }
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + GetBoardName() + QStringLiteral(".cam"));
  }
  return QDir::toNativeSeparators(WritableFolder(GetCamDirectories()) + QLatin1Char('/') + GetJobFileName());
}

bool cCamExporterInterface::OnRequestSaveToFile(const QJsonObject& job)
{
  WarnLegacySectionsNotSaved();
  const QString chosen = AskOneFile(TR("Save File"), ProposeSaveName(), TR("CAM (*.cam)"), true);
  if (chosen.isEmpty())
    return false;
  const QString previous = GetJobFilePath();
  // The path changes before the write and is put back when the write fails, so the window does not
  // point to a file that was never saved.
  SetJobFilePath(chosen);
  if (!WriteJobFile(chosen, job)) {
    SetJobFilePath(previous);
    return false;
  }
  // The job now lies where the user put it, so a plain save can go there.
  GetSaveJobAction()->setEnabled(true);
  return true;
}

bool cCamExporterInterface::WriteJobFile(const QString& path, const QJsonObject& job)
{
  // Through a temporary file that replaces the job only when complete: a failed write
  // must neither cut the old file short nor pass for a saved job.
  QSaveFile file(path);
  bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
  if (written) {
    const QByteArray text = QJsonDocument(job).toJson(QJsonDocument::Indented);
    // commit runs only after the whole text was taken; a short write, as on a full disk, stops the
    // chain and the old file stays.
    written = file.write(text) == text.size() && file.commit();
  }
  if (!written) {
    file.cancelWriting();
    ShowError(TR("Could not write CAM job file '%1'.").arg(QDir::toNativeSeparators(path)));
    return false;
  }
  // Reached only after the commit, so a failed write neither counts as the saved state nor enters
  // the recent jobs.
  SetJobFileName(QFileInfo(path).fileName());
  SetSavedJob(job);
  AddRecentJob(path);
  return true;
}

bool cCamExporterInterface::MaybeSaveChanges()
{
  // True means that the caller may go on and drop the current state: nothing had changed, the
  // changes were discarded, or they were saved. Cancel, closing the box or a failed save gives
  // false, so the caller keeps the job.
  const QJsonObject job = GetCamJob();
  if (!IsJobModified(job))
    return true;
  std::unique_ptr<QMessageBox> box(MakeBox(this, QMessageBox::Information, TR("CAM Exporter: Save Current Job"),
                                           TR("The current CAM job has changed. Do you want to save the changes?"),
                                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel));
  box->setObjectName(QStringLiteral("saveChangesBox"));
  box->button(QMessageBox::Discard)->setText(TR("Discard"));
  box->setDefaultButton(QMessageBox::Save);
  const int answer = box->exec();
  if (answer == QMessageBox::Save) {
    const QJsonObject stamped = StampJob(job);
    // A job in a read-only place cannot be written back, so the user picks a new file, and
    // cancelling that choice counts as cancelling here.
    if (IsReadOnlyJobLocation(GetJobFilePath()))
      return OnRequestSaveToFile(stamped);
    return WriteJobFile(QFileInfo(GetJobFilePath()).absoluteFilePath(), stamped);
  }
  return answer == QMessageBox::Discard;
}

void cCamExporterInterface::closeEvent(QCloseEvent* event)
{
  const bool mayClose = MaybeSaveChanges();
  // The list is stored even when the user cancels the closing.
  StoreRecentJobs();
  if (mayClose) {
    event->accept();
    // The flags are passed on because setParent without them would reset the window flags.
    setParent(nullptr, windowFlags());
  } else {
    event->ignore();
  }
}

// ---------------------------------------------------------------------------------
// Recent jobs and settings

void cCamExporterInterface::LoadRecentJobs()
{
  QStringList jobs;
  // The entries are numbered from 1 without gaps; the first empty one ends the list.
  for (int n = 1;; ++n) {
    const QString value = KelvoRc.GetString(RecentKey + QString::number(n));
    if (value.isEmpty())
      break;
    jobs << value;
  }
  SetRecentJobs(jobs);
  RebuildRecentJobsMenu();
}

void cCamExporterInterface::StoreRecentJobs()
{
  const QStringList jobs = GetRecentJobs();
  // The index counts from 0 and the keys from 1, as LoadRecentJobs reads them.
  for (int n = 0; n < jobs.size(); ++n)
    KelvoRc.Set(RecentKey + QString::number(n + 1), jobs[n]);
}

void cCamExporterInterface::OnKelvoRcChanged()
{
  // An entry that is missing counts as off.
  SetExportToProjectDirectory(KelvoRc.GetInt(ExportToProjectKey, 0) != 0);
}

void cCamExporterInterface::OnExportToProjectDirectoryClicked(bool clicked)
{
  KelvoRc.Set(ExportToProjectKey, clicked ? QStringLiteral("1") : QStringLiteral("0"));
}

void cCamExporterInterface::OnRequestCloseOldWindow()
{
  show();
}

// ---------------------------------------------------------------------------------
// Converters and file functions

void cCamExporterInterface::RegisterUnitConverters()
{
  // The map holds functions, not converters, so each request gets a new object that its caller
  // owns.
  unitConverters[QStringLiteral("imperial")] = []() -> IUnitConverter* { return new InchesConverter; };
  unitConverters[QStringLiteral("metric")] = []() -> IUnitConverter* { return new MMConverter; };
}

void cCamExporterInterface::RegisterFileFunctionParsers()
{
  fileFunctionParsers = MakeFileFunctionParserFactory();
}

std::unique_ptr<IUnitConverter> cCamExporterInterface::CreateUnitConverter(const QString& name) const
{
  const auto found = unitConverters.find(name);
  return std::unique_ptr<IUnitConverter>(found == unitConverters.end() ? nullptr : found->second());
}

std::unique_ptr<cFileFunctionJsonParser> cCamExporterInterface::CreateFileFunctionParser(const QString& name) const
{
  // Lower-casing lets "Copper" and "copper" find the same parser. The leading :: reaches the free
  // function; without it the name would mean this method.
  return ::CreateFileFunctionParser(fileFunctionParsers, name.toLower());
}

QString cCamExporterInterface::BuildFileFunction(const QJsonObject& output) const
{
  const QJsonObject config = output.value(QLatin1String("config")).toObject();
  std::unique_ptr<cFileFunctionJsonParser> parser =
      CreateFileFunctionParser(config.value(QLatin1String("file_function")).toString());
  // An unknown or invalid file function gives an empty text, and ReplaceNamePlaceholders then
  // leaves %FF unset.
  if (!parser)
    return QString();
  parser->Parse(config);
  return parser->IsValid() ? parser->GetFileFunctionName() : QString();
}

void cCamExporterInterface::OnRequestUpdateUnitConverter(const QString& fromUnit, const QString& toUnit)
{
  // release hands both converters over as raw pointers, so this side no longer frees them. An
  // unknown unit passes null.
  SetUnitConverters(CreateUnitConverter(fromUnit).release(), CreateUnitConverter(toUnit).release());
}

// ---------------------------------------------------------------------------------
// Process Job

void cCamExporterInterface::OnRequestProcessJob(const QJsonObject& job, bool CreateZIP, bool ExportLegacy,
                                                bool ExportToProjectDir)
{
  if (GetJobFilePath().isEmpty()) {
    ShowError(TR("Please load a CAM job file"));
    return;
  }
  if (GetBoardFile().isEmpty() || !board) {
    ShowError(TR("Please load a board file"));
    return;
  }
  // Leaves its answer in outputLocation; an empty one means that the user cancelled the dialog.
  OnRequestSelectOutputLocation(CreateZIP, ExportToProjectDir);
  if (outputLocation.isEmpty())
    return;
  RunExport(job, CreateZIP, ExportLegacy);
  AddRecentJob(GetJobFilePath());
}

void cCamExporterInterface::OnRequestSelectOutputLocation(bool CreateZip, bool ExportToProjectDir)
{
  const QFileInfo boardFile(GetBoardFile());
  QString folder = boardFile.absolutePath();
  // Files written beside an example's copy would go with the copy at the end of the
  // program, after the run said it succeeded: they are offered a folder of the user's.
  const bool temporaryCopy = cTempFolder::Instance().Contains(GetBoardFile());
  if (temporaryCopy) {
    folder = UsersOutputFolder();
    ShowStatusMessage(TR("The board is a copy of an example that is deleted when the program ends: its output is "
                         "proposed in %1.")
                          .arg(QDir::toNativeSeparators(folder)));
  }
  // An archive is asked for even when output goes to the project folder by default. For "amp.brd"
  // the proposal is "amp_" with the UTC date and ".zip", beside the board or in the user's folder.
  if (CreateZip) {
    const QString date = QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString proposal =
        folder + QLatin1Char('/') + boardFile.completeBaseName() + QLatin1Char('_') + date + QStringLiteral(".zip");
    outputLocation = AskOneFile(TR("Create ZIP archive"), proposal, TR("ZIP archive (*.zip)"), true);
  } else if (ExportToProjectDir && !temporaryCopy) {
    // No question here: the setting stands for the answer, except for a temporary copy, whose
    // folder would not last.
    outputLocation = folder;
  } else {
    outputLocation = AskExistingFolder(TR("Select output directory"), folder);
  }
}

void cCamExporterInterface::RunExport(const QJsonObject& job, bool createZip, bool exportLegacy)
{
  // Removes the folder and what is in it on every return. Declared first, it is destroyed last,
  // after the runner below has let go of its exporters.
  std::unique_ptr<QTemporaryDir> temporary;
  QString outputFolder = outputLocation;
  if (createZip) {
    temporary = std::make_unique<QTemporaryDir>(cTempFolder::Instance().GetRoot() + QStringLiteral("/cam-XXXXXX"));
    if (!temporary->isValid()) {
      ShowError(TR("Failed to create temporary folder."));
      return;
    }
    outputFolder = temporary->path();
  }

  // Must be in scope before the outputs are parsed and built, or their refusals would go unseen.
  // It keeps the names up to the check further down.
  CamOutputPath::cRefusedNames refusedNames;
  auto replacer = std::make_shared<SymbolReplacer>();
  CamOutputPath::SetBoardSymbols(*replacer, board);
  cCamJob runJob;
  // The board, replacer and output folder are in place before Parse, so the outputs resolve their
  // names for this run.
  runJob.SetBoard(board);
  runJob.SetSymbolReplacer(replacer);
  runJob.SetOutputDirectory(outputFolder);
  cCamExporterRunner runner;
  // An empty job is no error, as the run may consist of legacy sections alone.
  const bool parsed = !job.isEmpty() && runJob.Parse(job);
  if (!job.isEmpty() && !parsed)
    ShowError(TR("Failed trying to export: ") + runJob.GetErrors().join(QLatin1Char('\n')));
  // The exporters say themselves what went wrong, while they are made and while they
  // write: that they did decides whether the run may say it succeeded. A job that did
  // not parse has said so already, and what runs without it may still succeed.
  cErrorRecorder shownErrors;
  bool newOutputs = false;
  // The reasons an output gave for a file name it refused once it was built with the
  // board, which the parse could not see.
  QStringList buildErrors;
  if (parsed) {
    for (const auto& parser : runJob.GetOutputParsers()) {
      // Keeps only what the build added: {a} before and {a, b} after give {b}. When the new list
      // does not begin with the old one it was rewritten, and all of it is taken.
      const QStringList before = parser->GetErrors();
      runner.AddExporters(parser->CreateExporters());
      const QStringList after = parser->GetErrors();
      if (after != before)
        buildErrors << (after.mid(0, before.size()) == before ? QStringList(after.mid(before.size()))
                                                              : after);
      newOutputs = true;
    }
  }
  bool legacyIncluded = false;
  if (exportLegacy) {
    if (std::shared_ptr<CamExporter::ICamExporter> legacy = GetLegacyExporter()) {
      // The folder is set before the runner is asked for its output files, so the checks below see
      // the legacy files where they will be written.
      legacyWindow->SetOutputDirectory(outputFolder);
      runner.AddExporters({legacy});
      legacyIncluded = true;
    }
  }
  // A job comes from outside: a file name that leads out of the output folder stops
  // the whole run before anything is written.
  const QStringList outside = CamOutputPath::FilesOutside(outputFolder, runner.GetOutputFiles());
  // The recorder covers names that gave no path at all, and the outside list covers the paths that
  // the exporters report, legacy ones included. Reasons already shown are not repeated.
  if (!refusedNames.IsEmpty() || !outside.isEmpty()) {
    QStringList unshown;
    for (const QString& error : buildErrors)
      if (!error.isEmpty() && !shownErrors.GetMessages().contains(error))
        unshown << error;
    if (!unshown.isEmpty())
      ShowError(unshown.join(QLatin1Char('\n')));
    for (const QString& file : outside)
      ShowError(TR("The file '%1' lies outside the output folder.").arg(QDir::toNativeSeparators(file)));
    return;
  }
  // Neither the design the job is made from nor one file twice: the later write would
  // replace the board, or the earlier output.
  const QStringList design =
      CamOutputPath::DesignFilesAmong(board, runner.GetOutputFiles(), GetJobFilePath());
  const QStringList shared = CamOutputPath::FilesWrittenTwice(runner.GetOutputFiles());
  // All reasons are collected into one message, so the user sees the conflicts at once instead of
  // one per run.
  if (!design.isEmpty() || !shared.isEmpty()) {
    QStringList reasons;
    for (const QString& file : design)
      reasons << CamOutputPath::RefuseFile(outputFolder, file, board, GetJobFilePath());
    for (const QString& file : shared)
      reasons << TR("Several outputs of the job write the file '%1'.").arg(QDir::toNativeSeparators(file));
    ShowError(reasons.join(QLatin1Char('\n')));
    return;
  }
  // Asked only when both kinds are in the run, and before the output folders are made.
  if (legacyIncluded && newOutputs) {
    std::unique_ptr<QMessageBox> box(MakeBox(
        this, QMessageBox::Warning, TR("Mixed CAM Job"),
        TR("<p>This job contains a mix of legacy and new CAM outputs which may result in layer "
           "misalignment.</p><p>Tip: Right click on legacy sections to update to the new format.<p><p>Do you "
           "wish to proceed?</p>"),
        QMessageBox::Yes | QMessageBox::Cancel));
    box->setObjectName(QStringLiteral("mixedJobBox"));
    if (box->exec() != QMessageBox::Yes)
      return;
  }
  // Collected before the run, while a file that exists is still an older one.
  QStringList existing;
  for (const QString& file : runner.GetOutputFiles())
    if (QFileInfo::exists(file) && !existing.contains(file))
      existing << file;
  const bool replace = AskOverwrite(existing);
  QStringList failedFolders;
  for (const QString& folder : runner.GetOutputDirectories())
    if (!QDir().mkpath(folder))
      failedFolders << folder;
  // Nothing to run or a refused overwrite ends here without a further message.
  if (runner.GetExporterCount() == 0 || !replace)
    return;
  // A folder that is still missing after mkpath stops the run before the first file is written.
  if (!ReportMissingDirectories(failedFolders))
    return;
  runner.Run();
  const int fileCount = runner.GetOutputFiles().size();
  // Packed from the temporary folder, which must still exist here; PackZipArchive reports its own
  // failure.
  if (createZip && !PackZipArchive(outputLocation, outputFolder))
    return;
  // Covers building and writing; with an error on record neither the success message nor the usage
  // event follows.
  if (shownErrors.HasErrors()) {
    ShowError(TR("The CAM job was processed with errors:") + QLatin1Char('\n') +
              shownErrors.GetMessages().join(QLatin1Char('\n')));
    return;
  }
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("cam"), QStringLiteral("processed"),
                                        createZip ? QStringLiteral("GUI_ZIP") : QStringLiteral("GUI_DIRECTORY"),
                                        fileCount);
  QString text = legacyIncluded && newOutputs
                     ? TR("<p>Job processed successfully!</p><p>This export contains a mix of legacy and new "
                          "CAM data. Please verify the alignment of Gerber and drill layers.</p>")
                     : TR("Job processed successfully!");
  // Files of the job that the run left out, for copper the board does not have, are
  // said once more where it ends: the item's icon alone is easily missed.
  QStringList warnings;
  // The warnings are escaped because the box shows rich text, and compared in that form, so equal
  // ones appear once.
  if (parsed)
    for (const JSONParser::CAMJobParserWarning& warning : runJob.GetWarnings())
      if (warning.kind == JSONParser::WarningAbsentCopper && !warnings.contains(warning.text.toHtmlEscaped()))
        warnings << warning.text.toHtmlEscaped();
  if (!warnings.isEmpty()) {
    // The plain success text becomes a paragraph, so the whole is one piece of rich text.
    if (!text.startsWith(QLatin1String("<p>")))
      text = QStringLiteral("<p>%1</p>").arg(text);
    text += QStringLiteral("<p>%1</p>").arg(warnings.join(QStringLiteral("<br>")));
  }
  if (createZip) {
    // For an archive the button opens the folder that holds it, as the temporary folder is about
    // to go.
    ShowCompletionMessage(text, QFileInfo(outputLocation).absolutePath(), false, !warnings.isEmpty());
  } else {
    // The check box is offered only where it would change something: the setting is off and the
    // output went to the board's own folder all the same.
    const bool offer = KelvoRc.GetInt(ExportToProjectKey, 0) == 0 &&
                       QDir(outputLocation) == QDir(QFileInfo(GetBoardFile()).absolutePath());
    ShowCompletionMessage(text, outputLocation, offer, !warnings.isEmpty());
  }
}

bool cCamExporterInterface::AskOverwrite(const QStringList& existing)
{
  // Nothing to replace needs no question and counts as consent.
  if (existing.isEmpty())
    return true;
  std::unique_ptr<QMessageBox> box(MakeBox(
      this, QMessageBox::Warning, windowTitle(),
      TR("<p>Files with these names already exist in this directory.</p><p>Do you wish to replace them?</p>"),
      QMessageBox::Yes | QMessageBox::Cancel));
  box->setObjectName(QStringLiteral("overwriteBox"));
  box->setDetailedText(existing.join(QLatin1Char('\n')));
  // Both Enter and Escape keep the old files; replacing them takes a deliberate Yes.
  box->setDefaultButton(QMessageBox::Cancel);
  box->setEscapeButton(QMessageBox::Cancel);
  return box->exec() == QMessageBox::Yes;
}

bool cCamExporterInterface::ReportMissingDirectories(const QStringList& failed)
{
  QStringList missing;
  for (const QString& folder : failed) {
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    // mkpath may fail and the folder still be there, so only folders that are really missing are
    // reported. Relative names are made absolute first, which also joins doubles.
    if (!QFileInfo(absolute).isDir() && !missing.contains(absolute))
      missing << absolute;
  }
  if (missing.isEmpty())
    return true;
  ShowError(TR("The following directories do not exist: \n") + missing.join(QLatin1Char('\n')));
  return false;
}

bool cCamExporterInterface::PackZipArchive(const QString& zipPath, const QString& folder)
{
  cOutputZipper zipper;
  zipper.SetZipFilePath(zipPath);
  zipper.SetSourceFolder(folder);
  if (zipper.CreateArchive())
    return true;
  // A half-written archive would pass for the job's output.
  QFile::remove(zipPath);
  std::unique_ptr<QMessageBox> box(MakeBox(this, QMessageBox::Warning, TR("CAM Exporter: process failed"),
                                           TR("Error while creating ZIP archive."), QMessageBox::Ok));
  box->setObjectName(QStringLiteral("zipFailedBox"));
  box->exec();
  return false;
}

void cCamExporterInterface::ShowCompletionMessage(const QString& text, const QString& folder, bool offerCheckBox,
                                                  bool warned)
{
  std::unique_ptr<QMessageBox> box(MakeBox(this, warned ? QMessageBox::Warning : QMessageBox::Information,
                                           TR("CAM Exporter: process completed"), text, QMessageBox::Ok));
  box->setObjectName(QStringLiteral("completionBox"));
  QPushButton* openFolder = box->addButton(TR("Open folder"), QMessageBox::ActionRole);
  openFolder->setStyleSheet(QStringLiteral("QPushButton { min-width: 80px; }"));
  QCheckBox* always = nullptr;
  if (offerCheckBox) {
    always = new QCheckBox(TR("Always export to project directory."));
    always->setChecked(KelvoRc.GetInt(ExportToProjectKey, 0) != 0);
    box->setCheckBox(always);
  }
  box->setDefaultButton(QMessageBox::Ok);
  box->exec();
  // Read while the box, which owns the check box, still exists. An unticked box is stored as well.
  if (always)
    KelvoRc.Set(ExportToProjectKey, always->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  // The button only closes the box; the folder is opened afterwards, once the setting is stored.
  if (box->clickedButton() == openFolder)
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// ---------------------------------------------------------------------------------
// Legacy sections

void cCamExporterInterface::CreateLegacyCamWindow()
{
  // The old window is detached first, so that the shared pointer settles its lifetime and not the
  // parent widget.
  if (legacyWindow)
    legacyWindow->setParent(nullptr);
  // Without a device description file the legacy machinery cannot start; the window
  // then simply has no legacy sections, which is no error of its own to show.
  legacyWindow = FindProgramFile(QStringLiteral(".def")).isEmpty()
                     ? nullptr
                     : GetCamProcessor(GetBoardFile(), false, QString());
  // Runs for a null window too, which empties the list of sections.
  ShowLegacySections();
  if (!legacyWindow)
    return;
  legacyWindow->hide();
  emit OldCamWidgetLoaded(legacyWindow.get());
}

void cCamExporterInterface::ShowLegacySections()
{
  std::vector<cPlotSectionInfo> sections;
  if (legacyWindow)
    sections = legacyWindow->GetSectionInfos();
  SetLegacySections(sections);
}

void cCamExporterInterface::WarnLegacySectionsNotSaved()
{
  if (GetLegacySections().empty())
    return;
  std::unique_ptr<QMessageBox> box(
      MakeBox(this, QMessageBox::Warning, windowTitle(),
              TR("This job contains legacy CAM sections. Legacy CAM sections will not be saved to file."),
              QMessageBox::Ok));
  box->setObjectName(QStringLiteral("legacyNotSavedBox"));
  box->exec();
}

std::shared_ptr<CamExporter::ICamExporter> cCamExporterInterface::GetLegacyExporter() const
{
  // Without sections there is nothing to export, and RunExport then runs the new outputs alone.
  if (GetLegacySections().empty() || !legacyWindow)
    return nullptr;
  // Shares the count of legacyWindow but points to its exporter base, so the window lives as long
  // as a runner holds the exporter.
  return std::shared_ptr<CamExporter::ICamExporter>(legacyWindow, legacyWindow.get());
}

void cCamExporterInterface::LoadOldCamJob()
{
  const QStringList folders = GetCamDirectories().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  const QString chosen = AskOneFile(TR("Select Legacy CAM File"), folders.isEmpty() ? QString() : folders.first(),
                                    QStringLiteral("*.cam"), false);
  if (chosen.isEmpty())
    return;
  // Only the legacy part is replaced; the outputs of the new kind stay in the window.
  if (legacyWindow && legacyWindow->LoadJob(chosen, false)) {
    ShowLegacySections();
    emit OldCamWidgetLoaded(legacyWindow.get());
  } else {
    ShowError(TR("Invalid file format"));
  }
}

void cCamExporterInterface::OnSelectDetailJobFromOldCam(size_t index)
{
  if (legacyWindow)
    legacyWindow->SelectSection(int(index));
}

void cCamExporterInterface::onRequestRemoveDetailJob(QTreeWidgetItem* item)
{
  // The item only shows that a legacy section is meant; which one goes is decided by the current
  // section of the legacy window, so the two must agree.
  if (!item || item->type() != CamItemOldCamDetail || !legacyWindow)
    return;
  legacyWindow->DelSection();
  ShowLegacySections();
  emit RequestCheckJobWarnings();
}

void cCamExporterInterface::OnRequestRemoveAllOldCamSections()
{
  Job* group = FindOrCreateContainer(CamItemOldCamContainer);
  // The items leave the tree before the loop, because each removal refreshes the section list
  // through ShowLegacySections. With three sections the signal is sent three times, and each time
  // the section that is then current goes.
  const QList<QTreeWidgetItem*> sections = group->takeChildren();
  ReleaseItems(sections);
  for (QTreeWidgetItem* section : sections) {
    // Each removes the legacy window's then current section.
    emit RequestRemoveDetailJob(section);
  }
  RebuildLegacyGroup();
}

void cCamExporterInterface::OnItemsUpgraded()
{
  // An entry that is missing counts as 1, so the notice appears until the user turns it off.
  if (KelvoRc.GetInt(WarnUpgradeKey, 1) == 0)
    return;
  std::unique_ptr<QMessageBox> box(MakeBox(this, QMessageBox::Information, windowTitle(),
                                           TR("CAM sections have been converted."), QMessageBox::Ok));
  box->setObjectName(QStringLiteral("upgradeNoticeBox"));
  box->setInformativeText(TR("Please verify that the new export settings match your legacy CAM sections."));
  box->setDetailedText(
      TR("Some options have changed: The new CAM processor uses a single unit (metric or imperial) for all "
         "outputs and offsets are relative to board coordinates.\n\nGerber: Please verify Gerber layer "
         "types.\nExcellon: Kelvo no longer automatically creates additional drill files for buried/blind vias. "
         "Create additional drill files for complex stackups."));
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  auto* dontShow = new QCheckBox(TR("Don't show this message again."));
  box->setCheckBox(dontShow);
  box->exec();
  if (dontShow->isChecked())
    KelvoRc.Set(WarnUpgradeKey, QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------
// Pane services

namespace CamControllerKeys {
constexpr int PreviewWidth = 3000;
constexpr int PreviewHeight = 2000;

// The rendered picture on a transparent image of the preview's size; an empty pixmap
// when it cannot be made.
QPixmap ComposePreview(const QImage& rendered)
{
  QImage composed(PreviewWidth, PreviewHeight, QImage::Format_ARGB32_Premultiplied);
  // An image whose memory cannot be had is null, and a painter could not draw on it.
  if (composed.isNull())
    return QPixmap();
  composed.fill(Qt::transparent);
  {
    // The braces end the painter before the image is converted, so the drawing is finished by
    // then.
    QPainter painter(&composed);
    painter.drawImage(0, 0, rendered);
  }
  return QPixmap::fromImage(composed);
}
}  // namespace CamControllerKeys

cRotation ComputeItemRotation(const Job* item)
{
  // Rotate alone gives one quarter turn, with mirror three. Mirror, rotate and upside down
  // together add up to five quarter turns, which the remainder below brings back to one.
  int angle = 0;
  if (item->GetRotate())
    angle = item->GetMirror() ? 3 * cRotation::QuarterTurn : cRotation::QuarterTurn;
  if (item->GetUpsideDown())
    angle += cRotation::HalfTurn;
  cRotation rotation(uint16_t(angle % cRotation::FullTurn));
  // Set after the remainder is taken: the bit is a flag, not part of the angle.
  if (item->GetMirror())
    rotation.word |= cRotation::MirrorBit;
  return rotation;
}

void cCamExporterInterface::ConnectGerberPaneSignals()
{
  GerberJobDetailsWidget* pane = GetGerberPane();
  if (!pane)
    return;
  const auto preview = qOverload<std::vector<uint>, bool, bool, const Job*>(
      &cCamExporterInterface::OnRequestBoardPreview);
  // Called from the constructor and again for each job that is loaded; a unique connection is not
  // made a second time, so one request is not answered twice.
  connect(pane, &GerberJobDetailsWidget::RequestNewBoardPreview, this, preview, Qt::UniqueConnection);
  connect(pane, &GerberJobDetailsWidget::RequestLayerPreset, this, &cCamExporterInterface::OnRequestLayerPreset,
          Qt::UniqueConnection);
  connect(pane, &GerberJobDetailsWidget::RequestParsedLayersInfo, this,
          &cCamExporterInterface::OnRequestParsedLayersInfo, Qt::UniqueConnection);
}

Job* cCamExporterInterface::GetCurrentOutputItem() const
{
  // Null when nothing is current or the current item is no Job, so the callers test it.
  return dynamic_cast<Job*>(GetCurrentJobItem());
}

std::vector<std::pair<int32_t, int32_t>> cCamExporterInterface::GetBoardDrillSpans() const
{
  if (!board)
    return {};
  cDrillCollector drills(board);
  return drills.GetLayerSpans();
}

void cCamExporterInterface::OnRequestBoardPreview(std::vector<uint> LayersNumber, bool IncludeBoardShape,
                                                  bool IncludeMilling, const Job* Item)
{
  if (!Item || !board || !board->GetBoard())
    return;
  // Jobs also serve as group items, so only Gerber and Excellon details get a picture.
  if (!dynamic_cast<const TWIGerberJobDetail*>(Item) && !dynamic_cast<const TWIExcellonJobDetail*>(Item))
    return;
  cLayerSet layers;
  for (uint layer : LayersNumber)
    layers.Insert(int(layer));
  cTransformation transformation;
  transformation.rotation = ComputeItemRotation(Item);
  const cImage rendered =
      RenderBoardImage(board->GetBoard(), PreviewWidth, PreviewHeight, layers, 0, 0, 0, 0, IncludeBoardShape,
                       IncludeMilling, transformation, Item->IsPositivePolarity(), false, false, 0, 0);
  if (GerberJobDetailsWidget* pane = GetGerberPane())
    pane->SetPreviewImage(ComposePreview(rendered));
}

void cCamExporterInterface::OnRequestBoardPreview(std::vector<uint> LayersNumber, bool IncludeBoardShape,
                                                  bool IncludeMilling)
{
  // Callers that name no item mean the selected one; without one the other overload returns at
  // once.
  OnRequestBoardPreview(std::move(LayersNumber), IncludeBoardShape, IncludeMilling, GetCurrentOutputItem());
}

void cCamExporterInterface::OnRequestDrillPreview(uint FromLayer, uint ToLayer, const Job* Item)
{
  const Job* job = Item;
  // The macro's value is used, so a null item is also turned away here and not only reported.
  if (!KELVO_ASSERT(job != nullptr))
    return;
  if (!board || !board->GetBoard())
    return;
  cLayerSet layers;
  for (uint layer = FromLayer; layer <= ToLayer && layer > 0; ++layer)
    layers.Insert(int(layer));
  std::vector<int> kinds;
  // An item of another kind leaves the list of drill kinds empty.
  if (const auto* excellon = dynamic_cast<const TWIExcellonJobDetail*>(Item))
    for (int kind : excellon->GetDrillTypes())
      kinds.push_back(kind);
  cTransformation transformation;
  transformation.rotation = ComputeItemRotation(Item);
  ExcellonDetailsWidget* pane = GetExcellonPane();
  // The pane's check box decides about the outline, which stays off when there is no pane.
  const bool outline = pane && pane->IsBoardShapeChecked();
  const cImage rendered(board->GetBoard(), PreviewWidth, PreviewHeight, outline, outline, transformation,
                        Item->IsPositivePolarity(), int(FromLayer), int(ToLayer), kinds);
  if (pane)
    pane->SetPreviewImage(ComposePreview(rendered));
}

void cCamExporterInterface::OnRequestLayersWindow(std::vector<uint> LayersNumber)
{
  if (!layerManager)
    return;
  // The current choice is set before the dialog opens, so it starts from the layers that the
  // request names. The user's answer comes through OnLayersSelected.
  layerManager->SetSelection(std::vector<unsigned>(LayersNumber.begin(), LayersNumber.end()));
  layerManager->OpenLayerDialog();
}

void cCamExporterInterface::OnLayersSelected()
{
  GerberJobDetailsWidget* pane = GetGerberPane();
  if (!layerManager || !pane)
    return;
  // The pane takes the selection first, so the preview below is drawn for the job and the options
  // that it then holds.
  pane->ApplyLayerSelection(layerManager->GetSelection());
  const std::vector<unsigned> selected = layerManager->GetSelectedNumbers();
  OnRequestBoardPreview(std::vector<uint>(selected.begin(), selected.end()), pane->IsBoardShapeIncluded(),
                        pane->IsCutoutsIncluded(), pane->GetJob());
}

void cCamExporterInterface::OnRequestLayerPreset(QString Preset, std::vector<uint> LayersNumber)
{
  if (layerManager)
    layerManager->SelectPresetLayers(Preset, std::vector<unsigned>(LayersNumber.begin(), LayersNumber.end()));
}

void cCamExporterInterface::OnRequestParsedLayersInfo(std::vector<uint> LayersNumber)
{
  GerberJobDetailsWidget* pane = GetGerberPane();
  if (!layerManager || !pane)
    return;
  QVector<Layers::Layers_Ui::LayerInfo> entries;
  for (uint layer : LayersNumber)
    entries << layerManager->MakeLayerInfo(layer);
  pane->SetLayers(entries);
}

void cCamExporterInterface::OnRequestCreateDrillsBasedOnStackup()
{
  if (!board) {
    ShowError(TR("A board must be loaded to use this function."));
    return;
  }
  // Each span of the board's drills becomes one Excellon item: spans 1 to 16 and 1 to 2 give two
  // items.
  for (const auto& span : GetBoardDrillSpans())
    CreateNewExcellonJobDetail(span.first, span.second);
}

std::shared_ptr<SymbolReplacer> cCamExporterInterface::CreateNameResolver() const
{
  auto resolver = std::make_shared<SymbolReplacer>();
  // Without a selected item the name stays unset; the prefixes and the board's values are filled
  // in all the same.
  if (const Job* item = GetCurrentOutputItem())
    resolver->SetName(BuildName(item->GetJson()));
  resolver->Set(QStringLiteral("%ASSEMBLYPREFIX"), GetAssemblyPrefix());
  resolver->SetDrawingPrefix(GetDrawingPrefix());
  resolver->SetPrefix(GetGerberPrefix());
  resolver->SetDrillPrefix(GetDrillPrefix());
  resolver->SetExtension(GetBoardFileExtension());
  resolver->SetBoardName(GetBoardName());
  return resolver;
}

QString cCamExporterInterface::ReplaceNamePlaceholders(const QString& format)
{
  return ReplaceNamePlaceholders(format, QString(), QString());
}

QString cCamExporterInterface::ReplaceNamePlaceholders(const QString& format, const QString& fromLayer)
{
  return ReplaceNamePlaceholders(format, fromLayer, QString());
}

QString cCamExporterInterface::ReplaceNamePlaceholders(const QString& format, const QString& fromLayer,
                                                       const QString& toLayer)
{
  const std::shared_ptr<SymbolReplacer> resolver = CreateNameResolver();
  QString fileFunction;
  // Layers given by the caller win over those of the item, so OnRequestAutoDrillInfoByLayers can
  // name a file for every span with one item selected.
  QString from = fromLayer;
  QString to = toLayer;
  if (const Job* item = GetCurrentOutputItem()) {
    const QJsonObject output = item->GetJson();
    resolver->SetName(BuildName(output));
    fileFunction = BuildFileFunction(output);
    if (from.isEmpty())
      from = BuildDrillFROMLayer(output);
    if (to.isEmpty())
      to = BuildDrillTOLayer(output);
  }
  // Empty values are skipped, so they do not replace what the resolver already holds. An item
  // drilled from 1 to 16 sets %FROM to "1" and %TO to "16".
  const std::pair<QString, QString> values[] = {{QStringLiteral("%E"), GetBoardFileExtension()},
                                                {QStringLiteral("%N"), GetBoardName()},
                                                {QStringLiteral("%FF"), fileFunction},
                                                {QStringLiteral("%FROM"), from},
                                                {QStringLiteral("%TO"), to}};
  for (const auto& value : values)
    if (!value.second.isEmpty())
      resolver->Set(value.first, value.second);
  return resolver->Expand(format);
}

QString cCamExporterInterface::BuildName(const QJsonObject& output)
{
  return output.value(QLatin1String("name")).toString();
}

QString cCamExporterInterface::BuildDrillLayer(const QString& key, const QJsonObject& output)
{
  // A missing or non-numeric layer reads as 0 and gives an empty text, as layers count from 1.
  const int layer = output.value(QLatin1String("layers")).toObject().value(key).toInt();
  return layer > 0 ? QString::number(layer) : QString();
}

QString cCamExporterInterface::BuildDrillFROMLayer(const QJsonObject& output)
{
  return BuildDrillLayer(QStringLiteral("from"), output);
}

QString cCamExporterInterface::BuildDrillTOLayer(const QJsonObject& output)
{
  return BuildDrillLayer(QStringLiteral("to"), output);
}

void cCamExporterInterface::OnRequestNameResolution(QString FormattedName)
{
  emit FileNameResolutionSolved(ReplaceNamePlaceholders(FormattedName));
}

void cCamExporterInterface::OnRequestAutoDrillInfoByLayers()
{
  const Job* item = GetCurrentOutputItem();
  // Without a selected item the format is empty, but each span still gets its entry.
  const QString format = item ? item->GetJson().value(QLatin1String("filename_format")).toString() : QString();
  std::vector<FileNameByLayerInfo> files;
  for (const auto& span : GetBoardDrillSpans())
    files.push_back(
        {span.first, span.second,
         ReplaceNamePlaceholders(format, QString::number(span.first), QString::number(span.second))});
  emit AutoDrillInfoByLayersSolved(files);
}

void cCamExporterInterface::OnCheckForJobWarnings()
{
  std::vector<JSONParser::CAMJobParserWarning> warnings;
  if (board) {
    // A job of its own is parsed, so camJob is left alone. The result of Parse is not needed, as
    // only the warnings count here.
    cCamJob job;
    job.SetBoard(board);
    job.Parse(GetCamJob());
    warnings = job.GetWarnings();
  }
  // Sent without a board too, with an empty list, so each request gets an answer.
  emit RequestShowJobWarnings(warnings);
}

void cCamExporterInterface::OnRequestCheckDetailWarnings(JSONParser::IOutputParser& Parser, QJsonObject Output)
{
  // Units, replacer, board and JSON go in before Parse is called. The caller's parser is changed
  // in place, and its results stay there for the caller.
  Parser.SetUnits(GetCurrentUnits());
  Parser.SetSymbolReplacer(CreateNameResolver());
  Parser.SetBoard(board);
  Parser.SetJson(Output);
  Parser.Parse();
}

void cCamExporterInterface::OnExportGerberPreviewImage(QPixmap Picture)
{
  QString start;
  if (board)
    start = QFileInfo(ExpandPathVariables(GetBoardFile())).absolutePath();
  else {
    const QStringList folders = SplitDirectoryList(GetCamDirectories());
    // Only existing CAM folders are in the list, so the dialog does not start in a missing one.
    start = folders.isEmpty() ? QString() : folders.first();
  }
  const QString chosen = AskOneFile(TR("Export Gerber Preview Image To File"), start, TR("Image (*.png *.jpg)"), true);
  if (chosen.isEmpty())
    return;
  // The file's suffix decides the image format.
  Picture.save(chosen);
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("cam"), QStringLiteral("export"),
                                        QStringLiteral("gerber_preview_image"), 0);
}
