// The legacy CAM processor window on the CAM demonstration board: its checks and their
// questions, the names of its outputs, its jobs and project section, its section pages,
// and a whole job run through its exporter face and read back by gerbv.
#include "output/menuplot.h"

#include "cam_demo.h"
#include "gerbv_runner.h"
#include "legacy_device.h"

#include "cfgparser.h"
#include "dialogs/filedialog.h"
#include "dialogs/widgets/stackedwidget.h"
#include "file_contents.h"
#include "files.h"
#include "kelvorc.h"
#include "legacy_devices.h"
#include "output/jobfile.h"
#include "output/p_device.h"
#include "output/plotting.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

namespace menuplot_test {

using namespace legacy_device;

// A photoplotter and a drill station that number their own apertures and drills, the
// same with a wheel and with a rack, and a pen plotter.
const QByteArray Description = QByteArray(kGerberRs274xDevice) +
    "[GERBER_WHEEL]\n"
    "Type = PhotoPlotter\n"
    "Long = \"Gerber with a wheel file\"\n"
    "Move = \"X%dY%dD02*\\n\"\n"
    "Draw = \"X%dY%dD01*\\n\"\n"
    "Flash = \"X%dY%dD03*\\n\"\n"
    "Aperture = \"%s*\\n\"\n"
    "Wheel = \"device.whl\"\n"
    "\n"
    "[EXCELLON]\n"
    "Type = DrillStation\n"
    "Long = \"Excellon drill station\"\n"
    "Init = \"M48\\nM72\\n\"\n"
    "Reset = \"M30\\n\"\n"
    "ResX = 10000\n"
    "ResY = 10000\n"
    "Width = 20\n"
    "Height = 20\n"
    "AutoDrill = \"T%02d\"\n"
    "FirstDrill = 1\n"
    "DrillSize = \"%sC%.4f\\n\"\n"
    "BeginData = \"%%\\n\"\n"
    "Select = \"%s\\n\"\n"
    "Drill = \"X%.4fY%.4f\\n\"\n"
    "Divide = 10000\n"
    "Units = Inch\n"
    "\n"
    "[PEN]\n"
    "Type = PenPlotter\n";

// A job of the sections, each given as its lines after its label.
QByteArray Job(const QList<QByteArray>& sections)
{
  // Every label goes into the header before the first body, and the index ties the two. Two
  // sections give Section=S0 and Section=S1, then the bodies [S0] named "Part 0" and [S1] named
  // "Part 1". The project test looks for "Part 0" to tell that this job was really loaded.
  QByteArray text = "[CAM Processor Job]\n";
  for (int i = 0; i < sections.size(); ++i)
    text += "Section=S" + QByteArray::number(i) + "\n";
  for (int i = 0; i < sections.size(); ++i)
    text += "\n[S" + QByteArray::number(i) + "]\nName=\"Part " + QByteArray::number(i) + "\"\n" + sections[i];
  return text;
}

const QByteArray CopperSection = "Device=\"GERBER_RS274X\"\nOutput=\"%N.cmp\"\nLayers=\" 1 17 18\"\n";
// Drills only: with Holes as well the station names its file by the span of layers.
const QByteArray DrillSection = "Device=\"EXCELLON\"\nOutput=\"%N.drd\"\nLayers=\" 44\"\n";

// The demonstration schematic with two more, empty sheets.
QByteArray ThreeSheetSchematic()
{
  QByteArray text = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.sch"));
  QByteArray empty;
  for (int i = 0; i < 2; ++i)
    empty += "<sheet>\n<plain>\n</plain>\n<instances>\n</instances>\n<busses>\n</busses>\n<nets>\n</nets>\n</sheet>\n";
  // The new sheets go in just before the closing tag, behind the sheet the file already has, which
  // makes the three that the sheet box test counts. The replacement acts on every match, so it
  // counts on the tag occurring once.
  text.replace("</sheets>", empty + "</sheets>");
  return text;
}

// Each test gets a temporary working folder with its own device description and a copy of the
// demonstration board. Open writes a job there and builds the window on it. The base fixture
// supplies the folder and the recorded answers to questions.
class MenuPlotTest : public LegacyDeviceTest {
protected:
  void SetUp() override
  {
    LegacyDeviceTest::SetUp();
    // Kept before the first check that can fail here, because gtest still runs TearDown after a
    // failed SetUp and needs a folder to go back to.
    savedFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // The description has to be on disk before the search for it on the next line, and both have
    // to come before the first window, whose pages offer the devices it describes.
    Write(folder.filePath(QStringLiteral("kelvo.def")), Description);
    ASSERT_TRUE(FindDeviceDescriptionFile());
    UseOptions({});
    board = InFolder(QStringLiteral("board.brd"));
    Write(board, ReadFileBytes(output_test::CamDemoPath()));
    // Turns on the question about Drills without Holes for every test. A test that wants the drill
    // section plotted without it sets the value to 0 itself.
    drillsAndHoles.reset(new cScopedSetting("Warning.Cam.DrillsAndHolesConcurrent", "1"));
  }
  void TearDown() override
  {
    // The window goes first, while the setting, the working folder and the base fixture it was
    // built on still stand.
    window.reset();
    drillsAndHoles.reset();
    // The hook set by the saving test refers to local variables of a test body that has already
    // returned, so it must not stay installed.
    SetFileDialogContextHook(nullptr);
    // The working folder belongs to the whole process, so the tests that follow would otherwise
    // start in this test's temporary folder.
    QDir::setCurrent(savedFolder);
    LegacyDeviceTest::TearDown();
  }

