// The editor windows' sections of the project file: lengths and lists as they are
// written and read, the sheet and views of a schematic, which windows write no section,
// and whole projects written by one set of windows and read by the next, in the
// process and between runs of the program.
#include "../application/window_cleanup.h"
#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "editor/drawwindow.h"
#include "editor/editorwindows.h"
#include "editor/windowsections.h"
#include "file_contents.h"
#include "filelocation.h"
#include "files.h"
#include "model/drawfile.h"
#include "message_answers.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/o_macro.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "settings.h"
#include "UI/ControlPanel/u_panel.h"
#include "commands/undo.h"
#include "u_ctrl/actionbar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>
#include <cstdio>

namespace WindowSectionsTest {

// Major version times 256 plus the minor one, 2310 here. A project file headed "09 06 02" is
// expected to give this same number, so the third part does not enter into it.
constexpr int CurrentVersion = 9 * 256 + 6;
// Drawing units in a millimetre. The 0.1 micrometre of older project files is therefore 32 units.
constexpr int32_t OneMm = 320000;

// A failed copy is recorded as a test failure, but the target path is returned all the same and
// the caller goes on.
QString CopyFixture(const QString& folder, const char* name)
{
  const QString target = folder + QLatin1Char('/') + QLatin1String(name);
  EXPECT_TRUE(WriteFileBytes(target, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") +
                                                   QLatin1String(name))));
  return target;
}

// The section the window writes, as text; empty when it writes none.
QString SectionOf(cCfgParser& window, const QString& folder)
{
  // The writer takes a C stream, so the section goes through a real file. It is closed before it
  // is read back, as buffered text may not be on disk until then.
  const QString path = folder + QStringLiteral("/section.txt");
  std::FILE* stream = OpenStream(path, "wb");
  const bool written = window.WriteSectionHeader(stream, QStringLiteral("Win_1"));
  std::fclose(stream);
  return written ? QString::fromUtf8(ReadFileBytes(path)) : QString();
}

// Has the window read the section text, as the control panel has it read a project.
bool ReadSection(cCfgParser& window, const QString& folder, const QString& text)
{
  const QString path = folder + QStringLiteral("/read.txt");
  EXPECT_TRUE(WriteFileBytes(path, text.toUtf8()));
  std::FILE* stream = OpenStream(path, "rb");
  cCfgParser reader(stream, path);
  // The label has to be found first, because the parameters are read from where the reader then
  // stands. Text without a [Win_1] label gives false, just like a section the window refuses.
  const bool read = reader.SeekLabel(QStringLiteral("Win_1"), true) && window.ReadParameters(&reader);
  std::fclose(stream);
  return read;
}

// Gives what follows "key=" on its line, with the quotes still on, so that texts and numbers can
// be told apart. Without such a line the result is a null string, which a caller can test with
// isNull.
QString LineOf(const QString& section, const QString& key)
{
  // The multiline option makes ^ and $ match at each line; without it the key would be found at
  // the very start of the section alone.
  const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(section);
  return match.hasMatch() ? match.captured(1) : QString();
}

// Copies the list from index 0 upwards, which is the newest entry first, so that two lists can be
// compared in one check.
QList<int> Values(const cParameterList& list)
{
  QList<int> values;
  for (int i = 0; i < list.GetCount(); ++i)
    values << GetParameterListValue(list, i);
  return values;
}

// Gives each test a folder of its own, the control panel and helpers for windows with a known
// state. The windows are made with new and mostly left to TearDown, which closes them together
// with the panel.
class WindowSections : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    panel = cControlPanel::Instance();
    // The panel holds the version by which lengths are read. It is set for each test, as one of
    // them changes it on the way.
    panel->SetProjectFileVersion(CurrentVersion);
  }
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  // Makes a board that has a path but was not loaded from a file. The queue is emptied so that no
  // waiting command alters the settings later, and the fixed surface size keeps views from
  // depending on the screen.
  cBoardEditorWindow* NewBoardWindow(const QString& path)
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    ManagedRef document = manager.CreateNewDocument(manager.FindTypeById("board"));
    document->GetDrawing()->SetFilePath(path);
    auto* window = new cBoardEditorWindow(document);
    ClearCommandQueue(window->GetQueue());
    window->GetDrawWindow()->SetSurfaceSize(600, 400);
    return window;
  }

  // Three main sheets and the module AMP with two, on sheet 1.
  cSchematicEditorWindow* NewSchematicWindow()
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    ManagedRef document = manager.CreateNewDocument(manager.FindTypeById("schematic"));
    document->GetDrawing()->SetFilePath(folder.filePath(QStringLiteral("amp.sch")));
    // A new schematic already has one sheet, so two more make three. With the two of the module
    // that is a total of five, which the sheet key test counts.
    oSchematic* schematic = document->GetDrawing()->GetSchematic();
    schematic->Add(new oSheet(nullptr));
    schematic->Add(new oSheet(nullptr));
    auto* module = new oModule(schematic);
    module->SetName(QStringLiteral("AMP"));
    schematic->Add(module);
    module->Add(new oSheet(nullptr));
    module->Add(new oSheet(nullptr));
    auto* window = new cSchematicEditorWindow(document, 1);
    ClearCommandQueue(window->GetQueue());
    window->GetDrawWindow()->SetSurfaceSize(600, 400);
    return window;
  }

  // Removed after TearDown has run, so the files are still there while the windows close.
  QTemporaryDir folder;
  cControlPanel* panel = nullptr;
  // Lives as long as the test, so a failed check can print the message texts that came up.
  cMessageAnswers answers;
  // Starts each test without a project folder. A test that needs one sets the same key through a
  // local object, which ends before this one does.
  cScopedSetting project{QStringLiteral("Project.Dir"), QString()};
  // A box of a micrometre is below the usual zoom limit.
  cScopedSetting zoom{"Interface.LimitZoomFactor", "0"};
};

