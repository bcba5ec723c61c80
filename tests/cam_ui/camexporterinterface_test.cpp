// The CAM window's controller: boards, job files, templates, recent jobs, the job menus,
// the converters and the Process Job run into a folder or a ZIP archive.
#include "analytics_recorder.h"
#include "cam_ui/camexporterinterface.h"
#include "cam_ui/UI/autoexcellondetailswidget.h"
#include "cam_ui/UI/dxfjobdetailswidget.h"
#include "cam_ui/UI/excellondetailswidget.h"
#include "cam_ui/UI/gerberjobdetailswidget.h"
#include "cam_ui/UI/treewidgetitem/container/twigerberjobcontainer.h"
#include "cam_ui/UI/pickandplacedetailwidget.h"
#include "cam_ui/UI/treewidgetitem/job.h"
#include "cam_ui/ui_camexportwidget.h"
#include "dialog_driver.h"
#include "directories.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_dialog_answer.h"
#include "file_windows.h"
#include "files.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"
#include "url_catcher.h"
#include "webapi/googleanalytics.h"
#include "screenshot.h"
#include "application_sheet.h"

#include "../application/window_cleanup.h"
#include "../output/cam_demo.h"
#include "../output/gerbv_runner.h"
#include "processor/dxf_reader.h"

#include <QAction>
#include <QDateTime>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QComboBox>
#include <QMetaObject>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QFont>
#include <QSet>
#include <QTreeWidgetItemIterator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace CamControllerTest {

// Drives the CAM export window against real files in a temporary folder and compares what it
// writes, stores and says with fixed expectations. Three recorders stand in for the user: one
// collects message texts, one answers file dialogs, and one runs queued handlers on modal boxes,
// so a test sets up its answers before the call that opens a dialog. The fixtures build on each
// other: an empty window, then a window with the demonstration board and the two-layer job, then
// helpers that press the Export button of one pane. The run tests check the written files by name,
// by content and by reading them back with gerbv, unzip or a DXF reader.
QStringList Entries(QMenu* menu)
{
  QStringList texts;
  for (QAction* action : menu->actions())
    texts << (action->menu() ? action->text() + QStringLiteral("/") : action->text());
  return texts;
}

// Only actions that carry a menu are considered, so a job file with the same text as a folder is
// passed over. The title must match exactly, and a missing one gives nullptr.
QMenu* SubMenu(QMenu* menu, const QString& title)
{
  for (QAction* action : menu->actions())
    if (action->menu() && action->text() == title)
      return action->menu();
  return nullptr;
}

// Unlike SubMenu this takes the first action with the text, whether or not it opens a menu. It
// returns nullptr when there is none.
QAction* Entry(QMenu* menu, const QString& text)
{
  for (QAction* action : menu->actions())
    if (action->text() == text)
      return action;
  return nullptr;
}


QString RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
  QProcess process;
  // Merging the channels puts the tool's error output into the returned text, so a failed check
  // can print the reason along with the normal output.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // Waits up to 60 seconds. This is an EXPECT because googletest allows the ASSERT macros only in
  // functions that return void, and this one returns the output.
  EXPECT_TRUE(process.waitForFinished(60000));
  if (exitCode)
    *exitCode = process.exitCode();
  return QString::fromLocal8Bit(process.readAll());
}

// Usage analytics on for a test, with nothing left over from before or after it.
struct tAnalyticsOn {
  // Recording is switched on first and the queue emptied second, so a test starts with no hits at
  // all, including any that were pending before it.
  tAnalyticsOn()
  {
    AnalyticsRecorder().SetEnabled(true);
    AnalyticsRecorder().TakePendingHits();
  }
  // The reverse of the constructor: recording stops before the queue is emptied, so nothing can be
  // added after the last emptying and reach the next test.
  ~tAnalyticsOn()
  {
    AnalyticsRecorder().SetEnabled(false);
    AnalyticsRecorder().TakePendingHits();
  }
  // The hits of one action as "label|value", the label decoded.
  static QStringList Events(const QString& action)
  {
    // Reads the pending hits without taking them, so asking twice gives the same answer. A test
    // that runs several cases has to call TakePendingHits between them, or the events of earlier
    // cases are counted again.
    QStringList events;
    for (const QString& hit : AnalyticsRecorder().PendingHits()) {
      // A hit is a URL query string. For example t=event&ec=cam&ea=processed&el=GUI_ZIP&ev=16
      // gives "GUI_ZIP|16" when the action asked for is "processed"; a hit that differs in any of
      // the first three items is skipped.
      const QUrlQuery query(hit);
      if (query.queryItemValue(QStringLiteral("t")) == QStringLiteral("event") &&
          query.queryItemValue(QStringLiteral("ec")) == QStringLiteral("cam") &&
          query.queryItemValue(QStringLiteral("ea")) == action)
        events << query.queryItemValue(QStringLiteral("el"), QUrl::FullyDecoded) + QLatin1Char('|') +
                      query.queryItemValue(QStringLiteral("ev"));
    }
    return events;
  }
};

// The demonstration board and its schematic as demo.brd and demo.sch in a folder of
// their own, a window without parent on the built-in empty job, the questions and file
// dialogs answered, and a record of the boxes the window builds itself.
class CamController : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    boardFile = folder.filePath(QStringLiteral("project/demo.brd"));
    // The folder has to exist before the copies, since QFile::copy creates no directories.
    QDir().mkpath(folder.filePath(QStringLiteral("project")));
    ASSERT_TRUE(QFile::copy(output_test::CamDemoPath(), boardFile));
    ASSERT_TRUE(QFile::copy(QFileInfo(output_test::CamDemoPath()).path() + QStringLiteral("/cam-demo.sch"),
                            folder.filePath(QStringLiteral("project/demo.sch"))));
    // Clears entries 1 to 19 of the recent jobs in the settings. This must come before the window
    // is built, because a new window reads its recent jobs from there and the tests expect the
    // list to start empty.
    for (int n = 1; n < 20; ++n)
      KelvoRc.Remove(QStringLiteral("Cam.RecentCAMFiles.") + QString::number(n));
    // A default record gives the window the built-in empty template as its job, so GetJobFilePath
    // is template_empty.cam and not an empty path until a test loads something else.
    window = std::make_unique<cCamExporterInterface>(tCamJobRecord());
    // The test owns the window; a close must not delete it behind the test's back.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  void TearDown() override
  {
    // The window is destroyed before the count is read. An expectation is used here so that a test
    // whose handlers timed out fails even when its own checks passed.
    window.reset();
    EXPECT_EQ(driver.TimedOut(), 0);
  }

  // Answers the next box the window builds with the button, and notes its text.
  void AnswerBox(QMessageBox::StandardButton button)
  {
    // The handler is queued, not run: a modal box blocks the call that opens it, so the answer
    // must be in place beforehand. The button is captured by value because the handler runs after
    // this method has returned. Several calls line up answers for several boxes in the order in
    // which they are expected.
    driver.Queue([this, button](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      // The object name goes in front of the text so that a test can tell which box appeared, as
      // in "overwriteBox: ..." against "completionBox: ...", and not only what it said.
      boxes << box->objectName() + QStringLiteral(": ") + box->text();
      // A box without the wanted button is rejected. Otherwise nobody would close it, and the call
      // that opened it would go on waiting.
      if (QAbstractButton* pressed = box->button(button))
        pressed->click();
      else
        box->reject();
    });
  }

  // A failed assertion here leaves only this method, not the test that called it. A caller that
  // cannot go on without a board wraps the call in ASSERT_NO_FATAL_FAILURE, as CamControllerRun
  // does. The collected messages are printed because they hold the reason for a refused board.
  void LoadBoard()
  {
    window->LoadBoardFile(boardFile);
    ASSERT_NE(window->GetBoard(), nullptr) << answers.Texts().join('\n').toStdString();
  }

  // Process Job into a folder the dialog answers; the Gerber group in the version
  // given, the template's own without.
  void ProcessInto(const QString& output, bool zip = false, const QString& gerberVersion = QString())
  {
    // The same answer serves the folder dialog and the archive dialog. A null string stands for a
    // cancelled dialog.
    files.answer = output;
    QJsonObject job = window->GetCamJob();
    // Qt's JSON classes are values, so each group is copied, changed, put into a new array and the
    // array put back into the job. The job the window holds stays as it was; only the copy handed
    // to the run has the version.
    if (!gerberVersion.isEmpty()) {
      QJsonArray groups;
      for (const QJsonValue& value : job.value(QStringLiteral("outputs")).toArray()) {
        QJsonObject group = value.toObject();
        if (group.value(QStringLiteral("output_type")) == QStringLiteral("gerber"))
          group.insert(QStringLiteral("version"), gerberVersion);
        groups.append(group);
      }
      job.insert(QStringLiteral("outputs"), groups);
    }
    window->OnRequestProcessJob(job, zip, true, false);
  }

  QTemporaryDir folder;
  QString boardFile;
  cMessageAnswers answers;
  cFileDialogAnswer files;
  cModalDriver driver;
  QStringList boxes;
  // Declared last and therefore destroyed first, so the window is gone before the dialog driver,
  // the recorders and the temporary folder, also when TearDown has not reset it.
  std::unique_ptr<cCamExporterInterface> window;
};

