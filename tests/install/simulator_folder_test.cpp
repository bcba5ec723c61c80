// The default simulator folder, "ngspice/bin" of the program folder: the build links it
// to the system's ngspice, with the folders beside it that the simulation names to
// ngspice, so that a new user's first simulation runs with no setting changed.
#include "install_data.h"

#include "../spice_simulation/sim_ui/simulation_fixture.h"

#include "file_contents.h"
#include "process_runner.h"
#include "scoped_setting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace SimulatorFolderTest {

QString Canonical(const QString& path)
{
  return QFileInfo(path).canonicalFilePath();
}

// The system's ngspice, as the PATH finds it.
QString SystemNgspice()
{
  return QStandardPaths::findExecutable(QStringLiteral("ngspice"));
}

// The simulator folders of a new user as the built program computes them: a user
// program run in the program lists its "path_sim".
QStringList NewUsersSimulatorFolders()
{
  QTemporaryDir work;
  EXPECT_TRUE(work.isValid());
  const QString board = work.filePath(QStringLiteral("board.brd"));
  EXPECT_TRUE(WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.brd"))));
  const QString program = work.filePath(QStringLiteral("folders.ulp"));
  EXPECT_TRUE(WriteFileBytes(program, "output(argv[1], \"wt\") {\n"
                                      "  for (int i = 0; path_sim[i]; ++i)\n"
                                      "    printf(\"%s\\n\", path_sim[i]);\n"
                                      "}\n"));
  const QString out = work.filePath(QStringLiteral("folders.txt"));
  cProcessOptions options;
  // The windows stay open until the commands have run.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run =
    RunKelvo({QStringLiteral("-C"), QStringLiteral("RUN %1 %2; QUIT").arg(program, out), board}, options);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  return QString::fromUtf8(ReadFileBytes(out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace SimulatorFolderTest

using namespace SimulatorFolderTest;

// With a fresh home and no setting the program's simulator folder is the one beside its
// executable, and that folder holds the system's ngspice; the folders the run names to
// ngspice beside it reach the system's code models and start-up script folders.
TEST(SimulatorFolder, ANewUsersSimulatorFolderHoldsTheSystemNgspice)
{
  const QString ngspice = SystemNgspice();
  ASSERT_FALSE(ngspice.isEmpty()) << "ngspice is missing: run scripts/install-deps.sh";
  const QString folder = InstalledPath(QStringLiteral("ngspice/bin"));
  const QStringList folders = NewUsersSimulatorFolders();
  ASSERT_EQ(folders.size(), 1) << qPrintable(folders.join(QLatin1Char(';')));
  EXPECT_EQ(Canonical(folders.first()), Canonical(folder));

  const QFileInfo program(folder + QStringLiteral("/ngspice"));
  EXPECT_TRUE(program.isSymLink());
  EXPECT_TRUE(program.isExecutable());
  EXPECT_EQ(program.canonicalFilePath(), Canonical(ngspice));
  const QString system = QFileInfo(Canonical(ngspice)).absolutePath() + QStringLiteral("/..");
  // The folder of the system's code models is linked below "lib", never "lib" itself: a
  // link to the system's whole library folder would put it into every walk through the
  // program folder.
  const QFileInfo library(folder + QStringLiteral("/../lib"));
  EXPECT_TRUE(library.isDir() && !library.isSymLink());
  const QFileInfo models(folder + QStringLiteral("/../lib/ngspice"));
  EXPECT_TRUE(models.isSymLink());
  EXPECT_TRUE(models.canonicalFilePath().startsWith(Canonical(system + QStringLiteral("/lib")) + QLatin1Char('/')));
  EXPECT_TRUE(QFileInfo(models.filePath() + QStringLiteral("/spice2poly.cm")).isFile());
  EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/../share/ngspice/scripts/spinit")).isFile());
}

class SimulatorFolderRun : public SimulationFixture::cSimulationWindow {};

// The simulation dialog's own run, with the program folder's simulator folder: ngspice
// starts from it, finds its start-up script through the folder beside it (without it
// ngspice notes that it cannot find "spinit", and its code models are missing) and
// the divider's results are read.
TEST_F(SimulatorFolderRun, TheDialogRunsNgspiceFromTheDefaultFolder)
{
  const QString folder = QDir::cleanPath(InstalledPath(QStringLiteral("ngspice/bin")));
  cScopedSetting setting(QStringLiteral("Directories.Sim"), folder);
  EXPECT_EQ(cSimulateDialog::GetSimulatorFolder(), folder);
  EXPECT_EQ(cSimulateDialog::GetSimulatorProgram(), folder + QStringLiteral("/ngspice"));

  cSimulateDialog* dialog = OpenAndStart(ExportFixtures::DividerSchematicXml());
  ASSERT_NE(dialog, nullptr);
  dialog->GetForm()->simTypeOP->setChecked(true);
  dialog->SaveSettings();
  answers.Clear();
  SimulationResults.NodeVoltages.clear();
  ASSERT_TRUE(dialog->RunSimulator()) << answers.Texts().join('\n').toStdString()
                                      << dialog->GetForm()->simResultsTextEdit->toPlainText().toStdString();
  EXPECT_EQ(answers.Texts(), QStringList());
  ASSERT_TRUE(SimulationResults.NodeVoltages.contains(QStringLiteral("v(out)")));
  EXPECT_NEAR(SimulationResults.NodeVoltages.value(QStringLiteral("v(out)")).value(0), 5.0, 1e-6);
  const QString listing = QString::fromLocal8Bit(ReadFileBytes(dialog->GetOutputPath()));
  EXPECT_TRUE(listing.contains(QStringLiteral("Circuit:"))) << qPrintable(listing);
  EXPECT_FALSE(listing.contains(QStringLiteral("can't find the initialization file"))) << qPrintable(listing);
  EXPECT_FALSE(listing.contains(QStringLiteral("rror"))) << qPrintable(listing);
}
