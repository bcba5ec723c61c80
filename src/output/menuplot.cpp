/*
 * Runs the CAM processor window: it loads a board or schematic and a job, shows one tab page for
 * each section of the job and plots the sections in turn. One shared window serves the whole
 * program and is reached through GetCamProcessor. For each section RunSections copies the
 * parameters into the command line's CAM options, where the devices and the checks find them, then
 * sets up the device, asks about doubtful settings and plots. While it runs, the running flag
 * keeps the job, the pages and the drawing from being replaced. Tabs, job sections and
 * sectionInfos are kept in the same order.
 */
#include "output/menuplot.h"

#include "checks/designrules.h"
#include "directories.h"
#include "dialogs/filedialog.h"
#include "dialogs/widgets/stackedwidget.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "kelvorc.h"
#include "languages.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_schema.h"
#include "output/jobfile.h"
#include "output/p_device.h"
#include "output/plotting.h"
#include "texttools.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/textwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

namespace MenuPlot {

// These three are bits of a device's optionMask; the four numbers after them are the board layers
// that CheckLayers looks for.
constexpr int UsesColors = 0x0002;
constexpr int UsesWheel = 0x0008;
constexpr int UsesRack = 0x0040;
constexpr int PadsLayer = 17;
constexpr int ViasLayer = 18;
constexpr int DrillsLayer = 44;
constexpr int HolesLayer = 45;

// ResetCamProcessor empties this window but keeps it, while ReleaseCamProcessor gives up this
// reference to it. A caller that still holds the pointer keeps the window alive.
std::shared_ptr<cMenuPlot> camProcessor;

bool IsLayerInUse(const uint8_t* flags, int layer)
{
  // Both low bits must be set: 0x03 and 0x07 pass, 0x01 and 0x02 do not.
  return (flags[layer] & 0x03) == 0x03;
}


// Makes paths for the project file relative to the project folder, whose variables are expanded
// first; cMenuPlot::ParseParameter makes them absolute again. Without a project the path stays as
// it is.
QString ProjectRelative(const QString& path)
{
  const QString project = GetProjectDirectory();
  if (project.isEmpty())
    return path;
  const QString folder = ExpandPathVariables(project);
  const QString relative = MakeRelativePath(folder, path);
  return relative;
}

} // namespace MenuPlot


// Gives the one window, building it on the first call. The result is null for a design block, and
// also when no window exists yet and no device description file is found. The variant needs a
// loaded drawing and is otherwise passed over.
std::shared_ptr<cMenuPlot> GetCamProcessor(const QString& path, bool newJob, const QString& variant)
{
  if (path.contains(QLatin1String(".dbl."), Qt::CaseInsensitive)) {
    ShowError(TR("It is not possible to use the CAM processor for a Design Block."));
    return nullptr;
  }
  if (MenuPlot::camProcessor) {
    // A window that is plotting is handed back untouched: path, newJob and variant have no effect
    // then.
    if (MenuPlot::camProcessor->IsRunning())
      return MenuPlot::camProcessor;
    MenuPlot::camProcessor->ClearJob();
    if (!path.isEmpty())
      MenuPlot::camProcessor->OpenFile(path, newJob);
  } else if (FindDeviceDescriptionFile()) {
    MenuPlot::camProcessor = std::make_shared<cMenuPlot>(path, newJob);
  }
  if (!variant.isEmpty() && MenuPlot::camProcessor && MenuPlot::camProcessor->GetPlotContext())
    MenuPlot::camProcessor->GetPlotContext()->SetVariant(variant);
  return MenuPlot::camProcessor;
}

void ResetCamProcessor()
{
  if (MenuPlot::camProcessor && !MenuPlot::camProcessor->IsRunning())
    MenuPlot::camProcessor->ClearJob();
}

void ReleaseCamProcessor()
{
  if (MenuPlot::camProcessor && !MenuPlot::camProcessor->IsRunning())
    MenuPlot::camProcessor.reset();
}

bool IsLegacyCamJob(const QString& path)
{
  // Reads the complete job, sections included, only to learn whether the file has the head of a
  // job.
  cJobHandler job(path);
  job.Read();
  return job.IsLoaded();
}

