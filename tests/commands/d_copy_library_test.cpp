// COPY of library objects: a device set of another library with its symbols and
// footprints, again under a new name with the identical symbols reused, the refusal
// of an ambiguous name, a 3D package fetched by its URN from a local content service,
// and the keyword forms refused in the wrong editor.
#include "scoped_deployment.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "file_windows.h"
#include "local_http_server.h"
#include "message_answers.h"
#include "scoped_setting.h"

#include "../application/window_cleanup.h"
#include "commands/commands.h"
#include "editor/editorwindow.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "library_table.h"

#include <QByteArray>
#include <QDir>
#include <QHostAddress>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace CopyLibraryTest {

// Types COPY into editors opened on temporary copies of the fixtures, then checks the resulting
// library, or that the drawing is unchanged and the expected message appeared. tLibraries fills a
// folder with two libraries, makes it the library folder and opens the first as the target; the
// second is the source named after '@'. For copies by URN a local HTTP server stands in for the
// content service, and a scoped deployment setting leads the command to it. Windows have to be
// closed before the files under them are rewritten or their folder is removed.
QString CopyFixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/copylib/") + QLatin1String(name);
}

// A content service on 127.0.0.1 that exports one asset as a library file and answers
// every other request with 404.
class cFakeContentService
{
public:
  // The handler captures the id and the library by value, because it answers requests after the
  // constructor's arguments are gone.
  cFakeContentService(const QString& assetId, const QByteArray& library)
      : server([assetId, library](const tHttpRequest& request) {
          // The slashes around the id keep 900 from matching 9001. A request for 901 falls through
          // to the 404.
          if (request.path.contains(QStringLiteral("/packages/%1/export").arg(assetId)))
            return HttpReply("200 OK", "Content-Type: application/xml\r\n", library);
          return HttpReply("404 Not Found", "Content-Type: application/xml\r\n", "unknown asset");
        })
  {
  }
  QString Address() const { return server.Url(QStringLiteral("/api")); }

private:
  tHttpServer server;
};

// lib1 open in a library editor; lib2 beside it in the library folder.
class tLibraries
{
public:
  // dir is declared before folder, so its path exists when folder is built from it. The files and
  // the library setting are in place before the table scope is made and the editor opens.
  tLibraries() : folder(QDir(dir.path()).filePath(QStringLiteral("libs"))), setting("Directories.Lbr", nullptr)
  {
    QDir(dir.path()).mkpath(QStringLiteral("libs"));
    // The tests work on these copies, so one of them can rewrite lib1 without touching the
    // fixture.
    for (const char* name : {"lib1.lbr", "lib2.lbr"})
      WriteFileBytes(QDir(folder).filePath(QLatin1String(name)), ReadFileBytes(CopyFixture(name)));
    KelvoRc.Set(QStringLiteral("Directories.Lbr"), folder);
    table = std::make_unique<tLibraryTableScope>();
    editor = OpenFileEditorWindow(QDir(folder).filePath(QStringLiteral("lib1.lbr")));
  }
  ~tLibraries()
  {
    // Windows go first, then the table, both while the setting and the folder still exist. The
    // members are destroyed in reverse order after that, so the temporary directory is removed
    // last.
    CloseEditorWindowsAndPanel();
    table.reset();
  }

  // Looked up through the editor at each call, so it follows when a test reopens the file in
  // another window. The pointer must not be kept after the window is closed.
  oLibrary* Library() { return editor->GetDrawing()->GetLibrary(); }
  QString Xml() { return editor->GetDrawing()->WriteString(); }

  QTemporaryDir dir;
  QString folder;
  cScopedSetting setting;
  std::unique_ptr<tLibraryTableScope> table;
  cMessageAnswers answers;
  cModalDriver driver;
  cEditorWindow* editor = nullptr;
};

} // namespace CopyLibraryTest

using namespace CopyLibraryTest;

