// The grid a new drawing's window works on is the drawing's own, the one its file will
// keep: a new schematic shows and snaps to 0.1 inch, a new board to 50 mil with its
// 5 mil alternate step.
#include "Document/DocumentManager.h"
#include "editor/editorwindow.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"

#include "message_answers.h"

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace NewDrawingGridTest {

TEST(NewDrawingGrid, TheWindowOfANewDrawingWorksOnTheGridTheFileKeeps)
{
  const struct {
    const char* type;
    int kind;
    const char* shown;
    double step;
    double alternate;
  } cases[] = {
      {"schematic", wkSchematic, "0.1 inch (", 812800, 81280},
      {"board", wkBoard, "50 mil (", 406400, 40640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    cMessageAnswers answers;
    cDocumentManager& manager = cDocumentManager::Instance();
    ManagedRef document = manager.CreateNewDocument(manager.FindTypeById(c.type));
    ASSERT_TRUE(document);
    auto window = std::make_unique<cEditorWindow>(c.kind);
    QString coordinates;
    QObject::connect(window.get(), &cEditorWindow::CoordinatesChanged,
                     [&](const QString& text, const QString&) { coordinates = text; });
    window->SetDocument(document);
    oDrawing* drawing = window->GetDrawing();
    ASSERT_NE(drawing, nullptr);
    const cGridSnap& snap = drawing->GetSettings().GetGridSnap();
    EXPECT_EQ(snap.GetStep(0), c.step);
    EXPECT_EQ(snap.GetStep(kmAlt), c.alternate);
    // What the file would keep is what the window works on.
    cGridSnap saved;
    saved.SetFromGrid(drawing->GetGrid());
    EXPECT_EQ(saved.GetStep(0), snap.GetStep(0));
    EXPECT_EQ(saved.GetStep(kmAlt), snap.GetStep(kmAlt));
    EXPECT_EQ(saved.GetDisplayUnit(), snap.GetDisplayUnit());
    window->ShowGridCoordinates();
    EXPECT_TRUE(coordinates.startsWith(QLatin1String(c.shown))) << coordinates.toStdString();
    window->EndCommand(true);
  }
}

}  // namespace NewDrawingGridTest
