// Every list of a schematic's sheets shows them in the schematic's order after a sheet
// was added and after one was moved: the sheet thumbnails strip and the design
// manager's sheets tree.
#include "../application/window_cleanup.h"
#include "editor/editorwindow.h"
#include "editor/thumbnails.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "screenshot.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace SheetListsOrderTest {

// The texts of the model's rows, depth first, that name sheets.
void SheetRows(const QAbstractItemModel* model, const QModelIndex& parent, QStringList& rows)
{
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    const QString text = index.data().toString();
    if (text.startsWith(QLatin1String("Sheet ")))
      rows << text;
    SheetRows(model, index, rows);
  }
}

}  // namespace SheetListsOrderTest

using namespace SheetListsOrderTest;

// A second sheet added, then moved in front of the first, then the move undone: the strip
// and every tree of the window list the sheets in the schematic's order each time.
TEST(SheetListsOrder, TheStripAndTheTreesFollowAnAddedAndAMovedSheet)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("design.sch"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch"), path));
  cMessageAnswers answers;
  cEditorWindow* window = OpenFileEditorWindow(path);
  ASSERT_NE(window, nullptr);
  window->resize(1200, 800);
  window->show();
  QApplication::processEvents();
  oSchematic* schematic = window->GetDrawing()->GetSchematic();
  ASSERT_EQ(schematic->GetSheetCount(), 1);
  const auto firstSheetInstances = [&] {
    return schematic->GetSheets().First()->ToSheet()->GetInstances().Count();
  };
  const int placed = firstSheetInstances();
  ASSERT_GT(placed, 0);
  const struct {
    const char* line;
    int firstSheetInstances;
  } steps[] = {{"EDIT .s2", placed}, {"EDIT .s2 .s1", 0}, {"UNDO", placed}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    TypeCommandLine(window, QLatin1String(step.line));
    for (int i = 0; i < 5; ++i)
      QApplication::processEvents();
    ASSERT_EQ(schematic->GetSheetCount(), 2);
    EXPECT_EQ(firstSheetInstances(), step.firstSheetInstances) << "the sheets moved in the schematic";
    int strips = 0, trees = 0;
    for (cThumbnails* strip : window->findChildren<cThumbnails*>()) {
      ++strips;
      ASSERT_EQ(strip->count(), 2);
      for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(strip->item(row)->text(), QString::number(row + 1));
        EXPECT_EQ(strip->SheetOfRow(row).ToString(), QStringLiteral(".s%1").arg(row + 1));
      }
    }
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
      QStringList rows;
      if (view->model())
        SheetRows(view->model(), QModelIndex(), rows);
      if (rows.isEmpty())
        continue;
      ++trees;
      EXPECT_EQ(rows, QStringList({"Sheet 1/2", "Sheet 2/2"})) << view->objectName().toStdString();
    }
    EXPECT_EQ(strips, 1);
    EXPECT_GE(trees, 1);
  }
  SaveScreenshot(window, QStringLiteral("sheet_lists_order"));
  CloseEditorWindowsAndPanel();
}