TEST(CopyLibrary, ADeviceSetComesWithItsFootprintAndIdenticalSymbolsAreReused)
{
  tLibraries libraries;
  ASSERT_TRUE(libraries.editor);
  TypeCommandLine(libraries.editor, QStringLiteral("COPY R-US.dev@lib2"));
  oDeviceSet* copied = libraries.Library()->FindDeviceSet(QStringLiteral("R-US"));
  ASSERT_TRUE(copied) << libraries.answers.Texts().join('\n').toStdString();
  EXPECT_TRUE(libraries.Library()->FindPackage(QStringLiteral("R0805")));
  // lib1 already has an R-US symbol; a second entry here would mean that the equal one was copied
  // under another name.
  EXPECT_EQ(libraries.Library()->GetSymbols().size(), 1) << "the target's equal R-US symbol serves the copy";
  EXPECT_EQ(libraries.editor->GetDrawing()->GetCurrentDeviceSet(), copied) << "the copy is opened for editing";

  // Again: the name is taken, so a new one is asked; nothing else is copied twice.
  QueuePromptAnswers(libraries.driver, {QStringLiteral("R-US2")}, QStringLiteral("Copy Device Set"));
  // The prompt opens while this line runs, so its answer had to be queued before.
  TypeCommandLine(libraries.editor, QStringLiteral("COPY R-US.dev@lib2"));
  EXPECT_EQ(libraries.driver.Handled(), 1);
  EXPECT_TRUE(libraries.Library()->FindDeviceSet(QStringLiteral("R-US2")));
  // The device sets grow to 2 while symbols and packages stay at 1: the second copy shares what
  // the first one brought.
  EXPECT_EQ(libraries.Library()->GetDeviceSets().size(), 2);
  EXPECT_EQ(libraries.Library()->GetSymbols().size(), 1);
  EXPECT_EQ(libraries.Library()->GetPackages().size(), 1);
}

TEST(CopyLibrary, CommandErrorsLeaveTheLibraryUnchanged)
{
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"COPY X@lib2",
       "Ambiguous library object name 'X@lib2'.\nPlease use extension '.dev', '.fpt', '.p3d', or '.sym' to specify "
       "which one to use."},
      {"COPY R-US.dev", "Missing '@' in name of library object to copy!"},
      {"COPY @lib2", "Missing name of library object to copy!"},
      {"COPY NONE@lib2", "Library object NONE not found!"},
      {"COPY R-US.sym@", "No destination name!"},
  };
  for (const auto& c : cases) {
    // A new set for each case, so neither messages nor changes carry over to the next.
    tLibraries libraries;
    ASSERT_TRUE(libraries.editor);
    const QString before = libraries.Xml();
    TypeCommandLine(libraries.editor, QString::fromLatin1(c.line));
    EXPECT_TRUE(libraries.answers.Contains(QString::fromLatin1(c.message)))
        << c.line << "\n" << libraries.answers.Texts().join('\n').toStdString();
    // The whole drawing is compared as text, so a partly made copy would show as well.
    EXPECT_EQ(libraries.Xml(), before) << c.line;
  }
  // With the extension the symbol of that name is copied, under the name given.
  tLibraries libraries;
  // X alone is ambiguous in lib2; '.sym' picks the symbol, and the word after the source is its
  // name in the target.
  TypeCommandLine(libraries.editor, QStringLiteral("COPY X.sym@lib2 CIRCLE"));
  EXPECT_TRUE(libraries.Library()->FindSymbol(QStringLiteral("CIRCLE")));
  EXPECT_FALSE(libraries.Library()->FindDeviceSet(QStringLiteral("X")));
}

TEST(CopyLibrary, A3dPackageIsFetchedByItsUrn)
{
  const QString urn = QStringLiteral("urn:velm.kelvo:package:900/1");
  cFakeContentService service(QStringLiteral("900"), ReadFileBytes(CopyFixture("package3d.lbr")));
  // Set before the libraries open and kept to the end of the test, so the known and the unknown
  // URN both go to the local service.
  cScopedDeployment address{{QStringLiteral("contentApi"), service.Address()}};
  {
    // In a block of its own, so that its windows are closed before the second set opens.
    tLibraries libraries;
    ASSERT_TRUE(libraries.editor);
    TypeCommandLine(libraries.editor, QStringLiteral("COPY ") + urn);
    EXPECT_TRUE(libraries.Library()->FindPackage3dByUrn(urn, true)) << libraries.answers.Texts().join('\n').toStdString();
  }
  tLibraries libraries;
  const QString before = libraries.Xml();
  const QString unknown = QStringLiteral("urn:velm.kelvo:package:901/1");
  TypeCommandLine(libraries.editor, QStringLiteral("COPY ") + unknown);
  EXPECT_TRUE(libraries.answers.Contains(QStringLiteral("Error retrieving 3D package '%1': ").arg(unknown)))
      << libraries.answers.Texts().join('\n').toStdString();
  // The reason phrase of the service's 404 reply is passed on in the message.
  EXPECT_TRUE(libraries.answers.Contains(QStringLiteral("Not Found")));
  EXPECT_EQ(libraries.Xml(), before);
}

