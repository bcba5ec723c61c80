// OPEN and CLOSE through the control panel's windows, on copies of the design
// fixtures: what opens where, what the file dialog is asked, and what closing a
// changed drawing does with each answer.
#include "managed_toc_entry.h"
#include "../application/window_cleanup.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "files.h"
#include "library/managedlibraries.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/writereq.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace OpenCloseTest {

QString Fixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name);
}

// The file dialog answered in place of the user: every request is noted, and the
// answer is the one given (a null text cancels).
class tFileDialogAnswer
{
public:
  explicit tFileDialogAnswer(const QString& answer)
  {
    previous = SetFileDialogHook([this, answer](const QString& caption, const QString&, const QString& pattern) {
      asked << caption + QLatin1Char(' ') + pattern;
      return answer;
    });
  }
  ~tFileDialogAnswer() { SetFileDialogHook(previous); }
  QStringList asked;

private:
  cFileDialogHook previous;
};

// The editor windows that show a drawing, by the file they show.
QStringList OpenFiles()
{
  QStringList files;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* editor = qobject_cast<cEditorWindow*>(widget))
      if (!editor->IsClosing() && editor->GetDrawing())
        files << QDir::cleanPath(editor->GetDrawing()->GetFilePath());
  files.sort();
  return files;
}

class OpenClose : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Windows another test left open would count among the files shown.
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"design.brd", "design.sch", "design.lbr"})
      ASSERT_TRUE(WriteFileBytes(Path(name), ReadFileBytes(Fixture(name))));
  }
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  QString Path(const char* name) const { return QDir::cleanPath(folder.filePath(QLatin1String(name))); }
  cEditorWindow* Open(const char* name)
  {
    cEditorWindow* window = OpenFileEditorWindow(Path(name));
    EXPECT_NE(window, nullptr) << name;
    return window;
  }

  FileDialogContextHandler contexts;
  QTemporaryDir folder;
  cScopedSetting libraries{QStringLiteral("Directories.Lbr"), folder.path()};
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cMessageAnswers answers;
};

} // namespace OpenCloseTest

using OpenCloseTest::OpenClose;

TEST_F(OpenClose, OpenNamesALibraryABoardOrASchematic)
{
  const struct {
    const char* from;
    const char* line;
    const char* opened;
    // A board or schematic brings its partner drawing along.
    const char* partner;
  } cases[] = {
      // A bare name is a library of the first library folder.
      {"design.brd", "OPEN design", "design.lbr", nullptr},
      {"design.sch", "OPEN design.lbr", "design.lbr", nullptr},
      {"design.lbr", "OPEN design.brd", "design.brd", "design.sch"},
      // The extension is compared without regard to case.
      {"design.lbr", "OPEN DESIGN.SCH", "design.sch", "design.brd"},
      // An extension OPEN does not know is part of a library's name.
      {"design.brd", "OPEN notes.txt", "notes.txt.lbr", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    cEditorWindow* window = Open(c.from);
    ASSERT_NE(window, nullptr);
    TypeCommandLine(window, QLatin1String(c.line));
    QStringList expected{Path(c.from), Path(c.opened)};
    if (c.partner)
      expected << Path(c.partner);
    expected.sort();
    EXPECT_EQ(OpenCloseTest::OpenFiles(), expected);
    // The fixture's board and schematic do not match: the pair says so, nothing else.
    for (const QString& text : answers.Texts())
      EXPECT_TRUE(c.partner && text.startsWith(QStringLiteral("Board and schematic are not consistent!")))
          << text.toStdString();
    answers.Clear();
    CloseEditorWindowsAndPanel();
  }
}

TEST_F(OpenClose, OpenWithoutANameAsksForALibrary)
{
  cEditorWindow* window = Open("design.brd");
  ASSERT_NE(window, nullptr);
  {
    OpenCloseTest::tFileDialogAnswer cancel{QString()};
    TypeCommandLine(window, QStringLiteral("OPEN"));
    EXPECT_EQ(cancel.asked, QStringList{QStringLiteral("Open *.lbr")});
    EXPECT_EQ(OpenCloseTest::OpenFiles(), QStringList{Path("design.brd")});
    EXPECT_EQ(window->GetCurrentCommand(), nullptr);
  }
  OpenCloseTest::tFileDialogAnswer choose{Path("design.lbr")};
  TypeCommandLine(window, QStringLiteral("OPEN"));
  EXPECT_EQ(OpenCloseTest::OpenFiles(), (QStringList{Path("design.brd"), Path("design.lbr")}));
}

TEST_F(OpenClose, AnUnknownUrnIsReported)
{
  cEditorWindow* window = Open("design.brd");
  ASSERT_NE(window, nullptr);
  TypeCommandLine(window, QStringLiteral("OPEN urn:none"));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("No library found with URN 'urn:none'.")});
  EXPECT_EQ(OpenCloseTest::OpenFiles(), QStringList{Path("design.brd")});

  // A known URN opens the library registered for it.
  {
    const tManagedTocEntry managed(cLibraryUniqueIdentifier(QStringLiteral("urn:velm.kelvo:library:7"), 1, 0,
                                                            QStringLiteral("design")),
                                   Path("design.lbr"));
    answers.Clear();
    TypeCommandLine(window, QStringLiteral("OPEN URN:VELM.KELVO:LIBRARY:7"));
  }
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_EQ(OpenCloseTest::OpenFiles(), (QStringList{Path("design.brd"), Path("design.lbr")}));
}