TEST(SectionLengths, ReadAsTheProjectFileVersionSays)
{
  struct tCase {
    const char* text;
    int version;
    int expected;
  };
  // Before ProjectLengthsInMmVersion a number counts 32 units, so "10" is 320; from then on it
  // counts 320000, so "0.2" is 64000. The half to be rounded is 0.0000015625 * 320000 = 0.5, which
  // becomes 1. The limits are tight: 6710.9 mm would be 2147488000 and 67108864 old steps would be
  // 2147483648, both just above the 2147483647 that 32 bits can hold.
  const tCase cases[] = {
    // Older files count in 0.1 micrometre, whatever the number looks like.
    {"10", 0, 320},
    {"10", ProjectLengthsInMmVersion - 1, 320},
    {"10", ProjectLengthsInMmVersion, 10 * OneMm},
    {"0.2", CurrentVersion, 64000},
    {"-1.5", CurrentVersion, -480000},
    // Halves round away from zero.
    {"0.0000015625", CurrentVersion, 1},
    // Lengths that leave 32 bits, and what is no number, read as 0.
    {"1e12", CurrentVersion, 0},
    {"6710.9", CurrentVersion, 0},
    {"67108864", 0, 0},
    {"1e12", 0, 0},
    {"abc", CurrentVersion, 0},
    {"", 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 in %2").arg(QLatin1String(c.text)).arg(c.version).toStdString());
    EXPECT_EQ(ParseLength(QLatin1String(c.text), c.version), c.expected);
  }
  EXPECT_EQ(FormatSectionLength(64000), QStringLiteral("0.2"));
  // 2147483647 / 320000 is 6710.8863..., which is shortened to two decimals here.
  EXPECT_EQ(FormatSectionLength(INT_MAX), QStringLiteral("6710.89"));
}

TEST_F(WindowSections, ListsAreWrittenOldestFirstAndReadBackInTheirOrder)
{
  cBoardEditorWindow* window = NewBoardWindow(folder.filePath(QStringLiteral("lists.brd")));
  cDrawingSettings& settings = window->GetDrawing()->GetSettings();
  // Drops the widths a new board starts with, so that the line written holds the three below and
  // nothing else.
  settings.wireWidth.Clear();
  for (int width : {96000, 32000, 64000})
    settings.wireWidth.Add(width, false);
  // Each new value goes to the front: after 96000, 32000 and 64000 the last one is at index 0. The
  // file has them the other way round, 0.3 0.1 0.2, so a reader that adds them one by one ends up
  // with this same order.
  ASSERT_EQ(Values(settings.wireWidth), (QList<int>{64000, 32000, 96000}));
  settings.padDrill.Clear();
  settings.smdSize.Clear();
  // These sizes are pairs. The line lists x and y in turn, oldest pair first: 1 0.5 and then 2 1.
  settings.smdSize.Add(OneMm, OneMm / 2, false);
  settings.smdSize.Add(2 * OneMm, OneMm, false);
  // More than a byte on purpose. The low eight bits of 0x1FF are 255, and that is the number
  // expected in the section.
  settings.dimensionUnit = 0x1FF;
  settings.thermals = false;
  settings.currentLayer = 16;

  const QString section = SectionOf(*window, folder.path());
  EXPECT_TRUE(section.startsWith(QStringLiteral("[Win_1]\nType=\"Board Editor\"\nNumber=")));
  EXPECT_EQ(LineOf(section, QStringLiteral("WireWidths")), QStringLiteral("\" 0.3 0.1 0.2\""));
  // An empty list still gets its line, so a reader learns that the list is empty and does not keep
  // values of its own.
  EXPECT_EQ(LineOf(section, QStringLiteral("PadDrills")), QStringLiteral("\"\""));
  EXPECT_EQ(LineOf(section, QStringLiteral("SmdSizes")), QStringLiteral("\" 1 0.5 2 1\""));
  EXPECT_FALSE(LineOf(section, QStringLiteral("MiterRadiuss")).isNull());
  EXPECT_EQ(LineOf(section, QStringLiteral("DimensionUnit")), QStringLiteral("255"));
  EXPECT_EQ(LineOf(section, QStringLiteral("PolygonThermals")), QStringLiteral("0"));
  EXPECT_EQ(LineOf(section, QStringLiteral("Layer")), QStringLiteral("16"));
  // Lists, the SMD sizes and the 23 integers follow the file and the view.
  EXPECT_EQ(section.count(QLatin1Char('\n')), 3 + 2 + 14 + 1 + 23);

  cBoardEditorWindow* reader = NewBoardWindow(folder.filePath(QStringLiteral("other.brd")));
  cDrawingSettings& read = reader->GetDrawing()->GetSettings();
  // The opposite of what the section says, so that a key passed over would show.
  read.thermals = true;
  // The file names a board that does not exist: the reader is given the rest only.
  QString rest = section;
  rest.remove(QRegularExpression(QStringLiteral("^File=.*\\n"), QRegularExpression::MultilineOption));
  ASSERT_TRUE(ReadSection(*reader, folder.path(), rest));
  EXPECT_EQ(Values(read.wireWidth), (QList<int>{64000, 32000, 96000}));
  // The reader's board had drills of its own to start with or not; either way the empty line must
  // leave none.
  EXPECT_EQ(read.padDrill.GetCount(), 0);
  EXPECT_EQ(read.smdSize.GetCount(), 2);
  // The pair read last is the current one, as it was in the window that wrote the section.
  EXPECT_EQ(read.smdSize.GetCurrentX(), 2 * OneMm);
  EXPECT_EQ(read.smdSize.GetCurrentY(), OneMm);
  // 255 is no unit: the reader keeps its own.
  EXPECT_EQ(read.dimensionUnit, 1);
  EXPECT_FALSE(read.thermals);
  EXPECT_EQ(read.currentLayer, 16);
}

// The tool bar is built afresh for the object a restored library window opens; it
// shows what the empty log and the idle window allow, not every button enabled.
TEST_F(WindowSections, ARestoredLibraryWindowShowsUndoRedoAndGoAsItsLogAllows)
{
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("attribute.lbr")),
                             ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/attribute.lbr"))));
  // The section names the library without a folder, and it is looked up in the project folder set
  // here.
  const cScopedSetting projectFolder(QStringLiteral("Project.Dir"), folder.path());
  // The window starts without a document. Its drawing comes from the File line of the section
  // alone.
  auto* window = new cLibraryEditorWindow(ManagedRef(), false);
  ClearCommandQueue(window->GetQueue());
  ASSERT_TRUE(ReadSection(*window, folder.path(),
                          QStringLiteral("[Win_1]\nFile=\"attribute.lbr\"\nPackage=\"R0805\"\n")));
  window->ShowRestored();
  // Lets waiting events run, so the buttons are checked in the state in which the window comes to
  // rest.
  QCoreApplication::processEvents();
  ASSERT_NE(window->GetDrawing(), nullptr);
  ASSERT_NE(window->GetDrawing()->GetCurrentPackage(), nullptr) << answers.Texts().join('|').toStdString();
  const cUndoHandler& log = window->GetDrawWindow()->GetUndoHandler();
  // With steps in the log, Undo would rightly be enabled and the checks below would mean nothing.
  ASSERT_EQ(log.GetStepCount(), 0);
  const struct {
    const char* name;
    int code;
  } buttons[] = {{"Undo", cmdUndo}, {"Redo", cmdRedo}, {"Go", evEndOfCommand}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.name);
    int found = 0;
    for (cActionBar* bar : window->findChildren<cActionBar*>())
      for (cCommandButton* button : bar->GetButtons())
        if (button->GetCode() == b.code) {
          ++found;
          EXPECT_FALSE(button->isEnabled());
        }
    // Without this count a button missing from the bars would pass unnoticed, since the check
    // inside the loop would not run. Two bars showing the same button fail as well.
    EXPECT_EQ(found, 1);
  }
}