  // The window with the job of the sections and, unless told otherwise, the board.
  cMenuPlot& Open(const QList<QByteArray>& sections, const QString& drawing = QString())
  {
    // Each call writes the same job.cam anew and replaces the window, so a reference returned by
    // an earlier call is dead after the next one. Inside reset the new window is built before the
    // old one is destroyed, so both exist for a moment.
    const QString job = InFolder(QStringLiteral("job.cam"));
    Write(job, Job(sections));
    window.reset(new cMenuPlot(job, false));
    window->LoadDrawing(drawing.isNull() ? board : drawing);
    // Messages raised while the job and the drawing load are dropped, so a test sees only those
    // its own calls cause. Answers are therefore queued after Open.
    answers.Clear();
    return *window;
  }
  bool Exists(const QString& name) const { return QFileInfo::exists(InFolder(name)); }

  FileDialogContextHandler dialogs;
  std::unique_ptr<cScopedSetting> drillsAndHoles;
  QString savedFolder;
  QString board;
  // Owns the window that Open hands out by reference. Tests that need a second window beside it
  // make their own local one.
  std::unique_ptr<cMenuPlot> window;
};

// ---------------------------------------------------------------------------------
// The window

TEST_F(MenuPlotTest, ADesignBlockIsRefusedInAnyCase)
{
  // None of these files exists, so the refusal can rest only on the name: the .dbl before the last
  // suffix, in any letter case and before a board, a schematic or a job suffix alike.
  for (const char* path : {"a.dbl.brd", "x/A.DBL.sch", "b.Dbl.cam"}) {
    SCOPED_TRACE(path);
    answers.Clear();
    EXPECT_EQ(GetCamProcessor(QString::fromLatin1(path), false, QString()), nullptr);
    EXPECT_EQ(answers.Texts(),
              QStringList{QStringLiteral("It is not possible to use the CAM processor for a Design Block.")});
  }
}

TEST_F(MenuPlotTest, MixedPosCoordAsksOnceAndCancelRunsNothing)
{
  // The sections differ in the fourth flag only, 1 against 0, which is the mix the question is
  // about. The second also lists layer 16, so that the layer setup check finds no missing signal
  // layer and cannot add a question of its own.
  cMenuPlot& plot = Open({CopperSection + "Flags=\"0 0 0 1 0 0 0\"\n",
                          DrillSection + "Layers=\" 16 17 18 44\"\nFlags=\"0 0 0 0 0 0 0\"\n"});
  answers.Answer(mbCancel);
  plot.ProcessAll();
  ASSERT_EQ(answers.Messages().size(), 1) << answers.Texts().join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(answers.Texts().at(0).startsWith(QStringLiteral("Option 'pos. Coord' is set on some tabs"))) << answers.Texts().at(0).toStdString();
  EXPECT_FALSE(Exists(QStringLiteral("board.cmp")));
  EXPECT_FALSE(Exists(QStringLiteral("board.drd")));
}

TEST_F(MenuPlotTest, APromptAnsweredCancelEndsTheRunBeforeTheDeviceIsMade)
{
  cMenuPlot& plot = Open({CopperSection + "Prompt=\"Insert the film\"\n"});
  // Kept to compare after the run: a run that got past the prompt would make its device anew, so
  // the same pointer shows that Cancel took effect earlier.
  const cPlotDevice* before = plot.GetDevice();
  ASSERT_NE(before, nullptr);  // made by the page's first check
  answers.Answer(mbCancel);
  plot.ProcessAll();
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Insert the film")});
  EXPECT_EQ(plot.GetDevice(), before);
  EXPECT_FALSE(Exists(QStringLiteral("board.cmp")));
}

TEST_F(MenuPlotTest, TheLayerSetupCheckNamesTheMissingSignalLayers)
{
  const QString schematic = InFolder(QStringLiteral("board.sch"));
  Write(schematic, ThreeSheetSchematic());
  const QString missing = QStringLiteral("CAM job doesn't cover the Layer Setup!\nMissing signal layers: 16");
  // In the first row the layers 1, 17, 18 and 44 leave 16 uncovered, and in the second the drill
  // section brings it in. The last two rows lack 16 as well, but a single section and a schematic
  // are not checked at all.
  const struct {
    const char* name;
    QList<QByteArray> sections;
    bool onSchematic;
    bool asked;
  } cases[] = {
      {"two sections without 16", {CopperSection, DrillSection}, false, true},
      {"two sections with 16", {CopperSection, DrillSection + "Layers=\" 16 44\"\n"}, false, false},
      {"one section", {CopperSection}, false, false},
      {"a schematic", {"Device=\"PEN\"\nOutput=\"s.plt\"\nLayers=\" 1 94\"\n", "Device=\"PEN\"\nOutput=\"t.plt\"\n"},
       true, false},
  };
  // The row that asks has to stay first. Later rows can plot board.cmp into the same folder and
  // nothing removes it in between, so a row expecting no file would then find an old one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cMenuPlot& plot = Open(c.sections, c.onSchematic ? schematic : board);
    ASSERT_NE(plot.GetPlotContext(), nullptr);
    // Cancel the first question: the layer setup's, or whatever comes after it.
    answers.Answer(mbCancel);
    plot.ProcessAll();
    // Looks for the one message instead of comparing the whole list, since a row without it may
    // still meet another question, such as the one about Drills without Holes in the second row.
    EXPECT_EQ(answers.Texts().contains(missing), c.asked) << answers.Texts().join(QStringLiteral(" | ")).toStdString();
    if (c.asked) {
      // Cancel at this question ends the whole run, so nothing else may be asked and the first
      // section may not have been plotted.
      EXPECT_EQ(answers.Messages().size(), 1);
      EXPECT_FALSE(Exists(QStringLiteral("board.cmp")));
    }
  }
}

