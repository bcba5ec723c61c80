// GROUP and MOVE in a schematic editor window: the group carried from one sheet to
// the next by a sheet switch while MOVE carries it, and the hover mark of persistent
// groups that the idle GROUP keeps up while the pointer moves.
#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "commands/d_move.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "cstools.h"
#include "optionvariables.h"

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace SheetEditTest {

// A millimetre is 320000 units. The cast cuts off towards zero, so half a unit is added away from
// zero first to round both signs alike: -1 gives -320000.5 and then -320000. The result fits 32
// bits up to about 6710 mm.
constexpr int32_t Mm(double mm)
{
  return int32_t(mm * 320000 + (mm < 0 ? -0.5 : 0.5));
}

// The first sheet has two plain wires, one in the group POWER near the origin and one far off at
// (40 40), besides a net wire at y = 20. The second sheet is empty, so whatever turns up there was
// carried over.
const char* const kTwoSheets = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
<layer number="97" name="Info" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<schematic>
<groups>
<schematic_group name="POWER"/>
</groups>
<parts>
</parts>
<sheets>
<sheet>
<plain>
<wire x1="0" y1="0" x2="10" y2="0" width="0.1524" layer="94" grouprefs="POWER"/>
<wire x1="40" y1="40" x2="45" y2="40" width="0.1524" layer="94"/>
</plain>
<nets>
<net name="VCC" class="0">
<segment>
<wire x1="20" y1="20" x2="30" y2="20" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
<sheet>
<plain>
</plain>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)";

