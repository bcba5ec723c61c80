// EXPORT on a board, a schematic and a library: the kinds and where they may be used,
// the popup menu, and images into files and onto the clipboard, loaded back.
#include "../application/window_cleanup.h"
#include "../print/expnet_fixtures.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "print/expimg.h"
#include "file_contents.h"
#include "file_dialog_answer.h"
#include "file_windows.h"
#include "files.h"
#include "message_answers.h"
#include "status_texts.h"
#include "model/o_drawin.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "texttools.h"
#include "popup_answer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>

#include <gtest/gtest.h>

namespace ExportTest {

// The data folder must be a string literal macro, since it is joined to "/" at compile time.
// Folder and name are read as Latin-1, so a fixture with other letters in its name would not be
// found.
QString Fixture(const char* folder, const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/") + QLatin1String(folder) + QLatin1Char('/') + QLatin1String(name);
}

// GoogleTest builds a new object of this class for each test, so each one starts with its own
// temporary folder and fresh copies of the drawings. Commands may overwrite or create files there
// without changing the shared test data or the outcome of the next test.
class ExportCommand : public ::testing::Test
{
protected:
  // A failed ASSERT here is fatal, so the test body is skipped instead of running on files that
  // are not there. The board is stored as board.brd although its source is design.brd, which keeps
  // its proposed export names apart from those of design.sch.
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(WriteFileBytes(Path("board.brd"), ReadFileBytes(Fixture("model/data", "design.brd"))));
    ASSERT_TRUE(WriteFileBytes(Path("design.sch"), ReadFileBytes(Fixture("model/data", "design.sch"))));
    ASSERT_TRUE(WriteFileBytes(Path("sim.lbr"), ReadFileBytes(Fixture("commands/data", "sim.lbr"))));
  }
  // Runs before the members are destroyed, so the windows close while the folder with their files
  // and the message and dialog answers still exist.
  void TearDown() override
  {
    CloseEditorWindowsAndPanel();
  }
  // The cleaned form has forward slashes and no doubled ones. Expectations that compare with a
  // message convert it to native separators themselves.
  QString Path(const char* name) const { return QDir::cleanPath(folder.filePath(QLatin1String(name))); }
  // Messages that come up while the file loads are dropped, so a test that looks at the answers
  // afterwards sees those of its command alone. The window may be null; callers assert on it
  // before typing into it.
  cEditorWindow* Open(const char* name)
  {
    cEditorWindow* window = OpenFileEditorWindow(Path(name));
    answers.Clear();
    return window;
  }
  // Both records are emptied before the line runs, so after each call they hold what this one
  // command said and asked. The dialog's answer is not reset: a test that sets it for one command
  // keeps it for the next.
  void Type(cEditorWindow* window, const QString& line)
  {
    answers.Clear();
    asked.clear();
    TypeCommandLine(window, line);
  }

  FileDialogContextHandler contexts;
  QTemporaryDir folder;
  // Must stay below the folder, because members are initialised in the order of their declaration
  // and this one reads the folder's path.
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cMessageAnswers answers;
  cFileDialogAnswer dialogs;
  // References into the dialog answer object, so they must be declared after it. Clearing the list
  // or assigning an answer through them acts on the object that stands in for the file dialog.
  QStringList& asked = dialogs.asked;
  QString& dialogAnswer = dialogs.answer;
};

}  // namespace ExportTest

using ExportTest::ExportCommand;

TEST_F(ExportCommand, ThePopupOffersWhatTheDrawingHas)
{
  const struct {
    const char* file;
    // Compared as a list, so the order of the menu entries counts as well as their names. Entries
    // that are present but disabled are left out.
    QStringList enabled;
  } cases[] = {
      {"board.brd", {"Netlist", "SpiceNetList", "Partlist", "Pinlist", "Image"}},
      {"design.sch", {"Netlist", "SpiceNetList", "Partlist", "Pinlist", "NetScript", "Image"}},
      {"sim.lbr", {"Script", "Directory", "Image"}},
  };
  for (const auto& c : cases) {
    cEditorWindow* window = Open(c.file);
    ASSERT_NE(window, nullptr) << c.file;
    QStringList enabled;
    // Tells a menu that never opened from one that opened with nothing enabled; both would leave
    // the list empty.
    bool opened = false;
    // Has to be armed before the command is typed, because the menu opens while the command runs.
    // The callback writes into the locals of this loop pass.
    const QPointer<QTimer> watch = WhenPopupOpens([&](QMenu* menu) {
      opened = true;
      for (QAction* action : menu->actions())
        if (action->isEnabled() && !action->isSeparator())
          enabled << action->text();
      // Closing without triggering an action is the dismissal that the expectations after the
      // command are about.
      menu->close();
    });
    Type(window, QStringLiteral("EXPORT"));
    // The callback refers to locals of this pass, so the timer must not outlive it. If it has been
    // deleted already, the QPointer is null and the delete does nothing.
    delete watch;
    EXPECT_TRUE(opened) << c.file;
    EXPECT_EQ(enabled, c.enabled) << c.file;
    // Dismissed: nothing chosen, nothing asked, the command is gone.
    EXPECT_TRUE(asked.isEmpty()) << c.file;
    EXPECT_EQ(window->GetCurrentCommand(), nullptr) << c.file;
  }
}