TEST_F(WindowSections, TheWireBendSetIsTheNumberOfTheBendTableInUse)
{
  cSchematicEditorWindow* window = NewSchematicWindow();
  cDrawingSettings& settings = window->GetDrawing()->GetSettings();
  // A schematic cycles through all five bends by default; the table is another value.
  ASSERT_EQ(settings.allowedBends, 31);
  // Differs from the 31 of allowedBends, so the line written tells which of the two settings it
  // was taken from.
  settings.bendScheme = 2;
  const QString section = SectionOf(*window, folder.path());
  EXPECT_EQ(LineOf(section, QStringLiteral("WireBendSet")), QStringLiteral("2"));

  struct tCase {
    const char* value;
    int scheme;
  } cases[] = {
    {"0", 0}, {"1", 1}, {"2", 2},
    // Not a table: the one in use stays.
    {"3", 1}, {"-1", 1}, {"31", 1}, {"x", 1}, {"", 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.value);
    // Set back before each case. Otherwise the 2 taken by the third case would still be there when
    // the refused values are tried.
    settings.bendScheme = 1;
    settings.allowedBends = 31;
    // Returns true for the refused values too: a bad number leaves its setting alone but does not
    // fail the section.
    ASSERT_TRUE(ReadSection(*window, folder.path(),
                            QStringLiteral("[Win_1]\nWireBendSet=%1\n").arg(QLatin1String(c.value))));
    EXPECT_EQ(settings.bendScheme, c.scheme);
    EXPECT_EQ(settings.allowedBends, 31) << "right clicks still cycle through every bend";
  }
}

TEST_F(WindowSections, TheViewIsReadInTheLengthsOfTheFilesVersion)
{
  struct tCase {
    int version;
    const char* view;
    // The box expected, or the one before when the value is ignored.
    int32_t x1, y1, x2, y2;
  };
  // The same text gives different boxes: "10 10 20 20" in version 0 is 10 * 32 = 320 to 20 * 32 =
  // 640 units, in the current version 10 to 20 mm. The last three cases expect the box that is set
  // before each reading.
  const tCase cases[] = {
    {0, "10 10 20 20", 320, 320, 640, 640},
    {CurrentVersion, "10 10 20 20", 10 * OneMm, 10 * OneMm, 20 * OneMm, 20 * OneMm},
    {CurrentVersion, "-5 -4 5 4", -5 * OneMm, -4 * OneMm, 5 * OneMm, 4 * OneMm},
    // Out of 32 bits, inverted or too short: the view stays.
    {CurrentVersion, "1e12 0 2e12 1", 0, 0, 100 * OneMm, 50 * OneMm},
    {CurrentVersion, "20 20 10 10", 0, 0, 100 * OneMm, 50 * OneMm},
    {CurrentVersion, "1 2 3", 0, 0, 100 * OneMm, 50 * OneMm},
  };
  cBoardEditorWindow* window = NewBoardWindow(folder.filePath(QStringLiteral("view.brd")));
  cDrawWindow* canvas = window->GetDrawWindow();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.view);
    // Mind the order: the window takes both x values and then both y values, while the View line
    // and the cases have x1 y1 x2 y2.
    canvas->SetViewArea(0, 100 * OneMm, 0, 50 * OneMm);
    // ParseParameter is given no version, so it has to come from the panel. It must be set before
    // the value is parsed.
    panel->SetProjectFileVersion(c.version);
    // The key counts as taken even when its value is ignored, hence true for all the cases.
    EXPECT_TRUE(window->ParseParameter(QStringLiteral("VIEW"), QLatin1String(c.view), QString()));
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    canvas->GetViewArea(x1, x2, y1, y2);
    EXPECT_EQ(QList<int>({x1, y1, x2, y2}), QList<int>({c.x1, c.y1, c.x2, c.y2}));
  }
  // Keys of later releases are taken and ignored.
  EXPECT_TRUE(window->ParseParameter(QStringLiteral("SOMETHINGNEW"), QStringLiteral("1"), QString()));
}