// Holds the temporary file, the document and an editor window on it for one test. It changes the
// global groupDefault option and puts it back when destroyed.
class tSchematicWindow
{
public:
  explicit tSchematicWindow(bool groupDefault)
  {
    OptionVariables.groupDefault = groupDefault;
    const QString path = dir.filePath(QStringLiteral("sheets.sch"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write(kTwoSheets);
    // Closing writes the buffered text to disk before the document is opened by its path.
    file.close();
    document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
    window = std::make_unique<cEditorWindow>(wkSchematic);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
    // The first sheet is shown, as opening the file in the control panel does.
    if (oSheet* first = Sheet(0))
      window->EditSheet(first->GetSheetID());
    canvas().SetSurfaceSize(1001, 1001);
    // 1001 pixels across 50 mm make about 20 pixels per millimetre, so positions in the tests do
    // not depend on the real size of the window.
    canvas().SetViewArea(0, Mm(50), 0, Mm(50));
  }
  ~tSchematicWindow()
  {
    // The running command is ended while its window still exists, and the option is restored only
    // after the window is gone.
    window->EndCommand(true);
    window.reset();
    OptionVariables.groupDefault = savedGroupDefault;
  }
  void Type(const QString& text) { TypeCommandLine(window.get(), text); }
  // Moves the pointer to a point in millimetres, rounded to the nearest pixel. The cursor position
  // is set before the event is queued, and the queue is worked off before returning, so callers
  // can check the result at once.
  void MoveTo(double x, double y)
  {
    const int px = RoundToInt(canvas().GetDisplayDevice()->WorldToPixelX(Mm(x)));
    const int py = RoundToInt(canvas().GetDisplayDevice()->WorldToPixelY(Mm(y)));
    const QMouseEvent event(QEvent::MouseMove, QPointF(px, py), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    canvas().SetCursorPosition(px, py, true);
    QueueCommand(window->GetQueue(), new cEvent(event, px, py), false);
    window->ProcessEvents();
  }
  cDrawWindow& canvas() { return *window->GetDrawWindow(); }
  oDrawing* drawing() { return window->GetDrawing(); }
  oSchematic* schematic() { return drawing()->GetSchematic(); }
  // Counts from 0 and returns null for an index past the last sheet.
  oSheet* Sheet(int index)
  {
    cObjectListIterator it(const_cast<cObjectList&>(schematic()->GetSheets()));
    for (int i = 0; i < index && it.Current(); ++i)
      it.Next();
    return it.Current() ? it.Current()->ToSheet() : nullptr;
  }
  // The plain wires of a sheet, as "x1 y1 x2 y2" in mm.
  QStringList PlainWires(oSheet* sheet)
  {
    QStringList wires;
    // Only the direct children of the sheet are visited. The wire of VCC lies deeper, inside its
    // net, and is left out, which is why the first sheet counts 2 wires and not 3.
    for (cObjectList* list : sheet->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (const oWire* wire = child->ToWire())
          wires << QStringLiteral("%1 %2 %3 %4")
                       .arg(wire->x1 / 320000.0)
                       .arg(wire->y1 / 320000.0)
                       .arg(wire->x2 / 320000.0)
                       .arg(wire->y2 / 320000.0);
    return wires;
  }

  cMessageAnswers answers;
  QTemporaryDir dir;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;

private:
  // This initializer runs before the constructor's body, so it keeps the value from before the
  // option is changed.
  bool savedGroupDefault = OptionVariables.groupDefault;
};

} // namespace SheetEditTest

TEST(SheetEdit, TheCarriedGroupMovesOnToTheSheetThatIsShownNext)
{
  SheetEditTest::tSchematicWindow fixture(false);
  ASSERT_EQ(fixture.drawing()->GetCurrentSheet(), fixture.Sheet(0));
  ASSERT_EQ(fixture.PlainWires(fixture.Sheet(0)).size(), 2);
  // The outline leaves 1 mm around the wire from (0 0) to (10 0) and keeps the one at (40 40) out;
  // the right click at the last corner closes it.
  fixture.Type(QStringLiteral("GROUP (-1 -1) (11 -1) (11 1) (-1 1 >);"));
  // The right click takes up the group at (0 0). No second point follows, so MOVE goes on
  // carrying.
  fixture.Type(QStringLiteral("MOVE (> 0 0)"));
  auto* move = dynamic_cast<cCmdMove*>(fixture.window->GetCurrentCommand());
  ASSERT_TRUE(move && move->IsCarrying());

  // What a sheet switch does: MOVE ends while it carries, the other sheet is shown.
  fixture.window->EndCommand(false);
  // The command has to end first, while it still carries, because that is what leaves the
  // remembered move for the next sheet.
  ASSERT_TRUE(fixture.window->EditSheet(fixture.Sheet(1)->GetSheetID()));
  ASSERT_TRUE(fixture.drawing()->GetRememberedMove()) << "the group waits for the next MOVE";

  // One point is enough, as the group is already held at (0 0): it shifts by (5 5), and 0 0 10 0
  // becomes 5 5 15 5.
  fixture.Type(QStringLiteral("MOVE (5 5);"));
  EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(fixture.PlainWires(fixture.Sheet(1)), QStringList{QStringLiteral("5 5 15 5")});
  EXPECT_EQ(fixture.PlainWires(fixture.Sheet(0)), QStringList{QStringLiteral("40 40 45 40")});
  EXPECT_EQ(fixture.drawing()->GetRememberedMove(), nullptr);

  // A single undo must cover both sheets, taking the wire off the second and returning it to the
  // first.
  fixture.canvas().GetUndoHandler().Undo(false);
  EXPECT_EQ(fixture.PlainWires(fixture.Sheet(1)), QStringList());
  EXPECT_EQ(fixture.PlainWires(fixture.Sheet(0)).size(), 2) << "undo brings the wire home";
}

TEST(SheetEdit, TheIdleGroupMarksThePersistentGroupUnderThePointer)
{
  SheetEditTest::tSchematicWindow fixture(true);
  fixture.canvas().SetGroupAnnotationMode(2);
  oAny* found = fixture.schematic()->FindGroup(QStringLiteral("POWER"));
  oSchematicGroup* power = found ? found->ToSchematicGroup() : nullptr;
  ASSERT_TRUE(power);
  // The first movement over an idle window starts GROUP.
  fixture.MoveTo(30, 30);
  // On the POWER wire, then at a spot clear of all wires, then on the wire again at another place:
  // the mark must go when the pointer leaves and come back when it returns.
  const struct {
    double x, y;
    bool hovered;
  } steps[] = {{5, 0, true}, {30, 30, false}, {2, 0, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.x);
    fixture.MoveTo(step.x, step.y);
    ASSERT_TRUE(fixture.window->GetCurrentCommand());
    EXPECT_EQ(fixture.window->GetCurrentCommand()->GetCode(), cmdGroup);
    EXPECT_EQ(power->IsHovered(), step.hovered);
  }
}