TEST(CamControllerTemplates, TheBoardsCopperLayersChooseTheTemplate)
{
  // Expands inclusive ranges into single layer numbers: {{1, 3}, {14, 16}} becomes 1, 2, 3, 14,
  // 15, 16. Written out by hand the larger stacks would be hard to compare.
  const auto span = [](std::initializer_list<std::pair<uint32_t, uint32_t>> spans) {
    std::vector<uint32_t> list;
    for (const auto& s : spans)
      for (uint32_t layer = s.first; layer <= s.second; ++layer)
        list.push_back(layer);
    return list;
  };
  // The rule behind the table: a template fits only when the layers are taken evenly from both
  // outer sides inwards. 1, 2, 15, 16 is the four-layer template, while 1, 2, 3, 16 has four
  // layers too but gets the empty one. Layer 1 alone counts as a one-layer board, layer 16 alone
  // does not, and no layers at all give the empty template.
  const std::pair<std::vector<uint32_t>, const char*> cases[] = {
      {{1, 2, 15, 16}, "template_4_layer.cam"},
      {{1, 2, 3, 16}, "template_empty.cam"},
      {{1, 16}, "template_2_layer.cam"},
      {{1}, "template_1_layer.cam"},
      {{16}, "template_empty.cam"},
      {{}, "template_empty.cam"},
      {span({{1, 16}}), "template_16_layer.cam"},
      {span({{1, 7}, {10, 16}}), "template_14_layer.cam"},
      {span({{1, 6}, {11, 16}}), "template_12_layer.cam"},
      {span({{1, 5}, {12, 16}}), "template_10_layer.cam"},
      {span({{1, 4}, {13, 16}}), "template_8_layer.cam"},
      {span({{1, 3}, {14, 16}}), "template_6_layer.cam"},
      // Six layers, but not the ones a template draws.
      {span({{1, 4}, {15, 16}}), "template_empty.cam"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CamJobTemplateForCopperLayers(c.first), QStringLiteral(":/cam/job_templates/") + c.second)
        << c.second;
}

// The CAM command of a board editor opens the window on the editor's board file and
// the template of its copper layers; a board whose file is gone gives the empty one.
TEST(CamControllerFromEditor, TheEditorsBoardAndItsCopperLayersChooseTheJob)
{
  struct Case {
    const char* setup;
    bool fileRemoved;
    const char* job;
  };
  const Case cases[] = {
      {"(1*16)", false, "template_2_layer.cam"},
      {"(1*2*15*16)", false, "template_4_layer.cam"},
      {"(1*2*3*16)", false, "template_empty.cam"},
      {"(1*16)", true, "template_empty.cam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + (c.fileRemoved ? " removed" : ""));
    // Each case starts without the windows of the one before, since the CAM window is fetched from
    // a static method of the control panel and must be the one this case opened.
    CloseEditorWindowsAndPanel();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("board.brd"));
    QByteArray text = ReadFileBytes(output_test::CamDemoPath());
    // Checked because a replacement that finds nothing changes nothing: the case would then run
    // silently with the two-layer setup and test something else.
    ASSERT_TRUE(text.contains("value=\"(1*16)\""));
    text.replace("value=\"(1*16)\"", QByteArray("value=\"") + c.setup + "\"");
    ASSERT_TRUE(WriteFileBytes(path, text));
    cMessageAnswers answers;
    cEditorWindow* editor = OpenFileEditorWindow(path);
    ASSERT_NE(editor, nullptr) << answers.Texts().join('\n').toStdString();
    // Messages from opening the editor are dropped here, so the check for no messages further down
    // covers the CAM command alone.
    answers.Clear();
    // The file goes away after the editor has read it. The editor still holds a drawing with
    // layers 1 and 16, yet the expected template is the empty one, so the choice must depend on
    // the file being there and not on the open drawing alone.
    if (c.fileRemoved)
      ASSERT_TRUE(QFile::remove(path));
    editor->slotCamProcessorInCommand();
    cCamExporterInterface* window = cControlPanel::GetCamWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), editor);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetJobFilePath(), QStringLiteral(":/cam/job_templates/") + QLatin1String(c.job));
    EXPECT_EQ(window->GetCamFolderText(), GetCamDirectories());
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
    if (c.fileRemoved) {
      EXPECT_TRUE(window->GetBoardFile().isEmpty());
      EXPECT_EQ(window->GetBoard(), nullptr);
    } else {
      EXPECT_EQ(window->GetBoardFile(), path);
      ASSERT_NE(window->GetBoard(), nullptr);
      // Its own drawing of the file, not the editor's.
      EXPECT_NE(window->GetBoard(), editor->GetDrawing());
      EXPECT_EQ(window->GetBoardName(), QStringLiteral("board"));
    }
  }
  CloseEditorWindowsAndPanel();
}

