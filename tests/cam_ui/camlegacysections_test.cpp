// The legacy sections of the CAM window's controller: a legacy job beside the new
// outputs, the mixed-job question, removing them, the conversion notice.
#include "cam_ui/camexporterinterface.h"
#include "cam_ui/UI/treewidgetitem/job.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "file_dialog_answer.h"
#include "kelvorc.h"
#include "legacy_devices.h"
#include "message_answers.h"
#include "output/menuplot.h"
#include "output/plotting.h"
#include "scoped_setting.h"

#include "../output/cam_demo.h"
#include "../output/legacy_device.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace CamLegacyTest {

// Two Gerber sections on one device, differing in name, output pattern and layers. %N becomes the
// base name of the board file, so with demo.brd loaded the sections write demo.cmp and demo.sol,
// the names the tests look for.
const QByteArray kLegacyJob =
    "[CAM Processor Job]\nSection=S0\nSection=S1\n\n"
    "[S0]\nName=\"Top Copper\"\nDevice=\"GERBER_RS274X\"\nOutput=\"%N.cmp\"\nLayers=\" 1 17 18\"\n\n"
    "[S1]\nName=\"Bottom Copper\"\nDevice=\"GERBER_RS274X\"\nOutput=\"%N.sol\"\nLayers=\" 16 17 18\"\n";


// A device description file in the working folder, so that the legacy machinery
// starts; the demonstration board as demo.brd; a window on the 2-layer template.
class CamLegacySections : public legacy_device::LegacyDeviceTest {
protected:
  // The order matters: the working folder and the device file must be in place before the lookup,
  // and the lookup must succeed before the window is built, because the tests need its legacy
  // window to exist. A failed ASSERT here ends the set-up and the test body is skipped, but
  // TearDown still runs.
  void SetUp() override
  {
    LegacyDeviceTest::SetUp();
    // The legacy run plots with the program's arguments.
    UseOptions({});
    // The working folder belongs to the whole process, so it is kept here for TearDown to put back
    // for later tests.
    savedFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("kelvo.def")),
                               QByteArray(kGerberRs274xDevice) +
                                   "[EXCELLON]\nType = DrillStation\nLong = \"Excellon\"\n\n"));
    ASSERT_TRUE(FindDeviceDescriptionFile());
    boardFile = folder.filePath(QStringLiteral("demo.brd"));
    // Works on a copy under a short fixed name: the legacy output names are derived from it, and
    // the shared demonstration board stays untouched.
    ASSERT_TRUE(QFile::copy(output_test::CamDemoPath(), boardFile));
    legacyJob = folder.filePath(QStringLiteral("legacy.cam"));
    ASSERT_TRUE(WriteFileBytes(legacyJob, kLegacyJob));
    window = std::make_unique<cCamExporterInterface>(tCamJobRecord());
    // The unique_ptr owns the window. With delete-on-close left on, closing it would free it a
    // first time and reset() a second.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_NE(window->GetLegacyWindow(), nullptr);
    window->LoadBoardFile(boardFile);
    ASSERT_NE(window->GetBoard(), nullptr);
    // This template brings the ten Gerber outputs that the mixed-job test counts.
    window->LoadCamFromFile(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  }
  // The window goes before the CAM processor is released, and the working folder is restored
  // before the base class tears down, so the process is not left standing in the test's folder.
  void TearDown() override
  {
    window.reset();
    ReleaseCamProcessor();
    QDir::setCurrent(savedFolder);
    // An expectation here counts towards the test that just ran, so a dialog time-out fails it
    // even when its body passed.
    EXPECT_EQ(driver.TimedOut(), 0);
    LegacyDeviceTest::TearDown();
  }
  // Queues the reply to one future message box. It has to be called before the action that opens
  // the box, since a modal dialog blocks its caller. Each reply also records the box as
  // "objectName: text" in boxes, which is how the tests check which box came and what it said.
  void AnswerBox(QMessageBox::StandardButton button, bool tick = false)
  {
    driver.Queue([this, button, tick](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      boxes << box->objectName() + QStringLiteral(": ") + box->text();
      // Ticked before the click, because the click ends the dialog and the caller may then read
      // the check box.
      if (tick && box->checkBox())
        box->checkBox()->setChecked(true);
      // The button has to be one the box really shows; button() returns null for any other.
      box->button(button)->click();
    });
  }
  // Counts the rows in the tree, which the tests compare separately from the controller's own list
  // of sections.
  int LegacyItems() const { return window->FindOrCreateContainer(CamItemOldCamContainer)->childCount(); }

  QString savedFolder;
  QString boardFile;
  QString legacyJob;
  // Texts that arrive here are separate from those in boxes: load and parse errors are checked
  // here, the named message boxes there.
  cMessageAnswers answers;
  cFileDialogAnswer files;
  cModalDriver driver;
  QStringList boxes;
  std::unique_ptr<cCamExporterInterface> window;
};