cMenuPlot::cMenuPlot(const QString& path, bool newJob) : newJob(newJob)
{
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  BuildMenus();
  tabs = new QTabWidget(this);
  layout->addWidget(tabs);
  connect(tabs, &QTabWidget::currentChanged, this, &cMenuPlot::TabChanged);
  hide();
  OpenFile(path, newJob);
  // When the path was a drawing or empty there is no job yet, so the default one is looked for, in
  // the CAM folders when some are set and otherwise among the program's files. If it is not found,
  // LoadJob gets an empty path and starts a new job with one default section.
  if (!job) {
    QString found;
    const QString folders = GetCamDirectories();
    if (!folders.isEmpty()) {
      cPathList search;
      if (search.Set(folders, QStringLiteral("kelvo.cam"), false))
        found = search.GetCurrentPath();
    } else {
      found = FindProgramFile(QStringLiteral("kelvo.cam"));
    }
    LoadJob(found, false);
  }
}

cMenuPlot::~cMenuPlot()
{
  // The pages point into the job's sections. Members end before the base class deletes its child
  // widgets, so pages left to the base class would outlive the sections.
  ClearJob();
}

void cMenuPlot::BuildMenus()
{
  fileMenu = new QMenu(TR("&File"), this);
  QMenu* openMenu = fileMenu->addMenu(TR("&Open"));
  openMenu->addAction(TR("&Board..."), this, &cMenuPlot::OpenBrd);
  openMenu->addAction(TR("&Schematic..."), this, &cMenuPlot::OpenSch);
  // Racks and wheels open in a text window, and OpenTextFile shows none without a control panel.
  if (cControlPanel::Existing()) {
    openMenu->addAction(TR("&Drill rack..."), this, &cMenuPlot::OpenDrl);
    openMenu->addAction(TR("&Wheel..."), this, &cMenuPlot::OpenWhl);
  }
  openMenu->addAction(TR("&Job..."), this, &cMenuPlot::OpenCam);
  QMenu* recentMenu = fileMenu->addMenu(TR("Open &recent"));
  // The list is filled anew each time the menu opens, so it follows files that were added since.
  // Each entry keeps its own copy of the file name.
  connect(recentMenu, &QMenu::aboutToShow, this, [this, recentMenu]() {
    recentMenu->clear();
    const QStringList keys = KelvoRc.GetList(MakeRecentFilesKey(QStringLiteral(".cam")));
    for (const QString& key : keys) {
      const QString file = KelvoRc.GetString(key);
      if (!file.isEmpty())
        recentMenu->addAction(file, this, [this, file]() { OpenRecentFile(file); });
    }
  });
  QAction* save = fileMenu->addAction(TR("&Save job..."), this, &cMenuPlot::SaveCamAs);
  save->setShortcut(QKeySequence::Save);
  variantMenu = fileMenu->addMenu(TR("&Assembly variant"));
  // Connected to the menu and not to its entries, because LoadDrawing replaces the entries for
  // every drawing.
  connect(variantMenu, &QMenu::triggered, this, [this](QAction* action) { SelectVariant(action); });
  QAction* close = fileMenu->addAction(TR("&Close"), this, &QWidget::close);
  close->setShortcut(QKeySequence::Close);
  layerMenu = new QMenu(TR("&Layer"), this);
  layerMenu->addAction(TR("&Deselect all"), this, &cMenuPlot::LayerDeselectAll);
}

bool cMenuPlot::ShowActivity(const QString& message)
{
  return PerformShowActivity(message);
}

void cMenuPlot::ShowProgress(int total, int current)
{
  PerformShowProgress(total, current);
}

QString cMenuPlot::GetWindowTitle(bool withPath) const
{
  QString title = TR("CAM Processor");
  if (withPath && job && job->HasFileName())
    title += QStringLiteral(" - ") + QDir::toNativeSeparators(job->GetJobFileName());
  return title;
}

bool cMenuPlot::IsJobFile(const QString& path) const
{
  // Compares the path texts without regard to case; the files themselves are not looked at.
  return job && job->HasFileName() &&
         QDir::toNativeSeparators(path).compare(QDir::toNativeSeparators(job->GetJobFileName()),
                                                Qt::CaseInsensitive) == 0;
}