TEST_F(CamController, LoadFailuresSayWhyAndKeepWhatTheyMust)
{
  // A board that does not read keeps its path but holds no board.
  const QString bad = folder.filePath(QStringLiteral("bad.brd"));
  WriteFileBytes(bad, "<not a board");
  window->OnRequestSelectBoardFilePath(bad);
  EXPECT_EQ(answers.Texts(), QStringList{"Invalid board file."});
  EXPECT_EQ(window->GetBoardFile(), bad);
  EXPECT_EQ(window->GetBoard(), nullptr);
  answers.Clear();
  // The default job is loaded but no board is held, so the run stops with a message. That no file
  // dialog was asked for shows the check comes before the question for an output folder.
  window->OnRequestProcessJob(window->GetCamJob(), false, false, false);
  EXPECT_EQ(answers.Texts(), QStringList{"Please load a board file"});
  EXPECT_TRUE(files.asked.isEmpty());

  struct Case {
    const char* name;
    QByteArray content;
    const char* message;
  };
  // A null QByteArray means that no file is written, which makes the first case a missing file. An
  // empty but non-null content would create an empty file, so the loop tests isNull and not
  // isEmpty.
  const Case cases[] = {
      {"missing.cam", QByteArray(), "File doesn't exist."},
      {"text.cam", "this is neither JSON nor a sectioned job\n", "Invalid file format"},
  };
  for (const Case& c : cases) {
    answers.Clear();
    const QString path = folder.filePath(QLatin1String(c.name));
    if (!c.content.isNull())
      WriteFileBytes(path, c.content);
    window->LoadCamFromFile(path);
    EXPECT_EQ(answers.Texts(), QStringList{c.message}) << c.name;
    // A missing file or a text in neither job format leaves the window without a job path. This
    // differs from a JSON job that is refused, further down, where the previous job stays.
    EXPECT_TRUE(window->GetJobFilePath().isEmpty()) << c.name;
  }
  // Without a job nothing runs either.
  answers.Clear();
  // The board is still missing as well, but only the job is complained about, so the job is
  // checked before the board.
  window->OnRequestProcessJob(window->GetCamJob(), false, false, false);
  EXPECT_EQ(answers.Texts(), QStringList{"Please load a CAM job file"});

  // A JSON job that does not parse leaves the window as it was.
  window->LoadCamFromFile(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  // Path and saved text are both compared after the refused job. Keeping the path alone would not
  // do: a saved text that had changed would make the untouched job look modified.
  const QString shown = window->GetSavedJobText();
  answers.Clear();
  const QString broken = folder.filePath(QStringLiteral("broken.cam"));
  // Well-formed JSON with the right type but an unknown unit. It gets past the format check and is
  // refused only when the job itself is read, which is the stage at which the window must still
  // hold the previous job.
  WriteFileBytes(broken, R"({"type": "Kelvo CAM job", "units": "furlongs", "outputs": []})");
  window->LoadCamFromFile(broken);
  ASSERT_EQ(answers.Texts().size(), 1);
  EXPECT_FALSE(answers.Texts().first().isEmpty());
  EXPECT_EQ(window->GetJobFilePath(), QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  EXPECT_EQ(window->GetSavedJobText(), shown);
}

TEST_F(CamController, TheSameBoardAgainLoadsNothing)
{
  LoadBoard();
  // The address is the evidence: as the board is not loaded again, the drawing object stays the
  // same one. Comparing the path or the name would not notice a reload.
  const oDrawing* first = window->GetBoard();
  window->OnRequestSelectBoardFilePath(boardFile);
  EXPECT_EQ(window->GetBoard(), first);
  EXPECT_EQ(window->GetBoardName(), QStringLiteral("demo"));
  EXPECT_EQ(window->GetBoardFileExtension(), QStringLiteral("brd"));
  // Chosen in the dialog: the dialog's title, and a cancel keeps the board.
  files.answer = QString();
  window->OnRequestSelectBoardFilePath();
  EXPECT_EQ(files.asked, QStringList{"Select board file"});
  EXPECT_EQ(window->GetBoard(), first);
}

TEST_F(CamController, TheBoardDialogStartsAtTheBoardElseAtTheFirstProjectsFolder)
{
  const QString a = folder.filePath(QStringLiteral("projectsA"));
  const QString b = folder.filePath(QStringLiteral("projectsB"));
  QDir().mkpath(a);
  QDir().mkpath(b);
  // The list begins with a separator, so its first part is empty. The dialog must start in
  // projectsA, the first part that names a folder.
  cScopedSetting projects("Directories.Epf", ";" + a + ";" + b);
  FileDialogContext asked;
  QString answer;
  // The hook sees the whole request of a dialog, its title, filters, folder and proposed file, and
  // returns the chosen files; an empty list is a cancel. It refers to local variables, so it has
  // to be taken out again before the test returns.
  SetFileDialogContextHook([&](const FileDialogContext& context) {
    asked = context;
    return answer.isEmpty() ? QStringList() : QStringList{answer};
  });
  // No board yet: the first projects folder, empty parts skipped.
  window->OnRequestSelectBoardFilePath();
  EXPECT_EQ(asked.title, QStringLiteral("Select board file"));
  EXPECT_EQ(asked.filters, QStringLiteral("*.brd"));
  // Compared as QDir so that a different spelling of the same folder, such as a trailing slash,
  // makes no difference.
  EXPECT_EQ(QDir(asked.directory), QDir(a));
  EXPECT_EQ(window->GetBoard(), nullptr);
  // The board chosen is loaded; the next dialog starts at it.
  answer = boardFile;
  window->OnRequestSelectBoardFilePath();
  ASSERT_NE(window->GetBoard(), nullptr);
  EXPECT_EQ(window->GetBoardFile(), boardFile);
  answer.clear();
  window->OnRequestSelectBoardFilePath();
  SetFileDialogContextHook(nullptr);
  // The last dialog was cancelled, which still recorded its request: it proposes the board chosen
  // before, and the cancel leaves that board loaded.
  EXPECT_EQ(asked.fileName, boardFile);
  EXPECT_EQ(window->GetBoardFile(), boardFile);
}

TEST_F(CamController, OpeningABoardCalculatesItsPolygonsOnAScreenDeviceOfItsOwn)
{
  // A rectangle from (-1, -1) to (101, 81) in the signal _OUTLINES_, which is the polygon that
  // FindOutlinePolygon is expected to return below.
  const QString outline = QStringLiteral(
      "<signal name=\"_OUTLINES_\">\n<polygon width=\"0.254\" layer=\"1\" rank=\"6\">\n<vertex x=\"-1\" y=\"-1\"/>\n"
      "<vertex x=\"101\" y=\"-1\"/>\n<vertex x=\"101\" y=\"81\"/>\n<vertex x=\"-1\" y=\"81\"/>\n</polygon>\n</signal>\n");
  // Its contour crosses itself.
  const QString bowTie = QStringLiteral(
      "<signal name=\"BAD\">\n<polygon width=\"0.254\" layer=\"1\">\n<vertex x=\"30\" y=\"0\"/>\n<vertex x=\"40\" "
      "y=\"10\"/>\n<vertex x=\"40\" y=\"0\"/>\n<vertex x=\"30\" y=\"10\"/>\n</polygon>\n</signal>\n");
  struct Case {
    const char* name;
    QString added;
    QStringList messages;
    bool outlineCalculated;
  };
  // In the second case the crossed polygon stands before the outline in the file. Cancel at its
  // message ends the calculation early, so the outline is found but not calculated.
  const Case cases[] = {
      {"outline", outline, {}, true},
      // Cancel at the invalid polygon stops the calculation, but the board stays loaded.
      {"invalid", bowTie + outline, {"Layer 'Top' contains an invalid polygon."}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString text = QString::fromUtf8(ReadFileBytes(boardFile));
    text.replace(QStringLiteral("</signals>"), c.added + QStringLiteral("</signals>"));
    const QString path = folder.filePath(QStringLiteral("project/%1.brd").arg(QLatin1String(c.name)));
    ASSERT_TRUE(WriteFileBytes(path, text.toUtf8()));
    answers.Clear();
    // Set in both cases, though only the invalid polygon raises a question that uses it.
    answers.Answer(mbCancel);
    int loaded = 0;
    // Counts the signal for this load only. The connection is cut right after the load because the
    // lambda holds a reference to a counter that ends with the loop pass. The signal is expected
    // once even when the calculation was cancelled.
    const QMetaObject::Connection counted =
        QObject::connect(window.get(), &CAMExportWidget::NewBoardLoaded, [&loaded]() { ++loaded; });
    window->LoadBoardFile(path);
    QObject::disconnect(counted);
    EXPECT_EQ(answers.Texts(), c.messages);
    ASSERT_NE(window->GetBoard(), nullptr);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(window->GetBoardName(), QLatin1String(c.name));
    const oBoard* board = window->GetBoard()->GetBoard();
    // FindOutlinePolygon returns the polygon whether or not it has been calculated, so both cases
    // can ask it. GetOutlinePolygon is compared only in the case where the calculation went
    // through.
    ASSERT_NE(board->FindOutlinePolygon(), nullptr);
    EXPECT_EQ(board->FindOutlinePolygon()->IsCalculated(), c.outlineCalculated);
    if (c.outlineCalculated)
      EXPECT_EQ(board->GetOutlinePolygon(), board->FindOutlinePolygon());
    // The screen device was the window's for the calculation only.
    EXPECT_EQ(window->GetBoard()->GetOutputDevice(), nullptr);
  }
}

TEST_F(CamController, CancellingTheJobDialogStillOpensTheBoardAgain)
{
  LoadBoard();
  // Kept to tell a reload from a board left alone. The test for choosing the same board again
  // expects this address to stay; here it is expected to change.
  const oDrawing* first = window->GetBoard();
  const QString jobs = folder.filePath(QStringLiteral("jobs"));
  QDir().mkpath(jobs);
  cScopedSetting camFolders("Directories.Cam", jobs);
  QString start;
  QString filters;
  SetFileDialogContextHook([&](const FileDialogContext& context) {
    EXPECT_EQ(context.title, QStringLiteral("Select CAM file"));
    start = context.directory;
    filters = context.filters;
    return QStringList();
  });
  // The hook returns no file, so the job remains the empty template. The dialog must have started
  // in the folder from the CAM directories setting.
  window->OnRequestSelectCamJobFile();
  SetFileDialogContextHook(nullptr);
  EXPECT_EQ(QDir(start), QDir(jobs));
  EXPECT_EQ(filters, QStringLiteral("*.cam"));
  EXPECT_EQ(window->GetJobFilePath(), QStringLiteral(":/cam/job_templates/template_empty.cam"));
  // A new drawing of the same file.
  ASSERT_NE(window->GetBoard(), nullptr);
  EXPECT_NE(window->GetBoard(), first);
  EXPECT_EQ(window->GetBoardFile(), boardFile);
}

TEST_F(CamController, SaveAsProposesTheBoardsNameAndSavingRemembersTheJob)
{
  LoadBoard();
  window->LoadCamFromFile(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  // A built-in template is never saved in place.
  EXPECT_FALSE(window->GetSaveJobAction()->isEnabled());
  QString proposed;
  // The proposal comes from the board: project/demo.brd leads to project/demo.cam. The hook
  // answers with that same path, so the one variable serves as both the expectation and the file
  // that is written.
  const QString target = folder.filePath(QStringLiteral("project/demo.cam"));
  SetFileDialogContextHook([&](const FileDialogContext& context) {
    proposed = context.fileName;
    EXPECT_EQ(context.title, QStringLiteral("Save File"));
    EXPECT_EQ(context.filters, QStringLiteral("CAM (*.cam)"));
    return QStringList{target};
  });
  EXPECT_TRUE(window->OnRequestSaveToFile(window->GetCamJob()));
  SetFileDialogContextHook(nullptr);
  // The dialog is given the path with the platform's separators, while GetJobFilePath below is
  // compared with the form that uses slashes.
  EXPECT_EQ(proposed, QDir::toNativeSeparators(target));
  EXPECT_EQ(window->GetJobFilePath(), target);
  EXPECT_TRUE(window->GetSaveJobAction()->isEnabled());
  // Indented JSON of the job, which loads back as the same job.
  const QByteArray written = ReadFileBytes(target);
  EXPECT_TRUE(written.contains("\n    \"outputs\": ["));
  // The file is compared as a parsed object, so the order of keys and the spacing do not matter.
  // The indentation has its own check above.
  EXPECT_EQ(QJsonDocument::fromJson(written).object(), window->GetCamJob());
  EXPECT_EQ(window->GetRecentJobs(), QStringList{target});
  EXPECT_TRUE(answers.Texts().isEmpty());

  // Recent jobs: A, B, A gives A, B, kept in the settings on close.
  const QString a = folder.filePath(QStringLiteral("a.cam"));
  const QString b = folder.filePath(QStringLiteral("b.cam"));
  // Each write moves its path to the front and drops the earlier entry. Starting from demo.cam the
  // list goes a, demo; then b, a, demo; then a, b, demo. Without dropping duplicates a.cam would
  // appear twice.
  for (const QString& path : {a, b, a})
    ASSERT_TRUE(window->WriteJobFile(path, window->GetCamJob()));
  EXPECT_EQ(window->GetRecentJobs(), QStringList({a, b, target}));
  // Closing is what stores the list. The entries are numbered from 1 with the newest first. The
  // job was just written and not changed, so no question about saving is prepared.
  window->close();
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Cam.RecentCAMFiles.1")), a);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Cam.RecentCAMFiles.2")), b);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Cam.RecentCAMFiles.3")), target);
  // A new window reads them back into its menu.
  window = std::make_unique<cCamExporterInterface>(tCamJobRecord());
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(window->GetRecentJobs(), QStringList({a, b, target}));
  EXPECT_EQ(Entries(window->GetRecentJobsMenu()), QStringList({a, b, target}));
}

TEST_F(CamController, AJobFileThatCannotBeWrittenKeepsTheWindowOpenOnClose)
{
  // A job whose folder has become a plain file since it was loaded: no file there can
  // be written, whoever runs the test.
  const QString locked = folder.filePath(QStringLiteral("locked"));
  QDir().mkpath(locked);
  const QString path = locked + QStringLiteral("/job.cam");
  WriteFileBytes(path, ReadFileBytes(QStringLiteral(":/cam/job_templates/template_2_layer.cam")));
  window->LoadCamFromFile(path);
  ASSERT_EQ(window->GetJobFilePath(), path);
  const QByteArray before = ReadFileBytes(path);
  ASSERT_TRUE(QDir(locked).removeRecursively());
  WriteFileBytes(locked, "a file, not a folder");
  const QString saved = window->GetSavedJobText();

  EXPECT_FALSE(window->WriteJobFile(path, window->StampJob(window->GetCamJob())));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Could not write CAM job file '%1'.").arg(path)});
  // A failed write must not update the saved text, or the job would count as saved and closing
  // would drop the changes without asking. Nor does the failed path enter the recent jobs.
  EXPECT_EQ(window->GetSavedJobText(), saved);
  EXPECT_TRUE(window->GetRecentJobs().isEmpty());

  // Changed, then closed with Save: the write fails, so the window stays open.
  window->GetForm()->cmbUnits->setCurrentIndex(0);
  window->GetForm()->cmbUnits->activated(0);
  ASSERT_TRUE(window->IsJobModified(window->GetCamJob()));
  answers.Clear();
  // Only the question about changes is a box the driver answers. The failure of the write comes as
  // a message in the other recorder, where exactly one is expected.
  AnswerBox(QMessageBox::Save);
  window->show();
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(boxes, QStringList{"saveChangesBox: The current CAM job has changed. Do you want to save the changes?"});
  EXPECT_EQ(answers.Texts().size(), 1);
  EXPECT_EQ(ReadFileBytes(locked), QByteArray("a file, not a folder"));
  EXPECT_FALSE(before.isEmpty());
  // Discard lets it close.
  AnswerBox(QMessageBox::Discard);
  EXPECT_TRUE(window->close());
}

TEST_F(CamController, ClosingAChangedTemplateSavesItUnderANewNameOrNot)
{
  struct Case {
    const char* name;
    QMessageBox::StandardButton button;
    bool saveAsChosen;
    bool closes;
  };
  // Save on a built-in template leads to the Save As dialog, so its outcome depends on two
  // answers. Only a chosen file name or Discard closes the window; cancelling either the question
  // or Save As keeps it open with the changes.
  const Case cases[] = {
      {"cancel", QMessageBox::Cancel, false, false},
      {"save, Save As cancelled", QMessageBox::Save, false, false},
      {"save", QMessageBox::Save, true, true},
      {"discard", QMessageBox::Discard, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window for each case, because the earlier ones have been closed, and a job saved
    // under a new name would no longer be a template.
    window = std::make_unique<cCamExporterInterface>(tCamJobRecord());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->LoadCamFromFile(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
    window->GetForm()->cmbUnits->setCurrentIndex(0);
    window->GetForm()->cmbUnits->activated(0);
    ASSERT_TRUE(window->IsJobModified(window->GetCamJob()));
    const QString target = folder.filePath(QStringLiteral("%1.cam").arg(QLatin1String(c.name)));
    files.asked.clear();
    // A null name cancels the Save As dialog. The target is still worked out for every case, so
    // that the test can check that no file appeared where none was chosen.
    files.answer = c.saveAsChosen ? target : QString();
    boxes.clear();
    AnswerBox(c.button);
    window->show();
    EXPECT_EQ(window->close(), c.closes);
    EXPECT_EQ(window->isVisible(), !c.closes);
    EXPECT_EQ(boxes, QStringList{"saveChangesBox: The current CAM job has changed. Do you want to save the changes?"});
    // A built-in template is never written in place: Save goes through Save As.
    EXPECT_EQ(files.asked, c.button == QMessageBox::Save ? QStringList{"Save File"} : QStringList());
    EXPECT_EQ(QFileInfo::exists(target), c.saveAsChosen);
    if (c.saveAsChosen) {
      // The saved file must hold the changed unit. The template is metric, and index 0 of the
      // units box is imperial.
      EXPECT_EQ(QJsonDocument::fromJson(ReadFileBytes(target)).object().value(QStringLiteral("units")),
                QStringLiteral("imperial"));
      EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Cam.RecentCAMFiles.1")), target);
    }
    // Where the window stayed open its job is still modified. It is closed with Discard so that
    // the next case does not destroy a window that is still showing.
    if (!c.closes) {
      AnswerBox(QMessageBox::Discard);
      EXPECT_TRUE(window->close());
    }
  }
}

TEST_F(CamController, LocalJobFoldersGiveOneSubmenuPerUsableFolder)
{
  const QString a = folder.filePath(QStringLiteral("jobsA"));
  const QString b = folder.filePath(QStringLiteral("jobsB"));
  QDir().mkpath(a + QStringLiteral("/nested/deeper"));
  QDir().mkpath(a + QStringLiteral("/empty"));
  QDir().mkpath(b);
  // The files directly in jobsA only have to be listed by name, so an empty object is enough. The
  // inner job is loaded later in the test and therefore gets the content of a real template.
  WriteFileBytes(a + QStringLiteral("/z.cam"), "{}");
  WriteFileBytes(a + QStringLiteral("/m.cam"), "{}");
  WriteFileBytes(a + QStringLiteral("/notajob.txt"), "");
  WriteFileBytes(a + QStringLiteral("/nested/deeper/inner.cam"),
                 ReadFileBytes(QStringLiteral(":/cam/job_templates/template_2_layer.cam")));
  // Empty parts and repeats are dropped and the first occurrence sets the order: "a;;b;a" gives a,
  // b. The next line adds that a folder that does not exist is dropped too.
  EXPECT_EQ(SplitDirectoryList(a + ";;" + b + ";" + a), QStringList({a, b}));
  EXPECT_EQ(SplitDirectoryList(a + ";" + folder.filePath(QStringLiteral("missing")) + ";" + a), QStringList{a});
  {
    // Placeholders are expanded before duplicates and missing folders are dropped.
    cScopedSetting home("Option.Home", "");
    // Writes folder a as a path relative to the home folder behind the placeholder. As text it
    // differs from the plain path, so the two fall together only when duplicates are looked for
    // after the expansion.
    const QString viaHome = QStringLiteral("$HOME/") + QDir(ExpandPathVariables(QStringLiteral("$HOME"))).relativeFilePath(a);
    EXPECT_EQ(SplitDirectoryList(viaHome + ";" + a), QStringList{a});
  }

  window->SetCamFolderText(a + ";;" + b + ";" + a);
  QMenu* local = window->GetLocalJobsMenu();
  EXPECT_EQ(Entries(local), QStringList({"jobsA/", "jobsB/"}));
  QMenu* menuA = SubMenu(local, QStringLiteral("jobsA"));
  ASSERT_NE(menuA, nullptr);
  // Folders first, then the folder's own jobs sorted by name.
  QStringList entries = Entries(menuA);
  // The jobs are taken from the end of the menu, which checks that they follow the folders. What
  // remains must be exactly the two folders, so the text file in jobsA must not be listed at all.
  EXPECT_EQ(entries.mid(entries.size() - 2), QStringList({"m.cam", "z.cam"}));
  QStringList folders = entries.mid(0, entries.size() - 2);
  // The order of the folders among themselves is not part of the expectation, so they are sorted
  // before the comparison.
  folders.sort();
  EXPECT_EQ(folders, QStringList({"empty/", "nested/"}));
  QMenu* nested = SubMenu(menuA, QStringLiteral("nested"));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(Entries(nested), QStringList{"deeper/"});
  EXPECT_EQ(Entries(SubMenu(nested, QStringLiteral("deeper"))), QStringList{"inner.cam"});
  EXPECT_TRUE(Entries(SubMenu(menuA, QStringLiteral("empty"))).isEmpty());

  // Picking a job loads it at once; one removed since gives the error and keeps the job.
  SubMenu(nested, QStringLiteral("deeper"))->actions().first()->trigger();
  EXPECT_EQ(window->GetJobFilePath(), a + QStringLiteral("/nested/deeper/inner.cam"));
  QFile::remove(a + QStringLiteral("/z.cam"));
  // The menu was built while z.cam existed and still offers it. Picked from here, a missing file
  // leaves the loaded job in place, while LoadCamFromFile given a missing path clears the job
  // path, as the test of load failures expects.
  Entry(menuA, QStringLiteral("z.cam"))->trigger();
  EXPECT_EQ(answers.Texts(), QStringList{"File doesn't exist."});
  EXPECT_EQ(window->GetJobFilePath(), a + QStringLiteral("/nested/deeper/inner.cam"));
}

TEST_F(CamController, RecentTemplatesShowTheirNameAndLoadTheResource)
{
  // An empty list shows a single disabled entry, so the menu opens with something in it but
  // nothing to choose.
  EXPECT_EQ(Entries(window->GetRecentJobsMenu()), QStringList{"empty"});
  EXPECT_FALSE(window->GetRecentJobsMenu()->actions().first()->isEnabled());
  window->AddRecentJob(QStringLiteral(":/cam/job_templates/template_8_layer.cam"));
  ASSERT_EQ(Entries(window->GetRecentJobsMenu()), QStringList{"template_8_layer.cam (template)"});
  window->GetRecentJobsMenu()->actions().first()->trigger();
  // The menu shows the short name with a suffix, but the action has to load the resource path
  // behind it. The displayed text could not be opened as a file.
  EXPECT_EQ(window->GetJobFilePath(), QStringLiteral(":/cam/job_templates/template_8_layer.cam"));
  EXPECT_EQ(window->GetJobFileName(), QStringLiteral("template_8_layer.cam"));
  EXPECT_FALSE(window->GetSaveJobAction()->isEnabled());
  // The templates submenu loads each template in place of the job, asking nothing, not
  // even about changes.
  window->GetForm()->cmbUnits->setCurrentIndex(0);
  window->GetForm()->cmbUnits->activated(0);
  ASSERT_TRUE(window->IsJobModified(window->GetCamJob()));
  window->GetForm()->action4_Layer_Default->trigger();
  EXPECT_EQ(window->GetJobFilePath(), QStringLiteral(":/cam/job_templates/template_4_layer.cam"));
  EXPECT_FALSE(window->IsJobModified(window->GetCamJob()));
  // No dialog was handled and no message given, although the job was modified just before the
  // template replaced it.
  EXPECT_EQ(driver.Handled(), 0);
  EXPECT_TRUE(answers.Texts().isEmpty());
}

TEST_F(CamController, ConvertersAndFileFunctionsComeFromTheRegistries)
{
  const std::unique_ptr<IUnitConverter> inch = window->CreateUnitConverter(QStringLiteral("imperial"));
  const std::unique_ptr<IUnitConverter> mm = window->CreateUnitConverter(QStringLiteral("metric"));
  ASSERT_TRUE(inch && mm);
  // The names in the registry are matched with their case, so "Metric" finds nothing although
  // "metric" exists.
  EXPECT_EQ(window->CreateUnitConverter(QStringLiteral("Metric")), nullptr);
  // One millimetre is 320000 units, as 1.5 mm gives 480000 below. 0.0001 inch is 0.00254 mm, or
  // 812.8 units, which must round to 813. The negative value has to round to -813 and not towards
  // zero.
  EXPECT_EQ(inch->FromUnits(0.0001), 813);
  EXPECT_EQ(inch->FromUnits(-0.0001), -813);
  EXPECT_EQ(mm->FromUnits(1.5), 480000);
  // The way back: 480000 units are 1.5 mm, and 1.5 divided by 25.4 is 0.0590551 inch.
  EXPECT_NEAR(inch->ToUnits(480000), 0.0590551, 1e-7);

  struct Case {
    const char* config;
    const char* text;
  };
  // Upper and lower case and the hyphen make no difference to the function's name, and the result
  // has its own fixed spelling. Copper is named by its layer number, so layer 2 gives copper_l2
  // whatever the side says. An unknown function or an unknown side gives an empty text and not a
  // partial one.
  const Case cases[] = {
      {R"({"file_function": "Soldermask", "layer_type": "top", "index": 1})", "Soldermask_Top"},
      {R"({"file_function": "soldermask", "layer_type": "top", "index": 1})", "Soldermask_Top"},
      {R"({"file_function": "keep-out", "layer_type": "bottom"})", "KeepOut_Bot"},
      {R"({"file_function": "keepout", "layer_type": "bottom"})", "KeepOut_Bot"},
      {R"({"file_function": "Copper", "layer": 2, "layer_type": "bottom", "layer_details": "mixed"})", "copper_l2"},
      {R"({"file_function": "unheardof"})", ""},
      {R"({"file_function": "soldermask", "layer_type": "sideways"})", ""},
  };
  for (const Case& c : cases) {
    const QJsonObject output{{"config", QJsonDocument::fromJson(c.config).object()}};
    EXPECT_EQ(window->BuildFileFunction(output), QLatin1String(c.text)) << c.config;
  }
  // An unknown function leaves %FF in the file name the run writes.
  window->LoadCamFromFile(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  EXPECT_EQ(window->GetCurrentUnits(), QStringLiteral("metric"));
  ASSERT_NE(window->GetUnitConverters().GetDisplayConverter(), nullptr);
  EXPECT_EQ(window->GetUnitConverters().GetDisplayConverter()->Name(), mm->Name());
}

class CamControllerRun : public CamController {
protected:
  void SetUp() override
  {
    // The base class has to run first: it makes the folder, the copy of the board and the window
    // that the next two lines load into.
    CamController::SetUp();
    // An assertion inside LoadBoard only leaves LoadBoard. The wrapper turns its failure into one
    // of SetUp, so that no test body runs without a board.
    ASSERT_NO_FATAL_FAILURE(LoadBoard());
    window->LoadCamFromFile(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
    ASSERT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  }
  // The sixteen files of the two-layer job, in the order QStringList::sort gives, where capitals
  // come before small letters and so PnP_demo_front.txt before demo.txt. The lists are compared
  // element by element, so a new entry must go in its sorted place.
  const QStringList expectedFiles{
      "CAMOutputs/Assembly/PnP_demo_back.txt",   "CAMOutputs/Assembly/PnP_demo_front.txt",
      "CAMOutputs/Assembly/demo.txt",            "CAMOutputs/DrillFiles/drill_1_16.xln",
      "CAMOutputs/DrillFiles/drill_1_16_npth.xln", "CAMOutputs/GerberFiles/copper_bottom.gbr",
      "CAMOutputs/GerberFiles/copper_top.gbr",    "CAMOutputs/GerberFiles/gerber_job.gbrjob",
      "CAMOutputs/GerberFiles/plated_slots.gbr",  "CAMOutputs/GerberFiles/profile.gbr",
      "CAMOutputs/GerberFiles/silkscreen_bottom.gbr", "CAMOutputs/GerberFiles/silkscreen_top.gbr",
      "CAMOutputs/GerberFiles/soldermask_bottom.gbr", "CAMOutputs/GerberFiles/soldermask_top.gbr",
      "CAMOutputs/GerberFiles/solderpaste_bottom.gbr", "CAMOutputs/GerberFiles/solderpaste_top.gbr"};
};

// The box that says the job is done is wide enough for its whole title beside the title
// bar's icon and buttons, its text being short. The window manager draws the bar in a
// font of its own: a desktop's title font is bold and up to a quarter larger than the
// text of the windows, which cut the title to "CAM Exporter... ss completed".
TEST_F(CamControllerRun, TheCompletionBoxShowsItsWholeTitle)
{
  tApplicationSheet sheet;
  const QString out = folder.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  int width = 0, needed = 0;
  QString title;
  // The box exists only while it is open, so title and width are read in the handler and compared
  // after the run. The handler also has to press OK itself, or the run would not return.
  driver.Queue([&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    width = box->width();
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    // Takes the wider of two estimates, the font Qt uses for title bars and a bold font a quarter
    // larger than the application's, for instance 12.5 points for a 10 point font. The 150 pixels
    // added are the room for the icon and the buttons.
    needed = std::max(QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title),
                      QFontMetrics(titleFont).horizontalAdvance(title)) +
             150;
    SaveScreenshot(box, QStringLiteral("cam_completion_box"));
    box->button(QMessageBox::Ok)->click();
  });
  ProcessInto(out);
  EXPECT_EQ(title, QStringLiteral("CAM Exporter: process completed"));
  EXPECT_GE(width, needed);
}

// Three runs in one test: into an empty folder, into the same folder with the overwrite question
// cancelled, and with the folder dialog cancelled. The second depends on the files of the first.
TEST_F(CamControllerRun, ProcessJobIntoAFolderWritesEveryOutputOnce)
{
  const QString out = folder.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  AnswerBox(QMessageBox::Ok);
  // In X2, whose files say their function.
  ProcessInto(out, false, QStringLiteral("X2"));
  EXPECT_EQ(files.asked, QStringList{"Select output directory"});
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  EXPECT_EQ(boxes, QStringList{"completionBox: Job processed successfully!"});
  const QStringList written = FilesBelow(out);
  EXPECT_EQ(written, expectedFiles);
  EXPECT_EQ(window->GetRecentJobs(), QStringList{":/cam/job_templates/template_2_layer.cam"});

  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty());
  // Gerber counts copper layers by their place in the stack. The bottom copper, layer 16 of the
  // board, is therefore L2 here, and the plated span from layer 1 to layer 16 is written as 1,2.
  const std::pair<const char*, const char*> functions[] = {
      {"copper_top.gbr", "%TF.FileFunction,Copper,L1,Top,Mixed*%"},
      {"copper_bottom.gbr", "%TF.FileFunction,Copper,L2,Bot,Mixed*%"},
      {"profile.gbr", "%TF.FileFunction,Profile,NP*%"},
      {"plated_slots.gbr", "%TF.FileFunction,Plated,1,2,PTH,Route*%"},
      {"soldermask_top.gbr", "%TF.FileFunction,Soldermask,Top,1*%"},
      {"solderpaste_bottom.gbr", "%TF.FileFunction,Paste,Bot*%"},
      {"silkscreen_top.gbr", "%TF.FileFunction,Legend,Top,1*%"},
  };
  for (const auto& f : functions) {
    const QString path = out + QStringLiteral("/CAMOutputs/GerberFiles/") + f.first;
    QString function;
    // Keeps the last line that starts with the attribute. A file without one leaves the text
    // empty, which then fails the comparison and names the file.
    for (const QString& line : QString::fromLatin1(ReadFileBytes(path)).split('\n'))
      if (line.startsWith(QStringLiteral("%TF.FileFunction")))
        function = line;
    EXPECT_EQ(function, QLatin1String(f.second)) << f.first;
  }
  for (const QString& file : written) {
    if (!file.endsWith(QLatin1String(".gbr")) && !file.endsWith(QLatin1String(".xln")))
      continue;
    const QString path = out + QLatin1Char('/') + file;
    // gerbv reads the file and writes it out again as RS-274X, and whatever it says about the
    // input is returned. The following checks look for "rror" and "arning" in any case, and an
    // output of some size shows that the file was really converted.
    const QString said = output_test::RunGerbv(
        gerbv, {QStringLiteral("-x"), QStringLiteral("rs274x"), QStringLiteral("-o"), path + ".x.gbr", path});
    EXPECT_FALSE(said.contains(QStringLiteral("rror"), Qt::CaseInsensitive)) << file.toStdString() << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("arning"), Qt::CaseInsensitive)) << file.toStdString() << said.toStdString();
    EXPECT_TRUE(QFileInfo(path + ".x.gbr").size() > 0) << file.toStdString();
    QFile::remove(path + ".x.gbr");
  }
  QJsonParseError error;
  QJsonDocument::fromJson(ReadFileBytes(out + QStringLiteral("/CAMOutputs/GerberFiles/gerber_job.gbrjob")), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError);

  // Again: the overwrite question; Cancel writes nothing.
  for (const QString& file : written)
    WriteFileBytes(out + QLatin1Char('/') + file, "old");
  boxes.clear();
  AnswerBox(QMessageBox::Cancel);
  ProcessInto(out);
  EXPECT_EQ(boxes, QStringList{"overwriteBox: <p>Files with these names already exist in this directory.</p><p>Do "
                               "you wish to replace them?</p>"});
  for (const QString& file : written)
    EXPECT_EQ(ReadFileBytes(out + QLatin1Char('/') + file), QByteArray("old")) << file.toStdString();
  // Cancelling the folder dialog runs nothing.
  boxes.clear();
  // A null folder stands for a cancelled dialog. Neither an overwrite question nor a completion
  // box may follow, and no answer is queued for one.
  ProcessInto(QString());
  EXPECT_TRUE(boxes.isEmpty());
}

// The four-layer job on the two-layer board: the run names the job's copper layers the
// board lacks where it ends, under the warning icon, and writes every file but the two
// inner layers', which would pass for copper the board does not have; the bottom copper
// is the board's, read by gerbv.
TEST_F(CamControllerRun, AJobOfMoreCopperLayersSaysWhichTheBoardLacksAndLeavesTheirFilesOut)
{
  window->LoadCamFromFile(QStringLiteral(":/cam/job_templates/template_4_layer.cam"));
  ASSERT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  const QString out = folder.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // AnswerBox notes only the text, so this run has a handler of its own that also keeps the icon.
  driver.Queue([&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    boxes << box->objectName() + QStringLiteral(": ") + box->text();
    icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  ProcessInto(out);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  // The job draws copper on layers 1, 2, 15 and 16, the board has 1 and 16. Layers 2 and 15 are
  // left out, and for the job the bottom is the fourth copper layer while on the board it is the
  // second. That is why the file functions of the bottom copper and the plated slots are named as
  // well.
  EXPECT_EQ(boxes, QStringList{"completionBox: <p>Job processed successfully!</p><p>Copper layers 2, 15 of the job are "
                               "not in the board's layer stack (layers 1, 16); not written: &quot;Copper Layer "
                               "2&quot;, &quot;Copper Layer 15&quot;; the file function of &quot;Bottom "
                               "Copper&quot; names it copper layer 4, the board's bottom is copper layer 2; the "
                               "file function of &quot;Plated Slots&quot; names the span from copper layer 1 to 4, "
                               "the board's bottom is copper layer 2</p>"});
  EXPECT_EQ(icon, QMessageBox::Warning);
  // The same sixteen files are expected, with the two copper files under the names the four-layer
  // template gives them. An inner layer written by mistake would make the list longer and fail the
  // comparison.
  QStringList expected = expectedFiles;
  expected.replaceInStrings(QStringLiteral("copper_top.gbr"), QStringLiteral("copper_top_l1.gbr"));
  expected.replaceInStrings(QStringLiteral("copper_bottom.gbr"), QStringLiteral("copper_bottom_l4.gbr"));
  expected.sort();
  EXPECT_EQ(FilesBelow(out), expected);
  const QString bottom = out + QStringLiteral("/CAMOutputs/GerberFiles/copper_bottom_l4.gbr");
  const QString said = output_test::RunGerbv(QStandardPaths::findExecutable(QStringLiteral("gerbv")),
                                             {QStringLiteral("-x"), QStringLiteral("rs274x"), QStringLiteral("-o"),
                                              bottom + ".x.gbr", bottom});
  EXPECT_FALSE(said.contains(QStringLiteral("rror"), Qt::CaseInsensitive)) << said.toStdString();
  // D03 is the Gerber operation that flashes an aperture. Finding it in gerbv's own output shows
  // that the bottom copper was read with content and is not an empty file.
  EXPECT_TRUE(QString::fromLatin1(ReadFileBytes(bottom + ".x.gbr")).contains(QStringLiteral("D03*")))
      << "the bottom copper has the flashes of its pads";
}

// A job comes from outside: one that would write over the board or its schematic (by
// name, a backup's name or through a link), a job or design rules, write one file
// twice (a placement list with one name for both sides, whose back would replace its
// front), name a file with a NUL or shift the copper beyond the drawing area says why
// and writes nothing; the design stays as it was.
TEST_F(CamControllerRun, AJobThatWouldLoseDataSaysWhyAndWritesNothing)
{
  const QString project = folder.filePath(QStringLiteral("project"));
  const QByteArray board = ReadFileBytes(boardFile);
  const QByteArray schematic = ReadFileBytes(project + QStringLiteral("/demo.sch"));
  // The template's job with one item of a group changed.
  const auto changed = [this](const QString& type, int index, const QString& key, const QJsonValue& value,
                              bool noPrefix = false) {
    QJsonObject job = window->GetCamJob();
    QJsonArray groups = job.value(QStringLiteral("outputs")).toArray();
    for (int g = 0; g < groups.size(); ++g) {
      QJsonObject group = groups[g].toObject();
      if (group.value(QStringLiteral("output_type")).toString() != type)
        continue;
      // With an empty prefix the file lands directly in the output folder instead of CAMOutputs.
      // The cases need that to hit demo.brd and demo.sch beside it.
      if (noPrefix)
        group.insert(QStringLiteral("filename_prefix"), QString());
      QJsonArray items = group.value(QStringLiteral("outputs")).toArray();
      QJsonObject item = items[index].toObject();
      item.insert(key, value);
      items[index] = item;
      group.insert(QStringLiteral("outputs"), items);
      groups[g] = group;
    }
    job.insert(QStringLiteral("outputs"), groups);
    return job;
  };
  const QJsonObject far{{"mirror", false}, {"rotate", false}, {"upside_down", false}, {"offset_x", 1000000},
                        {"offset_y", 0}};
  const struct {
    const char* what;
    QJsonObject job;
    QString message;
    const char* link = nullptr; // made in the project, leading to the board, for the case only
  } cases[] = {
      {"the board", changed("gerber", 0, "filename_format", "%N.%E", true),
       "The output 'Top Copper' names the file 'demo.brd', a design file, which no output may replace."},
      {"a job", changed("gerber", 0, "filename_format", "job.cam", true),
       "The output 'Top Copper' names the file 'job.cam', a '.cam' file, which no output may replace."},
      {"design rules", changed("gerber", 1, "filename_format", "%N.dru", true),
       "The output 'Bottom Copper' names the file 'demo.dru', a '.dru' file, which no output may replace."},
      {"a backup of the board", changed("gerber", 0, "filename_format", "%N.b#1", true),
       "The output 'Top Copper' names the file 'demo.b#1', a design file, which no output may replace."},
      {"a drill file named as a job", changed("drill", 0, "filename_format", "%DRILLPREFIX/job.cam"),
       "The output 'Plated Drill' names the file 'CAMOutputs/DrillFiles/job.cam', a '.cam' file, which no "
       "output "
       "may replace."},
      {"a link to the board", changed("gerber", 0, "filename_format", "top.gbr", true),
       "The output 'top.gbr' names the file '" + QDir::toNativeSeparators(project + "/top.gbr") +
           "', which leads to '" + QDir::toNativeSeparators(QFileInfo(boardFile).canonicalFilePath()) +
           "', a file no output may replace.",
       "top.gbr"},
      {"the schematic", changed("gerber", 1, "filename_format", "%N.sch", true),
       "The output 'Bottom Copper' names the file 'demo.sch', a design file, which no output may replace."},
      {"both sides in one list", changed("assembly", 1, "filename_format", "%ASSEMBLYPREFIX/pnp"),
       "Several outputs of the job write the file '" + QDir::toNativeSeparators(project) +
           "/CAMOutputs/Assembly/pnp.txt'."},
      {"a NUL", changed("gerber", 0, "filename_format", QStringLiteral("%PREFIX/a") + QChar(0) + "b.gbr"),
       "The output 'Top Copper' names the file 'CAMOutputs/GerberFiles/a\\0b.gbr', a name no file system "
       "takes."},
      {"an offset beyond the drawing area", changed("gerber", 0, "advanced_options", far),
       "The offset of the output 'Top Copper' lies beyond the drawing area."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.Clear();
    boxes.clear();
    // The output folder is the project folder itself, the one place where the outputs can meet the
    // design files.
    files.answer = project;
    QStringList present{"demo.brd", "demo.sch"};
    if (c.link) {
      // The link holds the relative name demo.brd, which is resolved from the folder the link lies
      // in, so it leads to the board beside it.
      ASSERT_TRUE(
          QFile::link(QStringLiteral("demo.brd"), project + QLatin1Char('/') + QLatin1String(c.link)));
      present << QLatin1String(c.link);
      present.sort();
    }
    window->OnRequestProcessJob(c.job, false, true, false);
    // Contains is used since the message may come with others. The absence of any box means that
    // the run ended before both the overwrite question and the report of success.
    EXPECT_TRUE(answers.Contains(c.message)) << qPrintable(answers.Texts().join('\n'));
    EXPECT_EQ(boxes, QStringList());
    EXPECT_EQ(ReadFileBytes(boardFile), board);
    EXPECT_EQ(ReadFileBytes(project + QStringLiteral("/demo.sch")), schematic);
    // Nothing may have been added to the project folder, not even a CAMOutputs folder with some of
    // the other outputs: one refused output stops the whole job.
    EXPECT_EQ(FilesBelow(project), present);
    // Removing the link deletes only the link and not the board it leads to, so the next case
    // starts with the two design files alone.
    if (c.link)
      EXPECT_TRUE(QFile::remove(project + QLatin1Char('/') + QLatin1String(c.link)));
  }
}

// Coordinates beyond the format the job asks for: the Gerber and drill files state a
// format wide enough, which gerbv reads; a Gerber file whose coordinates no format can
// hold is not written, and the window says which output it is.
TEST_F(CamControllerRun, CoordinatesBeyondTheJobsFormatWidenTheFilesOrSayWhy)
{
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty());
  // The template's job, every Gerber and drill item moved by 1500 mm, the Gerber
  // coordinates in as many decimals as given.
  const auto moved = [this](int gerberDecimals) {
    const QJsonObject offset{{"mirror", false}, {"rotate", false}, {"upside_down", false}, {"offset_x", 1500},
                             {"offset_y", 0}};
    QJsonObject job = window->GetCamJob();
    QJsonArray groups = job.value(QStringLiteral("outputs")).toArray();
    for (int g = 0; g < groups.size(); ++g) {
      QJsonObject group = groups[g].toObject();
      const QString type = group.value(QStringLiteral("output_type")).toString();
      if (type != QLatin1String("gerber") && type != QLatin1String("drill"))
        continue;
      if (type == QLatin1String("gerber"))
        group.insert(QStringLiteral("format_specifier"), QJsonObject{{"integer", 3}, {"decimal", gerberDecimals}});
      QJsonArray items = group.value(QStringLiteral("outputs")).toArray();
      for (int i = 0; i < items.size(); ++i) {
        QJsonObject item = items[i].toObject();
        item.insert(QStringLiteral("advanced_options"), offset);
        items[i] = item;
      }
      group.insert(QStringLiteral("outputs"), items);
      groups[g] = group;
    }
    job.insert(QStringLiteral("outputs"), groups);
    return job;
  };

  const QString out = folder.filePath(QStringLiteral("out"));
  ASSERT_TRUE(QDir().mkpath(out));
  files.answer = out;
  AnswerBox(QMessageBox::Ok);
  window->OnRequestProcessJob(moved(4), false, true, false);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  EXPECT_EQ(boxes, QStringList{"completionBox: Job processed successfully!"});
  const struct {
    const char* file;
    const char* format;
    const char* notInFile;
  } written[] = {
      {"CAMOutputs/GerberFiles/copper_top.gbr", "%FSLAX44Y44*%", "%FSLAX34Y34*%"},
      {"CAMOutputs/DrillFiles/drill_1_16.xln", "METRIC,TZ,0000.000", "METRIC,TZ,000.000\n"},
  };
  for (const auto& w : written) {
    SCOPED_TRACE(w.file);
    const QString path = out + QLatin1Char('/') + QLatin1String(w.file);
    const QByteArray file = ReadFileBytes(path);
    EXPECT_TRUE(file.contains(QByteArray("\n") + w.format + "\n"));
    EXPECT_FALSE(file.contains(w.notInFile));
    QString messages;
    const std::vector<output_test::tGerbvFlash> flashes = output_test::ReadGerbvFlashes(gerbv, path, &messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.toStdString();
    // The via of GND at (30, 50) mm, moved.
    EXPECT_TRUE(std::any_of(flashes.begin(), flashes.end(), [](const output_test::tGerbvFlash& f) {
      return std::abs(f.x - 1530) < 0.001 && std::abs(f.y - 50) < 0.001;
    })) << flashes.size() << " flashes";
  }

  // A board that reaches 1935.86 mm, moved by 1500 mm, in millionths of a millimetre:
  // beyond the numbers of any Gerber coordinate.
  const QString far = folder.filePath(QStringLiteral("project/far.brd"));
  QByteArray board = ReadFileBytes(boardFile);
  const QByteArray via = "<via x=\"30\" y=\"50\" extent=\"1-16\" drill=\"0.6\"/>\n";
  // Asserted since a replacement that finds nothing would leave the board without the distant via,
  // and the run below would then have no coordinate that is too large.
  ASSERT_TRUE(board.contains(via));
  board.replace(via, via + "<via x=\"1935.86\" y=\"50\" extent=\"1-16\" drill=\"0.6\"/>\n");
  ASSERT_TRUE(WriteFileBytes(far, board));
  window->LoadBoardFile(far);
  ASSERT_NE(window->GetBoard(), nullptr) << answers.Texts().join('\n').toStdString();
  answers.Clear();
  boxes.clear();
  const QString second = folder.filePath(QStringLiteral("out2"));
  ASSERT_TRUE(QDir().mkpath(second));
  files.answer = second;
  // 1935.86 + 1500 is 3435.86 mm, which with six decimals is the number 3435860000. That is more
  // than 2147483647, the largest signed 32-bit number.
  window->OnRequestProcessJob(moved(6), false, true, false);
  const QString copper = second + QStringLiteral("/CAMOutputs/GerberFiles/copper_top.gbr");
  EXPECT_TRUE(answers.Contains(QStringLiteral("The CAM job was processed with errors:")))
      << answers.Texts().join('\n').toStdString();
  EXPECT_TRUE(answers.Contains(QStringLiteral("The Gerber output 'Top Copper' is not written to '%1'")
                                   .arg(QDir::toNativeSeparators(copper))))
      << answers.Texts().join('\n').toStdString();
  // A run with errors gives its messages but no completion box, so no answer is queued for one.
  EXPECT_EQ(boxes, QStringList());
  EXPECT_FALSE(QFileInfo::exists(copper));
  // The drill file keeps its three decimals, which hold the far via.
  const QByteArray drills = ReadFileBytes(second + QStringLiteral("/CAMOutputs/DrillFiles/drill_1_16.xln"));
  EXPECT_TRUE(drills.contains("\nMETRIC,TZ,0000.000\n"));
  // The same via in the drill file: 3435.86 mm with three decimals is 3435860 and 50 mm is 50000.
  // One output that cannot be written does not keep the others from being written.
  EXPECT_TRUE(drills.contains("\nX3435860Y50000\n"));
}

TEST_F(CamControllerRun, AJobWithoutOutputsWritesAndSaysNothing)
{
  window->LoadCamFromFile(QStringLiteral(":/cam/job_templates/template_empty.cam"));
  QJsonObject job = window->GetCamJob();
  // Even the empty template's list of outputs is replaced, so the job has no group left to run.
  job.insert(QStringLiteral("outputs"), QJsonArray());
  const QString out = folder.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  files.answer = out;
  window->OnRequestProcessJob(job, false, true, false);
  EXPECT_EQ(files.asked, QStringList{"Select output directory"});
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  // No box appears at all, neither a success nor a warning, although the folder was asked for.
  EXPECT_EQ(driver.Handled(), 0);
  EXPECT_EQ(FilesBelow(out), QStringList());
  // Remembered all the same, having had an output folder.
  EXPECT_EQ(window->GetRecentJobs(), QStringList{":/cam/job_templates/template_empty.cam"});
}

TEST_F(CamControllerRun, ProcessJobIntoAZipHoldsTheFilesOfTheFolderRun)
{
  const QString date = QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("yyyy-MM-dd"));
  QString proposed;
  const QString zip = folder.filePath(QStringLiteral("project/archive.zip"));
  SetFileDialogContextHook([&](const FileDialogContext& context) {
    proposed = context.fileName;
    EXPECT_EQ(context.title, QStringLiteral("Create ZIP archive"));
    EXPECT_EQ(context.filters, QStringLiteral("ZIP archive (*.zip)"));
    return QStringList{zip};
  });
  // What lies in the root of the temporary folders is noted before the run and compared
  // afterwards. Other entries may be there already, so the test expects the same list and not an
  // empty one.
  const QStringList temporaryBefore = QDir(cTempFolder::Instance().GetRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  AnswerBox(QMessageBox::Ok);
  window->OnRequestProcessJob(window->GetCamJob(), true, true, true);
  SetFileDialogContextHook(nullptr);
  // The proposal lies beside the board and is made of the board's name and the UTC date, in the
  // form demo_yyyy-MM-dd.zip.
  EXPECT_EQ(proposed, folder.filePath(QStringLiteral("project/demo_") + date + QStringLiteral(".zip")));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  // No overwrite question in a new folder; the completion box only.
  EXPECT_EQ(boxes, QStringList{"completionBox: Job processed successfully!"});
  int code = -1;
  // The -t option makes unzip read every entry and check its checksum, so the archive is tested by
  // a program other than the one that wrote it. The -Z1 option used below lists the names alone,
  // one on each line.
  const QString tested = RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), zip}, &code);
  EXPECT_EQ(code, 0) << tested.toStdString();
  EXPECT_TRUE(tested.contains(QStringLiteral("No errors detected"))) << tested.toStdString();
  QStringList listed;
  for (const QString& line : RunTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip}).split('\n'))
    if (!line.trimmed().isEmpty())
      listed << line.trimmed();
  // The order of the entries inside the archive is not fixed by the test, so the names are sorted
  // before they are compared with the list of the folder run.
  listed.sort();
  EXPECT_EQ(listed, expectedFiles);
  // Names in the archive have to be relative and without "..", so that unpacking it puts the files
  // below the chosen folder.
  for (const QString& entry : listed)
    EXPECT_FALSE(entry.startsWith('/') || entry.contains(QStringLiteral(".."))) << entry.toStdString();
  // Nothing written beside the archive, no temporary folder left.
  EXPECT_EQ(QDir(folder.filePath(QStringLiteral("project"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList());
  EXPECT_EQ(QDir(cTempFolder::Instance().GetRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            temporaryBefore);
}

TEST_F(CamControllerRun, AFailedArchiveOrExporterIsNoSuccess)
{
  // Recording has to be on before the first run, otherwise the empty list of events at the end
  // would prove nothing.
  tAnalyticsOn analytics;
  // A ZIP file in a folder that does not exist cannot be made.
  const QString zip = folder.filePath(QStringLiteral("nowhere/job.zip"));
  AnswerBox(QMessageBox::Ok);
  ProcessInto(zip, true);
  EXPECT_EQ(boxes, QStringList{"zipFailedBox: Error while creating ZIP archive."});
  EXPECT_FALSE(QFileInfo::exists(zip));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();

  // An exporter that cannot write its file reports it: its messages, no success box.
  boxes.clear();
  const QString out = folder.filePath(QStringLiteral("errors"));
  // A directory takes the name of the top copper file, so that file cannot be opened for writing,
  // whatever rights the user has.
  QDir().mkpath(out + QStringLiteral("/CAMOutputs/GerberFiles/copper_top.gbr"));
  // The directory already carries the name of an output, which raises the overwrite question. Yes
  // lets the run go on to the write that fails.
  AnswerBox(QMessageBox::Yes);
  ProcessInto(out);
  EXPECT_FALSE(answers.Texts().isEmpty());
  EXPECT_TRUE(answers.Contains(QStringLiteral("The CAM job was processed with errors:")))
      << answers.Texts().join('\n').toStdString();
  // The only box is the overwrite question. The errors come as messages and no completion box
  // follows, although most of the job succeeded.
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("overwriteBox:")));
  // The other files are written all the same.
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/CAMOutputs/GerberFiles/copper_bottom.gbr")));
  // Neither run counts as processed.
  EXPECT_EQ(tAnalyticsOn::Events(QStringLiteral("processed")), QStringList());
}

TEST_F(CamController, LoadingAJobTellsItsPathInBase64)
{
  tAnalyticsOn analytics;
  const QString job = folder.filePath(QStringLiteral("jöb with space.cam"));
  WriteFileBytes(job, ReadFileBytes(QStringLiteral(":/cam/job_templates/template_1_layer.cam")));
  // The empty path stands for the empty template, but the event tells what was asked.
  for (const QString& path : {job, QString(), folder.filePath(QStringLiteral("missing.cam"))}) {
    SCOPED_TRACE(path.toStdString());
    // Each pass empties the queue first, so that the single event found belongs to this load.
    AnalyticsRecorder().TakePendingHits();
    window->LoadCamFromFile(path);
    const QStringList events = tAnalyticsOn::Events(QStringLiteral("loadcamfromfile"));
    ASSERT_EQ(events.size(), 1);
    // Cuts off the value after the bar. Base64 has no bar among its characters, so the first one
    // is the separator.
    const QString label = events.first().section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(label.toLatin1())), path);
    // Checked in both directions, since decoding alone would accept more than one spelling. The
    // name with an umlaut and spaces shows that the path is encoded from its UTF-8 bytes. The
    // missing file is reported as well, so the event does not depend on the load succeeding.
    EXPECT_EQ(label.toLatin1(), path.toUtf8().toBase64());
  }
}