TEST_F(ExportCommand, TheKindIsCheckedOnceTheFileIsChosen)
{
  cEditorWindow* board = Open("board.brd");
  cEditorWindow* library = Open("sim.lbr");
  ASSERT_NE(board, nullptr);
  ASSERT_NE(library, nullptr);
  // A row gives the typed line, the file the dialog returns, the expected message and the expected
  // dialog title. For "EXPORT NETLIST" in the library the dialog "Export Netlist" is asked first
  // and returns net.txt; then comes the message, and no file appears. An unknown kind such as X
  // has no title: it is refused before any dialog. Short forms are accepted, as the titles for SP,
  // NETS and PI show.
  const struct {
    cEditorWindow* window;
    const char* line;
    const char* answer;
    const char* message;
    const char* title;
    bool written;
  } cases[] = {
      {library, "EXPORT NETLIST", "net.txt", "This Export option can only be used in a board or schematic!",
       "Export Netlist", false},
      {board, "EXPORT SP", "spice.cir", "This Export option can only be used in a schematic!", "Export SpiceNetList",
       false},
      {board, "EXPORT SCRIPT", "lib.scr", "This Export option can only be used in a library!", "Export Script", false},
      {board, "EXPORT DIRECTORY", "lib.txt", "This Export option can only be used in a library!", "Export Directory",
       false},
      {board, "EXPORT NETS", "nets.scr", "This Export option can only be used in a schematic!", "Export NetScript",
       false},
      {board, "EXPORT X", "x.txt", "Invalid option: X", nullptr, false},
      // A chosen file with a kind that fits reaches its writer.
      {board, "EXPORT PARTLIST", "parts.txt", nullptr, "Export Partlist", true},
      // Cancelled: no message, no file.
      {board, "EXPORT PI", "", nullptr, "Export Pinlist", false},
  };
  for (const auto& c : cases) {
    // An empty string in the table becomes a null QString, which is how a cancelled dialog is
    // played.
    dialogAnswer = *c.answer ? Path(c.answer) : QString();
    Type(c.window, QLatin1String(c.line));
    // The whole list is compared, so a second message would fail the case as surely as a wrong
    // one, and a null message in the table demands silence.
    EXPECT_EQ(answers.Texts(), c.message ? QStringList{QLatin1String(c.message)} : QStringList()) << c.line;
    EXPECT_EQ(asked, c.title ? QStringList{QLatin1String(c.title)} : QStringList()) << c.line;
    // With an empty answer the path would be that of the folder itself, which does exist, so the
    // check is made only when a file was named.
    if (*c.answer)
      EXPECT_EQ(QFile::exists(Path(c.answer)), c.written) << c.line;
    EXPECT_EQ(c.window->GetCurrentCommand(), nullptr) << c.line;
  }
  // The file was left by the PARTLIST row of the table. Its first line shows that the right writer
  // ran and did not just create a file.
  EXPECT_TRUE(ReadFileBytes(Path("parts.txt")).startsWith("Partlist\n"));
  // A named file is taken without a dialog; a folder that cannot be written is an error.
  Type(board, QStringLiteral("EXPORT NETLIST %1").arg(Path("missing/net.txt")));
  EXPECT_TRUE(asked.isEmpty());
  // One message is required but its wording is left open; the size is asserted so that a failure
  // stops here.
  ASSERT_EQ(answers.Texts().size(), 1);
  EXPECT_FALSE(QFile::exists(Path("missing/net.txt")));
}