TEST_F(MenuPlotTest, DrillsWithoutHolesAsksOnlyWhenTheSettingSaysSo)
{
  const QString question = QStringLiteral("Layer 'Drills' is active,\nbut layer 'Holes' is not active!\n\nIs this Ok?");
  const struct {
    int setting;
    bool asked;
  } cases[] = {{0, false}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    // The first row, with setting 0, writes board.drd. Were it left there, the second row would
    // find it and wrongly seem to have plotted after the answer No.
    QFile::remove(InFolder(QStringLiteral("board.drd")));
    KelvoRc.SetInt(QStringLiteral("Warning.Cam.DrillsAndHolesConcurrent"), c.setting);
    cMenuPlot& plot = Open({"Device=\"EXCELLON\"\nOutput=\"%N.drd\"\nLayers=\" 44\"\n"});
    // With setting 0 no question comes and this answer stays unused. With 1 it meets the question
    // and ends the run before the file is written.
    answers.Answer(mbNo);
    plot.ProcessAll();
    EXPECT_EQ(answers.Texts(), c.asked ? QStringList{question} : QStringList());
    EXPECT_EQ(Exists(QStringLiteral("board.drd")), !c.asked);
  }
}

TEST_F(MenuPlotTest, NoActiveLayerWarnsAndOkStillPlots)
{
  // Layer 150 is not in the drawing, so although the section names a layer, none of them counts as
  // active.
  cMenuPlot& plot = Open({"Device=\"GERBER_RS274X\"\nOutput=\"%N.cmp\"\nLayers=\" 150\"\n"});
  plot.ProcessAll();
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("No layers active!")});
  EXPECT_TRUE(Exists(QStringLiteral("board.cmp")));
}