TEST_F(CamControllerRun, ASuccessfulRunIsCountedAndOpensItsFolderOnRequest)
{
  tAnalyticsOn analytics;
  tUrlCatcher browser(QStringLiteral("file"));
  struct Case {
    bool zip;
    const char* output;
    const char* opened;
    const char* label;
  };
  // For a folder run the folder itself is opened, for an archive the folder that contains it.
  const Case cases[] = {
      {false, "run", "run", "GUI_DIRECTORY"},
      {true, "archive/job.zip", "archive", "GUI_ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AnalyticsRecorder().TakePendingHits();
    browser.opened.clear();
    const QString output = folder.filePath(QLatin1String(c.output));
    // Only the folder of the archive is made. A folder with the archive's own name would stand in
    // the way of the file.
    QDir().mkpath(c.zip ? QFileInfo(output).path() : output);
    QStringList buttons;
    driver.Queue([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), QStringLiteral("CAM Exporter: process completed"));
      QAbstractButton* open = nullptr;
      // The button for opening the folder is found by its text, since it is not one of the
      // standard buttons AnswerBox can press. The ampersand that marks the shortcut key is removed
      // before the names are collected.
      for (QAbstractButton* button : box->buttons()) {
        buttons << button->text().remove(QLatin1Char('&'));
        if (button->text() == QStringLiteral("Open folder"))
          open = button;
      }
      ASSERT_NE(open, nullptr);
      open->click();
    });
    const int handled = driver.Handled();
    ProcessInto(output, c.zip);
    EXPECT_EQ(driver.Handled(), handled + 1);
    EXPECT_TRUE(buttons.contains(QStringLiteral("OK"))) << buttons.join('|').toStdString();
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
    // The value is the number of files, sixteen for both kinds of run, so the archive counts by
    // its contents and not as one file. The expected entries are GUI_DIRECTORY|16 and GUI_ZIP|16.
    EXPECT_EQ(tAnalyticsOn::Events(QStringLiteral("processed")),
              QStringList{QStringLiteral("%1|%2").arg(QLatin1String(c.label)).arg(expectedFiles.size())});
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(QDir(browser.opened.first().toLocalFile()), QDir(folder.filePath(QLatin1String(c.opened))));
  }
}