TEST_F(WindowSections, TheSheetKeyShowsTheNamedSheetOrFallsBackToTheFirst)
{
  struct tCase {
    const char* value;
    const char* shown;
  };
  // The number comes before the @ and the module after it. Of three main sheets and two in AMP, 9
  // and 3@AMP do not exist; NONE is no module, and @2 has no number in front. All of these fall
  // back to the first main sheet.
  const tCase cases[] = {
    {"2@AMP", "AMP.m2"}, {"3", ".s3"}, {"9", ".s1"}, {"1@AMP", "AMP.m1"}, {"3@AMP", ".s1"}, {"2@NONE", ".s1"},
    {"@2", ".s1"},
  };
  cSchematicEditorWindow* window = NewSchematicWindow();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.value);
    // Starts from the second sheet, so that falling back to the first is a visible change and not
    // just the state left by the case before.
    window->EditSheet(cSheetID(2, QString()), false, true);
    EXPECT_TRUE(window->ParseParameter(QStringLiteral("SHEET"), QLatin1String(c.value), QString()));
    EXPECT_EQ(window->GetDrawing()->GetCurrentSheet()->GetSheetID().ToString(), QLatin1String(c.shown));
  }
  // Nothing was made on the way.
  EXPECT_EQ(window->GetDrawing()->GetSchematic()->GetTotalSheetCount(), 5);
  // A sheet of a module is written as number@module, the form that was read above.
  window->EditSheet(cSheetID(2, QStringLiteral("AMP")), false, true);
  EXPECT_EQ(LineOf(SectionOf(*window, folder.path()), QStringLiteral("Sheet")), QStringLiteral("\"2@AMP\""));
}

TEST_F(WindowSections, StoredViewsAreReadInGroupsAndFollowTheirSheets)
{
  // Puts the stored views into one line, each sheet with the left edge of its box in whole
  // millimetres. An x1 of 640000 on the second sheet gives .s2=2. Sheets without a stored view are
  // left out.
  const auto views = [](cSchematicEditorWindow* window) {
    QStringList shown;
    for (const cSheetID& sheet : {cSheetID(1, QString()), cSheetID(2, QString()), cSheetID(3, QString()),
                                  cSheetID(1, QStringLiteral("AMP")), cSheetID(2, QStringLiteral("AMP"))}) {
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      if (window->GetSheetView(sheet, x1, y1, x2, y2))
        shown << QStringLiteral("%1=%2").arg(sheet.ToString()).arg(x1 / OneMm);
    }
    return shown.join(QLatin1Char(' '));
  };
  struct tCase {
    const char* views;
    // Applied after reading: -1 nothing, else the organisation with its two sheets.
    int kind;
    // A move goes from the first sheet to the second. A removal and a change name the first one,
    // and showing a sheet names the second.
    cSheetID first, second;
    const char* expected;
  };
  const QString amp = QStringLiteral("AMP");
  // The left edges 1, 2 and 3 mark whose view is whose. Moving sheet 1 to place 3 makes 2 and 3
  // close up, so the edges read 2 3 1; moving 3 to place 1 gives 3 1 2. Removing sheet 2 drops its
  // view and hands that of sheet 3 down. Removing the first sheet of AMP renumbers within AMP and
  // leaves the main sheets alone. Showing or changing a sheet moves no view.
  const tCase cases[] = {
    // A token without a colon is skipped while a sheet is expected; an incomplete last
    // group is dropped.
    {" 1: 1 0 2 1 junk 2:AMP 2 0 3 1 3: 4", -1, {}, {}, ".s1=1 AMP.m2=2"},
    {" 1: 1 0 2 1 2: 2 0 3 1 3: 3 0 4 1", SheetMoved, cSheetID(1, QString()), cSheetID(3, QString()),
     ".s1=2 .s2=3 .s3=1"},
    {" 1: 1 0 2 1 2: 2 0 3 1 3: 3 0 4 1", SheetMoved, cSheetID(3, QString()), cSheetID(1, QString()),
     ".s1=3 .s2=1 .s3=2"},
    {" 1: 1 0 2 1 2: 2 0 3 1 3: 3 0 4 1", SheetRemoved, cSheetID(2, QString()), cSheetID(), ".s1=1 .s2=3"},
    {" 1: 1 0 2 1 1:AMP 5 0 6 1 2:AMP 6 0 7 1", SheetRemoved, cSheetID(1, amp), cSheetID(), ".s1=1 AMP.m1=6"},
    {" 1: 1 0 2 1 2: 2 0 3 1", SheetShown, cSheetID(), cSheetID(2, QString()), ".s1=1 .s2=2"},
    {" 1: 1 0 2 1 2: 2 0 3 1", SheetChanged, cSheetID(1, QString()), cSheetID(), ".s1=1 .s2=2"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.views);
    // A new window for each case, as views stored by the case before would mix with the ones read.
    QPointer<cSchematicEditorWindow> window = NewSchematicWindow();
    EXPECT_TRUE(window->ParseParameter(QStringLiteral("VIEWS"), QLatin1String(c.views), QString()));
    if (c.kind >= 0)
      window->EmitSheetOrganisation(eSheetOrganisation(c.kind), c.first, c.second);
    EXPECT_EQ(views(window), QLatin1String(c.expected));
    if (c.kind == SheetShown) {
      // Written back main sheets first, every sheet with its module shown.
      EXPECT_EQ(LineOf(SectionOf(*window, folder.path()), QStringLiteral("Views")),
                QStringLiteral("\" 1: 1 0 2 1 2: 2 0 3 1\""));
    }
    // The pointer turns null if the window is destroyed earlier, and deleting null does nothing.
    delete window.data();
  }
}

