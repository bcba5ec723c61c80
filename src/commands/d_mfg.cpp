/*
 * Carries out the manufacturing command: a word picks the mode, and Finish then opens the fly-out,
 * starts the CAM processor or makes a ZIP archive in one go. Both CAM paths refuse a design block
 * and then settle unsaved changes, because the output comes from the board file on disk. The
 * one-click export picks a job from the copper layers, runs it into a temporary folder, shows what
 * was written and packs that folder after the user agrees. Each step can end the export, and the
 * order matters because later steps read what earlier ones left in the folder.
 */
#include "commands/d_mfg.h"

#include "application/kelvoapp.h"
#include "cam_ui/oneclickmfgoverview.h"
#include "cam_ui/processor/drillcollector.h"
#include "cam_ui/processor/outputzipper.h"
#include "cstools.h"
#include "dialogs/filedialog.h"
#include "editor/drillpreview.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/writereq.h"
#include "output/camjob.h"
#include "output/jsonloader.h"
#include "output/savedboardcamjob.h"
#include "webapi/googleanalytics.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace MfgCommand {
const char* const TemplateFolder = ":/cam/job_templates/";

// Shows the error itself, so that a caller has nothing left to do but return when this is true.
bool IsDesignBlockBoard(const oDrawing* drawing)
{
  if (!IsEditedForDesignBlock(drawing))
    return false;
  ShowError(TR("The CAM exporter cannot be launched from a Design Block."));
  return true;
}

// Every file below the folder, relative to it: first those the exporters named, in their
// order, then any other, sorted.
QStringList FilesWritten(const QString& folder, const QStringList& named)
{
  // The relative names are cut by the length of this prefix, so the folder must come in clean,
  // absolute and without a trailing slash.
  const QString prefix = folder + QLatin1Char('/');
  QStringList present;
  QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (walk.hasNext())
    present << QDir::cleanPath(walk.next()).mid(prefix.size());
  present.sort();
  QStringList files;
  for (const QString& file : named) {
    const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    // With folder /tmp/x, the name /tmp/x/Gerber/top.gbr becomes Gerber/top.gbr. A path outside
    // the folder stays absolute, is not found in present and so drops out, as does a named file
    // that was not written or is named twice.
    const QString relative = path.startsWith(prefix) ? path.mid(prefix.size()) : path;
    if (present.contains(relative) && !files.contains(relative))
      files << relative;
  }
  for (const QString& file : present)
    if (!files.contains(file))
      files << file;
  return files;
}
}  // namespace MfgCommand

QString ChooseOneClickTemplate(const std::vector<int>& copperLayers)
{
  return ChooseCamJobTemplate(copperLayers);
}

QString DefaultArchiveName(const QString& boardFile)
{
  return StripFileExtension(boardFile) + QLatin1Char('_') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
         QStringLiteral(".zip");
}

cCmdMfg::cCmdMfg() = default;

cCommand::eCommandState cCmdMfg::Start()
{
  // Without a word after the command, the mode stays 0 and Finish shows the fly-out.
  mode = 0;
  const oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetBoard())
    return Error(TR("The Manufacturing command can only be used in the board editor!"));
  return csContinue;
}

cCommand::eCommandState cCmdMfg::WordParameter(const QString& text)
{
  const QString word = text.toUpper();
  // Case does not matter, and an unknown word counts as 0, the fly-out, instead of giving an
  // error.
  mode = word == QLatin1String("CAM") ? 1 : word == QLatin1String("EXPORT") ? 2 : 0;
  return csFinished;
}

void cCmdMfg::Finish()
{
  switch (mode) {
  case 1:
    OpenCamProcessor();
    break;
  case 2:
    OneClickExport();
    break;
  default:
    // Stored before the window is asked for, so the setting is made even when there is no window
    // to show the fly-out.
    KelvoRc.Set(QStringLiteral("Mfg.ShowFlyOut"), QStringLiteral("1"));
    if (cEditorWindow* window = GetEditorWindow())
      window->ShowManufacturingFlyOut();
    break;
  }
}

bool cCmdMfg::Save()
{
  WriteRequest request(GetDrawing(), QString(), false);
  return request.Run(false, false);
}

// No goes ahead as well: the CAM processor then works from the last saved file, or without a board
// when none was saved. Cancel stops the command, and Yes goes on only if the save succeeds.
bool cCmdMfg::ConfirmSavedForCam()
{
  const oDrawing* drawing = GetDrawing();
  if (!HasUnsavedChanges(drawing))
    return true;
  const QString question =
    drawing->IsFileNameUnconfirmed()
      ? TR("<p>Your design has not yet been saved. Save your board now to use it for CAM?</p>Selecting No will open "
           "up CAM without a board source.")
      : TR("<p>Your design has changed. Save your design now?</p>The CAM output will be based on the saved "
           "version.");
  const int flags = drawing->IsFileNameUnconfirmed() ? mkInfo : mkWarning;
  switch (ShowMessage(flags | mbYes | mbNo | mbCancel, question, true)) {
  case mbYes:
    return Save();
  case mbNo:
    return true;
  default:
    return false;
  }
}