TEST_F(CamControllerRun, ExportToTheProjectFolderAsksForNoFolder)
{
  const QString project = folder.filePath(QStringLiteral("project"));
  struct Case {
    const char* setting;
    bool checkBox;
  };
  // The order matters: the first case writes into the project folder, so the second finds those
  // files and needs an answer for the overwrite question, which is queued ahead of the one for the
  // completion box.
  for (const Case c : {Case{"1", false}, Case{"0", true}}) {
    cScopedSetting setting("Cam.ExportToProjectDirectory", c.setting);
    if (c.checkBox)
      AnswerBox(QMessageBox::Yes);  // the files of the first run are there
    bool offered = false;
    driver.Queue([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      // The box offers the check box only while the setting is off. Ticking it must switch the
      // setting on.
      offered = box->checkBox() != nullptr;
      if (offered) {
        EXPECT_EQ(box->checkBox()->text(), QStringLiteral("Always export to project directory."));
        box->checkBox()->setChecked(true);
      }
      box->button(QMessageBox::Ok)->click();
    });
    files.asked.clear();
    window->OnRequestProcessJob(window->GetCamJob(), false, true, true);
    EXPECT_TRUE(files.asked.isEmpty()) << c.setting;
    EXPECT_TRUE(QFileInfo::exists(project + QStringLiteral("/CAMOutputs/GerberFiles/copper_top.gbr"))) << c.setting;
    EXPECT_EQ(offered, c.checkBox) << c.setting;
    // Read inside the loop, while the scoped setting is still in force. In the second case the
    // value started as 0, so the 1 comes from the ticked check box.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Cam.ExportToProjectDirectory")), QStringLiteral("1"));
  }
}