TEST_F(WindowSections, WindowsWithoutASectionLeaveNoGapInTheLabels)
{
  // A board in the examples folder of the program gets no section, and neither does a transient
  // drawing. Their paths and flags are the sole difference from the window that is kept.
  cBoardEditorWindow* example = NewBoardWindow(GetProgramFolder() + QStringLiteral("/examples/demo.brd"));
  cBoardEditorWindow* transient = NewBoardWindow(folder.filePath(QStringLiteral("preview.brd")));
  transient->GetDrawing()->SetTransient(true);
  cBoardEditorWindow* kept = NewBoardWindow(folder.filePath(QStringLiteral("kept.brd")));
  cScopedSetting inProject(QStringLiteral("Project.Dir"), folder.path());
  const QString path = folder.filePath(QStringLiteral("windows.txt"));
  std::FILE* stream = OpenStream(path, "wb");
  int written = 0;
  // The kept window stands third, between windows that write nothing, and must still get label 1.
  // The number goes up with the sections written and not with the windows passed in.
  EXPECT_TRUE(WriteProjectWindows(stream, {example, transient, kept, example}, &written));
  std::fclose(stream);
  EXPECT_EQ(written, 1);
  const QString text = QString::fromUtf8(ReadFileBytes(path));
  EXPECT_TRUE(text.startsWith(QStringLiteral("[Win_1]\nType=\"Board Editor\"\n"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("[Win_2]")));
  // Inside the project folder the file is named relative to it.
  EXPECT_EQ(LineOf(text, QStringLiteral("File")), QStringLiteral("\"kept.brd\""));
}

TEST_F(WindowSections, ABoardOfADesignBlockIsKeptAsTheBlock)
{
  const QString blockPath = folder.filePath(QStringLiteral("filter.dbl"));
  {
    // Written to disk and freed within this scope, so that the block used below comes from the
    // file.
    std::unique_ptr<oDesignblock> block(CreateDesignBlock(blockPath));
    ASSERT_TRUE(block);
    block->AssignDescription(QStringLiteral("Filter block"));
    ASSERT_TRUE(block->WriteFile(blockPath, false));
  }
  cScopedSetting inProject(QStringLiteral("Project.Dir"), folder.path());
  panel->BeginDesignBlockEdit(LoadDesignBlockFile(blockPath, false));
  oDesignblock* block = panel->GetDesignBlockEdit();
  ASSERT_TRUE(block);
  oDrawing* board = block->GetBoard(0, true);
  ASSERT_TRUE(board);
  // The board's path is that of the block with .brd added, filter.dbl.brd, and no such file is
  // written here. The section therefore has to name the block, since the board could not be opened
  // by its own path.
  board->SetFilePath(blockPath + QStringLiteral(".brd"));
  cDocumentManager& manager = cDocumentManager::Instance();
  QPointer<cBoardEditorWindow> window = new cBoardEditorWindow(manager.CreateDocument(board, manager.FindTypeById("board")));
  const QString section = SectionOf(*window, folder.path());
  EXPECT_EQ(LineOf(section, QStringLiteral("File")), QStringLiteral("\"filter.dbl\""));
  // The edit has to end before the section is read. With the block still open in the panel, the
  // checks below would not show that reading the section loads it.
  LeaveDesignBlockEdit(nullptr, nullptr);
  delete window.data();
  ASSERT_FALSE(panel->GetDesignBlockEdit());

  cBoardEditorWindow* reader = new cBoardEditorWindow(ManagedRef());
  // The File line names a block, so the window gets the block's board and the panel gets the block
  // as its edit.
  ASSERT_TRUE(ReadSection(*reader, folder.path(), section));
  ASSERT_TRUE(reader->GetDrawing());
  ASSERT_TRUE(panel->GetDesignBlockEdit());
  EXPECT_EQ(panel->GetDesignBlockEdit()->GetDescription(), QStringLiteral("Filter block"));
  // The board has to belong to the very block being edited, not to a second copy of it.
  EXPECT_EQ(panel->FindDesignBlockEdit(reader->GetDrawing()), panel->GetDesignBlockEdit());
  EXPECT_EQ(reader->GetDrawing()->GetFilePath(), blockPath + QStringLiteral(".brd"));

  // A file that cannot be opened fails the section, which the panel then drops.
  cBoardEditorWindow* missing = new cBoardEditorWindow(ManagedRef());
  EXPECT_FALSE(ReadSection(*missing, folder.path(), QStringLiteral("[Win_1]\nFile=\"gone.brd\"\n")));
}

TEST_F(WindowSections, AProjectWrittenByOneSetOfWindowsIsReadByTheNext)
{
  cScopedSetting inProject(QStringLiteral("Project.Dir"), folder.path());
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("kelvo.epf")), "[Kelvo]\n"));
  const QString boardPath = CopyFixture(folder.path(), "design.brd");
  const QString schematicPath = CopyFixture(folder.path(), "two_sheets.sch");
  const QString libraryPath = CopyFixture(folder.path(), "design.lbr");
  // What has to outlast the round trip through the project file. The sheet stays empty for a
  // drawing without a current one, and the object is filled in for libraries alone.
  struct tState {
    QString file;
    QList<int> view;
    QList<int> widths;
    QString sheet;
    QString object;
    int number;
  };
  const auto stateOf = [](cEditorWindow* window) {
    tState state;
    oDrawing* drawing = window->GetDrawing();
    state.file = drawing->GetFilePath();
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    window->GetDrawWindow()->GetViewArea(x1, x2, y1, y2);
    // GetViewArea hands out both x values before the y values; here they are put as the View line
    // has them.
    state.view = {x1, y1, x2, y2};
    state.widths = Values(drawing->GetSettings().wireWidth);
    if (const oSheet* sheet = drawing->GetCurrentSheet())
      state.sheet = sheet->GetSheetID().ToString();
    if (const oAny* object = drawing->GetLibrary() ? drawing->GetCurrentObject() : nullptr)
      state.object = object->GetName();
    state.number = window->GetWindowNumber();
    return state;
  };
  QList<tState> before;
  {
    const char* paths[] = {"design.brd", "two_sheets.sch", "design.lbr"};
    // Gives each window values of its own, so that a mix-up between them would show. The schematic
    // at step 2 has a view from -2 to 6 mm across and -2 to 4 mm up, and a width of 64000.
    int step = 1;
    for (const char* name : paths) {
      auto* window = qobject_cast<cEditorWindow*>(
        OpenFileWindow(panel, folder.filePath(QLatin1String(name)), 0, true));
      ASSERT_TRUE(window) << name;
      // Opening a file may leave commands in the queue, and these could alter the view and the
      // settings made below.
      ClearCommandQueue(window->GetQueue());
      window->GetDrawWindow()->SetSurfaceSize(600, 400);
      if (window->GetWindowKind() == wkSchematic)
        window->EditSheet(cSheetID(2, QString()), false, true);
      if (window->GetWindowKind() == wkLibrary) {
        ASSERT_TRUE(window->EditFootprint(QStringLiteral("TO92")));
      }
      window->GetDrawWindow()->SetViewArea(-step * OneMm, 3 * step * OneMm, -step * OneMm, 2 * step * OneMm);
      window->GetDrawing()->GetSettings().wireWidth.Add(step * 32000, false);
      ++step;
    }
  }
  // Board, schematic, library: the order of their kinds.
  const auto byKind = [] {
    // Collects the editors by kind and not as the window list has them. The order of that list may
    // change when the project is reopened, and the states are later compared by index.
    QList<cEditorWindow*> editors;
    for (int kind : {int(wkBoard), int(wkSchematic), int(wkLibrary)})
      for (cBaseWindow* window : cBaseWindow::GetWindowList())
        if (auto* editor = qobject_cast<cEditorWindow*>(window); editor && window->GetWindowKind() == kind)
          editors << editor;
    return editors;
  };
  const QList<cEditorWindow*> editors = byKind();
  ASSERT_EQ(editors.size(), 3);
  for (cEditorWindow* editor : editors)
    before << stateOf(editor);
  // The states were taken before this, so they are what the file should hold.
  ASSERT_TRUE(panel->SaveProject(folder.path()));
  const QString project = QString::fromUtf8(ReadFileBytes(folder.filePath(QStringLiteral("kelvo.epf"))));
  EXPECT_TRUE(project.startsWith(QStringLiteral("[Kelvo]\nVersion=\"09 06 02\"\n"))) << project.toStdString();
  // Three editors and the control panel make four sections, hence a Win_4 and no Win_5.
  EXPECT_TRUE(project.contains(QStringLiteral("Window=\"Win_4\"\n"))) << project.toStdString();
  EXPECT_FALSE(project.contains(QStringLiteral("Win_5")));
  EXPECT_TRUE(project.contains(QStringLiteral("Type=\"Control Panel\"\nNumber=0\n")));
  EXPECT_TRUE(project.contains(QStringLiteral("Package=\"TO92\"\n")));
  EXPECT_TRUE(project.contains(QStringLiteral("File=\"two_sheets.sch\"\n")));

  CloseEditorWindowsAndPanel();
  // The pointer from SetUp must not be used after the panel was closed, so the instance is fetched
  // again.
  panel = cControlPanel::Instance();
  // As start-up opens it: the folder is the project already, nothing is closed first.
  ASSERT_TRUE(panel->OpenProject(folder.path(), true));
  // The version now comes from the file's header, "09 06 02", and no longer from SetUp.
  EXPECT_EQ(panel->GetProjectFileVersion(), CurrentVersion);
  const QList<cEditorWindow*> reread = byKind();
  ASSERT_EQ(reread.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(before[i].file.toStdString());
    const tState after = stateOf(reread[i]);
    EXPECT_EQ(after.file, before[i].file);
    EXPECT_EQ(after.view, before[i].view);
    EXPECT_EQ(after.widths, before[i].widths);
    EXPECT_EQ(after.sheet, before[i].sheet);
    EXPECT_EQ(after.object, before[i].object);
    // The window number is read back as well; counting anew from the order of opening would not be
    // enough.
    EXPECT_EQ(after.number, before[i].number);
    EXPECT_TRUE(reread[i]->isVisible());
  }
  Q_UNUSED(boardPath);
  Q_UNUSED(schematicPath);
  Q_UNUSED(libraryPath);
}