// Stricter than the check for the CAM processor: there is no answer that goes on without saving,
// because the export reads the board file. A board that is unchanged and has no confirmed file
// name has nothing to export.
bool cCmdMfg::ConfirmSavedForExport()
{
  const oDrawing* drawing = GetDrawing();
  const bool changed = HasUnsavedChanges(drawing);
  if (!changed && drawing->IsFileNameUnconfirmed()) {
    ShowMessage(mkInfo | mbOk, TR("<p>Empty design.</p>"), true);
    return false;
  }
  if (!changed)
    return true;
  if (ShowMessage(mkWarning | mbYes | mbCancel,
                  TR("<p>Your design has changed and must be saved to generate CAM data.</p> Save your design now?"),
                  true) != mbYes)
    return false;
  return Save();
}

void cCmdMfg::OpenCamProcessor()
{
  // The design block check comes first, so that nobody is asked to save a board that is refused
  // anyway.
  if (MfgCommand::IsDesignBlockBoard(GetDrawing()) || !ConfirmSavedForCam())
    return;
  if (cEditorWindow* window = GetEditorWindow())
    window->slotCamProcessorInCommand();
}

void cCmdMfg::OneClickExport()
{
  oDrawing* drawing = GetDrawing();
  if (MfgCommand::IsDesignBlockBoard(drawing) || !ConfirmSavedForExport())
    return;
  std::vector<int> copper;
  {
    // Only the layer numbers are needed further on, so the collector lives no longer than this
    // block.
    cDrillCollector collector(drawing);
    for (uint32_t layer : collector.GetCopperLayers())
      copper.push_back(int(layer));
  }
  const QString templateFile = ChooseOneClickTemplate(copper);
  if (templateFile.isEmpty()) {
    ShowMessage(mkWarning | mbOk, TR("This stackup is not supported by one-click CAM export."));
    // A stackup without a built-in job is not a dead end: the CAM processor opens so that the job
    // can be set up by hand.
    if (cEditorWindow* window = GetEditorWindow())
      window->slotCamProcessorInCommand();
    return;
  }
  // Everything is written here first; the folder goes when the export ends, whatever
  // its outcome.
  QTemporaryDir temporary;
  if (!temporary.isValid()) {
    ShowError(TR("Could not create temporary directory for CAM export"));
    return;
  }
  // Cleaned because FilesWritten compares and cuts paths by this exact text.
  const QString folder = QDir::cleanPath(temporary.path());
  QFile jobFile(templateFile);
  cJsonLoader loader;
  loader.LoadFile(jobFile);
  // The output is made from the saved file, not from what the editor holds.
  cSavedBoardCamJob prepared;
  const cSavedBoardCamJob::eOutcome outcome = prepared.Prepare(drawing->GetFilePath(), loader.GetRootObject(), folder);
  // NoBoard ends the export without a further message from here; a job that did not load and any
  // other outcome than Ready share the error below.
  if (outcome == cSavedBoardCamJob::NoBoard)
    return;
  if (!loader.IsValid() || outcome != cSavedBoardCamJob::Ready) {
    ShowError(TR("Error: Could not generate CAM export"));
    return;
  }
  if (!prepared.MakeOutputDirectories()) {
    ShowError(TR("Could not create temporary directory for CAM export"));
    return;
  }
  cCamExporterRunner& runner = prepared.Runner();
  // The run comes first, into the temporary folder: the overview lists what it wrote,
  // which the archive then holds. An output may write nothing (the bill of materials
  // of a board without schematic), so the names the exporters give are not the list.
  runner.Run();
  const QStringList files = MfgCommand::FilesWritten(folder, runner.GetOutputFiles());
  OneClickMfgOverview overview(GetEditorWindow());
  overview.AddFiles(files);
  QString templateName = templateFile;
  // The user sees the bare file name of the job, without its resource folder.
  templateName.remove(QLatin1String(MfgCommand::TemplateFolder));
  overview.SetTemplateText(QStringLiteral("%1 %2.").arg(TR("These outputs will be generated based on"), templateName));
  // Nobody sees the overview to confirm it: nothing is made.
  if (IsUnattendedRun()) {
    WriteOnConsole(TR("Dialog '%1' rejected: no window can be shown.").arg(overview.windowTitle()));
    return;
  }
  // With no exporter in the job there is nothing to pack, even when the overview was accepted.
  if (overview.exec() != QDialog::Accepted || runner.GetExporterCount() == 0)
    return;

  const QString archive =
    AskOneFile(TR("Create ZIP CAM archive"), DefaultArchiveName(drawing->GetFilePath()), TR("ZIP archive (*.zip)"), true);
  if (archive.isEmpty())
    return;
  GoogleAnalytics& analytics = GoogleAnalytics::Instance();
  // The event carries the number of files, not their names.
  if (!analytics.IsDisabled())
    analytics.SendEvent(QStringLiteral("cam"), QStringLiteral("processed"), QStringLiteral("PCB_ZIP"),
                        int(files.size()));
  cOutputZipper zipper;
  // The zipper takes its files from the temporary folder, so the archive must be made while that
  // folder's object is still in scope.
  zipper.SetSourceFolder(folder);
  zipper.SetZipFilePath(archive);
  if (zipper.CreateArchive())
    ShowInExplorer(archive);
  else
    ShowMessage(mkWarning | mbOk, TR("Error while creating ZIP archive."));
}