bool cMenuPlot::WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type)
{
  Q_UNUSED(type);
  cCfgParser::WriteSectionHeader(stream, label, QStringLiteral("CAM Processor"));
  if (!drawingPath.isEmpty())
    WriteLine(QStringLiteral("File=\"%1\"").arg(MenuPlot::ProjectRelative(drawingPath)));
  // A new job is left out, since there is no saved file that the project could open again.
  if (job && !newJob)
    WriteLine(QStringLiteral("Job=\"%1\"").arg(MenuPlot::ProjectRelative(job->GetJobFileName())));
  return true;
}

bool cMenuPlot::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  // Both keys go the same way, because OpenFile tells a job from a drawing by the extension.
  if (name == QLatin1String("FILE") || name == QLatin1String("JOB")) {
    OpenFile(MakeAbsolutePath(value, GetProjectDirectory()), false);
    return true;
  }
  return cCfgParser::ParseParameter(name, value, index);
}

void cMenuPlot::Export()
{
  ProcessAll();
  // RunSections brings each section's tab to the front, so the first one is chosen again at the
  // end.
  SelectSection(0);
}

QStringList cMenuPlot::GetOutputFiles() const
{
  return outputFiles;
}

void cMenuPlot::SetOutputFileName()
{
  // The names are worked out now and kept: a time placeholder shows the moment of this call, not
  // that of a later GetOutputFiles.
  outputFiles = GetOutputFileNames();
}

void cMenuPlot::OpenFile(const QString& path, bool newJob)
{
  if (path.isEmpty())
    return;
  if (GetFileExtension(path).compare(QLatin1String(".cam"), Qt::CaseInsensitive) == 0)
    LoadJob(path, newJob);
  else
    LoadDrawing(path);
}

// Replaces the present job and builds its pages. The answer tells whether a job was read from the
// file, so a new job gives false although it is ready for use.
bool cMenuPlot::LoadJob(const QString& path, bool isNew)
{
  if (running)
    return false;
  newJob = isNew || path.isEmpty();
  ClearJob();
  job.reset(new cJobHandler(path));
  bool read = false;
  if (!newJob) {
    job->Read();
    read = job->IsLoaded();
    AddRecentFile(QStringLiteral(".cam"), path);
  }
  RebuildPages();
  RefreshPages();
  // The state is stored after the pages are built. RebuildPages may add the default section to an
  // empty job, which would otherwise count as a change by the user.
  job->IsModified(true);
  jobLoaded = read;
  return jobLoaded;
}

void cMenuPlot::ClearJob()
{
  if (running)
    return;
  sectionInfos.clear();
  jobLoaded = false;
  // removeTab does not delete the page, so that is done by hand. It can also make the next page
  // current and so call TabChanged, which is why the job with its sections goes last. The drawing
  // stays loaded.
  while (tabs->count() > 0) {
    QWidget* page = tabs->widget(0);
    tabs->removeTab(0);
    delete page;
  }
  job.reset();
}

// Stores a snapshot of the section for GetSectionInfo. The name is taken from the tab, so the page
// must already be in the tab widget. The index is brought into range: a negative one inserts at
// the front, one that is too large at the end.
void cMenuPlot::AddSectionInfo(int index, cMenuPlotSection* page)
{
  cPlotSectionInfo info;
  const cJobSection* section = page->GetSection();
  info.name = tabs->tabText(tabs->indexOf(page));
  info.device = page->GetDeviceText();
  info.layers.assign(section->layerOrder.begin(), section->layerOrder.end());
  info.output = section->parameters.outputFile;
  info.mirror = section->parameters.mirror ? 1 : 0;
  info.offsetX = section->parameters.offsetX;
  info.offsetY = section->parameters.offsetY;
  info.rotate = section->parameters.rotate90;
  info.upsideDown = section->parameters.upsideDown;
  sectionInfos.insert(sectionInfos.begin() + std::min<size_t>(size_t(std::max(index, 0)), sectionInfos.size()),
                      info);
}

void cMenuPlot::RebuildPages()
{
  if (!job)
    return;
  tabs->hide();
  for (int n = 0;; ++n) {
    // GetSection gives an empty job a default section, so there is at least one page; beyond the
    // last section it answers null, which ends the loop.
    cJobSection* section = job->GetSection(n);
    if (!section)
      break;
    cMenuPlotSection* page = new cMenuPlotSection(tabs, this, section, -1);
    AddSectionInfo(n, page);
  }
  tabs->show();
}

void cMenuPlot::RefreshPages()
{
  for (cMenuPlotSection* page : findChildren<cMenuPlotSection*>())
    page->Refresh(plotContext.get());
}