TEST_F(MenuPlotTest, MissingDeviceOutputOrDrawingEndTheRun)
{
  // Each row lacks exactly one thing and must report that alone. The last row is complete except
  // for its drawing, whose path leads to no file.
  const struct {
    QByteArray section;
    bool withDrawing;
    QString message;
  } cases[] = {
      {"Output=\"a.cmp\"\nLayers=\" 1 17 18\"\n", true, QStringLiteral("No device specified!")},
      {"Device=\"GERBER_RS274X\"\nOutput=\"\"\nLayers=\" 1 17 18\"\n", true, QStringLiteral("No output specified!")},
      {"Device=\"GERBER_WHEEL\"\nWheel=\"\"\nOutput=\"a.cmp\"\nLayers=\" 1 17 18\"\n", true,
       QStringLiteral("No wheel file specified!")},
      {CopperSection, false, QStringLiteral("No board or schematic file loaded!")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    cMenuPlot& plot = Open({c.section}, c.withDrawing ? board : InFolder(QStringLiteral("missing.brd")));
    // Choosing a device gives the section its defaults: the wheel is emptied again.
    plot.GetJob()->GetSection(0)->parameters.apertureWheelFile.clear();
    // Emptying the wheel file above does not disturb the other rows: one has no device, and
    // GERBER_RS274X works without a wheel file, so each still gives only its own message.
    answers.Clear();
    plot.ProcessSection();
    EXPECT_EQ(answers.Texts(), QStringList{c.message});
  }
}

TEST_F(MenuPlotTest, ParseFileNameExpandsTheDrawingsNameDateAndTime)
{
  cMenuPlot& plot = Open({CopperSection});
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  // A doubled percent sign is taken first, from left to right: in "%%%N" the first two give one
  // sign and the remaining %N gives board, hence "%board", while "%%N" leaves a bare N. %NAME has
  // to be recognised before the shorter %N, or it would give "boardAME", and it stands for the
  // whole path with its suffix.
  const struct {
    const char* name;
    QString expanded;
  } cases[] = {
      {"%N.cmp", QStringLiteral("board.cmp")},
      {"%%N", QStringLiteral("%N")},
      {"%%%N", QStringLiteral("%board")},
      {"x.%E", QStringLiteral("x.brd")},
      {"%NAME.txt", board + QStringLiteral(".txt")},
      {"%DATE", today},
      {"a%%b", QStringLiteral("a%b")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plot.ParseFileName(QString::fromLatin1(c.name)), c.expanded) << c.name;

  // Without a drawing the device expands the drawing's placeholders when it plots.
  cMenuPlot& bare = Open({CopperSection}, InFolder(QStringLiteral("missing.brd")));
  // Open has replaced the window, so the reference named plot above must no longer be used from
  // here on.
  EXPECT_EQ(bare.ParseFileName(QStringLiteral("%N.%E/%NAME")), QStringLiteral("%N.%E/%NAME"));
}

TEST_F(MenuPlotTest, DeletingTheLastSectionLeavesADefaultSectionForTheNextRebuild)
{
  cMenuPlot& plot = Open({CopperSection, DrillSection});
  // The selection matters for the next call: the added section takes over the values of the
  // selected one, which is why the third section shows the output "%N.drd" further down.
  plot.SelectSection(1);
  plot.AddSection();
  ASSERT_EQ(plot.GetSectionCount(), 3);
  ASSERT_EQ(plot.GetSectionInfos().size(), 3u);
  EXPECT_EQ(plot.GetSectionInfo(2).output, QStringLiteral("%N.drd"));
  // Removing the copper section moves the others up, so index 0 now holds the drill section and
  // index 1 its copy. Two more deletions bring the count from 2 to 0, in the pages and in the job
  // alike.
  plot.SelectSection(0);
  plot.DelSection();
  EXPECT_EQ(plot.GetSectionCount(), 2);
  ASSERT_EQ(plot.GetSectionInfos().size(), 2u);
  EXPECT_EQ(plot.GetSectionInfo(0).device, QStringLiteral("EXCELLON"));
  plot.DelSection();
  plot.DelSection();
  EXPECT_EQ(plot.GetSectionCount(), 0);
  EXPECT_EQ(plot.GetJob()->GetSectionCount(), 0);
  EXPECT_TRUE(plot.GetSectionInfos().empty());
  // The empty state lasts only until the pages are built again: the rebuild then puts in one
  // section with the default name "*".
  plot.RebuildPages();
  ASSERT_EQ(plot.GetSectionCount(), 1);
  EXPECT_EQ(plot.GetSectionInfo(0).name, QStringLiteral("*"));
}

TEST_F(MenuPlotTest, SavingANewJobProposesTheDefaultNameAndCancelKeepsItNew)
{
  window.reset(new cMenuPlot(QString(), true));
  ASSERT_TRUE(window->IsNewJob());
  QString proposed;
  QString answer;
  // Stands in for the file dialog. An empty list is what a cancelled dialog returns, and since the
  // variables are captured by reference, filling in the answer later turns the next dialog into an
  // accepted one.
  SetFileDialogContextHook([&](const FileDialogContext& context) {
    proposed = context.fileName;
    return answer.isEmpty() ? QStringList() : QStringList{answer};
  });
  EXPECT_FALSE(window->SaveCamAs());
  EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("kelvo.cam"));
  // A cancelled dialog must leave no trace: the job still counts as new and has no file name, so a
  // later save has to ask again.
  EXPECT_TRUE(window->IsNewJob());
  EXPECT_FALSE(window->GetJob()->HasFileName());

  answer = InFolder(QStringLiteral("saved.cam"));
  EXPECT_TRUE(window->SaveCamAs());
  EXPECT_FALSE(window->IsNewJob());
  EXPECT_TRUE(IsLegacyCamJob(answer));
  EXPECT_FALSE(IsLegacyCamJob(InFolder(QStringLiteral("board.brd"))));
  EXPECT_EQ(window->GetWindowTitle(true), QStringLiteral("CAM Processor - ") + QDir::toNativeSeparators(answer));
  // The upper-case path names the same job here, so the comparison ignores letter case.
  EXPECT_TRUE(window->IsJobFile(answer.toUpper()));
}

TEST_F(MenuPlotTest, SetOutputDirectoryKeepsTheWholeSuffix)
{
  // Only the folder part is exchanged. "a/b.c.gbr" loses its folder a and keeps everything after
  // the slash, so the name does not shrink to b.gbr, and "plain" gains a folder without gaining a
  // suffix.
  cMenuPlot& plot = Open({"Output=\"a/b.c.gbr\"\n", "Output=\"plain\"\n"});
  plot.SetOutputDirectory(QStringLiteral("out/dir"));
  EXPECT_EQ(plot.GetJob()->GetSection(0)->parameters.outputFile, QStringLiteral("out/dir/b.c.gbr"));
  EXPECT_EQ(plot.GetJob()->GetSection(1)->parameters.outputFile, QStringLiteral("out/dir/plain"));
  EXPECT_EQ(plot.GetJob()->GetSection(0)->GetOutputFolder(), QStringLiteral("out/dir"));
  EXPECT_EQ(plot.GetSectionInfo(0).output, QStringLiteral("out/dir/b.c.gbr"));
  EXPECT_EQ(plot.GetOutputFileNames(), (QStringList{"out/dir/b.c.gbr", "out/dir/plain"}));
}

TEST_F(MenuPlotTest, TheProjectSectionIsWrittenAndReadBack)
{
  cMenuPlot& plot = Open({CopperSection});
  // Paths are shortened against this folder when written and completed from it when read, so it
  // has to be set for both steps. The pointer lets it end between them and be set afresh.
  std::unique_ptr<cScopedSetting> projectFolder(new cScopedSetting(QStringLiteral("Project.Dir"), InFolder(QString())));
  const QString project = InFolder(QStringLiteral("kelvo.epf"));
  std::FILE* stream = OpenStream(project, "wb");
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(WriteProjectWindows(stream, {&plot}));
  std::fclose(stream);
  projectFolder.reset();
  // Both files lie in the project folder and are therefore stored by their bare names.
  EXPECT_EQ(QString::fromUtf8(ReadFileBytes(project)),
            QStringLiteral("[Win_1]\nType=\"CAM Processor\"\nFile=\"board.brd\"\nJob=\"job.cam\"\n"));

  projectFolder.reset(new cScopedSetting(QStringLiteral("Project.Dir"), InFolder(QString())));
  cMenuPlot reread(QString(), true);
  stream = OpenStream(project, "rb");
  ASSERT_NE(stream, nullptr);
  cCfgParser reader(stream, project);
  ASSERT_TRUE(reader.SeekLabel(QStringLiteral("Win_1"), true));
  QString name, value, index;
  while (reader.ReadParameterLine(name, value, index) > 0) {
    // The type tells what kind of window the section describes, which is settled before a window
    // is made, so it is not passed on to it. The reader delivers names in upper case, although the
    // file has "Type".
    if (name != QLatin1String("TYPE")) {
      EXPECT_TRUE(reread.ParseParameter(name, value, index)) << name.toStdString();
    }
  }
  std::fclose(stream);
  projectFolder.reset();
  EXPECT_EQ(QFileInfo(reread.GetDrawingPath()), QFileInfo(board));
  EXPECT_TRUE(reread.IsJobLoaded());
  // This name stands only inside the job file, so finding it shows that the job was read and not
  // just its path kept.
  EXPECT_EQ(reread.GetSectionInfo(0).name, QStringLiteral("Part 0"));
  // The reader reports a refused key.
  EXPECT_FALSE(reread.ParseParameter(QStringLiteral("CURSORPOS"), QStringLiteral("1 2"), QString()));
}

// A drawing and a job in a folder whose name differs from the project's only in letter
// case lie outside the project: they keep their whole paths, and reading the section
// back opens them, not the files of the same names inside the project.
TEST_F(MenuPlotTest, FilesOfAFolderNamedLikeTheProjectButForCaseKeepTheirWholePaths)
{
  const QString project = InFolder(QStringLiteral("proj"));
  const QString beside = InFolder(QStringLiteral("PROJ"));
  ASSERT_TRUE(QDir().mkpath(project));
  ASSERT_TRUE(QDir().mkpath(beside));
  // Where letter case is ignored both names lead to one folder and the test has nothing to tell
  // apart, so it stops here with that reason.
  ASSERT_NE(QFileInfo(project).canonicalFilePath(), QFileInfo(beside).canonicalFilePath())
      << "a file system that ignores case";
  const QString drawing = beside + QStringLiteral("/board.brd");
  const QString job = beside + QStringLiteral("/job.cam");
  // Both folders get files of the same names, so a path wrongly shortened to board.brd would still
  // open something. Only comparing whole paths at the end reveals which file was taken.
  for (const QString& folderOfCopies : {project, beside}) {
    Write(folderOfCopies + QStringLiteral("/board.brd"), ReadFileBytes(board));
    Write(folderOfCopies + QStringLiteral("/job.cam"), Job({CopperSection}));
  }
  cMenuPlot plot(job, false);
  plot.LoadDrawing(drawing);
  const QString projectFile = project + QStringLiteral("/kelvo.epf");
  {
    const cScopedSetting projectFolder(QStringLiteral("Project.Dir"), project);
    std::FILE* stream = OpenStream(projectFile, "wb");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(WriteProjectWindows(stream, {&plot}));
    std::fclose(stream);
  }
  EXPECT_EQ(QString::fromUtf8(ReadFileBytes(projectFile)),
            QStringLiteral("[Win_1]\nType=\"CAM Processor\"\nFile=\"%1\"\nJob=\"%2\"\n").arg(drawing, job));

  const cScopedSetting projectFolder(QStringLiteral("Project.Dir"), project);
  cMenuPlot reread(QString(), true);
  std::FILE* stream = OpenStream(projectFile, "rb");
  ASSERT_NE(stream, nullptr);
  cCfgParser reader(stream, projectFile);
  ASSERT_TRUE(reader.SeekLabel(QStringLiteral("Win_1"), true));
  QString name, value, index;
  while (reader.ReadParameterLine(name, value, index) > 0)
    if (name != QLatin1String("TYPE")) {
      EXPECT_TRUE(reread.ParseParameter(name, value, index)) << name.toStdString();
    }
  std::fclose(stream);
  EXPECT_EQ(reread.GetDrawingPath(), drawing);
  ASSERT_TRUE(reread.GetJob());
  EXPECT_EQ(reread.GetJob()->GetJobFileName(), job);
}

TEST_F(MenuPlotTest, NothingChangesTheJobWhileItRuns)
{
  // The drill section names Drills without Holes, and the question about that is not what this
  // test is after.
  KelvoRc.SetInt(QStringLiteral("Warning.Cam.DrillsAndHolesConcurrent"), 0);
  cMenuPlot& plot = Open({CopperSection + "Prompt=\"First\"\n", DrillSection});
  int prompts = 0;
  // Takes the place of the recorded answers, so it has to answer every message of the run,
  // including the one about the missing layer 16. It refers to local variables and must be taken
  // out again before the test ends.
  cMessageHook previous = SetMessageHook([&](int flags, const QString& text) {
    if (text == QLatin1String("First")) {
      ++prompts;
      // A page event arriving between two pages.
      plot.ProcessAll();
      plot.ProcessSection();
      plot.DelSection();
      plot.LoadJob(QString(), true);
      plot.LoadDrawing(QString());
    }
    return flags & mbOk ? int(mbOk) : int(mbYes);
  });
  plot.ProcessAll();
  SetMessageHook(previous);
  // A second run started from within the prompt would show the prompt again and start yet another,
  // so a count of one proves that the inner calls returned at once. The section count and the
  // drawing below show the same for deleting and loading.
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(plot.GetSectionCount(), 2);
  EXPECT_EQ(plot.GetDrawingPath(), board);
  EXPECT_TRUE(Exists(QStringLiteral("board.cmp")));
  EXPECT_TRUE(Exists(QStringLiteral("board.drd")));
}

TEST_F(MenuPlotTest, ClosingOnlyHidesTheWindow)
{
  cMenuPlot& plot = Open({CopperSection});
  int requests = 0;
  QObject::connect(&plot, &cMenuPlot::CloseRequested, [&]() { ++requests; });
  // A false result means that the widget did not accept the close event. The window is hidden and
  // asks its owner through the signal, once, to decide about the rest.
  EXPECT_FALSE(plot.close());
  EXPECT_EQ(requests, 1);
  EXPECT_FALSE(plot.isVisible());
}

// ---------------------------------------------------------------------------------
// The pages

TEST_F(MenuPlotTest, ASectionsDeviceKeepsItsValuesAndANewChoiceTakesTheDevicesOwn)
{
  cMenuPlot& plot = Open({"Device=\"GERBER_WHEEL\"\nWheel=\"own.whl\"\nOutput=\"a\"\n"});
  cMenuPlotSection* page = plot.GetPage(0);
  ASSERT_NE(page, nullptr);
  cJobSection* section = page->GetSection();
  // Loading keeps the section's own wheel file although the device brings device.whl as its
  // default. Only a choice made afterwards in the box puts the default in its place.
  EXPECT_EQ(section->parameters.apertureWheelFile, QStringLiteral("own.whl"));
  EXPECT_EQ(page->GetFieldStack()->currentWidget(), page->GetWheelEdit());
  cDeviceComboBox* box = page->GetDeviceBox();
  EXPECT_FALSE(box->keepSectionValues);
  EXPECT_FALSE(box->isEnabled());
  EXPECT_EQ(box->count(), 5);  // the empty entry and the four devices, sorted
  EXPECT_EQ(box->itemText(1), QStringLiteral("EXCELLON"));
  // The way through another device is needed because selecting the current entry again sends no
  // change. The box is disabled for the user, but a call from code still changes it.
  box->setCurrentIndex(box->findText(QStringLiteral("EXCELLON")));
  EXPECT_EQ(section->parameters.device, QStringLiteral("EXCELLON"));
  box->setCurrentIndex(box->findText(QStringLiteral("GERBER_WHEEL")));
  EXPECT_EQ(section->parameters.apertureWheelFile, QStringLiteral("device.whl"));
  EXPECT_EQ(section->parameters.outputFile, QStringLiteral("a"));
}

TEST_F(MenuPlotTest, ADrillDeviceWithARackFileShowsTheRackAndTheDrillTolerances)
{
  const struct {
    QByteArray rack;
    bool shown;
  } cases[] = {{"Rack=\"r.drl\"\n", true}, {"Rack=\"\"\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    cMenuPlot& plot = Open({"Device=\"EXCELLON\"\nOutput=\"a\"\n" + c.rack});
    cMenuPlotSection* page = plot.GetPage(0);
    ASSERT_NE(plot.GetDevice(), nullptr);
    // The bits 0x0040 and 0x0080 ask for the rack field and the drill tolerances. With both clear,
    // the two widgets can appear only because the section names a rack file of its own.
    EXPECT_EQ(plot.GetDevice()->optionMask & 0x00C0, 0);  // its automatic drills need no rack
    EXPECT_EQ(page->GetFieldStack()->currentWidget() == page->GetRackEdit(), c.shown);
    EXPECT_EQ(page->GetToleranceStack()->currentWidget() == page->GetDrillGroup(), c.shown);
  }
}