// Asked for without a name, the file dialog proposes the drawing's name with the
// extension of what is written, under that file type's filter, not an empty name
// under "All Files (*)"; a name typed without extension takes the filter's.
TEST_F(ExportCommand, TheDialogProposesTheDrawingsNameWithTheWritersExtension)
{
  // The proposal joins the base name of the open file with the extension of the kind: NETLIST in
  // board.brd gives board.net, in design.sch design.net, while PARTLIST gives .txt and NETSCRIPT
  // .scr.
  const struct {
    const char* file;
    const char* line;
    const char* proposed;
    const char* filter;
  } cases[] = {
      {"board.brd", "EXPORT NETLIST", "board.net", "Netlist Files (*.net)"},
      {"design.sch", "EXPORT NETLIST", "design.net", "Netlist Files (*.net)"},
      {"board.brd", "EXPORT PARTLIST", "board.txt", "Text Files (*.txt)"},
      {"design.sch", "EXPORT NETSCRIPT", "design.scr", "Scripts (*.scr)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    cEditorWindow* window = Open(c.file);
    ASSERT_NE(window, nullptr);
    QString proposed, filters;
    // The hook takes the place of the dialog and sees what it would have been opened with. It
    // records the proposal and the filters, then answers with a name that has no extension.
    const cFileDialogContextHook previous = SetFileDialogContextHook([&](FileDialogContext& context) {
      proposed = context.fileName;
      filters = context.filters;
      // The chosen filter is what the missing extension is taken from: "typed" under "Netlist
      // Files (*.net)" has to end up as typed.net.
      context.selectedFilter = QLatin1String(c.filter);
      return QStringList{Path("typed")};
    });
    Type(window, QLatin1String(c.line));
    // Put back before the pass ends, since the lambda refers to locals of this pass. Later
    // commands in this test again rely on the fixture's own answers.
    SetFileDialogContextHook(previous);
    // The proposal may carry a folder, so only its last part is compared.
    EXPECT_EQ(GetFileNamePart(proposed), QLatin1String(c.proposed));
    EXPECT_EQ(filters, QLatin1String(c.filter));
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
    const QString written = Path("typed") + GetFileExtension(QLatin1String(c.proposed));
    EXPECT_TRUE(QFile::exists(written)) << written.toStdString();
    // The two NETLIST cases both write typed.net. A file left from the first would let the second
    // pass without having written anything, or make the name one that exists already.
    QFile::remove(written);
    CloseEditorWindowsAndPanel();
  }
  // A name on the line is taken as typed.
  cEditorWindow* board = Open("board.brd");
  ASSERT_NE(board, nullptr);
  Type(board, QStringLiteral("EXPORT NETLIST '%1';").arg(Path("plain")));
  EXPECT_TRUE(asked.isEmpty());
  // Reading under exactly the typed name shows that no extension was added: with plain.net the
  // read would not find the heading.
  EXPECT_TRUE(ReadFileBytes(Path("plain")).startsWith("Netlist\n"));
}

TEST_F(ExportCommand, ImagesGoToFilesAndTheClipboard)
{
  cEditorWindow* board = Open("board.brd");
  ASSERT_NE(board, nullptr);
  oDrawing* drawing = board->GetDrawing();
  // The area of an export without WINDOW: the bounding box of the whole object, whatever part of
  // it the window shows.
  const cBox box = drawing->GetCurrentObject()->GetBoundingBox();

  // The word clipboard stands where a file name would, so no dialog may open, which the empty list
  // of asked titles confirms below.
  Type(board, QStringLiteral("EXPORT IMAGE clipboard 300"));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  const QImage copied = QApplication::clipboard()->image();
  // The helper takes left, bottom, right, top. The same helper gives all the expected sizes, so
  // what is tested is which area and which resolution the command picked.
  EXPECT_EQ(copied.size(), ImagePixelSize(box.left, box.bottom, box.right, box.top, 300));
  EXPECT_TRUE(asked.isEmpty());

  // Two colours of the visible area at 150 dpi.
  Type(board, QStringLiteral("EXPORT IMAGE MONOCHROME WINDOW %1 150").arg(Path("mono.png")));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  const QImage mono(Path("mono.png"));
  ASSERT_FALSE(mono.isNull());
  int32_t left = 0, right = 0, bottom = 0, top = 0;
  // Mind the order: this call fills left, right, bottom, top, while the size helper below takes
  // left, bottom, right, top.
  board->GetDrawWindow()->GetViewRect(left, right, bottom, top);
  EXPECT_EQ(mono.size(), ImagePixelSize(left, bottom, right, top, 150));
  QSet<QRgb> colours;
  // One common 32-bit format with opaque alpha, so that the set below counts colours by their RGB
  // value alone, however the file stores its pixels.
  const QImage pixels = mono.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x)
      colours.insert(pixels.pixel(x, y));
  EXPECT_EQ(colours.size(), 2);
  // 150 dots per inch divided by 0.0254 metres per inch is 5905.5, which rounds up to 5906.
  EXPECT_EQ(mono.dotsPerMeterX(), 5906);

  // In colour the same board has more than two.
  Type(board, QStringLiteral("EXPORT IMAGE %1 150").arg(Path("colour.png")));
  // Without a resolution the dialog asks; Cancel writes nothing.
  cModalDriver driver;
  QString title;
  // Queued before the command is typed, because the dialog is modal and runs inside the command.
  // The title is copied out, as it is checked only after the dialog is gone.
  driver.Queue([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    // The size it shows is that of the whole board at the last resolution.
    auto* images = qobject_cast<cImageDialog*>(dialog);
    ASSERT_NE(images, nullptr);
    EXPECT_FALSE(images->GetSizeField()->text().isEmpty());
    SaveScreenshot(dialog, QStringLiteral("export_image_dialog"));
    static_cast<QDialog*>(dialog)->reject();
  });
  Type(board, QStringLiteral("EXPORT IMAGE %1").arg(Path("asked.png")));
  // Exactly one dialog must have come up. Without this count a command that skipped the dialog and
  // failed silently would also leave no file.
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("Export Image"));
  EXPECT_FALSE(QFile::exists(Path("asked.png")));
  EXPECT_EQ(board->GetCurrentCommand(), nullptr);

  // The accepted range is 1 to 2400, so 0 lies just below it and 3000 above. The message quotes
  // the text as typed, which is why abc appears in it unchanged.
  const struct {
    const char* line;
    const char* message;
  } refusals[] = {
      {"EXPORT IMAGE %1 3000", "Invalid image resolution: 3000\n\nValid range [dpi]: 1..2400"},
      {"EXPORT IMAGE %1 0", "Invalid image resolution: 0\n\nValid range [dpi]: 1..2400"},
      {"EXPORT IMAGE %1 abc", "Invalid image resolution: abc\n\nValid range [dpi]: 1..2400"},
  };
  for (const auto& r : refusals) {
    Type(board, QLatin1String(r.line).arg(Path("bad.png")));
    EXPECT_EQ(answers.Texts(), QStringList{QLatin1String(r.message)}) << r.line;
    // All rows use the same name, so a file written by one of them would show up in the rows after
    // it too.
    EXPECT_FALSE(QFile::exists(Path("bad.png"))) << r.line;
  }
  // The last good resolution stays.
  EXPECT_EQ(GetImageExportOptions().resolution, 150);
  // A folder that does not exist: the writer's error, nothing left behind.
  Type(board, QStringLiteral("EXPORT IMAGE %1 100").arg(Path("missing/x.png")));
  // The resolution 100 is valid, so the one message is about the file and not about the range.
  EXPECT_EQ(answers.Texts().size(), 1);
  EXPECT_FALSE(QFile::exists(Path("missing/x.png")));
}