// Loads a board or schematic into a fresh plot context with the layers selected last. On failure
// both the context and drawingPath are emptied. EnsureDrawing passes drawingPath itself, so path
// may be empty once that is cleared and must not be read further down.
void cMenuPlot::LoadDrawing(const QString& path)
{
  if (running)
    return;
  drawingPath = path;
  plotContext.reset(new cPlotContext);
  if (!plotContext->Load(path, device.get()) || !plotContext->SelectLayers(layerSelection, job.get())) {
    plotContext.reset();
    drawingPath.clear();
  }
  variantMenu->clear();
  if (plotContext) {
    oDrawing* drawing = plotContext->GetDrawing();
    if (plotContext->IsBoard()) {
      const QString current = drawing->GetSettings().currentVariant;
      if (!current.isEmpty())
        variantMenu->addAction(current);
    } else if (oSchematic* schematic = drawing->GetSchematic()) {
      // The entry for the default variant must stay first: SelectVariant knows it by its place and
      // not by its text.
      variantMenu->addAction(TR("<default>"));
      for (const QString& name : schematic->GetVariantNames(false))
        variantMenu->addAction(name);
    }
  }
  if (!drawingPath.isEmpty()) {
    RefreshPages();
    AddRecentFile(QStringLiteral(".cam"), drawingPath);
  }
}

int cMenuPlot::GetSectionCount() const
{
  return tabs->count();
}

cPlotSectionInfo cMenuPlot::GetSectionInfo(int n) const
{
  return n >= 0 && n < int(sectionInfos.size()) ? sectionInfos[size_t(n)] : cPlotSectionInfo();
}

void cMenuPlot::SelectSection(int n)
{
  if (n >= 0 && n < tabs->count())
    tabs->setCurrentIndex(n);
}

cMenuPlotSection* cMenuPlot::GetPage(int n) const
{
  // A number without a tab gives null. TabChanged relies on this, as Qt reports -1 when the last
  // tab is gone.
  return qobject_cast<cMenuPlotSection*>(tabs->widget(n));
}

cMenuPlotSection* cMenuPlot::CurrentPage() const
{
  return qobject_cast<cMenuPlotSection*>(tabs->currentWidget());
}

void cMenuPlot::OpenTextFile(const QString& path)
{
  // Headless runs have no text windows to show the file in.
  if (path.isEmpty() || !cControlPanel::Existing())
    return;
  ::OpenFileWindow(path, 0, QString(), nullptr);
}

void cMenuPlot::OpenBrd()
{
  if (running)
    return;
  QString name;
  if (AskFileName(name, TR("Load a Board File"), QStringLiteral("Project.Dir"), GetProjectDirectory(), QString(),
                  QStringLiteral(".brd"), afShowDialog | afMustExist))
    LoadDrawing(name);
}

void cMenuPlot::OpenSch()
{
  if (running)
    return;
  QString name;
  if (AskFileName(name, TR("Load a Schematic File"), QStringLiteral("Project.Dir"), GetProjectDirectory(), QString(),
                  QStringLiteral(".sch"), afShowDialog | afMustExist))
    LoadDrawing(name);
}

void cMenuPlot::OpenDrl()
{
  QString name;
  if (AskFileName(name, TR("Open a Drill Rack File"), QStringLiteral("Project.Dir"), GetProjectDirectory(), QString(),
                  QStringLiteral(".drl"), afShowDialog | afMustExist)) {
    OpenTextFile(name);
    AddRecentFile(QStringLiteral(".cam"), name);
  }
}

void cMenuPlot::OpenWhl()
{
  QString name;
  if (AskFileName(name, TR("Open an Aperture Wheel File"), QStringLiteral("Project.Dir"), GetProjectDirectory(),
                  QString(), QStringLiteral(".whl"), afShowDialog | afMustExist)) {
    OpenTextFile(name);
    AddRecentFile(QStringLiteral(".cam"), name);
  }
}

void cMenuPlot::OpenCam()
{
  if (running)
    return;
  QString name;
  if (AskFileName(name, TR("Open CAM Job"), QStringLiteral("Directories.Cam"), GetCamDirectories(), QString(),
                  QStringLiteral(".cam"), afShowDialog | afMustExist))
    LoadJob(name, false);
}

