/*
 * Follows one editor window as it passes from one board document to another, then tries the
 * creation of drawings from file paths and a canvas value that tracks a setting. The first test
 * reads use counts and view counts before, during and after the window's life, so its numbers hold
 * while nothing but the test and the window refers to the documents. The creation rows share one
 * temporary folder and one message recorder, which is cleared at the start of each row.
 */
#include "Document/DocumentManager.h"
#include "Document/DocumentView.h"
#include "Document/Observer.h"
#include "editor/editorwindow.h"
#include "message_answers.h"
#include "new_board.h"
#include "scoped_setting.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace EditorWindowTest {

using EditorTestDocuments::NewBoard;

} // namespace EditorWindowTest

using namespace EditorWindowTest;

TEST(EditorWindow, HoldsItsDocumentAndHandsItsPanelsTheNextOne)
{
  ManagedRef first = NewBoard();
  ManagedRef second = NewBoard();
  const QUuid firstId = first->GetId();
  oDrawing* firstDrawing = first->GetDrawing();
  oDrawing* secondDrawing = second->GetDrawing();
  EXPECT_FALSE(firstDrawing->GetObserverManager()->enabled) << "silent until a window shows it";
  {
    // The inner scope destroys the window while the test still holds both documents, so the counts
    // after it show what the window let go.
    cEditorWindow window(wkBoard);
    window.SetDocument(first);
    EXPECT_EQ(window.GetDrawing(), firstDrawing);
    EXPECT_TRUE(firstDrawing->GetObserverManager()->enabled);
    // One use is the test's own reference and the other the window's; the count falls back to 1
    // once the window takes the second board.
    EXPECT_EQ(cDocumentManager::Instance().GetUseCount(firstId), 2);
    // The three panels and the canvas, which shows the drawing.
    ASSERT_EQ(firstDrawing->GetViewCount(), 4);
    EXPECT_EQ(firstDrawing->GetWindow(), window.GetDrawWindow());
    // Kept so that the pointer comparison after the switch can show that the same panel object
    // moved over.
    IDocumentView* inspector = firstDrawing->FindView("Inspector");

    window.SetDocument(second);
    EXPECT_EQ(cDocumentManager::Instance().GetUseCount(firstId), 1);
    EXPECT_EQ(firstDrawing->GetViewCount(), 0);
    EXPECT_EQ(firstDrawing->GetWindow(), nullptr);
    EXPECT_EQ(secondDrawing->GetViewCount(), 4) << "the same panels and canvas, not new ones";
    EXPECT_EQ(secondDrawing->GetWindow(), window.GetDrawWindow());
    EXPECT_EQ(secondDrawing->FindView("Inspector"), inspector);
    EXPECT_EQ(inspector->GetDocument(), secondDrawing);
    EXPECT_TRUE(secondDrawing->GetObserverManager()->enabled);
  }
  EXPECT_EQ(secondDrawing->GetViewCount(), 0) << "the panels went with the window";
  EXPECT_EQ(cDocumentManager::Instance().GetUseCount(second->GetId()), 1);
}

TEST(NewDrawings, NamedAfterTheFileAndRefusedOverAnExistingOne)
{
  QTemporaryDir folder;
  const QString existing = folder.filePath(QStringLiteral("taken.sch"));
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  cMessageAnswers answers;
  struct Case {
    QString path;
    int kind;
    bool overwrite;
    bool made;
  } cases[] = {
    {folder.filePath(QStringLiteral("fresh.brd")), dkBoard, false, true},
    {existing, dkSchematic, false, false},
    {existing, dkSchematic, true, true},
    {folder.filePath(QStringLiteral("parts.lbr")), dkLibrary, false, true},
  };
  for (const Case& c : cases) {
    answers.Clear();
    std::unique_ptr<oDrawing> drawing(CreateNewDrawing(c.path, c.kind, c.overwrite));
    // Stops the test on a mismatch; a refused row is expected to give null and leaves the loop
    // body before the drawing is used.
    ASSERT_EQ(drawing != nullptr, c.made) << c.path.toStdString();
    if (!drawing) {
      EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("File exists. Can't create a new drawing with name ") + c.path});
      continue;
    }
    EXPECT_TRUE(answers.Messages().isEmpty());
    EXPECT_EQ(drawing->GetName(), QFileInfo(c.path).completeBaseName());
    EXPECT_EQ(drawing->GetFilePath(), c.path);
    // Among the rows that make a drawing, only the one overwriting taken.sch expects an
    // unconfirmed name.
    EXPECT_EQ(drawing->IsFileNameUnconfirmed(), c.overwrite);
    EXPECT_EQ(drawing->GetBoard() != nullptr, c.kind == dkBoard);
    EXPECT_EQ(drawing->GetSchematic() != nullptr, c.kind == dkSchematic);
    EXPECT_EQ(drawing->GetLibrary() != nullptr, c.kind == dkLibrary);
  }
}

TEST(EditorWindow, TheSchematicCanvasFollowsTheGroupAnnotationSetting)
{
  cScopedSetting mode("Sch.GroupAnnotations", "2");
  cEditorWindow schematic(wkSchematic);
  // Built under the same setting as the schematic window: its 1 differs from both the 2 and the 0
  // stored here.
  cEditorWindow board(wkBoard);
  EXPECT_EQ(schematic.GetDrawWindow()->GetGroupAnnotationMode(), 2);
  KelvoRc.Set(QStringLiteral("Sch.GroupAnnotations"), QStringLiteral("0"));
  EXPECT_EQ(schematic.GetDrawWindow()->GetGroupAnnotationMode(), 0) << "read again whenever the settings change";
  EXPECT_EQ(board.GetDrawWindow()->GetGroupAnnotationMode(), 1) << "a board keeps the default";
}