TEST_F(CamLegacySections, AMixedJobAsksBeforeItWritesAnything)
{
  // The same field answers every file dialog in turn: first the job to load, then the output
  // folder, then the path to save to.
  files.answer = legacyJob;
  window->LoadOldCamJob();
  EXPECT_EQ(files.asked, QStringList{"Select Legacy CAM File"});
  ASSERT_EQ(window->GetLegacySections().size(), 2u);
  EXPECT_EQ(LegacyItems(), 2);
  // The new outputs stay.
  EXPECT_EQ(window->FindOrCreateContainer(CamItemGerberContainer)->childCount(), 10);

  const QString out = folder.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  files.answer = out;
  AnswerBox(QMessageBox::Cancel);
  window->OnRequestProcessJob(window->GetCamJob(), false, true, false);
  EXPECT_EQ(boxes, QStringList{"mixedJobBox: <p>This job contains a mix of legacy and new CAM outputs which may "
                               "result in layer misalignment.</p><p>Tip: Right click on legacy sections to update "
                               "to the new format.<p><p>Do you wish to proceed?</p>"});
  // An empty folder after Cancel shows that the question comes before the first file is written,
  // for new and legacy outputs alike.
  EXPECT_EQ(FilesBelow(out), QStringList());

  boxes.clear();
  // Replies are used in the order queued: Yes goes to the mixed-job question, Ok to the completion
  // box.
  AnswerBox(QMessageBox::Yes);
  AnswerBox(QMessageBox::Ok);
  window->OnRequestProcessJob(window->GetCamJob(), false, true, false);
  // Must be fatal, since boxes[1] is read next.
  ASSERT_EQ(boxes.size(), 2) << answers.Texts().join(QLatin1Char(10)).toStdString() << FilesBelow(out).join(QLatin1Char(32)).toStdString();
  EXPECT_EQ(boxes[1], QStringLiteral("completionBox: <p>Job processed successfully!</p><p>This export contains a mix "
                                     "of legacy and new CAM data. Please verify the alignment of Gerber and drill "
                                     "layers.</p>"));
  // Legacy files land directly in the chosen folder and new ones below CAMOutputs, so one name
  // from each proves that both halves ran.
  const QStringList written = FilesBelow(out);
  EXPECT_TRUE(written.contains(QStringLiteral("demo.cmp"))) << written.join(' ').toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("CAMOutputs/GerberFiles/copper_top.gbr")));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();

  // Save As warns that the sections are not saved; once they are removed it does not.
  boxes.clear();
  files.answer = folder.filePath(QStringLiteral("saved.cam"));
  AnswerBox(QMessageBox::Ok);
  EXPECT_TRUE(window->OnRequestSaveToFile(window->GetCamJob()));
  EXPECT_EQ(boxes, QStringList{"legacyNotSavedBox: This job contains legacy CAM sections. Legacy CAM sections "
                               "will not be saved to file."});
  const QByteArray saved = ReadFileBytes(files.answer);
  // Checked first, because the two negative checks below would also pass on a missing or empty
  // file.
  EXPECT_FALSE(saved.isEmpty());
  EXPECT_FALSE(saved.contains("%N.cmp"));
  EXPECT_FALSE(saved.contains("GERBER_RS274X"));
  // Removal has to clear three places together: the controller's list, the tree and the legacy
  // window.
  window->OnRequestRemoveAllOldCamSections();
  EXPECT_TRUE(window->GetLegacySections().empty());
  EXPECT_EQ(LegacyItems(), 0);
  EXPECT_EQ(window->GetLegacyWindow()->GetSectionCount(), 0);
  boxes.clear();
  // No reply is queued this time, as no box is expected.
  EXPECT_TRUE(window->OnRequestSaveToFile(window->GetCamJob()));
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(CamLegacySections, AJobThatDoesNotParseStillRunsItsLegacySections)
{
  files.answer = legacyJob;
  window->LoadOldCamJob();
  ASSERT_EQ(window->GetLegacySections().size(), 2u);
  QJsonObject job = window->GetCamJob();
  // Changes only the local copy of the job; insert replaces the value already under that key.
  job.insert(QStringLiteral("units"), QStringLiteral("furlongs"));
  const QString out = folder.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  files.answer = out;
  // The error was said before the run: the legacy run alone succeeds, with no mixed-job
  // question since no new output is left.
  AnswerBox(QMessageBox::Ok);
  window->OnRequestProcessJob(job, false, true, false);
  ASSERT_EQ(answers.Texts().size(), 1) << answers.Texts().join('\n').toStdString();
  EXPECT_TRUE(answers.Texts().first().startsWith(QStringLiteral("Failed trying to export: ")))
      << answers.Texts().first().toStdString();
  // This is the plain completion text, without the alignment warning that a mixed run adds.
  EXPECT_EQ(boxes, QStringList{"completionBox: Job processed successfully!"});
  // The two sections' files and the photoplotter's aperture report; no new output.
  EXPECT_EQ(FilesBelow(out), QStringList({"demo.cmp", "demo.gpi", "demo.sol"}));
}