void cMenuPlot::OpenRecentFile(const QString& Name)
{
  if (running)
    return;
  const QString extension = GetFileExtension(Name).toLower();
  if (extension == QLatin1String(".cam"))
    LoadJob(Name, false);
  else if (extension == QLatin1String(".brd") || extension == QLatin1String(".sch"))
    LoadDrawing(Name);
  else
    OpenTextFile(Name);
}

bool cMenuPlot::SaveCamAs()
{
  if (running || !job)
    return false;
  // Brings what was typed on the pages into the sections before they are written.
  AcceptDialogItems(this, false);
  const QString proposed = job->HasFileName() ? job->GetJobFileName() : QStringLiteral("kelvo.cam");
  QString name;
  if (!AskFileName(name, TR("Save CAM Job"), QStringLiteral("Directories.Cam"), GetCamDirectories(), proposed,
                   QStringLiteral(".cam"), afShowDialog | afSave | afAskOverwrite) ||
      name.isEmpty())
    return false;
  // Only the path changes: the sections stay where the pages point.
  job->SetFileName(name);
  newJob = false;
  bool written = false;
  {
    cFile file(name, "wtS");
    if (file.stream) {
      written = job->Write(file.stream);
      // Close stands first so that it runs even when writing failed. Its own result counts too,
      // because buffered text may reach the disk only at that point.
      written = file.Close() == feNone && written;
    }
  }
  job->IsModified(true);
  NotifyFileChanged(name);
  return written;
}

void cMenuPlot::SelectVariant(QAction* action)
{
  if (running || !action || !plotContext || plotContext->IsBoard())
    return;
  const QList<QAction*> actions = variantMenu->actions();
  // The first entry becomes an empty name, which stands for the default variant; the others are
  // passed on by their text.
  const QString name = !actions.isEmpty() && actions.first() == action ? QString() : action->text();
  plotContext->SetVariant(name);
}

void cMenuPlot::TabChanged(int Index)
{
  cMenuPlotSection* page = GetPage(Index);
  // A page being built is current before it has its controls.
  if (page && page->GetShowOnlySelected() && page->GetShowOnlySelected()->isChecked())
    page->FillLayerList(page->GetLayerList(), plotContext.get(), false);
}

void cMenuPlot::LayerDeselectAll()
{
  cMenuPlotSection* page = CurrentPage();
  if (!page)
    return;
  page->GetLayerList()->clearSelection();
  page->GetSection()->layers.Clear();
  page->GetShowOnlySelected()->setChecked(false);
}

// Copies the current section and places the copy right after it, in the job, the tabs and
// sectionInfos alike. If the three fell out of step, SetOutputDirectory would store an output name
// with the wrong section.
void cMenuPlot::AddSection()
{
  cMenuPlotSection* page = CurrentPage();
  if (running || !job || !page)
    return;
  cJobSection* copy = job->InsertSectionCopy(page->GetSection());
  if (!copy)
    return;
  const int index = tabs->currentIndex() + 1;
  cMenuPlotSection* added = new cMenuPlotSection(tabs, this, copy, index);
  AddSectionInfo(index, added);
  RefreshPages();
}

void cMenuPlot::DelSection()
{
  cMenuPlotSection* page = CurrentPage();
  if (running || !job || !page || job->GetSectionCount() < 1)
    return;
  // The index is taken while the page still has its tab; afterwards indexOf would give -1. The
  // section goes before the page, which is then deleted by hand.
  const int index = tabs->indexOf(page);
  tabs->removeTab(index);
  job->RemoveSection(page->GetSection());
  delete page;
  if (index < int(sectionInfos.size()))
    sectionInfos.erase(sectionInfos.begin() + index);
}

void cMenuPlot::ProcessSection()
{
  cMenuPlotSection* page = CurrentPage();
  // One section runs without CheckLayerSetup and CheckPosCoord, since these compare the sections
  // of the whole job with one another.
  if (!running && page)
    RunSections(page->GetSection());
}

void cMenuPlot::ProcessAll()
{
  if (running)
    return;
  if (CheckLayerSetup() && CheckPosCoord())
    RunSections(nullptr);
}

void cMenuPlot::EditDescription()
{
  if (running || !job)
    return;
  cHtmlEditor editor(this, TR("Description of CAM Job '%1'").arg(GetFileNamePart(job->GetJobFileName())),
                     job->GetDescription(false), false);
  if (editor.exec() == QDialog::Accepted)
    job->SetDescription(editor.GetText());
}