TEST_F(ExportCommand, AnImageNeedsAnEditObject)
{
  cEditorWindow* library = Open("sim.lbr");
  ASSERT_NE(library, nullptr);
  // A precondition of the test: a library just opened has no symbol, package or device in edit. If
  // opening one ever picked an object, the refusal below would not be reached.
  ASSERT_EQ(library->GetDrawing()->GetCurrentObject(), nullptr);
  Type(library, QStringLiteral("EXPORT IMAGE %1 100").arg(Path("none.png")));
  EXPECT_EQ(answers.Texts(), QStringList{"You need to edit an object before you can export an image!"});
  EXPECT_FALSE(QFile::exists(Path("none.png")));
}

TEST_F(ExportCommand, ImageTypesComeFromTheExtensionList)
{
  cEditorWindow* board = Open("board.brd");
  ASSERT_NE(board, nullptr);
  // The resolution is valid and the folder can be written, which leaves the extension as the one
  // reason for the refusal.
  Type(board, QStringLiteral("EXPORT IMAGE %1 50").arg(Path("x.jpg")));
  ASSERT_EQ(answers.Texts().size(), 1);
  // Only the beginning is compared, because the order of the listed types changes with use, as the
  // next steps show.
  EXPECT_TRUE(answers.Texts()[0].startsWith(QStringLiteral("Invalid image file type: '.jpg'\n\nValid types are:\n   .")))
      << answers.Texts()[0].toStdString();
  EXPECT_FALSE(QFile::exists(Path("x.jpg")));
  // A type used moves to the front of the list; the file is one of that type.
  Type(board, QStringLiteral("EXPORT IMAGE %1 50").arg(Path("x.bmp")));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  // The extensions stand in one string without separators, so the second dot is the start of the
  // next entry and proves that the first is .bmp and not something longer.
  EXPECT_TRUE(GetImageExportOptions().extensions.startsWith(QStringLiteral(".bmp.")));
  // Moving to the front must take the old entry out; a plain insertion would leave two.
  EXPECT_EQ(GetImageExportOptions().extensions.count(QStringLiteral(".bmp")), 1);
  // Asks the image reader what it recognises in the file, so another type stored under the name
  // x.bmp would not do.
  QImageReader reader(Path("x.bmp"));
  EXPECT_EQ(reader.format(), QByteArray("bmp"));
  // ".tif" and ".tiff" are told apart.
  PromoteImageExtension(QStringLiteral(".tif"));
  EXPECT_TRUE(GetImageExportOptions().extensions.contains(QStringLiteral(".tiff")));
  // The dot at the end matters: a count of ".tif" alone would also find the start of ".tiff". With
  // .tif in front, the next entry supplies that dot.
  EXPECT_EQ(GetImageExportOptions().extensions.count(QStringLiteral(".tif.")), 1);
  // The options are reached through a free function and are not part of the fixture, so the order
  // set here is what later exports in this process start from.
  PromoteImageExtension(QStringLiteral(".png"));
}

