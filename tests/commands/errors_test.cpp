// ERRORS: shows the list of the drawing's check, runs the check first when the list
// holds no result, and clears the list.
#include "checks/d_errors.h"
#include "checks/drcerrors.h"
#include "checks/erc.h"

#include "command_window.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "written_design_file.h"

#include "Document/DocumentManager.h"
#include "editor/editorwindow.h"
#include "message_answers.h"
#include "model/o_schema.h"
#include "model/writereq.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using CommandTest::tDrawingWindow;

namespace errors_test {

// The ERC and DRC lists are reached through Instance() and outlast a single test. This guard
// empties both on construction and again on destruction, so findings pass neither in from an
// earlier test nor on to a later one. Declare it before the window, so that its destructor runs
// after the window's.
struct tListsReset {
  tListsReset() { Reset(); }
  ~tListsReset() { Reset(); }
  static void Reset()
  {
    // The casts give both addresses one common type; without them the braced list could not be
    // deduced.
    for (cErrorHandler* list : {static_cast<cErrorHandler*>(&cErcErrorHandler::Instance()),
                                static_cast<cErrorHandler*>(&cDrcErrorHandler::Instance())}) {
      list->ClearErrors(true);
      // A test that types ERRORS CLEAR leaves this flag set, so it is put back here along with the
      // findings.
      list->SetClearedByUser(false);
    }
  }
};

} // namespace errors_test