TEST(CopyLibrary, KeywordsOfTheOtherEditorAreRefused)
{
  QTemporaryDir dir;
  const QString board = dir.filePath(QStringLiteral("board.brd"));
  const QString schematic = dir.filePath(QStringLiteral("schematic.sch"));
  WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/pastefile/pair.brd")));
  WriteFileBytes(schematic, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/pastefile/pair.sch")));
  // A board refuses SYMBOL as unsupported but accepts the keyword FOOTPRINT and fails later, at
  // finding the target library. The schematic refuses FOOTPRINT and its other name PACKAGE, each
  // message repeating the word as typed.
  const struct {
    const QString* path;
    const char* line;
    const char* message;
  } cases[] = {
      {&board, "COPY SYMBOL R1", "Copying symbol not supported in this window!"},
      {&schematic, "COPY FOOTPRINT R1", "Copying footprint not supported in this window!"},
      {&schematic, "COPY PACKAGE R1", "Copying package not supported in this window!"},
      {&board, "COPY FOOTPRINT R1", "Target library not found!"},
  };
  for (const auto& c : cases) {
    cMessageAnswers answers;
    cEditorWindow* editor = OpenFileEditorWindow(*c.path);
    ASSERT_TRUE(editor);
    const QString before = editor->GetDrawing()->WriteString();
    TypeCommandLine(editor, QString::fromLatin1(c.line));
    EXPECT_TRUE(answers.Contains(QString::fromLatin1(c.message)))
        << c.line << "\n" << answers.Texts().join('\n').toStdString();
    EXPECT_EQ(editor->GetDrawing()->WriteString(), before);
    // Closed in each round, so the next case starts with a newly loaded file.
    CloseEditorWindowsAndPanel();
  }
}

TEST(CopyLibrary, ADifferentSymbolOfTheSameNameIsCopiedUnderTheNextFreeNumber)
{
  tLibraries libraries;
  ASSERT_TRUE(libraries.editor);
  // The file is changed on disk below, and a drawing already loaded would not show that.
  CloseEditorWindowsAndPanel();
  // lib1's R-US is drawn otherwise, and R-US-1 is taken by another symbol.
  const QString target = QDir(libraries.folder).filePath(QStringLiteral("lib1.lbr"));
  QByteArray text = ReadFileBytes(target);
  // Moving the wire from y = 0 to y = 1 makes the two R-US symbols differ. If the fixture's text
  // no longer matched, nothing would be replaced, the equal symbol would be reused and the check
  // for R-US-2 would fail.
  text.replace("<wire x1=\"-2.54\" y1=\"0\" x2=\"2.54\" y2=\"0\"", "<wire x1=\"-2.54\" y1=\"1\" x2=\"2.54\" y2=\"1\"");
  text.replace("</symbols>", "<symbol name=\"R-US-1\">\n<pin name=\"A\" x=\"0\" y=\"0\"/>\n</symbol>\n</symbols>");
  WriteFileBytes(target, text);
  libraries.editor = OpenFileEditorWindow(target);
  ASSERT_TRUE(libraries.editor);
  TypeCommandLine(libraries.editor, QStringLiteral("COPY R-US.dev@lib2"));
  oDeviceSet* copied = libraries.Library()->FindDeviceSet(QStringLiteral("R-US"));
  ASSERT_TRUE(copied) << libraries.answers.Texts().join('\n').toStdString();
  EXPECT_TRUE(libraries.Library()->FindSymbol(QStringLiteral("R-US-2")));
  // The target's own R-US and R-US-1 stay, and the copy is added as R-US-2.
  EXPECT_EQ(libraries.Library()->GetSymbols().size(), 3);
  // The copied gate must name the renamed symbol; with plain R-US it would show the target's
  // different drawing.
  EXPECT_TRUE(libraries.Xml().contains(QStringLiteral("<gate name=\"G$1\" symbol=\"R-US-2\"")))
      << libraries.Xml().toStdString();
}