TEST(ExportCommandLine, TheListsOfASchematicAndABoardWithoutAWindow)
{
  const struct {
    const char* fixture;
    const char* source;
    // The first three characters of each part row, in the order of the list. The blank is part of
    // the match, so "R1 " does not accept a part named R10.
    QStringList partRows;
    // A piece of one pin row with its column spacing. The schematic's row has a direction such as
    // "pas" in it, while the board's names the pad's signal.
    const char* pinRow;
  } cases[] = {
      {"design.sch", "design.sch", {"Q1 ", "R1 ", "R2 "}, "R1       1        1          pas      "},
      {"design.brd", "design.brd", {"Q1 ", "R1 "}, "R1       1        GND"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    // A new folder for each case, removed at the end of the pass, so the outputs have to be read
    // before that.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = QDir(folder.path()).filePath(QLatin1String(c.source));
    ASSERT_TRUE(WriteFileBytes(file, ReadFileBytes(ExportTest::Fixture("model/data", c.fixture))));
    const QString parts = QDir(folder.path()).filePath(QStringLiteral("p.txt"));
    const QString pins = QDir(folder.path()).filePath(QStringLiteral("q.txt"));
    cProcessOptions options;
    options.workingDirectory = folder.path();
    options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
    // Both lists are written by a single run of the program, from the script given after -C. QUIT
    // ends it; a run that does not end by itself is reported as timed out.
    const cProcessResult run =
        RunKelvo({file, QStringLiteral("-C"),
                  QStringLiteral("EXPORT PARTLIST %1; EXPORT PINLIST %2; QUIT").arg(QuoteForScript(parts), QuoteForScript(pins))},
                 options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_FALSE(run.standardError.contains("not available")) << run.standardError.constData();
    const QString partList = QString::fromLatin1(ReadFileBytes(parts));
    // A time follows the file name in this line, so only the part before it can be compared.
    EXPECT_TRUE(partList.startsWith(QStringLiteral("Partlist\n\nExported from %1 at ").arg(QLatin1String(c.source))))
        << partList.toStdString();
    QStringList rows;
    // The first ten lines are header and column titles. What is left, without blank lines, is one
    // row for each part.
    for (const QString& line : partList.split(QLatin1Char('\n')).mid(10))
      if (!line.isEmpty())
        rows << line.left(3);
    EXPECT_EQ(rows, c.partRows) << partList.toStdString();
    const QString pinList = QString::fromLocal8Bit(ReadFileBytes(pins));
    EXPECT_TRUE(pinList.startsWith(QStringLiteral("Pinlist\n"))) << pinList.toStdString();
    EXPECT_TRUE(pinList.contains(QLatin1String(c.pinRow))) << pinList.toStdString();
    EXPECT_FALSE(pinList.contains(QLatin1String("???")));
  }
}

namespace ExportTest {

// Runs the commands on the design file in the folder; false when the program failed.
bool RunOn(const QTemporaryDir& folder, const QString& design, const QString& commands)
{
  // The expectations below record the details of a failure, but they do not end the calling test.
  // The returned value is there for that: callers wrap the call in ASSERT_TRUE, so they do not go
  // on to read outputs that were never written.
  cProcessOptions options;
  options.workingDirectory = folder.path();
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run = RunKelvo({QDir(folder.path()).filePath(design), QStringLiteral("-C"), commands}, options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_FALSE(run.standardError.contains("not available")) << run.standardError.constData();
  // "not available" in the error output marks the test as failed but does not make this false, so
  // the caller still goes on to compare the files.
  return !run.timedOut && run.exitCode == 0;
}

// The rows of a netlist after its header and heading, blanks collapsed.
QStringList NetlistRows(const QByteArray& bytes)
{
  QStringList rows;
  // Carries the net's name from one line to the next, because a netlist prints it only on the
  // first row of each net.
  QString net;
  for (const QString& line : ExportFixtures::Lines(bytes).mid(8)) {
    if (line.isEmpty())
      continue;
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A line that starts in the first column opens a new net; one that starts with a blank belongs
    // to the net above. "GND C1 2" followed by "    IC1 4" gives the rows "GND C1 2" and "GND IC1
    // 4".
    if (!line.startsWith(QLatin1Char(' ')))
      net = fields.value(0);
    // On a row with the net's name the name is dropped here, so that part and pad are the first
    // two fields in both cases.
    const QStringList rest = line.startsWith(QLatin1Char(' ')) ? fields : QStringList(fields.mid(1));
    // Further columns, which a schematic's netlist has and a board's has not, are cut off. This
    // makes the rows of the two comparable.
    rows << net + QLatin1Char(' ') + rest.mid(0, 2).join(QLatin1Char(' '));
  }
  return rows;
}

} // namespace ExportTest

TEST(ExportCommandLine, TheNetlistsAndTheNetScriptWhichConnectsABoardLikeTheSchematic)
{
  using namespace ExportFixtures;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QDir dir(folder.path());
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("demo.sch")), ReadFileBytes(FixturePath("gnd.sch"))));
  ASSERT_TRUE(ExportTest::RunOn(folder, QStringLiteral("demo.sch"),
                                QStringLiteral("EXPORT NETLIST n.net; EXPORT NETSCRIPT n.scr; QUIT")));
  const QByteArray netlist = ReadFileBytes(dir.filePath(QStringLiteral("n.net")));
  EXPECT_TRUE(netlist.startsWith("Netlist\n\nExported from demo.sch at ")) << netlist.constData();
  // Kept for the end of the test, where the board's netlist has to give the same rows.
  const QStringList schematicRows = ExportTest::NetlistRows(netlist);
  EXPECT_EQ(schematicRows, (QStringList{"+5V IC1 8", "GND C1 2", "GND IC1 4"}));
  const QByteArray script = ReadFileBytes(dir.filePath(QStringLiteral("n.scr")));
  EXPECT_TRUE(script.startsWith("# NetScript\n")) << script.constData();

  // The script run in a board of the same elements and no signals connects the same pads
  // (written, so that QUIT has nothing to ask).
  QByteArray board = BoardXml({{"C1", "100n", "R0805", "0", "0", "", true}, {"IC1", "", "DIL8", "10", "0", "", true}});
  // The element IC1 refers to a package DIL8, which is put in ahead of LOGO. It needs just pads 4
  // and 8, the ones the nets GND and +5V reach in the schematic.
  board.replace("<package name=\"LOGO\">", "<package name=\"DIL8\">\n<pad name=\"4\" x=\"0\" y=\"0\" drill=\"0.8\"/>\n"
                                           "<pad name=\"8\" x=\"2.54\" y=\"0\" drill=\"0.8\"/>\n</package>\n"
                                           "<package name=\"LOGO\">");
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("demo.brd")), board));
  // The order counts: the script creates the signals, and only then is the netlist exported. The
  // script is named in full and quoted, while b.net is relative and lands in the working directory
  // of the run.
  ASSERT_TRUE(ExportTest::RunOn(folder, QStringLiteral("demo.brd"),
                                QStringLiteral("SCRIPT %1; EXPORT NETLIST b.net; WRITE; QUIT")
                                    .arg(QuoteForScript(dir.filePath(QStringLiteral("n.scr"))))));
  const QByteArray boardNetlist = ReadFileBytes(dir.filePath(QStringLiteral("b.net")));
  EXPECT_TRUE(boardNetlist.startsWith("Netlist\n\nExported from demo.brd at ")) << boardNetlist.constData();
  // The board form: Net, Part and Pad only.
  EXPECT_TRUE(boardNetlist.contains("\nNet      Part     Pad\n\n")) << boardNetlist.constData();
  // Closes the circle: schematic to script, script to board, and the board's netlist back to the
  // rows of the schematic.
  EXPECT_EQ(ExportTest::NetlistRows(boardNetlist), schematicRows) << boardNetlist.constData();
}