bool cMenuPlot::PerformShowActivity(const QString& Message)
{
  Q_UNUSED(Message);
  return false;
}

void cMenuPlot::PerformShowProgress(int Total, int Current)
{
  Q_UNUSED(Total);
  Q_UNUSED(Current);
}

void cMenuPlot::closeEvent(QCloseEvent* event)
{
  // Closing only hides the window, so the next GetCamProcessor call finds it again.
  event->ignore();
  hide();
  emit CloseRequested();
}

// Loads the drawing again when its file has changed since it was loaded. LoadDrawing does nothing
// while running is set, so this must come before RunSections sets the flag.
bool cMenuPlot::EnsureDrawing()
{
  if (plotContext && !plotContext->IsFileUnchanged(drawingPath))
    LoadDrawing(drawingPath);
  if (!plotContext) {
    RefreshPages();
    ShowError(TR("No board or schematic file loaded!"));
    return false;
  }
  return true;
}

// Plots one section, or all of them when only is null. A cancelled question, a failed check or a
// failed plot ends the run, and the sections after it are not plotted. The loop is left with break
// and not with return, so that running is cleared in each case.
void cMenuPlot::RunSections(cJobSection* only)
{
  if (running || !job)
    return;
  if (!AcceptDialogItems(this, true))
    return;
  ArmLargePolygonQuestion();
  if (!EnsureDrawing())
    return;
  running = true;
  cArgsKelvo* args = GetArgsKelvo();
  const int count = only ? 1 : job->GetSectionCount();
  for (int n = 0; n < count; ++n) {
    cJobSection* section = only ? only : job->GetSection(n);
    if (!section)
      break;
    // The devices and the checks below read the options and not the section, so the copy comes
    // first.
    if (args)
      args->plotParameters = section->parameters;
    layerSelection = section->layers;
    for (int i = 0; i < tabs->count(); ++i)
      if (GetPage(i)->GetSection() == section)
        tabs->setCurrentIndex(i);
    const QString prompt = section->GetPrompt();
    if (!prompt.isEmpty()) {
      Beep();
      if (ShowMessage(mkInfo | mbOk | mbCancel, prompt) != mbOk)
        break;
    }
    // Sections count sheets from 0 and SelectSheet from 1. A board has no sheets to choose from.
    if (!plotContext->IsBoard() && !plotContext->SelectSheet(section->sheet + 1, true))
      break;
    if (!SetupDevice(section, true, true))
      break;
    if (!CheckOutput() || !CheckWheel() || !CheckRack() || !CheckLayers())
      break;
    cPlotHandler handler(*plotContext, device.get(), 0);
    if (!handler.Plot())
      break;
  }
  running = false;
  NotifyFileChanged(QString());
}

bool cMenuPlot::SetupDevice(cJobSection* section, bool report, bool copy)
{
  std::unique_ptr<cPlotDevice> created;
  if (!section->parameters.device.isEmpty())
    created = CreatePlotDevice(GetDeviceDescriptionFile(), section->parameters.device, 4);
  cArgsKelvo* args = GetArgsKelvo();
  if (copy && args)
    args->plotParameters = section->parameters;
  if (plotContext) {
    // The context gets the new device before the assignment below destroys the old one, so it is
    // not left pointing at a freed device.
    plotContext->AttachDevice(created.get());
    plotContext->SelectLayers(section->layers, job.get());
  }
  device = std::move(created);
  // The devices read their colours from the CAM options' pen table, which the copy of
  // the section's parameters filled.
  if (device && (device->optionMask & MenuPlot::UsesColors) && args)
    std::copy(std::begin(section->parameters.penTable), std::end(section->parameters.penTable),
              std::begin(args->plotParameters.penTable));
  if (!device && report) {
    ShowError(TR("No device specified!"));
    if (cMenuPlotSection* page = CurrentPage())
      page->GetDeviceBox()->setFocus();
  }
  return device != nullptr;
}