TEST_F(CamControllerRun, Screenshots)
{
  window->show();
  window->SelectJobItem(window->FindOrCreateContainer(CamItemGerberContainer)->child(0));
  SaveScreenshot(window.get(), QStringLiteral("cam_controller_window"));
  // A popup returns at once, unlike exec, so the menu can be captured and hidden again from here.
  window->GetJobsMenu()->popup(window->mapToGlobal(QPoint(20, 20)));
  SaveScreenshot(window->GetJobsMenu(), QStringLiteral("cam_controller_jobs_menu"));
  window->GetJobsMenu()->hide();
  // The picture is taken in the handler before the click, as the box is gone once OK has been
  // pressed.
  driver.Queue([](QWidget* dialog) {
    SaveScreenshot(dialog, QStringLiteral("cam_controller_completion"));
    static_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
  });
  const QString out = folder.filePath(QStringLiteral("shots"));
  QDir().mkpath(out);
  ProcessInto(out);
  EXPECT_EQ(driver.Handled(), 1);
}

// Each output pane's Export button on the demonstration board and the 2-layer job: the
// run writes that output's files alone, as other programs read them.
class CamPaneExport : public CamControllerRun {
protected:
  Job* First(int type) const
  {
    // Walks the whole tree from top to bottom, children included, and stops at the first item of
    // the type. The result is nullptr when there is none or when the item is not a Job, so callers
    // assert it.
    for (QTreeWidgetItemIterator it(window->GetForm()->twJobs); *it; ++it)
      if ((*it)->type() == type)
        return dynamic_cast<Job*>(*it);
    return nullptr;
  }
  // The pane's Export button, the folder dialog answered with a new folder and the
  // completion box with OK; the files written below the folder.
  QStringList ExportAlone(QWidget* pane, const QString& name)
  {
    // The name must be new for every call in a test. In a folder already used the overwrite
    // question would come up instead of the completion box, and the files of the earlier export
    // would be in the returned list.
    const QString out = folder.filePath(name);
    QDir().mkpath(out);
    files.answer = out;
    AnswerBox(QMessageBox::Ok);
    auto* button = pane->findChild<QPushButton*>(QStringLiteral("btnExportFile"));
    EXPECT_NE(button, nullptr);
    // The function returns a value and so cannot use ASSERT. It returns an empty list instead,
    // which fails the caller's comparison without the null button being used.
    if (!button)
      return {};
    EXPECT_TRUE(button->isEnabled());
    button->click();
    // QStringList::value gives an empty string for an index out of range. If no box appeared the
    // index is -1, and the check fails with a plain difference instead of reading beyond the list.
    EXPECT_EQ(boxes.value(boxes.size() - 1), QStringLiteral("completionBox: Job processed successfully!"));
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
    return FilesBelow(out);
  }
  QString Out(const QString& name, const QString& file) const { return folder.filePath(name) + QLatin1Char('/') + file; }
};