TEST(ExportCommandLine, TheNetlistNetScriptAndSpiceNetlistOfADivider)
{
  using namespace ExportFixtures;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QDir dir(folder.path());
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("demo.sch")), DividerSchematicXml()));
  ASSERT_TRUE(ExportTest::RunOn(
      folder, QStringLiteral("demo.sch"),
      QStringLiteral("EXPORT NETLIST n.net; EXPORT NETSCRIPT n.scr; EXPORT SPICENETLIST s.cir; QUIT")));
  const QByteArray netlist = ReadFileBytes(dir.filePath(QStringLiteral("n.net")));
  EXPECT_TRUE(netlist.startsWith("Netlist\n\nExported from demo.sch at ")) << netlist.constData();
  // The ground part has no package: only the source and the resistors have rows.
  EXPECT_EQ(ExportTest::NetlistRows(netlist),
            (QStringList{"GND R2 2", "GND V1 2", "IN R1 1", "IN V1 1", "OUT R1 2", "OUT R2 1"}));
  const QByteArray script = ReadFileBytes(dir.filePath(QStringLiteral("n.scr")));
  EXPECT_TRUE(script.startsWith("# NetScript\n")) << script.constData();
  // Each pair of part and pad ends with a backslash that continues the command on the next line.
  // In the literal, "\\" is that backslash and "\n" the line break after it.
  EXPECT_TRUE(script.contains("Signal 'OUT'      'R1'       '2' \\\n                  'R2'       '1' \\\n"))
      << script.constData();
  const QByteArray spice = ReadFileBytes(dir.filePath(QStringLiteral("s.cir")));
  EXPECT_TRUE(spice.startsWith("* SpiceNetList\n* \n* Exported from demo.sch at ")) << spice.constData();
  // The net GND becomes node 0, and the part name gets its element letter in front: R2, between
  // OUT and GND in the rows above, is written as "R_R2 OUT 0 1k".
  EXPECT_TRUE(spice.contains("\nR_R1 IN OUT 1k \nR_R2 OUT 0 1k \nV_V1 IN 0 10 \n")) << spice.constData();
  EXPECT_TRUE(spice.endsWith(".END\n\n\n\n\n\n\n\n\n\n\n")) << spice.constData();
}