// A project file as a user may have written it by hand: a version and one board.
QByteArray HandWrittenProject()
{
  // Serves both the test within the process and the one that starts the program. The window number
  // 3 differs from the label Win_1, so the two cannot be confused, and the view is 20 by 10 mm.
  return "[Kelvo]\n"
         "Version=\"09 06 02\"\n"
         "Desktop=\"Desktop\"\n"
         "\n"
         "[Win_1]\n"
         "Type=\"Board Editor\"\n"
         "Number=3\n"
         "File=\"design.brd\"\n"
         "View=\"10 10 30 20\"\n"
         "\n"
         "[Desktop]\n"
         "Window=\"Win_1\"\n";
}

TEST_F(WindowSections, AHandWrittenProjectOpensAndKeepsItsViewBetweenPanels)
{
  CopyFixture(folder.path(), "design.brd");
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("kelvo.epf")), HandWrittenProject()));
  const auto boardWindow = [] {
    for (cBaseWindow* window : cBaseWindow::GetWindowList())
      if (window->GetWindowKind() == wkBoard)
        return qobject_cast<cEditorWindow*>(window);
    // Without the cast the lambda would return two different types, a window pointer and a null
    // pointer constant, and would not compile.
    return static_cast<cEditorWindow*>(nullptr);
  };
  const auto viewOf = [](cEditorWindow* window) {
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    window->GetDrawWindow()->GetViewArea(x1, x2, y1, y2);
    return QList<int>{x1, y1, x2, y2};
  };
  ASSERT_TRUE(panel->OpenProject(folder.path(), true));
  cEditorWindow* board = boardWindow();
  ASSERT_TRUE(board);
  EXPECT_EQ(board->GetWindowNumber(), 3);
  // The lengths are in millimetres, as the version in the header says: 10 becomes 3200000 units.
  EXPECT_EQ(viewOf(board), (QList<int>{10 * OneMm, 10 * OneMm, 30 * OneMm, 20 * OneMm}));

  // WINDOW 2 halves the view around its centre.
  board->slotCommand(QStringLiteral("WINDOW 2;"));
  // A restored window runs no start-up script: the queue holds the command alone.
  for (int i = 0; i < 1000 && (!board->GetQueue().IsEmpty() || board->GetCurrentCommand()); ++i)
    QCoreApplication::processEvents();
  // The loop above gives up after 1000 rounds. If the command is still waiting then, the test
  // stops here and does not compare a view that has not changed yet.
  ASSERT_TRUE(board->GetQueue().IsEmpty());
  // The centre of 10 to 30 by 10 to 20 mm is 20, 15. Half the size is 10 by 5 mm, which gives 15
  // to 25 across and 12.5 to 17.5 up. The half millimetres are written as 25 and 35 divided by 2
  // to stay in whole numbers.
  EXPECT_EQ(viewOf(board), (QList<int>{15 * OneMm, 25 * OneMm / 2, 25 * OneMm, 35 * OneMm / 2}));
  // The next panel can learn of the halved view from the project file alone, so that file has to
  // be written by the time the windows are gone.
  ASSERT_TRUE(panel->CanClose(1, false));
  CloseEditorWindowsAndPanel();

  panel = cControlPanel::Instance();
  ASSERT_TRUE(panel->OpenProject(folder.path(), true));
  board = boardWindow();
  ASSERT_TRUE(board);
  EXPECT_EQ(viewOf(board), (QList<int>{15 * OneMm, 25 * OneMm / 2, 25 * OneMm, 35 * OneMm / 2}));
}