TEST_F(CamPaneExport, ThePickAndPlacePaneWritesBothSidesAlone)
{
  struct tCase {
    const char* format; // the button picked in the pane; none keeps the template's text
    QStringList written;
    QString separator;
  };
  const tCase cases[] = {
      {nullptr, {"CAMOutputs/Assembly/PnP_demo_back.txt", "CAMOutputs/Assembly/PnP_demo_front.txt"},
       QStringLiteral("\t")},
      {"rdbCSV", {"CAMOutputs/Assembly/PnP_demo_back.csv", "CAMOutputs/Assembly/PnP_demo_front.csv"},
       QStringLiteral(", ")},
  };
  int run = 0;
  for (const tCase& c : cases) {
    Job* item = First(CamItemPickAndPlaceDetail);
    ASSERT_NE(item, nullptr);
    window->SelectJobItem(item);
    PickAndPlaceDetailWidget* pane = window->GetPickAndPlacePane();
    // A click, not a changed check state, so that the pane reacts as it does to the user. It
    // changes the extension of both files and the separator between the columns.
    if (c.format)
      pane->findChild<QRadioButton*>(QLatin1String(c.format))->click();
    const QString name = QStringLiteral("pnp%1").arg(run++);
    const QStringList written = ExportAlone(pane, name);
    ASSERT_EQ(written, c.written) << c.format;
    // Both sides hold parts, none twice, each line six columns under the header that
    // names them: name, x and y in mm, rotation, value, package.
    QStringList parts;
    for (const QString& file : written) {
      const QString text = QString::fromLocal8Bit(ReadFileBytes(Out(name, file)));
      EXPECT_FALSE(text.contains(QLatin1Char('%'))) << file.toStdString();
      // The lines end in CR and LF. Skipping empty parts drops the one after the last line end,
      // which would otherwise count as a row without columns.
      QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
      ASSERT_GT(lines.size(), 1) << file.toStdString();
      EXPECT_EQ(lines.takeFirst().split(c.separator),
                (QStringList{"Name", "X (mm)", "Y (mm)", "Rotation (deg)", "Value", "Package"}))
          << file.toStdString();
      for (const QString& line : lines) {
        const QStringList columns = line.split(c.separator);
        ASSERT_EQ(columns.size(), 6) << line.toStdString();
        // Columns 1 to 3 are x, y and rotation and have to read as plain numbers, so without a
        // unit behind them. The unit stands in the header only.
        for (int number = 1; number <= 3; ++number) {
          bool ok = false;
          columns[number].toDouble(&ok);
          EXPECT_TRUE(ok) << line.toStdString();
        }
        EXPECT_FALSE(parts.contains(columns[0])) << line.toStdString();
        parts << columns[0];
      }
    }
    EXPECT_TRUE(parts.contains(QStringLiteral("R1")));
    EXPECT_TRUE(parts.contains(QStringLiteral("C10")));
  }
}