// An output that exists already is replaced only when the run is told "y": without an
// answer, or with "n", the old file keeps its bytes, the run names the file it did not
// write and ends with 1.
TEST(ExportCommandLine, AnExistingFileIsReplacedOnlyWhenTheRunAnswersYes)
{
  using namespace ExportFixtures;
  const QByteArray library = ReadFileBytes(ExportTest::Fixture("commands/data", "sim.lbr"));
  const QByteArray board = ReadFileBytes(ExportTest::Fixture("model/data", "design.brd"));
  const QByteArray schematic = DividerSchematicXml();
  const struct {
    const char* command;
    const char* design;
    // A reference to one of the three byte arrays above, so those must be declared before the
    // table and live as long as it does.
    const QByteArray& text;
    const char* target;
    // What the new file has to start with. Lists stop before the time of the export. For the image
    // it is the start of the PNG signature; the escape \x89 ends there, since P is no hexadecimal
    // digit.
    QByteArray begins;
  } kinds[] = {
      {"EXPORT SCRIPT %1", "sim.lbr", library, "out.scr", "# Library script\n"},
      {"EXPORT DIRECTORY %1", "sim.lbr", library, "out.txt", "Directory\n\nExported from sim.lbr at "},
      {"EXPORT NETLIST %1", "board.brd", board, "out.net", "Netlist\n\nExported from board.brd at "},
      {"EXPORT SPICENETLIST %1", "demo.sch", schematic, "out.cir", "* SpiceNetList\n"},
      {"EXPORT PARTLIST %1", "board.brd", board, "out.txt", "Partlist\n\nExported from board.brd at "},
      {"EXPORT PINLIST %1", "demo.sch", schematic, "out.txt", "Pinlist\n\nExported from demo.sch at "},
      {"EXPORT NETSCRIPT %1", "demo.sch", schematic, "out.scr", "# NetScript\n"},
      {"EXPORT IMAGE %1 50", "board.brd", board, "out.png", "\x89PNG\r\n"},
  };
  const struct {
    const char* name;
    // Fed to the program as its standard input. An empty array means that the question finds
    // nothing to read, which must count as a no.
    QByteArray input;
    bool replaced;
  } answers[] = {
      {"no answer", QByteArray(), false},
      {"no", "n\n", false},
      {"yes", "y\n", true},
  };
  const QByteArray old = "the old contents\n";
  // Eight kinds with three answers make 24 runs, each in a folder of its own, so no run sees what
  // another has replaced.
  for (const auto& kind : kinds) {
    for (const auto& answer : answers) {
      SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(kind.command), QLatin1String(answer.name)).toStdString());
      QTemporaryDir folder;
      ASSERT_TRUE(folder.isValid());
      const QDir dir(folder.path());
      const QString design = dir.filePath(QLatin1String(kind.design));
      const QString target = dir.filePath(QLatin1String(kind.target));
      ASSERT_TRUE(WriteFileBytes(design, kind.text));
      // The old file must exist before the run, or there would be nothing to ask about.
      ASSERT_TRUE(WriteFileBytes(target, old));
      cProcessOptions options;
      options.workingDirectory = folder.path();
      options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
      options.input = answer.input;
      // The placeholder of the command survives this step and is filled with the quoted target
      // when the program is started.
      const QString commands = QLatin1String(kind.command) + QStringLiteral("; QUIT");
      // Named as typed, relative to the folder of the run: a name other than the one the
      // file dialog would resolve it to is what makes the command ask.
      const cProcessResult run =
          RunKelvo({design, QStringLiteral("-C"), commands.arg(QuoteForScript(QLatin1String(kind.target)))}, options);
      EXPECT_FALSE(run.timedOut);
      const QString said = QString::fromLocal8Bit(run.standardError);
      // The command names the file relative to the working directory, but the question is expected
      // to give the full name in native form.
      EXPECT_TRUE(said.contains(QStringLiteral("'%1' already exists.").arg(QDir::toNativeSeparators(target))))
          << said.toStdString();
      const QString notWritten = QStringLiteral("%1 not written").arg(QDir::toNativeSeparators(target));
      const QByteArray bytes = ReadFileBytes(target);
      if (answer.replaced) {
        EXPECT_EQ(run.exitCode, 0) << said.toStdString();
        EXPECT_FALSE(said.contains(notWritten)) << said.toStdString();
        EXPECT_TRUE(bytes.startsWith(kind.begins)) << bytes.left(80).constData();
        // The signature alone would also fit a file cut short, so the image is decoded as well.
        if (target.endsWith(QLatin1String(".png")))
          EXPECT_FALSE(QImage(target).isNull());
      } else {
        EXPECT_EQ(run.exitCode, 1) << said.toStdString();
        EXPECT_TRUE(said.contains(notWritten)) << said.toStdString();
        EXPECT_EQ(bytes, old);
      }
      // The design itself is only read.
      EXPECT_EQ(ReadFileBytes(design), kind.text);
    }
  }
}