// Looks at the options, so it tells about this section only after SetupDevice has copied its
// parameters there. CheckWheel and CheckRack depend on the same order.
bool cMenuPlot::CheckOutput()
{
  const cArgsKelvo* args = GetArgsKelvo();
  if (args && !args->plotParameters.outputFile.isEmpty())
    return true;
  ShowError(TR("No output specified!"));
  if (cMenuPlotSection* page = CurrentPage())
    page->GetOutputEdit()->setFocus();
  return false;
}

bool cMenuPlot::CheckWheel()
{
  // A device that uses no wheel needs no file for one; CheckRack treats the drill rack likewise.
  if (!device || !(device->optionMask & MenuPlot::UsesWheel))
    return true;
  const cArgsKelvo* args = GetArgsKelvo();
  const QString wheel = args ? args->plotParameters.apertureWheelFile : QString();
  if (!wheel.isEmpty()) {
    ConfirmCloseFile(wheel);
    return true;
  }
  ShowError(TR("No wheel file specified!"));
  if (cMenuPlotSection* page = CurrentPage())
    page->GetWheelEdit()->setFocus();
  return false;
}

bool cMenuPlot::CheckRack()
{
  if (!device || !(device->optionMask & MenuPlot::UsesRack))
    return true;
  const cArgsKelvo* args = GetArgsKelvo();
  const QString rack = args ? args->plotParameters.drillRackFile : QString();
  if (!rack.isEmpty()) {
    ConfirmCloseFile(rack);
    return true;
  }
  ShowError(TR("No rack file specified!"));
  if (cMenuPlotSection* page = CurrentPage())
    page->GetRackEdit()->setFocus();
  return false;
}

// Asks about doubtful layer choices; each question can be waved through, and only a missing
// drawing fails without one. With layers 1, 16, 17 and 18 selected and in use, signal is 2 and the
// user is asked about several signal layers, but not about pads and vias.
bool cMenuPlot::CheckLayers()
{
  oDrawing* drawing = plotContext ? plotContext->GetDrawing() : nullptr;
  if (!drawing)
    return false;
  const uint8_t* flags = drawing->GetSettings().GetLayerInfo().flags;
  const bool board = plotContext->IsBoard();
  int active = 0;
  int signal = 0;
  bool drills = false;
  bool holes = false;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* entry = it.Current(); it.Next()) {
    const int layer = entry->GetLayer();
    // A selected layer counts only if the drawing has it and it is in use.
    if (layer < 1 || layer > 255 || !layerSelection.Contains(layer) || !MenuPlot::IsLayerInUse(flags, layer))
      continue;
    ++active;
    if (board) {
      if (layer <= 16)
        ++signal;
      drills = drills || layer == MenuPlot::DrillsLayer;
      holes = holes || layer == MenuPlot::HolesLayer;
    }
  }
  if (active == 0 && ShowMessage(mkWarning | mbOk | mbCancel, TR("No layers active!")) != mbOk)
    return false;
  if (signal >= 2 && ShowMessage(mkWarning | mbOk | mbCancel, TR("More than 1 signal layer active!")) != mbOk)
    return false;
  if (signal >= 1 && (!layerSelection.Contains(MenuPlot::PadsLayer) || !layerSelection.Contains(MenuPlot::ViasLayer)) &&
      ShowMessage(mkWarning | mbOk | mbCancel, TR("Pads and Vias should be active!")) != mbOk)
    return false;
  // Asks when just one of the two layers is active; both or neither pass. Setting the option to 0
  // turns the question off.
  if (drills != holes &&
      KelvoRc.GetInt(QStringLiteral("Warning.Cam.DrillsAndHolesConcurrent"), 1) != 0) {
    const QString drillsName = TR("Drills");
    const QString holesName = TR("Holes");
    const QString text = TR("Layer '%1' is active,\nbut layer '%2' is not active!\n\nIs this Ok?")
                             .arg(drills ? drillsName : holesName, drills ? holesName : drillsName);
    if (ShowMessage(mkWarning | mbYes | mbNo, text) != mbYes)
      return false;
  }
  return true;
}