TEST_F(CamPaneExport, TheBomPaneWritesItsListAlone)
{
  Job* item = First(CamItemBomDetail);
  ASSERT_NE(item, nullptr);
  window->SelectJobItem(item);
  const QStringList written = ExportAlone(window->GetBomPane(), QStringLiteral("bom"));
  ASSERT_EQ(written, QStringList{"CAMOutputs/Assembly/demo.txt"});
  const QString text = QString::fromLocal8Bit(ReadFileBytes(Out(QStringLiteral("bom"), written[0])));
  // A percent sign would be a placeholder that was not replaced in the list.
  EXPECT_FALSE(text.contains(QLatin1Char('%')));
  for (const char* part : {"R1", "C10"})
    EXPECT_TRUE(text.contains(QLatin1String(part))) << part << "\n" << text.toStdString();
}

TEST_F(CamPaneExport, TheDxfPaneWritesOneDrawingReadByEzdxf)
{
  if (!DxfReaderTest::EzdxfAvailable())
    GTEST_SKIP() << DxfReaderTest::MissingEzdxf;
  // The output is made from the pane's own default JSON, so the test covers what a user gets from
  // adding a DXF output without changing it.
  window->AddDxfOutput(QJsonDocument::fromJson(DxfJobDetailsWidget::DefaultJson().toUtf8()).object());
  DxfJobDetailsWidget* pane = window->GetDxfPane();
  // The third group is the signal name: "1_copper_SIG" gives SIG, while plain "1_copper" matches
  // with that group empty. Layers other than copper do not match and are skipped.
  const QRegularExpression copper(QStringLiteral("^(1|16)_copper(_(.*))?$"));
  for (const bool perSignal : {false, true}) {
    if (perSignal) {
      auto* organise = pane->findChild<QComboBox*>(QStringLiteral("cbOrganizeBy"));
      // As with the units box, setting the index does not emit activated, so the signal is sent
      // separately for the pane to take over the choice.
      organise->setCurrentIndex(1);
      QMetaObject::invokeMethod(organise, "activated", Q_ARG(int, 1));
    }
    const QString name = perSignal ? QStringLiteral("signals") : QStringLiteral("layers");
    const QStringList written = ExportAlone(pane, name);
    ASSERT_EQ(written, QStringList{"CAMOutputs/DrawingFiles/demo.dxf"});
    QString error;
    const QJsonObject read = DxfReaderTest::ReadDxf(Out(name, written[0]), &error);
    ASSERT_FALSE(read.isEmpty()) << error.toStdString();
    QSet<QString> copperLayers, signalNames;
    for (const QJsonValue entity : read.value("entities").toArray()) {
      const QRegularExpressionMatch match = copper.match(entity.toObject().value("layer").toString());
      if (!match.hasMatch())
        continue;
      copperLayers << match.captured(0);
      if (!match.captured(3).isEmpty())
        signalNames << match.captured(3);
    }
    if (!perSignal) {
      EXPECT_EQ(copperLayers, (QSet<QString>{"1_copper", "16_copper"}));
    } else {
      // Organised by signal, the copper layers carry the signal's name. Both signals of the board
      // must appear, and no others.
      EXPECT_EQ(signalNames, (QSet<QString>{"GND", "SIG"}));
      EXPECT_TRUE(copperLayers.contains(QStringLiteral("1_copper_SIG")));
    }
  }
}

TEST_F(CamPaneExport, TheGerberPaneWritesItsOneFileWithTheChosenFunction)
{
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty());
  auto* group = dynamic_cast<TWIGerberJobContainer*>(First(CamItemGerberContainer));
  ASSERT_NE(group, nullptr);
  // The function is written as a file attribute in X2, which the checks at the end of this test
  // look for.
  group->SetVersion(QStringLiteral("X2"));
  Job* output = First(CamItemGerberDetail);
  ASSERT_NE(output, nullptr);
  window->SelectJobItem(output);
  GerberJobDetailsWidget* pane = window->GetGerberPane();
  ASSERT_EQ(pane->GetJob(), output);
  // The first Gerber output of the template draws copper. Choosing Legend changes its function, so
  // the file shows whether the pane's choice or the template's value reached the run.
  pane->SelectFileFunction(QStringLiteral("Legend"));
  const QString name = output->GetJson().value(QLatin1String("name")).toString();
  // One Gerber file beside the job file of the group, nothing of the other outputs.
  const QStringList written = ExportAlone(pane, QStringLiteral("gerber"));
  // The end of line in the pattern matters: without it the .gbrjob file would match too and there
  // would be two results.
  const QStringList gerbers = written.filter(QRegularExpression(QStringLiteral("\\.gbr$")));
  ASSERT_EQ(gerbers.size(), 1) << written.join(' ').toStdString();
  EXPECT_EQ(written.size(), 2) << written.join(' ').toStdString();
  EXPECT_EQ(written.filter(QStringLiteral(".gbrjob")).size(), 1) << written.join(' ').toStdString();
  const QString path = Out(QStringLiteral("gerber"), gerbers.front());
  const QString said = output_test::RunGerbv(
      gerbv, {QStringLiteral("-x"), QStringLiteral("rs274x"), QStringLiteral("-o"), path + ".x.gbr", path});
  EXPECT_FALSE(said.contains(QStringLiteral("rror"), Qt::CaseInsensitive)) << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("arning"), Qt::CaseInsensitive)) << said.toStdString();
  EXPECT_GT(QFileInfo(path + ".x.gbr").size(), 0);
  const QByteArray gerber = ReadFileBytes(path);
  EXPECT_TRUE(gerber.contains("%TF.FileFunction,Legend")) << gerber.left(600).toStdString();
  EXPECT_FALSE(gerber.contains("%TF.FileFunction,Copper"));
  EXPECT_EQ(output->GetJson().value(QLatin1String("name")).toString(), name);
}

TEST_F(CamPaneExport, TheGerberPaneWithItsPreviewAndTheFunctionMenu)
{
  Job* output = First(CamItemGerberDetail);
  ASSERT_NE(output, nullptr);
  window->SelectJobItem(output);
  GerberJobDetailsWidget* pane = window->GetGerberPane();
  pane->SelectFileFunction(QStringLiteral("Copper"));
  // An image that is not null shows that the preview was drawn once the output was selected and
  // its function chosen.
  EXPECT_FALSE(pane->GetPreviewImage().isNull());
  pane->findChild<QToolButton*>(QStringLiteral("tbtnAdvancedOptions"))->click();
  window->resize(1100, 800);
  EXPECT_FALSE(SaveScreenshot(window.get(), QStringLiteral("cam_window_gerber_copper_output")).isNull());
  QMenu* menu = pane->GetFileFunctionsMenu();
  menu->popup(QPoint(0, 0));
  // The last entry of the menu opens a submenu. It is shown to the right of the first menu so that
  // both can be captured.
  menu->actions().last()->menu()->popup(QPoint(menu->width(), 0));
  EXPECT_FALSE(SaveScreenshot(menu, QStringLiteral("cam_gerber_file_function_menu")).isNull());
  EXPECT_FALSE(SaveScreenshot(menu->actions().last()->menu(), QStringLiteral("cam_gerber_file_function_more")).isNull());
  menu->hide();
}

TEST_F(CamPaneExport, TheDrillPanesWriteNamesWithoutPlaceholdersReadByGerbv)
{
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty());
  QJsonObject excellon = QJsonDocument::fromJson(ExcellonDetailsWidget::DefaultJson().toUtf8()).object();
  // The new output is selected so that the Excellon pane shows it and its Export button works on
  // it.
  window->SelectJobItem(window->AddExcellonOutput(excellon));
  const QStringList drills = ExportAlone(window->GetExcellonPane(), QStringLiteral("excellon"));
  EXPECT_EQ(drills, QStringList{"CAMOutputs/DrillFiles/drills_1_16.xln"});

  Job* automatic = First(CamItemAutoExcellonDetail);
  ASSERT_NE(automatic, nullptr);
  window->SelectJobItem(automatic);
  const QStringList spans = ExportAlone(window->GetAutoExcellonPane(), QStringLiteral("auto"));
  EXPECT_EQ(spans, QStringList{"CAMOutputs/DrillFiles/drill_1_16.xln"});

  for (const auto& run : {std::make_pair(QStringLiteral("excellon"), drills), std::make_pair(QStringLiteral("auto"), spans)})
    for (const QString& file : run.second) {
      // No placeholder is left dangling in the name.
      EXPECT_FALSE(file.contains(QLatin1Char('%'))) << file.toStdString();
      // Looks for the bare words as well as the percent sign, since a placeholder that lost only
      // its sign would still leave FROM or TO in the name.
      EXPECT_FALSE(file.contains(QStringLiteral("FROM")) || file.contains(QStringLiteral("TO"))) << file.toStdString();
      const QString path = Out(run.first, file);
      const QString said = output_test::RunGerbv(
          gerbv, {QStringLiteral("-x"), QStringLiteral("rs274x"), QStringLiteral("-o"), path + ".x.gbr", path});
      EXPECT_FALSE(said.contains(QStringLiteral("rror"), Qt::CaseInsensitive)) << said.toStdString();
      EXPECT_GT(QFileInfo(path + ".x.gbr").size(), 0) << file.toStdString();
    }

  // A "from" of 0 names no layer: the pane shows %FROM left in the name, and the run
  // refuses the output rather than write a file of that name.
  excellon.insert(QStringLiteral("layers"), QJsonObject{{"from", 0}, {"to", 16}});
  window->SelectJobItem(window->AddExcellonOutput(excellon));
  EXPECT_EQ(window->GetExcellonPane()->findChild<QLineEdit*>(QStringLiteral("leFilePathResolution"))->text(),
            QStringLiteral("CAMOutputs/DrillFiles/drills_%FROM_16.xln"));
  const QString out = folder.filePath(QStringLiteral("dangling"));
  QDir().mkpath(out);
  files.answer = out;
  boxes.clear();
  // The button is pressed directly and not through ExportAlone, which expects a completion box.
  // Here a message is expected and no box at all.
  window->GetExcellonPane()->findChild<QPushButton*>(QStringLiteral("btnExportFile"))->click();
  EXPECT_EQ(FilesBelow(out), QStringList());
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("Failed trying to export: Layer from configuration of drills section is invalid")});
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

}  // namespace CamControllerTest

namespace CamControllerTest {

TEST(CamJobDescription, TheJobsDescriptionInTheUiLanguageElseEnglishElseNone)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct Case {
    const char* name;
    QByteArray content;
    const char* description;
  };
  // The second case is a job in the older format with sections, whose description carries a
  // language tag. A null content means that no file is written, so the last case asks for a path
  // that does not exist. All three failing cases give an empty text, which keeps the caller from
  // having to tell them apart.
  const Case cases[] = {
      {"template.cam", ReadFileBytes(QStringLiteral(":/cam/job_templates/template_2_layer.cam")),
       "Kelvo default 2 layer CAM job."},
      {"legacy.cam", "[CAM Processor Job]\nDescription[en]=\"Old job\"\nSection=S0\n\n[S0]\nName=\"Top\"\n", "Old job"},
      // JSON that is no job, and text that is neither.
      {"nojob.cam", R"({"units": "furlongs"})", ""},
      {"text.cam", "plain words\n", ""},
      {"missing.cam", QByteArray(), ""},
  };
  for (const Case& c : cases) {
    const QString path = folder.filePath(QLatin1String(c.name));
    if (!c.content.isNull())
      ASSERT_TRUE(WriteFileBytes(path, c.content));
    EXPECT_EQ(GetCamJobDescription(path), QLatin1String(c.description)) << c.name;
  }
}

}  // namespace CamControllerTest
