// DELETE, ROTATE and OPTIMIZE in a schematic editor window: what only a board allows
// is refused with the command's error and changes nothing; OPTIMIZE joins net wires in
// line on the current sheet.
#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "optionvariables.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace SheetEdit2Test {

// The two net wires share width and layer and meet in line at (25 20), so OPTIMIZE can make one
// wire from 20 to 30 of them. The wire in <plain> belongs to no net and stays out of the count.
const char* const kSheet = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
</layers>
<schematic>
<parts>
</parts>
<sheets>
<sheet>
<plain>
<wire x1="40" y1="40" x2="45" y2="40" width="0.1524" layer="94"/>
</plain>
<nets>
<net name="VCC" class="0">
<segment>
<wire x1="20" y1="20" x2="25" y2="20" width="0.1524" layer="91"/>
<wire x1="25" y1="20" x2="30" y2="20" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)";

// Opens the schematic above in an editor window of its own and takes typed command lines. The
// answers object is declared first, so it is there before the window opens and outlives it.
class tSheetWindow
{
public:
  tSheetWindow()
  {
    // Changes a global option; the value before it was stored by the member initializer, which
    // runs ahead of this body.
    OptionVariables.groupDefault = false;
    const QString path = dir.filePath(QStringLiteral("one.sch"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write(kSheet);
    file.close();
    document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
    window = std::make_unique<cEditorWindow>(wkSchematic);
    window->SetDocument(document);
    // Drops whatever was queued while the document was attached, so the first typed line finds an
    // empty queue.
    ClearCommandQueue(window->GetQueue());
    if (oSheet* first = Sheet())
      window->EditSheet(first->GetSheetID());
    // A fixed surface and a view of 50 mm each way make the scale the same in every run, about 20
    // surface units to the millimetre.
    window->GetDrawWindow()->SetSurfaceSize(1001, 1001);
    window->GetDrawWindow()->SetViewArea(0, 50 * 320000, 0, 50 * 320000);
  }
  ~tSheetWindow()
  {
    // The running command is ended while its window still exists, and the global option is
    // restored only after the window is gone.
    window->EndCommand(true);
    window.reset();
    OptionVariables.groupDefault = savedGroupDefault;
  }
  void Type(const QString& text) { TypeCommandLine(window.get(), text); }
  oDrawing* drawing() { return window->GetDrawing(); }
  // Returns the first sheet, or null if the schematic has none. Xml() and NetWires() rely on the
  // drawing being open.
  oSheet* Sheet()
  {
    cObjectListIterator it(const_cast<cObjectList&>(drawing()->GetSchematic()->GetSheets()));
    return it.Current() ? it.Current()->ToSheet() : nullptr;
  }
  QString Xml()
  {
    QString text;
    {
      // The writer lives in a block of its own, so it is finished and destroyed before the text is
      // returned.
      cXmlWriter writer(&text, false);
      drawing()->GetSchematic()->WriteXml(writer);
    }
    return text;
  }
  // Goes down from nets to segments to the segments' children and counts just the wires there, so
  // labels or junctions would not change the number.
  int NetWires()
  {
    int count = 0;
    for (cObjectListIterator nets(Sheet()->GetNets()); oAny* net = nets.Current(); nets.Next())
      for (cObjectList* segments : net->GetChildLists())
        for (cObjectListIterator it(*segments); oAny* segment = it.Current(); it.Next())
          for (cObjectList* list : segment->GetChildLists())
            for (cObjectListIterator wires(*list); oAny* wire = wires.Current(); wires.Next())
              count += wire->ToWire() ? 1 : 0;
    return count;
  }

  cMessageAnswers answers;
  QTemporaryDir dir;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;

private:
  bool savedGroupDefault = OptionVariables.groupDefault;
};

} // namespace SheetEdit2Test

using namespace SheetEdit2Test;

TEST(EditInSchematic, BoardOnlyRequestsAreRefused)
{
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"DELETE SIGNALS;", "Delete Signals is only possible in a board!"},
      {"ROTATE R45;", "Non orthogonal orientations can only be used in a board or footprint!"},
  };
  // A fresh window for each line keeps a message or a setting of one case from satisfying the
  // checks of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tSheetWindow window;
    const QString before = window.Xml();
    window.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(window.answers.Contains(QString::fromLatin1(c.error)))
        << window.answers.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window.Xml(), before);
    // ROTATE without an argument begins with a quarter turn. The refused R45 must not replace it,
    // or the next rotation would use an angle the schematic does not allow.
    if (QByteArray(c.line).startsWith("ROTATE"))
      EXPECT_EQ(window.drawing()->GetSettings().rotation.word, cRotation(cRotation::QuarterTurn).word)
          << "the rotation box keeps the word ROTATE started with";
  }
}

TEST(EditInSchematic, OptimizeJoinsNetWiresOfTheSheet)
{
  tSheetWindow window;
  ASSERT_EQ(window.NetWires(), 2);
  window.Type(QStringLiteral("OPTIMIZE VCC;"));
  EXPECT_TRUE(window.answers.Messages().isEmpty()) << window.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(window.NetWires(), 1);
  // No message has been collected up to here, as checked above, so the error found next must come
  // from this line.
  window.Type(QStringLiteral("OPTIMIZE GND;"));
  EXPECT_TRUE(window.answers.Contains(QStringLiteral("Unknown net or bus: GND")))
      << window.answers.Texts().join(QLatin1Char('\n')).toStdString();
}