bool cMenuPlot::CheckLayerSetup()
{
  if (!job || !plotContext || !plotContext->IsBoard() || job->GetSectionCount() <= 1)
    return true;
  // Collects the layers of all sections, because a signal layer is covered when any one of them
  // plots it. If the setup uses 1, 2, 15 and 16 and the sections have 1 and 16, the message lists
  // 2 and 15.
  cLayerSet all;
  for (int n = 0; n < job->GetSectionCount(); ++n)
    all |= job->GetSection(n)->layers;
  // A job that plots no signal layer at all is not measured against the layer setup.
  if (all.CountInRange(1, 16) == 0)
    return true;
  const cDesignRules* rules = plotContext->GetDrawing()->GetDesignRules();
  if (!rules)
    return true;
  cLayerSet used;
  cLayerStack stack(rules->GetLayerSetup(), nullptr, &used);
  // ParseSetup has to run before used is read, as the stack was given used to fill. A setup that
  // cannot be parsed raises no question here.
  if (!stack.ParseSetup())
    return true;
  QString missing;
  for (int layer = 1; layer <= 16; ++layer)
    if (used.Contains(layer) && !all.Contains(layer))
      missing += QStringLiteral(" %1").arg(layer);
  if (missing.isEmpty())
    return true;
  return ShowMessage(mkWarning | mbOk | mbCancel,
                     TR("CAM job doesn't cover the Layer Setup!\nMissing signal layers:") + missing) == mbOk;
}

// Asks only when some sections have the option and others do not; when all agree, either way, the
// job passes.
bool cMenuPlot::CheckPosCoord()
{
  if (!job || !plotContext || !plotContext->IsBoard())
    return true;
  bool some = false;
  bool others = false;
  for (int n = 0; n < job->GetSectionCount(); ++n) {
    if (job->GetSection(n)->parameters.positiveCoordinates)
      some = true;
    else
      others = true;
  }
  if (!some || !others)
    return true;
  return ShowMessage(mkWarning | mbOk | mbCancel,
                     TR("Option 'pos. Coord' is set on some tabs and not others. This can cause alignment "
                        "issues in your output.\n\nContinue anyway?")) == mbOk;
}

QStringList cMenuPlot::GetOutputFileNames()
{
  QStringList names;
  if (!job)
    return names;
  // Goes by the section count, so unlike RebuildPages it does not bring a default section into an
  // empty job.
  for (int n = 0; n < job->GetSectionCount(); ++n)
    names << ParseFileName(job->GetSection(n)->parameters.outputFile);
  return names;
}

QString cMenuPlot::ParseFileName(const QString& Name)
{
  QString name = Name;
  // A doubled percent sign hides behind a tab until the end, so that it starts no placeholder: for
  // amp.brd, "100%%_%N" becomes "100%_amp".
  name.replace(QLatin1String("%%"), QLatin1String("\t"));
  // Without a drawing the placeholders of the drawing's name stay for the device.
  if (!drawingPath.isEmpty()) {
    const QFileInfo info(drawingPath);
    // Longer placeholders go before those they begin with. If %N came first, "%NAME" would turn
    // into the base name followed by "AME"; the same holds for %DATEUTC before %DATE and %TIMEUTC
    // before %TIME.
    name.replace(QLatin1String("%NAME"), drawingPath);
    name.replace(QLatin1String("%E"), info.suffix());
    // The base name reaches to the last dot: "amp.v2.brd" gives "amp.v2" for %N and "brd" for %E.
    name.replace(QLatin1String("%N"), info.completeBaseName());
  }
  const QDateTime now = QDateTime::currentDateTime();
  // Local and UTC texts come from the same moment, so they cannot differ by a second that passes
  // in between.
  const QDateTime utc = now.toUTC();
  name.replace(QLatin1String("%DATEUTC"), utc.toString(QStringLiteral("yyyyMMdd")));
  name.replace(QLatin1String("%TIMEUTC"), utc.toString(QStringLiteral("HHmmss")));
  name.replace(QLatin1String("%DATE"), now.toString(QStringLiteral("yyyyMMdd")));
  name.replace(QLatin1String("%TIME"), now.toString(QStringLiteral("HHmmss")));
  name.replace(QLatin1Char('\t'), QLatin1Char('%'));
  return name;
}

void cMenuPlot::SetOutputDirectory(const QString& folder)
{
  if (!job)
    return;
  for (int n = 0; n < job->GetSectionCount(); ++n) {
    cJobSection* section = job->GetSection(n);
    section->SetOutputFolder(folder);
    // sectionInfos holds copies, so the new output name has to be stored there as well as in the
    // section.
    if (n < int(sectionInfos.size()))
      sectionInfos[size_t(n)].output = section->parameters.outputFile;
  }
  RefreshDialogItems(this);
}