TEST_F(MenuPlotTest, TheSheetBoxListsTheSheetsAndTheSectionsOwnNumber)
{
  const QString schematic = InFolder(QStringLiteral("board.sch"));
  Write(schematic, ThreeSheetSchematic());
  // With three real sheets, sheet 5 adds the entries 4 and 5 marked as not available, but a huge
  // number adds itself alone, or the box would have to hold two billion entries.
  const struct {
    const char* sheet;
    QStringList entries;
  } cases[] = {
      {"2", {"1/3", "2/3", "3/3"}},
      {"5", {"1/3", "2/3", "3/3", "4 (N/A)", "5 (N/A)"}},
      // A job file may name any number; only its own entry follows the real sheets.
      {"2000000000", {"1/3", "2/3", "3/3", "2000000000 (N/A)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet);
    cMenuPlot& plot = Open({"Device=\"PEN\"\nOutput=\"a\"\nSheet=" + QByteArray(c.sheet) + "\n"}, schematic);
    cMenuPlotSection* page = plot.GetPage(0);
    cSheetComboBox* box = page->GetSheetBox();
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
      entries << box->itemText(i);
    EXPECT_EQ(entries, c.entries);
    // Sheet 2 is found as "2/3". There is no "5/3", so for a number beyond the real sheets the
    // expected choice is the last entry, the section's own.
    EXPECT_EQ(box->currentText(), c.entries.contains(QString::fromLatin1(c.sheet) + QStringLiteral("/3"))
                                      ? QString::fromLatin1(c.sheet) + QStringLiteral("/3")
                                      : c.entries.last());
    EXPECT_EQ(box->GetSheetCount(), 3);
    EXPECT_EQ(page->GetSheetStack()->currentWidget(), page->GetSheetGroup());
  }
  cMenuPlot& plot = Open({CopperSection});
  EXPECT_NE(plot.GetPage(0)->GetSheetStack()->currentWidget(), plot.GetPage(0)->GetSheetGroup());
}

TEST_F(MenuPlotTest, TheLayerListShowsTheSectionsUsedLayersInNumberOrder)
{
  cMenuPlot& plot = Open({"Device=\"PEN\"\nOutput=\"a\"\nLayers=\" 20 1 150 17\"\n"});
  cMenuPlotSection* page = plot.GetPage(0);
  QTreeWidget* list = page->GetLayerList();
  QList<int> listed;
  QList<int> shown;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list->topLevelItem(i);
    listed << item->text(0).toInt();
    if (!item->isHidden())
      shown << item->text(0).toInt();
    // A row is selected exactly when it is visible, so the layers of the section and the rows on
    // show cannot drift apart.
    EXPECT_EQ(item->isSelected(), !item->isHidden());
  }
  EXPECT_FALSE(listed.contains(150));
  EXPECT_GT(listed.size(), 4);
  QList<int> sorted = listed;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(listed, sorted);
  EXPECT_EQ(shown, (QList<int>{1, 17, 20}));
  // The section itself keeps the order of the job file and also 150, which the list leaves out
  // because the drawing lacks it. Showing a page must not rewrite the job.
  EXPECT_EQ(plot.GetSectionInfo(0).layers, (std::vector<int32_t>{20, 1, 150, 17}));

  page->GetShowOnlySelected()->setChecked(true);
  // This count includes hidden rows, so three means that the option takes the other rows out of
  // the list and does not merely hide them.
  EXPECT_EQ(list->topLevelItemCount(), 3);
}

TEST_F(MenuPlotTest, EachBitOfTheDevicesMaskShowsItsGroup)
{
  cMenuPlot& plot = Open({CopperSection});
  cMenuPlotSection* page = plot.GetPage(0);
  cPlotDevice* device = plot.GetDevice();
  ASSERT_NE(device, nullptr);
  QWidget* none = nullptr;
  // Rows with several bits pin down which one wins. For the field, the wheel at 0x0008 comes
  // before the rack at 0x0040 and the scale at 0x0004. For the tolerances, 0x0010 comes before
  // 0x0080, that before 0x0400, and 0x0800 before 0x1000.
  const struct {
    int mask;
    QWidget* field;
    QWidget* tolerance;
    bool offset;
    bool emulate;
    bool colors;
  } cases[] = {
      {0x0000, none, none, false, false, false},
      {0x0008 | 0x0040 | 0x0004, page->GetWheelEdit(), none, false, false, false},
      {0x0040 | 0x0004, page->GetRackEdit(), none, false, false, false},
      {0x0004, page->GetScaleEdit(), none, false, false, false},
      {0x0001, none, none, true, false, false},
      {0x0020, none, none, false, true, false},
      {0x0010 | 0x0080, none, page->GetDrawFlashGroup(), false, false, false},
      {0x0080 | 0x0400, none, page->GetDrillGroup(), false, false, false},
      {0x0400, none, page->GetPenGroup(), false, false, false},
      {0x0800 | 0x1000, none, page->GetPenGroup(), false, false, false},
      {0x1000, none, page->GetPageGroup(), false, false, false},
      {0x0002, none, none, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    // The mask is overwritten in the live device and the page updated by hand, so no device
    // description is needed for each combination of bits.
    device->optionMask = c.mask;
    page->UpdateForDevice();
    QWidget* field = page->GetFieldStack()->currentWidget();
    // Where no field is expected this compares null with null and always holds. The stack still
    // has some current widget then, and the check below makes sure that it is none of the known
    // ones.
    EXPECT_EQ(c.field ? field : nullptr, c.field);
    if (!c.field) {
      EXPECT_TRUE(field != page->GetWheelEdit() && field != page->GetRackEdit() && field != page->GetScaleEdit());
    }
    QWidget* tolerance = page->GetToleranceStack()->currentWidget();
    if (c.tolerance) {
      EXPECT_EQ(tolerance, c.tolerance);
    } else {
      EXPECT_TRUE(tolerance != page->GetDrawFlashGroup() && tolerance != page->GetDrillGroup() &&
                  tolerance != page->GetPenGroup() && tolerance != page->GetPageGroup());
    }
    EXPECT_EQ(page->GetOffsetStack()->currentWidget() == page->GetOffsetGroup(), c.offset);
    EXPECT_EQ(page->GetEmulateStack()->currentWidget() == page->GetEmulateGroup(), c.emulate);
    EXPECT_EQ(!page->GetLayerList()->isColumnHidden(2), c.colors);
  }
}

TEST_F(MenuPlotTest, AColourThatIsNoNumberStoresZero)
{
  cMenuPlot& plot = Open({"Device=\"PEN\"\nOutput=\"a\"\nLayers=\" 1\"\nColors=\" 7\"\n"});
  cMenuPlotSection* page = plot.GetPage(0);
  cJobSection* section = page->GetSection();
  ASSERT_EQ(section->parameters.penTable[1], 7);
  QTreeWidget* list = page->GetLayerList();
  QTreeWidgetItem* first = nullptr;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == QLatin1String("1"))
      first = list->topLevelItem(i);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(2), QStringLiteral("7"));
  // Changing the text of the cell is enough to change the section, as an edit by the user would.
  // Text that is no number then stores 0 and does not leave the 12 in place.
  first->setText(2, QStringLiteral("12"));
  EXPECT_EQ(section->parameters.penTable[1], 12);
  first->setText(2, QStringLiteral("x"));
  EXPECT_EQ(section->parameters.penTable[1], 0);
}