// Each integer key is taken only within what its setting allows; anything else leaves
// the setting as it was. A layer must be one the drawing has and the board editor uses.
TEST_F(WindowSections, IntegerKeysOutsideWhatTheirSettingAllowsAreLeftOut)
{
  cBoardEditorWindow* window = NewBoardWindow(folder.filePath(QStringLiteral("a.brd")));
  cDrawingSettings& settings = window->GetDrawing()->GetSettings();
  const struct {
    const char* key;
    // A pointer to a member, so one table can serve many settings; the loops reach the setting
    // through settings.*c.value.
    int cDrawingSettingsValues::*value;
    std::vector<int> taken;
    // Some of these lie beyond a byte. Cut to eight bits, 256 would become 0, which WireBend and
    // ArcDirection allow, so the limits have to be checked on the whole number.
    std::vector<int> refused;
  } cases[] = {
      {"WireBend", &cDrawingSettingsValues::wireBend, {0, 1, 4}, {-1, 256, 300}},
      {"WireCap", &cDrawingSettingsValues::wireCap, {0, 1}, {-1, 2}},
      {"PadShape", &cDrawingSettingsValues::padShape, {0, 4}, {-1, 5}},
      {"ViaShape", &cDrawingSettingsValues::viaShape, {0, 2}, {-1, 3}},
      {"PolygonPour", &cDrawingSettingsValues::polygonPour, {0, 2}, {-1, 3}},
      // In a board every rank is 1 to 6.
      {"PolygonRank", &cDrawingSettingsValues::polygonRank, {1, 6}, {-3, 0, 7}},
      {"TextRatio", &cDrawingSettingsValues::textRatio, {0, 31}, {-1, 32}},
      {"DimensionUnit", &cDrawingSettingsValues::dimensionUnit, {0, 3}, {-1, 4, 257}},
      {"DimensionPrecision", &cDrawingSettingsValues::dimensionPrecision, {0, 9}, {-1, 10, 2000000000}},
      {"PinDirection", &cDrawingSettingsValues::pinDirection, {0, 8}, {-1, 9}},
      {"PinFunction", &cDrawingSettingsValues::pinFunction, {0, 3}, {-1, 4}},
      {"PinLength", &cDrawingSettingsValues::pinLength, {0, 3}, {-1, 4}},
      {"PinVisible", &cDrawingSettingsValues::pinVisible, {0, 3}, {-1, 4}},
      {"SwapLevel", &cDrawingSettingsValues::swapLevel, {0, 12}, {-1}},
      {"ArcDirection", &cDrawingSettingsValues::arcDirection, {0, 1}, {-1, 2, 256}},
      {"AddLevel", &cDrawingSettingsValues::addLevel, {0, 4}, {-1, 5}},
      {"PadsSameType", &cDrawingSettingsValues::padsSameType, {0, 1}, {-1, 2}},
      // A copper and a board layer; not 0, not beyond 255, no schematic layer, no layer
      // the board lacks.
      {"Layer", &cDrawingSettingsValues::currentLayer, {1, 16, 21}, {0, -1, 255, 256, 300, 91, 94, 200}},
  };
  for (const auto& c : cases) {
    for (int value : c.taken) {
      SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(value));
      // Starts from a value other than the one being read: 2 when 1 is read, otherwise 1. A key
      // that was ignored would then leave the wrong number.
      settings.*c.value = value == 1 ? 2 : 1;
      ASSERT_TRUE(ReadSection(*window, folder.path(), QStringLiteral("[Win_1]\n%1=%2\n").arg(c.key).arg(value)));
      EXPECT_EQ(settings.*c.value, value);
    }
    for (int value : c.refused) {
      SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(value));
      // None of the refused lists contains 1, so finding 1 afterwards means that the value was
      // left out.
      settings.*c.value = 1;
      ASSERT_TRUE(ReadSection(*window, folder.path(), QStringLiteral("[Win_1]\n%1=%2\n").arg(c.key).arg(value)));
      EXPECT_EQ(settings.*c.value, 1);
    }
  }
}