TEST_F(OpenClose, AnotherLibraryReplacesAChangedOneOnlyWhenAllowed)
{
  ASSERT_TRUE(QFile::copy(Path("design.lbr"), Path("other.lbr")));
  cEditorWindow* library = Open("design.lbr");
  ASSERT_NE(library, nullptr);
  cUndoHandler* log = library->GetDrawing()->GetWindowUndoHandler();
  ASSERT_NE(log, nullptr);
  log->SetUnsavedPosition();
  log->UpdateUndoState(1);

  answers.Answer(mbCancel);
  TypeCommandLine(library, QStringLiteral("OPEN other"));
  ASSERT_EQ(answers.Texts().size(), 1);
  EXPECT_TRUE(answers.Texts()[0].endsWith(QStringLiteral("not saved!\n\nSave?"))) << answers.Texts()[0].toStdString();
  EXPECT_EQ(OpenCloseTest::OpenFiles(), QStringList{Path("design.lbr")});

  answers.Clear();
  answers.Answer(mbNo);
  TypeCommandLine(library, QStringLiteral("OPEN other"));
  EXPECT_EQ(answers.Texts().size(), 1);
  // The one library window now shows the other library; the first file is untouched.
  EXPECT_EQ(OpenCloseTest::OpenFiles(), QStringList{Path("other.lbr")});
  EXPECT_EQ(ReadFileBytes(Path("design.lbr")), ReadFileBytes(OpenCloseTest::Fixture("design.lbr")));
}

TEST_F(OpenClose, ClosingAChangedDrawingFollowsTheAnswer)
{
  const QByteArray original = ReadFileBytes(Path("design.brd"));
  const struct {
    int answer;
    bool closed;
    bool written;
  } cases[] = {
      {mbCancel, false, false},
      {mbNo, true, false},
      {mbYes, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    QPointer<cEditorWindow> window = Open("design.brd");
    ASSERT_TRUE(window);
    TypeCommandLine(window, QStringLiteral("WIRE 0.4 (5 5) (10 5);"));
    ASSERT_TRUE(HasUnsavedChanges(window->GetDrawing()));
    answers.Clear();
    answers.Answer(c.answer);
    TypeCommandLine(window, QStringLiteral("CLOSE"));
    ProcessEventsUntil([&] { return !window; }, c.closed ? 10000 : 200);
    EXPECT_EQ(window.isNull(), c.closed);
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_EQ(answers.Texts()[0], QStringLiteral("%1 not saved!\n\nSave?").arg(QDir::toNativeSeparators(Path("design.brd"))));
    EXPECT_EQ(ReadFileBytes(Path("design.brd")) != original, c.written);
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(WriteFileBytes(Path("design.brd"), original));
  }
}

TEST_F(OpenClose, AnUnchangedDrawingClosesWithoutAQuestion)
{
  QPointer<cEditorWindow> window = Open("design.sch");
  ASSERT_TRUE(window);
  TypeCommandLine(window, QStringLiteral("CLOSE"));
  EXPECT_TRUE(ProcessEventsUntil([&] { return !window; }));
  EXPECT_EQ(answers.Texts(), QStringList());
}