// ---------------------------------------------------------------------------------
// End to end

TEST_F(MenuPlotTest, AJobRunThroughTheExporterFaceWritesFilesThatGerbvReads)
{
  KelvoRc.SetInt(QStringLiteral("Warning.Cam.DrillsAndHolesConcurrent"), 0);
  cMenuPlot& plot = Open({CopperSection, DrillSection});
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  plot.SetOutputDirectory(InFolder(QStringLiteral("cam")));
  ASSERT_TRUE(QDir().mkpath(InFolder(QStringLiteral("cam"))));
  CamExporter::ICamExporter& exporter = plot;
  // Expands the placeholders in the output names, so that "%N.cmp" under the new folder is listed
  // as cam/board.cmp. The folder itself was made above, ahead of the export.
  exporter.SetOutputFileName();
  const QStringList expected = {InFolder(QStringLiteral("cam/board.cmp")), InFolder(QStringLiteral("cam/board.drd"))};
  EXPECT_EQ(exporter.GetOutputFiles(), expected);
  // Starts from the second tab, so that finding the first one current afterwards is the work of
  // the export and not simply the state it began in.
  plot.SelectSection(1);
  exporter.Export();
  EXPECT_EQ(plot.GetTabs()->currentIndex(), 0);
  // Answered Ok: the job leaves the bottom copper out.
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("CAM job doesn't cover the Layer Setup!\nMissing signal layers: 16")});
  for (const QString& file : expected) {
    SCOPED_TRACE(file.toStdString());
    ASSERT_TRUE(QFileInfo::exists(file)) << QDir(InFolder("cam")).entryList().join(QStringLiteral(" ")).toStdString();
    QString messages;
    const std::vector<output_test::tGerbvFlash> flashes = output_test::ReadGerbvFlashes(gerbv, file, &messages);
    // The file has to pass without a single remark from gerbv and also hold at least one flash,
    // since an empty plot could be read without complaint too.
    EXPECT_EQ(messages, QString());
    EXPECT_FALSE(flashes.empty());
  }
}

// gtest skips a test with this prefix unless told to run disabled ones. It checks nothing and only
// saves a picture of each page.
TEST_F(MenuPlotTest, DISABLED_Screenshot)
{
  cMenuPlot& plot = Open({CopperSection, "Device=\"PEN\"\nOutput=\"a\"\nLayers=\" 1 16 20\"\n"});
  plot.resize(700, 600);
  for (int i = 0; i < plot.GetSectionCount(); ++i) {
    plot.SelectSection(i);
    // The pictures go to the system's temporary folder and not to the test's own, so that they are
    // still there to look at after the run.
    const QString path = QDir::temp().filePath(QStringLiteral("menuplot-%1.png").arg(i));
    plot.grab().save(path);
    std::printf("%s\n", qPrintable(path));
  }
}

}  // namespace menuplot_test