// Every kind of EXPORT writes its file by the name given, following links: a name that
// leads to the open drawing, another design or a link to one, or the drawing's own
// absolute name, which asks nothing, would leave the list where the design was. Each
// is refused before anything is written, with the output and the file, and the run
// ends with exit code 1; every file keeps its bytes. (A script takes ".scr" behind a
// name of another suffix, so the library's own name is no case of its.)
TEST(ExportCommandLine, NamesThatLeadToADesignAreRefusedAndTheRunFails)
{
  // For "a netlist over a link to the board" the output l.txt links to mid.txt, which links to
  // board.brd. The message must name board.brd, the end of the chain, and not the link between.
  const struct {
    const char* what;
    const char* design;  // the open drawing
    const char* command; // %1: the quoted absolute name
    const char* output;
    const char* name;
    const char* target;  // the link's target; empty: no link
    const char* reached; // the file the message says it leads to; empty: the name's own suffix refuses
  } cases[] = {
      {"a netlist over the open board", "board.brd", "EXPORT NETLIST %1", "Netlist", "l.txt", "board.brd",
       "board.brd"},
      {"a netlist over a schematic", "board.brd", "EXPORT NETLIST %1", "Netlist", "l.txt", "other.sch",
       "other.sch"},
      {"a netlist over a library", "board.brd", "EXPORT NETLIST %1", "Netlist", "l.txt", "parts.lbr",
       "parts.lbr"},
      {"a netlist over a link to the board", "board.brd", "EXPORT NETLIST %1", "Netlist", "l.txt", "mid.txt",
       "board.brd"},
      {"a netlist by the board's own name", "board.brd", "EXPORT NETLIST %1", "Netlist", "board.brd", "", ""},
      {"a part list over the open board", "board.brd", "EXPORT PARTLIST %1", "Partlist", "l.txt", "board.brd",
       "board.brd"},
      {"a part list by the board's own name", "board.brd", "EXPORT PARTLIST %1", "Partlist", "board.brd", "",
       ""},
      {"a pin list over a link to the board", "board.brd", "EXPORT PINLIST %1", "Pinlist", "l.txt", "mid.txt",
       "board.brd"},
      {"an image over the open board", "board.brd", "EXPORT IMAGE %1 100", "Image", "x.png", "board.brd",
       "board.brd"},
      {"an image over a schematic", "board.brd", "EXPORT IMAGE %1 100", "Image", "x.png", "other.sch",
       "other.sch"},
      // Refused as no image type, and a failure all the same.
      {"an image by the board's own name", "board.brd", "EXPORT IMAGE %1 100", "Image", "board.brd", "", ""},
      {"a script over the open library", "parts.lbr", "EXPORT SCRIPT %1", "Script", "x.scr", "parts.lbr",
       "parts.lbr"},
      {"a script over the board", "parts.lbr", "EXPORT SCRIPT %1", "Script", "x.scr", "board.brd",
       "board.brd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    ASSERT_TRUE(WriteFileBytes(dir.filePath("board.brd"),
                               ReadFileBytes(ExportTest::Fixture("model/data", "design.brd"))));
    ASSERT_TRUE(WriteFileBytes(dir.filePath("other.sch"),
                               ReadFileBytes(ExportTest::Fixture("model/data", "design.sch"))));
    ASSERT_TRUE(WriteFileBytes(dir.filePath("parts.lbr"),
                               ReadFileBytes(ExportTest::Fixture("commands/data", "sim.lbr"))));
    if (*c.target) {
      // The target is a bare name, which a symbolic link resolves from its own folder. That is
      // also why l.txt may be linked to mid.txt before mid.txt is made.
      ASSERT_TRUE(QFile::link(QLatin1String(c.target), dir.filePath(QLatin1String(c.name))));
      if (QLatin1String(c.target) == QLatin1String("mid.txt"))
        ASSERT_TRUE(QFile::link(QStringLiteral("board.brd"), dir.filePath(QStringLiteral("mid.txt"))));
    }
    // Every file below the folder with its bytes.
    const auto contents = [&dir] {
      QMap<QString, QByteArray> files;
      for (const QString& file : FilesBelow(dir.path()))
        files[file] = ReadFileBytes(dir.filePath(file));
      return files;
    };
    // Taken after the links are in place, so they belong to the expected state and a later
    // difference comes from the run.
    const QMap<QString, QByteArray> before = contents();
    const QString name = dir.filePath(QLatin1String(c.name));
    const QString commands =
        QString::fromLatin1(c.command).arg(QuoteForScript(name)) + QStringLiteral("; QUIT");
    cProcessOptions options;
    options.workingDirectory = dir.path();
    options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
    const cProcessResult run =
        RunKelvo({dir.filePath(QLatin1String(c.design)), QStringLiteral("-C"), commands}, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.constData();
    // An image written to board.brd itself is turned down for its extension before the question of
    // design files comes up, so it has a message of its own.
    const bool imageType = QLatin1String(c.output) == QLatin1String("Image") && !*c.reached;
    // Three forms are possible: the wrong image type, a name that leads to a design through links,
    // and a name that is a design file by its own suffix. The second gives the name as typed but
    // the reached file by its canonical path, because the temporary folder may itself lie behind a
    // link.
    const QString message =
        imageType ? QStringLiteral("Invalid image file type: '.brd'")
        : *c.reached
            ? QStringLiteral("The output '%1' names the file '%2', which leads to '%3', a file no output may "
                             "replace.")
                  .arg(QLatin1String(c.output), QDir::toNativeSeparators(name),
                       QDir(QFileInfo(dir.path()).canonicalFilePath()).filePath(QLatin1String(c.reached)))
            : QStringLiteral(
                  "The output '%1' names the file '%2', a design file, which no output may replace.")
                  .arg(QLatin1String(c.output), QDir::toNativeSeparators(name));
    EXPECT_TRUE(run.standardError.contains(message.toUtf8())) << message.toStdString() << "\n"
                                                              << run.standardError.constData();
    const QMap<QString, QByteArray> after = contents();
    // Compares the names first, so a file added or lost is shown by name. The comparison after it
    // covers the bytes without printing whole drawings on failure.
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_TRUE(after == before);
  }
}

// Each list written says where it went, as an exported image does.
TEST_F(ExportCommand, AWrittenListSaysWhereItWent)
{
  cEditorWindow* board = Open("board.brd");
  cEditorWindow* library = Open("sim.lbr");
  ASSERT_NE(board, nullptr);
  ASSERT_NE(library, nullptr);
  const struct {
    cEditorWindow* window;
    const char* line;
    const char* file;
    const char* what;
  } cases[] = {
      {board, "EXPORT NETLIST", "net.txt", "Netlist"},
      {board, "EXPORT PARTLIST", "parts.txt", "Partlist"},
      {board, "EXPORT PINLIST", "pins.txt", "Pinlist"},
      {library, "EXPORT SCRIPT", "lib.scr", "Script"},
  };
  for (const auto& c : cases) {
    // Created anew in each pass before the command runs, so a text from an earlier export cannot
    // satisfy a later case.
    cStatusTexts status;
    dialogAnswer = Path(c.file);
    Type(c.window, QLatin1String(c.line));
    // Asserted first, since a message about a file that is not there would prove nothing.
    ASSERT_TRUE(QFile::exists(Path(c.file))) << c.line;
    EXPECT_TRUE(status.texts.contains(QStringLiteral("%1 written to %2")
                                          .arg(QLatin1String(c.what), QDir::toNativeSeparators(Path(c.file)))))
        << c.line << ": " << status.texts.join(QLatin1Char('|')).toStdString();
  }
  // Nothing is said of a file that was not written.
  cStatusTexts status;
  Type(board, QStringLiteral("EXPORT NETLIST %1").arg(Path("missing/net.txt")));
  // Other status texts are allowed here; only one that claims a written file would be wrong.
  EXPECT_TRUE(status.texts.filter(QStringLiteral("written to")).isEmpty());
}