// Every case starts with one approved finding and one new error. A clear takes the count from 2 to
// 1, because the approved one stays; a refused option leaves both.
TEST(ErrorsCommand, ClearTakesAnyAbbreviationAndKeepsApprovedFindings)
{
  const struct {
    const char* line;
    bool cleared;
    // An empty text means that the command must give no message at all, not that the message is
    // left unchecked.
    const char* message;
  } cases[] = {
    {"ERRORS C", true, ""},
    {"errors clear", true, ""},
    {"ERRORS CLEARX", false, "Invalid ERRORS option: CLEARX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    errors_test::tListsReset reset;
    tDrawingWindow w(wkSchematic, "schematic");
    cErcErrorHandler& list = cErcErrorHandler::Instance();
    list.SetApprovedErrors({QStringLiteral("113\t1\t1\t1\tR1")}, w.drawing()->GetSchematic());
    list.AddError(new cErcError(101, cSheetID(1, QString()), 0, 0, 0, 0, INT32_MIN, 0, 0, 0, QStringLiteral("R2")));
    w.Type(QString::fromLatin1(c.line) + QLatin1Char(';'));
    EXPECT_EQ(list.IsClearedByUser(), c.cleared);
    // The count with false includes approved findings, which is why 1 and not 0 remains after a
    // clear.
    EXPECT_EQ(list.GetErrorCount(false), c.cleared ? 1 : 2);
    if (*c.message)
      EXPECT_TRUE(w.answers.Contains(QLatin1String(c.message))) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
    else
      EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
  }
}

// The steps build on each other in one window: ERRORS without a result, ERRORS with a result of
// one finding, then CLEAR, which needs the window that the second step opened.
TEST(ErrorsCommand, WithoutAResultTheCheckRunsFirstThenTheWindowShows)
{
  errors_test::tListsReset reset;
  tDrawingWindow w(wkSchematic, "schematic");
  // As after opening the schematic: approvals only, no result.
  cErcErrorHandler& list = cErcErrorHandler::Instance();
  list.SetApprovedErrors({}, w.drawing()->GetSchematic());
  w.Type(QStringLiteral("ERRORS;"));
  // The check of an empty schematic ran first: it found nothing, so no window.
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(list.IsValid()) << "ERC was queued and ran";
  EXPECT_EQ(list.GetErrorCount(false), 0);
  // The pointer stays null until a list has been shown.
  EXPECT_FALSE(w.window->GetErrorsWindow());

  cErcErrorList run;
  run.push_back(new cErcError(202, cSheetID(1, QString()), 0, 0, 0, 0, INT32_MIN, 0, 0, 0, QStringLiteral("U1"),
                              QStringLiteral("A")));
  // Handing over a run gives the list a result, so the next ERRORS shows it as it is. A new check
  // of this empty schematic would find nothing, and "Errors (1)" below could not appear.
  list.TakeOverErrors(run, w.drawing()->GetSchematic());
  w.Type(QStringLiteral("ERRORS;"));
  // An ASSERT, since the lines below use the pointer.
  ASSERT_TRUE(w.window->GetErrorsWindow());
  EXPECT_TRUE(w.window->GetErrorsWindow()->isVisible());
  EXPECT_EQ(w.window->GetErrorsWindow()->GetSection(cMenuErrors::SectionErrors)->text(0), QStringLiteral("Errors (1)"));
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();

  w.Type(QStringLiteral("ERRORS CLEAR;"));
  // CLEAR only hides the window: the object is still there to be asked.
  EXPECT_FALSE(w.window->GetErrorsWindow()->isVisible()) << "CLEAR hides the window";
}

TEST(ErrorsCommand, OnlyBoardsAndSchematicsHaveErrors)
{
  errors_test::tListsReset reset;
  tDrawingWindow w(wkLibrary, "library");
  // Something is being edited, so that the command starts.
  w.drawing()->SetCurrentObject(w.drawing()->GetRootObject());
  w.Type(QStringLiteral("ERRORS;"));
  EXPECT_TRUE(w.answers.Contains(QStringLiteral("The Errors command can only be used in a board or a schematic!")))
    << w.answers.Texts().join(QLatin1Char('|')).toStdString();
}

// A DRC result that is already there opens the window even with no findings, unlike the ERC run
// above that found nothing.
TEST(ErrorsCommand, InABoardTheDrcListShowsInTheDrcWindow)
{
  errors_test::tListsReset reset;
  tDrawingWindow w(wkBoard, "board");
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  list.ClearErrors(false);  // a check ran and found nothing
  w.Type(QStringLiteral("ERRORS;"));
  ASSERT_TRUE(w.window->GetErrorsWindow());
  // The cast gives null for any other kind of errors window, so this checks the class and not just
  // that a window exists.
  EXPECT_TRUE(dynamic_cast<cMenuDrcErrors*>(w.window->GetErrorsWindow()));
  EXPECT_EQ(w.window->GetErrorsWindow()->windowTitle(), QStringLiteral("DRC Errors"));
}

// Ctrl+S while the errors window has the focus saves the drawing, as in the drawing's
// own window: the ERC window of a schematic and the DRC window of a board.
TEST(ErrorsCommand, TheSaveKeySavesTheDrawingFromItsErrorsWindow)
{
  const struct {
    const char* name;
    const char* fixture;
    int kind;
  } cases[] = {
      {"design.sch", KELVO_TEST_DATA_DIR "/model/data/design.sch", wkSchematic},
      {"design.brd", KELVO_TEST_DATA_DIR "/model/data/design.brd", wkBoard},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errors_test::tListsReset reset;
    cMessageAnswers answers;
    QTemporaryDir folder;
    const QString path = folder.filePath(QLatin1String(c.name));
    // The test saves, so it works on a copy in a temporary folder and leaves the fixture
    // unchanged.
    ASSERT_TRUE(QFile::copy(QLatin1String(c.fixture), path));
    // The schematic comes without its board and the board without its schematic.
    ManagedRef document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
    ASSERT_TRUE(document);
    cEditorWindow window(c.kind);
    window.SetDocument(document);
    ClearCommandQueue(window.GetQueue());
    // The window shows the first sheet, as a user would see it.
    if (oSchematic* schematic = window.GetDrawing()->GetSchematic())
      window.GetDrawing()->SetCurrentObject(schematic->GetSheet(1));
    window.show();
    // Read before the edit, to compare with the file after the save.
    const QByteArray before = ReadFileBytes(path);
    TypeCommandLine(&window, QStringLiteral("MOVE R1 (1 1);"));
    // Without a pending change the wait after Ctrl+S would succeed at once and prove nothing.
    ASSERT_TRUE(HasUnsavedChanges(window.GetDrawing())) << answers.Texts().join(QLatin1Char('|')).toStdString();
    // Both kinds need a result in place so that ERRORS opens the window directly. The schematic
    // gets one finding to list; the board's window opens on an empty list too.
    if (c.kind == wkSchematic) {
      cErcErrorList run;
      run.push_back(new cErcError(202, cSheetID(1, QString()), 0, 0, 0, 0, INT32_MIN, 0, 0, 0, QStringLiteral("R1"),
                                  QStringLiteral("1")));
      cErcErrorHandler::Instance().TakeOverErrors(run, window.GetDrawing()->GetSchematic());
    } else {
      cDrcErrorHandler& list = cDrcErrorHandler::Instance();
      list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
      list.ClearErrors(false);
    }
    TypeCommandLine(&window, QStringLiteral("ERRORS;"));
    cMenuErrors* errors = window.GetErrorsWindow();
    ASSERT_TRUE(errors);
    ASSERT_TRUE(errors->isVisible());
    errors->activateWindow();
    // Activation may arrive only with later events, so the key has to wait until the errors window
    // is really the active one.
    ASSERT_TRUE(ProcessEventsUntil([errors] { return QApplication::activeWindow() == errors; }));
    // The key goes to the tree inside the errors window, not to the drawing's window.
    QTest::keyClick(errors->GetTree(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(ProcessEventsUntil([&window] { return !HasUnsavedChanges(window.GetDrawing()); }))
        << answers.Texts().join(QLatin1Char('|')).toStdString();
    // A cleared change flag alone would not show that anything was written, so the bytes must
    // differ and the file must read back as a design.
    EXPECT_NE(ReadFileBytes(path), before);
    EXPECT_DESIGN_FILE_READS(path);
    window.EndCommand(true);
  }
}