TEST_F(CamLegacySections, ALegacyJobFileIsShownOverTheEmptyTemplate)
{
  // Unlike LoadOldCamJob, which adds the sections beside the ten new outputs, this load replaces
  // the job, so the Gerber container ends up empty.
  window->LoadCamFromFile(legacyJob);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  EXPECT_EQ(window->GetJobFilePath(), QStringLiteral(":/cam/job_templates/template_empty.cam"));
  EXPECT_EQ(window->GetLegacySections().size(), 2u);
  EXPECT_EQ(LegacyItems(), 2);
  EXPECT_EQ(window->FindOrCreateContainer(CamItemGerberContainer)->childCount(), 0);
  EXPECT_FALSE(window->GetSaveJobAction()->isEnabled());
  // A JSON job in its place drops the sections.
  window->LoadCamFromFile(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  EXPECT_TRUE(window->GetLegacySections().empty());
  // Removing a section item removes the legacy window's current section.
  window->LoadCamFromFile(legacyJob);
  QTreeWidgetItem* first = window->FindOrCreateContainer(CamItemOldCamContainer)->child(0);
  ASSERT_NE(first, nullptr);
  window->onRequestRemoveDetailJob(first);
  EXPECT_EQ(window->GetLegacySections().size(), 1u);
  EXPECT_EQ(window->GetLegacyWindow()->GetSectionCount(), 1);
  // Anything else is no legacy job.
  answers.Clear();
  const QString text = folder.filePath(QStringLiteral("text.cam"));
  ASSERT_TRUE(WriteFileBytes(text, "neither\n"));
  files.answer = text;
  window->LoadOldCamJob();
  EXPECT_EQ(answers.Texts(), QStringList{"Invalid file format"});
}

TEST_F(CamLegacySections, TheConversionNoticeCanBeSwitchedOff)
{
  cScopedSetting warn("Cam.WarnUpgradeLegacyItems", "1");
  AnswerBox(QMessageBox::Ok, true);
  window->OnItemsUpgraded();
  EXPECT_EQ(boxes, QStringList{"upgradeNoticeBox: CAM sections have been converted."});
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Cam.WarnUpgradeLegacyItems")), QStringLiteral("0"));
  // The ticked box has set the setting to 0, so this call must return without a dialog; both
  // counts stay at 1.
  window->OnItemsUpgraded();
  EXPECT_EQ(boxes.size(), 1);
  EXPECT_EQ(driver.Handled(), 1);
}

}  // namespace CamLegacyTest