// A project whose library window names a layer the package cannot have, and a board
// window a layer 0: a text drawn and written then is where the drawing's own reader
// takes it, and the drawing loads again.
TEST(WindowSectionsProcess, NoProjectMakesACommandWriteWhatTheReaderRefuses)
{
  // Serves as the home and the working folder of the program that is started, so the settings of
  // whoever runs the tests stay out of it.
  QTemporaryDir home;
  const QString projectFolder = home.filePath(QStringLiteral("project"));
  ASSERT_TRUE(QDir().mkpath(projectFolder));
  ASSERT_TRUE(WriteFileBytes(projectFolder + QStringLiteral("/attribute.lbr"),
                             ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/attribute.lbr"))));
  CopyFixture(projectFolder, "design.brd");
  const struct {
    const char* what;
    // The lines of the window's section. They are set between the header and the Desktop section
    // of the project file.
    QByteArray window;
    QString file;
  } cases[] = {
      {"a library editor on layer 0", "Type=\"Library Editor\"\nNumber=1\nFile=\"attribute.lbr\"\nLayer=0\nPackage=\"R0805\"\n",
       "attribute.lbr"},
      {"a library editor on a schematic layer",
       "Type=\"Library Editor\"\nNumber=1\nFile=\"attribute.lbr\"\nLayer=94\nPackage=\"R0805\"\n", "attribute.lbr"},
      {"a board editor on layer 0", "Type=\"Board Editor\"\nNumber=1\nFile=\"design.brd\"\nLayer=0\n", "design.brd"},
      {"a board editor on layer 300", "Type=\"Board Editor\"\nNumber=1\nFile=\"design.brd\"\nLayer=300\n", "design.brd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString projectFile = projectFolder + QStringLiteral("/kelvo.epf");
    // Written afresh for each case, because the program may rewrite the project as it ends.
    ASSERT_TRUE(WriteFileBytes(projectFile, "[Kelvo]\nVersion=\"09 06 02\"\nDesktop=\"Desktop\"\n\n[Win_1]\n" + c.window +
                                                "\n[Desktop]\nWindow=\"Win_1\"\n"));
    cProcessOptions options;
    options.home = home.path();
    options.workingDirectory = home.path();
    options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
    // The commands run in the window the project restores. GRID MM makes (0 2) mean 2 mm, TEXT
    // uses the layer the window was left with after reading its Layer line, and WRITE saves the
    // drawing to be examined below.
    const cProcessResult result =
      RunKelvo({QStringLiteral("-C"), QStringLiteral("GRID MM; TEXT 'abc' (0 2); WRITE; QUIT"), projectFile}, options);
    // Checked before the exit code, which says nothing useful about a program that had to be
    // stopped.
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    const QString path = projectFolder + QLatin1Char('/') + c.file;
    const QString written = QString::fromUtf8(ReadFileBytes(path));
    // Finds the text by its content abc and takes out its layer number, so other texts in the
    // drawing do not matter.
    const QRegularExpressionMatch text =
      QRegularExpression(QStringLiteral("<text [^>]*layer=\"(\\d+)\"[^>]*>abc</text>")).match(written);
    ASSERT_TRUE(text.hasMatch()) << written.toStdString();
    // Rules out layer 0 directly. Other unsuitable layers, such as 94 in a package, are left to
    // the loading below.
    EXPECT_NE(text.captured(1), QStringLiteral("0"));
    // The program's own reader takes what was written.
    cMessageAnswers answers;
    // Loaded in the test's own process. A drawing alone is not enough: it must also load without a
    // message.
    const std::unique_ptr<oDrawing> read(LoadDrawingFile(path, cFileLocation(path), false, false));
    EXPECT_TRUE(read) << written.toStdString();
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  }
}

TEST(WindowSectionsProcess, AProjectOpenedTwiceKeepsItsView)
{
  QTemporaryDir home;
  const QString projectFolder = home.filePath(QStringLiteral("project"));
  ASSERT_TRUE(QDir().mkpath(projectFolder));
  CopyFixture(projectFolder, "design.brd");
  const QString projectFile = projectFolder + QStringLiteral("/kelvo.epf");
  ASSERT_TRUE(WriteFileBytes(projectFile, HandWrittenProject()));
  QStringList views;
  // The first run reads the project written by hand, the second one what the first has written. A
  // view that was fitted to the window and then saved would show as a difference by the second
  // run.
  for (int run = 0; run < 2; ++run) {
    cProcessOptions options;
    options.home = home.path();
    options.workingDirectory = home.path();
    options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
    const cProcessResult result = RunKelvo({QStringLiteral("-C"), QStringLiteral("QUIT"), projectFile}, options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    // Read after each run, before the next one replaces the file.
    const QString written = QString::fromUtf8(ReadFileBytes(projectFile));
    // Written anew by the program as it ended, with the board's window in it.
    EXPECT_TRUE(written.contains(QStringLiteral("Platform=\"Linux\"\n"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Type=\"Board Editor\"\nNumber=3\nFile=\"design.brd\"\n")))
      << written.toStdString();
    // Kept as text with its quotes, so even a change in how the numbers are written would be
    // noticed.
    views << LineOf(written, QStringLiteral("View"));
  }
  EXPECT_EQ(views, QStringList({QStringLiteral("\"10 10 30 20\""), QStringLiteral("\"10 10 30 20\"")}));
}

} // namespace WindowSectionsTest
